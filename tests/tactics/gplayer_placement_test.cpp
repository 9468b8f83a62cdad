// The human input's placement of new troops and the deployment phase over a
// scripted map command window and document: the provisional troop is booked
// when its unit acted and taken back when it is given up or cannot be shown.
#include "gplayer_script.h"

using namespace ov::tactics;

namespace {

// Drives one PRODUCT input through the scripted document: CreatePlacedTroop returns nextTroop,
// PlacedTroopUsable returns usable and PlacePiece returns freePiece. A troop that was made but
// fails either check has to be deleted again, and the input then stays in the placement state with
// nothing pending.
TEST_F(GPlayerInput, PlacingAProduct)
{
    struct Case
    {
        const char* name;
        int phase, troop;
        bool usable, freePiece, pending, taken;
        int state;
        std::vector<int> deleted;
        std::vector<std::string> log;
    };
    // A troop index of -1 means nothing was made, so that row expects no deletion, while the two
    // failures with troop 12 expect exactly {12}. In the first row the 1206 value holds the index
    // above the low 16 bits: 12 << 16 = 786432. The deployment row logs no message at all; its
    // effect shows in port.started.
    const Case cases[] = {
        {"a unit to command",
         5,
         12,
         true,
         true,
         true,
         true,
         GPlayerBase::kCommand,
         {},
         {"note 23", "send 1206 " + std::to_string(12 << 16), "send 1237 1", "app 1266"}},
        {"no free piece: the troop is taken back", 5, 12, true, false, false, false, GPlayerBase::kPlacement, {12}, {}},
        {"a troop that came back unusable", 5, 12, false, true, false, false, GPlayerBase::kPlacement, {12}, {}},
        {"no troop made", 5, -1, true, true, false, false, GPlayerBase::kPlacement, {}, {}},
        {"deployment: the troop starts from the hex", 6, 12, true, true, true, true, GPlayerBase::kDeployment, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restart replaces the whole port with a fresh one, so the scripted fields must be set
        // after it; set before, they would be lost.
        Restart(false);
        port.phase = c.phase;
        port.nextTroop = c.troop;
        port.usable = c.usable;
        port.freePiece = c.freePiece;
        player.SetState(GPlayer::kPlacement);
        EXPECT_EQ(player.Input({tacinput::PRODUCT, 5, 5, 40}), c.taken);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.PlacementPending(), c.pending);
        EXPECT_EQ(player.PlacedTroop(), c.pending ? 12 : -1);
        EXPECT_EQ(port.deleted, c.deleted);
        EXPECT_EQ(port.log, c.log);
        // The start from the hex belongs to phase 6 alone; in phase 5 the same troop becomes a
        // unit to command and started stays empty.
        EXPECT_EQ(port.started, c.phase == 6 ? std::vector<int>{12} : std::vector<int>{});
    }
    // A second product while one is placed is refused.
    Restart(false);
    player.SetState(GPlayer::kPlacement);
    player.Input({tacinput::PRODUCT, 5, 5, 40});
    // The first product moved the input on to the command state. Putting it back shows that the
    // refusal comes from the pending troop and not from the state.
    player.SetState(GPlayer::kPlacement);
    // The scripted document hands out 12 on every call, so the false return is what shows the
    // refusal; the index checked next would be 12 either way.
    EXPECT_FALSE(player.Input({tacinput::PRODUCT, 6, 6, 41}));
    EXPECT_EQ(player.PlacedTroop(), 12);
}

TEST_F(GPlayerInput, LeavingTheProductionPanel)
{
    // These are the values FormPanelState reports when the panel is left. 5 equals kDeployment and
    // leads back there, while 0 and 3 both end in idle.
    for (int opened : {0, 5, 3}) {
        SCOPED_TRACE(opened);
        Restart(false);
        port.formState = opened;
        player.SetState(GPlayer::kPlacement);
        EXPECT_TRUE(player.Input({tacinput::LEAVE, 0, 0, tacinput::PLAIN}));
        EXPECT_EQ(player.GetState(), opened == GPlayer::kDeployment ? GPlayer::kDeployment : GPlayer::kIdle);
    }
}

// Places troop 12, then calls the answer callback directly with a chosen answer and result. The
// callback is static and reaches this player through the active slot filled in SetUp. However the
// placement ends, the player must forget the troop: index -1 and nothing pending.
TEST_F(GPlayerInput, APlacedUnitIsBookedOrTakenBack)
{
    struct Case
    {
        const char* name;
        bool acted, gone;
        int answer, result;
        std::vector<int> committed, deleted;
        int state;
    };
    // With answer 0 the piece decides: acted or gone commits 12, neither deletes it. Answer 5 with
    // result 6 commits although acted is false, and answer 20 with result 0 deletes.
    const Case cases[] = {
        {"it acted: booked and its end queued", true, false, 0, 6, {12}, {}, GPlayerBase::kUnitBusy},
        {"it did not act: taken back", false, false, 0, 0, {}, {12}, GPlayerBase::kIdle},
        {"it is gone: its troop stays booked", false, true, 0, 0, {12}, {}, GPlayerBase::kIdle},
        {"it moved on: booked with the move", false, false, 5, 6, {12}, {}, GPlayerBase::kUnitBusy},
        {"given up at the next hex clicked", false, false, 20, 0, {}, {12}, GPlayerBase::kIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(false);
        player.SetState(GPlayer::kPlacement);
        ASSERT_TRUE(player.Input({tacinput::PRODUCT, 5, 5, 40}));
        // Drops the messages of the placement itself, so the log checked below holds only what the
        // answer caused.
        port.log.clear();
        port.acted = c.acted;
        port.gone = c.gone;
        // The product left the input in the command state; the callback is tested from the waiting
        // state, with the result stored before the call as the window does.
        player.SetState(GPlayer::kAwaitResult);
        player.SetCommandResult(c.result);
        GPlayer::OnMapCommandAnswer(c.answer);
        EXPECT_EQ(port.committed, c.committed);
        EXPECT_EQ(port.deleted, c.deleted);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.PlacedTroop(), -1);
        EXPECT_FALSE(player.PlacementPending());
        // The screen refreshes its pieces after a booking.
        EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "app 1182"),
                  c.committed.empty() || c.gone ? 0 : 1);
    }
    // The second button on the map gives the placed unit up.
    Restart(false);
    player.SetState(GPlayer::kPlacement);
    player.Input({tacinput::PRODUCT, 5, 5, 40});
    EXPECT_TRUE(player.Input({tacinput::HEX_CLICK, 9, 9, tacinput::INFO}));
    // Giving up takes two steps: the troop is deleted from the document and its piece is dropped
    // from the screen.
    EXPECT_EQ(port.deleted, std::vector<int>{12});
    EXPECT_EQ(port.dropped, std::vector<int>{12});
    EXPECT_FALSE(player.PlacementPending());
    // So does a cancel that drops the unit.
    Restart(false);
    player.SetState(GPlayer::kPlacement);
    player.Input({tacinput::PRODUCT, 5, 5, 40});
    // The fresh port has restore false, so the piece has no saved hex to step back to and the
    // cancel gives up the unit.
    EXPECT_TRUE(player.Input({tacinput::LEAVE, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kIdle);
    EXPECT_EQ(port.deleted, std::vector<int>{12});
    EXPECT_FALSE(player.PlacementPending());
}

TEST_F(GPlayerInput, ProductionPanelOpensFromTheAnswer)
{
    struct Case
    {
        int result;
        std::vector<int> open;
        int state;
    };
    // Each open row reads mode, result flag, state, column, row. Result 2 opens mode 0 for the
    // clicked hex 5,5; result 8 opens mode 2 with -1,-1 for no hex. The result 8 row must stay
    // last, because the check after the loop continues from its resume state.
    const Case cases[] = {
        {2, {0, 1, 0, 5, 5}, GPlayerBase::kPlacement},
        {8, {2, 1, 0, -1, -1}, GPlayerBase::kResume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Restart(false);
        player.SetResultFlag(true);
        port.resultOf[20] = c.result;
        // An empty hex: the map command thread decides what it holds.
        player.Input({tacinput::HEX_CLICK, 5, 5, tacinput::PLAIN});
        // The scripted window joins its answer thread before the post returns, so the panel call
        // and the new state are already there when Input comes back.
        ASSERT_EQ(port.formOpens.size(), 1u);
        EXPECT_EQ(port.formOpens[0], c.open);
        EXPECT_EQ(player.GetState(), c.state);
    }
    // The resume state returns to the deployment at the next event.
    EXPECT_TRUE(player.Input({tacinput::HEX_CURSOR, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kDeployment);
}

TEST_F(GPlayerInput, DeploymentClicks)
{
    struct Case
    {
        const char* name;
        int phase;
        bool base, placeable, production, option18;
        std::vector<std::string> log;
        int state;
        bool mark;
    };
    const std::string post = "post 1204 " + std::to_string(Hex(5, 5));
    // No results are scripted here, so an "ask" stays unanswered and the state is the one the
    // click itself leaves. Hex(5, 5) is 5 << 16 | 5 = 327685. The last two rows keep every hex
    // flag on to show that the phase is tested before the hex.
    const Case cases[] = {
        {"a placeable production hex asks for the choice",
         6,
         true,
         true,
         true,
         false,
         {"ask 1254 " + std::to_string(Hex(5, 5)) + " 26"},
         GPlayerBase::kAwaitResult,
         false},
        {"nothing placeable opens the panel's second mode",
         6,
         true,
         false,
         true,
         false,
         {"ask 1259 0 20"},
         GPlayerBase::kDeployment,
         false},
        {"a base without production", 6, true, false, false, false, {post}, GPlayerBase::kDeployment, false},
        {"open land with option 18", 6, false, false, false, true, {post}, GPlayerBase::kDeployment, false},
        {"open land", 6, false, false, false, false, {}, GPlayerBase::kDeployment, false},
        {"the command phase returns idle", 5, true, true, true, false, {}, GPlayerBase::kIdle, false},
        {"another phase finishes the turn", 7, true, true, true, false, {}, GPlayerBase::kDeployment, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(false);
        // Starts with the mark off, so the check at the end tells whether this click set it.
        player.SetMarkFlag(false);
        port.phase = c.phase;
        port.deployBase = c.base;
        port.deployPlaceable = c.placeable;
        port.deployProduction = c.production;
        if (c.option18)
            port.options.insert(ov::model::kOption18CapitalNeighbours);
        player.SetState(GPlayer::kDeployment);
        EXPECT_FALSE(Click(5, 5));
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(player.GetState(), c.state);
        EXPECT_EQ(player.GetMarkFlag(), c.mark);
    }
    // Nothing placeable at a production hex: the panel's second mode,
    // through the answer, and the deployment again at the next event.
    Restart(false);
    port.phase = 6;
    // Only production is set; the base and placeable flags keep their false defaults, and the
    // panel still opens.
    port.deployProduction = true;
    port.resultOf[20] = 8;
    player.SetState(GPlayer::kDeployment);
    Click(5, 5);
    ASSERT_EQ(port.formOpens.size(), 1u);
    EXPECT_EQ(port.formOpens[0][0], 2);
    // The answer runs inside the click, so a state written after the post would overwrite kResume.
    EXPECT_EQ(player.GetState(), GPlayer::kResume);
    EXPECT_TRUE(player.Input({tacinput::HEX_CURSOR, 0, 0, tacinput::PLAIN}));
    EXPECT_EQ(player.GetState(), GPlayer::kDeployment);
    // The choice answered with the deployment result returns to the phase.
    Restart(false);
    port.phase = 6;
    port.deployProduction = port.deployPlaceable = true;
    // Unlike the first table row, the request is answered here: result 5 takes the input out of
    // the waiting state.
    port.resultOf[26] = 5;
    player.SetState(GPlayer::kDeployment);
    Click(5, 5);
    EXPECT_EQ(player.GetState(), GPlayer::kDeployment);
    // Ending the deployment.
    port.log.clear();
    EXPECT_TRUE(player.Input({tacinput::END_TURN, 0, 0, tacinput::PLAIN}));
    // Ending phase 6 from the deployment state sends 1141, where ending the turn from idle in
    // phase 5 sends 1140.
    EXPECT_EQ(port.log, std::vector<std::string>{"app 1141"});
    EXPECT_TRUE(player.GetMarkFlag());
}

} // namespace
