// Loading and boarding tests of troops: who may board whom, where, and what
// a carrier gives the troops it carries.
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

using namespace ov::model;
using namespace ov::model::test;

namespace {

constexpr int kApc = 20;              // a ground unit type the rules do not name
constexpr uint16_t kHeliClass = 0x40; // one of the classes that board anywhere
constexpr uint16_t kTankClass = 0x8;

// Carrier troop 0 and passenger troop 1 of side 0 on hex (2, 2).
struct LoadCase
{
    const char* name;
    int carrierUnit, carrierLayer;
    uint16_t passengerClass;
    int land;
    int carrierMembers, passengerMembers;
    bool reserve, option34;
    // canLoadDirect is also the expected answer of CanLoadAnywhere, because nothing is aboard the
    // carrier that could take the passenger instead.
    bool canLoad, canLoadDirect;
};

TEST(TroopLoading, LoadingChecksOfACarrier)
{
    const LoadCase cases[] = {
        {"infantry onto a ground carrier", kApc, 3, kInfantryLoadClass, TroopWorld::kOpen, 4, 4, false, false,
         true, true},
        {"a reserve carrier takes nobody", kApc, 3, kInfantryLoadClass, TroopWorld::kOpen, 4, 4, true, false,
         false, false},
        {"no compartment for the class", kApc, 3, kTankClass, TroopWorld::kOpen, 4, 4, false, false, false,
         false},
        {"too many members for the compartment", kApc, 3, kInfantryLoadClass, TroopWorld::kOpen, 4, 10, false,
         false, false, false},
        {"a transport helicopter cannot set down on open ground", UNIT_TRANSPORT_HELI, 2, kInfantryLoadClass,
         TroopWorld::kOpen, 4, 4, false, false, false, false},
        {"a transport helicopter on an airfield", UNIT_TRANSPORT_HELI, 2, kInfantryLoadClass,
         TroopWorld::kAirfield, 4, 4, false, false, true, true},
        {"a helicopter boards whatever the hex", UNIT_DESTROYER, 4, kHeliClass, TroopWorld::kOpen, 4, 4,
         false, false, true, true},
        {"a landing ship takes troops on any hex", UNIT_LANDING_SHIP, 4, kInfantryLoadClass,
         TroopWorld::kOpen, 4, 4, false, false, true, true},
        {"a ship that cannot stand on open ground", UNIT_TRANSPORT_SHIP, 4, kInfantryLoadClass,
         TroopWorld::kOpen, 4, 4, false, false, false, false},
        {"option 34: a weaker carrier refuses", kApc, 3, kInfantryLoadClass, TroopWorld::kOpen, 1, 4, false,
         true, false, false},
        {"option 34: an equal carrier accepts", kApc, 3, kInfantryLoadClass, TroopWorld::kOpen, 4, 4, false,
         true, true, true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps flags, rule options and the land of the hex from
        // leaking into the next one.
        TroopWorld w;
        w.doc->turn().setRuleOption(ov::model::kOption34CarriedLimit, c.option34);
        w.doc->map().getHex(2, 2).land = uint8_t(c.land);
        WeaponInfoAddSkill_t& cw = w.Weapon(c.carrierUnit, c.carrierLayer);
        // Compartment 0 takes infantry and helicopters up to 4 members. The class 0x8 shares no
        // bit with this mask and is refused, and 10 infantry members are too many where 4 fit.
        cw.cargoMask[0] = kInfantryLoadClass | kHeliClass;
        cw.cargoCapacity[0] = 4;
        WeaponInfoAddSkill_t& pw = w.Weapon(UNIT_INFANTRY, 3, 10);
        pw.carrierClass = c.passengerClass;
        TroopRecord& carrier = w.Troop(0, 0, cw, 2, 2, c.carrierMembers);
        w.Troop(0, 1, pw, 2, 2, c.passengerMembers);
        if (c.reserve)
            carrier.flags |= TROOP_RESERVE;
        // The first pair of numbers after the document names the passenger and the second the
        // carrier itself, each as side and troop index. The carrier has to be told its own place.
        EXPECT_EQ(carrier.CanLoadTroop(*w.doc, 0, 1, 0, 0, -1, -1, false), c.canLoad);
        EXPECT_EQ(carrier.CanLoadDirect(*w.doc, 0, 1, 0, 0), c.canLoadDirect);
        EXPECT_EQ(carrier.CanLoadAnywhere(*w.doc, 0, 1, 0, 0, -1, -1), c.canLoadDirect);
    }
}

TEST(TroopLoading, NoCargoLoopsAndATreeOfAtMost35)
{
    TroopWorld w;
    WeaponInfoAddSkill_t& cw = w.Weapon(kApc);
    cw.carrierClass = kInfantryLoadClass;
    // Each compartment accepts the carrier's own class with room to spare, so a refusal below
    // comes from the loop check and not from class or space.
    for (int k = 0; k < kCargoCompartments; ++k) {
        cw.cargoMask[k] = kInfantryLoadClass;
        cw.cargoCapacity[k] = 10;
    }
    TroopRecord& a = w.Troop(0, 0, cw, 1, 1, 4);
    TroopRecord& b = w.Troop(0, 1, cw, 1, 1, 4);
    EXPECT_FALSE(a.CanLoadTroop(*w.doc, 0, 0, 0, 0, -1, -1, false)); // itself
    ASSERT_TRUE(w.Board(0, 0, 1));                                   // a carries b
    EXPECT_FALSE(b.CanLoadTroop(*w.doc, 0, 0, 0, 1, -1, -1, false)); // b cannot take its own carrier
    EXPECT_FALSE(b.CanLoadDirect(*w.doc, 0, 0, 0, 1));
    EXPECT_TRUE(a.CanLoadDirect(*w.doc, 0, 1, 0, 0)); // already aboard: no new room needed

    EXPECT_TRUE(b.CanFitLoad(*w.doc, 0, 0, 0)); // already at depth: always fits

    // A tree of 35 troops at most: troop 0 carries 1-8, troops 1-4 carry the next ones.
    w.doc->sides().setTroopArray(0, 40);
    // Cargo entries hold the troop index plus one, which leaves 0 for an empty place: carry(4, 33,
    // 2) writes 34 and 35 for troops 33 and 34. The troop is fetched by index here; the references
    // a and b are not used after the array is set up again.
    auto carry = [&](int carrier, int first, int count) {
        for (int k = 0; k < count; ++k)
            w.doc->sides().getTroop(0, carrier).cargo[k] = uint16_t(first + k + 1);
    };
    carry(0, 1, 8);
    carry(1, 9, 8);
    carry(2, 17, 8);
    carry(3, 25, 8);
    carry(4, 33, 2);
    const TroopRecord& empty = w.doc->sides().getTroop(0, 39);
    // The count goes through all levels but leaves out troop 0 itself: 8 direct passengers, then 8
    // + 8 + 8 + 2 below them make 34.
    EXPECT_EQ(w.doc->sides().getTroop(0, 0).CountCarriedDeep(*w.doc, 0), 34);
    // The sum is what the new carrier already holds, what the passenger carries, and the passenger
    // itself. The carrier is not counted, so 35 is still allowed and one more troop under troop 4
    // tips it over.
    EXPECT_TRUE(empty.CanFitLoad(*w.doc, 0, 0, 0)); // 0 + 34 + 1
    carry(4, 33, 3);
    EXPECT_FALSE(empty.CanFitLoad(*w.doc, 0, 0, 0)); // 36
}

TEST(TroopLoading, NestedCarriersListEveryTargetThatFits)
{
    TroopWorld w;
    w.doc->map().getHex(3, 3).land = TroopWorld::kPort;
    WeaponInfoAddSkill_t& ship = w.Weapon(UNIT_LANDING_SHIP, 4);
    ship.cargoMask[0] = kTankClass; // the ship takes vehicles only
    ship.cargoCapacity[0] = 10;
    WeaponInfoAddSkill_t& truck = w.Weapon(kApc);
    // The truck is the link between the two: it boards as a vehicle and has a compartment for
    // infantry, which the ship lacks.
    truck.carrierClass = kTankClass;
    truck.cargoMask[0] = kInfantryLoadClass;
    truck.cargoCapacity[0] = 10;
    WeaponInfoAddSkill_t& inf = w.Weapon(UNIT_INFANTRY);
    inf.carrierClass = kInfantryLoadClass;
    TroopRecord& s = w.Troop(0, 0, ship, 3, 3, 2);
    w.Troop(0, 1, truck, 3, 3, 2);
    w.Troop(0, 2, inf, 3, 3, 4);
    // Board takes the side, then the carrier, then the passenger, so the truck is now on the ship.
    ASSERT_TRUE(w.Board(0, 0, 1));

    EXPECT_FALSE(s.CanLoadDirect(*w.doc, 0, 2, 0, 0));
    EXPECT_TRUE(s.CanLoadAnywhere(*w.doc, 0, 2, 0, 0, -1, -1)); // through the truck aboard
    // The last pair is the side and index of a troop to leave out of the search, with -1 for none.
    EXPECT_FALSE(s.CanLoadAnywhere(*w.doc, 0, 2, 0, 0, 0, 1));  // unless the truck is excluded
    std::vector<uint32_t> targets;
    // The return value is the number of targets found. The key names the truck, since the ship
    // itself cannot take infantry.
    EXPECT_EQ(s.ListLoadTargets(*w.doc, targets, 0, 2, 0, 0), 1);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], MakeTroopKey(0, 1));
    // Aboard the ship, the truck boards where the ship stands, and a troop
    // already riding the same ship may change to it anywhere.
    EXPECT_TRUE(CanBoardAt(*w.doc, 0, 1, 0, 2, -1, -1, false));
    EXPECT_FALSE(CanBoardAt(*w.doc, 0, 1, 0, 2, 0, 0, true)); // the ship cannot enter open ground
    // The ship has no compartment for infantry, so the link is written straight into the
    // passenger, and the ship's cargo list is left as it was.
    w.doc->sides().getTroop(0, 2).flags |= TROOP_CARRIED;
    w.doc->sides().getTroop(0, 2).carrierIndex = 0;
    EXPECT_TRUE(CanBoardAt(*w.doc, 0, 1, 0, 2, 0, 0, true));
}

TEST(TroopLoading, SupplyCarrierAndCarrierLoss)
{
    struct Case
    {
        const char* name;
        int carrierUnit, passengerUnit, passengerLayer, supplies;
        bool character, carried, expected;
    };
    const Case cases[] = {
        {"fighter on a carrier with supplies", UNIT_CARRIER, UNIT_FIGHTER, 1, 3, true, true, true},
        {"helicopter carrier", UNIT_HELI_CARRIER, UNIT_ATTACK_HELI, 2, 3, true, true, true},
        {"no supplies aboard", UNIT_CARRIER, UNIT_FIGHTER, 1, 0, true, true, false},
        {"carrier without a character is not active", UNIT_CARRIER, UNIT_FIGHTER, 1, 3, false, true, false},
        {"a transport is no supply carrier", UNIT_TRANSPORT_SHIP, UNIT_FIGHTER, 1, 3, true, true, false},
        {"a ground passenger", UNIT_CARRIER, UNIT_INFANTRY, 3, 3, true, true, false},
        {"a headquarters is never served", UNIT_CARRIER, UNIT_HQ, 1, 3, true, true, false},
        {"a troop that left its carrier", UNIT_CARRIER, UNIT_FIGHTER, 1, 3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TroopWorld w;
        WeaponInfoAddSkill_t& cw = w.Weapon(c.carrierUnit, 4);
        TroopWorld::Slot(cw, 0, ARMS_KIND_SUPPLY, 5);
        WeaponInfoAddSkill_t& pw = w.Weapon(c.passengerUnit, c.passengerLayer);
        TroopRecord& carrier = w.Troop(0, 0, cw, 1, 1, 4);
        // Ammo entry 0 belongs to weapon slot 0, which was made a supply slot above, so this
        // number is the stock of supplies on board.
        carrier.ammo[0] = uint8_t(c.supplies);
        // Character number 0 means that nobody is assigned, and the carrier then does not count as
        // active.
        carrier.characterNo1 = c.character ? 1 : 0;
        TroopRecord& p = w.Troop(0, 1, pw, 1, 1, 2);
        if (c.carried) {
            p.flags |= TROOP_CARRIED;
            p.carrierIndex = 0;
        }
        EXPECT_EQ(p.HasSupplyCarrier(*w.doc, 0), c.expected);
        // Refuelling asks less than the supply check: being carried by a troop with supplies is
        // enough. The transport ship and the ground passenger rows are therefore false above and
        // true here.
        EXPECT_EQ(p.CanRefuelFromCarrier(*w.doc, 0), c.carried && c.supplies > 0);
    }

    TroopWorld w;
    WeaponInfoAddSkill_t& cw = w.Weapon(UNIT_CARRIER, 4);
    TroopRecord& carrier = w.Troop(0, 0, cw, 1, 1, 4);
    TroopRecord& p = w.Troop(0, 1, cw, 1, 1, 1);
    EXPECT_FALSE(p.CheckCarrierLoss(*w.doc, 0)); // not carried
    p.flags |= TROOP_CARRIED;
    // The first call after boarding has nothing to compare with, so it stores the carrier's
    // strength, 4 members of 10 each, and reports no loss.
    EXPECT_FALSE(p.CheckCarrierLoss(*w.doc, 0)); // stores 40
    EXPECT_EQ(p.carrierStrength, 40);
    // One member falls from 10 to 5, so the strength is 35 against the stored 40 and the next call
    // reports a loss.
    carrier.members[3] = 5;
    EXPECT_TRUE(p.CheckCarrierLoss(*w.doc, 0));
    // An index beyond the troop list is answered with false before a troop is read through it.
    p.carrierIndex = 9; // past the side's troops
    EXPECT_FALSE(p.CheckCarrierLoss(*w.doc, 0));
}

TEST(TroopLoading, AircraftOnABaseHexStandInTheBaseWithOption17)
{
    TroopWorld w;
    w.Base(0, TroopWorld::kPort, 0, 2, 2);
    WeaponInfoAddSkill_t& jet = w.Weapon(UNIT_FIGHTER, 1);
    WeaponInfoAddSkill_t& tank = w.Weapon(UNIT_MAIN_TANK, 3);
    TroopRecord& a = w.Troop(0, 0, jet, 2, 2, 2);
    TroopRecord& t = w.Troop(0, 1, tank, 2, 2, 2);
    // The coordinates -1, -1 stand for the hex the troop is on, here the port at (2, 2).
    EXPECT_TRUE(a.CanStandAt(*w.doc, -1, -1, 0));
    EXPECT_FALSE(a.CanStandAt(*w.doc, 0, 0, 0)); // no airfield on open ground
    w.doc->turn().setRuleOption(ov::model::kOption17Stowing, 1);
    // The same hex that was allowed before the option is now refused, because the jet does not
    // have the in-base flag yet. The tank needs no such flag, as the check after the next shows.
    EXPECT_FALSE(a.CanStandAt(*w.doc, 2, 2, 0));
    a.flags |= TROOP_IN_BASE;
    EXPECT_TRUE(a.CanStandAt(*w.doc, 2, 2, 0));
    EXPECT_TRUE(t.CanStandAt(*w.doc, 2, 2, 0));
    EXPECT_FALSE(a.CanStandAt(*w.doc, 2, 2, 1)); // the base belongs to a side that is no friend
}

} // namespace
