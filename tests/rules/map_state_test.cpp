// Map layers, marking walks, the hex mark word, visibility and the
// phase-start clean-up.
#include "rules/map/hex_marks.h"
#include "rules/map/map_state.h"
#include "rules/search/mark_procs.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace ov::rules;
using namespace ov::model;

namespace {

class MapState : public ov::rules::test::RulesWorld
{
protected:
    InterceptLayer& intercept() { return doc().mapLayers().intercept; }
    ScoutedLayer& scouted() { return doc().mapLayers().scouted; }
};

TEST_F(MapState, InterceptionBorderBitsByRingSideAndCorner)
{
    Map(12, 12);
    // Inner ring off, radius 1: nothing at all.
    KVORHexRangeSetIntercept none(doc(), 1, 3, true, false, 0);
    none.run(5, 5, 1);
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            ASSERT_EQ(intercept().getCoverage(col, row, 3), 0) << col << "," << row;

    KVORHexRangeSetIntercept three(doc(), 1, 3, true, false, 0);
    three.run(5, 5, 3);
    EXPECT_EQ(intercept().getCoverage(5, 5, 3), 0); // centre and ring 1 unmarked
    EXPECT_EQ(intercept().getCoverage(4, 5, 3), 0);
    EXPECT_EQ(intercept().getBorder(2, 5, 0), 1u << 18); // ring 3, corner of side 0
    EXPECT_EQ(intercept().getBorder(3, 5, 0), 1u << 7);  // ring 2, corner of side 0
    EXPECT_EQ(intercept().getBorder(4, 6, 0), 1u << 3);  // ring 2, edge of side 0
    EXPECT_EQ(intercept().getCoverage(2, 5, 3), 1 << 1);

    intercept().clear();
    KVORHexRangeSetIntercept two(doc(), 1, 3, true, false, 1);
    two.run(5, 5, 2);
    EXPECT_EQ(intercept().getBorder(3, 5, 1), 1u << 27);
    EXPECT_EQ(intercept().getBorder(4, 6, 1), 1u << 21);

    // Not visible: coverage without visible coverage or borders.
    intercept().clear();
    KVORHexRangeSetIntercept hidden(doc(), 2, 0, false, true, 2);
    hidden.run(5, 5, 1);
    EXPECT_EQ(intercept().getCoverage(5, 5, 0), 1 << 2);
    EXPECT_EQ(intercept().getVisibleCoverage(5, 5, 0), 0);
    EXPECT_EQ(intercept().getBorder(5, 5, 2), 0u);
}

TEST_F(MapState, EcmMarksTheCentreAndOnlyVisibleZonesHaveBorders)
{
    EcmLayer& ecm = doc().mapLayers().ecm;
    KVORHexRangeSetEcm hidden(doc(), 0, false, 0);
    hidden.run(3, 3, 1);
    EXPECT_TRUE(ecm.isCoveredBy(0, 3, 3));
    EXPECT_EQ(ecm.getVisible(3, 3), 0);
    EXPECT_EQ(ecm.getBorder(2, 3, 0), 0u);
    KVORHexRangeSetEcm shown(doc(), 1, true, 1);
    shown.run(3, 3, 1);
    EXPECT_EQ(ecm.getBorder(3, 3, 1), 1u);       // the centre: ring 0, not the outer ring
    EXPECT_EQ(ecm.getBorder(2, 3, 1), 1u << 18); // ring 1 is the outer ring; its one step a side is a corner
    EXPECT_EQ(ecm.getShownVisible(3, 3), 0);     // until published
    ecm.publish();
    EXPECT_EQ(ecm.getShownVisible(3, 3), 1 << 1);
}

TEST_F(MapState, LayerSetsOutsideTheMapOrCodeAreIgnoredAndAlliesAreNotOthers)
{
    intercept().setIntercept(1, 8, 0, 0, 1, 1, 0);
    intercept().setIntercept(1, 0, 0, 8, 1, 1, 0);
    intercept().setIntercept(1, 1, 1, 2, 1, 1, 0);
    EXPECT_EQ(intercept().getCoverage(0, 0, 0), 0);
    EXPECT_FALSE(intercept().isInterceptedByOther(1, 1, 1, 2));
    EXPECT_TRUE(intercept().isInterceptedByOther(0, 1, 1, 2));
    Ally(0, 1);
    EXPECT_FALSE(intercept().isInterceptedByOther(0, 1, 1, 2));
    EXPECT_EQ(intercept().getShownCoverage(1, 1), 0);
    intercept().publish();
    EXPECT_EQ(intercept().getShownCoverage(1, 1), 1 << 1);
}

TEST_F(MapState, ScoutingLayersAndFriends)
{
    scouted().setScouted(1, 2, 2, 4); // option 32 off: the common layer 0
    EXPECT_TRUE(scouted().hasOwnBit(1, 2, 2, 0));
    EXPECT_TRUE(scouted().isScoutedOnLayer(1, 2, 2, 5));
    EXPECT_FALSE(scouted().isScoutedOnLayer(0, 2, 2, 0));
    Ally(0, 1);
    EXPECT_TRUE(scouted().isHexScouted(0, 2, 2)); // an ally's scouting counts
    EXPECT_FALSE(scouted().hasOwnBit(0, 2, 2, 0));

    doc().turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    scouted().setScouted(2, 3, 3, 0); // the stratosphere alone does not count
    EXPECT_TRUE(scouted().isScoutedOnLayer(2, 3, 3, 0));
    EXPECT_FALSE(scouted().isHexScouted(2, 3, 3));
    scouted().setScouted(2, 3, 3, 2);
    EXPECT_TRUE(scouted().isHexScouted(2, 3, 3));
    EXPECT_TRUE(scouted().isScoutedOnAnyLayer(2, 3, 3, 1 << 2));
    EXPECT_FALSE(scouted().isScoutedOnAnyLayer(2, 3, 3, 1 << 4));
    scouted().setScoutLayerMask(0xFB);
    EXPECT_FALSE(scouted().isScoutedOnLayer(2, 3, 3, 2));
}

// The row-run disc write covers exactly the hexes the ring walk visits: at
// the map's edges and corners, from centres off the map, on odd and even
// rows, keeping the bits already there.
TEST_F(MapState, ScoutedDiscMatchesTheRingWalk)
{
    Map(9, 7);
    auto bits = [&] {
        std::vector<bool> v;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 9; ++col)
                v.push_back(scouted().hasOwnBit(1, col, row, 0));
        return v;
    };
    for (int radius : {0, 1, 2, 3, 5, 12})
        for (int row : {-3, -1, 0, 1, 3, 4, 6, 7, 9})
            for (int col : {-4, -1, 0, 2, 5, 8, 9, 12}) {
                scouted().clearLayer(0);
                scouted().setScouted(1, 4, 3, 0);
                KVORHexRangeSetScouted walk(doc(), 1, 0);
                walk.run(col, row, radius);
                const std::vector<bool> walked = bits();
                scouted().clearLayer(0);
                scouted().setScouted(1, 4, 3, 0);
                scouted().setScoutedWithin(1, col, row, radius, 0);
                EXPECT_EQ(bits(), walked) << "centre " << col << "," << row << " radius " << radius;
            }
    // Other sides' bits stay; layered scouting writes the layer asked.
    scouted().clearLayer(0);
    scouted().setScouted(2, 4, 3, 0);
    scouted().setScoutedWithin(1, 4, 3, 1, 5);
    EXPECT_TRUE(scouted().hasOwnBit(2, 4, 3, 0));
    EXPECT_TRUE(scouted().hasOwnBit(1, 5, 3, 0));
    doc().turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    scouted().setScoutedWithin(3, 4, 3, 1, 5);
    EXPECT_TRUE(scouted().hasOwnBit(3, 5, 3, 5));
    EXPECT_FALSE(scouted().hasOwnBit(3, 5, 3, 0));
}

TEST_F(MapState, HexMarksDirtyFlagsAndTargetFrames)
{
    doc().map().clearDirtyHexes();
    HexMarkWord(doc(), 2, 2) = 0x0001;
    setHexMarks(doc(), 2, 2, 0x0003);
    EXPECT_EQ(HexMarkWord(doc(), 2, 2), 0x0001);
    EXPECT_FALSE(doc().map().isHexDirty(2, 2));
    clearHexMarksAt(doc(), 3, 3, 0x0004);
    EXPECT_FALSE(doc().map().isHexDirty(3, 3));
    setHexMarks(doc(), 3, 3, 0x0004);
    EXPECT_EQ(HexMarkWord(doc(), 3, 3), 0x0004);
    EXPECT_TRUE(doc().map().isHexDirty(3, 3));

    doc().map().clearDirtyHexes();
    KVORHexRangeTargetFrame frame(doc());
    frame.setMarkBits(0x0003);
    frame.run(2, 2, 0);
    EXPECT_EQ(HexMarkWord(doc(), 2, 2), 0x0001);
    EXPECT_FALSE(doc().map().isHexDirty(2, 2));
    frame.setMode(0);
    frame.setMarkBits(0x0800);
    frame.run(2, 2, 0);
    EXPECT_FALSE(doc().map().isHexDirty(2, 2));

    markAllHexesDirty(doc());
    EXPECT_TRUE(doc().map().isHexDirty(7, 7));
    MarkHexDirty(doc(), -1, 0); // ignored
}

// Clearing bits over the whole map: 63 hexes, so the first and last of a
// block of sixteen and the hexes past the last whole block are all met.
TEST_F(MapState, ClearingMarkBitsOverTheMapTouchesOnlyTheHexesHoldingThem)
{
    Map(9, 7);
    struct Case
    {
        int col, row;
        uint16_t before, after;
        bool dirty;
    };
    const Case cases[] = {
        {0, 0, 0x0002, 0x0000, true},  // a block's first hex
        {6, 1, 0x0007, 0x0001, true},  // a block's last hex (15)
        {3, 3, 0x0001, 0x0001, false}, // no bit asked: left alone
        {7, 5, 0x0004, 0x0000, true},  // past the last whole block (52)
        {8, 6, 0x8006, 0x8000, true},  // the map's last hex
    };
    for (const Case& c : cases)
        HexMarkWord(doc(), c.col, c.row) = c.before;
    doc().map().clearDirtyHexes();
    doc().map().clearHexMarks(0x0006);
    for (const Case& c : cases) {
        EXPECT_EQ(HexMarkWord(doc(), c.col, c.row), c.after) << c.col << "," << c.row;
        EXPECT_EQ(doc().map().isHexDirty(c.col, c.row), c.dirty) << c.col << "," << c.row;
    }
    EXPECT_FALSE(doc().map().isHexDirty(1, 0));
    EXPECT_FALSE(doc().map().isHexDirty(5, 6));
}

TEST_F(MapState, VisibilityFollowsScoutingAlliesAndDetectionRadii)
{
    // Every answer is the same under a ScoutedReadHold, and under two.
    auto visible = [&](int viewer, int code, int index) {
        const bool plain = isTroopVisibleToSide(doc(), viewer, code, index);
        ScoutedReadHold hold(doc());
        EXPECT_EQ(isTroopVisibleToSide(doc(), viewer, code, index), plain);
        ScoutedReadHold nested(doc());
        EXPECT_EQ(doc().isTroopVisibleToSide(viewer, code, index), plain);
        return plain;
    };
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1);
    WeaponInfoAddSkill_t stealthy = gun;
    stealthy.spareNumbers[0] = 2; // detection radius D1
    Put(1, 0, 5, 5, &stealthy);
    EXPECT_FALSE(visible(0, 1, 0)); // nothing scouted
    Ally(1, 2);
    EXPECT_TRUE(visible(2, 1, 0)); // allies see without scouting

    scouted().setScouted(0, 5, 5, 3);
    EXPECT_FALSE(visible(0, 1, 0)); // scouted, but no watcher within D1
    Put(0, 0, 5, 3);                                    // two hexes away, sight 2
    EXPECT_TRUE(visible(0, 1, 0));
    gun.sightRange[3] = 1;
    for (int l = 0; l < 6; ++l)
        gun.sightRange[l] = 1;
    EXPECT_FALSE(visible(0, 1, 0));
    doc().sides().getTroop(1, 0).defBytes95[0] = 1; // exposed: D1 off
    EXPECT_TRUE(visible(0, 1, 0));

    // D2 applies only with concealment (option 33) on land with cover.
    stealthy.spareNumbers[0] = 0;
    stealthy.spareNumbers[1] = 3;
    EXPECT_TRUE(visible(0, 1, 0));
    doc().turn().setRuleOption(ov::model::kOption33Concealment, 1);
    EXPECT_FALSE(visible(0, 1, 0)); // plains give cover (land flag 0x1)
    doc().map().getHex(5, 5).land = 6;                  // the sea does not
    EXPECT_TRUE(visible(0, 1, 0));

    // A carried troop is seen by friends only.
    TroopRecord& carried = Put(1, 1, 6, 6);
    carried.flags |= TROOP_CARRIED;
    EXPECT_FALSE(doc().isTroopVisibleToSide(0, 1, 1));
    EXPECT_TRUE(doc().isTroopVisibleToSide(2, 1, 1));

    doc().turn().setRuleOption(ov::model::kOption31Scouting, 0);
    EXPECT_TRUE(visible(0, 1, 0));
}

TEST_F(MapState, FogRebuildsAndTroopZones)
{
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 0);
    rebuildScoutedLayers(doc());
    EXPECT_TRUE(scouted().isHexScouted(3, 7, 7));

    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1);
    WeaponInfoAddSkill_t scout = gun;
    scout.attackRange[3] = 0; // no interception range in its layer: no zone whatever it carries
    Put(0, 0, 2, 2, &scout);
    rebuildScoutedLayers(doc());
    EXPECT_TRUE(scouted().hasOwnBit(0, 4, 2, 0)); // sight 2
    EXPECT_FALSE(scouted().hasOwnBit(0, 5, 2, 0));
    EXPECT_FALSE(scouted().isBusy());

    Put(1, 0, 2, 4);
    refreshTroopLayers(doc());
    // The gun reaches 3 and fires at adjacent hexes: its own hex is covered.
    EXPECT_TRUE(intercept().isInterceptedByOther(0, 2, 4, 3));
    EXPECT_TRUE(intercept().isInterceptedByOther(0, 5, 4, 3));
    EXPECT_FALSE(intercept().isInterceptedByOther(0, 6, 4, 3));
    EXPECT_FALSE(intercept().isInterceptedByOther(1, 2, 4, 3));
    EXPECT_EQ(intercept().getCoverage(2, 4, 6), 0);             // no code 6 without a layer-0 range
    EXPECT_FALSE(intercept().isInterceptedByOther(1, 2, 2, 3)); // the scout writes no zone
}

TEST_F(MapState, PhaseStartCleanUp)
{
    TroopRecord& t = Put(2, 0, 1, 1);
    t.defByte92 = 0x0F;
    clearDetectionBit(doc(), 1);
    EXPECT_EQ(t.defByte92, 0x0D);
    doc().map().getHex(3, 3).mapFlags = 0x08;
    doc().map().getHex(3, 3).bridgeMarker = 0x02;
    clearTurnMarks(doc());
    EXPECT_EQ(doc().map().getHex(3, 3).mapFlags, 0);
    EXPECT_EQ(doc().map().getHex(3, 3).bridgeMarker, 0);
    doc().bases().setBaseCount(2);
    doc().bases().getBase(0).stateFlags = 0;
    doc().bases().getBase(1).stateFlags = 4;
    doc().map().setMapChangedFlag(1);
    updateSupplyState(doc());
    EXPECT_TRUE(doc().bases().getBase(0).HasStateBit0());
    EXPECT_EQ(doc().bases().getBase(1).stateFlags, 5);
    EXPECT_EQ(doc().map().mapChangedFlag(), 0);
    doc().bases().setBaseCount(0);
}

// A refresh that rewrites only what changed leaves the layers a full rebuild
// makes, through moves, losses, arrivals, alliances, a new view side and
// scouting changes, at the map's edges too; a write by anyone else makes the
// next refresh a full one.
TEST_F(MapState, TroopLayerRefreshKeepsWhatAFullRebuildMakes)
{
    Map(16, 14);
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1);
    doc().turn().phase().bytes[8] = 0;
    for (int s = 0; s < 4; ++s)
        doc().sides().setTroopArray(s, 6);
    WeaponInfoAddSkill_t jammer = gun;
    jammer.weaponValue3 = 2;
    WeaponInfoAddSkill_t hidden = gun;
    hidden.spareNumbers[0] = 2; // seen only from two hexes while unexposed
    Put(0, 0, 3, 3);
    Put(0, 1, 12, 4, &jammer);
    Put(1, 0, 5, 5);
    Put(1, 1, 0, 0);
    Put(2, 0, 15, 13, &jammer);
    Put(3, 0, 8, 9, &hidden);
    Put(3, 1, 6, 4);
    rebuildScoutedLayers(doc());
    EcmLayer& ecm = doc().mapLayers().ecm;
    auto snapshot = [&] {
        std::vector<uint32_t> v;
        for (int row = 0; row < 14; ++row)
            for (int col = 0; col < 16; ++col) {
                for (int code = 0; code < kInterceptCodes; ++code) {
                    v.push_back(intercept().getCoverage(col, row, code));
                    v.push_back(intercept().getVisibleCoverage(col, row, code));
                }
                for (int g = 0; g < kBorderGroups; ++g) {
                    v.push_back(intercept().getBorder(col, row, g));
                    v.push_back(ecm.getBorder(col, row, g));
                }
                uint32_t covered = 0;
                for (int side = 0; side < 8; ++side)
                    covered |= uint32_t(ecm.isCoveredBy(side, col, row)) << side;
                v.push_back(covered);
                v.push_back(ecm.getVisible(col, row));
            }
        return v;
    };
    auto move = [&](int side, int index, int col, int row) {
        TroopRecord& t = doc().sides().getTroop(side, index);
        doc().setHexTroop(t.col, t.row, t.weapon->GetLayer(), 0, 0);
        t.col = uint8_t(col), t.row = uint8_t(row);
        doc().setHexTroop(col, row, t.weapon->GetLayer(), side + 1, index);
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool full;
    };
    const Step steps[] = {
        {"first refresh", [] {}, true},
        {"nothing changed", [] {}, false},
        {"a troop moved", [&] { move(1, 0, 7, 6); }, false},
        {"a troop moved to a corner", [&] { move(0, 0, 15, 0); }, false},
        {"the hidden troop moved next to an enemy", [&] { move(3, 0, 6, 6); }, false},
        {"a troop left the map", [&] { doc().sides().getTroop(2, 0).flags |= TROOP_OFF_MAP; }, false},
        {"a troop was lost", [&] { doc().sides().getTroop(3, 1).presence = 0; }, false},
        {"a troop arrived", [&] { Put(2, 1, 10, 10, &jammer); }, false},
        {"two sides allied", [&] { Ally(0, 1); }, false},
        {"another side is viewed", [&] { doc().turn().phase().bytes[8] = 1; }, false},
        {"the scouting was rebuilt", [&] { rebuildScoutedLayers(doc()); }, false},
        {"a side lost its troop slots", [&] { doc().sides().setTroopArray(2, 0); }, false},
        {"another writer marked a hex",
         [&] {
             KVORHexRangeSetIntercept other(doc(), 5, 2, true, true, 1);
             other.run(2, 2, 1);
         },
         true},
    };
    TroopZoneMemo& memo = doc().mapLayers().troopZones;
    for (const Step& step : steps) {
        step.change();
        const uint32_t fullBefore = memo.fullRebuilds;
        refreshTroopLayers(doc());
        EXPECT_EQ(memo.fullRebuilds != fullBefore, step.full) << step.what;
        const auto kept = snapshot();
        memo.valid = false;
        refreshTroopLayers(doc());
        EXPECT_TRUE(kept == snapshot()) << step.what;
    }
}

// Readers on another thread never see a rebuild half done: a hex that a
// standing troop scouts stays scouted for them through every rebuild.
TEST_F(MapState, ReadersOnAnotherThreadSeeWholeRebuilds)
{
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1);
    Put(0, 0, 2, 2);
    rebuildScoutedLayers(doc());
    std::atomic<bool> done{false};
    std::atomic<int> misses{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (!scouted().isScoutedOnLayer(0, 3, 2, 3))
                ++misses;
            intercept().getShownCoverage(2, 2);
            ++reads;
        }
    });
    for (int i = 0; i < 200 || (reads.load() < 20 && i < 200000); ++i) {
        rebuildScoutedLayers(doc());
        rebuildScoutingForSide(doc());
        refreshTroopLayers(doc());
        intercept().publish();
    }
    done = true;
    reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
