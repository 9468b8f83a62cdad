// Troop questions that the map searches ask of the command, movement and
// battle rules: weapon reach by layer, whether a troop may stay on, enter the
// base of or board a carrier on a hex, whether a hex is open, and the
// interception tests with the list of troops that have intercepted.
#pragma once

#include "rules/framework/doc_adapter.h"

#include <array>
#include <vector>

namespace ov::rules {

// Largest range over loaded, armed slots; 0 when the troop is exhausted.
int GetMaxRange(KVORDocument& doc, int code, int index);
// Largest range over loaded, armed, non-missile slots with power against the
// layer (layer codes 0-5, 7, 8); adjacent reports a slot that may fire at
// close range (flag 0x01).
int GetMaxRangeAgainstLayer(KVORDocument& doc, int code, int index, int layer, bool* adjacent = nullptr);
bool CanFireAdjacentAtLayer(KVORDocument& doc, int code, int index, int layer);
// Both answers for every layer code 0-8 whose bit is set in layerBits, in one
// pass over the slots: range[l] as GetMaxRangeAgainstLayer, adjacent[l] as
// CanFireAdjacentAtLayer.
struct LayerReaches
{
    std::array<int, 9> range{};
    std::array<bool, 9> adjacent{};
};
LayerReaches GetLayerReaches(KVORDocument& doc, int code, int index, unsigned layerBits);
// The same of a troop record at hand and its weapon (t.Weapon(doc)).
LayerReaches GetLayerReaches(KVORDocument& doc, const TroopRecord& t, const WeaponInfo_t& w, unsigned layerBits);
// Largest range over loaded, armed, non-missile support slots (0x80 only when asked).
int GetMaxSupportRange(KVORDocument& doc, int code, int index, bool artilleryOnly);

// Loaded, armed, non-missile support slots with all required and no excluded
// flags; none when fatigue counts (rule option 37) and the troop is worn out.
int ListUsableSlots(KVORDocument& doc, std::vector<int>& list, int code, int index, int required,
                    int excluded);
// The first of those slots, or -1.
int FindFirstUsableSlot(KVORDocument& doc, int code, int index, int required, int excluded);

// May the troop end a move on the hex?
bool canTroopStayAt(KVORDocument& doc, int side, int index, int col, int row, bool adjacentOnlyWhenDropping);
// A carried troop that may be dropped from the air near its hex.
bool canTroopAirDrop(KVORDocument& doc, int side, int index);
// The hexes a carried troop could drop onto: its own hex and the neighbours across crossable edges.
std::vector<HexPos> listAirDropHexes(KVORDocument& doc, int side, int index, int col, int row);
int countAirDropHexes(KVORDocument& doc, int side, int index, int col, int row);
bool canTroopEnterBaseAt(KVORDocument& doc, int side, int index, int col, int row);
bool hasCarrierForTroopAt(KVORDocument& doc, int side, int index, int col, int row);
// With layer 0 the number of troops on the hex; otherwise 1 when a troop stands in the layer.
int isHexLayerOccupied(KVORDocument& doc, int col, int row, int layer);
bool isHexOpenToSide(KVORDocument& doc, int side, int col, int row, bool blockByGroundTroop);

bool canInterceptAtDistance(KVORDocument& doc, int code, int index, int distance, int layer, int layerCode);
void recordInterceptor(KVORDocument& doc, int code, int index);
bool isInInterceptedList(KVORDocument& doc, int code, int index);
void clearInterceptedList(KVORDocument& doc);
// Some side other than the troop's and its friends covers the hex in the
// troop's interception layer.
bool isMoveIntercepted(KVORDocument& doc, int code, int index, int col, int row);

// Packed troop: side code in the low 16 bits, index in the high 16.
inline int64_t PackTroop(int code, int index)
{
    return int64_t(int32_t(uint32_t(code & 0xFFFF) | (uint32_t(index) << 16)));
}

} // namespace ov::rules
