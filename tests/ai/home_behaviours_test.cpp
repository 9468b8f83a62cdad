// The occupation and home defence behaviours on small worlds built in code:
// infantry that may occupy (weapon ability 0x80) takes bases, the better
// placed of two keeps a contested one, the side's base assignment is
// reported; capital defenders close in on their capital and troops stationed
// in a base leave it.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_defence.h"
#include "ai/behaviours_occupy.h"
#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "rules/rules_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

// Drives the occupation and home defence behaviours through one-map scenarios and checks what they
// leave behind: the troop's think task, its position, the base owner and the report lines. Most
// scenarios place bases and troops, set a task or an assigned base, then either run a whole
// behaviour or call just its planning or in-place step. Scenarios that depend on areas run the
// strategic analysis first. Base numbers in tasks, assignments and hex occupancy start at 1, while
// base records are indexed from 0, and owners are stored as side + 1 with 0 for nobody. The plain
// table tests check the small rule functions behind these choices.
class OccupyWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        gun.unitType = 32;
        gun.flags = 0x80;
        // The scenarios measure their distances against this range: a base two columns away can be
        // taken in the same turn, one five columns away cannot.
        gun.sets[0].moveRange = 3;
    }
    TroopRecord& Infantry(int side, int index, int col, int row) { return Troop10(side, index, col, row); }
    // Bases (col, row, owner side + 1) on land 31, numbered in order.
    void Bases(std::vector<std::array<int, 3>> list)
    {
        doc().bases().setBaseCount(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            BaseRecord& b = doc().bases().getBase(int(i));
            // Starts from a blank record, so only the fields set below differ from the defaults.
            b = BaseRecord();
            b.land = 31;
            b.owner1 = uint8_t(list[i][2]);
            b.col = list[i][0], b.row = list[i][1];
            // The hex holds the index plus one, which leaves 0 to mean that no base stands there.
            doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
        }
    }
    // A troop keeps a pointer to its weapon, so this second weapon lives in the fixture to outlast
    // the troop that uses it.
    WeaponInfoAddSkill_t tank;
};

TEST(OccupyTurns, TurnsToReachCountAsTheThinkTableDoes)
{
    // The rows fit (cost + range - 1) / range with the fraction cut off: cost 4 at range 3 gives 6
    // / 3 = 2 turns. The unreachable cost -1 gives 1 / 3 = 0 at range 3 but -1 / 1 = -1 at range
    // 1, so a caller cannot take one value as the sign of an unreachable hex.
    struct Case
    {
        int64_t cost;
        int range, turns;
    } cases[] = {{0, 3, 0},
                 {3, 3, 1},
                 {4, 3, 2},
                 {6, 3, 2},
                 {10, 3, 4},
                 // unreachable: 0 turns, or -1 at range 1
                 {-1, 3, 0},
                 {-1, 1, -1},
                 // a troop that cannot move never divides by 0
                 {5, 0, 999},
                 {-1, 0, 999}};
    for (const Case& c : cases)
        EXPECT_EQ(TurnsToReach(c.cost, c.range), c.turns) << c.cost << "/" << c.range;
}

TEST_F(OccupyWorld, TheOccupationTargetTestTakesNoBaseUnownedAndHostileButNotOwnOrFriendly)
{
    // One base for each kind of owner: nobody, side 1, side 0 itself and side 2, which the next
    // line makes an ally. The checks pass base numbers, so 1 is the first entry and 0 is no base.
    Bases({{2, 2, 0}, {3, 3, 2}, {4, 4, 1}, {5, 5, 3}});
    Ally(0, 2);
    EXPECT_TRUE(IsOccupationTarget(doc(), 0, 0, true));
    EXPECT_TRUE(IsOccupationTarget(doc(), 1, 0, true));  // unowned
    EXPECT_TRUE(IsOccupationTarget(doc(), 2, 0, true));  // side 1's
    EXPECT_FALSE(IsOccupationTarget(doc(), 3, 0, true)); // own
    EXPECT_FALSE(IsOccupationTarget(doc(), 4, 0, true)); // an ally's
}

TEST_F(OccupyWorld, OfTwoInfantryAimingAtOneBaseTheOneWithFewerTurnsKeepsIt)
{
    Bases({{6, 4, 2}});
    TroopRecord& nearT = Infantry(0, 0, 5, 4);
    TroopRecord& farT = Infantry(0, 1, 1, 4);
    // Both troops hold the same task 3 on hex (6, 4) and base number 1, so only their distance
    // differs: one column against five.
    SetThinkTask(nearT, 3, 6, 4, 1);
    SetThinkTask(farT, 3, 6, 4, 1);
    auto keeps = [&](int troop) {
        return With<KVORThinkTroop_Occupy>(troop, [](KVORThinkTroop_Occupy& b) { return b.tryInPlace(); });
    };
    EXPECT_TRUE(keeps(0));
    EXPECT_FALSE(keeps(1));
    // Once the base is another troop's assigned base, neither keeps it by itself.
    SetAssignedBase(nearT, 1);
    EXPECT_FALSE(keeps(1));
}

TEST_F(OccupyWorld, TheLastValidBaseOfTheNearListIsThePlan)
{
    Bases({{3, 2, 0}, {3, 6, 0}, {4, 4, 2}});
    TroopRecord& t = Infantry(0, 0, 2, 4);
    MapSlot full = BuildFullMap(doc(), 0, 0, TroopFuel(doc(), 0, 0));
    KVORHexRangeOccupationMap near(doc(), 0, *full);
    near.run(t.col, t.row, t.fuel / 3);
    // The expectations below read their bases from this list, so the test holds whatever order the
    // search puts them in.
    const HexPositionList& list = near.getPositionList();
    ASSERT_EQ(list.Count(), 3);
    auto plan = [&] {
        KVORThinkTroop_Occupy b(doc(), 0, 0, 0);
        b.setMaps(full.get(), nullptr, nullptr);
        // Clears the task left by an earlier call, so each plan is made afresh.
        SetThinkTask(t, 0);
        EXPECT_TRUE(b.searchPlan());
        return GetThinkTask(t);
    };
    ThinkTask k = plan();
    EXPECT_EQ(k.task, 3);
    // The list key is the base index, while the task key is the base number, hence the + 1.
    EXPECT_EQ(k.key, int(list.At(2).key) + 1);
    // The last base taken by another occupier: the one before it wins.
    TroopRecord& other = Infantry(0, 1, 10, 0);
    // The other occupier stands at least six columns from the base, farther than the planning
    // troop, and its claim still rules the base out.
    SetThinkTask(other, 3, list.At(2).col, list.At(2).row, int(list.At(2).key) + 1);
    k = plan();
    EXPECT_EQ(k.key, int(list.At(1).key) + 1);
    EXPECT_EQ(k.a, list.At(1).col);
}

TEST_F(OccupyWorld, AnAssignedBaseInReachIsWalkedToAndOccupied)
{
    Bases({{4, 4, 0}});
    TroopRecord& t = Infantry(0, 0, 2, 4);
    Infantry(1, 0, 11, 0);
    SetAssignedBase(t, 1);
    Run<KVORThinkTroop_NewOccupy>(0);
    EXPECT_EQ(GetThinkTask(t).task, 3);
    EXPECT_TRUE(Said("action=107")) << All();
    EXPECT_EQ(int(Base(doc(), 0).owner1), 1);
    EXPECT_EQ(int(t.col), 4);
}

TEST_F(OccupyWorld, AnAssignedBaseTwoTurnsAwayIsWalkedToward)
{
    // Even at one point a hex, five columns exceed the range of 3, so this turn may only shorten
    // the way and the base must stay unowned.
    Bases({{7, 4, 0}});
    TroopRecord& t = Infantry(0, 0, 2, 4);
    Infantry(1, 0, 11, 0);
    SetAssignedBase(t, 1);
    Run<KVORThinkTroop_NewOccupy>(0);
    EXPECT_GT(int(t.col), 2);
    EXPECT_EQ(int(Base(doc(), 0).owner1), 0);
}

TEST_F(OccupyWorld, ABaseInReachThisTurnIsOccupiedAndAnOwnBlockerMakesWay)
{
    // The first base is out of reach, so the plan has to pass over it and pick the second.
    Bases({{9, 0, 0}, {4, 4, 2}});
    TroopRecord& t = Infantry(0, 0, 2, 4);
    TroopRecord& blocker = Infantry(0, 1, 4, 4);
    blocker.weapon = &tank;
    tank = gun;
    // Without ability 0x80 the blocker cannot occupy the base it stands on. It already points at
    // this weapon, so the change reaches it.
    tank.flags = 0;
    Infantry(1, 0, 11, 0);
    Run<KVORThinkTroop_JustOccupy>(0);
    // Column and row are packed into one number for the comparison: hex (4, 4) is 4 * 100 + 4 =
    // 404.
    EXPECT_NE(int(blocker.col) * 100 + blocker.row, 404);
    EXPECT_EQ(int(t.col) * 100 + t.row, 404) << All();
    EXPECT_EQ(int(Base(doc(), 1).owner1), 1);
}

TEST_F(OccupyWorld, NoBaseInReachThisTurnGivesNoPlan)
{
    Bases({{9, 4, 0}});
    TroopRecord& t = Infantry(0, 0, 2, 4);
    Run<KVORThinkTroop_JustOccupy>(0);
    EXPECT_EQ(int(t.col), 2);
    // Without a plan the troop must not be marked as having acted.
    EXPECT_FALSE(t.HasActed());
}

TEST_F(OccupyWorld, TheSideTurnReportsItsBaseAssignment)
{
    Bases({{4, 2, 0}, {4, 6, 0}, {8, 4, 0}});
    Infantry(0, 0, 1, 3);
    Infantry(0, 1, 1, 4);
    Infantry(0, 2, 1, 5);
    Infantry(1, 0, 11, 4);
    // The analysis for side 0 has to be in place before its turn starts thinking.
    StrategicAnalysisOf(doc()).run(doc(), 0);
    KVORThinkBase base(doc(), 0, nullptr, nullptr);
    base.startThink();
    ASSERT_TRUE(Said("assign side=0 occupiers=3 listed=")) << All();
    for (const auto& l : lines) {
        if (l.rfind("assign side=0", 0) != 0)
            continue;
        // The offset skips the label itself, seven characters here and nine for the next one, and
        // stoi stops at the first character after the digits.
        int listed = std::stoi(l.substr(l.find("listed=") + 7));
        int assigned = std::stoi(l.substr(l.find("assigned=") + 9));
        // An upper bound only: three listed bases allow two assignments, one listed base allows
        // one, and none at all also passes.
        EXPECT_LE(assigned, std::min(2, listed)) << l;
    }
}

TEST(CapitalDefence, TheInnermostRingFollowsTheRuleOptions)
{
    auto doc = ov::rules::test::BareDocument(8, 8);
    struct Case
    {
        std::vector<int> options;
        int count, limit, ring;
    } cases[] = {
        {{}, 0, 0, 1},          {{1}, 0, 0, 1},
        {{1, 18}, 0, 0, 2},     {{1, 18, 6}, 3, 5, 2}, // production limit not reached yet
        {{1, 18, 6}, 5, 5, 1},                         // reached: neighbours of the capital are allowed again
        {{28, 1, 18}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // One document serves all rows, so without this reset option 6 would still be set when the
        // last row is checked.
        doc->turn().ruleOptions().fill(0);
        for (int o : c.options)
            doc->turn().setRuleOption(o, 1);
        doc->sides().getSide(0).productionCount = uint16_t(c.count);
        doc->sides().getSide(0).productionLimit = uint16_t(c.limit);
        EXPECT_EQ(CapitalDefenceMinRing(*doc, 0), c.ring) << c.options.size() << " " << c.count;
    }
}

TEST_F(OccupyWorld, ACapitalDefenderTakesTheNearestStopHexOutsideTheInnermostRing)
{
    // Next to the capital; ring 2 while options 1 and 18 keep troops off its neighbours.
    for (int ring : {1, 2}) {
        doc().turn().setRuleOption(kOption1Production, ring == 2);
        doc().turn().setRuleOption(kOption18CapitalNeighbours, ring == 2);
        SetSideCapitalHex(doc(), 0, 5, 4);
        // Four hexes from the capital, so the range of 3 is enough for either ring.
        TroopRecord& t = Infantry(0, 0, 9, 4);
        SetThinkTask(t, 34);
        Run<KVORThinkTroop_DefenseCapital>(0);
        EXPECT_EQ(HexDistance({t.col, t.row}, {5, 4}), ring) << All();
        // Takes the troop off the hex where it stopped, because the next pass places the same
        // troop 0 at (9, 4) again.
        doc().setHexTroop(t.col, t.row, 3, 0, 0);
    }
}

TEST_F(OccupyWorld, OnlyATroopOfTaskThirtyFourDefendsTheCapital)
{
    // The same positions as for the defender above, but without the task, so the behaviour has to
    // leave the troop alone.
    SetSideCapitalHex(doc(), 0, 5, 4);
    TroopRecord& t = Infantry(0, 0, 9, 4);
    Run<KVORThinkTroop_DefenseCapital>(0);
    EXPECT_EQ(int(t.col), 9);
    EXPECT_FALSE(t.HasActed());
}

TEST_F(OccupyWorld, ATroopStationedInABaseLeavesItAndOneOnTheMapStays)
{
    TroopRecord& in = Infantry(0, 0, 4, 4);
    // The flag alone makes the troop count as stationed; no base is set up here.
    in.flags |= TROOP_IN_BASE;
    TroopRecord& out = Infantry(0, 1, 8, 4);
    Run<KVORThinkTroop_ContainsOut>(0);
    Run<KVORThinkTroop_ContainsOut>(1);
    EXPECT_TRUE(in.HasActed()) << All();
    EXPECT_FALSE(out.HasActed());
    EXPECT_EQ(int(out.col), 8);
}

TEST(BaseDefence, PowerAndParameterDecideWhetherADefenderComes)
{
    EXPECT_FALSE(IsSafeBasePower(9, 0)); // own 9 is never safe
    EXPECT_FALSE(IsSafeBasePower(9, 5));
    // The samples fit two conditions: own power of at least 10 and at least twice the enemy's. 10
    // against 5 just passes, 10 against 6 does not.
    EXPECT_TRUE(IsSafeBasePower(10, 5));
    EXPECT_FALSE(IsSafeBasePower(10, 6));
    EXPECT_EQ(BaseDefenderLimit(0), 1);
    // The limit does not rise steadily with the parameter: 1 allows more defenders than 2.
    EXPECT_EQ(BaseDefenderLimit(1), 3);
    EXPECT_EQ(BaseDefenderLimit(2), 2);
}

TEST_F(OccupyWorld, AnUnsafeOwnBaseGetsOneDefenderPerCategoryAtParameterZero)
{
    Bases({{4, 4, 1}});
    Base(doc(), 0).land = 41; // defended whatever it produces
    // No own power in the base's area (columns 0-7): the base is not safe.
    TroopRecord& first = Infantry(0, 0, 9, 4);
    TroopRecord& second = Infantry(0, 1, 9, 2);
    Infantry(1, 0, 11, 7);
    // Planning weighs the power in the base's area, so the analysis must run after the troops are
    // placed.
    StrategicAnalysisOf(doc()).run(doc(), 0);
    auto plan = [&](int troop) {
        return With<KVORThinkTroop_BaseDefense>(troop,
                                                [](KVORThinkTroop_BaseDefense& b) { return b.searchPlan(); });
    };
    ASSERT_TRUE(plan(0));
    EXPECT_EQ(GetThinkTask(first).task, 10);
    EXPECT_EQ(GetThinkTask(first).key, 1);
    // The plan names only the base, by number in the key; -1 means that no hex has been chosen
    // yet.
    EXPECT_EQ(GetThinkTask(first).a, -1);
    EXPECT_FALSE(plan(1)); // the limit of one is reached
    EXPECT_EQ(GetThinkTask(second).task, 0);
    // The defender draws a free hex without base near the base and walks there.
    Run<KVORThinkTroop_BaseDefense>(0);
    ThinkTask k = GetThinkTask(first);
    EXPECT_EQ(k.task, 10);
    // Stops here if no hex was drawn, since the distance below would mean nothing for column -1.
    ASSERT_GE(k.a, 0) << All();
    EXPECT_LE(HexDistance({k.a, k.b}, {4, 4}), 3);
    EXPECT_FALSE(k.a == 4 && k.b == 4);
    EXPECT_TRUE(first.HasActed());
}

} // namespace
} // namespace ov::ai
