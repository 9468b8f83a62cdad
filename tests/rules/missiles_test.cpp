// Missiles: a launch spends one round and strikes at once; a launch with the
// second troop array full is refused and spends nothing; a strike in a treaty
// partner's land breaks the treaty.
#include "rules/map/map_state.h"
#include "rules/battle/missiles.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// Drives launchMissile and flyMissile on the demo document and checks what they leave behind in
// it. A launch test sizes troop array 100, where side 0's missile is kept, puts a launcher at (2,
// 2), fires at (5, 5) and then reads back the launcher, the target hex and the recorded screen
// messages. The flight tests skip the launch: FlyingMissile places a ready missile on the map, and
// the result comes from the return value, the troop record and a MissileFlight. Array 100 must be
// sized before either kind of call. Tests that change hexes or rule options set them back by hand
// at the end.
class MissileWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the lines below work on the document through
        // doc().
        RulesWorld::SetUp();
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
        // The first defined weapon of the demo tables serves as the missile.
        for (int n = 1; n < 10000 && missile < 0; ++n)
            if (WeaponInfo(doc(), n).isDefined && WeaponInfo(doc(), n).number == n)
                missile = n;
        // A search without a match leaves missile at -1; the fatal assertion in SetUp then keeps
        // the test body from running.
        ASSERT_GT(missile, 0);
    }
    int missile = -1;
    ActionState state;
    // GoogleTest builds a new fixture object for each test, so the log holds the messages of one
    // test only.
    RecordingScreenLink link;
    ActionSettings settings;
};

TEST_F(MissileWorld, LaunchSpendsOneRoundAndTheMissileIsGoneAfterItsStrike)
{
    doc().sides().setTroopArray(100, 2);
    TroopRecord& t = Put(0, 0, 2, 2);
    t.ammo[0] = 1;
    ASSERT_TRUE(launchMissile(doc(), state, link, settings, 0, 0, 5, 5, missile, 0));
    EXPECT_EQ(Troop(doc(), 0, 0).ammo[0], 0);
    EXPECT_EQ(Troop(doc(), 0, 0).GetExperience(), 50);
    EXPECT_TRUE(Troop(doc(), 0, 0).HasActed());
    EXPECT_FALSE(Troop(doc(), 100, 0).IsValid()); // struck and zeroed
    EXPECT_NE(link.text().find("notify 1267 0 0"), std::string::npos);
}

TEST_F(MissileWorld, FullSecondArrayRefusesTheLaunchAndSpendsNothing)
{
    doc().sides().setTroopArray(100, 1);
    TroopRecord& busy = Troop(doc(), 100, 0);
    // With a single slot in the array, this one occupied record leaves no room for the missile.
    busy.presence = 1;
    busy.members[0] = 5;
    TroopRecord& t = Put(0, 0, 2, 2);
    t.ammo[0] = 1;
    EXPECT_FALSE(launchMissile(doc(), state, link, settings, 0, 0, 5, 5, missile, 0));
    EXPECT_EQ(Troop(doc(), 0, 0).ammo[0], 1);
    EXPECT_EQ(Troop(doc(), 0, 0).GetExperience(), 0);
    EXPECT_FALSE(Troop(doc(), 0, 0).HasActed());
    EXPECT_EQ(Troop(doc(), 100, 0).members[0], 5);
    EXPECT_TRUE(link.log.empty());
}

TEST_F(MissileWorld, StrikeInATreatyPartnersLandBreaksTheTreaty)
{
    doc().sides().setTroopArray(100, 1);
    Put(0, 0, 2, 2);
    doc().sides().getSide(0).SetTreatyBit(1, true);
    doc().sides().getSide(1).SetTreatyBit(0, true);
    // The value 2 stands for side 1 here, the partner whose treaty bits with side 0 are set in
    // both directions above.
    doc().map().getHex(5, 5).owner1 = 2;
    ASSERT_TRUE(launchMissile(doc(), state, link, settings, 0, 0, 5, 5, missile, 0));
    EXPECT_FALSE(doc().sides().hasTreaty(0, 1));
    EXPECT_NE(link.text().find("request 1197"), std::string::npos);
    doc().map().getHex(5, 5).owner1 = 0;
}

// A missile of side 0 (the test gun with a range of 3) at (0, 3).
TroopRecord& FlyingMissile(KVORDocument& doc, WeaponInfoAddSkill_t& w, int fuel)
{
    w.sets[0].moveRange = 3;
    w.layer = 0;
    doc.sides().setTroopArray(100, 1);
    TroopRecord& m = doc.sides().getTroop(100, 0);
    // A fresh record keeps fuel, position or action marks of an earlier case from leaking into the
    // next one.
    m = TroopRecord();
    m.presence = 1;
    m.members[0] = 10;
    // The record keeps a pointer to w, so the weapon must outlive the missile.
    m.weapon = &w;
    m.fuel = uint16_t(fuel);
    m.col = 0, m.row = 3;
    doc.setHexTroop(0, 3, 0, 100, 0);
    return m;
}

TEST_F(MissileWorld, FlightGoesAsFarAsItsRangeAndReportsArrivalOnOrNextToTheTarget)
{
    // The expected fuel below rests on this cost: three steps from 10 leave 7, two steps leave 8.
    ASSERT_EQ(HexMoveCost(doc(), 1, 3, gun.moveType), 1) << "plain land costs one step";
    struct Case
    {
        int targetCol, fuel;
        bool arrived;
        int endCol, fuelLeft;
        bool removed;
    } cases[] = {
        {7, 10, false, 3, 7, false}, // out of range: as far as it goes
        {4, 10, true, 3, 7, false},  // next to the target
        {2, 10, true, 2, 8, false},  // on the target
        {7, 3, false, 0, 3, false},  // no route within its fuel: it stays
    };
    for (const Case& c : cases) {
        // Gives each case its own label, such as 710 for target column 7 with fuel 10.
        SCOPED_TRACE(c.targetCol * 100 + c.fuel);
        TroopRecord& m = FlyingMissile(doc(), gun, c.fuel);
        MissileFlight flight;
        EXPECT_EQ(flyMissile(doc(), state, link, settings, 0, 0, c.targetCol, 3, nullptr, &flight),
                  c.arrived);
        EXPECT_EQ(m.col, c.endCol);
        EXPECT_EQ(m.fuel, c.fuelLeft);
        EXPECT_EQ(flight.removed, c.removed);
        EXPECT_EQ(m.presence == 0, c.removed);
        TroopRef r;
        // The start hex still holds a troop only in the case where the missile never moved.
        EXPECT_EQ(HexTroop(doc(), 0, 3, 0, r), c.endCol == 0) << "the start hex is left";
        // Clears the whole flight row, so a missile left at column 2 or 3 is not still on the map
        // when the next case starts.
        for (int col = 0; col < 8; ++col)
            doc().setHexTroop(col, 3, 0, 0, 0);
    }
    doc().sides().setTroopArray(100, 0);
}

TEST_F(MissileWorld, WithBombingTheStrikeAlsoHitsTheRoadOnTheTarget)
{
    for (int option21 : {0, 1}) {
        SCOPED_TRACE(option21);
        doc().turn().setRuleOption(kOption21Bombing, option21);
        doc().sides().setTroopArray(100, 1);
        doc().map().getHex(5, 5).road = 1;
        Put(0, 0, 2, 2).ammo[0] = 1;
        ASSERT_TRUE(launchMissile(doc(), state, link, settings, 0, 0, 5, 5, missile, 0));
        // The pass with the option off is the control: the same strike must leave the road alone.
        EXPECT_EQ(doc().map().getHex(5, 5).road, option21 ? 0 : 1);
        doc().map().getHex(5, 5).road = 0;
        // Takes the launcher off its hex before the next pass puts a new one there.
        doc().setHexTroop(2, 2, gun.GetLayer(), 0, 0);
    }
    doc().turn().setRuleOption(kOption21Bombing, 0);
}

TEST_F(MissileWorld, AFlightDestroyedByInterceptionReportsWhere)
{
    doc().turn().setRuleOption(kOption31Scouting, 1);
    doc().turn().setRuleOption(kOption41Interception, 1);
    TroopRecord& m = FlyingMissile(doc(), gun, 10);
    // One member instead of the helper's ten, so that a small loss is enough to destroy the
    // missile.
    m.members[0] = 1;
    // Static because the guard's record keeps its address; the assignment below refills it from
    // gun on each run.
    static WeaponInfoAddSkill_t flak;
    flak = gun;
    flak.layer = 3;
    flak.attackRange[0] = 3;
    // The same strength under all nine codes keeps the outcome independent of which one applies to
    // the missile.
    for (int code = 0; code < 9; ++code)
        flak.entries[0].attack[code] = 99;
    flak.entries[0].flags = 0x01 | 0x02 | 0x08;
    flak.entries[0].armsValue3 = 10;
    flak.slots[0].slotCount = 1;
    flak.strengthPerMember = 10;
    // The guard stands two rows away from row 3, along which the missile flies.
    TroopRecord& guard = Put(1, 0, 2, 5, &flak);
    guard.members.fill(10);
    refreshTroopLayers(doc());
    doc().turn().setRuleOption(kOption31Scouting, 0); // no fog: the guard sees the missile
    MissileFlight flight;
    // The same flight with fuel 10 to column 4 arrives in the table test above, so the false
    // result here comes from the interception.
    EXPECT_FALSE(flyMissile(doc(), state, link, settings, 0, 0, 4, 3, nullptr, &flight));
    EXPECT_TRUE(flight.destroyed);
    // The loss must come after the first step; the exact column is left open.
    EXPECT_GE(flight.destroyedAt.col, 1);
    EXPECT_EQ(flight.destroyedAt.row, 3);
    for (int col = 0; col < 8; ++col)
        doc().setHexTroop(col, 3, 0, 0, 0);
    // The guard lies on layer 3, so the loop over layer 0 does not remove it.
    doc().setHexTroop(2, 5, 3, 0, 0);
    doc().sides().setTroopArray(100, 0);
    doc().turn().setRuleOption(kOption31Scouting, 0);
    doc().turn().setRuleOption(kOption41Interception, 0);
}

} // namespace
} // namespace ov::rules
