// The special hexes as the rules see them: terrain kinds, the pillbox and
// makeshift bridge records on a hex, the ground troop of a hex, and whether a
// side may bomb a hex. Queries only: the map searches read them as well as
// the actions that change these hexes.
#pragma once

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

namespace ov::rules {

// Whether `side` may demolish or bomb what stands on the hex: a pillbox or
// makeshift bridge with value left, a road, or a base of another side that
// the rule options let it attack.
bool IsBombTarget(KVORDocument& doc, int side, int col, int row);

namespace special {

using namespace ov::model;

constexpr int kSpecialPillboxKind = 7;
constexpr int kSpecialBridgeKind = 10;
constexpr int kSpecialCapitalKind = 12;
constexpr int kSpecialBridgeLand = 53;
constexpr int kSpecialGroundLand = 8;
constexpr int kSpecialRuinsLand = 32;
constexpr int kSpecialGroundLayer = 3;

inline int SpecialHexKind(KVORDocument& doc, int col, int row)
{
    return LandKind(doc, HexLandId(doc, col, row));
}

// Facilities standing on a ground hex: their ground troop falls with them.
inline bool SpecialGroundFacilityKind(int kind)
{
    return kind == 20 || kind == 25 || kind == 26;
}

inline bool SpecialSelfExcludedKind(int kind)
{
    return kind == kSpecialBridgeKind || SpecialGroundFacilityKind(kind);
}

// Directions 0-5, then the hex itself.
inline HexPos SpecialAround(KVORDocument& doc, int col, int row, int d)
{
    return d == 6 ? HexPos{col, row} : Neighbour(doc, col, row, d);
}

// Calls f(direction, hex, land, land kind) for the six neighbours on the
// map, then the hex itself.
template <class F> void SpecialForAround(KVORDocument& doc, int col, int row, F f)
{
    for (int d = 0; d <= 6; ++d) {
        const HexPos p = SpecialAround(doc, col, row, d);
        if (p.col < 0 || !IsInsideMap(doc, p.col, p.row))
            continue;
        const int land = HexLandId(doc, p.col, p.row);
        f(d, p, land, LandKind(doc, land));
    }
}

inline int SpecialPack(int col, int row)
{
    return int((uint32_t(row) << 16) | (uint32_t(col) & 0xFFFF));
}

inline PillboxRecord* SpecialPillboxAt(KVORDocument& doc, int col, int row)
{
    const int n = doc.map().findPillboxAt(col, row);
    return n >= 0 ? &doc.map().pillboxes()[size_t(n)] : nullptr;
}

inline MakeshiftBridgeRecord* SpecialBridgeAt(KVORDocument& doc, int col, int row)
{
    const int n = doc.map().findBridgeAt(col, row);
    return n >= 0 ? &doc.map().bridges()[size_t(n)] : nullptr;
}

// The current value of the pillbox or bridge at the hex (0 without a record).
inline int SpecialFacilityValue(KVORDocument& doc, int col, int row, int kind)
{
    if (kind == kSpecialPillboxKind) {
        const PillboxRecord* p = SpecialPillboxAt(doc, col, row);
        return p ? p->value1 : 0;
    }
    const MakeshiftBridgeRecord* b = SpecialBridgeAt(doc, col, row);
    return b ? b->value1 : 0;
}

// The ground troop on the hex whose weapon is a ground weapon.
inline bool SpecialGroundTroop(KVORDocument& doc, int col, int row, TroopRef& out)
{
    if (!HexTroop(doc, col, row, kSpecialGroundLayer, out))
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc, out.side, out.index);
    return w && w->GetLayer() == kSpecialGroundLayer;
}

} // namespace special
} // namespace ov::rules
