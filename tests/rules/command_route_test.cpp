// The command troop's move and act ranges on the map and its waypoints.
#include "model/game_document.h"
#include "rules/commands/command_route.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

// Builds a CommandRoute for troop (0, 0) and reads the outcome back from the mark word of each
// hex. The constructor already works out the ranges and writes the marks, so fuel, flags and rule
// options must be set before it runs. The marks live in the document rather than in the route
// object, which is why SetUp wipes them. In these tests 0x0001 stands for the move range, 0x0008
// for hexes that only the act range covers, 0x0020 for the route's end, and 0x8000 and 0x4000 for
// the legs of an automatic route and their ends.
class RouteInputWorld : public test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        doc().turn().phase().bytes[2] = 5; // the command phase
        gun.sets[0].moveRange = 2;
        gun.sets[0].moveRange2 = 4;
        ClearAllHexMarks(doc(), 0xFFFF);
    }
    // Counts the hexes that share at least one bit with the mask, so a hex counts once however
    // many bits match; 0 for 0x000B therefore means that none of its three bits is set on the map.
    int CountMarked(uint16_t bit)
    {
        int n = 0;
        for (int r = 0; r < MapHeight(doc()); ++r)
            for (int c = 0; c < MapWidth(doc()); ++c)
                n += (HexMarkWord(doc(), c, r) & bit) ? 1 : 0;
        return n;
    }
};

TEST_F(RouteInputWorld, ATroopThatMayNotActShowsOnlyItsHex)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    t.fuel = 50;
    t.flags = uint16_t(t.flags | TROOP_ACTED);
    CommandRoute cr(doc(), 0, 0);
    EXPECT_EQ(cr.moveRange(), 0);
    EXPECT_EQ(cr.actRange(), 0);
    EXPECT_EQ(CountMarked(0x0008), 0);
    EXPECT_LE(CountMarked(0x0001), 1);
    // Comparing with the whole mask needs both 0x0010 and 0x0020; a plain truth test would pass
    // with one of them.
    EXPECT_EQ(HexMarkWord(doc(), 3, 3) & 0x0030, 0x0030);
}

TEST_F(RouteInputWorld, TheActRangeBeyondTheMoveRangeGetsItsOwnMark)
{
    Put(0, 0, 3, 3).fuel = 50;
    {
        CommandRoute cr(doc(), 0, 0);
        EXPECT_EQ(CountMarked(0x0008), 0); // option 40 off
        EXPECT_GT(CountMarked(0x0001), 1);
    }
    doc().turn().setRuleOption(kOption40HighSpeedMove, 1);
    CommandRoute cr(doc(), 0, 0);
    // Without a gap between the ranges the loop below would expect no 0x0008 mark at all. A cost
    // equal to the move range stays unmarked, one equal to the act range is marked.
    ASSERT_LT(cr.moveRange(), cr.actRange());
    EXPECT_GT(CountMarked(0x0008), 0);
    for (int r = 0; r < MapHeight(doc()); ++r)
        for (int c = 0; c < MapWidth(doc()); ++c) {
            const int64_t cost = cr.routeObject().getRouteCostIn(c, r, 0);
            const bool extra = HexMarkWord(doc(), c, r) & 0x0008;
            EXPECT_EQ(extra, cost > cr.moveRange() && cost <= cr.actRange()) << c << "," << r;
        }
}

TEST_F(RouteInputWorld, RemovingTheLastWaypointReturnsTheEndToTheTroop)
{
    Put(0, 0, 3, 3).fuel = 50;
    CommandRoute cr(doc(), 0, 0);
    const int before = CountMarked(0x0001);
    const HexPos next = Neighbour(doc(), 3, 3, 2);
    ASSERT_TRUE(cr.addWaypoint(next.col, next.row));
    EXPECT_EQ(cr.route().size(), 1u);
    EXPECT_LT(CountMarked(0x0001), before); // less range left
    // Starts off the map, so (3, 3) can only come from removeWaypoint.
    HexPos end{-1, -1};
    ASSERT_TRUE(cr.removeWaypoint(end));
    EXPECT_EQ(end, (HexPos{3, 3}));
    EXPECT_TRUE(cr.route().empty());
    EXPECT_EQ(CountMarked(0x0001), before);
    EXPECT_TRUE(HexMarkWord(doc(), 3, 3) & 0x0020);
    EXPECT_FALSE(HexMarkWord(doc(), next.col, next.row) & 0x0020);
    EXPECT_FALSE(cr.removeWaypoint(end));
}

TEST_F(RouteInputWorld, AKeyTroopRedrawsOnlyItsOwnRow)
{
    TroopRecord& t = Put(0, 0, 3, 3);
    t.fuel = 50;
    t.flags2 = 0x01;
    // Placing the troop may already have dirtied hexes; clearing here leaves only what the
    // constructor touches.
    doc().map().clearDirtyHexes();
    CommandRoute cr(doc(), 0, 0);
    for (int c = 0; c < MapWidth(doc()); ++c) {
        // Column 0 is three steps from the troop, past its move range of 2, yet must be dirty: the
        // whole row is redrawn, not just the marked hexes.
        EXPECT_TRUE(doc().map().isHexDirty(c, 3)) << c;
        EXPECT_FALSE(doc().map().isHexDirty(c, 7)) << c; // beyond the range: nothing changed there
    }
}

TEST_F(RouteInputWorld, RouteToAHexFollowsTheWaypointsOrAReplayedAutomaticRoute)
{
    Put(0, 0, 3, 3).fuel = 50;
    CommandRoute cr(doc(), 0, 0);
    std::vector<HexPos> direct;
    ASSERT_TRUE(cr.buildRouteTo(direct, 5, 3));
    EXPECT_EQ(direct, (std::vector<HexPos>{{4, 3}, {5, 3}}));
    std::vector<HexPos> none;
    EXPECT_FALSE(cr.buildRouteTo(none, 7, 7)) << "beyond the move range";
    EXPECT_TRUE(none.empty());

    ASSERT_TRUE(cr.addWaypoint(4, 3));
    std::vector<HexPos> viaWaypoint;
    EXPECT_TRUE(cr.buildRouteTo(viaWaypoint, 5, 3));
    EXPECT_EQ(viaWaypoint, (std::vector<HexPos>{{4, 3}, {5, 3}}));
    std::vector<HexPos> tooFar;
    EXPECT_FALSE(cr.buildRouteTo(tooFar, 7, 3)) << "the waypoint used up part of the range";

    // The stored route wins over both the waypoint at (4, 3) and the target: (7, 7), refused
    // above, now yields the replayed hexes.
    cr.setAutoRoute({{2, 3}, {1, 3}});
    std::vector<HexPos> replay;
    EXPECT_TRUE(cr.buildRouteTo(replay, 7, 7));
    EXPECT_EQ(replay, (std::vector<HexPos>{{2, 3}, {1, 3}}));
}

TEST_F(RouteInputWorld, AWaypointInAStrongEnemyZoneMarksOnlyItsNeighbours)
{
    doc().turn().setRuleOption(kOption29Zoc, 1);
    Put(0, 0, 3, 3).fuel = 50;
    Put(1, 0, 5, 3);
    CommandRoute cr(doc(), 0, 0);
    ASSERT_FALSE(cr.routeObject().isFreeOfStrongZone(4, 3)) << "next to the enemy";
    ASSERT_TRUE(cr.addWaypoint(4, 3));
    EXPECT_GT(CountMarked(0x0001), 1);
    for (int r = 0; r < MapHeight(doc()); ++r)
        for (int c = 0; c < MapWidth(doc()); ++c)
            if (HexMarkWord(doc(), c, r) & 0x0001) {
                EXPECT_LE(HexDistance({c, r}, {4, 3}), 1) << c << "," << r;
            }
    doc().turn().setRuleOption(kOption29Zoc, 0);
    doc().setHexTroop(5, 3, gun.GetLayer(), 0, 0);
}

TEST_F(RouteInputWorld, ClearingTheRouteMovesItsEndBackToTheTroop)
{
    Put(0, 0, 3, 3).fuel = 50;
    CommandRoute cr(doc(), 0, 0);
    cr.appendRouteHex(4, 3);
    // Sets 0x0020 and 0x0200 by hand on the route's hex, so the check after clearRoute proves that
    // both are wiped and not merely absent.
    HexMarkWord(doc(), 4, 3) |= 0x0220;
    EXPECT_EQ(CountMarked(0x000B), 0) << "appending drops the range marks";
    cr.clearRoute();
    EXPECT_TRUE(cr.route().empty());
    EXPECT_EQ(HexMarkWord(doc(), 4, 3) & 0x0220, 0);
    EXPECT_EQ(HexMarkWord(doc(), 3, 3) & 0x0021, 0x0021);
}

TEST_F(RouteInputWorld, AnAutomaticRouteIsMarkedLegByLegAndCleared)
{
    Put(0, 0, 3, 3).fuel = 50;
    CommandRoute cr(doc(), 0, 0);
    cr.showAutoRoute({{5, 3}, {5, 1}});
    EXPECT_TRUE(HexMarkWord(doc(), 4, 3) & 0x8000);
    EXPECT_EQ(HexMarkWord(doc(), 5, 3) & 0xC000, 0xC000) << "the waypoint ends a leg";
    EXPECT_EQ(HexMarkWord(doc(), 5, 1) & 0xC000, 0xC000) << "the target ends the last leg";
    EXPECT_EQ(CountMarked(0x4000), 2);
    EXPECT_FALSE(HexMarkWord(doc(), 3, 3) & 0x8000) << "the troop's own hex is not on a leg";
    cr.clearAutoRouteMarks();
    EXPECT_EQ(CountMarked(0xC000), 0);
}

} // namespace
} // namespace ov::rules
