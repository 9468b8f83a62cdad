// KVORGameMainThread: the turn thread. It takes the current side through its
// eight phases, side after side and turn after turn, until the game ends;
// whatever the screens must show or answer goes through TurnScreens.
#pragma once

#include "model/zq_thread.h"
#include "rules/battle/action_executor.h"
#include "rules/framework/doc_adapter.h"
#include "rules/framework/screen_notes.h"
#include "rules/turn/troop_service.h"
#include "rules/turn/turn_screens.h"

#include <array>
#include <atomic>
#include <functional>

namespace ov::rules {

// The side's new price level (percent, 70-200) from its spending of the
// turn, its income and its old level.
int MarketPriceLevel(uint32_t spending, int income, int level);
// Funds after income: f0 + income, not above the limit (a limit of 0 sets none).
int32_t FundsAfterIncome(int32_t funds, int income, uint32_t limit);
// The income of the side's operational bases; a human side's scaled by the investment factor.
int SideIncome(KVORDocument& doc, int side);
// The game result that the screens and the game end read (-1 while it runs).
int GameResult(KVORDocument& doc);
bool HasHumanSide(KVORDocument& doc);
bool HasHumanSideNotFinished(KVORDocument& doc);
// The cargo check of a side's turn start: entries that name no present,
// carried troop of the side are cleared; a carrier left empty loses flag 0x04.
void CheckCargo(KVORDocument& doc, int side);

// The computer player of a side's command phase (and of a human side whose
// player asked for the end): runs on the turn thread, watches stopRequest,
// and answers 0 when the phase is done, 2, 3 or 4 when it must run again.
using ThinkHook = std::function<int(KVORDocument& doc, int side, const std::atomic<uint8_t>& stopRequest)>;

// What the turn thread needs of the engine window's game end: the screens'
// game-end request, the map command thread's shutdown and the retry post.
// Unset: the thread sends 1194/1195 through its screens and posts 1149.
using GameEndHook = std::function<void(KVORDocument& doc, const std::function<bool()>& stopping)>;

// The game-end request to the screens (1194 while some alive human side has
// not finished, else 1195) and its wait, which also ends when stopping says so.
void RunGameEnd(KVORDocument& doc, TurnScreens& screens, const std::function<bool()>& stopping);

class KVORGameMainThread : public ov::model::zqCThread
{
public:
    KVORGameMainThread(KVORDocument& doc, TurnScreens& screens);
    ~KVORGameMainThread() override;

    void run() override;

    // Milliseconds slept after each pass (10 in a game).
    void setPassSleep(int ms) { passSleepMs_ = ms; }
    // Milliseconds of deliberate sleeps so far (after passes, and while a
    // request waits for a screen to appear): the least time the game takes.
    int64_t sleptMs() const { return sleptMs_.load(std::memory_order_relaxed); }
    bool isBusy() const { return busy_.load() != 0; }
    bool isGameOver() const { return gameOver_.load() != 0; }
    const std::array<uint8_t, 8>& nextSideOrder() const { return nextOrder_; }
    // The figures of the last income window (income, officers' pay).
    int lastIncome() const { return lastIncome_.load(); }
    int lastPay() const { return lastPay_.load(); }
    // Set before start; the stand-in without one ends a computer turn at once.
    void setThinkHook(ThinkHook hook) { think_ = std::move(hook); }
    void setGameEndHook(GameEndHook hook) { gameEndHook_ = std::move(hook); }
    void setMapThreadStart(MapThreadStart start) { mapStart_ = std::move(start); }

    // One pass of the loop (the game start, or the step of the phase).
    void runPass();
    void startCountryFase();
    void missileFase();
    void incomeFase();
    void upkeepFase();
    void supplyFase();
    void commandFase();
    void productionFase();
    void endCountryFase();
    void startTurn();
    bool advanceTurn();
    void recordSituation();
    void endGame();
    void prepareCountryOrder();

private:
    enum class Wait
    {
        Blocking, // until answered (or the thread is stopped)
        Polled,   // the same, only counting while the map window exists
        GiveUp,   // polled, leaving when there is no map window
    };
    // Sends msg with a new event in lparam and waits for the answer; the
    // answer word, or -1 when the wait ended without one.
    int request(uint32_t msg, Wait how, bool post = false, intptr_t wparam = 0);
    int awaitAnswer(zqCEvent& ev, Wait how);
    // Sends the note's message; a troop note's record lives through the send.
    void sendNote(const ScreenNote& note);
    // Brings the hex into view and waits until the screens release the
    // document's scroll slot (request 1222 while the map command window
    // exists; without it nothing is asked and nothing is waited for).
    void scrollToHex(int col, int row);
    void refreshAll();
    void interceptAfterCommand(int side);
    void checkVictoryAfter();
    bool alive(int side);
    void gameStart();
    void runGameEnd();

    KVORDocument& doc_;
    TurnScreens& screens_;
    std::atomic<uint8_t> gameOver_{0}, busy_{0};
    std::array<uint8_t, 8> nextOrder_{0, 1, 2, 3, 4, 5, 6, 7};
    int passSleepMs_ = 10;
    std::atomic<int64_t> sleptMs_{0};
    zqCEvent postedEvent_;
    zqCEvent scrollEvent_;
    SupplyRecord supplyRecord_;
    SupplyDialogRecord resupplyRecord_;
    ThinkHook think_;
    std::atomic<int> lastIncome_{0}, lastPay_{0};
    GameEndHook gameEndHook_;
    MapThreadStart mapStart_;
    // The rules' executor state and screen link for the thread's own fights.
    ActionState action_;
    ActionSettings settings_ = InPlaySettings();
    TurnScreenLink link_{screens_};
};

} // namespace ov::rules
