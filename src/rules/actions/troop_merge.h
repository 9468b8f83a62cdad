// Merging two troops of one weapon: the test and the merge of a mover into
// its partner (members, fuel, experience, fatigue and ammunition weighted by
// members).
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Troop (a, i) may merge into troop (b, j).
bool canMergeTroops(KVORDocument& doc, int a, int i, int b, int j);
// Moves members of the mover (side, troop) into the partner until the
// partner holds `members`; a member count outside the partner's count..10
// merges nothing (one log line). stepCost is the movement cost already paid.
bool mergeTroops(KVORDocument& doc, int side, int troop, int partnerSide, int partnerTroop, int members,
                 bool highSpeed, int cost);

} // namespace ov::rules
