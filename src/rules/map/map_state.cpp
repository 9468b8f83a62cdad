// Turn-start map state, scouting and visibility.
#include "rules/map/map_state.h"

#include "model/map_layers.h"
#include "rules/search/mark_procs.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

namespace {
void FillAllLayers(ScoutedLayer& s)
{
    s.beginRebuild();
    for (int l = 0; l < kAltitudeLayers; ++l)
        s.fillLayer(l);
    s.endRebuild();
}
} // namespace

void rebuildScoutedLayers(KVORDocument& doc)
{
    ScoutedLayer& s = Layers(doc).scouted;
    if (!RuleOption(doc, kOption31Scouting)) {
        FillAllLayers(s);
        return;
    }
    s.beginRebuild();
    for (int l = 0; l < kAltitudeLayers; ++l)
        s.clearLayer(l);
    scoutBases(doc);
    for (int side = 0; side < 8; ++side)
        scoutSide(doc, side);
    s.endRebuild();
}

void rebuildScoutingForSide(KVORDocument& doc)
{
    ScoutedLayer& s = Layers(doc).scouted;
    if (!RuleOption(doc, kOption31Scouting)) {
        FillAllLayers(s);
        return;
    }
    int current = CurrentSide(doc);
    s.beginRebuild();
    s.keepOnlySide(current);
    scoutBases(doc);
    for (int side = 0; side < 8; ++side)
        if (side != current)
            scoutSide(doc, side);
    s.endRebuild();
}

void refreshFogOfWar(KVORDocument& doc)
{
    if (!RuleOption(doc, kOption31Scouting))
        return;
    ScoutedLayer& s = Layers(doc).scouted;
    int current = CurrentSide(doc);
    // The busy flag stays clear here, as before; the lock still keeps
    // readers on other threads from seeing a half-cleared layer.
    LayerWriteGuard guard(s.lock());
    s.clearUnfriendlySides(current);
    scoutBases(doc);
    for (int side = 0; side < 8; ++side)
        if (!IsFriendly(doc, current, side))
            scoutSide(doc, side);
}

void scoutBases(KVORDocument& doc)
{
    for (int b = 0; b < BaseCount(doc); ++b)
        refreshBase(doc, b);
}

void refreshBase(KVORDocument& doc, int base)
{
    const BaseRecord& b = Base(doc, base);
    if (!b.owner1 || b.IsDestroyed())
        return;
    const LandRecord& land = Land(doc, b.land);
    for (int l = 0; l < kAltitudeLayers; ++l) {
        KVORHexRangeSetScouted scout(doc, b.owner1 - 1, l);
        scout.run(b.col, b.row, land.layerValue[l]);
    }
}

void scoutSide(KVORDocument& doc, int side)
{
    int n = TroopCount(doc, side);
    for (int i = 0; i < n; ++i) {
        const TroopRecord& t = Troop(doc, side, i);
        if (t.IsActive() && t.IsStandingOnMap())
            scoutAround(doc, t.col, t.row, side, i);
    }
}

void scoutAround(KVORDocument& doc, int col, int row, int code, int index)
{
    const TroopRecord& t = Troop(doc, code, index);
    for (int l = 0; l < kAltitudeLayers; ++l) {
        KVORHexRangeSetScouted scout(doc, SideOfCode(code), l);
        scout.run(col, row, t.GetSightRange(doc, l));
    }
}

namespace {
// The scouted layer a ScoutedReadHold of this thread holds, if any.
thread_local const ScoutedLayer* t_heldScouted = nullptr;
} // namespace

ScoutedReadHold::ScoutedReadHold(KVORDocument& doc)
    : layer_(Layers(doc).scouted), locked_(false), outer_(t_heldScouted)
{
    if (outer_ != &layer_)
        locked_ = layer_.lock().lockRead();
    t_heldScouted = &layer_;
}

ScoutedReadHold::~ScoutedReadHold()
{
    t_heldScouted = outer_;
    if (locked_)
        layer_.lock().unlockRead();
}

bool isTroopVisibleToSide(KVORDocument& doc, int viewer, int code, int index)
{
    const TroopRecord& t = Troop(doc, code, index);
    if (t.IsStandingOnMap())
        return isTroopVisibleAt(doc, viewer, code, index, t.col, t.row);
    return IsFriendly(doc, viewer, SideOfCode(code));
}

bool isTroopVisibleAt(KVORDocument& doc, int viewer, int code, int index, int col, int row)
{
    if (!RuleOption(doc, kOption31Scouting))
        return true;
    int side = SideOfCode(code);
    if (side == viewer || IsFriendly(doc, viewer, side))
        return true;
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return false;
    int layer = w->GetLayer();
    const ScoutedLayer& scouted = Layers(doc).scouted;
    if (!(t_heldScouted == &scouted ? scouted.isScoutedOnLayerHeld(viewer, col, row, layer)
                                    : scouted.isScoutedOnLayer(viewer, col, row, layer)))
        return false;
    auto seen = [&](int radius) {
        KVORHexRangeCheckEnemyScout check(doc, viewer, side, layer);
        check.run(col, row, radius);
        return check.found();
    };
    if (DetectionRadius(*w, 0) != 0 && TroopExposure(t, 0) == 0)
        return seen(DetectionRadius(*w, 0));
    if (DetectionRadius(*w, 2) != 0 && TroopExposure(t, 2) == 0)
        return seen(DetectionRadius(*w, 2));
    if (RuleOption(doc, kOption33Concealment) && DetectionRadius(*w, 1) != 0 && TroopExposure(t, 1) == 0 &&
        (Land(doc, HexLandId(doc, col, row)).flags & 0x1))
        return seen(DetectionRadius(*w, 1));
    return true;
}

void refreshTroopLayers(KVORDocument& doc)
{
    MapLayers& layers = Layers(doc);
    LayerWriteGuard interceptGuard(layers.intercept.lock());
    LayerWriteGuard ecmGuard(layers.ecm.lock());
    layers.intercept.clear();
    layers.ecm.clear();
    for (int side = 0; side < 8; ++side) {
        if (!IsSideAlive(doc, side))
            continue;
        int n = TroopCount(doc, side);
        for (int i = 0; i < n; ++i)
            enterTroopLayers(doc, side, i);
    }
}

void enterTroopLayers(KVORDocument& doc, int code, int index)
{
    const TroopRecord& t = Troop(doc, code, index);
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w || !t.IsActive() || !t.IsStandingOnMap())
        return;
    int side = SideOfCode(code);
    int view = ViewSide(doc);
    int group = code == view                                                          ? 0
                : (view != 8 && view >= 0 && view < 8 && IsFriendly(doc, view, side)) ? 1
                                                                                      : 2;
    auto visible = [&]() { return view >= 0 && view < 8 && isTroopVisibleToSide(doc, view, code, index); };
    auto zone = [&](int layerCode, int interceptCode, int reach) {
        int r = GetMaxRangeAgainstLayer(doc, code, index, layerCode);
        if (r <= 0)
            return;
        KVORHexRangeSetIntercept mark(doc, side, interceptCode, visible(),
                                      CanFireAdjacentAtLayer(doc, code, index, layerCode), group);
        mark.run(t.col, t.row, std::min(r, reach));
    };
    for (int l = 0; l < kAltitudeLayers; ++l) {
        int reach = InterceptRange(*w, l);
        if (reach == 0)
            continue;
        zone(l, l, reach);
        if (l == 0)
            zone(7, 6, reach);
        if (l == 2)
            zone(8, 7, reach);
    }
    if (w->IsFlag27Set()) {
        KVORHexRangeSetEcm ecm(doc, side, visible(), group);
        ecm.run(t.col, t.row, EcmRange(*w));
    }
}

void clearDetectionBit(KVORDocument& doc, int side)
{
    for (int s = 0; s < 8; ++s) {
        if (!IsSideAlive(doc, s))
            continue;
        int n = TroopCount(doc, s);
        for (int i = 0; i < n; ++i) {
            TroopRecord& t = Troop(doc, s, i);
            if (t.IsActive())
                TroopDetectionMask(t) = uint8_t(TroopDetectionMask(t) & ~(1u << (side & 7)));
        }
    }
}

void clearTurnMarks(KVORDocument& doc)
{
    for (int row = 0; row < MapHeight(doc); ++row)
        for (int col = 0; col < MapWidth(doc); ++col) {
            ClearHexTurnMarks(doc, col, row);
        }
}

void updateSupplyState(KVORDocument& doc)
{
    for (int row = 0; row < MapHeight(doc); ++row)
        for (int col = 0; col < MapWidth(doc); ++col)
            ClearHexSupplyLink(doc, col, row);
    // Supply lines (option 8) always read off: every base counts as supplied.
    for (int b = 0; b < BaseCount(doc); ++b)
        Base(doc, b).stateFlags |= 1;
    SetMapChangedFlag(doc, 0);
}

void markAllHexesDirty(KVORDocument& doc)
{
    for (int row = 0; row < MapHeight(doc); ++row)
        for (int col = 0; col < MapWidth(doc); ++col)
            MarkHexDirty(doc, col, row);
}

void InstallRulesServices(KVORDocument& doc)
{
    KVORDocument* d = &doc;
    SetVisibilityHook(doc, [d](int viewer, int code, int index) {
        const TroopRecord& t = Troop(*d, code, index);
        return isTroopVisibleAt(*d, viewer, code, index, t.col, t.row);
    });
    doc.services().productionCentreNear = [d](int col, int row, int side) {
        KVORHexRangeCheckProductCenterPoint check(*d, side);
        check.run(col, row, 8);
        return check.found();
    };
}

} // namespace ov::rules
