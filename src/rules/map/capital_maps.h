// Capital hexes and the per-side cache of capital distance tables: for each
// side and movement kind, the movement cost from the side's capital to every
// hex, built on first use (at most 32 tables) and kept until released.
#pragma once

#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// The side's capital hex; for a side code above 7 the centre of the map.
HexPos getCapitalHex(KVORDocument& doc, int side);
// The capital hex when a base of land 31 or 42 owned by the side stands there; else (-1, -1).
HexPos getCapitalBaseHex(KVORDocument& doc, int side);
// Cost from the side's capital to the hex for the movement kind; -1 unreached or no table.
int64_t getCapitalRouteCost(KVORDocument& doc, int side, int kind, int col, int row);
// Marks the side's tables out of date (its capital moved).
void invalidateDistanceMaps(KVORDocument& doc, int side);
void freeInvalidDistanceMaps(KVORDocument& doc);
void freeAllDistanceMaps(KVORDocument& doc);

} // namespace ov::rules
