// A side's capital hex: its own capital, else its headquarters troop, else
// its best base, else the map centre. Phase 0 and the game start keep the
// stored hex up to date; a moved capital invalidates the side's distance maps.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// The land kind of a capital.
inline constexpr int kCapitalLandKind = 12;

HexPos FindCapitalHex(KVORDocument& doc, int side);
void UpdateCapitalHex(KVORDocument& doc, int side);

} // namespace ov::rules
