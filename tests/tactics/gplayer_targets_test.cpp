// The human input's target choices over a scripted map command window: the
// target hex of a marked command, the attack target with its battle forecast,
// the selection state of the forecast and the stack popup, and the answers
// that end their waiting.
#include "gplayer_script.h"

using namespace ov::tactics;

namespace {

// Builds the log line of a question put to the map window, as "ask", message, packed hex and
// answer number. For the target clicks the answer number is the step that asked, so a wrong step
// shows up as a wrong log line. A cancel asks with 21 instead.
std::string Ask(uint32_t message, int c, int r, int answer)
{
    return "ask " + std::to_string(message) + " " + std::to_string(Hex(c, r)) + " " + std::to_string(answer);
}

// Each row starts afresh, marks one hex, puts the player straight into the target state at a given
// step and clicks. State and step are set by hand so that a row does not depend on the menu
// choices that would lead there.
TEST_F(GPlayerInput, TargetHexOfAMarkedCommand)
{
    struct Case
    {
        int step;
        uint16_t mark;
        bool taken;
        // The whole log is compared, so a refused click must also have sent nothing, not merely
        // returned false.
        std::vector<std::string> log;
        int state;
    };
    // The mark alone does not decide. 0x0800 is a target at step 4 but not at step 3, and 0x0400
    // suits step 6 but not step 16. The refused rows use bits that some other step takes, so a
    // test for just any mark would fail here.
    const Case cases[] = {
        {3, 0x0004, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 3)}, GPlayerBase::kAwaitResult},
        {3, 0x0800, false, {}, GPlayerBase::kTargetHex},
        {4, 0x0800, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 4)}, GPlayerBase::kAwaitResult},
        {4, 0x0004, false, {}, GPlayerBase::kTargetHex},
        {5, 0x0800, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 5)}, GPlayerBase::kAwaitResult},
        {6, 0x0400, true, {"post 1204 " + std::to_string(Hex(6, 6))}, GPlayerBase::kUnitBusy},
        {6, 0x0800, false, {}, GPlayerBase::kTargetHex},
        {9, 0x0800, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 9)}, GPlayerBase::kAwaitResult},
        {10, 0x0800, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 10)}, GPlayerBase::kAwaitResult},
        {16, 0x0800, true, {Ask(ov::MW_HEX_CLICK, 6, 6, 16)}, GPlayerBase::kAwaitResult},
        {16, 0x0400, false, {}, GPlayerBase::kTargetHex},
        {1, 0x0800, false, {}, GPlayerBase::kTargetHex}, // a step without a target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.mark));
        Restart(true);
        port.marks[{6, 6}] = c.mark;
        player.SetState(GPlayer::kTargetHex);
        player.SetStepForTest(c.step);
        EXPECT_EQ(Click(6, 6), c.taken);
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(player.GetState(), c.state);
        // Only a taken click at step 9 leaves the repeat flag set; the second button reads it
        // later to cancel once more.
        EXPECT_EQ(player.Repeat(), c.step == 9 && c.taken);
        // Only the repair target ends the command at once.
        EXPECT_EQ(port.commands.size(), c.step == 6 && c.taken ? 1u : 0u);
    }
}

// Step 8 differs from the other target steps: the click becomes a move at once. It sends the hex,
// extends the route, queues a command and returns to the command state with the fixed destination
// flag set, instead of asking and waiting for a result.
TEST_F(GPlayerInput, FixedDestinationTargetMovesAndWaitsForItsConfirmation)
{
    Select();
    port.marks[{6, 6}] = 0x0800;
    player.SetState(GPlayer::kTargetHex);
    player.SetStepForTest(8);
    EXPECT_TRUE(Click(6, 6));
    EXPECT_EQ(port.log, std::vector<std::string>{"send 1204 " + std::to_string(Hex(6, 6))});
    ASSERT_EQ(player.Route().size(), 2u);
    // The route begins with the unit's own hex, (3, 4), so one click gives two points, not one.
    EXPECT_EQ(player.Route()[0], MakeHexPos(3, 4, 1));
    EXPECT_EQ(player.Route()[1], MakeHexPos(6, 6, 1));
    EXPECT_TRUE(player.FixedDestination());
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    ASSERT_EQ(port.commands.size(), 1u);
    EXPECT_EQ(port.commands[0].kind, 0);
    // Its second point is the route end without a move mark.
    port.marks.erase({6, 6});
    // With the mark gone, the hex can be recognised only from the route itself. If the route end
    // were looked up through the move marks, a fixed destination on a hex without one could not be
    // clicked again.
    EXPECT_TRUE(player.IsRouteEnd(6, 6));
}

TEST_F(GPlayerInput, TargetHexSecondButton)
{
    // The bridging target asked once: the second button cancels once more.
    Select();
    port.marks[{6, 6}] = 0x0800;
    player.SetState(GPlayer::kTargetHex);
    player.SetStepForTest(9);
    // This click at step 9 sets the repeat flag and leaves the target state for the wait, so the
    // state is put back by hand before the second button is tried. The log is cleared too, to drop
    // the first question.
    Click(6, 6);
    player.SetState(GPlayer::kTargetHex);
    port.log.clear();
    EXPECT_TRUE(Click(6, 6, 1));
    EXPECT_EQ(port.log, std::vector<std::string>{"ask 1220 120 21"});
    // The extra cancel uses the flag up, so a further second button would not repeat it.
    EXPECT_FALSE(player.Repeat());
    // Otherwise back to the route; with actions of the command the unit steps back.
    Restart(true);
    port.marks[{4, 4}] = 0x0001;
    // The first click steps to (4, 4) and the second, on the route's end, finishes moving. The
    // route then holds two points, which gives the step back something to undo.
    Click(4, 4);
    Click(4, 4);
    port.actionList = 1;
    player.SetState(GPlayer::kTargetHex);
    player.SetStepForTest(3);
    port.log.clear();
    // The clicked hex has no mark and does not matter: the second button cancels wherever it
    // falls. With an action listed, the route shrinks from two points to the starting one, the
    // step returns to 1 and the port is told to step back once.
    EXPECT_TRUE(Click(9, 9, 1));
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    EXPECT_EQ(player.Step(), 1);
    EXPECT_EQ(player.Route().size(), 1u);
    EXPECT_EQ(port.stepBacks, 1);
    EXPECT_EQ(port.log, std::vector<std::string>{"ask 1220 120 21"});
}

// At step 3 a weapon slot can be picked instead of a hex. The slot is the record's code minus
// WEAPON_SLOT_0, here 1, and the kind in the last field tells focusing, unfocusing and choosing
// apart.
TEST_F(GPlayerInput, TargetHexWeaponSlotsOfTheDestroyCommand)
{
    Select();
    player.SetState(GPlayer::kTargetHex);
    player.SetStepForTest(3);
    player.Input({tacinput::WEAPON_SLOT_0 + 1, 0, 0, tacinput::FOCUS});
    player.Input({tacinput::WEAPON_SLOT_0 + 1, 0, 0, tacinput::UNFOCUS});
    EXPECT_TRUE(player.Input({tacinput::WEAPON_SLOT_0 + 1, 0, 0, tacinput::PLAIN}));
    // The log is compared once for all three records, so it fixes their order as well as their
    // content. The closing question carries answer number 3, the same as a hex click at this step,
    // so both ways of choosing end in the same wait.
    EXPECT_EQ(port.log, (std::vector<std::string>{"send 1238 1", "send 1244 0", "note 6", "send 1236 101",
                                                  "send 1237 4", "send 1246 0", "ask 1220 103 3"}));
    EXPECT_EQ(player.GetState(), GPlayer::kAwaitResult);
    // At another step the slots are not this state's.
    player.SetState(GPlayer::kTargetHex);
    player.SetStepForTest(4);
    EXPECT_FALSE(player.Input({tacinput::WEAPON_SLOT_0 + 1, 0, 0, tacinput::PLAIN}));
}

// With the attack chosen, a click depends on the hex's mark and on what the window already shows:
// which hex the forecast is for, whether it was requested or is visible, and whether the stack
// popup lies over it. The rows vary these one against another.
TEST_F(GPlayerInput, AttackTargetClicks)
{
    struct Case
    {
        const char* name;
        uint16_t mark;
        bool forecastOnThisHex, requested, visible, popup;
        bool taken;
        std::vector<std::string> log;
        // Arguments of the forecast resets in order. -1 closes the forecast, while the acceptance
        // test further down expects 1. An empty list means the forecast was left alone.
        std::vector<int> resets;
        // Plain state numbers. The row that asks for a forecast ends in 7, the route click in 6,
        // and the clicks that merely keep or close a forecast stay in 3.
        int state;
    };
    const std::string hex = std::to_string(Hex(6, 6));
    const Case cases[] = {
        {"a new target asks for its forecast",
         0x0400,
         false,
         false,
         false,
         false,
         true,
         {"send 1235 0", "send 1232 0", Ask(ov::MW_HEX_CLICK, 6, 6, 2)},
         {-1},
         7},
        {"the same target with the popup closed keeps the forecast",
         0x0400,
         true,
         false,
         true,
         false,
         true,
         {},
         {},
         3},
        {"the same target closes the forecast under a popup",
         0x0400,
         true,
         false,
         true,
         true,
         true,
         {},
         {-1},
         3},
        {"a target asked for already", 0x1000, false, true, true, false, true, {}, {-1}, 3},
        {"another target closes the open forecast",
         0x0800,
         false,
         false,
         true,
         false,
         true,
         {"send 1235 0"},
         {-1},
         3},
        {"no target closes the forecast and is a route click",
         0x0001,
         false,
         false,
         true,
         false,
         true,
         {"send 1235 0", "send 1235 0", "note 1", "send 1204 " + hex},
         {-1},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        // The letter is a character code, and 101 is the attack. It has to be set after Restart
        // and before the click, as the same mark is handled differently under another command.
        port.letter = 101;
        port.marks[{6, 6}] = c.mark;
        // The comma keeps both assignments under the one condition. In the other rows the forecast
        // hex stays as Restart left it, which must not be (6, 6), or the click would count as one
        // on the same target.
        if (c.forecastOnThisHex)
            port.forecastCol = 6, port.forecastRow = 6;
        port.forecastRequested = c.requested;
        port.forecastVisible = c.visible;
        port.popupVisible = c.popup;
        EXPECT_EQ(Click(6, 6), c.taken);
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(port.forecastResets, c.resets);
        EXPECT_EQ(player.GetState(), c.state);
    }
    // The new target: step 2 and the forecast's request byte set.
    Restart(true);
    port.letter = 101;
    // Another mark bit than in the table, to show that 0x0004 is a target for the attack as well
    // as 0x0400.
    port.marks[{6, 6}] = 0x0004;
    Click(6, 6);
    EXPECT_EQ(player.Step(), 2);
    EXPECT_TRUE(port.forecastRequested);
}

// Follows an attack from the click through the answer into the selection. The first part gets
// there by real events; the table then sets the selection up again for every row, since a row that
// accepts leaves that state.
TEST_F(GPlayerInput, AttackForecastOpensTheSelectionAndIsAccepted)
{
    Select();
    port.letter = 101;
    port.marks[{6, 6}] = 0x0004;
    Click(6, 6);
    // The window keeps the request; the target holds a stack, so the popup
    // opened over the forecast (result 1): the choice is the selection's.
    port.popupVisible = true;
    // The result is stored first and read when the RESULT record arrives; setting it alone changes
    // no state. Step 2 is kept across the change, which is how the selection knows that it belongs
    // to an attack.
    player.SetCommandResult(1);
    EXPECT_TRUE(player.Input({tacinput::RESULT, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kSelection);
    EXPECT_EQ(player.Step(), 2);
    struct Case
    {
        const char* name;
        TacInputRecord e;
        // Whether option 47 is on for the row. The same map click does nothing without it and
        // accepts the attack with it.
        bool option47;
        std::vector<int> resets;
        int state;
        bool visible;
    };
    const Case cases[] = {
        {"the popup's unit accepts", {tacinput::UNIT_CHOSEN, 1, 2, tacinput::PLAIN}, false, {1}, GPlayerBase::kAwaitResult, false},
        {"a map click without option 47 does nothing", {tacinput::HEX_CLICK, 6, 6, tacinput::PLAIN}, false, {}, GPlayerBase::kSelection, true},
        {"a map click with option 47 accepts", {tacinput::HEX_CLICK, 6, 6, tacinput::PLAIN}, true, {1}, GPlayerBase::kAwaitResult, false},
        {"leaving the popup on the forecast's troop keeps it", {tacinput::UNIT_LEFT, 1, 2, tacinput::PLAIN}, false, {}, GPlayerBase::kSelection, true},
        {"leaving it on another troop closes it", {tacinput::UNIT_LEFT, 1, 3, tacinput::PLAIN}, false, {-1}, GPlayerBase::kSelection, false},
        {"the entry without a troop closes it", {tacinput::UNIT_LEFT, 8, 0, tacinput::PLAIN}, false, {-1}, GPlayerBase::kSelection, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.SetState(GPlayer::kSelection);
        player.SetStepForTest(2);
        port.forecastVisible = true;
        // The troop the forecast is for. Leaving the popup on side 1, index 2 matches it and keeps
        // the forecast; index 3, or side 8 as the entry without a troop, does not match and closes
        // it.
        port.forecastSide = 1, port.forecastIndex = 2;
        port.forecastResets.clear();
        port.options.clear();
        if (c.option47)
            port.options.insert(ov::model::kOption47IndirectAtPoints);
        port.log.clear();
        player.Input(c.e);
        EXPECT_EQ(port.forecastResets, c.resets);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(port.forecastVisible, c.visible);
        // Accepting starts with its note. Only the first log entry is checked, so the messages
        // that follow are not fixed here.
        if (c.state == 7) {
            EXPECT_EQ(port.log.front(), "note 2");
        }
    }
}

// Leaving the selection during an attack closes the forecast and then cancels with answer 21.
// Where the player ends up depends on whether the destination was fixed and whether the command
// still has actions.
TEST_F(GPlayerInput, SelectionCancelOfAnAttack)
{
    struct Case
    {
        const char* name;
        bool fixed;
        int actions;
        int state, step;
        size_t route;
    };
    const Case cases[] = {
        {"fixed destination: the answer finds no route and goes idle", true, 0, GPlayerBase::kIdle, 27, 0},
        {"no actions: the unit is given up", false, 0, GPlayerBase::kIdle, 27, 0},
        {"actions: one step back and the route again", false, 1, GPlayerBase::kCommand, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        port.marks[{4, 4}] = 0x0001;
        Click(4, 4);
        Click(4, 4);
        // The route was made by ordinary clicks, so the flag is set by hand. It changes the
        // message sent before the cancel from 1235 to 1234, and it must be cleared again in every
        // row.
        player.SetFixedDestinationForTest(c.fixed);
        port.actionList = c.actions;
        port.forecastRequested = true;
        port.forecastVisible = true;
        player.SetState(GPlayer::kSelection);
        player.SetStepForTest(2);
        // Scripts the answer to question 21 as 0, so the cancel is answered within the same input
        // and the states below are those after the answer, not those of a wait.
        port.resultOf[21] = 0;
        port.log.clear();
        EXPECT_TRUE(player.Input({tacinput::LEAVE, 0, 0, tacinput::PLAIN}));
        EXPECT_EQ(port.log,
                  (std::vector<std::string>{c.fixed ? "send 1234 0" : "send 1235 0", "ask 1220 120 21"}));
        EXPECT_EQ(port.forecastResets, std::vector<int>{-1});
        EXPECT_FALSE(port.forecastVisible);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.Step(), c.step);
        EXPECT_EQ(player.Route().size(), c.route);
        EXPECT_FALSE(player.FixedDestination());
        // Without a route or action the attack ends the command idle.
        EXPECT_EQ(player.ReturnState(), c.fixed || c.actions ? GPlayer::kIdle : GPlayer::kEndOfCommand);
    }
}

// The same records mean different things by step: 27 is a stack on the map, 26 the deployment and
// 1 a route. A click on (5, 5) is passed on as a hex at step 26 but ends the unit at step 1.
TEST_F(GPlayerInput, SelectionOfAStackAndOfTheDeployment)
{
    struct Case
    {
        const char* name;
        int step;
        TacInputRecord e;
        bool taken;
        std::vector<std::string> log;
        int state;
    };
    const Case cases[] = {
        {"a unit of the stack is chosen", 27, {tacinput::UNIT_CHOSEN, 0, 7, tacinput::PLAIN}, true, {"note 23"}, GPlayerBase::kAwaitResult},
        {"the stack is left", 27, {tacinput::UNIT_LEFT, 0, 7, tacinput::PLAIN}, true, {}, GPlayerBase::kIdle},
        {"a deployment unit is chosen", 26, {tacinput::UNIT_CHOSEN, 5, 5, tacinput::PLAIN}, true, {"ask 1259 0 20"}, GPlayerBase::kDeployment},
        {"a deployment map click", 26, {tacinput::HEX_CLICK, 5, 5, tacinput::PLAIN}, true, {"post 1204 " + std::to_string(Hex(5, 5))}, GPlayerBase::kDeployment},
        {"a route step during the selection ends the unit", 1, {tacinput::HEX_CLICK, 5, 5, tacinput::PLAIN}, true, {}, GPlayerBase::kUnitBusy},
        {"a cancel elsewhere goes idle", 20, {tacinput::LEAVE, 0, 0, tacinput::PLAIN}, true, {}, GPlayerBase::kIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(false);
        player.SetState(GPlayer::kSelection);
        player.SetStepForTest(c.step);
        EXPECT_EQ(player.Input(c.e), c.taken);
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(player.GetState(), c.state);
    }
}

// Moving the cursor off the stack closes popup and forecast but does not cancel the attack: no
// question 21 is logged. The step stays 2 while the state becomes the wait, so the next result is
// still read as the attack's. Input returns false although it did all this.
TEST_F(GPlayerInput, CursorLeavingTheStackDuringAnAttack)
{
    Select();
    player.SetState(GPlayer::kSelection);
    player.SetStepForTest(2);
    port.popupVisible = true;
    port.forecastRequested = true;
    port.forecastVisible = true;
    EXPECT_FALSE(player.Input({tacinput::HEX_CURSOR, 1, 1, tacinput::PLAIN}));
    EXPECT_EQ(port.popupCloses, 1);
    EXPECT_EQ(port.forecastResets, std::vector<int>{-1});
    EXPECT_EQ(player.Step(), 2);
    EXPECT_EQ(player.GetState(), GPlayer::kAwaitResult);
    EXPECT_EQ(port.log, std::vector<std::string>{"send 1235 0"});
}

// Delivers the window's answer through the static callback, which has to find the player itself.
// Its argument 2 is the answer number that the attack's question was asked with.
TEST_F(GPlayerInput, AttackAnswers)
{
    struct Case
    {
        const char* name;
        int result, returnState;
        bool pending;
        int state, step;
        size_t commands;
    };
    const Case cases[] = {
        {"declined, nothing moved: idle", 7, GPlayerBase::kEndOfCommand, false, GPlayerBase::kIdle, 27, 0},
        {"declined after a route: back to the attack step", 7, GPlayerBase::kIdle, false, GPlayerBase::kCommand, 2, 0},
        {"nothing happened: wait for the unit", 0, GPlayerBase::kIdle, false, GPlayerBase::kUnitBusy, 27, 0},
        {"another target: the attack step", 3, GPlayerBase::kIdle, false, GPlayerBase::kCommand, 2, 0},
        {"attacked: the unit's end is queued", 6, GPlayerBase::kIdle, false, GPlayerBase::kUnitBusy, 27, 1},
        {"attacked with a placed unit: booked first", 6, GPlayerBase::kIdle, true, GPlayerBase::kUnitBusy, 27, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(false);
        if (c.pending) {
            // The placement is made by real input, since a pending unit cannot come from Select().
            // The first record must be ignored and the second taken, so that the assertion proves
            // that the state made the difference.
            player.Input({tacinput::PRODUCT, 5, 5, 40}); // state 0 is not the placement state
            player.SetState(GPlayer::kPlacement);
            player.Input({tacinput::PRODUCT, 5, 5, 40});
            ASSERT_TRUE(player.PlacementPending());
        } else {
            Select();
        }
        port.forecastRequested = true;
        // Stands for what happened before the attack. With result 7 it decides the outcome:
        // kEndOfCommand goes idle at step 27, kIdle returns to the command at step 2.
        player.SetReturnStateForTest(c.returnState);
        player.SetState(GPlayer::kAwaitResult);
        player.SetCommandResult(c.result);
        GPlayer::OnMapCommandAnswer(2);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.Step(), c.step);
        EXPECT_EQ(port.commands.size(), c.commands);
        EXPECT_FALSE(port.forecastRequested);
        // The booking of the placed unit is seen here and not in the command list, which holds one
        // entry with or without a placement.
        EXPECT_EQ(port.committed, c.pending ? std::vector<int>{12} : std::vector<int>{});
        EXPECT_EQ(port.endRunning, c.pending ? 1 : 0);
        EXPECT_FALSE(player.PlacementPending());
    }
}

// The same wait, ended by a RESULT record instead of the callback. An open popup takes precedence:
// result 3 returns to the command when it is closed, but with it open the player ends in state 0
// at step 24.
TEST_F(GPlayerInput, WaitingForTheAttackStep)
{
    struct Case
    {
        const char* name;
        int result;
        bool popup;
        int state, step;
    };
    const Case cases[] = {
        {"the forecast opened", 1, false, GPlayerBase::kSelection, 2},
        {"back to the route", 3, false, GPlayerBase::kCommand, 2},
        // The popup closes; nothing pending: the next event finds the input idle.
        {"the popup closes first", 3, true, 0, 24},
        {"nothing: the unit is given up", 0, false, GPlayerBase::kIdle, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        player.SetState(GPlayer::kAwaitResult);
        player.SetStepForTest(2);
        port.popupVisible = c.popup;
        player.SetCommandResult(c.result);
        player.Input({tacinput::RESULT, 0, 0, tacinput::PLAIN});
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.Step(), c.step);
    }
    // After the popup closed the declined attack returns to its step.
    player.SetCommandResult(7);
    player.SetState(GPlayer::kAwaitResult);
    player.SetStepForTest(24);
    player.Input({tacinput::RESULT, 0, 0, tacinput::PLAIN});
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    EXPECT_EQ(player.Step(), 2);
}

// A click that would step onto the route's last hex (the unit's own before
// any step): with a target command chosen it is no step at all, and the
// move-like commands hand the hex over without one; only a piece inside a
// base or carried steps out onto its hex.
TEST_F(GPlayerInput, AStepInPlaceIsTakenOnlyToLeaveABase)
{
    struct Case
    {
        const char* name;
        int letter;
        // False puts the piece inside a base or on a carrier, the one case in which stepping onto
        // its own hex is a real move.
        bool hexTop;
        // Points in the route after the click. 0 means that no route was begun, 1 that it holds
        // just the start, and 2 that the own hex was added as a step. A command is queued only for
        // 2.
        size_t points;
        std::vector<std::string> log;
    };
    const std::string own = std::to_string(Hex(3, 4));
    const Case cases[] = {
        {"the unit clicked with the attack chosen", 101, true, 0, {}},
        {"the same with command \"s\"", 115, true, 0, {}},
        {"a piece in a base steps out", 101, false, 2, {"send 1235 0", "note 1", "send 1204 " + own}},
        {"a move-like command hands the hex over", 119, true, 1, {Ask(ov::MW_HEX_CLICK, 3, 4, 0)}},
        {"and steps out of a base", 119, false, 2, {Ask(ov::MW_HEX_CLICK, 3, 4, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(true);
        port.letter = c.letter;
        port.hexTop = c.hexTop;
        port.marks[{3, 4}] = 0x0001;
        Click(3, 4);
        EXPECT_EQ(player.Route().size(), c.points);
        EXPECT_EQ(port.commands.size(), c.points > 1 ? 1u : 0u);
        EXPECT_EQ(port.log, c.log);
    }
    // After a real step the route's end clicked again with the attack chosen
    // adds nothing either.
    Restart(true);
    port.marks[{4, 4}] = 0x0001;
    Click(4, 4);
    Click(4, 4); // done moving
    // The attack is chosen only after the move is done. Chosen earlier, it would apply to the two
    // clicks above, which are meant to be plain route clicks.
    port.letter = 101;
    port.log.clear();
    // The click counts as taken although it changes nothing: the two points and the one command
    // are those of the earlier step.
    EXPECT_TRUE(Click(4, 4));
    EXPECT_EQ(player.Route().size(), 2u);
    EXPECT_EQ(port.commands.size(), 1u);
    EXPECT_EQ(player.GetState(), GPlayer::kCommand);
    EXPECT_TRUE(port.log.empty());
}

} // namespace
