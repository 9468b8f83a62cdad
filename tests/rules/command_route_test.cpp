// The command troop's move and act ranges on the map and its waypoints.
#include "model/game_document.h"
#include "rules/command_route.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

namespace ov::rules {
namespace {

using namespace ov::model;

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
    doc().turn().setRuleOption(40, 1);
    CommandRoute cr(doc(), 0, 0);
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
    doc().map().clearDirtyHexes();
    CommandRoute cr(doc(), 0, 0);
    for (int c = 0; c < MapWidth(doc()); ++c) {
        EXPECT_TRUE(doc().map().isHexDirty(c, 3)) << c;
        EXPECT_FALSE(doc().map().isHexDirty(c, 7)) << c; // beyond the range: nothing changed there
    }
}

} // namespace
} // namespace ov::rules
