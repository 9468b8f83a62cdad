// Pillboxes, roads and the change of form.
#include "rules/actions/build_actions.h"

#include "model/base_table.h"
#include "model/game_document.h"
#include "rules/battle/level_notes.h"
#include "rules/map/map_state.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

namespace {
// Land number that isRoadEndHex accepts without the road flag 0x0080. A road can run up to such a
// hex, but buildRoadBetween writes no road bit on it.
constexpr int kBuildBridgeLand = 53;

// Tries the six neighbours of `a` in turn and returns the direction 0-5 that leads to `b`, or -1
// when the two hexes do not touch. The way back from `b` is (d + 3) % 6, which the road code
// relies on.
int BuildDirectionTo(KVORDocument& doc, HexPos a, HexPos b)
{
    for (int d = 0; d < 6; ++d)
        if (Neighbour(doc, a.col, a.row, d) == b)
            return d;
    return -1;
}
} // namespace

bool isRoadBuildableHex(KVORDocument& doc, HexPos h)
{
    // The bounds test has to come first, because the land lookup reads the hex.
    return IsInsideMap(doc, h.col, h.row) && (Land(doc, HexLandId(doc, h.col, h.row)).flags & 0x0080);
}

bool isRoadEndHex(KVORDocument& doc, HexPos h)
{
    return isRoadBuildableHex(doc, h) ||
           (IsInsideMap(doc, h.col, h.row) && HexLandId(doc, h.col, h.row) == kBuildBridgeLand);
}

bool canBuildRoadBetween(KVORDocument& doc, HexPos a, HexPos b)
{
    const int d = BuildDirectionTo(doc, a, b);
    if (d < 0)
        return false;
    // One end must take a road itself, so two bridge hexes side by side cannot be joined.
    if (!((isRoadBuildableHex(doc, a) && isRoadEndHex(doc, b)) ||
          (isRoadBuildableHex(doc, b) && isRoadEndHex(doc, a))))
        return false;
    const int ra = doc.map().getHex(a.col, a.row).road, rb = doc.map().getHex(b.col, b.row).road;
    // A road counts as joined when both hexes carry their bit. With d = 1 that is bit 1 on `a` and
    // bit 4 on `b`; if one is missing, the road may still be laid.
    return !((ra & (1 << d)) && (rb & (1 << ((d + 3) % 6))));
}

bool buildRoadBetween(KVORDocument& doc, HexPos a, HexPos b)
{
    if (!canBuildRoadBetween(doc, a, b))
        return false;
    const int d = BuildDirectionTo(doc, a, b);
    // Or-ing the bit in keeps the roads that already leave the hex in other directions. With d =
    // 5, `a` gains 32 and `b` gains bit 2, which is 4.
    if (isRoadBuildableHex(doc, a))
        doc.map().getHex(a.col, a.row).road |= uint8_t(1 << d);
    if (isRoadBuildableHex(doc, b))
        doc.map().getHex(b.col, b.row).road |= uint8_t(1 << ((d + 3) % 6));
    doc.map().noteTerrainChanged();
    MarkHexDirty(doc, a.col, a.row);
    MarkHexDirty(doc, b.col, b.row);
    return true;
}

bool finishRoadWork(KVORDocument& doc, int code, int troop)
{
    TroopRecord& t = Troop(doc, code, troop);
    // Read before the experience is added, so that the comparison at the end can see a rise.
    const int before = t.GetLevel();
    t.AddActionExperience(doc);
    t.UseEngineeringSupplies(doc, 1);
    SetMapChangedFlag(doc, 1);
    return t.GetLevel() != before;
}

bool buildPillbox(KVORDocument& doc, ScreenLink& link, const ActionSettings& settings, int code, int troop)
{
    TroopRecord& t = Troop(doc, code, troop);
    if (!IsInsideMap(doc, t.col, t.row) || !(Land(doc, HexLandId(doc, t.col, t.row)).flags & 0x0040))
        return false;
    const int landNo = doc.tables().getSpecialLands().pillboxLand;
    const LandRecord& land = Land(doc, landNo);
    HexRecord& hex = doc.map().getHex(t.col, t.row);
    hex.land = uint8_t(landNo);
    // The link tile comes from the same land record as the new land number, so the two have to
    // change together.
    hex.linkTile = uint16_t(land.landValue8);
    doc.map().noteTerrainChanged();
    const int before = t.GetExperience();
    t.AddActionExperience(doc);
    noteLevelUp(doc, link, code, troop, t.col, t.row, before, t.GetExperience(), settings.levelEffect);
    // Both values of the new record start at the land's landValue1.
    doc.map().addPillbox(PillboxRecord{t.col, t.row, land.landValue1, land.landValue1});
    t.UseEngineeringSupplies(doc, 2);
    MarkHexDirty(doc, t.col, t.row);
    Notify(link, BuiltNote{{t.col, t.row}});
    return true;
}

bool transformActingTroop(KVORDocument& doc, int code, int troop)
{
    if (code < 0 || code > 7 || !doc.sides().isTroopIndexValid(code, troop))
        return false;
    TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    // upgradeTarget holds the weapon number plus one, with 0 for no alternate form: 12 leads to
    // weapon 11. Every refusal is decided before anything is changed.
    if (!w || w->upgradeTarget == 0 || !IsInsideMap(doc, t.col, t.row) ||
        IsVisibleTroopOnHex(doc, t.col, t.row, w->GetLayer(), code, troop))
        return false;
    // Taken before weaponNo changes, since the old layer is needed further down to clear the
    // troop's former place on the hex.
    const int oldLayer = w->GetLayer();
    t.weaponNo = uint16_t(w->upgradeTarget - 1);
    doc.buildTroopWeaponState(code, troop, true);
    const WeaponInfo_t* nw = t.Weapon(doc);
    const int newLayer = nw ? nw->GetLayer() : oldLayer;
    scoutAround(doc, t.col, t.row, code, troop);
    if (t.IsInBase()) {
        const int b = HexBaseNo(doc, t.col, t.row);
        // Base numbers on the map start at 1, so 0 means no base and the table index is b - 1. The
        // base's occupant list and the troop's own state are both updated, or one would still name
        // the other.
        if (b > 0 && b <= BaseCount(doc))
            Base(doc, b - 1).RemoveOccupant(code, troop);
        t.LeaveBase(b);
    } else if (t.IsCarried()) {
        if (t.carrierIndex < TroopCount(doc, code))
            Troop(doc, code, t.carrierIndex).RemoveCargo(code, troop, code);
        t.LeaveCarrier();
    } else if (newLayer != oldLayer) {
        TroopRef on;
        // The old layer is cleared only if this very troop is entered there; otherwise another
        // troop would vanish from the hex.
        if (HexTroop(doc, t.col, t.row, oldLayer, on) && on.side == code && on.index == troop)
            doc.setHexTroop(t.col, t.row, oldLayer, 0, 0);
    }
    // The hex stores the side code plus one, which leaves 0 to mean an empty layer.
    doc.setHexTroop(t.col, t.row, newLayer, code + 1, troop);
    t.flags |= TROOP_ACTED;
    markAllHexesDirty(doc);
    return true;
}

} // namespace ov::rules
