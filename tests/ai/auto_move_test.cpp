// Standing movement orders on a small world built in code: a troop follows
// its via points turn by turn to its destination, follows a troop while it
// may, skips a via point it cannot use, gives up an order it cannot carry
// out, and the screens hear of the end of the order (request 1197).
#include "ai/ai_world_fixture.h"
#include "ai/auto_move.h"
#include "ai/think_state.h"
#include "rules/rules_fixtures.h"
#include "rules/framework/screen_link.h"

#include <gtest/gtest.h>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

class AutoMoveWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 12; ++c)
                doc().map().getHex(c, r).land = 60;
        gun.sets[0].moveRange = 3;
        ThinkState().link = &link;
        SetVisibilityHook(doc(), [this](int, int, int) { return visible; });
    }
    void TearDown() override
    {
        SetVisibilityHook(doc(), nullptr);
        ThinkState().link = nullptr;
        AiWorldFixture::TearDown();
    }
    // An order to the hex (col, row) through the via points.
    void OrderTo(TroopRecord& t, std::vector<HexPos> via, int col, int row)
    {
        AutoOrder o;
        o.active = 1;
        for (size_t i = 0; i < via.size(); ++i)
            o.via[i] = via[i];
        o.count = int(via.size());
        o.targetA = col, o.targetB = row;
        o.write(t);
    }
    void FollowOrder(TroopRecord& t, int code, int index)
    {
        AutoOrder o;
        o.active = 1, o.follow = 1, o.targetA = code, o.targetB = index;
        o.write(t);
    }
    // One turn of the order for troop 0 of side 0; the troop's hex after it.
    HexPos Turn()
    {
        TroopRecord& t = Troop(doc(), 0, 0);
        t.flags = uint16_t(t.flags & ~(TROOP_ACTED | TROOP_AI_DONE));
        KVORThinkTroop_Auto b(doc(), 0, 0, 0);
        if (b.tryInPlace())
            b.carryOut();
        return {t.col, t.row};
    }
    // The kinds of the 1197 requests made so far.
    std::vector<int> Notices() const
    {
        std::vector<int> kinds;
        for (const auto& e : link.log)
            if (e.kind == 'R' && e.number == REQ_WARNING)
                kinds.push_back(int(e.a));
        return kinds;
    }
    RecordingScreenLink link;
    bool visible = true;
};

TEST_F(AutoMoveWorld, ATroopFollowsItsViaPointsTurnByTurnToItsDestination)
{
    TroopRecord& t = Troop10(0, 0, 1, 1);
    OrderTo(t, {{3, 1}, {3, 5}}, 8, 5);
    std::vector<HexPos> path;
    for (int turn = 0; turn < 6 && t.HasAutoOrder(); ++turn)
        path.push_back(Turn());
    EXPECT_EQ(path.back(), (HexPos{8, 5}));
    EXPECT_FALSE(t.HasAutoOrder()) << "arrived: the order is finished";
    EXPECT_TRUE(Notices().empty());
    // Three points of move a turn: the first via point and one step on, then
    // the second via point, then on to the destination.
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(HexDistance({1, 1}, path[0]), 3);
    EXPECT_LE(HexDistance(path[1], {3, 5}), 2);
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_LE(HexDistance(path[i - 1], path[i]), 3);
}

TEST_F(AutoMoveWorld, AViaPointIsKeptWhileTheMoveRunsOutBeforeIt)
{
    TroopRecord& t = Troop10(0, 0, 0, 0);
    OrderTo(t, {{6, 0}}, 6, 6);
    Turn();
    EXPECT_EQ((HexPos{t.col, t.row}), (HexPos{3, 0}));
    AutoOrder o = AutoOrder::Read(t);
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.via[0], (HexPos{6, 0}));
    // The move runs out exactly on it: it is used up on the next turn,
    // which goes on toward the destination.
    Turn();
    EXPECT_EQ((HexPos{t.col, t.row}), (HexPos{6, 0}));
    EXPECT_EQ(AutoOrder::Read(t).count, 1);
    Turn();
    o = AutoOrder::Read(t);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.via[0], (HexPos{0, 0}));
    EXPECT_EQ(HexDistance({t.col, t.row}, {6, 0}), 3);
}

TEST_F(AutoMoveWorld, OrdersThatCannotBeCarriedOutAreGivenUpWithTheirNotice)
{
    struct Case
    {
        const char* name;
        int col, row, count;
        bool keeps;
        std::vector<int> notices;
    } cases[] = {
        {"target is the troop's own hex", 4, 4, 0, false, {10}},
        {"target off the map", 40, 4, 0, false, {10}},
        {"a stored via-point count beyond the eight entries", 8, 4, 9, false, {10}},
        {"target reachable", 8, 4, 0, true, {}},
    };
    for (const Case& c : cases) {
        link.log.clear();
        TroopRecord& t = Troop10(0, 0, 4, 4);
        OrderTo(t, {}, c.col, c.row);
        AutoOrder o = AutoOrder::Read(t);
        o.count = c.count;
        o.write(t);
        Turn();
        EXPECT_EQ(t.HasAutoOrder(), c.keeps) << c.name;
        EXPECT_EQ(Notices(), c.notices) << c.name;
        if (!c.keeps) {
            EXPECT_EQ(AutoOrder::Read(t).count, 0) << c.name << ": cleared whole";
            EXPECT_EQ((HexPos{t.col, t.row}), (HexPos{4, 4})) << c.name;
        }
    }
}

TEST_F(AutoMoveWorld, AnUnreachableViaPointNearbyIsSkippedAndSoIsAFarOneTried)
{
    // Water around (6, 4): the troop cannot stand there.
    doc().map().getHex(6, 4).land = 98;
    TroopRecord& t = Troop10(0, 0, 4, 4);
    OrderTo(t, {{6, 4}}, 4, 7);
    Turn();
    EXPECT_EQ(AutoOrder::Read(t).count, 0) << "within two hexes and unreachable: skipped";
    EXPECT_NE((HexPos{t.col, t.row}), (HexPos{4, 4}));
}

TEST_F(AutoMoveWorld, ATroopWithoutMoveOnAHexOrderIsToldAndItsOrderEnds)
{
    TroopRecord& t = Troop10(0, 0, 4, 4);
    t.fuel = 0;
    OrderTo(t, {}, 9, 4);
    Turn();
    EXPECT_EQ((HexPos{t.col, t.row}), (HexPos{4, 4}));
    EXPECT_FALSE(t.HasAutoOrder());
    EXPECT_EQ(Notices(), (std::vector<int>{9}));
    // A following troop in that case keeps its order and stays.
    link.log.clear();
    Troop10(0, 1, 9, 4);
    FollowOrder(t, 0, 1);
    Turn();
    EXPECT_TRUE(t.HasAutoOrder());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(AutoMoveWorld, AFollowOrderEndsWhenItsTroopCanNoLongerBeFollowed)
{
    struct Case
    {
        const char* name;
        int side;
        bool carried, destroyed, visible, keeps;
    } cases[] = {
        {"a friend", 0, false, false, true, true},
        {"a visible enemy", 1, false, false, true, true},
        {"an enemy out of sight", 1, false, false, false, false},
        {"a friend aboard a carrier", 0, true, false, true, false},
        {"a destroyed friend", 0, false, true, true, false},
    };
    for (const Case& c : cases) {
        link.log.clear();
        visible = c.visible;
        TroopRecord& t = Troop10(0, 0, 2, 4);
        TroopRecord& f = Troop10(c.side, 1, 9, 4);
        if (c.carried)
            f.flags |= TROOP_CARRIED;
        if (c.destroyed)
            f.members = {};
        FollowOrder(t, c.side, 1);
        Turn();
        EXPECT_EQ(t.HasAutoOrder(), c.keeps) << c.name;
        EXPECT_EQ(Notices(), c.keeps ? std::vector<int>{} : std::vector<int>{10}) << c.name;
        if (c.keeps) {
            EXPECT_GT(int(t.col), 2) << c.name << ": moves after it";
        }
    }
    visible = true;
}

TEST_F(AutoMoveWorld, ATargetOnAnOccupiedHexIsApproachedToTheNearestStopHex)
{
    TroopRecord& t = Troop10(0, 0, 2, 4);
    Troop10(0, 1, 5, 4);
    OrderTo(t, {}, 5, 4);
    Turn();
    EXPECT_EQ(HexDistance({t.col, t.row}, {5, 4}), 1);
    EXPECT_TRUE(t.HasAutoOrder()) << "not arrived: kept for the next turn";
}

} // namespace
} // namespace ov::ai
