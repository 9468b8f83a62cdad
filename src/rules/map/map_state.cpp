// Turn-start map state, scouting and visibility.
#include "rules/map/map_state.h"

#include "model/map_layers.h"
#include "rules/search/mark_procs.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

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
    ScoutedLayer& scouted = Layers(doc).scouted;
    // The layer covers the map: the disc is written a row's run at a time
    // instead of walked ring by ring.
    const bool wholeMap = scouted.width() == MapWidth(doc) && scouted.height() == MapHeight(doc);
    for (int l = 0; l < kAltitudeLayers; ++l) {
        if (wholeMap) {
            scouted.setScoutedWithin(SideOfCode(code), col, row, t.GetSightRange(doc, l), l);
            continue;
        }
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

namespace {

// Every input of a troop's interception and countermeasure walks; an empty
// record for a troop that writes nothing.
TroopZoneRecord ZoneRecordOf(KVORDocument& doc, int code, int index, int view)
{
    TroopZoneRecord rec;
    const TroopRecord& t = Troop(doc, code, index);
    // The flag test first: it leaves out the troops carried, in a base or
    // off the map without counting members.
    if (!t.IsStandingOnMap() || !t.IsActive())
        return rec;
    const WeaponInfo_t* w = t.Weapon(doc);
    if (!w)
        return rec;
    int intercept[kAltitudeLayers];
    unsigned layerBits = 0;
    for (int l = 0; l < kAltitudeLayers; ++l) {
        intercept[l] = InterceptRange(*w, l);
        if (intercept[l] != 0)
            layerBits |= (1u << l) | (l == 0 ? 1u << 7 : 0) | (l == 2 ? 1u << 8 : 0);
    }
    if (!layerBits && !w->IsFlag27Set())
        return rec; // neither intercepts nor jams
    const LayerReaches reaches = layerBits ? GetLayerReaches(doc, t, *w, layerBits) : LayerReaches{};
    auto zone = [&](int layerCode, int interceptCode, int reach) {
        int r = reaches.range[size_t(layerCode)];
        if (r <= 0)
            return;
        TroopZoneRecord::Zone& z = rec.zones[rec.zoneCount++];
        z.radius = std::min(r, reach);
        z.code = int8_t(interceptCode);
        z.inner = reaches.adjacent[size_t(layerCode)] ? 1 : 0;
    };
    for (int l = 0; l < kAltitudeLayers; ++l) {
        const int reach = intercept[l];
        if (reach == 0)
            continue;
        zone(l, l, reach);
        if (l == 0)
            zone(7, 6, reach);
        if (l == 2)
            zone(8, 7, reach);
    }
    if (w->IsFlag27Set()) {
        rec.hasEcm = 1;
        rec.ecmRadius = EcmRange(*w);
    }
    if (rec.empty())
        return rec;
    rec.col = int16_t(t.col);
    rec.row = int16_t(t.row);
    rec.visible = view >= 0 && view < 8 && isTroopVisibleToSide(doc, view, code, index) ? 1 : 0;
    // The border group only counts for visible zones.
    if (rec.visible) {
        int side = SideOfCode(code);
        rec.group = code == view ? 0 : IsFriendly(doc, view, side) ? 1 : 2;
    }
    return rec;
}

// The farthest ring any of the record's walks reaches.
int ZoneReach(const TroopZoneRecord& rec)
{
    int reach = rec.hasEcm ? std::max(0, rec.ecmRadius) : 0;
    for (int z = 0; z < rec.zoneCount; ++z)
        reach = std::max(reach, rec.zones[size_t(z)].radius);
    return reach;
}

// Runs the record's walks; with `only`, writes just the hexes it flags.
void WriteZones(KVORDocument& doc, int side, const TroopZoneRecord& rec, const uint8_t* only)
{
    for (int z = 0; z < rec.zoneCount; ++z) {
        const TroopZoneRecord::Zone& zone = rec.zones[size_t(z)];
        KVORHexRangeSetIntercept mark(doc, side, zone.code, rec.visible != 0, zone.inner != 0, rec.group);
        mark.restrictTo(only);
        mark.run(rec.col, rec.row, zone.radius);
    }
    if (rec.hasEcm) {
        KVORHexRangeSetEcm ecm(doc, side, rec.visible != 0, rec.group);
        ecm.restrictTo(only);
        ecm.run(rec.col, rec.row, rec.ecmRadius);
    }
}

struct ZoneArea
{
    int col, row, reach;
};

// Flags the hexes of a disc in a byte per hex and lists the newly flagged.
class FlagDisc : public KVORHexRangeProc
{
public:
    FlagDisc(KVORDocument& doc, std::vector<uint8_t>& flags, std::vector<int>& listed)
        : KVORHexRangeProc(doc), flags_(flags), listed_(listed)
    {
    }

protected:
    void procHex(int col, int row) override
    {
        if (col < 0 || row < 0 || col >= MapWidth(doc_) || row >= MapHeight(doc_))
            return;
        const int i = col + row * MapWidth(doc_);
        if (!flags_[size_t(i)]) {
            flags_[size_t(i)] = 1;
            listed_.push_back(i);
        }
    }

private:
    std::vector<uint8_t>& flags_;
    std::vector<int>& listed_;
};

// Above this many changed areas the whole layers are rebuilt.
constexpr size_t kMaxChangedAreas = 64;

} // namespace

// The layers are the OR of every troop's marks, so a refresh that finds most
// records as the last one left them rewrites only the hexes that a changed
// record covered before or covers now: it zeroes them and re-walks, writing
// just those hexes, every troop whose zones may reach them. Anything written
// by others in between, or too many changes, makes it rebuild everything.
void refreshTroopLayers(KVORDocument& doc)
{
    MapLayers& layers = Layers(doc);
    LayerWriteGuard interceptGuard(layers.intercept.lock());
    LayerWriteGuard ecmGuard(layers.ecm.lock());
    TroopZoneMemo& memo = layers.troopZones;
    const int view = ViewSide(doc);
    const size_t hexes = size_t(MapWidth(doc)) * size_t(MapHeight(doc));
    // The records of this refresh; after it, the storage of the last ones,
    // kept for the next refresh on this thread.
    thread_local std::array<std::vector<TroopZoneRecord>, 8> now;
    for (int side = 0; side < 8; ++side) {
        std::vector<TroopZoneRecord>& records = now[size_t(side)];
        records.clear();
        if (!IsSideAlive(doc, side))
            continue;
        const int n = TroopCount(doc, side);
        records.reserve(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            records.push_back(ZoneRecordOf(doc, side, i, view));
    }

    bool full = !memo.valid || memo.interceptWrites != layers.intercept.writeCount() ||
                memo.ecmWrites != layers.ecm.writeCount() || memo.scratch.size() != hexes;
    std::vector<ZoneArea> changed;
    for (size_t side = 0; side < 8 && !full; ++side) {
        const auto& before = memo.troops[side];
        const auto& after = now[side];
        const TroopZoneRecord none;
        for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
            const TroopZoneRecord& b = i < before.size() ? before[i] : none;
            const TroopZoneRecord& a = i < after.size() ? after[i] : none;
            if (a == b)
                continue;
            if (!b.empty())
                changed.push_back({b.col, b.row, ZoneReach(b)});
            if (!a.empty())
                changed.push_back({a.col, a.row, ZoneReach(a)});
        }
        if (changed.size() > kMaxChangedAreas)
            full = true;
    }

    if (full) {
        ++memo.fullRebuilds;
        layers.intercept.clear();
        layers.ecm.clear();
        for (int side = 0; side < 8; ++side)
            for (const TroopZoneRecord& rec : now[size_t(side)])
                if (!rec.empty())
                    WriteZones(doc, side, rec, nullptr);
        memo.scratch.assign(hexes, 0);
    } else if (!changed.empty()) {
        std::vector<int> dirty;
        for (const ZoneArea& a : changed) {
            FlagDisc flag(doc, memo.scratch, dirty);
            flag.run(a.col, a.row, a.reach);
        }
        const int width = MapWidth(doc);
        for (int i : dirty) {
            layers.intercept.clearHex(i % width, i / width);
            layers.ecm.clearHex(i % width, i / width);
        }
        // A walk of reach r stays within r columns and r rows of its centre.
        auto touches = [&](const TroopZoneRecord& rec) {
            const int reach = ZoneReach(rec);
            for (const ZoneArea& a : changed)
                if (std::abs(rec.col - a.col) <= reach + a.reach && std::abs(rec.row - a.row) <= reach + a.reach)
                    return true;
            return false;
        };
        for (int side = 0; side < 8; ++side)
            for (const TroopZoneRecord& rec : now[size_t(side)])
                if (!rec.empty() && touches(rec))
                    WriteZones(doc, side, rec, memo.scratch.data());
        for (int i : dirty)
            memo.scratch[size_t(i)] = 0;
    }
    std::swap(memo.troops, now);
    memo.valid = true;
    memo.interceptWrites = layers.intercept.writeCount();
    memo.ecmWrites = layers.ecm.writeCount();
}

void enterTroopLayers(KVORDocument& doc, int code, int index)
{
    WriteZones(doc, SideOfCode(code), ZoneRecordOf(doc, code, index, ViewSide(doc)), nullptr);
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
