// Taking troops out of play: a destroyed troop (its cargo with it), an erased
// record, a retired troop, and the breaking of alliances and treaties that
// removes garrisons no longer welcome in a base. The executor, the victory
// rules and the commands all remove troops through these.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Per-command outcome bits that removal sets (change bit 1: a key troop was
// lost, bit 2: a troop was destroyed).
struct RemovalOutcome
{
    int changeBits = 0;
    bool troopDestroyed = false;
    int actingSide = -1, actingTroop = -1; // the command's acting troop, if any
};

void removeDestroyedTroop(KVORDocument& doc, int code, int troop, bool keepRecord, int destroyer,
                          RemovalOutcome* outcome = nullptr);
void eraseTroop(KVORDocument& doc, int code, int troop);
void retireTroop(KVORDocument& doc, int sideNumber, int code, int troop, bool remove);
void breakAlliance(KVORDocument& doc, int side);
void breakTreaty(KVORDocument& doc, int a, int b);

} // namespace ov::rules
