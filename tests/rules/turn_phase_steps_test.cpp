// The phase work on the document: the production countdown, the idle fuel of
// the end of a side's phase and the situation record of the turn.
#include "rules/search/hex_range_proc.h"
#include "rules/turn/phase_steps.h"
#include "rules/turn/reinforcements.h"
#include "rules/turn/troop_service.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ov::rules {
namespace {

using ov::model::TROOP_ACTED;

class TurnPhaseSteps : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        plane = gun;
        plane.moveType = 1; // kind group 0: burns fuel standing idle
        plane.sets[0].moveRange = 10;
    }
    ov::model::TroopRecord& InProduction(int side, int index, int col, int row, int counter)
    {
        auto& t = Put(side, index, col, row);
        doc().setHexTroop(col, row, t.weapon->GetLayer(), 0, 0);
        doc().setHexTroopAlt(col, row, t.weapon->GetLayer(), side + 1, index);
        t.flags = 0x40 | TROOP_ACTED;
        TroopProductionCounter(t) = uint8_t(counter);
        return t;
    }
    bool Occupant(int col, int row, int side, int index)
    {
        ov::model::TroopRef r;
        return doc().getHexTroop(col, row, gun.GetLayer(), r) && r.side == side && r.index == index;
    }
    ov::model::WeaponInfoAddSkill_t plane;
};

TEST_F(TurnPhaseSteps, ProductionCountsDownAndDueTroopsAppearWhenTheirLayerIsFree)
{
    doc().turn().setRuleOption(kOption4ProductionCount, 1);
    auto& later = InProduction(0, 0, 1, 1, 3);
    auto& due = InProduction(0, 1, 2, 2, 1);
    auto& blocked = InProduction(0, 2, 3, 3, 1);
    Put(1, 0, 3, 3); // side 1 stands on the hex of the blocked troop
    auto& waiting = InProduction(1, 1, 4, 4, 1);
    waiting.flags |= 0x80;
    Put(1, 2, 4, 4);
    doc().sides().getTroop(1, 2).presence = 0;
    doc().setHexTroop(4, 4, gun.GetLayer(), 0, 0); // its hex is free again

    CountDownProduction(doc(), 0);

    EXPECT_EQ(TroopProductionCounter(later), 2);
    EXPECT_EQ(later.flags, 0x40 | TROOP_ACTED);
    EXPECT_EQ(TroopProductionCounter(due), 0);
    EXPECT_EQ(due.flags, 0);
    EXPECT_TRUE(Occupant(2, 2, 0, 1));
    ov::model::TroopRef alt;
    EXPECT_FALSE(doc().getHexTroopAlt(2, 2, gun.GetLayer(), alt));
    EXPECT_EQ(TroopProductionCounter(blocked), 1);
    EXPECT_EQ(blocked.flags, 0xC0 | TROOP_ACTED);
    EXPECT_TRUE(Occupant(3, 3, 1, 0));
    // A waiting troop of another side appears once its layer is free.
    EXPECT_EQ(waiting.flags, 0);
    EXPECT_TRUE(Occupant(4, 4, 1, 1));
}

TEST_F(TurnPhaseSteps, ProductionCountIsOffWithoutTheRuleOption)
{
    auto& t = InProduction(0, 0, 1, 1, 1);
    CountDownProduction(doc(), 0);
    EXPECT_EQ(TroopProductionCounter(t), 1);
    EXPECT_EQ(t.flags, 0x40 | TROOP_ACTED);
}

TEST_F(TurnPhaseSteps, IdleFuelBurnFollowsOption39)
{
    struct Case
    {
        int option39, fuel, fuelAfter;
        bool lost;
    } cases[] = {
        {0, 8, 3, false},  // half of 10
        {1, 8, 6, false},  // a quarter
        {2, 8, 8, false},  // no burn
        {2, 0, 0, true},   // no burn, but an empty tank still loses the troop
        {3, 11, 1, false}, // the whole range
        {3, 10, 0, true},  // burnt to exactly 0
    };
    for (const auto& c : cases) {
        doc().turn().setRuleOption(kOption39MinimumMoveCost, c.option39);
        auto& t = Put(0, 0, 2, 2, &plane);
        t.fuel = uint16_t(c.fuel);
        EXPECT_EQ(EndSidePhase(doc(), 0, nullptr), c.lost ? 1 : 0) << c.option39 << "/" << c.fuel;
        EXPECT_EQ(t.fuel, c.fuelAfter) << c.option39 << "/" << c.fuel;
        EXPECT_EQ(t.presence == 1, !c.lost) << c.option39 << "/" << c.fuel;
        EXPECT_EQ(Occupant(2, 2, 0, 0), !c.lost) << c.option39 << "/" << c.fuel;
    }
}

TEST_F(TurnPhaseSteps, EndOfPhaseClearsActedFlagsButSparesActedAndProducedTroopsFuel)
{
    doc().turn().setRuleOption(kOption39MinimumMoveCost, 3);
    auto& acted = Put(0, 0, 1, 1, &plane);
    acted.fuel = 2;
    acted.flags = TROOP_ACTED;
    auto& produced = Put(0, 1, 2, 2, &plane);
    produced.fuel = 2;
    produced.flags = 0x40 | TROOP_ACTED;
    int warned = -1;
    EXPECT_EQ(EndSidePhase(doc(), 0, [&](int i) { warned = i; }), 0);
    EXPECT_EQ(warned, -1);
    EXPECT_EQ(acted.fuel, 2);
    EXPECT_EQ(acted.flags, 0);
    EXPECT_EQ(produced.flags, 0x40 | TROOP_ACTED);
    // Next phase the troop has not acted: it burns and is lost, after the warning.
    EXPECT_EQ(EndSidePhase(doc(), 0, [&](int i) { warned = i; }), 1);
    EXPECT_EQ(warned, 0);
}

TEST_F(TurnPhaseSteps, SituationOfTheTurnCountsAliveSidesOnly)
{
    Put(0, 0, 1, 1);
    Put(0, 1, 2, 2);
    Put(1, 0, 3, 3);
    ov::model::SituationRecord r;
    for (auto& side : r.values)
        side.fill(7);
    doc().sides().lists().situations = {r};
    doc().sides().getSide(1).state = 0; // side 1 is out
    UpdateSituation(doc());
    const auto& v = doc().sides().lists().situations.back().values;
    EXPECT_EQ(v[0][SIT_TROOPS], 2);
    EXPECT_EQ(v[1][SIT_TROOPS], 0);
    EXPECT_EQ(v[1][SIT_TROOP_VALUE], 0);
    EXPECT_EQ(v[0][SIT_BASES], 7); // the other values stay
}

TEST(TurnPhaseStepsFatigue, FoughtTroopsKeepTheirFatigueOthersRecover)
{
    struct Case
    {
        uint16_t flags, fatigue, flagsAfter, fatigueAfter;
    } cases[] = {
        {0x20, 50, 0, 50},     {0x120, 50, 0, 50}, {0x100, 50, 0, 40}, {0, 4, 0, 0}, // never below 0
        {0x01, 100, 0x01, 90},
    };
    for (const auto& c : cases) {
        ov::model::TroopRecord t;
        t.flags = c.flags;
        t.condition = c.fatigue;
        RecoverFatigue(t);
        EXPECT_EQ(t.flags, c.flagsAfter) << c.flags << "/" << c.fatigue;
        EXPECT_EQ(t.condition, c.fatigueAfter) << c.flags << "/" << c.fatigue;
    }
}

TEST_F(TurnPhaseSteps, DueReinforcementsArriveWithTheirCargoAndLateOnesWait)
{
    doc().turn().phase().SetTurn(3);
    auto& ship = Put(0, 0, 2, 2);
    doc().setHexTroop(2, 2, gun.GetLayer(), 0, 0);
    ship.presence = 3; // arrives on turn 3
    ship.flags = 0x04;
    ship.SetCargoEntry(0, 1);  // troop 1
    ship.SetCargoEntry(1, 40); // past the side's troop count: passed over
    auto& cargo = Put(0, 1, 0, 0);
    doc().setHexTroop(0, 0, gun.GetLayer(), 0, 0);
    cargo.presence = 3;
    cargo.flags = ov::model::TROOP_CARRIED;
    auto& late = Put(0, 2, 3, 3);
    doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    late.presence = 4;
    doc().sides().getSide(0).memberTotal = 0;

    std::vector<int> announced;
    ReinforcementHooks hooks;
    hooks.findPlace = [&](int s, int i, ReinforcementPlace& out) {
        return FindDeployPlace(doc(), s, i, out);
    };
    hooks.cargoArrived = [&](int code, int i, bool) { announced.push_back(code * 100 + i); };
    EXPECT_EQ(ArriveReinforcements(doc(), 0, hooks), 1);
    EXPECT_EQ(ship.presence, 1);
    EXPECT_TRUE(Occupant(2, 2, 0, 0));
    EXPECT_EQ(cargo.presence, 1);
    EXPECT_EQ(cargo.col, 2);
    EXPECT_EQ(announced, std::vector<int>{1});
    EXPECT_EQ(late.presence, 4);
    EXPECT_EQ(doc().sides().getSide(0).memberTotal, 2u);

    // A blocked arrival hex sends the troop to the nearest free one.
    doc().turn().phase().SetTurn(4);
    Put(1, 0, 3, 3);
    EXPECT_EQ(ArriveReinforcements(doc(), 0, hooks), 1);
    EXPECT_EQ(late.presence, 1);
    EXPECT_EQ(HexGridDistance(late.row, late.col, 3, 3), 1);
}

TEST_F(TurnPhaseSteps, CargoLoopsAndOutOfRangeIndexesAreSafe)
{
    auto& a = Put(0, 0, 1, 1);
    a.flags = 0x04;
    a.SetCargoEntry(0, 0); // carries itself
    ReinforcementHooks hooks;
    int seen = 0;
    hooks.cargoArrived = [&](int, int, bool) { ++seen; };
    PlaceCargo(doc(), 0, 0, false, hooks);
    EXPECT_EQ(seen, ov::model::kMaxCargoDepth);
    PlaceCargo(doc(), 0, 9, false, hooks); // no such carrier
    EXPECT_EQ(seen, ov::model::kMaxCargoDepth);
}

TEST_F(TurnPhaseSteps, ACorpsUnitsDeploymentTellsTheScreensInOrder)
{
    int weapon = -1;
    for (int n = 1; n < 10000 && weapon < 0; ++n)
        if (doc().tables().isWeaponKnown(n))
            weapon = n;
    ASSERT_GE(weapon, 0);
    doc().sides().getSide(0).unitCapacity = 4;
    using Told = std::vector<ScreenNote>;
    Told told;
    const DeployNotice record = [&](const ScreenNote& n) { told.push_back(n); };

    // Turn 1: the piece is announced before and after; no closing notice yet.
    doc().turn().phase().SetTurn(1);
    EXPECT_EQ(DeployCorpsUnit(doc(), -1, 4, 4, 0, weapon, 0, 0, false, record), 0);
    EXPECT_EQ(told, (Told{TroopDeployedNote{0, 0}, TroopAddedNote{0, 0}}));

    // After turn 1 the deployment ends with the battle-screen notice, even when it fails.
    told.clear();
    doc().turn().phase().SetTurn(2);
    EXPECT_EQ(DeployCorpsUnit(doc(), -1, 4, 4, 0, weapon, 0, 0, false, record), 1);
    EXPECT_EQ(told, (Told{TroopDeployedNote{0, 1}, DeploymentOverNote{}, TroopAddedNote{0, 1}}));
    told.clear();
    EXPECT_EQ(DeployCorpsUnit(doc(), -1, 4, 4, 0, 29999, 0, 0, false, record), -1);
    EXPECT_EQ(told, (Told{DeploymentOverNote{}}));
    told.clear();
    doc().turn().phase().SetTurn(1);
    EXPECT_EQ(DeployCorpsUnit(doc(), -1, 4, 4, 0, 29999, 0, 0, false, record), -1);
    EXPECT_TRUE(told.empty());
}

TEST_F(TurnPhaseSteps, WithEveryTroopNumberTakenTheReserveGivesOneMore)
{
    int weapon = -1;
    for (int n = 1; n < 10000 && weapon < 0; ++n)
        if (doc().tables().isWeaponKnown(n))
            weapon = n;
    ASSERT_GE(weapon, 0);
    // Four slots: a capacity of 2, both numbers taken, and a reserve of 2.
    doc().sides().getSide(0).unitCapacity = 2;
    doc().scenario().extraSlots[0] = 2;
    for (int i = 0; i < 2; ++i) {
        auto& t = Put(0, i, i, 0);
        t.weaponNo = uint16_t(weapon);
        t.unitDefNo1 = uint16_t(i + 1);
    }
    ASSERT_EQ(doc().sides().findFreeTroopNumber(0), -1);
    const int index = DeployCorpsUnit(doc(), -1, 5, 5, 0, weapon, 0, 0, false);
    ASSERT_EQ(index, 2);
    EXPECT_EQ(doc().sides().getTroop(0, index).unitDefNo1, 3);
    EXPECT_EQ(doc().sides().getSide(0).unitCapacity, 3);
    EXPECT_EQ(doc().scenario().extraSlots[0], 1);
    // A reserve of one is never drawn on, though a slot is still free.
    EXPECT_EQ(DeployCorpsUnit(doc(), -1, 5, 5, 0, weapon, 0, 0, false), -1);
    EXPECT_EQ(doc().sides().getSide(0).unitCapacity, 3);
    EXPECT_EQ(doc().scenario().extraSlots[0], 1);
    doc().scenario().extraSlots[0] = 0;
}

TEST_F(TurnPhaseSteps, ReplenishAndRepairAreLimitedByTheFunds)
{
    gun.members = 4;
    gun.strengthPerMember = 10;
    gun.unitPrice = 100;
    struct Case
    {
        int funds, asked, added, fundsAfter;
    } cases[] = {
        {250, 3, 2, 50}, // funds for two of three
        {1000, 3, 3, 700},
        {99, 3, 0, 99}, // not even one
    };
    for (const auto& c : cases) {
        auto& t = Put(0, 0, 1, 1);
        t.experience = 900;
        doc().sides().getSide(0).funds = c.funds;
        ReplenishTroop(doc(), 0, 0, c.asked);
        EXPECT_EQ(t.CountMembers(), 1 + c.added) << c.funds;
        EXPECT_EQ(doc().sides().getSide(0).funds, c.fundsAfter) << c.funds;
        EXPECT_EQ(t.experience, uint32_t(900 / (1 + c.added))) << c.funds;
    }

    auto& t = Put(0, 0, 1, 1);
    t.members = {4, 10, 7, 0};
    doc().sides().getSide(0).funds = 50; // 100 buys 10 points: 50 buys 5
    EXPECT_EQ(CountRepair(doc(), 0, 0, false), 5);
    RepairTroop(doc(), 0, 0, 5);
    EXPECT_EQ(t.members[0], 9);
    EXPECT_EQ(t.members[2], 7);
    EXPECT_EQ(doc().sides().getSide(0).funds, 0);
    // A weapon without strength per member has nothing to repair.
    gun.strengthPerMember = 0;
    doc().sides().getSide(0).funds = 1000;
    EXPECT_EQ(CountRepair(doc(), 0, 0, false), 0);
}

// A human side's troop is serviced only as the supply dialog answers; a
// computer side's gets everything it can pay for.
TEST_F(TurnPhaseSteps, TheSupplyDialogDecidesForAHumanSide)
{
    gun.members = 4;
    gun.strengthPerMember = 10;
    gun.unitPrice = 100;
    std::vector<SupplyRecord> asked;
    SetSupplyAsk([&](SupplyRecord& r) {
        asked.push_back(r);
        r.repairAnswer = 1; // repair, but no new members
    });
    for (int controller : {1, 2}) {
        doc().sides().getSide(0).inPlay = uint8_t(controller);
        auto& t = Put(0, 0, 1, 1);
        t.members = {4, 0, 0, 0};
        t.memberSlots = 4;
        doc().sides().getSide(0).funds = 10000;
        ServiceTroop(doc(), 0, 0, true, true);
        EXPECT_EQ(t.members[0], 10) << controller;
        EXPECT_EQ(t.CountMembers(), controller == 1 ? 1 : 4) << controller;
    }
    SetSupplyAsk(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].repair, 6);
    EXPECT_EQ(asked[0].replenish, 3);
    EXPECT_EQ(asked[0].fromCarrier, 0);
}

// With rule option 36 a carried aircraft is repaired by its supply carrier:
// no funds are paid, the carrier spends one unit of its supplies, and
// without supplies aboard (or without the option) nothing happens.
TEST_F(TurnPhaseSteps, ACarrierWithSuppliesRepairsItsAircraftForOneSupplyUnit)
{
    using namespace ov::model;
    WeaponInfoAddSkill_t carrier = gun;
    carrier.unitType = UNIT_CARRIER;
    carrier.layer = 4;
    carrier.slots[0].armsNumber = 1;
    carrier.entries[0].kind = ARMS_KIND_SUPPLY;
    carrier.sets[0].ammo[0] = 5;
    plane.unitType = UNIT_FIGHTER;
    plane.layer = 1;
    plane.members = 2;
    plane.strengthPerMember = 10;
    plane.unitPrice = 100;
    struct Case
    {
        int option36, supplies;
        int strengthAfter, suppliesAfter;
    } cases[] = {
        {1, 3, 10, 2}, // repaired in full, one unit spent
        {1, 0, 4, 0},  // nothing aboard to repair with
        {0, 3, 4, 3},  // the rule is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option36 * 10 + c.supplies);
        doc().turn().setRuleOption(kOption36Repair, c.option36);
        TroopRecord& ship = Put(0, 0, 2, 2, &carrier);
        ship.ammo[0] = uint8_t(c.supplies);
        TroopRecord& p = Put(0, 1, 2, 2, &plane);
        doc().setHexTroop(2, 2, plane.GetLayer(), 0, 0);
        p.members = {4, 10};
        p.flags |= TROOP_CARRIED;
        p.carrierIndex = 0;
        doc().sides().getSide(0).funds = 1000;
        SupplyCarriedTroop(doc(), 0, 1);
        EXPECT_EQ(p.members[0], c.strengthAfter);
        EXPECT_EQ(p.members[1], 10);
        EXPECT_EQ(ship.ammo[0], c.suppliesAfter);
        EXPECT_EQ(doc().sides().getSide(0).funds, 1000);
    }
}

} // namespace
} // namespace ov::rules
