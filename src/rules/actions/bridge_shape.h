// The picture of a makeshift bridge: which way a troop enters the bridged
// hex and which way it leaves toward the far bank pick the shape byte.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Shape byte for an entry direction and an exit direction (0-5 each); 0
// outside that range.
int BridgeShape(int entry, int exit);

// Entry: the first direction from the bridge hex to the troop's hex (0 when
// none). Exit: straight across (entry + 3), unless one of the three hexes
// across (entry + 2, + 3, + 4, in that order) is the far hex.
void BridgeDirections(const KVORDocument& doc, HexPos bridge, HexPos troop, HexPos far, int& entry,
                      int& exit);

} // namespace ov::rules
