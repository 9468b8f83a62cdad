// Commands that build on the troop's own hex or along its walk, and the
// change of form: pillboxes (112), roads (113) and transformation (111).
#pragma once

#include "rules/battle/action_executor.h"

namespace ov::rules {

// Land flag 0x0080: a road may be laid on the hex.
bool isRoadBuildableHex(KVORDocument& doc, HexPos h);
// A road may end on the hex: road-buildable land or a makeshift bridge.
bool isRoadEndHex(KVORDocument& doc, HexPos h);
// Neighbours, one road-buildable and the other a road end, not yet joined
// by the road both ways.
bool canBuildRoadBetween(KVORDocument& doc, HexPos a, HexPos b);
// Lays the road between two neighbours (road bit d on a road-buildable A,
// bit d + 3 on a road-buildable B); false when it cannot.
bool buildRoadBetween(KVORDocument& doc, HexPos a, HexPos b);
// After a walk that laid road: action experience (true when the level
// rose), one unit of engineering supplies, the map-changed flag.
bool finishRoadWork(KVORDocument& doc, int code, int troop);

// Command 112 on the troop's hex (land flag 0x0040): the hex becomes a
// pillbox with a pillbox record; false (nothing changed) without the flag.
bool buildPillbox(KVORDocument& doc, ScreenLink& link, const ActionSettings& settings, int code, int troop);

// Command 111: the troop takes its weapon's alternate form, leaving its base
// or carrier, and stands on its hex in the new form's layer. False (nothing
// changed) without an alternate form or when another troop the side sees
// stands on the hex in the troop's layer.
bool transformActingTroop(KVORDocument& doc, int code, int troop);

} // namespace ov::rules
