// Tables of cases for the computer player's searches: the strategic
// analysis by areas and regions, the target side, the target order, the
// move destination searches and the ranking maps.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours.h"
#include "ai/land_sets.h"
#include "ai/move_ranges.h"
#include "ai/rank_maps.h"
#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_pattern.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "rules/battle/battle_calc.h"
#include "rules/map/capital_maps.h"
#include "rules/rules_fixtures.h"
#include "rules/map/troop_queries.h"

#include <gtest/gtest.h>

#include <optional>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

constexpr int kGround = 60, kSea = 98;

class AiSearchWorld : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        Sized(12, 8);
        gun.sets[0].moveRange = 3;
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
        ThinkState() = ThinkThreadState();
    }
    void TearDown() override
    {
        doc().services().strategicAnalysis.reset();
        doc().bases().setBaseCount(0);
        RulesWorld::TearDown();
    }
    void Sized(int w, int h)
    {
        Map(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                doc().map().getHex(c, r).land = kGround;
        freeAllDistanceMaps(doc());
    }
    void Column(int col, int land)
    {
        for (int r = 0; r < MapHeight(doc()); ++r)
            doc().map().getHex(col, r).land = uint8_t(land);
    }
    BaseRecord& AddBase(int col, int row, int land, int owner1)
    {
        int n = doc().bases().getBaseCount();
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = doc().bases().getBase(n);
        b = BaseRecord();
        b.land = uint8_t(land), b.owner1 = uint8_t(owner1), b.col = col, b.row = row;
        doc().map().getHex(col, row).land = uint8_t(land);
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
    TroopRecord& Mover(int side, int index, int col, int row)
    {
        TroopRecord& t = Put(side, index, col, row);
        t.fuel = 50;
        return t;
    }
};

TEST_F(AiSearchWorld, AreaGridAndTheShortLastAreaOfAMap)
{
    struct Case
    {
        int w, h, gw, gh, lastFirstCol, lastLastCol;
    } cases[] = {{20, 12, 3, 2, 16, 19}, {16, 16, 2, 2, 8, 15}, {12, 8, 2, 1, 8, 11}};
    for (const Case& k : cases) {
        Sized(k.w, k.h);
        KVORStrategicAnalysis a;
        a.run(doc(), 0);
        EXPECT_EQ(a.gridWidth(), k.gw) << k.w;
        EXPECT_EQ(a.gridHeight(), k.gh) << k.w;
        int c0, r0, c1, r1;
        a.getAreaRect(k.gw - 1, 0, c0, r0, c1, r1);
        EXPECT_EQ(c0, k.lastFirstCol);
        EXPECT_EQ(c1, k.lastLastCol);
    }
}

TEST_F(AiSearchWorld, BaseLevelsPowerAndDistances)
{
    Sized(16, 8);
    KVORStrategicAnalysis a;
    a.run(doc(), 0); // no bases: every area at 100 or more
    EXPECT_GE(a.getDistanceLevel(0, 0), 100);
    EXPECT_GE(a.getDistanceLevel(1, 0), 100);
    EXPECT_EQ(a.getBaseLevel(0, 0), 0);

    AddBase(1, 1, 33, 1);
    AddBase(3, 3, 33, 1);
    AddBase(9, 1, 33, 2);
    Mover(0, 0, 2, 2);
    Mover(1, 0, 10, 2);
    a.run(doc(), 0);
    EXPECT_EQ(a.getBaseLevel(0, 0), 15); // all the side's own
    EXPECT_EQ(a.getBaseLevel(1, 0), 1);  // only another side's
    const int own = (Troop(doc(), 0, 0).GetStrengthPercent(doc()) + 1) / 2;
    EXPECT_GT(own, 0);
    EXPECT_EQ(a.getPower(0, 0, 0, 3), own);
    EXPECT_EQ(a.getPower(1, 0, 0, 3), own); // group 1 counts the own troops too
    EXPECT_EQ(a.getPower(2, 1, 0, 3), own); // a visible enemy
    EXPECT_EQ(a.getPower(0, 1, 0, 3), 0);
    EXPECT_LT(a.getDistanceLevel(0, 0), 100);
}

TEST_F(AiSearchWorld, PowerFollowsATroopThatMovesWithinAndAcrossAreas)
{
    Sized(16, 8);
    TroopRecord& t = Mover(0, 0, 2, 2);
    KVORStrategicAnalysis a;
    a.run(doc(), 0);
    const int full = a.getPower(0, 0, 0, 3);
    const int strength = t.GetStrengthPercent(doc());
    t.col = 10; // into the next area
    a.updatePowerAfterMove(doc(), 0, 0, 2, 2, strength, 3, gun.GetRoleClass());
    EXPECT_EQ(a.getPower(0, 0, 0, 3), 0);
    EXPECT_EQ(a.getPower(0, 1, 0, 3), full);
}

TEST_F(AiSearchWorld, RegionsSplitAtTheSeaAndFollowTheRowOrderOfTheirFirstHex)
{
    Column(5, kSea);
    RegionMap regions;
    regions.labelRegions(doc(), 0);
    EXPECT_EQ(regions.regionCount(), 2);
    EXPECT_EQ(regions.getRegion(0, 0), 1);
    EXPECT_EQ(regions.getRegion(6, 0), 2);
    EXPECT_EQ(regions.getRegion(5, 3), 0);
    EXPECT_TRUE(IsLandNumberInSetA(kSea));
    EXPECT_FALSE(IsLandNumberInSetB(kSea));
    EXPECT_TRUE(IsLandNumberInSetB(kGround));
}

TEST_F(AiSearchWorld, AFloodLeavesTheRegionNumbersAndStopsAtTheExcludedHex)
{
    // Land joined only through (5, 3): the flood from the left must not pass it.
    Column(5, kSea);
    doc().map().getHex(5, 3).land = kGround;
    RegionMap regions;
    regions.labelRegions(doc(), 0);
    ASSERT_EQ(regions.regionCount(), 1);
    regions.floodExcluding(doc(), 0, 0, 5, 3);
    EXPECT_TRUE(regions.isFlooded(4, 3));
    EXPECT_FALSE(regions.isFlooded(6, 3));
    for (int c : {0, 4, 6, 11})
        EXPECT_EQ(regions.getRegion(c, 0), 1) << c;
}

TEST_F(AiSearchWorld, AreaModesTakeOwnUnownedOrEveryHex)
{
    doc().map().getHex(3, 3).owner1 = 2; // another side's hex
    doc().map().getHex(4, 3).owner1 = 1; // our own
    struct Case
    {
        int mode;
        bool other, own, free;
    } cases[] = {{0, true, true, true}, {1, false, true, true}, {2, false, true, true}};
    // Each area written has a stamp of its own (the movement maps keep an
    // area while its stamp stays).
    std::vector<uint64_t> stamps;
    for (const Case& k : cases) {
        SetSideByte(doc(), 0, SideByte::AreaMode, k.mode);
        KVORStrategicAnalysis a;
        stamps.push_back(a.strategicAreaStamp());
        a.run(doc(), 0);
        stamps.push_back(a.strategicAreaStamp());
        EXPECT_EQ(a.isInStrategicArea(3, 3), k.other) << k.mode;
        EXPECT_EQ(a.isInStrategicArea(4, 3), k.own) << k.mode;
        EXPECT_EQ(a.isInStrategicArea(0, 0), k.free) << k.mode;
    }
    for (size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_NE(stamps[i], 0u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(stamps[i], stamps[j]) << i << " " << j;
    }
    SetSideByte(doc(), 0, SideByte::AreaMode, 0);
}

TEST_F(AiSearchWorld, TargetSideIsTheOnlyHostileOneElseATreatySideElseSideZero)
{
    auto live = [&](std::initializer_list<int> sides) {
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).state = 0;
        for (int s : sides)
            doc().sides().getSide(s).state = 1;
    };
    SetSideCapitalHex(doc(), 0, 0, 0);
    SetSideCapitalHex(doc(), 1, 11, 7);
    SetSideCapitalHex(doc(), 2, 2, 0);
    live({0, 1});
    ChooseTargetSide(doc(), 0);
    EXPECT_EQ(SideTargetSide(doc(), 0), 1);
    // No hostile side alive, one with a treaty: that one.
    doc().sides().getSide(0).treatyMask = 1u << 2;
    doc().sides().getSide(2).treatyMask = 1u << 0;
    live({0, 2});
    ChooseTargetSide(doc(), 0);
    EXPECT_EQ(SideTargetSide(doc(), 0), 2);
    // Nobody: side 0.
    live({0});
    SetSideTargetSide(doc(), 0, 5);
    ChooseTargetSide(doc(), 0);
    EXPECT_EQ(SideTargetSide(doc(), 0), 0);
    doc().sides().getSide(0).treatyMask = doc().sides().getSide(2).treatyMask = 0;
    live({0, 1, 2, 3});
}

TEST_F(AiSearchWorld, CapitalDefenceGoesToOneTroopAGroupAndNeverToACarrier)
{
    gun.unitType = 16;
    SetSideCapitalHex(doc(), 0, 0, 0);
    TroopRecord& carrier = Mover(0, 0, 1, 0);
    carrier.flags |= TROOP_CARRIES;
    TroopRecord& near = Mover(0, 1, 3, 3);
    TroopRecord& far = Mover(0, 2, 9, 6);
    KVORThinkBase base(doc(), 0, nullptr, nullptr);
    base.assignCapitalDefence(0);
    EXPECT_EQ(GetThinkTask(carrier).task, 0);
    EXPECT_EQ(GetThinkTask(near).task, 34);
    EXPECT_EQ(GetThinkTask(far).task, 0);
    SetThinkTask(near, 0);
    SetThinkTask(far, 34);
    base.assignCapitalDefence(0); // the group has its defender
    EXPECT_EQ(GetThinkTask(near).task, 0);
}

TEST_F(AiSearchWorld, TargetOrderIsEmptyWithoutATargetAndLeavesOutBasesBeyondItsCapital)
{
    SetSideCapitalHex(doc(), 0, 0, 4);
    SetSideCapitalHex(doc(), 1, 8, 4);
    AddBase(4, 4, 35, 0);  // half-way, unowned factory
    AddBase(10, 4, 35, 0); // beyond the target capital
    KVORTargetOrder order;
    SetSideTargetSide(doc(), 0, 8);
    order.build(doc(), 0);
    EXPECT_TRUE(order.order().empty());
    SetSideTargetSide(doc(), 0, 1);
    order.build(doc(), 0);
    ASSERT_EQ(order.order().size(), 1u);
    EXPECT_EQ(order.order()[0], 0);
    EXPECT_FALSE(order.isInOrder(1));
}

TEST_F(AiSearchWorld, NearestRingOfFreeHexesThisTurnCheapestFirst)
{
    Mover(0, 0, 5, 4);
    KVOROptimizeProc map(doc(), 0, 0);
    map.setMoveLimit(50);
    map.buildMaps();
    // Ring 0 and 1 held: the ring-2 hexes come out, and nothing farther.
    Mover(0, 1, 4, 4);
    Mover(0, 2, 6, 4);
    for (int d = 0; d < 6; ++d) {
        HexPos n = Neighbour(doc(), 5, 4, d);
        doc().setHexTroop(n.col, n.row, 3, 1, 1);
    }
    KVORHexRangeOptimizeMoveNowTurn now(doc(), map, 3);
    now.run(5, 4, 3);
    const auto& list = now.getPositionList();
    ASSERT_GT(list.Count(), 0);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(ov::model::HexDistance({5, 4}, {list.At(i).col, list.At(i).row}), 2);
        if (i > 0) {
            EXPECT_LE(list.At(i - 1).value, list.At(i).value);
        }
    }
}

TEST_F(AiSearchWorld, MinMoveStopsAfterTheNextRingAndMinMoveAreaTakesTheCheapestAnywhere)
{
    Mover(0, 0, 1, 4);
    auto map = std::make_unique<KVOROptimizeProc>(doc(), 0, 0);
    map->setMoveLimit(50);
    map->setMarkTroops(true);
    map->setSafeRoute(true);
    map->buildMaps();
    map->markStopHexes(false);
    KVORHexRangeMinMove mm(doc(), *map);
    mm.run(6, 4, 6);
    EXPECT_EQ(mm.bestCol, 6); // the centre itself is the nearest ring
    EXPECT_EQ(mm.bestRow, 4);
    KVORHexRangeMinMoveArea area(doc(), *map);
    area.run(6, 4, 6);
    int c, r;
    ASSERT_TRUE(area.getBestHex(c, r));
    EXPECT_LE(map->getRouteCost(c, r, -1), map->getRouteCost(6, 4, -1));
    EXPECT_LT(ov::model::HexDistance({1, 4}, {c, r}), ov::model::HexDistance({1, 4}, {6, 4}));
}

TEST_F(AiSearchWorld, InroadsWithoutTheEnemyFlagIgnoreOwnedBasesAndApproachesOnlyComeNearer)
{
    SetSideCapitalHex(doc(), 0, 0, 4);
    SetSideCapitalHex(doc(), 1, 11, 4);
    SetSideTargetSide(doc(), 0, 1);
    AddBase(4, 4, 35, 2); // an enemy factory
    AddBase(3, 2, 35, 0); // an unowned one
    Mover(0, 0, 1, 4);
    {
        KVORHexRangeInroads free(doc(), 0, 0, 6, nullptr);
        free.runFromTroop();
        ASSERT_EQ(free.getPositionList().Count(), 1);
        EXPECT_EQ(free.getPositionList().At(0).col, 3);
    }
    {
        KVORHexRangeInroads enemy(doc(), 0, 0, 6, nullptr);
        enemy.setEnemyBases();
        enemy.runFromTroop();
        ASSERT_EQ(enemy.getPositionList().Count(), 1);
        EXPECT_EQ(enemy.getPositionList().At(0).col, 4);
    }
    KVORHexRangeACNewC approach(doc(), 0, 0, 6, nullptr);
    approach.runFromTroop();
    const auto& list = approach.getPositionList();
    ASSERT_GT(list.Count(), 0);
    // The best approach is nearer the target capital than the troop stands.
    EXPECT_LT(list.At(0).value, getCapitalRouteCost(doc(), 1, MoveKind(gun), 1, 4));
    for (int i = 1; i < list.Count(); ++i) {
        EXPECT_LE(uint32_t(list.At(i - 1).value), uint32_t(list.At(i).value));
    }
}

TEST_F(AiSearchWorld, AGuardHexIsCheapestForTheEscortedTroopThenNearestTheTargetThenForTheEscort)
{
    SetSideCapitalHex(doc(), 0, 0, 4);
    SetSideCapitalHex(doc(), 1, 11, 4);
    SetSideTargetSide(doc(), 0, 1);
    Mover(0, 0, 2, 4); // the escorted troop, bound for (5, 4)
    Mover(0, 1, 2, 2); // its escort
    KVOROptimizeProc reach(doc(), 0, 0);
    reach.setMoveLimit(50);
    reach.buildMaps();
    struct Case
    {
        std::vector<HexPos> taken; // hexes a friend holds
        int minRing, radius, col, row;
    } cases[] = {
        {{}, 1, 1, 4, 4},               // the neighbour the escorted troop reaches cheapest
        {{{4, 4}}, 1, 1, 4, 3},         // two at equal cost and distance: the escort's cheaper one
        {{{4, 4}, {4, 3}}, 1, 1, 4, 5}, // then the other
        {{}, 2, 2, 3, 4},               // the second ring only
    };
    for (const Case& k : cases) {
        for (size_t i = 0; i < k.taken.size(); ++i)
            Mover(0, 2 + int(i), k.taken[i].col, k.taken[i].row);
        MapSlot escort = BuildFullMap(doc(), 0, 1, 50);
        KVORHexRangeGuard guard(doc(), reach, *escort, 1);
        guard.setMinRing(k.minRing);
        guard.run(5, 4, k.radius);
        int c = -1, r = -1;
        EXPECT_TRUE(guard.getBestHex(c, r));
        EXPECT_EQ(c, k.col) << k.taken.size() << " ring " << k.minRing;
        EXPECT_EQ(r, k.row) << k.taken.size() << " ring " << k.minRing;
        for (size_t i = 0; i < k.taken.size(); ++i) {
            doc().setHexTroop(k.taken[i].col, k.taken[i].row, 3, 0, 0);
            doc().sides().getTroop(0, 2 + int(i)) = TroopRecord();
        }
    }
}

TEST_F(AiSearchWorld, AScoutAdvancesOnlyToPositionsNoFriendOfItsTypeWatches)
{
    SetSideCapitalHex(doc(), 1, 11, 4);
    SetSideTargetSide(doc(), 0, 1);
    gun.unitType = 7; // a scout: sight radius 2
    gun.sets[0].moveRange = 6;
    WeaponInfoAddSkill_t other = gun;
    other.unitType = 8;
    Mover(0, 0, 2, 4);
    for (WeaponInfoAddSkill_t* friendWeapon : {&gun, &other}) {
        Put(0, 1, 5, 4, friendWeapon);
        KVOROptimizeProc map(doc(), 0, 0);
        map.setMoveLimit(50);
        map.buildMaps();
        KVORHexRangeOptimizeMoveNowTurn_PurposeLayer watch(doc(), map, 0, 0);
        watch.run(2, 4, 6);
        const auto& list = watch.getPositionList();
        ASSERT_GT(list.Count(), 0);
        int nearFriend = 0;
        for (int i = 0; i < list.Count(); ++i) {
            const HexPos h{list.At(i).col, list.At(i).row};
            EXPECT_GT(ov::model::HexDistance(h, {2, 4}), 2); // the scout watches its own ground
            nearFriend += ov::model::HexDistance(h, {5, 4}) <= 2;
            if (i > 0) {
                EXPECT_LE(uint32_t(list.At(i - 1).value), uint32_t(list.At(i).value));
            }
        }
        // A friend of another type leaves its ground to the scout.
        EXPECT_EQ(nearFriend > 0, friendWeapon == &other) << nearFriend;
        doc().setHexTroop(5, 4, 3, 0, 0);
    }
    gun.unitType = 0;
}

// The attack search's special modes on the 12 x 8 world: a drone armed only
// for self-destruction, and an area weapon under rule option 47.
class AiAttackModes : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        for (int s = 0; s < 8; ++s)
            sidesBefore[size_t(s)] = doc().sides().getSide(s);
        phaseBefore = doc().turn().phase();
        // Fights draw from a seeded pool, leaving the thread's own sequence to the other suites.
        randomBefore = doc().turn().randomPool();
        SeedRandomTable(doc(), 7);
        for (int r = 0; r < 8; ++r) // plains: an area blast may be centred anywhere
            for (int c = 0; c < 12; ++c)
                doc().map().getHex(c, r).land = kGround;
        for (WeaponInfoAddSkill_t* w : {&gun, &drone, &artillery}) {
            w->layer = 3, w->moveType = 3, w->members = 10, w->strengthPerMember = 10;
            w->slots[0].armsNumber = 1, w->slots[0].slotCount = 2;
            w->sets[0].moveRange = 3, w->sets[0].ammo[0] = 5;
            w->entries[0].flags = 0x01 | 0x08 | 0x10 | 0x80;
            w->entries[0].armsValue3 = 5;
            for (int l = 0; l < 6; ++l)
                w->sightRange[l] = 6;
        }
        gun.entries[0].armsValue1 = 1, gun.entries[0].attack[6] = 60, gun.unitPrice = 100;
        drone.entries[0].armsValue1 = 1, drone.entries[0].attack[6] = 90, drone.entries[0].kind = 12;
        drone.entries[0].armsValue3 = 40, drone.unitPrice = 10;
        artillery.entries[0].armsValue1 = 4, artillery.entries[0].attack[6] = 60;
        artillery.entries[0].flags |= 0x04;
        artillery.entries[0].armsValue2 = 1; // blast radius
        artillery.attackRange[3] = 4;
    }
    void TearDown() override
    {
        // A blast may have ended the game of the shared document: sides and phase as they were.
        for (int s = 0; s < 8; ++s)
            doc().sides().getSide(s) = sidesBefore[size_t(s)];
        doc().turn().phase() = phaseBefore;
        doc().turn().randomPool() = randomBefore;
        AiWorldFixture::TearDown();
    }
    TroopRecord& Unit(int side, int index, int col, int row, WeaponInfoAddSkill_t* w)
    {
        TroopRecord& t = Troop10(side, index, col, row);
        if (w != &gun) {
            doc().setHexTroop(col, row, 3, 0, 0);
            t.weapon = w;
            doc().setHexTroop(col, row, 3, side + 1, index);
        }
        return t;
    }
    // Side 0's first troop as a behaviour base, its full map built on first use.
    KVORThinkTroopPattern& Fresh()
    {
        pattern.reset();
        map.reset();
        pattern.emplace(doc(), 0, 0, 0);
        pattern->setFullMapSource([this] {
            map = BuildFullMap(doc(), 0, 0, TroopFuel(doc(), 0, 0));
            return map.get();
        });
        return *pattern;
    }
    MapSlot map;
    std::optional<KVORThinkTroopPattern> pattern;
    WeaponInfoAddSkill_t drone, artillery;
    std::array<SideRecord, 8> sidesBefore;
    PhaseRecord phaseBefore;
    RandomPool randomBefore;
};

TEST_F(AiAttackModes, ADroneBlowsItselfUpWhenTheBlastIsWorthMoreThanItself)
{
    TroopRecord& d = Unit(0, 0, 3, 4, &drone);
    Unit(0, 1, 0, 0, &gun);
    TroopRecord& e = Unit(1, 0, 6, 4, &gun);
    AttackChoice c;
    {
        KVORThinkTroopPattern& p = Fresh();
        ASSERT_TRUE(p.searchAttackTarget(c));
        EXPECT_EQ(c.slot, 100);
        EXPECT_EQ(c.targetSide, 1);
        EXPECT_EQ(c.targetIndex, 0);
        EXPECT_EQ(ov::model::HexDistance({c.col, c.row}, {6, 4}), 1); // next to the target
        EXPECT_LE(ov::model::HexDistance({c.col, c.row}, {3, 4}), 3); // within the drone's move
    }
    // Worth more than the members it can kill: no blast, and no normal shot either.
    drone.unitPrice = 1000;
    {
        KVORThinkTroopPattern& p = Fresh();
        EXPECT_FALSE(p.searchAttackTarget(c));
    }
    drone.unitPrice = 10;
    // Worn out (condition 100) or the side's last troop: the normal search answers.
    d.condition = 100;
    {
        KVORThinkTroopPattern& p = Fresh();
        EXPECT_FALSE(p.isSelfDestructReady());
        AttackChoice n;
        p.searchAttackTarget(n);
        EXPECT_LT(n.slot, 100);
    }
    d.condition = 0;
    // Carried out: the self-destruct command (104) from the chosen hex.
    const int before = e.CountMembers();
    {
        KVORThinkTroopPattern& p = Fresh();
        ASSERT_TRUE(p.searchAttackTarget(c));
        p.attackTarget(c);
    }
    EXPECT_TRUE(Said("cmd side=0 troop=0 code=0 action=104 to=" + std::to_string(c.col) + "," +
                     std::to_string(c.row)))
        << All();
    EXPECT_LT(e.CountMembers(), before);
}

TEST_F(AiAttackModes, AreaHitsCountEnemiesAroundTheCentreAndNoneWithABystanderInIt)
{
    Unit(0, 0, 2, 4, &artillery);
    Unit(1, 0, 5, 4, &gun); // the target
    Unit(1, 1, 7, 4, &gun);
    Unit(1, 2, 6, 5, &gun);
    KVORThinkTroopPattern& p = Fresh();
    struct Case
    {
        int col, row, mask, hits;
    } cases[] = {
        {6, 4, 0x1FF, 3},             // an empty centre with three enemies around
        {5, 4, 0x1FF, 2},             // the target alone in the centre counts twice
        {5, 5, 0x1FF, 2},             // an empty centre between the target and one more
        {6, 4, 0x1FF & ~(1 << 6), 0}, // the slot has no power on their layer
        {1, 1, 0x1FF, 0},             // nobody near
    };
    for (const Case& k : cases)
        EXPECT_EQ(p.countAreaHits(k.col, k.row, k.mask), k.hits) << k.col << "," << k.row;
    Unit(0, 1, 6, 4, &gun); // one of ours in the centre: that blast is never fired
    EXPECT_EQ(p.countAreaHits(6, 4, 0x1FF), 0);
}

TEST_F(AiAttackModes, AnAreaWeaponFiresAtTheBestCentreOnlyUnderRuleOption47)
{
    Unit(0, 0, 2, 4, &artillery);
    TroopRecord& t = Unit(1, 0, 5, 4, &gun);
    TroopRecord& a = Unit(1, 1, 7, 4, &gun);
    TroopRecord& b = Unit(1, 2, 6, 5, &gun);
    const AttackChoice c{1, 0, 2, 4, 0};
    {
        KVORThinkTroopPattern& p = Fresh();
        EXPECT_FALSE(p.fireAreaAttack(c)); // option 47 off: a plain shot at the target
    }
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 1);
    {
        KVORThinkTroopPattern& p = Fresh();
        EXPECT_FALSE(p.fireAreaAttack({1, 0, 2, 4, 1})); // a slot without the area flag
    }
    auto strength = [&] {
        int sum = 0;
        for (const TroopRecord* r : {&t, &a, &b})
            for (int m : r->members)
                sum += m;
        return sum;
    };
    const int before = strength();
    {
        KVORThinkTroopPattern& p = Fresh();
        EXPECT_TRUE(p.fireAreaAttack(c));
    }
    EXPECT_TRUE(Said("cmd side=0 troop=0 code=0 action=101 to=2,4")) << All();
    EXPECT_LT(strength(), before);
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 0);
}

// The advance (code 13): a ground troop holding a marked map point over a
// base not held by its side or a friend keeps its hex (the first source).
TEST_F(AiAttackModes, AnAdvancingTroopHoldsAMarkedPointOverABaseItDoesNotOwn)
{
    Unit(0, 0, 4, 4, &gun);
    Unit(1, 0, 10, 7, &gun);
    MapRecord point;
    point.bytes[0] = 1;
    point.bytes[36] = 1;
    const int n = doc().map().addMapRecord(point);
    ASSERT_GE(n, 0);
    doc().getHexOccupancy(4, 4).mapRecord1 = uint16_t(n + 1);
    doc().bases().setBaseCount(1);
    BaseRecord& b = doc().bases().getBase(0);
    b = BaseRecord();
    b.land = 35, b.col = 4, b.row = 4;
    doc().getHexOccupancy(4, 4).base1 = 1;
    struct Case
    {
        int owner1, flag;
        bool holds;
    } cases[] = {{0, 1, true}, {2, 1, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& k : cases) {
        b.owner1 = uint8_t(k.owner1);
        doc().map().mapRecords()[n].bytes[36] = uint8_t(k.flag);
        MapSlot full = BuildFullMap(doc(), 0, 0, TroopFuel(doc(), 0, 0));
        KVORThinkTroop_Inroad inroad(doc(), 0, 0, 0);
        inroad.setMaps(full.get(), nullptr, nullptr);
        inroad.searchPlan();
        EXPECT_EQ(inroad.source() == 1, k.holds) << k.owner1 << " " << k.flag << " " << inroad.source();
    }
    doc().getHexOccupancy(4, 4).mapRecord1 = 0;
    doc().map().clearMapRecords();
}

} // namespace
} // namespace ov::ai
