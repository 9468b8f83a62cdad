// The computer player's shared think operations on small worlds built in
// code: the census of think tasks, the assigned transport, the travel
// estimate with its ride plan and the meeting-hex searches, the carried
// aircraft that waits aboard, the war sides, the transport that counts a
// base as its service point, and the stay test of a troop that holds its hex.
#include "ai/ai_world_fixture.h"
#include "ai/ride_searches.h"
#include "ai/strategic_analysis.h"
#include "ai/think_ops.h"
#include "ai/think_pattern.h"
#include "ai/think_state.h"
#include "rules/rules_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    void AddBaseAt(int col, int row)
    {
        doc().bases().setBaseCount(1);
        BaseRecord& b = doc().bases().getBase(0);
        b = BaseRecord();
        b.col = col, b.row = row;
        doc().getHexOccupancy(col, row).base1 = 1;
    }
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

} // namespace
} // namespace ov::ai
