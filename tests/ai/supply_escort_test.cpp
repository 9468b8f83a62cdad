// Supply, refill, accompanying, transport pairing and escort behaviours on
// small worlds built in code: who goes to a base or a supplier and when, who
// accompanies whom (never a third), how a transporter pairs with an occupier
// and carries it, and how an escort waits for its charge.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_escort.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_supply.h"
#include "ai/loadout_plan.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

class SupplyWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        gun.sets[0].moveRange = 3;
        gun.sets[0].fuel = 100;
        gun.sets[0].ammo[0] = 5;
        plane = gun;
        plane.layer = 2;
        plane.unitType = UNIT_FIGHTER;
        plane.sets[0].moveRange = 4;
    }
    // The first land of the demo table whose mask n has the bit and that has
    // occupant slots; -1 none.
    int LandWithMask(int mask, int bit) const
    {
        for (int l = 0; l < doc().tables().getLandCount(); ++l) {
            const LandRecord& land = doc().tables().getLandInfo(l);
            if (((land.layerMask[mask] >> bit) & 1) && land.landValue4 > 0)
                return l;
        }
        return -1;
    }
    // Bases (col, row, owner side + 1) on the land, operational, numbered in order.
    void Bases(int land, std::vector<std::array<int, 3>> list)
    {
        doc().bases().setBaseCount(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            BaseRecord& b = doc().bases().getBase(int(i));
            b = BaseRecord();
            b.land = uint16_t(land);
            b.stateFlags = 1;
            b.owner1 = uint8_t(list[i][2]);
            b.col = uint8_t(list[i][0]), b.row = uint8_t(list[i][1]);
            doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
        }
    }
    int64_t CostTo(int troop, int col, int row)
    {
        MapSlot full = BuildFullMap(doc(), 0, troop, TroopFuel(doc(), 0, troop));
        return full->getRouteCost(col, row, -1);
    }
    static int Distance(const TroopRecord& t, int col, int row)
    {
        return HexDistance({t.col, t.row}, {col, row});
    }
    WeaponInfoAddSkill_t plane, other;
};

TEST(SupplyTrip, TheFuelTestCountsTwoAndAHalfMovesAndHalfTheSuppliersMoveInIntegerSteps)
{
    struct Case
    {
        int64_t cost;
        int range, supplierRange, fuel;
        bool due;
    } cases[] = {
        {10, 4, 0, 20, true},  // 10 + 10 covers 20
        {10, 4, 0, 21, false}, // plenty of fuel: no turning back
        {5, 4, 6, 18, true},   // 5 + 10 + 3
        {5, 4, 7, 19, false},  // half of 7 is 3
        {0, 5, 0, 12, true},   // 5 x 5 / 2 = 12
        {0, 5, 0, 13, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSupplyTripDue(c.cost, c.range, c.supplierRange, c.fuel), c.due)
            << c.cost << " " << c.range << " " << c.supplierRange << " " << c.fuel;
}

TEST_F(SupplyWorld, ASeaTroopWithOneEmptySlotResuppliesOnlyBelowFortyPercentRoundedUp)
{
    WeaponInfoAddSkill_t ship = gun;
    ship.layer = 4;
    for (int s = 0; s < 3; ++s)
        ship.sets[0].ammo[s] = 10;
    struct Case
    {
        std::array<uint8_t, 3> ammo;
        bool needs;
    } cases[] = {
        {{0, 10, 2}, false},                    // 12 of 30: exactly 40 %
        {{0, 10, 1}, true},                     // 11 of 30
        {{0, 0, 10}, true},                     // two slots empty
        {{5, 5, 5}, false},  {{3, 3, 5}, true}, // no slot empty, but below 40 %
    };
    TroopRecord& t = Troop10(0, 0, 4, 4);
    t.weapon = &ship;
    for (const Case& c : cases) {
        t.ammo = {c.ammo[0], c.ammo[1], c.ammo[2], 0, 0};
        EXPECT_EQ(With<KVORThinkTroop_Supply>(0, [](KVORThinkTroop_Supply& b) { return b.needsAmmo(); }),
                  c.needs)
            << int(c.ammo[0]) << "," << int(c.ammo[1]) << "," << int(c.ammo[2]);
    }
    // A land troop needs ammunition when its main slot is empty.
    t.weapon = &gun;
    t.ammo = {0, 0, 0, 0, 0};
    EXPECT_TRUE(With<KVORThinkTroop_Supply>(0, [](KVORThinkTroop_Supply& b) { return b.needsAmmo(); }));
    t.ammo[0] = 1;
    EXPECT_FALSE(With<KVORThinkTroop_Supply>(0, [](KVORThinkTroop_Supply& b) { return b.needsAmmo(); }));
}

TEST_F(SupplyWorld, ALowFuelAircraftTakesTaskEightToASupplyingBaseAndOneWithPlentyOfFuelDoesNot)
{
    const int land = LandWithMask(0, plane.GetMoveClass());
    ASSERT_GE(land, 0);
    Bases(land, {{9, 4, 1}});
    TroopRecord& t = Troop10(0, 0, 2, 4);
    t.weapon = &plane;
    Troop10(1, 0, 11, 0);
    const int64_t cost = CostTo(0, 9, 4);
    ASSERT_GT(cost, 0);
    // cost + 2.5 moves covers the fuel: the trip is due.
    t.fuel = uint16_t(cost + 10);
    ASSERT_TRUE(Plan<KVORThinkTroop_Supply>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 8);
    EXPECT_EQ(k.key, 0);
    EXPECT_EQ(k.a * 100 + k.b, 904);
    // Below half its capacity with the base able to supply it, the task is kept.
    EXPECT_TRUE(Keeps<KVORThinkTroop_Supply>(0));
    // One more unit of fuel and it flies on.
    SetThinkTask(t, 0);
    t.fuel = uint16_t(cost + 11);
    EXPECT_FALSE(Plan<KVORThinkTroop_Supply>(0));
    EXPECT_EQ(GetThinkTask(t).task, 0);
    // A base of another side supplies nothing.
    Base(doc(), 0).owner1 = 2;
    t.fuel = uint16_t(cost + 1);
    EXPECT_FALSE(Plan<KVORThinkTroop_Supply>(0));
    // Back in own hands: the run heads for the base.
    Base(doc(), 0).owner1 = 1;
    Run<KVORThinkTroop_Supply>(0);
    EXPECT_LT(Distance(t, 9, 4), 7) << All();
}

TEST_F(SupplyWorld, ATroopOutOfAmmunitionWithAHomeCarrierGoesBackToIt)
{
    WeaponInfoAddSkill_t carrier = gun;
    carrier.unitType = UNIT_CARRIER;
    carrier.slots[1].armsNumber = 1;
    carrier.entries[1].kind = ARMS_KIND_SUPPLY;
    carrier.sets[0].ammo[1] = 5;
    carrier.cargoMask[0] = 0x0001;
    carrier.cargoCapacity[0] = 10;
    plane.carrierClass = 0x0001;
    TroopRecord& c = Troop10(0, 1, 7, 4);
    c.weapon = &carrier;
    c.ammo = {5, 5, 0, 0, 0};
    TroopRecord& t = Troop10(0, 0, 3, 4);
    t.weapon = &plane;
    t.SetOriginCarrier(1);
    t.ammo = {0, 0, 0, 0, 0};
    ASSERT_TRUE(Plan<KVORThinkTroop_Supply>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 30);
    EXPECT_EQ(k.key, 0);
    EXPECT_EQ(k.d, 1);
    EXPECT_EQ(k.e, 2);
    EXPECT_TRUE(Keeps<KVORThinkTroop_Supply>(0));
    // With its ammunition back and fuel to spare, the home carrier's answer is no plan.
    SetThinkTask(t, 0);
    t.ammo[0] = 5;
    EXPECT_FALSE(Plan<KVORThinkTroop_Supply>(0));
}

TEST_F(SupplyWorld, ATroopBelowHalfStrengthWithFundsTakesTaskEighteenToABase)
{
    const int land = LandWithMask(2, gun.GetMoveClass());
    ASSERT_GE(land, 0);
    Bases(land, {{10, 6, 0}, {8, 4, 1}});
    doc().turn().setRuleOption(kOption35Replenishment, 1);
    Troop10(1, 0, 11, 0);
    struct Case
    {
        int weaponMembers, members, funds;
        bool plan;
    } cases[] = {
        {10, 4, 100000, true},
        {10, 5, 100000, false}, // half strength is not below half
        {10, 4, 0, false},      // nothing to pay with
        {0, 4, 100000, false},  // a weapon without members never needs a fill
    };
    for (const Case& c : cases) {
        gun.members = uint8_t(c.weaponMembers);
        gun.unitPrice = 10;
        doc().sides().getSide(0).funds = c.funds;
        TroopRecord& t = Troop10(0, 0, 2, 4);
        t.memberSlots = 10;
        for (int m = c.members; m < 10; ++m)
            t.members[size_t(m)] = 0;
        EXPECT_EQ(Plan<KVORThinkTroop_Fill>(0), c.plan)
            << c.weaponMembers << " " << c.members << " " << c.funds;
        if (c.plan) {
            ThinkTask k = GetThinkTask(t);
            EXPECT_EQ(k.task, 18);
            EXPECT_EQ(k.key, 2); // the own base, not the unowned one
            EXPECT_EQ(k.a * 100 + k.b, 804);
            Run<KVORThinkTroop_Fill>(0);
            EXPECT_LT(Distance(t, 8, 4), 6) << All();
        }
        doc().setHexTroop(t.col, t.row, 3, 0, 0);
    }
}

TEST_F(SupplyWorld, ASupportTroopJoinsTheNearestTankButNeverAsAThird)
{
    other = gun;
    other.unitType = UNIT_MAIN_TANK;
    gun.unitType = UNIT_SUPPLY_TRUCK;
    doc().sides().setTroopArray(0, 6);
    TroopRecord& a = Troop10(0, 0, 1, 4);
    Troop10(0, 1, 5, 4).weapon = &other;
    Troop10(0, 2, 9, 1).weapon = &other;
    Troop10(0, 3, 6, 6);
    Troop10(0, 4, 6, 2);
    Troop10(1, 0, 11, 7);
    ASSERT_TRUE(Plan<KVORThinkTroop_BeProvideLand>(0));
    EXPECT_EQ(GetThinkTask(a).task, 16);
    EXPECT_EQ(GetThinkTask(a).key, 1);
    // The near tank has two companions already: the far one is joined.
    SetThinkTask(Troop(doc(), 0, 3), 16, 0, 0, 1);
    SetThinkTask(Troop(doc(), 0, 4), 16, 0, 0, 1);
    EXPECT_FALSE(Keeps<KVORThinkTroop_BeProvideLand>(0));
    ASSERT_TRUE(Plan<KVORThinkTroop_BeProvideLand>(0));
    EXPECT_EQ(GetThinkTask(a).key, 2);
    // Air support only for aircraft; only for a troop that is not carried.
    EXPECT_FALSE(Plan<KVORThinkTroop_BeProvideAir>(0));
    Troop(doc(), 0, 2).weapon = &plane;
    a.flags |= TROOP_CARRIED;
    EXPECT_FALSE(Plan<KVORThinkTroop_BeProvideAir>(0));
    a.flags &= uint16_t(~TROOP_CARRIED);
    EXPECT_TRUE(Plan<KVORThinkTroop_BeProvideAir>(0));
    // A ground companion keeps within two hexes of its troop.
    Troop(doc(), 0, 2).weapon = &other;
    SetThinkTask(a, 16, 0, 0, 1);
    SetThinkTask(Troop(doc(), 0, 4), 0);
    Run<KVORThinkTroop_BeProvideLand>(0);
    EXPECT_LE(Distance(a, 5, 4), 2) << All();
}

TEST_F(SupplyWorld, TheLoadoutPlanKeepsTheSetThatFightsTheTargetSidesTroops)
{
    SetSideTargetSide(doc(), 0, 1);
    WeaponInfoAddSkill_t two = gun;
    two.slots[1].armsNumber = 1;
    two.entries[1] = two.entries[0];
    two.entries[1].attack[3] = 0;
    two.entries[1].attack[1] = 10;
    two.sets[1] = two.sets[0];
    two.sets[1].ammo[0] = 0;
    two.sets[1].ammo[1] = 5;
    TroopRecord& t = Troop10(0, 0, 2, 4);
    t.weapon = &two;
    ASSERT_TRUE(two.HasSeveralLoadoutSets());
    EXPECT_EQ(SetBestLayer(doc(), two, 0), 3);
    EXPECT_EQ(SetBestLayer(doc(), two, 1), 1);
    // The target side fields aircraft only: the anti-air set is wanted.
    Troop10(1, 0, 11, 4).weapon = &plane;
    plane.layer = 1;
    {
        KVORLoadoutPlan p(doc(), 0, 0, -1);
        EXPECT_EQ(p.chooseSet(), 1);
        EXPECT_FALSE(p.isCurrentSetPreferred());
        KVORLoadoutPlan none(doc(), 0, 0, 0);
        EXPECT_EQ(none.chooseSet(), -1);
    }
    EXPECT_TRUE(With<KVORThinkTroop_Supply>(0, [](KVORThinkTroop_Supply& b) { return b.needsAmmo(); }));
    // With a ground troop among them the current set is kept.
    Troop10(1, 1, 11, 6);
    KVORLoadoutPlan p(doc(), 0, 0, -1);
    EXPECT_EQ(p.chooseSet(), -1);
    EXPECT_TRUE(p.isCurrentSetPreferred());
}

class EscortWorld : public SupplyWorld
{
protected:
    void SetUp() override
    {
        SupplyWorld::SetUp();
        infantry = gun;
        infantry.unitType = UNIT_INFANTRY;
        infantry.flags = 0x80;
        infantry.carrierClass = 0x0010;
        apc = gun;
        apc.unitType = 22;
        apc.sets[0].moveRange = 5;
        apc.cargoMask[0] = 0x0010;
        apc.cargoCapacity[0] = 10;
    }
    WeaponInfoAddSkill_t infantry, apc;
};

TEST_F(EscortWorld, AnApcPairsWithTheNearestFreeInfantryAndCarriesIt)
{
    Bases(31, {{10, 1, 0}});
    TroopRecord& truck = Troop10(0, 0, 1, 4);
    truck.weapon = &apc;
    TroopRecord& inf = Troop10(0, 1, 4, 4);
    inf.weapon = &infantry;
    Troop10(0, 2, 8, 6).weapon = &infantry;
    Troop10(1, 0, 11, 7);
    ASSERT_TRUE(Plan<KVORThinkTroop_SupportInf>(0));
    EXPECT_EQ(GetThinkTask(truck).task, 5);
    EXPECT_EQ(GetThinkTask(truck).key, 1);
    EXPECT_TRUE(Keeps<KVORThinkTroop_SupportInf>(0));
    // An occupier never transports; a paired infantry is not taken twice.
    EXPECT_FALSE(Plan<KVORThinkTroop_SupportInf>(1));
    // Code 5 keeps the pairing and does not move.
    Run<KVORThinkTroop_SupportInfNoMove>(0);
    EXPECT_EQ(int(truck.col) * 100 + truck.row, 104);
    EXPECT_FALSE(truck.HasActed());
    // Code 4 drives next to its passenger.
    Run<KVORThinkTroop_SupportInf>(0);
    EXPECT_EQ(Distance(truck, 4, 4), 1) << All();
    // The passenger boards (task 4 on the transporter) and is carried to its base.
    truck.flags &= uint16_t(~TROOP_ACTED);
    SetThinkTask(inf, 4, truck.col, truck.row, 0, 0, 1);
    With<KVORThinkTroop_Occupy>(1, [](KVORThinkTroop_Occupy& b) {
        b.carryOut();
        return true;
    });
    ASSERT_TRUE(truck.IsCarrying(doc(), 0, 1, true, 0)) << All();
    const int before = Distance(truck, 10, 1);
    Run<KVORThinkTroop_SupportInf>(0);
    EXPECT_LT(Distance(truck, 10, 1), before) << All();
    EXPECT_TRUE(truck.IsCarrying(doc(), 0, 1, true, 0));
}

TEST_F(EscortWorld, AShipEscortTakesTaskFourteenAndWaitsWhileItsChargeHasNotMoved)
{
    WeaponInfoAddSkill_t carrier = gun, destroyer = gun;
    carrier.unitType = UNIT_CARRIER;
    carrier.layer = 4;
    destroyer.unitType = UNIT_DESTROYER;
    destroyer.layer = 4;
    destroyer.entries[0].attack[3] = 0; // nothing to fire at on the way
    TroopRecord& e = Troop10(0, 0, 2, 4);
    e.weapon = &destroyer;
    TroopRecord& c = Troop10(0, 1, 6, 4);
    c.weapon = &carrier;
    Troop10(0, 2, 2, 6).weapon = &destroyer;
    Troop10(1, 0, 11, 7);
    ASSERT_TRUE(Plan<KVORThinkTroop_GuradShip>(0));
    EXPECT_EQ(GetThinkTask(e).task, 14);
    EXPECT_EQ(GetThinkTask(e).key, 1);
    // One escort of a unit type per charge.
    EXPECT_FALSE(Plan<KVORThinkTroop_GuradShip>(2));
    // The charge has not acted: the escort ends its row without moving.
    EXPECT_TRUE(Run<KVORThinkTroop_GuradShip>(0));
    EXPECT_EQ(int(e.col) * 100 + e.row, 204);
    EXPECT_FALSE(e.HasActed());
    // Once it has, the escort closes up.
    c.flags |= TROOP_ACTED;
    Run<KVORThinkTroop_GuradShip>(0);
    EXPECT_TRUE(e.HasActed());
    EXPECT_LE(Distance(e, 6, 4), 3) << All();
}

TEST_F(EscortWorld, AHelicopterEscortsHelicoptersOnly)
{
    WeaponInfoAddSkill_t heli = plane, lift = plane, transport = plane;
    heli.unitType = UNIT_ATTACK_HELI; // move class 2
    lift.unitType = UNIT_TRANSPORT_HELI;
    transport.unitType = 10; // a transport aircraft, move class 0
    transport.layer = 1;
    TroopRecord& h = Troop10(0, 0, 2, 4);
    h.weapon = &heli;
    TroopRecord& t = Troop10(0, 1, 4, 4);
    t.weapon = &transport;
    t.flags |= TROOP_CARRIES;
    Troop10(1, 0, 11, 7);
    EXPECT_FALSE(Plan<KVORThinkTroop_GuradAir>(0));
    // A fighter escorts the transport aircraft.
    h.weapon = &plane;
    ASSERT_TRUE(Plan<KVORThinkTroop_GuradAir>(0));
    EXPECT_EQ(GetThinkTask(h).task, 15);
    EXPECT_EQ(GetThinkTask(h).key, 1);
    // The helicopter takes a loaded transport helicopter; an empty one is no charge.
    h.weapon = &heli;
    SetThinkTask(h, 0);
    t.weapon = &lift;
    ASSERT_TRUE(Plan<KVORThinkTroop_GuradAir>(0));
    EXPECT_EQ(GetThinkTask(h).key, 1);
    t.flags &= uint16_t(~TROOP_CARRIES);
    EXPECT_FALSE(Keeps<KVORThinkTroop_GuradAir>(0));
}

} // namespace
} // namespace ov::ai
