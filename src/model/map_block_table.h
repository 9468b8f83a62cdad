// MapBlockTable: the document's parts that a map load and the stage set-up
// write, as typed slots. The document fills it once when it is made; the map
// loader and the set-up write the scenario block, the map header, the rule
// options, the map records, the sides, the hexes, the troops and the side
// production tables through it.
//
// The troop slots follow the side's array as it is remade (they refer to the
// document's owning pointer and count, not to a copy of the address), so a
// slot can never outlive the array it names.
#pragma once

#include "model/hex_record.h"
#include "model/side_record.h"
#include "model/side_weapon_table.h"
#include "model/troop_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {

struct BaseEventEntry;

// One side's main troop array: the document's owner and its record count.
struct TroopArraySlot
{
    std::unique_ptr<TroopRecord[]>* array = nullptr;
    int* count = nullptr;

    int Count() const { return (array && count && *array) ? *count : 0; }
    // Null outside 0..Count()-1.
    TroopRecord* At(int i) const { return (i >= 0 && i < Count()) ? &(*array)[size_t(i)] : nullptr; }
};

struct MapBlockTable
{
    std::vector<uint8_t>* scenarioBlock = nullptr;              // the scenario's common block
    MapHeader* mapHeader = nullptr;                             // map header
    std::array<SideRecord, 8>* sides = nullptr;                 // the eight side records
    std::array<uint8_t, 78>* ruleOptions = nullptr;             // current rule options
    std::vector<HexRecord>* hexes = nullptr;                    // hex cells, row order
    std::vector<HexOccupancy>* occupancy = nullptr;             // hex occupancy, row order
    MapRecord* mapRecords = nullptr;                            // the 100 map records
    std::array<TroopArraySlot, 8> troops{};                     // main troop arrays of sides 0-7
    std::array<SideWeaponTable, 8>* sideWeaponTables = nullptr; // each side's production table
    std::vector<BaseEventEntry>* baseEntries = nullptr;         // per-base work entries

    // Checked views of the slots: null for an index out of range or an empty slot.
    HexRecord* Hex(size_t k) const { return (hexes && k < hexes->size()) ? &(*hexes)[k] : nullptr; }
    HexOccupancy* Occupancy(size_t k) const
    {
        return (occupancy && k < occupancy->size()) ? &(*occupancy)[k] : nullptr;
    }
    SideRecord* Side(int s) const { return (sides && s >= 0 && s < 8) ? &(*sides)[size_t(s)] : nullptr; }
    TroopRecord* Troop(int side, int i) const
    {
        return (side >= 0 && side < 8) ? troops[size_t(side)].At(i) : nullptr;
    }
    int TroopCount(int side) const { return (side >= 0 && side < 8) ? troops[size_t(side)].Count() : 0; }
    MapRecord* Record(int n) const { return (mapRecords && n >= 0 && n < 100) ? &mapRecords[n] : nullptr; }
    SideWeaponTable* WeaponTable(int s) const
    {
        return (sideWeaponTables && s >= 0 && s < 8) ? &(*sideWeaponTables)[size_t(s)] : nullptr;
    }
};

} // namespace ov::model
