// Helpers shared by the special actions' files: terrain kinds, the
// facility records on a hex, the ground troop of a hex and the loss of a
// troop to an action.
#pragma once

#include "model/game_document.h"
#include "rules/facility_actions.h"
#include "rules/victory.h"

namespace ov::rules::special {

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

// A troop lost to a special action: its members are booked as lost (credited
// to `causeSide`, -1 none), then it is removed. The removal leaves a record
// without members alone, so the command's outcome is marked here.
inline void SpecialLoseTroop(KVORDocument& doc, ActionState& state, int code, int troop, int causeSide,
                             int causeKind, int destroyer)
{
    Troop(doc, code, troop).SetMemberStrengths(doc, code, nullptr, causeSide, causeKind);
    removeDestroyedTroop(doc, code, troop, false, destroyer, &state.outcome);
    if (code >= 0 && code < 8) {
        state.outcome.troopDestroyed = true;
        state.outcome.changeBits |= CHANGE_TROOP_LOST;
    }
}

} // namespace ov::rules::special
