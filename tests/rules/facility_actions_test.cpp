// Special troop actions: makeshift bridges, demolition and bombing, repair,
// strengthening, jamming, and the bombing target checks of the ring walk.
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/sjis_text.h"
#include "rules/actions/after_move_exec.h"
#include "rules/actions/bridge_shape.h"
#include "rules/search/bomb_checks.h"
#include "rules/actions/facility_actions.h"
#include "rules/turn/victory.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// The first land of a terrain kind, or with all of the flag bits; -1 none.
int FindLand(KVORDocument& doc, int kind, int flags)
{
    for (int n = 0; n < doc.tables().getLandCount(); ++n) {
        const LandRecord& l = Land(doc, n);
        // A negative kind matches every land, and flags 0 passes the mask test for every record,
        // so FindLand(doc, 13, 0) asks for the kind alone. With several flag bits set, a land must
        // have all of them.
        if ((kind < 0 || l.kind == kind) && (l.flags & flags) == flags)
            return n;
    }
    return -1;
}

// The demo lands have no bridgeable terrain: the river takes flag 0x20
// while a test runs.
struct BridgeableRiver
{
    // Land() hands out a const record of the document's table, so the cast changes the table
    // itself and every later reader sees the flag. The destructor therefore has to run before
    // another test relies on the plain river, which is why tests hold this object as a local.
    explicit BridgeableRiver(KVORDocument& doc) : land(const_cast<LandRecord&>(Land(doc, 14)))
    {
        land.flags |= 0x20;
    }
    // Clears only bit 0x20 and leaves the other flags alone. The cast is needed because ~0x20 is
    // computed as an int, wider than the 16-bit field.
    ~BridgeableRiver() { land.flags = uint16_t(land.flags & ~0x20); }
    LandRecord& land;
    static constexpr int kNumber = 14;
};

// Puts a troop of side 0 beside a target and runs one special action on it. The weapon "gun" is
// set up so that damage equals the number of members, which lets each test choose its member count
// straight from the durability it wants to reach.
class SpecialActionsWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        // Value 2 makes a side the computer's, so no side here is played by a person.
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
        // Slot 0 hits facilities for 1 x shots x members; slot 1 holds
        // engineering supplies.
        gun.members = 10;
        gun.slots[0].slotCount = 1;
        gun.entries[0].armsValue3 = 1;
        gun.entries[0].armsValue1 = 3;
        // armsNumber counts from 1 while entries counts from 0: number 2 belongs to entries[1],
        // and the jamming test pairs number 3 with entries[2] in the same way.
        gun.slots[1].armsNumber = 2;
        gun.entries[1].kind = ARMS_KIND_ENGINEERING;
        gun.slots[1].armsName = kEngineeringSuppliesName;
        gun.flags = 0;
        gun.unitType = 0;
        doc().map().pillboxes().clear();
    }
    // base1 holds a base number plus one, with 0 for none. The hexes are cleared together with the
    // base list, since a number left behind would name a base that the list no longer has. Only
    // columns and rows 0 to 7 are covered, so a base placed further out would need its own
    // cleanup.
    void TearDown() override
    {
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                doc().getHexOccupancy(col, row).base1 = 0;
        doc().bases().setBaseCount(0);
        doc().map().pillboxes().clear();
        RulesWorld::TearDown();
    }
    // Places troop 0 of side 0 and gives it exactly the wanted number of members at 10 points
    // each. The fill comes first because a test may call this again with fewer members. ammo[1] is
    // the stock of engineering supplies, from which the bridge test expects 3 to be taken.
    TroopRecord& Actor(int col, int row, int members)
    {
        TroopRecord& t = Put(0, 0, col, row);
        t.members.fill(0);
        for (int m = 0; m < members; ++m)
            t.members[size_t(m)] = 10;
        t.ammo[1] = 9;
        return t;
    }
    BaseRecord& BaseAt(int n, int col, int row, int land, int owner1, int durability)
    {
        // The count only grows here, so adding base 0 after base 3 would not cut the list short.
        doc().bases().setBaseCount(std::max(n + 1, BaseCount(doc())));
        BaseRecord& b = doc().bases().getBase(n);
        b = BaseRecord();
        b.land = uint8_t(land);
        // owner1 is the side number plus one, and 0 means no owner: 2 stands for side 1.
        b.owner1 = uint8_t(owner1);
        b.col = col, b.row = row;
        b.count = uint8_t(durability);
        b.landValue1 = Land(doc(), land).landValue1;
        // The land is kept twice, in the base and on its hex, and the tests check that both change
        // together when a base falls to ruins. base1 on the next line is the link from the hex
        // back to the base.
        doc().map().getHex(col, row).land = uint8_t(land);
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    }
    // Made afresh for each call around the fixture's own state and link, so a test can read the
    // effects from state.outcome and link.log afterwards. Outcome bits stay set between calls
    // unless the test clears them.
    SpecialActionEnv Env() { return SpecialActionEnv{state, link, settings, 0}; }
    int Count(char kind, int number) const
    {
        int n = 0;
        // The condition is a bool, so each matching entry adds 1 and any other adds 0.
        for (const auto& e : link.log)
            n += e.kind == kind && e.number == number;
        return n;
    }
    RecordingScreenLink link;
    ActionSettings settings;
    ActionState state;
};

TEST_F(SpecialActionsWorld, PillboxFallsWhenTheDamageReachesItsValue)
{
    const int pillbox = doc().tables().getSpecialLands().pillboxLand;
    ASSERT_EQ(LandKind(doc(), pillbox), 7);
    struct Case
    {
        // Damage is 1 x 1 shot x members. Five members do 5 against a value of 5, and reaching the
        // value is enough to destroy; four members do 4 and leave 5 - 4 = 1.
        int members, value;
        bool destroyed;
        int left;
    } cases[] = {{5, 5, true, 0}, {4, 5, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members * 100 + c.value);
        doc().map().pillboxes().clear();
        doc().map().getHex(4, 3).land = uint8_t(pillbox);
        doc().map().addPillbox(PillboxRecord{4, 3, uint8_t(c.value), 20});
        TroopRecord& t = Actor(3, 3, c.members);
        SpecialActionEnv env = Env();
        // 103 is the demolition action, carried out by troop 0 of side 0 on the packed target hex.
        // The last argument is a second hex, which only the bridge building test fills.
        ExecuteSpecialAction(doc(), env, 103, 0, 0, PackCommandHex(4, 3), 0);
        EXPECT_EQ(t.ammo[0], 4) << "the slot spends one round";
        // A negative index means that no pillbox is listed there. The index is used for the list
        // only in the branch where the pillbox must have survived.
        const int n = doc().map().findPillboxAt(4, 3);
        EXPECT_EQ(n < 0, c.destroyed);
        if (c.destroyed)
            EXPECT_EQ(HexLandId(doc(), 4, 3), 8) << "a demolished pillbox leaves ground";
        else
            EXPECT_EQ(doc().map().pillboxes()[size_t(n)].value1, c.left);
        doc().map().getHex(4, 3).land = 0;
    }
}

TEST_F(SpecialActionsWorld, DestroyedBridgeTakesItsGroundTroopOrEmptiesTheActorStandingOnIt)
{
    // The pass with the enemy on the bridge has to come first: state.outcome is not cleared
    // between passes, and CHANGE_TROOP_LOST is checked only in that one.
    for (bool actorOnBridge : {false, true}) {
        SCOPED_TRACE(actorOnBridge);
        doc().map().bridges().clear();
        HexRecord& hex = doc().map().getHex(4, 3);
        hex.land = 53;
        hex.road = 1;
        // 14 and 5 are the land and link tile the hex must get back once the bridge is gone. The
        // hex itself shows 53, the bridge land, until then.
        doc().map().addBridge(MakeshiftBridgeRecord{4, 3, 2, 2, 14, 5, 0});
        // With the actor on column 4 the action's target is the hex it stands on; otherwise it
        // works from the neighbouring hex and a troop of side 1 stands on the bridge.
        TroopRecord& t = Actor(actorOnBridge ? 4 : 3, 3, 3);
        if (!actorOnBridge)
            Put(1, 0, 4, 3);
        SpecialActionEnv env = Env();
        ExecuteSpecialAction(doc(), env, 103, 0, 0, PackCommandHex(4, 3), 0);
        EXPECT_EQ(doc().map().findBridgeAt(4, 3), -1);
        EXPECT_EQ(hex.land, 14) << "the river comes back";
        EXPECT_EQ(hex.linkTile, 5);
        EXPECT_EQ(hex.road, 0);
        if (actorOnBridge) {
            EXPECT_EQ(t.CountMembers(), 0);
        } else {
            EXPECT_EQ(Troop(doc(), 1, 0).CountMembers(), 0);
            TroopRef r;
            // The third 3 is the layer. The lost troop must be gone from the hex as well as empty
            // of members.
            EXPECT_FALSE(HexTroop(doc(), 4, 3, 3, r));
            EXPECT_TRUE(state.outcome.changeBits & CHANGE_TROOP_LOST);
        }
        // hex is a reference into the map, so this assignment resets the real hex. Both troop
        // places are emptied too, or the next pass would start with a troop from this one.
        hex = HexRecord();
        doc().setHexTroop(4, 3, 3, 0, 0);
        doc().setHexTroop(3, 3, 3, 0, 0);
    }
}

TEST_F(SpecialActionsWorld, BaseDamageShrinksTheGarrisonInMemberOrder)
{
    const int city = FindLand(doc(), 13, 0);
    ASSERT_GE(city, 0);
    BaseRecord& b = BaseAt(0, 4, 3, city, 2, 10);
    TroopRecord& guard = Put(1, 0, 4, 3);
    // A garrison does not stand on the map: its place on the hex is emptied, and it is tied to the
    // base by TROOP_IN_BASE and the occupants entry. That entry holds side plus one and the troop
    // index, so {2, 0} is troop 0 of side 1.
    doc().setHexTroop(4, 3, 3, 0, 0);
    guard.flags |= TROOP_IN_BASE;
    guard.members = {10, 6, 4, 0, 0, 0, 0, 0, 0, 0};
    b.occupants[0] = BaseOccupant{2, 0};
    Actor(3, 3, 5);
    SpecialActionEnv env = Env();
    ExecuteSpecialAction(doc(), env, 103, 0, 0, PackCommandHex(4, 3), 0);
    EXPECT_EQ(b.count, 5);
    EXPECT_FALSE(b.IsDestroyed());
    // Five damage on a durability of 10 halves the base, so the garrison keeps 10 of 10 + 6 + 4 =
    // 20 points. They go to the members from the front: the first keeps its 10 and nothing is left
    // for the others. A cut of each member by half would give 5, 3 and 2 instead.
    EXPECT_EQ(guard.SumMembers(), 10) << "half of 20 member points";
    EXPECT_EQ(guard.members[0], 10);
    EXPECT_EQ(guard.members[1], 0);
    EXPECT_EQ(guard.members[2], 0);
}

TEST_F(SpecialActionsWorld, DestroyedCapitalBecomesRuinsOwnedByTheAttackerOnlyWithOption25)
{
    const int capital = FindLand(doc(), 12, 0);
    ASSERT_GE(capital, 0);
    for (int option25 : {0, 1}) {
        SCOPED_TRACE(option25);
        doc().turn().setRuleOption(kOption25CapitalTakesBases, option25);
        // Durability 3 is below the 5 damage of the five members, so the capital falls at the
        // first attempt. BaseAt also resets the record, which the first pass has turned into
        // ruins.
        BaseRecord& b = BaseAt(0, 4, 3, capital, 2, 3);
        Actor(3, 3, 5);
        // Without this the second pass would find CHANGE_BASE_OWNER still set from the first and
        // prove nothing.
        state.outcome.changeBits = 0;
        SpecialActionEnv env = Env();
        ExecuteSpecialAction(doc(), env, 103, 0, 0, PackCommandHex(4, 3), 0);
        EXPECT_TRUE(b.IsDestroyed());
        EXPECT_EQ(b.land, 32);
        EXPECT_EQ(HexLandId(doc(), 4, 3), 32);
        // 1 is side 0, the attacker, and 0 is nobody. The base becomes ruins either way; the
        // option decides only who owns them.
        EXPECT_EQ(b.owner1, option25 ? 1 : 0);
        EXPECT_TRUE(state.outcome.changeBits & CHANGE_BASE_OWNER);
        doc().map().getHex(4, 3).land = 0;
    }
    doc().turn().setRuleOption(kOption25CapitalTakesBases, 0);
}

TEST_F(SpecialActionsWorld, RepairToTheFullValueMakesADestroyedBaseOperational)
{
    const int city = FindLand(doc(), 13, 0);
    ASSERT_GE(city, 0);
    const int full = Land(doc(), city).landValue1;
    // Keeps full - 11 in the first case from going below 0.
    ASSERT_GT(full, 10);
    gun.unitType = UNIT_ENGINEERS;
    gun.flags = 0x1000;
    // The third case repairs from 0 with ten members, which adds 100 at most, so a greater full
    // value could not be reached in one go.
    ASSERT_LE(full, 100);
    struct Case
    {
        int members, durability;
        // One member restores 10 points: from full - 11 the base ends at full - 1 and stays
        // destroyed, from full - 10 it reaches full and works again.
        bool operational;
    } cases[] = {{1, full - 11, false}, {1, full - 10, true}, {10, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members * 1000 + c.durability);
        BaseRecord& b = BaseAt(0, 4, 3, city, 1, c.durability);
        // BaseAt clears the record, so the destroyed mark has to be set after it, also when the
        // durability is not 0.
        b.destroyed = 1;
        Actor(3, 3, c.members);
        KVORTroopRepairAction repair(doc(), 0, 0);
        EXPECT_TRUE(repair.checkTarget(0, 0, 3, 3, false));
        SpecialActionEnv env = Env();
        repair.execute(4, 3, env);
        EXPECT_EQ(b.IsDestroyed(), !c.operational);
    }
}

TEST_F(SpecialActionsWorld, BridgeExitsStraightAcrossWhenTheFarHexIsNotAcrossTheRiver)
{
    // Must stay alive until the last bridge call, because the river is bridgeable only as long as
    // this object exists.
    BridgeableRiver bridgeable(doc());
    const int river = BridgeableRiver::kNumber;
    gun.flags = 0x1000;
    doc().map().getHex(4, 3).land = uint8_t(river);
    TroopRecord& t = Actor(3, 3, 2);
    KVORTroopBuildBridgeAction bridge(doc(), 0, 0);
    ASSERT_TRUE(bridge.check(3, 3, false));
    std::vector<HexPos> ends;
    // From (3, 3) over the river hex (4, 3) a bridge may end on any of three hexes on the far
    // side.
    bridge.listEndHexes(ends, 3, 3, 4, 3);
    EXPECT_EQ(ends.size(), 3u);
    SpecialActionEnv env = Env();
    // The troop's own hex as far hex is not one of the three across.
    ExecuteSpecialAction(doc(), env, 110, 0, 0, PackCommandHex(4, 3), PackCommandHex(3, 3));
    EXPECT_EQ(HexLandId(doc(), 4, 3), 53);
    EXPECT_EQ(doc().map().getHex(4, 3).linkTile, BridgeShape(0, 3)) << "entry from the left, exit right";
    ASSERT_GE(doc().map().findBridgeAt(4, 3), 0);
    // The bridge remembers the river under it, which is what demolition later puts back. back()
    // needs a list that is not empty, and the ASSERT before it makes sure of that.
    EXPECT_EQ(doc().map().bridges().back().landUnder, river);
    EXPECT_EQ(t.ammo[1], 6) << "three units of engineering supplies";
    EXPECT_EQ(Count('N', MSG_BRIDGE_MARK), 1);
    doc().map().bridges().clear();
    doc().map().getHex(4, 3) = HexRecord();
}

TEST_F(SpecialActionsWorld, NoBridgeOverATroopThatCannotStandOnIt)
{
    BridgeableRiver bridgeable(doc());
    const int river = BridgeableRiver::kNumber;
    gun.flags = 0x1000;
    HexPos only{4, 3};
    doc().map().getHex(only.col, only.row).land = uint8_t(river);
    Actor(3, 3, 2);
    // Static storage keeps this weapon record alive after the test body has ended, while the
    // document may still have the troop that was placed with it.
    static WeaponInfoAddSkill_t boat;
    boat.layer = 3;
    boat.moveType = 25;
    // A move cost of 0 means the class cannot enter. This checks the premise: if the demo data let
    // class 25 onto land 53, the refusals below would have no ground.
    ASSERT_EQ(Land(doc(), 53).moveCost[25], 0) << "a movement class the bridge does not carry";
    Put(0, 1, 4, 3, &boat);
    KVORTroopBuildBridgeAction bridge(doc(), 0, 0);
    EXPECT_FALSE(bridge.canBridgeHex(4, 3));
    EXPECT_FALSE(bridge.check(3, 3, false)) << "no other neighbour can be bridged";
    doc().setHexTroop(4, 3, 3, 0, 0);
    doc().map().getHex(only.col, only.row) = HexRecord();
}

TEST_F(SpecialActionsWorld, JammingPassesOverMissilesAndUnderwaterTroops)
{
    doc().turn().setRuleOption(kOption31Scouting, 1);
    doc().turn().setRuleOption(kOption28Stacking, 1); // troops of every layer on a hex
    gun.slots[2].armsNumber = 3;
    gun.entries[2].kind = ARMS_KIND_ECM;
    gun.entries[2].armsValue1 = 3;
    TroopRecord& t = Actor(3, 3, 2);
    t.ammo[2] = 1;
    static WeaponInfoAddSkill_t sub;
    // Copied in a statement of its own, since the initializer of a static runs only once while gun
    // is set up anew for each test.
    sub = gun;
    sub.layer = 5;
    TroopRecord& enemy = Put(1, 0, 4, 3);
    TroopRecord& diver = Put(1, 1, 5, 3, &sub);
    doc().sides().setTroopArray(101, 1);
    TroopRecord& missile = doc().sides().getTroop(101, 0);
    // A copy of the enemy before anything is jammed, so the missile differs from it only in its
    // side number, 101, and its place. The hex (4, 4) is next to the actor, just as (4, 3) is, so
    // distance cannot be why it is passed over.
    missile = enemy;
    missile.col = 4, missile.row = 4;
    doc().setHexTroop(4, 4, 3, 101, 0);
    KVORTroopJammingAction jam(doc(), 0, 0);
    ASSERT_TRUE(jam.check(3, 3, false));
    SpecialActionEnv env = Env();
    jam.execute(0, 0, env);
    EXPECT_EQ(enemy.blinded, 1);
    EXPECT_EQ(diver.blinded, 0);
    EXPECT_EQ(missile.blinded, 0);
    // The single charge is spent by one execution, whatever the number of troops in reach.
    EXPECT_EQ(t.ammo[2], 0);
    doc().setHexTroop(4, 4, 3, 0, 0);
    doc().sides().setTroopArray(101, 0);
    doc().turn().setRuleOption(kOption31Scouting, 0);
    doc().turn().setRuleOption(kOption28Stacking, 0);
    // Empties layers 3 and 5 on both hexes, although each holds a troop in one layer only.
    for (int c : {4, 5})
        for (int l : {3, 5})
            doc().setHexTroop(c, 3, l, 0, 0);
}

TEST_F(SpecialActionsWorld, BombingChecksFindRoadsInRangeAndTheOnlyCheckStopsAtTheFirst)
{
    gun.entries[0].armsValue6 = 1; // a support slot of range 3
    gun.entries[0].flags = 0x02;   // no close-range fire
    // One road lies next to the actor and two lie three hexes away, at the very end of the slot's
    // range.
    for (HexPos p : {HexPos{4, 3}, HexPos{6, 3}, HexPos{3, 6}})
        doc().map().getHex(p.col, p.row).road = 1;
    Actor(3, 3, 2);
    // The check for the whole troop accepts all three roads, the neighbour included. The Arm
    // variants are tied to slot 0 and follow its reach. Each check is walked with runAround before
    // its list is read.
    KVORHexRangeCheckBombBuild all(doc(), 0, 0, 3, 3, false);
    all.runAround();
    EXPECT_EQ(all.getPositionList().Count(), 3);
    KVORHexRangeCheckBombBuildArm arm(doc(), 0, 0, 3, 3, false, 0);
    arm.runAround();
    EXPECT_EQ(arm.getPositionList().Count(), 2) << "the neighbour is out of reach without close-range fire";
    KVORHexRangeCheckOnlyBombBuildArm one(doc(), 0, 0, 3, 3, false, 0);
    one.runAround();
    EXPECT_EQ(one.getPositionList().Count(), 1);

    doc().turn().setRuleOption(kOption21Bombing, 1);
    KVORTroopDestroyAction destroy(doc(), 0, 0);
    EXPECT_TRUE(destroy.check(3, 3, false)) << "a road within bombing range";
    doc().turn().setRuleOption(kOption21Bombing, 0);
    // The roads are still in place, so only option 21 makes the difference: without it even the
    // road next to the troop does not allow the action.
    EXPECT_FALSE(destroy.check(3, 3, false));
    for (HexPos p : {HexPos{4, 3}, HexPos{6, 3}, HexPos{3, 6}})
        doc().map().getHex(p.col, p.row).road = 0;
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(SpecialActionsWorld, AnEliminatedSidesCapitalLiesInRuins)
{
    const int capital = FindLand(doc(), 12, 0);
    ASSERT_GE(capital, 0);
    BaseRecord& b = BaseAt(0, 4, 3, capital, 2, 200);
    // Both values start at 200 so that the smaller of 200 and the ruins' own table value is
    // expected: a ruins value of 50 would give 50, one of 250 would leave 200.
    b.landValue3 = 200;
    const LandRecord& ruins = Land(doc(), 32);
    eliminateSide(doc(), state, 1);
    EXPECT_EQ(b.land, 32);
    EXPECT_EQ(HexLandId(doc(), 4, 3), 32);
    EXPECT_EQ(b.count, std::min<int>(200, ruins.landValue1));
    EXPECT_EQ(b.landValue3, std::min<int>(200, ruins.landValue3));
    EXPECT_EQ(b.owner1, 0) << "no heir outside the command phases";
    doc().map().getHex(4, 3).land = 0;
}

} // namespace
} // namespace ov::rules
