// The human command input over a scripted map command window: the window
// answers requests posted with an answer on its own thread, storing its
// scripted result first (as its result message does) and then calling the
// answer callback.
#include "gplayer_script.h"

using namespace ov::tactics;

namespace {

TEST_F(GPlayerInput, IdleClicks)
{
    struct Case
    {
        const char* name;
        int col, row, units, result;
        bool taken;
        int state;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"outside the map", 30, 2, 0, -1, false, GPlayerBase::kIdle, {}},
        {"empty hex, no answer yet",
         5,
         5,
         0,
         -1,
         false,
         GPlayerBase::kIdle,
         {"ask 1204 " + std::to_string(Hex(5, 5)) + " 20"}},
        {"one unit selected",
         3,
         4,
         1,
         3,
         true,
         GPlayerBase::kCommand,
         {"note 23", "ask 1204 " + std::to_string(Hex(3, 4)) + " 20", "app 1265"}},
        {"one unit, window left nothing",
         3,
         4,
         1,
         0,
         true,
         GPlayerBase::kIdle,
         {"note 23", "ask 1204 " + std::to_string(Hex(3, 4)) + " 20"}},
        {"a stack waits for the popup",
         3,
         4,
         2,
         -1,
         true,
         GPlayerBase::kAwaitResult,
         {"ask 1204 " + std::to_string(Hex(3, 4)) + " 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(false);
        if (c.units)
            port.units[{c.col, c.row}] = c.units;
        if (c.result >= 0)
            port.resultOf[20] = c.result;
        EXPECT_EQ(player.Input({tacinput::HEX_CLICK, c.col, c.row, tacinput::PLAIN}), c.taken);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(player.GetCommandResult(), 9);
    }
}

TEST_F(GPlayerInput, EndOfTurnAndWaitingFallback)
{
    // Phase 5, option 1 off: the mark flag, state stays 0.
    EXPECT_TRUE(player.Input({tacinput::END_TURN, 0, 0, tacinput::PLAIN}));
    EXPECT_TRUE(player.GetMarkFlag());
    EXPECT_EQ(player.GetState(), GPlayer::kIdle);
    EXPECT_EQ(port.log, std::vector<std::string>{"app 1140"});
    // Option 1 on: the deployment-like state 5.
    port.option1 = true;
    player.Input({tacinput::END_TURN, 0, 0, tacinput::PLAIN});
    EXPECT_EQ(player.GetState(), GPlayer::kDeployment);
    // Waiting with no result falls back to idle at the next event.
    player.SetState(GPlayer::kAwaitResult);
    player.SetCommandResult(9);
    EXPECT_FALSE(player.Input({tacinput::HEX_CURSOR, 1, 1, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kIdle);
    // The end-turn flag path asks the turn thread to end and waits.
    player.SetEndTurnFlag(true);
    EXPECT_TRUE(player.Input({tacinput::END_TURN, 0, 0, tacinput::PLAIN}));
    EXPECT_TRUE(port.endRequest);
    EXPECT_EQ(player.GetState(), GPlayer::kAwaitResult);
    EXPECT_EQ(player.Step(), 22);
    player.SetCommandResult(0);
    player.Input({tacinput::RESULT, 0, 0, tacinput::PLAIN});
    EXPECT_EQ(player.GetState(), GPlayer::kDeployment);
}

TEST_F(GPlayerInput, DestroyingAnyPlayerClearsTheActiveSlot)
{
    EXPECT_EQ(GetActiveHumanPlayer(), &player);
    {
        GPlayer other(nullptr, nullptr);
    }
    EXPECT_EQ(GetActiveHumanPlayer(), nullptr);
    // An answer with no active player changes nothing.
    player.SetState(GPlayer::kAwaitResult);
    GPlayer::OnMapCommandAnswer(21);
    EXPECT_EQ(player.GetState(), GPlayer::kAwaitResult);
}

TEST_F(GPlayerInput, RouteStepsAndConfirmation)
{
    Select();
    port.marks[{4, 4}] = 0x0001;
    port.marks[{5, 4}] = 0x0002;
    // The first click makes two points and moves the unit at once.
    EXPECT_TRUE(Click(4, 4));
    ASSERT_EQ(player.Route().size(), 2u);
    EXPECT_EQ(player.Route()[0], MakeHexPos(3, 4, 1));
    EXPECT_EQ(player.Route()[1], MakeHexPos(4, 4, 1));
    ASSERT_EQ(port.commands.size(), 1u);
    EXPECT_EQ(port.commands[0].kind, 0);
    EXPECT_EQ(player.GetState(), GPlayer::kUnitBusy);
    EXPECT_EQ(player.ReturnState(), GPlayer::kCommand);
    // While the piece animates the input waits; then back to the route.
    port.animating = true;
    EXPECT_FALSE(Click(5, 4));
    port.animating = false;
    EXPECT_TRUE(Click(5, 4));
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    // The unmarked hex is ignored.
    Click(9, 9);
    EXPECT_EQ(player.Route().size(), 2u);
    EXPECT_TRUE(player.IsRouteEnd(4, 4));
    EXPECT_FALSE(player.IsRouteEnd(3, 4));
    // Clicking the end again confirms: no base, the route end is posted.
    port.acted = true;
    port.resultOf[0] = 6;
    port.log.clear();
    EXPECT_TRUE(Click(4, 4));
    const std::string hex = std::to_string(Hex(4, 4));
    EXPECT_EQ(port.log, (std::vector<std::string>{"send 1235 0", "note 1", "send 1204 " + hex, "note 22",
                                                  "ask 1204 " + hex + " 0"}));
    // The unit acted: the finish sequence hands its end to the command manager.
    ASSERT_EQ(port.commands.size(), 2u);
    EXPECT_EQ(port.commands[1].kind, 2);
    EXPECT_EQ(player.GetState(), GPlayer::kUnitBusy);
    EXPECT_EQ(player.GetCommandResult(), 9);
}

TEST_F(GPlayerInput, RouteEndOnABase)
{
    struct Case
    {
        const char* name;
        bool enter, occupy;
        std::string request;
        int state;
    };
    const Case cases[] = {
        {"enter is preferred", true, true, "post 1220 108", GPlayerBase::kUnitBusy},
        {"occupy", false, true, "ask 1220 107 13", GPlayerBase::kCommand},
        {"neither", false, false, "ask 1204 " + std::to_string(Hex(4, 4)) + " 0", GPlayerBase::kAwaitResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        port.marks[{4, 4}] = 0x0008;
        port.bases[{4, 4}] = 3;
        port.canEnter = c.enter;
        port.canOccupy = c.occupy;
        port.resultOf.clear();
        port.resultOf[13] = 6; // the occupation asks again: the unit did not act yet
        Click(4, 4);
        Click(4, 4); // done animating: back in the command state
        port.log.clear();
        Click(4, 4);
        EXPECT_EQ(port.log.back(), c.request);
        EXPECT_EQ(player.GetState(), c.state);
    }
}

TEST_F(GPlayerInput, RouteIsCappedAt31Points)
{
    Select();
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 2; ++r)
            port.marks[{c, r}] = 0x0001;
    int clicks = 0;
    for (int c = 0; c < 20 && player.Route().size() < 31; ++c)
        for (int r = 0; r < 2 && player.Route().size() < 31; ++r) {
            Click(c, r);
            Click(c, r); // state 6 -> 3
            ++clicks;
        }
    ASSERT_EQ(player.Route().size(), 31u);
    const size_t commands = port.commands.size();
    Click(19, 1);
    EXPECT_EQ(port.warning, 38);
    EXPECT_EQ(player.Route().size(), 31u);
    EXPECT_EQ(port.commands.size(), commands);
}

TEST_F(GPlayerInput, CancelAfterAStep)
{
    Select();
    port.marks[{4, 4}] = 0x0001;
    Click(4, 4);
    Click(4, 4);
    // The piece goes back to its saved hex: still in the command state.
    port.restore = true;
    EXPECT_TRUE(player.Input({tacinput::LEAVE, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    EXPECT_EQ(port.stepBacks, 1);
    // Without a previous hex the unit is dropped.
    port.restore = false;
    EXPECT_TRUE(player.Input({tacinput::LEAVE, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kIdle);
    EXPECT_FALSE(player.HasPiece());
}

TEST_F(GPlayerInput, RouteEndTestAndFixedDestination)
{
    Select();
    port.marks[{3, 4}] = 0x0001;
    // Empty route: only the unit's own hex.
    EXPECT_TRUE(player.IsRouteEnd(3, 4));
    port.marks[{6, 6}] = 0x0001;
    EXPECT_FALSE(player.IsRouteEnd(6, 6));
    port.letter = 101;
    EXPECT_FALSE(player.IsRouteEnd(3, 4));
    port.letter = 100;
    // A fixed destination: route point 1 counts without a move mark.
    port.marks[{7, 7}] = 0x0001;
    Click(7, 7);
    Click(7, 7);
    port.marks.erase({7, 7});
    player.SetFixedDestinationForTest(true);
    EXPECT_TRUE(player.IsRouteEnd(7, 7));
    port.marks[{7, 7}] = 0x0400; // an attack target never is the route end
    EXPECT_FALSE(player.IsRouteEnd(7, 7));
}

TEST_F(GPlayerInput, Answers)
{
    struct Case
    {
        const char* name;
        int answer;
        bool fixed, route, acted;
        int state, step;
    };
    const Case cases[] = {
        {"cancel after a fixed destination goes back to its target", 21, true, true, false, GPlayerBase::kTargetHex, 8},
        {"cancel with a route stays on the route", 21, false, true, false, GPlayerBase::kCommand, 1},
        {"cancel without a route drops the unit", 21, false, false, false, GPlayerBase::kIdle, 27},
        {"route end for a unit that did not act", 0, false, true, false, GPlayerBase::kIdle, 27},
        {"route end for a unit that acted", 0, false, true, true, GPlayerBase::kUnitBusy, 27},
        {"occupation asks again", 13, false, true, false, GPlayerBase::kCommand, 1},
        {"occupation done", 13, false, true, true, GPlayerBase::kUnitBusy, 27},
        {"reset display", 25, false, false, false, GPlayerBase::kIdle, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        if (c.route) {
            port.marks[{4, 4}] = 0x0001;
            Click(4, 4);
            Click(4, 4);
        }
        player.SetFixedDestinationForTest(c.fixed);
        port.acted = c.acted;
        player.SetState(GPlayer::kAwaitResult);
        GPlayer::OnMapCommandAnswer(c.answer);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.Step(), c.step);
        EXPECT_EQ(player.GetCommandResult(), 9);
        if (c.answer == 21 && c.fixed) {
            EXPECT_FALSE(player.FixedDestination());
        }
    }
}

TEST_F(GPlayerInput, MenuCommands)
{
    struct Case
    {
        int kind;
        std::vector<std::string> log;
        int state, step;
    };
    const Case cases[] = {
        {tacinput::DESTROY, {"note 6", "send 1237 4", "send 1246 0", "ask 1220 103 3"}, GPlayerBase::kAwaitResult, 3},
        {tacinput::REPAIR, {"note 8", "send 1237 0", "send 1237 8", "ask 1220 105 6"}, GPlayerBase::kAwaitResult, 6},
        {tacinput::TRANSFORM, {"note 5", "post 1220 111"}, GPlayerBase::kUnitBusy, 27},
        {tacinput::BUILD_BRIDGE, {"note 13", "send 1237 0", "send 1237 5", "send 1220 110"}, GPlayerBase::kTargetHex, 9},
        {tacinput::MERGE, {"note 18", "send 1237 0", "send 1237 2", "ask 1220 109 16"}, GPlayerBase::kAwaitResult, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Restart(true);
        EXPECT_TRUE(player.Input({c.kind, 0, 0, 0}));
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.Step(), c.step);
    }
    // Focus previews the marks and leaving the item restores them.
    port.log.clear();
    player.SetState(GPlayer::kCommand);
    player.Input({tacinput::DESTROY, 0, 0, tacinput::FOCUS});
    player.Input({tacinput::DESTROY, 0, 0, tacinput::UNFOCUS});
    EXPECT_EQ(port.log, (std::vector<std::string>{"send 1238 4294967295", "send 1244 0", "send 1235 0"}));
}

} // namespace
