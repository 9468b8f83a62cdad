// The computer player's shared think operations on small worlds built in
// code: the census of think tasks, the assigned transport, the travel
// estimate with its ride plan and the meeting-hex searches, the carried
// aircraft that waits aboard, the war sides and the air transport that
// counts its passenger's base as a service point. Also the side's turn
// around them: the target side's distance threshold, the resupply that rule
// option 27 leaves out, an interrupted turn, the advance's order of goals, a
// bomber's scouted route and a last move that finds no hex.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours.h"
#include "ai/ride_searches.h"
#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_ops.h"
#include "ai/think_pattern.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "model/game_document.h"
#include "model/side_record.h"
#include "rules/map/capital_maps.h"
#include "rules/rules_fixtures.h"
#include "rules/turn/turn_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

class ThinkOps : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        gun.unitType = 16;
        gun.entries[0].armsValue1 = 1;
        gun.entries[0].attack[6] = 60;
        gun.sets[0].moveRange = 3;
        gun.sets[0].ammo[0] = 5;
        gun.carrierClass = 4;
        truck = gun;
        truck.unitType = 17;
        truck.cargoMask[0] = 4;
        truck.cargoCapacity[0] = 10;
    }
    // Troop `p` rides in troop `t` (both of side 0).
    void Board(int p, int t)
    {
        TroopRecord& passenger = doc().sides().getTroop(0, p);
        TroopRecord& transport = doc().sides().getTroop(0, t);
        doc().setHexTroop(passenger.col, passenger.row, passenger.weapon->GetLayer(), 0, 0);
        passenger.flags |= TROOP_CARRIED;
        passenger.carrierIndex = uint16_t(t);
        passenger.col = transport.col, passenger.row = transport.row;
        transport.flags |= TROOP_CARRIES;
        transport.SetCargoEntry(0, p);
    }
    BaseRecord& AddBaseAt(int col, int row)
    {
        const int n = doc().bases().getBaseCount();
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = doc().bases().getBase(n);
        b = BaseRecord();
        b.col = col, b.row = row;
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
    // The first land number of the table that passes the test; -1 none.
    int FindLand(const std::function<bool(const LandRecord&)>& test)
    {
        for (int n = 0; n < 256; ++n)
            if (test(doc().tables().getLandInfo(n)))
                return n;
        return -1;
    }
    // A troop of side 0 with its full map, for the pattern's operations.
    struct WithMap
    {
        WithMap(KVORDocument& doc, int troop)
            : full(BuildFullMap(doc, 0, troop, TroopFuel(doc, 0, troop))), p(doc, 0, troop, 0)
        {
            p.setMaps(full.get(), nullptr, nullptr);
        }
        MapSlot full;
        KVORThinkTroopPattern p;
    };
    WeaponInfoAddSkill_t truck;
};

TEST_F(ThinkOps, TheCensusCountsFindsAndReleasesTasksOfActiveTroops)
{
    doc().sides().setTroopArray(0, 8);
    for (int i = 0; i < 8; ++i)
        Troop10(0, i, i, 0);
    TroopRecord* t[8];
    for (int i = 0; i < 8; ++i)
        t[i] = &doc().sides().getTroop(0, i);
    SetThinkTask(*t[0], 3, 0, 0, 5);
    SetThinkTask(*t[1], 10, 0, 0, 2);
    SetThinkTask(*t[2], 10, 0, 0, 2);
    SetThinkTask(*t[3], 14, 0, 0, 7);
    SetThinkTask(*t[4], 23, 0, 0, 0);
    SetThinkTask(*t[5], 24, 0, 0, 1, 3);
    SetThinkTask(*t[6], 6, 0, 0, 0);
    SetThinkTask(*t[7], 16, 0, 0, 4);
    t[7]->presence = 0; // not active: counts nowhere
    SetAssignedBase(*t[2], 3);

    const TaskCensus self(doc(), 0, 0), fourth(doc(), 0, 4);
    const int category = gun.GetRoleClass();
    EXPECT_FALSE(self.isBaseTargetedByOccupier(5)); // only others count
    EXPECT_TRUE(TaskCensus(doc(), 0, 1).isBaseTargetedByOccupier(5));
    EXPECT_EQ(self.countBaseDefenders(2, category), 2);
    EXPECT_EQ(self.countBaseDefenders(2, category + 1), 0);
    EXPECT_TRUE(self.hasShipGuard(7, 16));
    EXPECT_FALSE(self.hasShipGuard(7, 17));
    EXPECT_FALSE(self.hasAirGuard(7, 16));
    EXPECT_EQ(self.countTransporters(0, 48), 1);
    EXPECT_EQ(self.countTransporters(0, 16), 1);
    EXPECT_EQ(self.countTransporters(0, 17), 0);
    EXPECT_EQ(fourth.countTransporters(0, 48), 0); // not itself
    EXPECT_TRUE(self.isJammerAssigned(1, 3));
    EXPECT_FALSE(self.isJammerAssigned(1, 4));
    EXPECT_EQ(self.findEscort(0, 16), 7);
    EXPECT_EQ(self.findEscort(0, 17), 0);
    EXPECT_EQ(self.countProviders(4), 0);
    EXPECT_TRUE(self.isBaseAssigned(3));
    EXPECT_FALSE(self.isBaseAssigned(4));

    TaskCensus(doc(), 0, 0).releaseTroopsWithTask56(0);
    EXPECT_EQ(GetThinkTask(*t[6]).task, 0);
    EXPECT_EQ(GetThinkTask(*t[4]).task, 23);
    TaskCensus(doc(), 0, 0).releaseTroopsWithTask1415(7);
    EXPECT_EQ(GetThinkTask(*t[3]).task, 0);
    EXPECT_EQ(GetThinkTask(*t[3]).key, 0);
}

TEST_F(ThinkOps, AnOccupierIsBetterPlacedUnlessAnotherGetsThereSoonerOrAsSoonAsCheaply)
{
    AddBaseAt(9, 4);
    Troop10(0, 0, 1, 4);
    TroopRecord& other = Troop10(0, 1, 7, 4);
    SetThinkTask(other, 3, 9, 4, 1);
    KVORThinkTroopPattern p(doc(), 0, 0, 0);
    int64_t turns = 0, cost = 0;
    ASSERT_TRUE(TravelEstimate(doc(), 0, 1).estimate(0, turns, cost)); // one turn, cost 2
    EXPECT_FALSE(p.isOccupierBetterPlaced(1, turns + 1, 0));           // it is there sooner
    EXPECT_FALSE(p.isOccupierBetterPlaced(1, turns, cost));            // as soon, no dearer
    EXPECT_TRUE(p.isOccupierBetterPlaced(1, turns, cost - 1));         // as soon but dearer
    EXPECT_TRUE(p.isOccupierBetterPlaced(1, turns - 1, 99));           // later
    SetThinkTask(other, 3, 9, 4, 2);                                   // aims elsewhere
    EXPECT_TRUE(p.isOccupierBetterPlaced(1, 99, 99));
}

TEST_F(ThinkOps, ATransportCarryingItsPassengerCountsAsAssignedEvenWhenFull)
{
    struct Case
    {
        const char* what;
        int capacity, key;
        bool aboard;
        int expected; // index + 1
    };
    const Case cases[] = {
        {"room for the passenger", 10, 0, false, 2},
        {"too small", 5, 0, false, 0},
        {"carrying it, no room left", 0, 0, true, 2},
        {"paired with another troop", 10, 3, false, 0},
    };
    for (const Case& c : cases) {
        truck.cargoCapacity[0] = uint8_t(c.capacity);
        Troop10(0, 0, 2, 2);
        TroopRecord& tr = Put(0, 1, 3, 2, &truck);
        SetThinkTask(tr, 5, 0, 0, c.key);
        if (c.aboard)
            Board(0, 1);
        EXPECT_EQ(TaskCensus(doc(), 0, 0).findAssignedTransport(0), c.expected) << c.what;
        doc().setHexTroop(3, 2, 3, 0, 0);
        doc().setHexTroop(2, 2, 3, 0, 0);
    }
}

TEST_F(ThinkOps, ACarriedTroopWithoutAReachableBaseStillTravelsWithItsTransport)
{
    TroopRecord& p = Troop10(0, 0, 0, 0);
    p.fuel = 3; // the base, 8 hexes from the truck, is beyond its own reach
    TroopRecord& tr = Put(0, 1, 1, 4, &truck);
    tr.fuel = 50;
    SetThinkTask(tr, 5, 0, 0, 0);
    Board(0, 1);
    AddBaseAt(9, 4);

    int64_t turns = -1, cost = -1;
    {
        TravelEstimate est(doc(), 0, 0);
        EXPECT_LT(est.troopMap().getRouteCost(9, 4, -1), 0);
        ASSERT_EQ(est.transport(), 1);
        ASSERT_TRUE(est.estimate(0, turns, cost));
        // The truck drives two turns; the walk of the last hexes fits in its second turn.
        EXPECT_EQ(turns, 2);
        EXPECT_EQ(cost, 2);
    }
    // On foot and not carried, the same troop cannot get there at all.
    p.flags &= uint16_t(~TROOP_CARRIED);
    tr.flags &= uint16_t(~TROOP_CARRIES);
    tr.ClearCargoEntry(0);
    {
        TravelEstimate est(doc(), 0, 0);
        EXPECT_FALSE(est.estimate(0, turns, cost));
    }
    // Within reach on foot in one turn: the troop's own estimate, the plan not asked.
    p.fuel = 50;
    p.col = 7, p.row = 4;
    TravelEstimate near(doc(), 0, 0);
    ASSERT_TRUE(near.estimate(0, turns, cost));
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(cost, near.troopMap().getRouteCost(9, 4, -1));
}

TEST_F(ThinkOps, AGetOffHexTheTransportCanStopOnBeatsACheaperWalkFromOneItCannot)
{
    TroopRecord& p = Troop10(0, 0, 1, 4);
    p.fuel = 3;
    Put(0, 1, 1, 6, &truck).fuel = 50;
    MapSlot transportMap = BuildFullMap(doc(), 0, 1, 50);
    KVOROptimizeProc fromBase(doc(), 0, 0);
    fromBase.setOrigin({9, 4});
    fromBase.setMoveLimit(3);
    fromBase.buildMaps();

    KVORHexRangeRideTroopGetoff first(doc(), 0, 1, 0, 0, *transportMap, fromBase);
    first.setMinRing(1);
    first.run(9, 4, 3);
    ASSERT_TRUE(first.found());
    const HexPos best{first.bestCol(), first.bestRow()};
    const int64_t turns = first.bestTurns();
    EXPECT_EQ(first.bestCost(), fromBase.getRouteCost(best.col, best.row, -1));

    transportMap->clearStopMark(best.col, best.row);
    KVORHexRangeRideTroopGetoff second(doc(), 0, 1, 0, 0, *transportMap, fromBase);
    second.setMinRing(1);
    second.run(9, 4, 3);
    ASSERT_TRUE(second.found());
    EXPECT_EQ(second.bestTurns(), turns);
    EXPECT_FALSE(second.bestCol() == best.col && second.bestRow() == best.row);
    EXPECT_TRUE(transportMap->isStopHex(second.bestCol(), second.bestRow()));
}

TEST_F(ThinkOps, BoardingCountsOneMoreTurnForATransportThatHasActed)
{
    Troop10(0, 0, 8, 4);
    TroopRecord& tr = Put(0, 1, 1, 4, &truck);
    tr.fuel = 50;
    MapSlot transportMap = BuildFullMap(doc(), 0, 1, 50);
    MapSlot passengerMap = BuildFullMap(doc(), 0, 0, 50);
    auto meet = [&] {
        KVORHexRangeRideTroopRiding r(doc(), 0, 1, 0, 0, *transportMap, *passengerMap);
        r.setMinRing(1);
        r.run(8, 4, 10);
        EXPECT_TRUE(r.found());
        EXPECT_TRUE(transportMap->isStopHex(r.bestCol(), r.bestRow()));
        return r.bestTurns();
    };
    const int64_t fresh = meet();
    // The passenger walks 7 hexes to where the truck stands: three turns, one
    // less as the truck is there already.
    EXPECT_EQ(fresh, 2);
    tr.flags |= TROOP_ACTED;
    EXPECT_EQ(meet(), fresh + 1);
    EXPECT_EQ(RideTurns(7, 3), 3);
    EXPECT_EQ(RideTurns(0, 3), 0);
}

TEST_F(ThinkOps, ACarriedAircraftStaysAboardUntilItsCarrierLosesMembersWithAnEnemyNear)
{
    WeaponInfoAddSkill_t jet = gun;
    jet.layer = 1;
    TroopRecord& plane = Troop10(0, 0, 5, 4);
    plane.weapon = &jet;
    TroopRecord& carrier = Troop10(0, 1, 5, 4);
    Board(0, 1);
    TroopRecord& enemy = Troop10(1, 0, 6, 4);
    KVORThinkTroopPattern p(doc(), 0, 0, 0);
    EXPECT_FALSE(p.mayLeaveCarrier()); // first look: the count is taken
    EXPECT_FALSE(p.mayLeaveCarrier()); // an enemy next to it changes nothing
    carrier.members[9] = 0;
    EXPECT_TRUE(p.mayLeaveCarrier());
    // Losses without an enemy within 8 hexes keep it aboard.
    doc().setHexTroop(6, 4, 3, 0, 0);
    enemy.col = 11, enemy.row = 0; // 9 hexes or more away
    carrier.col = plane.col = 0;
    doc().setHexTroop(11, 0, 3, 2, 0);
    EXPECT_FALSE(p.mayLeaveCarrier());
    // Ground troops and aircraft that fly by themselves may always act.
    plane.flags &= uint16_t(~TROOP_CARRIED);
    EXPECT_TRUE(p.mayLeaveCarrier());
    EXPECT_TRUE(KVORThinkTroopPattern(doc(), 0, 1, 0).mayLeaveCarrier());
}

TEST_F(ThinkOps, WarSidesAreTheHostileSidesElseTheTreatySides)
{
    for (int s = 2; s < 4; ++s)
        doc().sides().getSide(s).inPlay = 2, doc().sides().getSide(s).state = 1;
    KVORThinkTroopPattern p(doc(), 0, 0, 0);
    std::vector<int> sides;
    p.listWarSides(sides);
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{1, 2, 3}));
    // Side 1 is a friend, 2 and 3 bound by treaty: no hostile side is left.
    Ally(0, 1);
    for (int s = 2; s < 4; ++s) {
        doc().sides().getSide(0).treatyMask |= uint8_t(1 << s);
        doc().sides().getSide(s).treatyMask |= 1;
    }
    p.listWarSides(sides);
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{2, 3}));
    doc().sides().getSide(3).state = 0; // out of play
    p.listWarSides(sides);
    EXPECT_EQ(sides, (std::vector<int>{2}));
    for (int s = 2; s < 4; ++s)
        doc().sides().getSide(s).inPlay = 0, doc().sides().getSide(s).state = 0;
}

TEST_F(ThinkOps, SupplyBasesTargetBasesAndTheAirborneDropHex)
{
    const int supplies =
        FindLand([](const LandRecord& l) { return (l.layerMask[0] & 8) && !(l.layerMask[1] & 8); });
    const int produces = FindLand([](const LandRecord& l) { return (l.layerMask[1] & 8) != 0; });
    ASSERT_GE(supplies, 0);
    ASSERT_GE(produces, 0);
    TroopRecord& t = Troop10(0, 0, 1, 4);
    Troop10(0, 1, 1, 0);
    auto base = [&](int col, int row, int land, int owner1) {
        BaseRecord& b = AddBaseAt(col, row);
        b.land = uint8_t(land), b.owner1 = uint8_t(owner1), b.stateFlags = 1;
    };
    base(3, 4, supplies, 1);  // 0: own, supplies
    base(6, 4, produces, 1);  // 1: own, produces, farther
    base(8, 4, supplies, 0);  // 2: nobody's
    base(4, 6, supplies, 2);  // 3: the enemy's
    base(10, 4, supplies, 0); // 4: nobody's, another occupier's target
    SetThinkTask(doc().sides().getTroop(0, 1), 3, 0, 0, 5);
    WithMap w(doc(), 0);
    EXPECT_EQ(w.p.chooseSupplyBase(0, *w.full, false), 0);
    EXPECT_EQ(w.p.chooseSupplyBase(0, *w.full, true), 1); // production first, though farther
    HexPositionList targets;
    w.p.listTargetBases(targets);
    ASSERT_EQ(targets.Count(), 2);
    EXPECT_EQ(targets.At(0).key, 3); // 3 hexes away
    EXPECT_EQ(targets.At(1).key, 2); // 7 hexes away
    for (int b = 0; b < 5; ++b)
        doc().getHexOccupancy(Base(doc(), b).col, Base(doc(), b).row).base1 = 0;
    doc().bases().setBaseCount(0);

    // No base to drop near and no hex that takes drops: the troop's own
    // hex, written as the drop task.
    t.fuel = 12;
    for (int row = 0; row < MapHeight(doc()); ++row)
        for (int col = 0; col < MapWidth(doc()); ++col)
            ASSERT_FALSE(HexHasLandFlag10(doc(), col, row));
    StrategicAnalysisOf(doc()).run(doc(), 0);
    WithMap d(doc(), 0);
    d.p.chooseAirborneTarget();
    const ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 26);
    EXPECT_EQ(k.a, 1);
    EXPECT_EQ(k.b, 4);
    EXPECT_EQ(k.key, 4 * 256 + 1);
    EXPECT_EQ(k.d, 1);
}

TEST_F(ThinkOps, AnAirTransportMayFlyOnWhenItsPassengersTargetBaseWillServeIt)
{
    const int land = FindLand([](const LandRecord& l) { return (l.flags & 1) != 0; });
    ASSERT_GE(land, 0);
    WeaponInfoAddSkill_t lifter = gun;
    lifter.layer = 1;
    lifter.sets[0].moveRange = 4;
    struct Case
    {
        const char* what;
        int owner1, task, e;
        bool moves;
    };
    const Case cases[] = {
        {"unowned target base", 0, 4, 1, true},
        {"target base held by the enemy", 2, 4, 1, false},
        {"passenger without the transport task", 0, 3, 1, false},
        {"no base named", 0, 4, 0, false},
    };
    for (const Case& c : cases) {
        doc().bases().setBaseCount(0);
        BaseRecord& b = AddBaseAt(10, 1);
        b.land = uint8_t(land), b.owner1 = uint8_t(c.owner1);
        TroopRecord& t = Put(0, 1, 1, 4, &lifter);
        t.fuel = 50;
        t.flags |= TROOP_CARRIES;
        SetThinkTask(t, 5, 0, 0, 0);
        TroopRecord& p = Troop10(0, 0, 0, 0);
        SetThinkTask(p, c.task, 0, 0, 0, 0, c.e);
        ThinkState().supplyAccess = 1; // only a supplying base would do otherwise
        WithMap w(doc(), 1);
        w.p.moveToward(4, 4, 0, 0, 0);
        EXPECT_EQ(t.HasActed(), c.moves) << c.what;
        doc().getHexOccupancy(10, 1).base1 = 0;
        doc().setHexTroop(t.col, t.row, 1, 0, 0);
        doc().setHexTroop(0, 0, 3, 0, 0);
    }
    ThinkState().supplyAccess = 0;
}

// The capital route costs of row 0 from side 0's capital at its west end.
class TargetSideWorld : public ThinkOps
{
protected:
    void SetUp() override
    {
        ThinkOps::SetUp();
        Map(48, 3);
        freeAllDistanceMaps(doc());
        doc().sides().getSide(2).inPlay = 2, doc().sides().getSide(2).state = 1;
        SetSideCapitalHex(doc(), 0, 0, 0);
    }
    void TearDown() override
    {
        doc().turn().randomPool().poolOn = 0;
        doc().sides().getSide(2).inPlay = 0, doc().sides().getSide(2).state = 0;
        ThinkOps::TearDown();
    }
    // The first column of row 0 whose route cost from side 0's capital is the value.
    int ColumnAtCost(int cost)
    {
        for (int c = 0; c < MapWidth(doc()); ++c)
            if (getCapitalRouteCost(doc(), 0, 9, c, 0) == cost)
                return c;
        return -1;
    }
    // The next draws of the document's random source give low + x % (high - low + 1).
    void NextDraws(std::initializer_list<uint8_t> xs)
    {
        RandomPool& r = doc().turn().randomPool();
        r.poolOn = 1, r.position = 0, r.permutation = 0;
        size_t at = 0;
        for (uint8_t x : xs) {
            for (int k = 0; k < 4; ++k)
                r.pool[at + size_t(k)] = x; // x * 0x01010101 leaves x modulo 7 and modulo 1
            at += 4;
        }
    }
};

TEST_F(TargetSideWorld, TheNearCapitalIsTargetedOnlyWhenTheDrawnThresholdIsAboveItsCost)
{
    const int near = ColumnAtCost(25), far = ColumnAtCost(40);
    ASSERT_GE(near, 0);
    ASSERT_GE(far, 0);
    SetSideCapitalHex(doc(), 1, near, 0);
    SetSideCapitalHex(doc(), 2, far, 0);
    // Step 4 then prefers side 2: it owns a base next to our capital, side 1
    // only one far away.
    AddBaseAt(near + 8, 2).owner1 = 2;
    AddBaseAt(2, 2).owner1 = 3;
    for (uint8_t x = 0; x < 7; ++x) {
        const int threshold = 21 + x;
        NextDraws({x, 0});
        ChooseTargetSide(doc(), 0);
        EXPECT_EQ(SideTargetSide(doc(), 0), threshold > 25 ? 1 : 2) << "threshold " << threshold;
    }
    // A capital that no route reaches counts as 0xFFFF, never below a threshold.
    const int wall = FindLand([](const LandRecord& l) { return l.moveCost[9] == 0; });
    ASSERT_GE(wall, 0);
    SetSideCapitalHex(doc(), 1, 47, 2);
    doc().map().getHex(47, 2).land = uint8_t(wall);
    freeAllDistanceMaps(doc());
    ASSERT_LT(getCapitalRouteCost(doc(), 0, 9, 47, 2), 0);
    NextDraws({6, 0});
    ChooseTargetSide(doc(), 0);
    EXPECT_EQ(SideTargetSide(doc(), 0), 2);
}

// The target side the plan picks and the production count the option-6
// limit reads are two fields: producing a troop leaves the target alone, and
// a new target does not reset the count (once they shared one word).
TEST_F(ThinkOps, TheTargetSideAndTheProductionCountAreKeptApart)
{
    SideRecord& s = doc().sides().getSide(0);
    s.productionCount = 5, s.productionLimit = 6;
    SetSideTargetSide(doc(), 0, 3);
    EXPECT_EQ(s.productionCount, 5);
    ++s.productionCount;
    EXPECT_EQ(SideTargetSide(doc(), 0), 3);
    uint8_t bytes[kSideRecordSize];
    WriteSideRecord(s, bytes);
    SideRecord back;
    ReadSideRecord(bytes, back);
    EXPECT_EQ(back.targetSide, 3);
    EXPECT_EQ(back.productionCount, 6);
}

// Screens that answer every wait at once and keep what was posted.
struct RecordingScreens : ov::rules::TurnScreens
{
    void post(uint32_t msg, intptr_t wparam, intptr_t) override
    {
        posts.push_back({msg, wparam});
        if (msg == MSG_ORDER_ENDED && wparam)
            reinterpret_cast<ov::model::zqCEvent*>(wparam)->signal();
    }
    void send(uint32_t, intptr_t, intptr_t) override {}
    bool hasSubWindow() const override { return false; }
    std::vector<std::pair<uint32_t, intptr_t>> posts;
};

TEST_F(ThinkOps, RuleOptionTwentySevenLeavesTheResupplyToItsOwnPhase)
{
    const int land = FindLand([](const LandRecord& l) { return (l.layerMask[0] & 8) != 0; });
    ASSERT_GE(land, 0);
    for (int option : {0, 1}) {
        doc().turn().setRuleOption(kOption27SupplyPhase, option);
        doc().bases().setBaseCount(0);
        BaseRecord& b = AddBaseAt(1, 4);
        b.land = uint8_t(land), b.owner1 = 1, b.stateFlags = 1;
        TroopRecord& t = Troop10(0, 0, 1, 4);
        t.ammo[0] = 1;
        KVORThinkBase base(doc(), 0, nullptr, nullptr);
        base.startThink();
        EXPECT_EQ(int(t.ammo[0]), option ? 1 : 5) << "option 27 = " << option;
        doc().getHexOccupancy(1, 4).base1 = 0;
        doc().setHexTroop(t.col, t.row, 3, 0, 0);
    }
    doc().turn().setRuleOption(kOption27SupplyPhase, 0);
}

TEST_F(ThinkOps, AnInterruptedTurnEndsWithCodeTwoAndClosesThePanelWithoutTheFullDisplay)
{
    Troop10(0, 0, 1, 4);
    Troop10(1, 0, 10, 4);
    std::vector<int> shown;
    doc().turn().handOver().running = 1;
    doc().services().reportThinkProgress = [&](int percent) {
        shown.push_back(percent);
        doc().turn().thinkProgressEvent()->signal();
    };
    RecordingScreens screens;
    doc().turn().phase().bytes[9] = 1;
    {
        KVORThinkBase base(doc(), 0, nullptr, &screens);
        EXPECT_EQ(base.startThink(), 2);
    }
    doc().turn().phase().bytes[9] = 0;
    doc().services().reportThinkProgress = nullptr;
    doc().turn().handOver().running = 0;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 100), 0);
    // 1135 opens the panel, 1136 without an event closes it, the closing waits for one more.
    ASSERT_GE(screens.posts.size(), 2u);
    EXPECT_EQ(screens.posts[0].first, 1135u);
    EXPECT_EQ(screens.posts[1], (std::pair<uint32_t, intptr_t>{1136u, 0}));
}

TEST_F(ThinkOps, TheAdvanceTakesAnEnemyBaseFirstThenTheEnemyCapitalThenTheApproach)
{
    struct Case
    {
        const char* what;
        bool enemyBase, enemyAlive;
        int source;
    };
    const Case cases[] = {
        {"enemy base in reach and a capital", true, true, 2},
        {"a capital only", false, true, 3},
        {"no side to march on: the approach", false, false, 4},
    };
    for (const Case& c : cases) {
        doc().bases().setBaseCount(0);
        if (c.enemyBase)
            AddBaseAt(3, 4).owner1 = 2;
        doc().sides().getSide(1).state = c.enemyAlive ? 1 : 0;
        Troop10(0, 0, 1, 4);
        SetSideTargetSide(doc(), 0, 1);
        StrategicAnalysisOf(doc()).run(doc(), 0);
        MapSlot full = BuildFullMap(doc(), 0, 0, 50);
        KVORThinkTroop_Inroad inroad(doc(), 0, 0, 0);
        inroad.setMaps(full.get(), nullptr, nullptr);
        EXPECT_TRUE(inroad.searchPlan()) << c.what;
        EXPECT_EQ(inroad.source(), c.source) << c.what;
        if (c.enemyBase)
            doc().getHexOccupancy(3, 4).base1 = 0;
        doc().setHexTroop(1, 4, 3, 0, 0);
    }
    doc().sides().getSide(1).state = 1;
}

TEST_F(ThinkOps, ABomberAdvancesOnlyWhileItsRouteIsScoutedInEveryFlyingLayer)
{
    WeaponInfoAddSkill_t bomber = gun;
    bomber.layer = 1;
    bomber.unitType = 5;
    bomber.sets[0].moveRange = 8;
    auto& scouted = Layers(doc()).scouted;
    for (int last : {11, 4}) {
        for (int layer = 0; layer < 6; ++layer)
            scouted.clearLayer(layer);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c <= last; ++c)
                for (int layer = 0; layer < 5; ++layer)
                    scouted.setScouted(0, c, r, layer);
        TroopRecord& t = Put(0, 0, 1, 4, &bomber);
        t.fuel = 50;
        WithMap w(doc(), 0);
        w.p.moveToward(9, 4, 0, 0, 0);
        ASSERT_TRUE(t.HasActed()) << "scouted up to column " << last;
        if (last == 4)
            EXPECT_LE(int(t.col), 4);
        else
            EXPECT_GT(int(t.col), 4);
        doc().setHexTroop(t.col, t.row, 1, 0, 0);
    }
}

TEST_F(ThinkOps, ALastMoveThatFindsNoHexMakesNoSecondRequest)
{
    TroopRecord& t = Troop10(0, 0, 6, 6);
    // Every hex but the troop's own held by another side: with area mode 1
    // the strategic area leaves them out.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            if (!(c == 6 && r == 6))
                doc().map().getHex(c, r).owner1 = 2;
    SetSideByte(doc(), 0, SideByte::AreaMode, 1);
    StrategicAnalysisOf(doc()).run(doc(), 0);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    LastMoveRequest r;
    r.col = 9, r.row = 6;
    KVORThinkTroop_LastMove last(doc(), 0, 0, 0, r);
    last.setMaps(full.get(), nullptr, nullptr);
    last.run();
    EXPECT_TRUE(ThinkState().lastMoves.empty());
    EXPECT_FALSE(t.flags & TROOP_AI_DONE);
    EXPECT_FALSE(t.HasActed());
    SetSideByte(doc(), 0, SideByte::AreaMode, 0);
    for (int r2 = 0; r2 < 8; ++r2)
        for (int c = 0; c < 12; ++c)
            doc().map().getHex(c, r2).owner1 = 0;
}

} // namespace
} // namespace ov::ai
