// The route walk: where a troop ends, what stops it, what it pays.
#include "rules/moves/route_walk.h"
#include "rules/map/troop_queries.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// Walks troops along straight routes on the 8 by 8 test map and checks where they end, what stops
// them and what it costs. The fixture builds a route with Line and sends side 0's troop 0 down it
// through Walk; the tests then compare the WalkResult with the troop record, the hexes and the log
// of the recording link. Rule options, mines, borders and other troops are laid out before the
// walk, since the result depends on the map as it stands then. Later tests enter one step earlier,
// through the functions that cut or plan a route, and the last one checks the fuel formula without
// a map.
class WalkWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.strengthPerMember = 10;
        // The base fixture sets these sides to 1, which counts as human. With 2 the walks run as
        // computer sides, so a test that expects a request or a screen message must set side 0
        // back to 1 first.
        for (int s = 0; s < 4; ++s)
            doc().sides().getSide(s).inPlay = 2;
    }
    // A straight route of n hexes from (col, row) in direction d.
    std::vector<HexPos> Line(int col, int row, int d, int n)
    {
        // The start hex is not part of the route: Line(1, 3, 1, 3) returns the three hexes after
        // (1, 3). The assignment inside push_back moves p along, so the next step starts from the
        // hex just added.
        std::vector<HexPos> r;
        HexPos p{col, row};
        for (int i = 0; i < n; ++i)
            r.push_back(p = Neighbour(doc(), p.col, p.row, d));
        return r;
    }
    // The route must hold at least one hex, because its last one is taken as the target and back()
    // on an empty vector is undefined. A walk on the spot therefore has to call WalkTroopRoute
    // directly.
    WalkResult Walk(const std::vector<HexPos>& route, int command)
    {
        return WalkTroopRoute({doc(), state, link, settings, action}, {.code = 0,
                                                                       .troop = 0,
                                                                       .route = route,
                                                                       .target = route.back(),
                                                                       .command = command,
                                                                       .param1 = 0,
                                                                       .param2 = 0});
    }
    // Google Test builds a new fixture object for each test, so these start fresh there, but the
    // cases looped over inside one test share them. A loop that reads the log has to clear it
    // itself.
    RecordingScreenLink link;
    ActionSettings settings;
    ActionState state;
    BattleForecastRecord action;
};

// Friends stand on the second and third route hexes. Commands 100 and 107 may not end on them, so
// the troop falls back to route[0] with one hex counted; 108, 115 and 102 go through to route[2]
// with three. Falling back still counts as Completed, not as a stop.
TEST_F(WalkWorld, FriendsAtTheEndOfTheRouteHoldTheTroopBackUnlessTheCommandGoesOntoThem)
{
    struct Case
    {
        int command;
        size_t counted;
        int endIndex; // index into the route
    } cases[] = {{100, 1, 0}, {107, 1, 0}, {108, 3, 2}, {115, 3, 2}, {102, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Put resets the record and writes the hex, so the troop starts again from (1, 3) although
        // the case before moved it.
        Put(0, 0, 1, 3).fuel = 50;
        const auto route = Line(1, 3, 1, 3);
        Put(0, 1, route[1].col, route[1].row);
        Put(0, 2, route[2].col, route[2].row);
        WalkResult r = Walk(route, c.command);
        EXPECT_EQ(r.stop, WalkStop::Completed);
        EXPECT_EQ(r.entered.size(), c.counted);
        EXPECT_EQ(r.end, route[size_t(c.endIndex)]);
        // The position is kept twice, in the troop record and in the hex's layer slot. Both are
        // checked, as a move that updates just one would leave the troop in two places.
        const TroopRecord& t = Troop(doc(), 0, 0);
        EXPECT_EQ(t.col, r.end.col);
        EXPECT_EQ(t.row, r.end.row);
        TroopRef start;
        EXPECT_FALSE(doc().getHexTroop(1, 3, 3, start)); // the start hex no longer holds it
    }
}

TEST_F(WalkWorld, ZonesOfControlStopOnTheFirstHexNextToAnEnemy)
{
    doc().turn().setRuleOption(kOption29Zoc, 1);
    Put(0, 0, 1, 1).fuel = 50;
    const auto route = Line(1, 1, 2, 4);
    // The enemy touches the third route hex but may touch an earlier one too, depending on the
    // grid. The test therefore measures distances instead of expecting a fixed index.
    const HexPos beside = Neighbour(doc(), route[2].col, route[2].row, 3);
    Put(1, 0, beside.col, beside.row);
    WalkResult r = Walk(route, 100);
    EXPECT_EQ(r.stop, WalkStop::ZoneOfControl);
    ASSERT_FALSE(r.entered.empty());
    // Stopped on the first route hex next to the enemy, hidden or not.
    const HexPos stopAt = r.entered.back();
    EXPECT_LE(HexDistance(stopAt, beside), 1);
    // The last entered hex is left out, as that is the one allowed to touch the enemy. Writing i +
    // 1 < size() avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < r.entered.size(); ++i)
        EXPECT_GT(HexDistance(r.entered[i], beside), 1);
    EXPECT_EQ(r.end, stopAt);
    // The troop could stay on the hex that stopped it, so no separate stop hex is reported and the
    // column stays -1. The next test shows the other case.
    EXPECT_EQ(r.stopHex.col, -1);
}

TEST_F(WalkWorld, AZoneOfControlOnAnOccupiedHexLeavesTheTroopBeforeIt)
{
    doc().turn().setRuleOption(kOption29Zoc, 1);
    Put(0, 0, 1, 1).fuel = 50;
    const auto route = Line(1, 1, 2, 3);
    Put(0, 1, route[1].col, route[1].row); // a friend on the second hex
    const HexPos beside = Neighbour(doc(), route[1].col, route[1].row, 2);
    Put(1, 0, beside.col, beside.row);
    WalkResult r = Walk(route, 100);
    // An enemy touching route[0] would stop the walk there, before the occupied hex is reached,
    // and the expectations below would not apply.
    if (HexDistance(route[0], beside) <= 1)
        GTEST_SKIP() << "the enemy touches the first hex on this grid";
    EXPECT_EQ(r.stop, WalkStop::ZoneOfControl);
    // The zone takes effect on route[1], but a friend stands there. The result keeps both facts:
    // stopHex is where the walk was halted, end is the free hex before it.
    EXPECT_EQ(r.stopHex, route[1]);
    EXPECT_EQ(r.end, route[0]);
}

TEST_F(WalkWorld, AMineOnTheFirstHexGoesOffAndASurvivorWalksOn)
{
    TroopRecord& t = Put(0, 0, 1, 1);
    t.members.fill(200); // more than any mine can take
    t.fuel = 50;
    const auto route = Line(1, 1, 2, 3);
    HexRecord& h = doc().map().getHex(route[0].col, route[0].row);
    // Two mines lie on the hex, but entering it sets off one: the count goes from 2 to 1 and the
    // walk continues to the third hex.
    h.mineMark = 1;
    h.mineCount = 2;
    WalkResult r = Walk(route, 100);
    EXPECT_EQ(r.minesExploded, 1);
    EXPECT_EQ(h.mineCount, 1);
    EXPECT_EQ(h.sideMarkMask & 1, 1); // the side learns of the mine left
    EXPECT_EQ(r.stop, WalkStop::Completed);
    EXPECT_EQ(r.end, route[2]);
    h.ClearMarks();
}

TEST_F(WalkWorld, CrossingATreatyBorderBreaksTheTreatyBothWaysAndTellsAfterTheMove)
{
    Put(0, 0, 1, 1).fuel = 50;
    doc().sides().getSide(0).SetTreatyBit(2, true);
    doc().sides().getSide(2).SetTreatyBit(0, true);
    doc().sides().getSide(0).inPlay = 1; // human: requests are sent
    const auto route = Line(1, 1, 2, 2);
    HexRecord& h = doc().map().getHex(route[1].col, route[1].row);
    // Owners are stored counting from 1, so 3 means side 2. That is the partner expected in the
    // high half of the broken treaty word, with the mover, side 0, in the low half: 2 << 16 is
    // 131072.
    h.owner1 = 3;
    h.SetEdgeKind(2, 2);
    WalkResult r = Walk(route, 100);
    ASSERT_EQ(r.brokenTreaties.size(), 1u);
    EXPECT_EQ(r.brokenTreaties[0], uint32_t(0 | 2 << 16));
    EXPECT_FALSE(doc().sides().getSide(0).HasTreatyWith(2));
    EXPECT_FALSE(doc().sides().getSide(2).HasTreatyWith(0));
    ASSERT_FALSE(link.log.empty());
    // The warning has to be the last entry in the log, which shows that it is sent after the
    // notices of the move itself.
    EXPECT_EQ(link.log.back().kind, 'R');
    EXPECT_EQ(link.log.back().number, REQ_WARNING);
    EXPECT_EQ(link.log.back().a, 13);
    h.ClearOwnerAndEdges();
}

TEST_F(WalkWorld, ACarrierGainsOneExperiencePointPerHex)
{
    TroopRecord& t = Put(0, 0, 1, 1);
    t.fuel = 50;
    // The cargo entry is what makes this troop a carrier; it has to be set before the walk. Five
    // hexes then give five points, both in the result and in the record, which started at zero.
    t.SetCargoEntry(0, 3);
    WalkResult r = Walk(Line(1, 1, 2, 5), 100);
    EXPECT_EQ(r.experienceGained, 5);
    EXPECT_EQ(Troop(doc(), 0, 0).GetExperience(), 5);
}

TEST_F(WalkWorld, APlanIsCutToTheReachAndToTheLastHexTheTroopMayEndOn)
{
    Put(0, 0, 1, 1).fuel = 50;
    const auto route = Line(1, 1, 2, 5);
    // The cost of a route hex is its step number, 1 to 5, and -1 for a hex off the route. A reach
    // of 3 thus keeps exactly the first three hexes.
    auto cost = [&](HexPos h) {
        for (size_t i = 0; i < route.size(); ++i)
            if (route[i] == h)
                return int64_t(i + 1);
        return int64_t(-1);
    };
    const HexPos target = route[4];
    EXPECT_EQ(CutRouteToReach(doc(), 0, 0, route, cost, 3, target.col, target.row, 100, 0, 0).size(), 3u);
    EXPECT_EQ(CutRouteToReach(doc(), 0, 0, route, cost, 9, target.col, target.row, 100, 0, 0).size(), 5u);
    // With a reach of 3 the plan would now end on the friend, so it is cut to two hexes. With a
    // reach of 9 the friend is simply passed, and one on the target shortens the plan from five
    // hexes to four.
    Put(0, 1, route[2].col, route[2].row); // a friend on the third hex
    EXPECT_EQ(CutRouteToReach(doc(), 0, 0, route, cost, 3, target.col, target.row, 100, 0, 0).size(), 2u);
    Put(0, 2, target.col, target.row); // and one on the target
    EXPECT_EQ(CutRouteToReach(doc(), 0, 0, route, cost, 9, target.col, target.row, 100, 0, 0).size(), 4u);
    EXPECT_EQ(CutRouteToReach(doc(), 0, 0, route, cost, 9, target.col, target.row, 108, 0, 0).size(), 4u)
        << "no base to stow into";
}

TEST_F(WalkWorld, AComputerPlanBeyondReachEndsShortAndOnlyMoves)
{
    TroopRecord& t = Put(0, 0, 1, 1);
    t.fuel = 2; // the reach is capped by the fuel
    gun.sets[0].moveRange = 6;
    WalkResult r;
    // The target lies five columns away, but the fuel of 2 limits the reach although the weapon
    // could move 6. Since the target is not reached, command 107 is replaced by the plain move 100
    // and the troop still advances by at least one hex.
    ASSERT_TRUE(MoveTroopByPlan(doc(), state, link, settings, 0, 0, 6, 1, 107, 0, 0, false, action, &r));
    EXPECT_EQ(r.command, 100);
    EXPECT_FALSE(r.end == (HexPos{6, 1}));
    EXPECT_LE(r.cost, 2);
    EXPECT_GE(r.entered.size(), 1u);
    EXPECT_EQ(t.col, r.end.col);
}

TEST_F(WalkWorld, AHiddenEnemyBesideTheEndFiresFirstUnlessItIsATreatyPartnerAtHome)
{
    gun.entries[0].flags = 0x01 | 0x08;
    gun.entries[0].attack[6] = 200;
    gun.entries[0].armsValue3 = 5;
    gun.slots[0].slotCount = 2;
    // Each side sees its own troops and nothing else, so the enemy stays hidden from the mover
    // until the walk meets it.
    SetVisibilityHook(doc(), [](int viewer, int code, int) { return SideOfCode(code) == viewer; });
    const auto route = Line(1, 1, 2, 2);
    // Direction 2 is also the direction of the route, so the enemy stands straight ahead, on the
    // hex a third step would enter.
    const HexPos beside = Neighbour(doc(), route[1].col, route[1].row, 2);
    struct Case
    {
        bool treaty;
        int owner1; // of the enemy's hex
        // An owner value of 1 is side 0, the mover. A treaty partner holds its fire on a hex with
        // owner value 0, but ambushes from one that belongs to the mover; without a treaty it
        // fires anyway.
        bool ambush;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.treaty * 10 + c.owner1);
        TroopRecord& t = Put(0, 0, 1, 1);
        t.members.fill(10);
        t.fuel = 50;
        TroopRecord& e = Put(1, 0, beside.col, beside.row);
        e.members.fill(10);
        doc().sides().getSide(0).SetTreatyBit(1, c.treaty);
        doc().sides().getSide(1).SetTreatyBit(0, c.treaty);
        doc().map().getHex(beside.col, beside.row).owner1 = uint8_t(c.owner1);
        // This must be a copy, because e refers to the live record that the walk could change.
        const auto enemyBefore = e.members;
        doc().sides().getSide(0).inPlay = 1; // a human mover is told
        link.log.clear();
        WalkResult r = Walk(route, 100);
        doc().sides().getSide(0).inPlay = 2;
        EXPECT_TRUE(r.hiddenEnemy);
        EXPECT_EQ(r.ambushed, c.ambush);
        // Met without a fight, the surprise brings the heads-up screens back.
        EXPECT_EQ(link.text().find("hidden enemy screens") != std::string::npos, !c.ambush);
        if (c.ambush) {
            EXPECT_EQ(r.ambusherCode, 1);
            EXPECT_EQ(e.members, enemyBefore); // no return fire
        }
        // Side code 0 empties the layer slot, since Put stores the side plus one. Without this the
        // troop's old end hex would still hold it when the next case puts it back at the start.
        doc().setHexTroop(beside.col, beside.row, 3, 0, 0);
        doc().setHexTroop(r.end.col, r.end.row, 3, 0, 0);
    }
    doc().map().getHex(beside.col, beside.row).owner1 = 0;
}

TEST_F(WalkWorld, OnTheSpotOnlyATroopLeavingItsPlaceMeetsTheMineUnderIt)
{
    struct Case
    {
        uint16_t flags;
        int command, param1, param2;
        int mines;
    } cases[] = {
        {0, 123, 0, 0, 0},             // standing on the map already
        {TROOP_IN_BASE, 100, 0, 0, 1}, // leaving a base
        {TROOP_CARRIED, 100, 0, 0, 1}, // leaving its carrier
        {TROOP_CARRIED, 115, 0, 2, 0}, // boarding another carrier of the same chain
        {TROOP_CARRIED, 115, 1, 0, 1}, // boarding a carrier of another side's chain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags) * 1000 + c.command * 10 + c.param2);
        TroopRecord& t = Put(0, 0, 3, 3);
        t.members.fill(200);
        t.flags = uint16_t(t.flags | c.flags);
        // The index is set in all cases, even where the troop is not carried; the flags decide
        // whether it counts.
        t.carrierIndex = 1;
        Put(0, 1, 3, 3);
        TroopRecord& other = Put(0, 2, 3, 3);
        other.flags = uint16_t(other.flags | TROOP_CARRIED);
        // Troop 2 rides on the same carrier, troop 1. Changing over to it with param1 0 and param2
        // 2 stays within one chain and never touches the ground, so no mine goes off.
        other.carrierIndex = 1;
        HexRecord& h = doc().map().getHex(3, 3);
        h.mineMark = 1;
        h.mineCount = 5;
        WalkResult r = WalkTroopRoute({doc(), state, link, settings, action}, {.code = 0,
                                                                               .troop = 0,
                                                                               .route = {},
                                                                               .target = {3, 3},
                                                                               .command = c.command,
                                                                               .param1 = c.param1,
                                                                               .param2 = c.param2});
        EXPECT_EQ(r.minesExploded, c.mines);
        EXPECT_EQ(h.mineCount, 5 - c.mines);
        EXPECT_EQ(r.end, (HexPos{3, 3}));
        h.ClearMarks();
    }
}

TEST_F(WalkWorld, AHumanOrderWalksAndClearsTheRouteEndMark)
{
    Put(0, 0, 1, 1).fuel = 50;
    gun.sets[0].moveRange = 6;
    const HexPos next = Neighbour(doc(), 1, 1, 2);
    // The mark word starts as 0x0220. The walk must clear the 0x0020 bit alone and leave 0x0200 as
    // it was.
    HexMarkWord(doc(), next.col, next.row) |= 0x0020 | 0x0200;
    WalkResult r;
    ASSERT_TRUE(
        MoveTroopToHex(doc(), state, link, settings, 0, 0, next.col, next.row, 100, 0, 0, true, action, &r));
    EXPECT_EQ(r.end, next);
    EXPECT_EQ(HexMarkWord(doc(), next.col, next.row), 0x0200);
    ASSERT_FALSE(link.log.empty());
    EXPECT_EQ(link.log.back().number, MSG_DAMAGE);
    // Planned: two hexes on.
    const HexPos far = Neighbour(doc(), next.col, next.row, 2);
    ASSERT_TRUE(
        MoveTroopToHex(doc(), state, link, settings, 0, 0, far.col, far.row, 100, 0, 0, false, action, &r));
    EXPECT_EQ(r.end, far);
    // (99, 99) lies outside the 8 by 8 map, so the order is refused with false.
    EXPECT_FALSE(MoveTroopToHex(doc(), state, link, settings, 0, 0, 99, 99, 100, 0, 0, false, action, &r));
}

// With a range of 8, a cost of 9 is beyond it and doubles to 18, while 4 stays 4. When away is
// set, rules 0 to 3 give a minimum of half the range, a quarter, nothing and the whole range: 4,
// 2, 0 and 8. A cost above the minimum stands, so 6 stays 6, and a negative cost gives 0.
TEST(MoveFuel, DoubleBeyondTheNormalRangeAndAnAircraftsMinimum)
{
    struct Case
    {
        int cost, range;
        bool away;
        int rule, expected;
    } cases[] = {
        {4, 8, false, 0, 4}, {9, 8, false, 0, 18}, {0, 8, true, 0, 4}, {0, 8, true, 1, 2},
        {0, 8, true, 2, 0},  {0, 8, true, 3, 8},   {6, 8, true, 0, 6}, {-1, 8, false, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveFuelCost(c.cost, c.range, c.away, c.rule), c.expected)
            << c.cost << " " << c.range << " " << c.away << " " << c.rule;
}

} // namespace
} // namespace ov::rules
