// Ranking maps for bases to repair and hexes where a carried troop is set
// down, the transporter's use of the ride plan and the get-off search, and
// the searches that must tell this troop from another one or ask the
// carrier rather than the passenger, on small worlds built in code.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_defence.h"
#include "ai/behaviours_escort.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_supply.h"
#include "ai/rank_maps_targets.h"
#include "ai/ride_plan.h"
#include "ai/target_searches.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/deploy_search.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ov::ai::rank_targets {
namespace {

using namespace ov::model;
using namespace ov::rules;

constexpr int kPlains = 60, kMountains = 4, kTown = 33;
constexpr int kTracked = 3, kFoot = 14;

class RankTargets : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        Plains(12, 8);
        gun.unitType = 16;
        gun.sets[0].moveRange = 3;
        gun.sets[0].fuel = 100;
    }
    void Plains(int w, int h)
    {
        Map(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                doc().map().getHex(c, r).land = kPlains;
    }
    // A base on the land at the hex, owned by side owner1 - 1 (0 none),
    // standing at the given durability out of the land's full one.
    BaseRecord& AddBase(int col, int row, int land, int owner1, int count = -1)
    {
        const int n = BaseCount(doc());
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = Base(doc(), n);
        b = BaseRecord();
        b.land = uint16_t(land), b.owner1 = uint8_t(owner1), b.col = col, b.row = row;
        b.stateFlags = 1;
        b.landValue1 = uint8_t(Land(doc(), land).landValue1);
        b.count = uint8_t(count < 0 ? b.landValue1 : count);
        doc().map().getHex(col, row).land = uint8_t(land);
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
    // A full-strength troop of side 0..3 with the weapon and fuel 50.
    TroopRecord& With10(int side, int index, int col, int row, WeaponInfoAddSkill_t& w)
    {
        TroopRecord& t = Put(side, index, col, row, &w);
        t.fuel = 50;
        t.members = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
        return t;
    }
    // Moves a ground troop of side 0 to the hex.
    void Place(int index, int col, int row)
    {
        TroopRecord& t = Troop(doc(), 0, index);
        doc().setHexTroop(t.col, t.row, 3, 0, 0);
        t.col = uint8_t(col), t.row = uint8_t(row);
        doc().setHexTroop(col, row, 3, 1, index);
    }
    static bool Listed(const HexPositionList& l, int col, int row)
    {
        for (int i = 0; i < l.Count(); ++i)
            if (l.At(i).col == col && l.At(i).row == row)
                return true;
        return false;
    }
    static void ExpectAscending(const HexPositionList& l)
    {
        for (int i = 1; i < l.Count(); ++i)
            EXPECT_LE(l.At(i - 1).value, l.At(i).value) << "entry " << i;
    }
};

// ---- Set-down ranking map ----

TEST_F(RankTargets, SetDownHexesAreThePassengersCheapestFromTheGoalThatTheGivenWeaponMayEnter)
{
    // Mountains down column 5: infantry climbs them, a helicopter cannot set down there.
    for (int r = 0; r < 8; ++r)
        doc().map().getHex(5, r).land = kMountains;
    WeaponInfoAddSkill_t foot = gun, heli = gun;
    foot.moveType = kFoot;
    heli.layer = 2;
    heli.moveType = 1;
    heli.unitType = 13; // a transport helicopter
    ASSERT_EQ(heli.GetMoveClass(), 2);
    ASSERT_FALSE(Land(doc(), kMountains).flags & LAND_FLAG_HELI);
    ASSERT_TRUE(Land(doc(), kPlains).flags & LAND_FLAG_HELI);
    With10(0, 0, 1, 1, foot); // the passenger stands far from the goal: the map is built from the goal
    for (const WeaponInfoAddSkill_t* weapon : {&foot, &heli}) {
        KVORHexRangeRideTroopLandMap land(doc(), 0, 0, 4, 4, 3, weapon);
        land.run(4, 4, 3);
        const HexPositionList& l = land.getPositionList();
        ExpectAscending(l);
        ASSERT_GT(l.Count(), 0);
        EXPECT_EQ((std::array<int, 3>{l.At(0).col, l.At(0).row, l.At(0).value}),
                  (std::array<int, 3>{4, 4, 0}));
        // Every hex the passenger reaches from the goal within 3, less those the weapon may not enter.
        int expected = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 12; ++c)
                expected += land.map().getRouteCost(c, r, -1) >= 0 && (weapon == &foot || c != 5);
        EXPECT_EQ(l.Count(), expected);
        bool mountain = false;
        for (int i = 0; i < l.Count(); ++i) {
            mountain |= l.At(i).col == 5;
            EXPECT_LT(l.At(i).col, 6) << "beyond the mountains the budget is spent";
            EXPECT_EQ(l.At(i).value, land.map().getRouteCost(l.At(i).col, l.At(i).row, -1));
        }
        EXPECT_EQ(mountain, weapon == &foot);
    }
}

// ---- Repair ranking map ----

TEST_F(RankTargets, RepairTargetsRankOwnThenFriendlyThenUnownedBasesAndFarOnesLast)
{
    Ally(0, 2);
    const int full = Land(doc(), kTown).landValue1;
    ASSERT_GT(full, 1);
    TroopRecord& t = Troop10(0, 0, 1, 4);
    const int range = t.GetMoveRange(doc());
    ASSERT_EQ(range, 3);
    // (col, row, owner side + 1, durability, listed, extra value)
    struct Row
    {
        int col, row, owner1, count;
        bool listed;
        int extra;
    } rows[] = {
        {3, 4, 1, 1, true, 0},          // own, damaged
        {2, 2, 3, 1, true, 100},        // an ally's
        {2, 6, 0, 1, true, 200},        // unowned
        {4, 3, 2, 1, false, 0},         // the enemy's
        {4, 5, 1, full, false, 0},      // own, whole
        {9, 4, 1, 1, true, range + 300} // own, beyond the move range
    };
    for (const Row& r : rows)
        AddBase(r.col, r.row, kTown, r.owner1, r.count);
    MapSlot full_ = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeRepairTarget repair(doc(), 0, 0, 3 * range, full_.get());
    repair.runFromTroop();
    const HexPositionList& l = repair.getPositionList();
    ExpectAscending(l);
    std::vector<int> order;
    for (int i = 0; i < l.Count(); ++i)
        for (int k = 0; k < int(std::size(rows)); ++k)
            if (rows[k].col == l.At(i).col && rows[k].row == l.At(i).row)
                order.push_back(k);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 5}));
    for (int i = 0; i < l.Count(); ++i) {
        const Row& r = rows[order[size_t(i)]];
        const int64_t cost = full_->getRouteCost(r.col, r.row, -1);
        EXPECT_EQ(l.At(i).key, 0) << "no work hex for a troop that is not an engineer";
        if (cost <= range)
            EXPECT_EQ(l.At(i).value, cost + r.extra) << r.col << "," << r.row;
        else
            EXPECT_TRUE(l.At(i).value >= cost * 70 / 100 + r.extra && l.At(i).value <= cost + r.extra)
                << l.At(i).value;
    }
}

TEST_F(RankTargets, RepairInOwnHexModeTakesOthersBasesOnlyOnTheSidesGroundAndAnEngineerWorksFromBeside)
{
    Ally(0, 2);
    Troop10(0, 0, 1, 4);
    AddBase(3, 4, kTown, 1, 1); // own
    AddBase(2, 2, kTown, 3, 1); // an ally's, on the ally's ground
    AddBase(2, 6, kTown, 0, 1); // unowned, on our ground
    doc().map().getHex(2, 2).owner1 = 3;
    doc().map().getHex(2, 6).owner1 = 1;
    MapSlot map = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeRepairTarget own(doc(), 0, 0, 9, map.get());
    own.setOwnHexMode();
    own.runFromTroop();
    EXPECT_TRUE(Listed(own.getPositionList(), 3, 4));
    EXPECT_FALSE(Listed(own.getPositionList(), 2, 2));
    EXPECT_TRUE(Listed(own.getPositionList(), 2, 6));
    // An engineer repairs a base with a troop on it from the cheapest neighbour.
    gun.unitType = 33;
    Troop10(0, 1, 3, 4);
    map = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeRepairTarget engineer(doc(), 0, 0, 9, map.get());
    engineer.runFromTroop();
    const HexPositionList& l = engineer.getPositionList();
    ASSERT_TRUE(Listed(l, 3, 4));
    for (int i = 0; i < l.Count(); ++i)
        if (l.At(i).col == 3 && l.At(i).row == 4) {
            ASSERT_GT(l.At(i).key, 0);
            const HexPos work{int((l.At(i).key - 1) & 0xFF), int((l.At(i).key - 1) >> 8)};
            EXPECT_EQ(HexDistance(work, {3, 4}), 1);
            EXPECT_EQ(map->getRouteCost(work.col, work.row, -1), 1) << "the cheapest neighbour";
        }
}

// ---- This troop is not another troop ----

TEST_F(RankTargets, ACapitalDefenderAlreadyBesideTheCapitalKeepsItsHexAndAWatcherMayWatchFromItsOwn)
{
    // Side 0's capital is at (0, 4); the defender stands on ring 1.
    Troop10(0, 0, 1, 4);
    Troop10(0, 1, 1, 3); // another own troop on ring 1
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeMinMoveTarget near(doc(), *full, 0, 0);
    near.setMinRing(1);
    near.run(0, 4, 3);
    EXPECT_EQ((std::array<int, 2>{near.bestCol, near.bestRow}), (std::array<int, 2>{1, 4}));
    // Elsewhere the nearest free hex is taken, never the other troop's.
    Place(0, 3, 4);
    full = BuildFullMap(doc(), 0, 0, 50);
    KVORHexRangeMinMoveTarget moved(doc(), *full, 0, 0);
    moved.setMinRing(1);
    moved.run(0, 4, 3);
    EXPECT_EQ(HexDistance({moved.bestCol, moved.bestRow}, {0, 4}), 1);
    EXPECT_FALSE(moved.bestCol == 1 && moved.bestRow == 3);

    // A watcher beside an enemy base lists its own hex among the watch hexes.
    SetSideTargetSide(doc(), 0, 1);
    AddBase(6, 4, kTown, 2);
    TroopRecord& w = Troop10(0, 2, 5, 4);
    MapSlot wm = BuildFullMap(doc(), 0, 2, 50);
    KVORHexRankCautionBuild watch(doc(), 0, 2, 50, 0, -1, -1, wm.get());
    ASSERT_GT(watch.runAroundBase(), 0);
    EXPECT_TRUE(Listed(watch.getPositionList(), w.col, w.row));
    EXPECT_FALSE(Listed(watch.getPositionList(), 1, 3)) << "another troop's hex";
}

// ---- The supply point search asks the carrier ----

TEST_F(RankTargets, AnAircraftFindsASupplyingCarrierOnAHexItCanBoard)
{
    doc().turn().setRuleOption(kOption28Stacking, 1); // one troop per layer on a hex
    WeaponInfoAddSkill_t heli = gun, carrier = gun;
    heli.layer = 2;
    heli.moveType = 1;
    heli.carrierClass = 0x0100; // boards anywhere
    carrier.cargoMask[0] = 0x0100;
    carrier.cargoCapacity[0] = 10;
    carrier.slots[1].armsNumber = 2;
    carrier.entries[1].kind = ARMS_KIND_SUPPLY;
    With10(0, 0, 2, 4, heli);
    TroopRecord& c = With10(0, 1, 4, 4, carrier);
    c.ammo[1] = 5;
    auto search = [&](int& col, int& kind, int& supplier) {
        MapSlot map = BuildFullMap(doc(), 0, 0, 50);
        KVORHexRangefromSupplyMap s(doc(), 0, 0, *map, 1000, 2);
        s.setNeighbourMode(false);
        s.run(2, 4, 6);
        int row = 0;
        s.getResult(col, row, kind, supplier);
    };
    int col = -1, kind = -1, supplier = 0;
    search(col, kind, supplier);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(kind, KVORHexRangefromSupplyMap::SUPPLIER_ON_HEX);
    EXPECT_EQ(supplier, 0 | (1 << 16));
    // Without room aboard (or without supplies) it is no supplier.
    carrier.cargoCapacity[0] = 5;
    search(col, kind, supplier);
    EXPECT_EQ(col, -1);
    carrier.cargoCapacity[0] = 10;
    c.ammo[1] = 0;
    search(col, kind, supplier);
    EXPECT_EQ(col, -1);
}

// ---- Transport pairs ----

class RideWorld : public RankTargets
{
protected:
    void SetUp() override
    {
        RankTargets::SetUp();
        // Infantry that may occupy, and a tracked carrier with one compartment for it.
        infantry = gun, apc = gun;
        infantry.unitType = UNIT_INFANTRY, infantry.flags = 0x80, infantry.moveType = kFoot;
        infantry.carrierClass = apc.cargoMask[0] = 0x0010;
        apc.unitType = 18, apc.moveType = kTracked, apc.sets[0].moveRange = 5, apc.cargoCapacity[0] = 10;
    }
    // Passenger (side 0) boards the carrier (side 0) where the carrier stands.
    void Aboard(int carrierIndex, int passengerIndex)
    {
        TroopRecord& carrier = Troop(doc(), 0, carrierIndex);
        TroopRecord& passenger = Troop(doc(), 0, passengerIndex);
        ASSERT_TRUE(carrier.LoadTroop(doc(), 0, passengerIndex, 0));
        doc().setHexTroop(passenger.col, passenger.row, 3, 0, 0);
        passenger.flags |= TROOP_CARRIED;
        passenger.carrierIndex = uint16_t(carrierIndex);
        passenger.col = carrier.col, passenger.row = carrier.row;
        doc().setHexTroop(carrier.col, carrier.row, 3, 1, carrierIndex);
    }
    WeaponInfoAddSkill_t infantry, apc;
};

TEST_F(RideWorld, AnOccupierKeepsItsRideOnlyWhileTheTransporterHasAFreeCompartment)
{
    TroopRecord& inf = With10(0, 0, 2, 4, infantry);
    With10(0, 1, 4, 4, apc);
    SetThinkTask(inf, 4, 4, 4, 1, 0, 0);
    EXPECT_TRUE(Keeps<KVORThinkTroop_Occupy>(0));
    // Another infantry takes the only compartment.
    With10(0, 2, 4, 4, infantry);
    Aboard(1, 2);
    EXPECT_FALSE(Keeps<KVORThinkTroop_Occupy>(0));
}

TEST_F(RideWorld, ATransporterFetchesItsPassengerAtThePickupHexOfTheRidePlanAndDropsItAtTheGetOffHex)
{
    Plains(24, 8);
    SetSideCapitalHex(doc(), 1, 23, 4);
    const int base = BaseCount(doc());
    AddBase(20, 4, kTown, 0);
    TroopRecord& truck = With10(0, 0, 1, 4, apc);
    TroopRecord& inf = With10(0, 1, 8, 4, infantry);
    Troop10(1, 0, 23, 7);
    SetAssignedBase(inf, base + 1);
    SetThinkTask(truck, 5, 0, 0, 1);
    HexPos pickup, getoff;
    {
        MapSlot own = BuildFullMap(doc(), 0, 1, inf.fuel), transport = BuildFullMap(doc(), 0, 0, truck.fuel);
        const RidePlan plan = MakeRidePlan(doc(), 0, 1, 0, base, *own, *transport);
        pickup = plan.pickupHex(), getoff = plan.getoffHex();
    }
    ASSERT_GE(pickup.col, 0);
    // Meeting half-way beats driving up beside the passenger.
    EXPECT_GT(HexDistance(pickup, {8, 4}), 1);
    Run<KVORThinkTroop_SupportInf>(0);
    EXPECT_EQ((std::array<int, 2>{truck.col, truck.row}), (std::array<int, 2>{pickup.col, pickup.row}))
        << All();

    // Aboard, it is carried to the get-off hex, not onto the base.
    truck.flags &= uint16_t(~TROOP_ACTED);
    Place(0, 15, 4);
    Aboard(0, 1);
    {
        MapSlot own = BuildFullMap(doc(), 0, 1, inf.fuel), transport = BuildFullMap(doc(), 0, 0, truck.fuel);
        const RidePlan plan = MakeRidePlan(doc(), 0, 1, 0, base, *own, *transport);
        EXPECT_LT(plan.pickupHex().col, 0);
        getoff = plan.getoffHex();
    }
    ASSERT_GE(getoff.col, 0);
    Run<KVORThinkTroop_SupportInf>(0);
    EXPECT_EQ((std::array<int, 2>{truck.col, truck.row}), (std::array<int, 2>{getoff.col, getoff.row}))
        << All();
    EXPECT_EQ(HexDistance(getoff, {20, 4}), 1);
    EXPECT_TRUE(truck.IsCarrying(doc(), 0, 1, true, 0));
}

TEST_F(RideWorld, TheLandingPointIsTheGetOffHexNearTheNearestBaseWithFuelLeftToComeBack)
{
    Plains(24, 8);
    SetSideCapitalHex(doc(), 1, 23, 4);
    AddBase(1, 1, 31, 1); // our supply base
    TroopRecord& truck = With10(0, 0, 2, 4, apc);
    truck.fuel = 100;
    TroopRecord& inf = With10(0, 1, 2, 5, infantry);
    Aboard(0, 1);
    Troop10(1, 0, 23, 7);
    auto landing = [&]() {
        HexPos hex{-1, -1};
        With<KVORThinkTroop_SupportInf>(0, [&](KVORThinkTroop_SupportInf& b) {
            hex = b.findLandingPoint(1);
            return true;
        });
        return hex;
    };
    // A free town the transporter may enter itself is left to it.
    const int freeTown = BaseCount(doc());
    AddBase(13, 4, kTown, 0);
    ASSERT_TRUE(LandAdmits(doc(), freeTown, apc.GetMoveClass()));
    EXPECT_LT(landing().col, 0);
    // An enemy town: put down on the near side, the fewest turns for both legs.
    Base(doc(), freeTown).owner1 = 2;
    const HexPos hex = landing();
    ASSERT_GE(hex.col, 0);
    EXPECT_EQ(HexDistance(hex, {13, 4}), 1);
    EXPECT_EQ(HexDistance(hex, {2, 4}), HexDistance({13, 4}, {2, 4}) - 1);
    const ThinkTask k = GetThinkTask(inf);
    EXPECT_EQ((std::array<int, 3>{k.task, k.key, k.e}), (std::array<int, 3>{4, 0, freeTown + 1}));
    // Not with less than half a tank left afterwards, nor without a base to come back to.
    truck.fuel = 60;
    EXPECT_LT(landing().col, 0);
    truck.fuel = 100;
    Base(doc(), 0).owner1 = 2;
    EXPECT_LT(landing().col, 0);
}

} // namespace
} // namespace ov::ai::rank_targets
