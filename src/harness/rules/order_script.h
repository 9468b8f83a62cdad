// Scripted orders for the map command thread: one message or setting per
// line, played against the headless stage, with what the thread did printed
// after each line. The orderscript tool and the tests share it; the script
// format is described in tools/orderscript/orderscript.cpp.
#pragma once

#include "harness/rules/map_win_harness.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace ov::rules {

class TurnGame;
class MainWindowScreens;

// The side plays human (1); every other side that takes part plays computer (2).
void SetHumanSide(KVORDocument& doc, int human);

// The document as the turn thread leaves it for a human side's command
// phase: turn 1 (unless later), phase 5 of that side, the game running and
// the document waiting for the screens, without a turn thread. The side
// plays human, the others computer.
void EnterHumanCommandPhase(KVORDocument& doc, int human);

// A real game for a script: the turn thread runs over the stage's engine
// window, starts the map command thread through the engine window's
// startMapThread, and is taken to the human side's waits. The end of the
// human turn (1140) and of the production wait (1141) go to the engine
// window as the screens post them.
class OrderGame
{
public:
    OrderGame(KVORDocument& doc, MapWinHarness& stage, int human);
    ~OrderGame();
    OrderGame(const OrderGame&) = delete;
    OrderGame& operator=(const OrderGame&) = delete;

    // Starts the game and runs it to the human side's phase-5 wait with the
    // map command thread started; false with the reason in error.
    bool start(std::string& error);
    // Runs the main queue until the turn thread waits for the human side
    // (phase 5, or phase 6 with the production wait) or the game is over;
    // false on the time-out.
    bool waitForHuman(int timeoutMs = 60000);
    // Posts the message to the application window, as a screen does; the
    // next waitForHuman then waits for a later wait than the one it answers.
    void postToEngine(uint32_t msg);
    // "turn T phase P side S waiting W" (or "game over").
    std::string where();

private:
    KVORDocument& doc_;
    MapWinHarness& stage_;
    int human_;
    std::unique_ptr<MainWindowScreens> screens_;
    std::unique_ptr<TurnGame> game_;
    std::optional<uint32_t> waitAfter_; // the wait a posted end answered
};

// Plays the script; with a game, end-turn and end-production go through the
// engine window to its turn thread, else the document's phase is set in its
// place. 0 when every line ran; 1 with the line and the reason in
// error for a bad line or a thread that did not settle.
int RunOrderScript(KVORDocument& doc, MapWinHarness& stage, std::istream& script, std::ostream& out,
                   std::string& error, OrderGame* game = nullptr);

} // namespace ov::rules
