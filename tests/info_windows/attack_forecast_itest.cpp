// An attack chosen on the command strip, on the real tactical screen: MAP6
// from the program's entry, played with a pad script. On turn 1 side 0's
// helicopter flies next to side 1's infantry at (6, 3); on turn 2 it is
// selected, the strip's attack cell clicked, then the infantry's hex: the
// battle forecast (child 15) opens, and its decide carries the attack out.
#include "tactical_windows/pad_entry.h"

#include "model/document_lock.h"
#include "model/game_messages.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ov::tactical_windows;

namespace {

struct AttackEntry : tacentry::PadEntry
{
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
    }
};

// The whole-run script's first turn: the helicopter's move and the phase end.
std::string FirstTurn()
{
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/tests/tactical_windows/data/map6_whole.pad");
    std::string line, out;
    while (std::getline(in, line) && line.rfind("# The helicopter attacks", 0) != 0)
        out += line + "\n";
    return out;
}

// The side-0 controller's state, step, command letter and last input other
// than a cursor move, one line a change, for the failure messages.
struct Trace
{
    std::string lines, last;
    void Frame(ov::tactics::GMainWinTactics& screen)
    {
        // The map command thread writes the controller's state under the
        // document lock.
        ov::model::DocumentHold hold;
        ov::tactics::GPlayer* p = screen.Player(0);
        if (!p)
            return;
        std::string line = "state " + std::to_string(p->GetState()) + " step " + std::to_string(p->Step()) +
                           " letter " + std::to_string(screen.CommandLetter());
        if (!p->Inputs().empty() && p->Inputs().back().kind != 5)
            line += " input " + std::to_string(p->Inputs().back().kind) + " " +
                    std::to_string(p->Inputs().back().sub);
        if (line != last)
            lines += line + "\n";
        last = line;
    }
};

// The helicopter selected, the strip's attack cell, the target: the forecast.
const std::string ATTACK = "hex 5 3\n"
                           "frames 5\n"
                           "click left\n"
                           "frames 30\n"
                           "wheel -1\n"
                           "frames 10\n"
                           "click left 250 950\n"
                           "frames 30\n"
                           "hex 6 3\n"
                           "frames 5\n"
                           "click left\n"
                           "wait open 15\n"
                           "frames 30\n";

// The forecast decided: the battle, then its result shown until decided.
const std::string DECIDE = "footer 1\n"
                           "wait message " + std::to_string(ov::MSG_ACTION_OVER) + "\n"
                           "wait open 15\n"
                           "frames 30\n"
                           "footer 1\n"
                           "wait closed 15\n"
                           "frames 5\n"
                           "quit\n";

TEST_F(AttackEntry, AttackOnTheStripThenATargetOpensTheForecast)
{
    Trace trace;
    run.story = true;
    run.demoHangar = true; // funds for turn 2's resupply
    const std::string first = FirstTurn();
    ASSERT_NE(first.find("wait closed 7"), std::string::npos) << "the first turn's steps";
    const int status = Play(first + "wait phase 0 5\nframes 40\n" + ATTACK + DECIDE,
                            [&](ov::tactics::GMainWinTactics& s) { trace.Frame(s); });
    EXPECT_EQ(status, 0) << trace.lines << log;
    EXPECT_FALSE(pad.Failed()) << trace.lines << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // Asked once before the battle; the script then waited for the result.
    EXPECT_EQ(CountBeforeTheActionEnds("open 15 "), 1) << trace.lines << log;
}

// Cancelled with the right button, the same steps ask again. The forecast
// puts the map cursor back on the helicopter, whose hex the next click picks:
// the unit stays where it is (no step in place that would count as a move
// and cost it the attack), so the strip still offers the attack.
TEST_F(AttackEntry, TheForecastOpensAgainAfterACancel)
{
    Trace trace;
    run.story = true;
    run.demoHangar = true;
    const int status = Play(FirstTurn() + "wait phase 0 5\nframes 40\n" + ATTACK +
                                "click right\n"
                                "wait closed 15\n"
                                "frames 30\n" +
                                ATTACK + DECIDE,
                            [&](ov::tactics::GMainWinTactics& s) { trace.Frame(s); });
    EXPECT_EQ(status, 0) << trace.lines << log;
    EXPECT_FALSE(pad.Failed()) << trace.lines << log;
    EXPECT_EQ(CountBeforeTheActionEnds("open 15 "), 2) << trace.lines << log;
}

} // namespace
