// Scouting, battle line, bombing, watching and radar posts on small worlds
// built in code, and the area and ranking walks they stand on.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_battle.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_scout.h"
#include "ai/range_analyses.h"
#include "ai/rank_maps_targets.h"
#include "ai/ride_plan.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "model/map_layers.h"
#include "rules/map/capital_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

// Builds small worlds by hand and checks what the planning code decides for troops of side 0 in
// them. A test lays out map, bases and troops, calls Analyse() where the code under test reads
// area levels or powers, then either runs one area or ranking walk directly or asks a behaviour to
// plan, keep or carry out a task. The results are read from the walk's list, the troop's think
// task or the logged actions. The analysis is a snapshot, so a test that changes bases or troops
// runs it again before relying on area figures. Derived fixtures add a scout, a bomber or a radar
// to the same base world.
class ScoutBattleWorld : public test::AiWorldFixture
{
protected:
    // Derived fixtures call this first, because they copy gun and need its type and move range
    // filled in. The turn is fixed at 5, and tests that check when a task began compare with that
    // number.
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        gun.unitType = 16; // a tank: power category 3
        gun.sets[0].moveRange = 3;
        doc().turn().phase().SetTurn(5);
    }
    // Bases (col, row, owner side + 1, land), numbered in order.
    void Bases(std::vector<std::array<int, 4>> list)
    {
        // Base indexes start at 0 but the hex stores index + 1. Hex marks of an earlier list are
        // not cleared, so a second call with other hexes would leave old marks behind.
        doc().bases().setBaseCount(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            BaseRecord& b = doc().bases().getBase(int(i));
            // Starts from an empty record so that nothing is left from a base that held this index
            // before.
            b = BaseRecord();
            b.land = uint8_t(list[i][3]);
            b.count = 10;
            b.stateFlags = 1; // on the owner's supply line
            b.owner1 = uint8_t(list[i][2]);
            b.col = list[i][0], b.row = list[i][1];
            doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
        }
    }
    // Runs the analysis for side 0 and returns the document's own object, not a copy: a reference
    // taken here also shows later updates made by the behaviours.
    KVORStrategicAnalysis& Analyse()
    {
        KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc());
        sa.run(doc(), 0);
        return sa;
    }
    // The first land number whose kind passes the test; -1 none.
    template <class F> int LandOfKind(F test)
    {
        // Land 0 is skipped, so a result above 0 means that a land was found.
        for (int l = 1; l < 150; ++l)
            if (test(Land(doc(), l).kind))
                return l;
        return -1;
    }
    // Second weapon for tests that need two kinds of troop. Troops hold a pointer to it, so it is
    // a member and outlives them within the test.
    WeaponInfoAddSkill_t other;
};

// ---- Area walks ----

TEST_F(ScoutBattleWorld, AreaRingsStartAtTheCentreOnlyWithFirstRingZeroAndStopAtTheLastRing)
{
    Map(32, 32); // a 4 x 4 area grid, no bases: every area has base level 0
    KVORStrategicAnalysis& sa = Analyse();
    struct Case
    {
        // Rings count the larger of the column and row distance. From corner (0, 0) of a 4 x 4
        // grid the farthest area is (3, 3) in ring 3, so the whole grid gives 16 areas, or 15
        // without the centre. Rings 1 to 2 give 3 x 3 - 1 = 8.
        int first, last, count, maxKey;
    } cases[] = {{0, 100, 16, 3}, {1, 100, 15, 3}, {1, 2, 8, 2}};
    for (const Case& c : cases) {
        KVORAnalyzeMapRangeOccupyRate walk(doc(), sa, 0, 15);
        ASSERT_EQ(walk.run(0, 0, c.first, c.last), c.count) << c.first << "-" << c.last;
        const HexPositionList& l = walk.list();
        // The key is the ring number, so the first entry shows whether the walk began at the
        // centre or one ring out.
        EXPECT_EQ(l.At(0).key, c.first == 0 ? 0 : 1);
        if (c.first == 0) {
            EXPECT_TRUE(l.At(0).col == 0 && l.At(0).row == 0);
        }
        for (int i = 1; i < l.Count(); ++i) {
            EXPECT_LE(l.At(i - 1).key, l.At(i).key);
            EXPECT_FALSE(c.first == 1 && l.At(i).col == 0 && l.At(i).row == 0);
        }
        // With the keys in rising order, the last entry holds the outermost ring reached.
        EXPECT_EQ(l.At(l.Count() - 1).key, c.maxKey);
    }
}

TEST_F(ScoutBattleWorld, ScoutRateKeysPutAreasOutsideTheBasesBoxLast)
{
    Map(32, 32);
    KVORStrategicAnalysis& sa = Analyse();
    // Without bases every area lies outside the box of the bases.
    KVORAnalyzeMapRangeScoutRate walk(doc(), sa, 0, 7, 3);
    // Ring 0 is left out, so the 16 areas less the centre (1, 1) remain.
    ASSERT_EQ(walk.run(1, 1, 1, 100), 15);
    for (int i = 0; i < walk.list().Count(); ++i) {
        const auto& e = walk.list().At(i);
        // The ring gets 100 added for lying outside the box. Area (3, 3) seen from (1, 1) has ring
        // 2 and so key 102, which sorts behind every inside area of this small grid.
        EXPECT_EQ(e.key, std::max(std::abs(e.col - 1), std::abs(e.row - 1)) + 100);
    }
    // A scouted area (level 15) falls outside the limits 0-7.
    for (int r = 0; r < 8; ++r)
        for (int c = 8; c < 16; ++c)
            Layers(doc()).scouted.setScouted(0, c, r, 3);
    // Setting marks does not change the levels by itself; they have to be counted again. Columns 8
    // to 15 of rows 0 to 7 are the whole of area (1, 0).
    sa.updateScoutLevels(doc(), 0);
    KVORAnalyzeMapRangeScoutRate again(doc(), sa, 0, 7, 3);
    // One area less than before: 15 - 1 = 14.
    EXPECT_EQ(again.run(1, 1, 1, 100), 14);
}

TEST(AreaWalks, OnlyRunsOfEqualKeysAreShuffled)
{
    auto doc = ov::rules::test::BareDocument(8, 8);
    HexPositionList l;
    for (int i = 0; i < 6; ++i)
        l.Add({int16_t(i), 0, 0, int64_t(i < 2 ? i : 2)}); // keys 0, 1, 2, 2, 2, 2
    ShuffleEqualKeys(*doc, l);
    // Keys 0 and 1 occur once each, so these two entries have nothing to change places with.
    EXPECT_EQ(l.At(0).col, 0);
    EXPECT_EQ(l.At(1).col, 1);
    std::set<int> run;
    for (int i = 2; i < 6; ++i) {
        run.insert(l.At(i).col);
        EXPECT_EQ(l.At(i).key, 2);
    }
    // The order within the run is random, so the test compares a set: four different columns prove
    // that no entry was lost or doubled.
    EXPECT_EQ(run, (std::set<int>{2, 3, 4, 5}));
}

TEST_F(ScoutBattleWorld, PowerRateListsContestedAreasAndNothingForCategorySix)
{
    Map(32, 8);
    Troop10(0, 0, 2, 4);
    Troop10(1, 0, 12, 4); // a hostile tank in area (1, 0)
    KVORStrategicAnalysis& sa = Analyse();
    KVORAnalyzeMapRangePowerRate tanks(doc(), sa, 3);
    // Although the walk starts at ring 0, the troop's own area is not listed, as no hostile power
    // stands there. Only area (1, 0) remains, since 12 / 8 = 1.
    ASSERT_EQ(tanks.run(0, 0, 0, 100), 1);
    EXPECT_EQ(tanks.list().At(0).col, 1);
    // Category 6 has no power table: its hostile power reads 0 everywhere.
    EXPECT_EQ(sa.getPower(2, 1, 0, 6), 0);
    KVORAnalyzeMapRangePowerRate none(doc(), sa, 6);
    EXPECT_EQ(none.run(0, 0, 0, 100), 0);
}

TEST_F(ScoutBattleWorld, AreaBaseListAndCheapestStandingHexes)
{
    Map(32, 8);
    // All three bases lie in columns 8 to 15, that is in area (1, 0): number 1 unowned, number 2
    // of side 1, number 3 of side 0.
    Bases({{12, 4, 0, 31}, {13, 2, 2, 31}, {10, 6, 1, 31}});
    Troop10(0, 0, 2, 4);
    KVORStrategicAnalysis& sa = Analyse();
    KVORAnalyzeAreaRangeBuild unowned(doc(), sa, 0);
    unowned.setCollect(true, false, false, false);
    ASSERT_EQ(unowned.run(1, 0), 1);
    // The key here is the base number counted from 1, unlike the ranking maps further down, whose
    // keys count from 0.
    EXPECT_EQ(unowned.list().At(0).key, 1);
    KVORAnalyzeAreaRangeBuild taken(doc(), sa, 0);
    taken.setCollect(true, true, false, false);
    // The second flag adds just one of the two owned bases, hence 2 and not 3.
    EXPECT_EQ(taken.run(1, 0), 2);
    // Only hexes of the least weight with a route: here the middle hex (11, 3).
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORAnalyzeAreaRangeOptimizeMin stand(doc(), sa, 0, *full);
    ASSERT_EQ(stand.run(1, 0), 1);
    // The area begins at column 8, so column 11 is local column 3. Weight takes such local
    // positions and is 0 at (3, 3).
    EXPECT_EQ(stand.list().At(0).col, 11);
    EXPECT_EQ(stand.list().At(0).row, 3);
    EXPECT_EQ(KVORAnalyzeAreaRange::Weight(3, 3), 0);
    EXPECT_EQ(KVORAnalyzeAreaRange::Weight(7, 7), 6);
}

TEST_F(ScoutBattleWorld, TheNearestWatchHexPrefersTheNearerRingThenTheCheaperHex)
{
    Troop10(0, 0, 2, 4);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeMinDisTarget watch(doc(), 0, *full);
    // Rings 0 and 1 are skipped, so the watcher never ends up on the base or right beside it.
    watch.setMinRing(2);
    watch.run(8, 4, 8);
    ASSERT_GE(watch.bestCol, 0);
    EXPECT_EQ(HexDistance({watch.bestCol, watch.bestRow}, {8, 4}), 2);
    // Ring 2 is the cheapest one from the troop's side of the base.
    EXPECT_LT(watch.bestCol, 8);
    // A scout of the type already there (within the watch radius) rules the hexes out.
    other = gun;
    other.unitType = 19;
    // Hex (6, 4) is itself two hexes from the base, on the side where the first search found its
    // answer.
    Put(0, 1, 6, 4, &other);
    KVORHexRangeMinDisTarget apart(doc(), 0, *full);
    apart.setMinRing(2);
    apart.setTypeCheck(19, 2);
    apart.run(8, 4, 8);
    ASSERT_GE(apart.bestCol, 0);
    // The blocked radius is inclusive: a hex exactly 2 away from the other scout is still ruled
    // out.
    EXPECT_GT(HexDistance({apart.bestCol, apart.bestRow}, {6, 4}), 2);
}

// ---- Ranking maps ----

TEST_F(ScoutBattleWorld, ServiceBasesBestOnlyKeepsTheCheapestAlone)
{
    Bases({{4, 4, 1, 31}, {7, 4, 1, 31}, {9, 2, 1, 31}});
    TroopRecord& t = Troop10(0, 0, 2, 4);
    ASSERT_TRUE(doc().baseCanSupplyWeapon(0, 0, gun)) << "the capital land serves ground troops";
    // The same world is walked twice, so the flag alone accounts for the difference between three
    // entries and one.
    for (bool best : {false, true}) {
        KVORHexRangeReplaceMap bases(doc(), 0, 0, 20, nullptr);
        bases.setBestOnly(best);
        bases.run(t.col, t.row, 20);
        const HexPositionList& l = bases.getPositionList();
        ASSERT_EQ(l.Count(), best ? 1 : 3);
        // This key is the base index from 0, so 0 means the base at (4, 4), two hexes from the
        // troop.
        EXPECT_EQ(l.At(0).key, 0); // the nearest
    }
}

TEST_F(ScoutBattleWorld, WatchHexesBestOnlyRiseAndTheHighestComesFirst)
{
    SetSideTargetSide(doc(), 0, 1);
    Bases({{6, 4, 2, 31}});
    Troop10(0, 0, 2, 4);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRankCautionBuild all(doc(), 0, 0, 50, 0, 6, 4, full.get());
    KVORHexRankCautionBuild best(doc(), 0, 0, 50, 0, 6, 4, full.get());
    best.setBestOnly(true);
    ASSERT_GT(all.runAroundBase(), 2);
    ASSERT_GE(best.runAroundBase(), 1);
    EXPECT_LT(best.getPositionList().Count(), all.getPositionList().Count());
    // Dropping the weaker hexes must not cost the best one: both lists begin with the same value.
    EXPECT_EQ(best.getPositionList().At(0).value, all.getPositionList().At(0).value);
    // In the short list each value has to be strictly below the one before it. The comparison is
    // unsigned, so a value with the top bit set counts as large and not as negative.
    for (int i = 1; i < best.getPositionList().Count(); ++i)
        EXPECT_GT(uint32_t(best.getPositionList().At(i - 1).value),
                  uint32_t(best.getPositionList().At(i).value));
    // The base's own hex is never a watch hex.
    for (int i = 0; i < all.getPositionList().Count(); ++i)
        EXPECT_FALSE(all.getPositionList().At(i).col == 6 && all.getPositionList().At(i).row == 4);
}

TEST_F(ScoutBattleWorld, AGroundTroopBombsABridgeFromTheBank)
{
    const int bridge = LandOfKind([](int k) { return k == 20 || k == 25 || k == 26; });
    ASSERT_GT(bridge, 0);
    Bases({{6, 4, 0, bridge}});
    Troop10(0, 0, 2, 4);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    // Bit n of the mask admits bases whose owner1 is n, so the mask 1 admits the unowned ones and
    // 1 << 2 those of side 1.
    KVORHexRangeBombTarget targets(doc(), 0, 0, 8, 1, 1, full.get());
    targets.runFromTroop();
    const HexPositionList& l = targets.getPositionList();
    ASSERT_GT(l.Count(), 0);
    for (int i = 0; i < l.Count(); ++i) {
        // An entry's position is the hex the troop bombs from; the target is held in the key.
        EXPECT_EQ(HexDistance({l.At(i).col, l.At(i).row}, {6, 4}), 1);
        // The key packs the target hex as column + 65536 * row, here 6 + 262144 = 262150 for the
        // bridge at (6, 4).
        EXPECT_EQ(l.At(i).key, 6 + 65536 * 4);
    }
    // Only bases of the mask: side 1's bit alone finds nothing unowned.
    KVORHexRangeBombTarget sideOne(doc(), 0, 0, 8, 1 << 2, 1, full.get());
    EXPECT_EQ(sideOne.runFromTroop(), 0);
}

TEST_F(ScoutBattleWorld, AnObjectiveBaseInReachRanksAThousandHigher)
{
    Bases({{4, 4, 0, 31}, {4, 2, 0, 31}});
    Troop10(0, 0, 2, 4);
    MapRecord objective{};
    objective.bytes[0] = 'A';
    objective.bytes[36] = 1;
    const int n = doc().map().addMapRecord(objective);
    ASSERT_GE(n, 0);
    // The hex stores the record index + 1, as it does for bases.
    doc().getHexOccupancy(4, 2).mapRecord1 = uint16_t(n + 1);
    EXPECT_TRUE(IsObjectiveHex(doc(), 4, 2));
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    auto scores = [&](int reach) {
        KVORHexRangeOccupationMap near(doc(), 0, *full);
        near.setReach(reach);
        near.run(2, 4, 16);
        const HexPositionList& l = near.getPositionList();
        EXPECT_EQ(l.Count(), 2);
        // The two values are copied out because the list belongs to near, which ends with this
        // call.
        return std::array<int, 2>{l.At(0).value, l.At(1).value};
    };
    std::array<int, 2> plain = scores(0), bonus = scores(3);
    // Both bases have the same land and owner and score alike without a reach, so the 1000 below
    // can come only from the objective.
    EXPECT_EQ(plain[0], plain[1]);
    EXPECT_EQ(bonus[0], plain[0] + 1000);
    doc().map().clearMapRecords();
    // Resets the hex together with the records, so that it does not go on naming a record that is
    // gone.
    doc().getHexOccupancy(4, 2).mapRecord1 = 0;
}

TEST_F(ScoutBattleWorld, OccupationRanksSlotsAndInroadsWithoutTheFlagIgnoreOwnedBases)
{
    // Land 33 worth 100 with two occupant slots, land 34 worth 250 without.
    LandRecord& a = const_cast<LandRecord&>(Land(doc(), 33));
    LandRecord& b = const_cast<LandRecord&>(Land(doc(), 34));
    const LandRecord savedA = a, savedB = b;
    // Clears the other two values, so that only landValue5 and landValue4 tell the two lands
    // apart.
    for (LandRecord* l : {&a, &b})
        l->landValue6 = 0, l->layerValue[0] = 0;
    a.landValue5 = 100, a.landValue4 = 2;
    b.landValue5 = 250, b.landValue4 = 0;
    Bases({{4, 4, 0, 34}, {4, 2, 0, 33}, {6, 6, 2, 31}});
    Troop10(0, 0, 2, 4);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeOccupationMap near(doc(), 0, *full);
    near.run(2, 4, 16);
    // Restored right after the walk and before the first ASSERT, since a failing ASSERT leaves the
    // test at once and would leave the table changed.
    a = savedA, b = savedB;
    const HexPositionList& l = near.getPositionList();
    ASSERT_EQ(l.Count(), 3);
    int at[3] = {-1, -1, -1};
    // Turns the list round: at[base index] is its rank. Equal ranks cannot occur, because each
    // entry has its own place.
    for (int i = 0; i < 3; ++i)
        at[l.At(i).key] = i;
    EXPECT_LT(at[1], at[0]); // 300 before 250
    // The worth of 100 is raised by 200 for the two slots, which lifts the land above the one
    // worth 250.
    EXPECT_EQ(l.At(at[1]).value, 300);
    EXPECT_EQ(l.At(at[0]).value, 250);
    // Bases to advance on without the enemy flag: the unowned ones only.
    SetSideTargetSide(doc(), 0, 1);
    KVORHexRangeInroads inroads(doc(), 0, 0, 16, full.get());
    inroads.runFromTroop();
    ASSERT_EQ(inroads.getPositionList().Count(), 2);
    // Column 6 belongs to the base of side 1, the only owned one.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(inroads.getPositionList().At(i).col, 6);
}

// ---- Code 2: far bases ----

TEST_F(ScoutBattleWorld, AnOccupierWithNoBaseNearbyTakesTheNearestOfAFarArea)
{
    Map(32, 8);
    gun.unitType = 32;
    gun.flags = 0x80;
    // Beyond a third of the fuel (10 hexes): both lie in area (1, 0) and the
    // nearer one is fewer turns away.
    Bases({{15, 2, 0, 31}, {13, 4, 2, 31}});
    TroopRecord& t = Troop10(0, 0, 2, 4);
    t.fuel = 30;
    Troop10(1, 0, 30, 0);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_Occupy>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 3);
    // Base numbers in a task count from 1, so 2 is the base at (13, 4). It is 11 hexes away
    // against 13, which at a move range of 3 and by distance alone makes four turns against five.
    EXPECT_EQ(k.key, 2);
    EXPECT_EQ(k.a, 13);
    // Out of the fuel's reach no base is taken.
    t.fuel = 9;
    // Clears the task of the first plan, so that the second search starts from nothing. With 9
    // fuel both bases, at 11 and 13 hexes, are too far.
    SetThinkTask(t, 0);
    EXPECT_FALSE(Plan<KVORThinkTroop_Occupy>(0));
}

TEST_F(ScoutBattleWorld, ACarriedOccupierWhoseCarrierFindsNoGetOffHexHolds)
{
    Map(32, 8);
    gun.unitType = 32;
    gun.flags = 0x80;
    other = gun;
    other.unitType = 25;
    other.flags = 0;
    other.sets[0].moveRange = 6;
    Bases({{12, 4, 0, 31}});
    TroopRecord& inf = Troop10(0, 0, 2, 4);
    TroopRecord& apc = Troop10(0, 1, 2, 4);
    apc.weapon = &other;
    // Carrying is recorded on both troops and the two must agree. cargo holds the troop index + 1,
    // while carrierIndex below holds the plain index, so both are 1 here for different reasons.
    apc.cargo[0] = 1; // troop 0 aboard
    apc.flags |= TROOP_CARRIES;
    inf.flags |= TROOP_CARRIED;
    inf.carrierIndex = 1;
    Troop10(1, 0, 30, 0);
    Analyse();
    // The carrier's fuel does not reach a hex from which the infantry gets to the base.
    inf.fuel = 5;
    // The base is 10 hexes away. Two hexes of riding leave 8 to walk, more than the 5 fuel of the
    // infantry.
    apc.fuel = 2;
    MapSlot infMap = BuildFullMap(doc(), 0, 0, inf.fuel);
    MapSlot apcMap = BuildFullMap(doc(), 0, 1, apc.fuel);
    // A negative column means that the plan has no such hex.
    EXPECT_LT(MakeRidePlan(doc(), 0, 0, 1, 0, *infMap, *apcMap).getoffHex().col, 0);
    // The arguments are the task, the target hex and the base number: occupy base 1 at (12, 4).
    SetThinkTask(inf, 3, 12, 4, 1);
    With<KVORThinkTroop_Occupy>(0, [](KVORThinkTroop_Occupy& b) {
        b.carryOut();
        return true;
    });
    EXPECT_TRUE(inf.IsCarried());
    EXPECT_FALSE(Said("troop=0 code=0 action=107")) << All();
    // With fuel the carrier sets it down next to the base, not here: it still waits aboard.
    apc.fuel = 50;
    // A map covers only the fuel it was built with, so the carrier's map has to be built again
    // after refuelling. The infantry's map is still valid.
    apcMap = BuildFullMap(doc(), 0, 1, apc.fuel);
    const RidePlan plan = MakeRidePlan(doc(), 0, 0, 1, 0, *infMap, *apcMap);
    ASSERT_GE(plan.getoffHex().col, 0);
    EXPECT_EQ(HexDistance(plan.getoffHex(), {12, 4}), 1) << "the least walk of equal turns";
    EXPECT_LT(plan.pickupHex().col, 0) << "aboard already";
    EXPECT_GE(plan.turns(), 1);
}

TEST_F(ScoutBattleWorld, BoardingCountsOneMoreTurnForATransportThatHasActed)
{
    other = gun;
    other.sets[0].moveRange = 6;
    TroopRecord& apc = Troop10(0, 1, 2, 4);
    apc.weapon = &other;
    // Takes the transport's mark off its hex, an owner of 0 meaning nobody, before either map is
    // built.
    doc().setHexTroop(2, 4, 3, 0, 0);
    TroopRecord& inf = Troop10(0, 0, 8, 4);
    MapSlot infMap = BuildFullMap(doc(), 0, 0, inf.fuel);
    MapSlot apcMap = BuildFullMap(doc(), 0, 1, apc.fuel);
    // Builds a new search on each call, so it reads the transport's flags afresh. The maps stay
    // the same, which leaves the acted flag as the only difference between the two results.
    auto turns = [&] {
        KVORHexRangeRideTroopRiding board(doc(), 0, 1, 0, 0, *apcMap, *infMap);
        board.run(inf.col, inf.row, 10);
        EXPECT_TRUE(board.found());
        return board.bestTurns();
    };
    const int64_t fresh = turns();
    apc.flags |= TROOP_ACTED;
    EXPECT_EQ(turns(), fresh + 1);
    // Turns are rounded up: 7 movement points at 3 a turn take 3 turns, while 6 fit exactly into
    // 2.
    EXPECT_EQ(RideTurns(7, 3), 3);
    EXPECT_EQ(RideTurns(6, 3), 2);
}

// ---- Code 1: scouting ----

class ScoutWorld : public ScoutBattleWorld
{
protected:
    // The copy of gun has to come after the base class has set it up; the map size replaces the
    // fixture's own.
    void SetUp() override
    {
        ScoutBattleWorld::SetUp();
        Map(32, 8); // areas (0, 0) to (3, 0)
        recon = gun;
        recon.unitType = 19;
        recon.sightRange[3] = 3;
    }
    // Troop10 places the troop with the standard gun, and the weapon is exchanged afterwards. As
    // it is a pointer, later changes to recon reach the troop too.
    TroopRecord& Recon(int col, int row)
    {
        TroopRecord& t = Troop10(0, 0, col, row);
        t.weapon = &recon;
        return t;
    }
    WeaponInfoAddSkill_t recon;
};

TEST_F(ScoutWorld, AReconCarInAnUnscoutedAreaTakesTaskOneAndWatchesABaseAsTaskTwo)
{
    TroopRecord& t = Recon(2, 4);
    Troop10(1, 0, 30, 0);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_Scout>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 1);
    // Task 1 holds an area: key and d are its column and row, and a and b a hex inside it. A hex
    // in columns 8 to 15 gives 1.
    EXPECT_EQ(k.key, k.a / 8);
    EXPECT_EQ(k.d, k.b / 8);
    EXPECT_EQ(k.key, 1) << "the nearest ring of areas, not the troop's own";
    // An unowned base in the next area: watched from two hexes off or more.
    Bases({{12, 4, 0, 31}});
    // The new base is unknown to the area levels until the analysis has run again.
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_Scout>(0));
    k = GetThinkTask(t);
    EXPECT_EQ(k.task, 2);
    // For task 2 the key is a base number from 1, no longer an area column; that both are 1 is
    // chance.
    EXPECT_EQ(k.key, 1);
    EXPECT_GE(HexDistance({k.a, k.b}, {12, 4}), 2);
}

TEST_F(ScoutWorld, AWatchingScoutGivesTheBaseUpThreeTurnsAfterArrivingWithNoEnemyInSight)
{
    Bases({{12, 4, 0, 31}});
    TroopRecord& t = Recon(10, 4);
    Troop10(1, 0, 30, 0);
    Analyse();
    // The scout already stands on its watch hex, two hexes from the base, so it counts as arrived.
    // The start turn d is left unset and is filled in by the first check.
    SetThinkTask(t, 2, 10, 4, 1);
    auto keepsAt = [&](int turn) {
        doc().turn().phase().SetTurn(turn);
        return Keeps<KVORThinkTroop_Scout>(0);
    };
    EXPECT_TRUE(keepsAt(5));
    EXPECT_EQ(GetThinkTask(t).d, 5) << "watching began";
    EXPECT_TRUE(keepsAt(7));
    // The watch began in turn 5 and lasts while the turn is below 5 + 3 = 8, so 7 still passes.
    EXPECT_FALSE(keepsAt(8)); // d + 3
    // An enemy in sight renews the watch.
    Troop10(1, 1, 12, 4);
    EXPECT_TRUE(keepsAt(9));
    // The refusal in turn 8 did not erase the task, and the sighting moves its start from 5 to 9.
    EXPECT_EQ(GetThinkTask(t).d, 9);
    // A base that has been taken is not watched.
    Base(doc(), 0).owner1 = 2;
    EXPECT_FALSE(keepsAt(9));
}

TEST_F(ScoutWorld, TheScoutRecomputesTheScoutLevelsAfterItsMove)
{
    TroopRecord& t = Recon(2, 4);
    Troop10(1, 0, 30, 0);
    KVORStrategicAnalysis& sa = Analyse();
    // Area (3, 0) starts at column 24, far beyond the move range of 3 and sight of 3 from column
    // 2. The scout cannot raise this level itself; only a recount of the marks set below can.
    ASSERT_EQ(sa.getScoutLevel(3, 0, 3), 0);
    // Marks that the analysis has not counted yet.
    for (int r = 0; r < 8; ++r)
        for (int c = 24; c < 32; ++c)
            Layers(doc()).scouted.setScouted(0, c, r, 3);
    Run<KVORThinkTroop_Scout>(0);
    EXPECT_TRUE(t.HasActed()) << All();
    EXPECT_EQ(sa.getScoutLevel(3, 0, 3), 15);
}

// The sets do not follow number ranges: type 8 has need 1 while its neighbours 7 and 9 have need
// 2, and a type without a need gives 0.
TEST(ScoutNeeds, LandSetsFollowTheUnitType)
{
    EXPECT_EQ(ScoutLandNeed(8), 1);
    EXPECT_EQ(ScoutLandNeed(14), 1);
    EXPECT_EQ(ScoutLandNeed(7), 2);
    EXPECT_EQ(ScoutLandNeed(9), 2);
    EXPECT_EQ(ScoutLandNeed(15), 2);
    EXPECT_EQ(ScoutLandNeed(19), 0);
}

// ---- Code 6: battle line ----

TEST(BattleLine, AnAreaIsContestedWhileTwiceTheHostilePowerReachesOurs)
{
    // The first argument is the hostile power, the second ours. Twice 0 does reach 0, so an area
    // without hostile power needs the separate rule that it is not contested.
    EXPECT_FALSE(IsAreaContested(0, 0));
    // 2 * 50 = 100 just reaches 100, whereas 101 is out of reach.
    EXPECT_TRUE(IsAreaContested(50, 100));
    EXPECT_FALSE(IsAreaContested(50, 101));
    EXPECT_TRUE(IsAreaContested(1, 0));
}

TEST_F(ScoutBattleWorld, AContestedAreaKeepsTaskSevenAndTheTroopAttacksInReach)
{
    Map(32, 8);
    // A gun that fires from the next hex and hurts.
    gun.entries[0].armsValue1 = 1;
    gun.entries[0].attack[6] = 60;
    gun.entries[0].armsValue3 = 5;
    gun.slots[0].slotCount = 2;
    gun.entries[0].flags = 0x01 | 0x08 | 0x10 | 0x80;
    gun.sets[0].ammo[0] = 5;
    TroopRecord& t = Troop10(0, 0, 7, 4);
    TroopRecord& enemy = Troop10(1, 0, 9, 4);
    enemy.members = {10, 10, 10}; // too weak to answer in kind: power 15 in area (1, 0)
    Analyse();
    SetThinkTask(t, 7, 12, 4, PackArea(1, 0));
    // The troop itself stands in area (0, 0), so our power in area (1, 0) is 0 and 2 * 15 = 30
    // exceeds it.
    EXPECT_TRUE(Keeps<KVORThinkTroop_BattleLine>(0));
    Run<KVORThinkTroop_BattleLine>(0);
    EXPECT_TRUE(Said("code=0 action=101")) << All();
    // Own power 50 in the area against 15: no longer contested.
    Troop10(0, 1, 13, 2);
    Analyse();
    // The task is written again because the run above may have changed it; the refusal then rests
    // on the powers alone.
    SetThinkTask(t, 7, 12, 4, PackArea(1, 0));
    EXPECT_FALSE(Keeps<KVORThinkTroop_BattleLine>(0));
}

TEST_F(ScoutBattleWorld, TheBattleLineGoesToTheContestedAreaAndCategorySixReadsNoHostilePower)
{
    Map(32, 8);
    TroopRecord& t = Troop10(0, 0, 2, 4);
    Troop10(1, 0, 20, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_BattleLine>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 7);
    // The enemy in column 20 makes area column 20 / 8 = 2 the goal, and the chosen hex has to lie
    // in it.
    EXPECT_EQ(k.key, PackArea(2, 0));
    EXPECT_EQ(k.a / 8, 2);
    // A weapon without power table (category 6) never finds its area contested.
    other = gun;
    other.unitType = 31;
    ASSERT_EQ(other.GetRoleClass(), 6);
    t.weapon = &other;
    // Same enemy and same area as before; only the weapon's category differs.
    SetThinkTask(t, 7, 20, 4, PackArea(2, 0));
    EXPECT_FALSE(Keeps<KVORThinkTroop_BattleLine>(0));
}

// ---- Code 11: bombing ----

class BombWorld : public ScoutBattleWorld
{
protected:
    // The base setup comes first, as bomber starts as a copy of gun. Tests may still alter bomber
    // afterwards, since its troops point to it.
    void SetUp() override
    {
        ScoutBattleWorld::SetUp();
        doc().turn().setRuleOption(kOption21Bombing, 1);
        bomber = gun;
        bomber.unitType = 5;
        bomber.layer = 1;
        bomber.moveType = 0; // kind group 0
        bomber.sets[0].moveRange = 6;
        bomber.entries[0].armsValue1 = 1;
        bomber.entries[0].armsValue6 = 1;
        bomber.entries[0].attack[3] = 10;
        factory = 35;
        Bases({{8, 4, 2, factory}});
        // A bomber flies only over scouted hexes.
        for (int l = 0; l < 6; ++l)
            Layers(doc()).scouted.fillLayer(l);
        Troop10(1, 0, 11, 0);
    }
    TroopRecord& Bomber(int index, int col, int row)
    {
        TroopRecord& t = Troop10(0, index, col, row);
        t.weapon = &bomber;
        // Troop10 has marked the troop on the layer of the standard gun. That mark is removed and
        // set again on layer 1, where the bomber flies, with owner side + 1 and the troop index.
        doc().setHexTroop(col, row, 3, 0, 0);
        doc().setHexTroop(col, row, 1, 1, index);
        return t;
    }
    WeaponInfoAddSkill_t bomber;
    int factory = 35;
};

TEST_F(BombWorld, ABomberBombsAnEnemyFactory)
{
    ASSERT_NE(Land(doc(), factory).kind, 12);
    TroopRecord& t = Bomber(0, 2, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_Bomb>(0));
    EXPECT_EQ(GetThinkTask(t).task, 11);
    EXPECT_EQ(GetThinkTask(t).key, 1);
    // The plan just made has to pass its own keep check, or it would be dropped before being
    // carried out.
    EXPECT_TRUE(Keeps<KVORThinkTroop_Bomb>(0));
    Run<KVORThinkTroop_Bomb>(0);
    EXPECT_TRUE(Said("action=103")) << All();
}

TEST(Bombing, TheWeatherGroundsBombers)
{
    // Kind group 0 is grounded from weather 1 on, while group 2 still flies in weather 1 and stops
    // at 2.
    struct Case
    {
        int weather, kindGroup;
        bool grounded;
    } cases[] = {{0, 0, false}, {0, 2, false}, {1, 0, true}, {1, 2, false}, {2, 2, true}, {3, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBombingGrounded(c.weather, c.kindGroup), c.grounded) << c.weather << "/" << c.kindGroup;
}

TEST_F(BombWorld, WeatherOptionAndOccupiersDecideWhetherABaseIsBombed)
{
    TroopRecord& t = Bomber(0, 2, 4);
    doc().turn().setWeather(1, 1);
    EXPECT_FALSE(Plan<KVORThinkTroop_Bomb>(0)) << "weather 1 grounds kind group 0";
    // Changed in place: the troop points to this weapon, so it now belongs to the hardier group
    // without being set up again.
    bomber.moveType = 9; // kind group 2
    EXPECT_TRUE(Plan<KVORThinkTroop_Bomb>(0));
    doc().turn().setWeather(2, 2);
    // Removes the task of the successful plan, so that the next search is judged by the weather
    // alone.
    SetThinkTask(t, 0);
    EXPECT_FALSE(Plan<KVORThinkTroop_Bomb>(0));
    // Clear weather again, so that the refusals below come from the occupier and the option.
    doc().turn().setWeather(0, 0);
    // A base another own troop is to occupy is not bombed.
    TroopRecord& inf = Troop10(0, 1, 2, 6);
    // Task 3 with base number 1 claims the very factory the bomber would choose.
    SetThinkTask(inf, 3, 8, 4, 1);
    EXPECT_FALSE(Plan<KVORThinkTroop_Bomb>(0));
    SetThinkTask(inf, 0);
    doc().turn().setRuleOption(kOption21Bombing, 0);
    EXPECT_FALSE(Plan<KVORThinkTroop_Bomb>(0));
}

// ---- Code 12: watch ----

TEST(Watch, LengthAndLimitFollowTheThinkParameter)
{
    // Length is 4 + 2 * parameter and the limit 2 + 2 * parameter, so parameter 2 gives 8 turns
    // and 6 watchers.
    EXPECT_EQ(WatchLength(0), 4);
    EXPECT_EQ(WatchLength(1), 6);
    EXPECT_EQ(WatchLength(2), 8);
    EXPECT_EQ(WatchLimit(0), 2);
    EXPECT_EQ(WatchLimit(1), 4);
    EXPECT_EQ(WatchLimit(2), 6);
}

TEST_F(ScoutBattleWorld, AWatchBegunInTurnTEndsAtTPlusFourWithParameterZero)
{
    Bases({{8, 4, 2, 31}});
    TroopRecord& t = Troop10(0, 0, 2, 4);
    // Task 12 uses the key for the base number and d for the turn the watch began, here 5.
    SetThinkTask(t, 12, 0, 0, 1, 5);
    auto keepsAt = [&](int turn, int param) {
        doc().turn().phase().SetTurn(turn);
        return Keeps<KVORThinkTroop_CautionBuild>(0, param);
    };
    // 5 + 4 = 9 is the first turn that fails. With parameter 1 the length is 6, so 10 passes and
    // 11 fails.
    EXPECT_TRUE(keepsAt(8, 0));
    EXPECT_FALSE(keepsAt(9, 0));
    EXPECT_TRUE(keepsAt(10, 1));
    EXPECT_FALSE(keepsAt(11, 1));
    // Three watchers overman the base at parameter 0 (two at most).
    SetThinkTask(Troop10(0, 1, 2, 6), 12, 0, 0, 1, 5);
    EXPECT_TRUE(keepsAt(6, 0));
    SetThinkTask(Troop10(0, 2, 2, 2), 12, 0, 0, 1, 5);
    // Turn 6 is well within the watch length, so it is the third watcher that ends it, even for
    // the troop that came first.
    EXPECT_FALSE(keepsAt(6, 0));
}

TEST_F(ScoutBattleWorld, AWatcherPicksABaseAndApproachesIt)
{
    SetSideTargetSide(doc(), 0, 1);
    Bases({{8, 4, 0, 31}});
    TroopRecord& t = Troop10(0, 0, 2, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_CautionBuild>(0));
    EXPECT_EQ(GetThinkTask(t).task, 12);
    EXPECT_EQ(GetThinkTask(t).key, 1);
    // The watch is dated with the current turn, from which its length is counted later.
    EXPECT_EQ(GetThinkTask(t).d, 5);
    Run<KVORThinkTroop_CautionBuild>(0);
    EXPECT_TRUE(t.HasActed()) << All();
    // The troop began 6 hexes from the base, so any smaller distance proves an approach.
    EXPECT_LT(HexDistance({t.col, t.row}, {8, 4}), 6);
}

// ---- Code 22: radar ----

class RadarWorld : public ScoutBattleWorld
{
protected:
    void SetUp() override
    {
        ScoutBattleWorld::SetUp();
        // The demo table's weapon with an alternate form stands in for the
        // lowered radar; its alternate is made to see farther in high air.
        ASSERT_EQ(WeaponInfo(doc(), lowered).upgradeTarget, raised + 1);
        sight_ = &const_cast<WeaponInfo_t&>(WeaponInfo(doc(), raised)).sightRange[1];
        saved_ = *sight_;
        *sight_ = uint8_t(WeaponInfo(doc(), lowered).sightRange[1] + 3);
    }
    // The sight value was changed in the shared weapon table, so it is put back for later tests,
    // before the base class tears down its part.
    void TearDown() override
    {
        if (sight_)
            *sight_ = saved_;
        ScoutBattleWorld::TearDown();
    }
    uint8_t* sight_ = nullptr;
    uint8_t saved_ = 0;
    TroopRecord& Radar(int weaponNo, int col, int row)
    {
        TroopRecord& t = Troop10(0, 0, col, row);
        t.weaponNo = uint16_t(weaponNo);
        // Builds the weapon state from the new number. It must come before the marks are set, as
        // the layer is then asked of the new weapon.
        doc().buildTroopWeaponState(0, 0, true);
        doc().setHexTroop(col, row, 3, 0, 0);
        doc().setHexTroop(col, row, t.Weapon(doc())->GetLayer(), 1, 0);
        return t;
    }
    const int lowered = 3854, raised = 3855;
};

TEST_F(RadarWorld, ARadarPostsAtAnOwnBaseAndRaisesItThere)
{
    SetSideCapitalHex(doc(), 0, 1, 4);
    // The hostile base at (9, 4) is much nearer to the radar at (10, 0), yet the post has to be at
    // side 0's own base.
    Bases({{1, 4, 1, 31}, {9, 4, 2, 31}});
    TroopRecord& t = Radar(lowered, 10, 0);
    ASSERT_TRUE(Plan<KVORThinkTroop_UntiAirRader>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 19);
    EXPECT_EQ(k.key, 1);
    // The task keeps the plain weapon number the radar is to take on, without the + 1 of
    // upgradeTarget.
    EXPECT_EQ(k.e, raised);
    EXPECT_LE(HexDistance({k.a, k.b}, {1, 4}), 4);
    // Standing on the post, it transforms.
    doc().setHexTroop(t.col, t.row, t.Weapon(doc())->GetLayer(), 0, 0);
    t.col = uint8_t(k.a), t.row = uint8_t(k.b);
    doc().setHexTroop(t.col, t.row, t.Weapon(doc())->GetLayer(), 1, 0);
    With<KVORThinkTroop_UntiAirRader>(0, [](KVORThinkTroop_UntiAirRader& b) {
        b.carryOut();
        return true;
    });
    EXPECT_TRUE(Said("action=111")) << All();
    EXPECT_EQ(int(t.weaponNo), raised);
    // Raised, the post is confirmed at once and then held.
    EXPECT_TRUE(Keeps<KVORThinkTroop_UntiAirRader>(0));
    // The turn of confirmation, 5, is written into d.
    EXPECT_EQ(GetThinkTask(t).d, 5);
}

TEST_F(RadarWorld, ARadarWhoseAlternateSeesNoFartherRetreatsAndNoOwnBaseGivesNoPlan)
{
    Bases({{9, 4, 2, 31}});
    TroopRecord& t = Radar(lowered, 4, 4);
    // A raised form whose alternate (the lowered one) sees less far.
    WeaponInfoAddSkill_t high = gun;
    high.unitType = 30;
    high.sightRange[1] = 9;
    high.upgradeTarget = uint16_t(lowered + 1);
    t.weapon = &high;
    bool retreats = false;
    ASSERT_TRUE(With<KVORThinkTroop_UntiAirRader>(0, [&](KVORThinkTroop_UntiAirRader& b) {
        const bool ok = b.searchPlan();
        // Read inside the callback, because the answer belongs to this behaviour object and its
        // search.
        retreats = b.retreats();
        if (ok)
            b.carryOut();
        return ok;
    }));
    EXPECT_TRUE(retreats);
    EXPECT_TRUE(Said("action=111 to=4,4")) << All();
    // Lowered, and without an own base there is nowhere to post it.
    t.weapon = nullptr;
    doc().buildTroopWeaponState(0, 0, true);
    ASSERT_EQ(t.Weapon(doc())->upgradeTarget, raised + 1);
    SetThinkTask(t, 0);
    EXPECT_FALSE(Plan<KVORThinkTroop_UntiAirRader>(0));
    // A failed search leaves the task at 0 and does not write half a plan.
    EXPECT_EQ(GetThinkTask(t).task, 0);
}

} // namespace
} // namespace ov::ai
