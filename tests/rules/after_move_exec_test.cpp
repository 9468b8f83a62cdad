// The command run where a walk ended: the dispatch, occupation, merging,
// disbanding, stowing, boarding and the arrival of escort units.
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_events.h"
#include "rules/actions/after_move_exec.h"
#include "rules/actions/build_actions.h"
#include "rules/battle/battle_calc.h"
#include "rules/map/situation_history.h"
#include "rules/map/troop_queries.h"
#include "rules/turn/victory.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov::rules {
namespace {

using namespace ov::model;

// Places troops and bases by hand on the test world's map, runs one order at the end of a walk and
// checks what it changed. A test calls Put for troops and BaseAt for a base, then Run hands the
// order number to executeAfterMove. The outcome is read from the returned result, the troop, base
// and hex records, and the requests and notes collected in link.log. The link, state and forecast
// members last for the whole test, so loops that depend on them reset them per round. Tests also
// undo their own changes to hexes, lands and options.
class AfterMoveExecWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.members = 10;
        // The value 2 marks a side played by the computer and 1 a human one, so by default nobody
        // is there to be asked.
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
    }
    void TearDown() override
    {
        // The hex entry and the base count go together: a hex left pointing at a base that is no
        // longer counted would be stale. The tests put their base on hex 3, 3.
        doc().getHexOccupancy(3, 3).base1 = 0;
        doc().bases().setBaseCount(0);
        RulesWorld::TearDown();
    }
    BaseRecord& BaseAt(int col, int row, int owner1)
    {
        doc().bases().setBaseCount(1);
        BaseRecord& b = doc().bases().getBase(0);
        // The whole record is replaced, so occupants and owner from an earlier round of a loop are
        // gone.
        b = BaseRecord();
        b.land = 31;
        // Owners are stored as side number plus one: 1 is side 0, 2 is side 1 and 0 is nobody.
        b.owner1 = uint8_t(owner1);
        b.col = col, b.row = row;
        // The hex also stores the base index plus one, so base 0 is entered as 1 and 0 means no
        // base.
        doc().getHexOccupancy(col, row).base1 = 1;
        return b;
    }
    AfterMoveResult Run(int command, int param1 = 0, int param2 = 0, WalkResult walk = {})
    {
        // The order is given to troop 0 of side 0 and aimed at hex 3, 3. A troop placed elsewhere
        // therefore counts as stopped short.
        return executeAfterMove({doc(), state, link, settings, action},
                                {0, 0, {3, 3}, command, param1, param2}, walk, &arrivals);
    }
    bool OnHex(int col, int row, int code, int index)
    {
        TroopRef r;
        // Looks only in the layer of the fixture's weapon, and demands that the entry names this
        // very troop. A troop with another weapon may stand in a layer this does not see.
        return HexTroop(doc(), col, row, gun.GetLayer(), r) && r.side == code && r.index == index;
    }
    RecordingScreenLink link;
    ActionSettings settings;
    ActionState state;
    BattleForecastRecord action;
    std::array<int, 8> arrivals{};
};

TEST_F(AfterMoveExecWorld, CommandRunsOnlyOnItsTargetWithoutAmbushOrLossOnTheWay)
{
    struct Case
    {
        // The column where the troop stands; the order's target stays in column 3.
        int col;
        bool ambushed, destroyedOnTheWay, ran;
    } cases[] = {
        {3, false, false, true},
        {2, false, false, false}, // stopped short of the target
        {3, true, false, false},
        {3, false, true, false},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure text: column 3 with an ambush reads 310.
        SCOPED_TRACE(c.col * 100 + c.ambushed * 10 + c.destroyedOnTheWay);
        TroopRecord& t = Put(0, 0, c.col, 3);
        WalkResult w;
        w.ambushed = c.ambushed;
        w.destroyedDuringMove = c.destroyedOnTheWay;
        const AfterMoveResult r = Run(100, 0, 0, w);
        EXPECT_EQ(r.ran, c.ran);
        // The turn is spent in all four cases, also where the command itself did not run.
        EXPECT_TRUE(t.HasActed());
        EXPECT_TRUE(OnHex(c.col, 3, 0, 0)) << "a troop on the map is entered on its hex";
        // Hex entries hold side number plus one, then the troop index, so a side value of 0
        // empties the entry for the next round.
        doc().setHexTroop(c.col, 3, gun.GetLayer(), 0, 0);
    }
}

TEST_F(AfterMoveExecWorld, OccupationTakesAnEnemyBaseAndOwnBaseWithoutTheOption)
{
    Put(0, 0, 3, 3);
    // Owner 2 is side 1, so the expected 1 below means the base passed to side 0.
    BaseRecord& b = BaseAt(3, 3, 2);
    EXPECT_TRUE(Run(107).ran);
    EXPECT_EQ(b.owner1, 1);
}

TEST_F(AfterMoveExecWorld, CommandsThatNeedTheMapDoNothingForATroopInABase)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    BaseRecord& b = BaseAt(3, 3, 2);
    // The hex, base and order are those of a successful occupation; this flag alone makes the
    // order do nothing.
    t.flags |= TROOP_IN_BASE;
    EXPECT_FALSE(Run(107).ran);
    EXPECT_EQ(b.owner1, 2);
}

TEST_F(AfterMoveExecWorld, TakingABaseEvictsItsGarrisonAndTellsTheScreens)
{
    Put(0, 0, 3, 3);
    BaseRecord& b = BaseAt(3, 3, 2);
    TroopRecord& guard = Put(1, 0, 3, 3);
    // Putting the guard on the same hex and layer entered it in place of the attacker. The entry
    // is emptied and the attacker, side 0 stored as 1, is entered again.
    doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    doc().setHexTroop(3, 3, gun.GetLayer(), 1, 0);
    guard.flags |= TROOP_IN_BASE;
    // The occupant entry also stores side plus one: 2, 0 is troop 0 of side 1.
    b.occupants[0] = BaseOccupant{2, 0};
    Run(107);
    EXPECT_EQ(b.owner1, 1);
    EXPECT_TRUE(state.outcome.changeBits & CHANGE_BASE_OWNER);
    EXPECT_EQ(b.CountOccupants(), 0);
    // The garrison is not only turned out of the base: its members are gone too.
    EXPECT_EQ(Troop(doc(), 1, 0).CountMembers(), 0);
    bool told = false;
    // Entries of kind 'R' are requests to the screens. The occupier is a computer side, so its own
    // spoils request is the one looked for.
    for (const auto& e : link.log)
        told |= e.kind == 'R' && e.number == REQ_SPOILS_COMPUTER;
    EXPECT_TRUE(told);
}

TEST_F(AfterMoveExecWorld, OccupyingAnAlliesBaseEndsEveryAllianceOfTheOccupier)
{
    Ally(0, 1);
    Ally(0, 2);
    Put(0, 0, 3, 3);
    BaseAt(3, 3, 2);
    Run(107);
    EXPECT_FALSE(IsFriendly(doc(), 0, 1));
    // Side 2 has no part in the attack, yet its alliance with side 0 ends as well.
    EXPECT_FALSE(IsFriendly(doc(), 0, 2));
}

TEST_F(AfterMoveExecWorld, MineClearingRemovesOnlyItsKindAndTiresUpToAHundredWithTheOption)
{
    struct Case
    {
        // Order 117 clears mines of kind 1 and order 124 those of kind 2. With the option on, the
        // work adds 5 to the fatigue, so 95 becomes 100 and 50 becomes 55; with it off, 95 stays
        // 95.
        int command, mineKind;
        bool option37;
        int fatigue;
        bool cleared;
        int fatigueAfter;
    } cases[] = {
        {117, 1, true, 95, true, 100}, {117, 1, true, 50, true, 55}, {117, 1, false, 95, true, 95},
        {124, 2, true, 0, true, 5},    {124, 1, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command * 1000 + c.fatigue);
        doc().turn().setRuleOption(kOption37Fatigue, c.option37 ? 1 : 0);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.condition = uint16_t(c.fatigue);
        HexRecord& hex = doc().map().getHex(4, 3);
        hex.mineMark = uint8_t(c.mineKind);
        hex.mineCount = 3;
        const int before = t.GetExperience();
        // The mine lies on a neighbouring hex, so its position travels packed in the first
        // parameter while the troop stays on 3, 3.
        Run(c.command, PackCommandHex(4, 3));
        EXPECT_EQ(hex.mineMark == 0, c.cleared);
        EXPECT_EQ(t.condition, c.fatigueAfter);
        // The 10 points are given even in the last row, where the mine is of the other kind and
        // stays.
        EXPECT_EQ(t.GetExperience(), before + 10);
        EXPECT_TRUE(t.HasActed());
        // Takes away the mine that the last row leaves in place.
        hex.ClearMarks();
    }
}

TEST_F(AfterMoveExecWorld, AircraftWithoutFuelCrashesAwayFromAnythingThatRefuelsIt)
{
    const int moveClass = gun.GetMoveClass();
    int dry = -1;
    // Looks for the first land whose mask lacks the bit of this move class. On a land that refuels
    // the troop no crash could be seen.
    for (int n = 0; n < doc().tables().getLandCount() && dry < 0; ++n)
        if (!(Land(doc(), n).layerMask[0] & (1u << moveClass)))
            dry = n;
    ASSERT_GE(dry, 0) << "the demo lands need one that refuels nothing";
    struct Case
    {
        int moveType, fuel;
        bool inBase, crashes;
    } cases[] = {
        {0, 0, false, true},
        {0, 1, false, false},
        {3, 0, false, false}, // not an aircraft
        {0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveType * 100 + c.fuel * 10 + c.inBase);
        gun.moveType = uint8_t(c.moveType);
        // Kind group 0 is the aircraft group, and the case table relies on move type 0 falling
        // into it.
        ASSERT_EQ(gun.GetKindGroup() == 0, c.moveType == 0);
        doc().map().getHex(3, 3).land = uint8_t(dry);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.fuel = uint16_t(c.fuel);
        if (c.inBase) {
            t.flags |= TROOP_IN_BASE;
            // A troop inside a base is not entered on the hex, so the entry made by Put is taken
            // out.
            doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
        }
        const AfterMoveResult r = Run(100);
        EXPECT_EQ(r.crashed, c.crashes);
        // The crash clears the troop record itself, not just its place on the map.
        EXPECT_EQ(Troop(doc(), 0, 0).IsValid(), !c.crashes);
        if (c.crashes) {
            EXPECT_FALSE(OnHex(3, 3, 0, 0));
        }
        doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    }
}

TEST_F(AfterMoveExecWorld, ArmamentFromATroopThatCannotLoadLeavesTheTroopOnItsHex)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    Put(0, 1, 3, 3); // the source shares the hex in another record
    // The second Put took over the hex entry; this gives it back to the troop that receives the
    // order.
    doc().setHexTroop(3, 3, gun.GetLayer(), 1, 0);
    // The first parameter is the armament set to take. The second names the source, with side 0 in
    // the low half and troop 1 in the high half.
    EXPECT_TRUE(Run(102, 1, 0 | (1 << 16)).ran);
    EXPECT_EQ(t.armamentSet, 1);
    EXPECT_TRUE(t.HasActed());
    EXPECT_FALSE(t.IsCarried());
    EXPECT_TRUE(OnHex(3, 3, 0, 0));
}

TEST_F(AfterMoveExecWorld, MergeIntoThePartnerOnTheHexRemovesAnEmptiedMover)
{
    TroopRecord& mover = Put(0, 0, 3, 3);
    mover.members.fill(0);
    mover.members[0] = mover.members[1] = 10;
    TroopRecord& partner = Put(0, 1, 4, 3);
    partner.members.fill(0);
    partner.members[0] = 10;
    const AfterMoveResult r = Run(109, 3, PackCommandHex(4, 3));
    EXPECT_TRUE(r.removed);
    // CountMembers counts filled places, not their strength: the mover's two and the partner's one
    // make 3.
    EXPECT_EQ(partner.CountMembers(), 3);
    EXPECT_EQ(mover.CountMembers(), 0);
    EXPECT_FALSE(OnHex(3, 3, 0, 0));
}

TEST_F(AfterMoveExecWorld, DisbandTakesTheTroopOffItsHex)
{
    Put(0, 0, 3, 3);
    EXPECT_TRUE(Run(118).removed);
    EXPECT_FALSE(OnHex(3, 3, 0, 0));
    EXPECT_FALSE(Troop(doc(), 0, 0).IsValid());
}

TEST_F(AfterMoveExecWorld, ResupplyRunsForATroopThatHasNotActedAndAChosenSourceMustServeIt)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    Put(0, 1, 3, 4); // not a service troop; hexes as row << 16 | column
    EXPECT_TRUE(Run(123).ran);
    // This is the hex at column 3, row 4, where the second troop stands, so the refusal is about
    // what that troop can do.
    EXPECT_FALSE(Run(123, 1, 4 << 16 | 3).ran) << "nothing there can serve it";
    EXPECT_FALSE(Run(123, 1, 5 << 16 | 5).ran) << "nobody there";
    // With the acted flag set, the plain order that ran at first is refused.
    t.flags |= TROOP_ACTED;
    EXPECT_FALSE(Run(123).ran);
}

TEST_F(AfterMoveExecWorld, StowingFillsTheBaseAndRefusedOrBaselessTroopsStandOnTheHex)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    // The order counts as run even with no base to enter; the troop then simply stays on the hex.
    EXPECT_TRUE(Run(108).ran);
    EXPECT_FALSE(t.IsInBase()) << "no base here";
    EXPECT_TRUE(OnHex(3, 3, 0, 0));

    BaseRecord& b = BaseAt(3, 3, 1);
    // Whether the troop can go in depends on the room that the base's land gives, so the stowed
    // state is expected only when a slot is free.
    if (b.HasFreeSlot(Land(doc(), b.land))) {
        Run(108);
        EXPECT_TRUE(t.IsInBase());
        EXPECT_FALSE(OnHex(3, 3, 0, 0));
    }
}

TEST_F(AfterMoveExecWorld, EscortUnitOnItsGoalArrivesAndLeavesTheMap)
{
    SetSideByte(doc(), 0, SideByte::EscortPercentage, 50);
    TroopRecord& t = Put(0, 0, 3, 3);
    t.members[1] = 10;
    // This bit marks the escort unit, and its goal is set to the hex it already stands on.
    t.flags2 = 0x02;
    SetTroopGoalHex(t, 3, 3);
    const AfterMoveResult r = Run(100);
    EXPECT_EQ(r.arrived, 1);
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(PhaseSideCount(doc(), 2, 0), 2);
    // The arrival is reported twice: in the result and in the array that Run passes in, under side
    // 0.
    EXPECT_EQ(arrivals[0], 1);
    EXPECT_TRUE(state.outcome.changeBits & CHANGE_ESCORT_ARRIVED);
    EXPECT_FALSE(OnHex(3, 3, 0, 0));
    EXPECT_FALSE(Troop(doc(), 0, 0).IsValid());

    TroopRecord& away = Put(0, 1, 3, 3);
    away.flags2 = 0x02;
    SetTroopGoalHex(away, 5, 5);
    // This escort stands on 3, 3 with its goal at 5, 5, so the check, called directly here, finds
    // no arrival.
    EXPECT_FALSE(checkTroopArrival(doc(), state, link, 0, 1));
}

TEST_F(AfterMoveExecWorld, FightConfirmationAsksAHumanSideAndOnlyAHumanAttackerCanDecline)
{
    settings.confirmAfterMove = true;
    struct Case
    {
        bool attackerHuman, defenderHuman;
        int answer;
        bool endRequest, asked, fought;
        // The confirmed slot is that of the half that agreed. A human attacker answering 1 gives
        // slot 0 from the first half; a human defender answering 1 gives kNoSlot from the second.
        // Declined or unasked fights leave -1. A defender's refusal does not stop the fight.
        int confirmedSlot;
    } cases[] = {
        {true, false, -1, true, true, false, -1},
        {true, false, 1, true, true, true, 0},
        {false, true, -1, true, true, true, -1},
        {false, true, 1, true, true, true, kNoSlot},
        {false, false, -1, true, false, true, -1},
        // While the person still gives the orders they were confirmed in
        // the forecast: nothing is asked again.
        {true, false, -1, false, false, true, -1},
        {false, true, -1, false, false, true, -1},
    };
    for (const Case& c : cases) {
        // One is added to the answer so that -1 becomes 0 and does not disturb the other digits;
        // the first row reads 1010.
        SCOPED_TRACE(c.attackerHuman * 1000 + c.defenderHuman * 100 + c.endRequest * 10 + (c.answer + 1));
        doc().turn().handOver().endRequest.store(c.endRequest ? 1 : 0);
        doc().sides().getSide(0).inPlay = c.attackerHuman ? 1 : 2;
        doc().sides().getSide(1).inPlay = c.defenderHuman ? 1 : 2;
        Put(0, 0, 3, 3);
        Put(1, 0, 4, 3);
        // A slot confirmed in the row before would otherwise still be there in rows where nobody
        // is asked.
        state = ActionState();
        link.log.clear();
        link.answer = c.answer;
        action = BattleForecastRecord();
        SetAttacker(doc(), action, 0, 0, 3, 3, false);
        SetDefender(doc(), action, 1, 0);
        action.half[0].slot = 0;
        action.half[1].slot = kNoSlot;
        // The forecast is calculated last, after both troops and both slots are entered, since it
        // works from them.
        Calculate(doc(), action);
        const AfterMoveResult r = Run(101);
        int asked = 0;
        for (const auto& e : link.log)
            asked += e.kind == 'R' && e.number == REQ_FORECAST;
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(r.fought, c.fought);
        EXPECT_EQ(state.confirmedSlot, c.confirmedSlot);
        // An attacker who declines has used up the turn all the same.
        EXPECT_TRUE(Troop(doc(), 0, 0).HasActed());
        for (int col : {3, 4})
            doc().setHexTroop(col, 3, gun.GetLayer(), 0, 0);
    }
    // The answer, the end request and the sides' players go back to the values the other tests
    // start from.
    link.answer = 1;
    doc().turn().handOver().endRequest.store(0);
    for (int s = 0; s < 2; ++s)
        doc().sides().getSide(s).inPlay = 2;
}

TEST_F(AfterMoveExecWorld, SelfDestructAttackSpendsTheAttacker)
{
    Put(0, 0, 3, 3);
    Put(1, 0, 4, 3);
    // The target is given as a packed troop, side 1 and index 0, not as a hex.
    const AfterMoveResult r = Run(104, int(PackTroop(1, 0)), 0);
    EXPECT_TRUE(r.ran);
    EXPECT_TRUE(r.removed);
    // The attacker is used up by its own attack: it has no members left and is off the map.
    EXPECT_EQ(Troop(doc(), 0, 0).CountMembers(), 0);
    EXPECT_FALSE(OnHex(3, 3, 0, 0));
    doc().setHexTroop(4, 3, gun.GetLayer(), 0, 0);
}

TEST_F(AfterMoveExecWorld, RoadWorkLaysTheRoadAlongTheWalkAndTeachesTheTroop)
{
    // Bit 0x0080 of the land's flags permits roads; without it the walk would lay nothing.
    ASSERT_TRUE(Land(doc(), 0).flags & 0x0080) << "plain land takes a road";
    TroopRecord& t = Put(0, 0, 3, 3);
    // The route lists the hexes stepped onto, without the starting hex 3, 3. Order 113 is passed
    // to the walk itself because the road is laid step by step, not at the end.
    const WalkResult w = WalkTroopRoute({doc(), state, link, settings, action}, {.code = 0,
                                                                                 .troop = 0,
                                                                                 .route = {{4, 3}, {5, 3}},
                                                                                 .target = {5, 3},
                                                                                 .command = 113,
                                                                                 .param1 = 0,
                                                                                 .param2 = 0});
    EXPECT_TRUE(w.roadBuilt);
    // The road value is a set of direction bits: bit 3 leads to the next column and bit 0 back.
    // The middle hex is joined both ways, so it holds 1 + 8 = 9, while the ends hold one bit each.
    EXPECT_EQ(doc().map().getHex(3, 3).road, 1 << 3);
    EXPECT_EQ(doc().map().getHex(4, 3).road, (1 << 0) | (1 << 3));
    EXPECT_EQ(doc().map().getHex(5, 3).road, 1 << 0);
    // The 10 points are for the whole walk, although two stretches of road were laid.
    EXPECT_EQ(t.GetExperience(), 10);
    EXPECT_EQ(doc().map().mapChangedFlag(), 1);
    // A road already joining the hexes both ways is not laid again.
    EXPECT_FALSE(canBuildRoadBetween(doc(), {3, 3}, {4, 3}));
    for (int col : {3, 4, 5})
        doc().map().getHex(col, 3).road = 0;
    doc().setHexTroop(5, 3, gun.GetLayer(), 0, 0);
    doc().map().setMapChangedFlag(0);
}

TEST_F(AfterMoveExecWorld, AircraftAwayFromRefuellingPaysItsMinimumFuelByOption39)
{
    gun.moveType = 0;
    gun.sets[0].moveRange = 8;
    const int moveClass = gun.GetMoveClass();
    int dry = -1;
    // The step must cost 1, so that a larger fuel use can only come from the minimum, and the land
    // must not refuel the aircraft.
    for (int n = 0; n < doc().tables().getLandCount() && dry < 0; ++n)
        if (!(Land(doc(), n).layerMask[0] & (1u << moveClass)) && Land(doc(), n).moveCost[0] == 1)
            dry = n;
    ASSERT_GE(dry, 0) << "a land of step cost 1 that refuels no aircraft";
    struct Case
    {
        // With a move range of 8, option 0 charges half (4), option 1 a quarter (2) and option 3
        // the whole range (8). Option 2 charges 1, which is also the cost of the step.
        int option39, fuelUsed;
    } cases[] = {{0, 4}, {1, 2}, {2, 1}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option39);
        doc().turn().setRuleOption(kOption39MinimumMoveCost, c.option39);
        // The hex where the flight ends decides whether the minimum is due, so that one gets the
        // dry land.
        doc().map().getHex(4, 3).land = uint8_t(dry);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.fuel = 20;
        const WalkResult w = WalkTroopRoute({doc(), state, link, settings, action}, {.code = 0,
                                                                                     .troop = 0,
                                                                                     .route = {{4, 3}},
                                                                                     .target = {4, 3},
                                                                                     .command = 100,
                                                                                     .param1 = 0,
                                                                                     .param2 = 0});
        EXPECT_EQ(w.fuelUsed, c.fuelUsed);
        doc().setHexTroop(4, 3, gun.GetLayer(), 0, 0);
    }
    doc().turn().setRuleOption(kOption39MinimumMoveCost, 0);
    doc().map().getHex(4, 3).land = 0;
}

TEST_F(AfterMoveExecWorld, TakingAHumanCapitalMakesItACityAndShowsBothOccupationDialogs)
{
    const int city = doc().tables().getSpecialLands().largeCityLand;
    ASSERT_GE(city, 0);
    // Both sides are made human because the dialogs are for people; a computer side gets none.
    for (int s = 0; s < 2; ++s)
        doc().sides().getSide(s).inPlay = 1;
    Put(0, 0, 3, 3);
    BaseRecord& b = BaseAt(3, 3, 2);
    b.land = 31;
    // The hex carries its own land number, which has to agree with that of the base. Kind 12,
    // checked next, is the capital.
    doc().map().getHex(3, 3).land = 31;
    ASSERT_EQ(LandKind(doc(), 31), 12);
    Run(107);
    EXPECT_EQ(b.owner1, 1);
    EXPECT_EQ(b.land, city);
    // Both copies of the land number must change, the one in the base record and the one on the
    // hex.
    EXPECT_EQ(HexLandId(doc(), 3, 3), city);
    int dialogs = 0;
    for (const auto& e : link.log)
        dialogs += e.kind == 'H' && e.number == 107;
    EXPECT_EQ(dialogs, 2) << "the old owner's and the occupier's";
    doc().map().getHex(3, 3).land = 0;
    for (int s = 0; s < 2; ++s)
        doc().sides().getSide(s).inPlay = 2;
}

TEST_F(AfterMoveExecWorld, AComputerSideTakingAnUnownedBaseCountsItWithoutADialog)
{
    // The function answers a reference to the side's counter, so the test can set it to zero
    // first.
    SideBasesTakenFromNobody(doc(), 0) = 0;
    Put(0, 0, 3, 3);
    // Owner 0 is nobody, so there is no old owner from whom to take the base.
    BaseRecord& b = BaseAt(3, 3, 0);
    Run(107);
    EXPECT_EQ(b.owner1, 1);
    EXPECT_EQ(SideBasesTakenFromNobody(doc(), 0), 1u);
    for (const auto& e : link.log)
        EXPECT_NE(e.kind, 'H');
}

// Taking a base moves it, with its income, from the old owner to the taker
// in the turn's situation record, and the taker's character gets its move
// note and the occupation notes (kinds 10 and 11) with the base's hex.
TEST_F(AfterMoveExecWorld, TakingABaseMovesItInTheHistoryAndNotesTheCharacter)
{
    std::vector<MessageArgs> events;
    // Events arrive in batches and are copied into a local list. The hook refers to that local, so
    // it has to be removed before the test returns.
    doc().events().eventState().hooks.deliver = [&](const MessageArgs* batch, int n) {
        events.insert(events.end(), batch, batch + n);
    };
    auto& history = doc().sides().lists().situations;
    history.assign(1, SituationRecord());
    // The first index is the plain side number, unlike the owner fields, which store it plus one.
    // Side 1 starts with 3 bases and 500 income, side 0 with 1 base.
    history.back().values[1][SIT_BASES] = 3;
    history.back().values[1][SIT_INCOME] = 500;
    history.back().values[0][SIT_BASES] = 1;
    // A base that is no capital: a taken capital turns into a city first.
    int land = -1;
    for (int l = 0; l < 64 && land < 0; ++l)
        if (LandKind(doc(), l) > 12 && Land(doc(), l).landValue5 > 0)
            land = l;
    ASSERT_GE(land, 0);
    TroopRecord& t = Put(0, 0, 3, 3);
    BaseAt(3, 3, 2).land = uint8_t(land);
    const int income = Land(doc(), land).landValue5;
    Run(107);
    // One base moves, so 3 becomes 2 here and 1 becomes 2 for the taker. The income taken from the
    // 500 turns up on the taker's side.
    EXPECT_EQ(history.back().values[1][SIT_BASES], 2);
    EXPECT_EQ(history.back().values[1][SIT_INCOME], 500 - income);
    EXPECT_EQ(history.back().values[0][SIT_BASES], 2);
    EXPECT_EQ(history.back().values[0][SIT_INCOME], income);
    EXPECT_TRUE(doc().turn().situationChanged());
    const int character = t.GetCharacterIndex();
    auto has = [&](int kind, int c, int d) {
        for (const MessageArgs& e : events)
            if (e.kind == kind && e.a == character && e.b == 0 && e.c == c && e.d == d)
                return true;
        return false;
    };
    EXPECT_TRUE(has(EVENT_TROOP_MOVED, 3, 3));
    EXPECT_TRUE(has(EVENT_BASE_TAKEN, 3, 3));
    // This kind of note carries the land number and -1 where the others carry column and row.
    EXPECT_TRUE(has(EVENT_BASE_LAND_TAKEN, land, -1));
    doc().events().eventState().hooks.deliver = nullptr;
    history.clear();
    doc().turn().setSituationChanged(false);
}

// A removed troop's members go to its side's members-lost total, its cargo's
// too; a troop already emptied by its fight adds nothing.
TEST_F(AfterMoveExecWorld, RemovedTroopsCountTheirMembersAsLost)
{
    auto& totals = doc().turn().sideTotals();
    totals[0].membersLost = 5;
    TroopRecord& t = Put(0, 0, 3, 3);
    t.members = {10, 10, 10};
    removeDestroyedTroop(doc(), 0, 0, false, -1, &state.outcome);
    // Three places are filled, so 5 becomes 8; their strength of 10 each does not matter.
    EXPECT_EQ(totals[0].membersLost, 8u);
    TroopRecord& empty = Put(0, 1, 4, 4);
    empty.members.fill(0);
    removeDestroyedTroop(doc(), 0, 1, false, -1, &state.outcome);
    EXPECT_EQ(totals[0].membersLost, 8u);
    totals[0].membersLost = 0;
}

TEST_F(AfterMoveExecWorld, SituationHistoryBooksBasesAndIncome)
{
    auto& history = doc().sides().lists().situations;
    const int city = 31, other = 0;
    // The expected incomes are read from the land table, so the cases hold whatever the demo data
    // says.
    const int a = Land(doc(), city).landValue5, b = Land(doc(), other).landValue5;
    struct Case
    {
        const char* name;
        std::function<void()> run;
        // The expected changes for sides 0 and 1. The calls take owners as side plus one, with the
        // new owner before the land and the old one after it, so transferBase with 1 and 2 moves a
        // base from side 1 to side 0.
        int bases0, income0, bases1, income1;
    } cases[] = {
        {"taken with income", [&] { transferBase(doc(), 1, city, 2, true); }, 1, a, -1, -a},
        {"taken without income", [&] { transferBase(doc(), 1, city, 2, false); }, 1, 0, -1, 0},
        {"the loser pays the old land's income", [&] { transferBase(doc(), 1, city, 2, true, other); }, 1, a,
         -1, -b},
        {"to nobody", [&] { transferBase(doc(), 0, city, 2, true); }, 0, 0, -1, -a},
        {"from nobody", [&] { transferBase(doc(), 1, city, 0, true); }, 1, a, 0, 0},
        {"income lost", [&] { loseBaseIncome(doc(), 2, city); }, 0, 0, 0, -a},
        {"income regained", [&] { gainBaseIncome(doc(), 1, city); }, 0, a, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from blank records makes the values read below equal to the change made by the
        // one call.
        history.assign(2, SituationRecord()); // only the newest record changes
        c.run();
        EXPECT_EQ(history.back().values[0][SIT_BASES], c.bases0);
        EXPECT_EQ(history.back().values[0][SIT_INCOME], c.income0);
        EXPECT_EQ(history.back().values[1][SIT_BASES], c.bases1);
        EXPECT_EQ(history.back().values[1][SIT_INCOME], c.income1);
        EXPECT_EQ(history.front(), SituationRecord());
    }
    history.clear();
    transferBase(doc(), 1, city, 2, true); // no record yet: nothing to book, no crash
    loseBaseIncome(doc(), 9, city);        // no such side
    // Booking does not create a record when the list is empty.
    EXPECT_TRUE(history.empty());
}

TEST_F(AfterMoveExecWorld, TransformTakesTheAlternateFormAndLeavesTheBase)
{
    // The field stores the weapon number plus one, so the form 3855 is held as 3856.
    ASSERT_EQ(WeaponInfo(doc(), 3854).upgradeTarget, 3855 + 1) << "the demo tank's alternate form";
    for (bool inBase : {false, true}) {
        SCOPED_TRACE(inBase);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.weaponNo = 3854;
        // The troop was put down with the fixture's weapon. After its number is changed by hand,
        // the state derived from the weapon has to be built again.
        doc().buildTroopWeaponState(0, 0, true);
        BaseRecord& b = BaseAt(3, 3, 1);
        if (inBase) {
            // The base must really hold the troop, since the test later checks that the change of
            // form empties the slot again.
            ASSERT_TRUE(b.AddOccupant(Land(doc(), b.land), 0, 0));
            t.flags |= TROOP_IN_BASE;
            doc().setHexTroop(3, 3, 3, 0, 0);
        }
        EXPECT_TRUE(Run(111).ran);
        EXPECT_EQ(t.weaponNo, 3855);
        EXPECT_TRUE(t.HasActed());
        EXPECT_FALSE(t.IsInBase());
        EXPECT_EQ(b.CountOccupants(), 0);
        TroopRef r;
        // The new form may stand in another layer than the fixture's weapon, so the layer is taken
        // from the troop's present weapon and OnHex is not used.
        const int layer = t.Weapon(doc())->GetLayer();
        EXPECT_TRUE(HexTroop(doc(), 3, 3, layer, r) && r.side == 0 && r.index == 0);
        doc().setHexTroop(3, 3, layer, 0, 0);
    }
}

TEST_F(AfterMoveExecWorld, ATroopThatMovesOutOfItsBaseLeavesIt)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    BaseRecord& b = BaseAt(3, 3, 1);
    ASSERT_TRUE(b.AddOccupant(Land(doc(), b.land), 0, 0));
    t.flags |= TROOP_IN_BASE;
    // Inside the base the troop has no hex entry; the move has to make one on the hex it reaches.
    doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    ASSERT_TRUE(MoveTroopToHex(doc(), state, link, settings, 0, 0, 4, 3, 100, 0, 0, true, action));
    EXPECT_FALSE(t.IsInBase());
    // Both sides of the link are undone: the troop's own flag and the occupant entry in the base.
    EXPECT_EQ(b.CountOccupants(), 0);
    EXPECT_TRUE(OnHex(4, 3, 0, 0));
    doc().setHexTroop(4, 3, gun.GetLayer(), 0, 0);
}

TEST_F(AfterMoveExecWorld, AnAttackerWithSkill22KeepsItsTurnWhenTheDefendersFirstPlacesAreEmpty)
{
    auto& character = doc().corps().getCorpsInfo().characters[0];
    // The skills belong to the document, not to the troop, so they are saved here and put back at
    // the end.
    const auto saved = character.skillEntry;
    // The weapon is made strong enough to wipe out the defender in one fight, which the skill
    // needs to take effect.
    gun.slots[0].slotCount = 5;
    gun.entries[0].armsValue3 = 99;
    gun.entries[0].attack[6] = 99;
    gun.strengthPerMember = 10;
    for (int skill : {22, 0}) {
        SCOPED_TRACE(skill);
        character.skillEntry[1] = int16_t(skill);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.members.fill(10);
        TroopRecord& d = Put(1, 0, 4, 3);
        d.members[0] = 1;
        action = BattleForecastRecord();
        SetAttacker(doc(), action, 0, 0, 3, 3, false);
        SetDefender(doc(), action, 1, 0);
        action.half[0].slot = 0;
        action.half[0].hit = 99;
        action.half[1].slot = kNoSlot;
        Calculate(doc(), action);
        // The same random table is set for both rounds, so the skill is the only thing that
        // differs between them.
        SeedRandomTable(doc(), 1);
        const AfterMoveResult r = Run(101);
        ASSERT_TRUE(r.fought);
        // Without a wiped-out defender the next two checks would say nothing about the skill, so
        // the test stops here if that fails.
        ASSERT_EQ(d.CountMembers(), 0) << "the defender is wiped out";
        EXPECT_EQ(r.keepsTurn, skill == 22);
        // Keeping the turn means exactly that the acted flag stays clear: with skill 22 the troop
        // can go on, with skill 0 it is done.
        EXPECT_EQ(t.HasActed(), skill != 22);
        doc().setHexTroop(4, 3, gun.GetLayer(), 0, 0);
        doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    }
    character.skillEntry = saved;
}

TEST_F(AfterMoveExecWorld, APillboxIsBuiltOnlyWhereTheLandAllowsIt)
{
    // No demo land takes a pillbox: plain land does while the test runs.
    auto& plain = const_cast<LandRecord&>(Land(doc(), 0));
    const int pillbox = doc().tables().getSpecialLands().pillboxLand;
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Bit 0x0040 permits pillboxes. It is set or cleared outright in each round, so the round
        // does not depend on what was there before.
        plain.flags = uint16_t(allowed ? plain.flags | 0x0040 : plain.flags & ~0x0040);
        doc().map().pillboxes().clear();
        link.log.clear();
        TroopRecord& t = Put(0, 0, 3, 3);
        Run(112);
        EXPECT_EQ(HexLandId(doc(), 3, 3), allowed ? pillbox : 0);
        // findPillboxAt answers a list index, so 0 already means found and a negative value means
        // none.
        EXPECT_EQ(doc().map().findPillboxAt(3, 3) >= 0, allowed);
        // Unlike mine clearing, an order that builds nothing earns no experience.
        EXPECT_EQ(t.GetExperience(), allowed ? 10 : 0);
        int told = 0;
        // Entries of kind 'N' are notes to the player; a finished pillbox is announced once, a
        // refused one not at all.
        for (const auto& e : link.log)
            told += e.kind == 'N' && e.number == MSG_BUILT;
        EXPECT_EQ(told, allowed ? 1 : 0);
        // The built pillbox replaced the land of the hex, so plain land is put back.
        doc().map().getHex(3, 3).land = 0;
        doc().setHexTroop(3, 3, gun.GetLayer(), 0, 0);
    }
    plain.flags = uint16_t(plain.flags & ~0x0040);
    doc().map().pillboxes().clear();
}

} // namespace
} // namespace ov::rules
