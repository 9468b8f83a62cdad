// KVORMainWindow: the engine's window object, the meeting point of the
// engine and the screens. The engine threads reach the screens through its
// post and send operations (always to the application window); it keeps the
// map command thread's object as its sub-window. Also the ways an engine
// thread waits for a screen's answer event.
#pragma once

#include "model/document_event.h"
#include "model/game_messages.h"
#include "rules/framework/screen_notes.h"
#include "rules/framework/zq_framework.h"
#include "rules/turn/turn_screens.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace ov::model {
class KVORDocument;
}

namespace ov::rules {

using ov::model::zqCEvent;

// What the engine window needs of the map command thread's object.
class KVORSubWindow
{
public:
    virtual ~KVORSubWindow() = default;
    // The thread's stop request is set.
    virtual bool isStopRequested() const = 0;
    // The screen refresh: request 1219, then the event (when given) is signalled.
    virtual void refreshScreen(zqCEvent* event) = 0;
    // The map command thread's life, as the engine window drives it: start
    // the thread (startMapThread), raise its stop request, and wait up to ms
    // for its body to end (true once it has). The map window overrides them;
    // a sub-window without a thread has nothing to start or stop.
    virtual bool startThread() { return false; }
    virtual void requestStop() {}
    virtual bool stopWithin(int /*ms*/) { return true; }
};

class TurnGame;

// How a thread waits for its request's event.
enum class WaitKind
{
    Blocking,     // wait without limit
    Polled,       // 34 ms slices while the map thread is alive
    PolledGiveUp, // the same, leaving as soon as there is no sub-window
    PolledQuit,   // the same, also leaving on the application's quit request
    Slices34,     // 34 ms slices; a sub-window stopping skips the wait
};

// A hex as a message parameter: row << 16 | column.
inline uint32_t PackHex(int col, int row)
{
    return (uint32_t(row & 0xFFFF) << 16) | uint32_t(col & 0xFFFF);
}

// The record of request 1182: side (-1 the current side), index, flag.
struct TroopListRecord
{
    int16_t side = -1;
    int16_t index = 0;
    int16_t flag = 0;
};

class KVORMainWindow : public zqCMainWin
{
public:
    KVORMainWindow();
    ~KVORMainWindow() override;

    int postMessage(uint32_t msg, WPARAM wparam, LPARAM lparam) override;
    int sendMessage(uint32_t msg, WPARAM wparam, LPARAM lparam) override;
    // The screens' control messages (stop 1129, retry 1149, the human turn
    // 1140, the production wait 1141, and the notices it swallows).
    int onMessage(zqCMessage& record) override;

    // The running game the control messages act on (null: none).
    void attachGame(ov::model::KVORDocument* doc, TurnGame* game);
    // What the engine window asks of the application frame; unset ones do nothing.
    struct FrameHooks
    {
        std::function<bool()> isActionRunning;  // the action executor runs: a stop waits
        std::function<void()> deleteDocument;   // the stopped game's document goes
        std::function<void()> rebuildCatalogue; // the weapon catalogue list after a reset
        std::function<void(const std::string&)> setCaption;
    };
    void setFrameHooks(FrameHooks hooks) { hooks_ = std::move(hooks); }

    // Game control.
    // Stop request (1129): true when the game could be discarded; false
    // while the turn thread still runs (1129 is posted again).
    bool stopGame();
    // 1149: the reset once the turn thread has finished, else 1149 again.
    void retryStop();
    void endHumanTurn();
    void endProductionWait();
    // The game end, run on the turn thread: the screens' result request and
    // its wait, the map command thread's shutdown, then 1149.
    void runGameEnd(ov::model::KVORDocument& doc, const std::function<bool()>& stopping);
    // Stops and deletes the sub-window (at most 30 tries of 34 ms), releases
    // the request-event slot and updates the caption; flag 0 also rebuilds
    // the weapon catalogue.
    void shutdownMapThread(int flag);
    // Posts 1147 and starts the sub-window's thread when there is one.
    bool startMapThread();
    // 1251 of the map command thread: resupply, troop list and panels again.
    void resetOrderDisplay();
    void updateCaption();
    const std::string& caption() const { return caption_; }
    void setApplicationTitle(std::string title) { appTitle_ = std::move(title); }
    void setScenarioName(std::string name) { scenarioName_ = std::move(name); }
    static std::atomic<uint8_t> abortFlag;

    KVORSubWindow* getSubWindow() const { return subWindow_.load(); }
    void setSubWindow(KVORSubWindow* w) { subWindow_.store(w); }

    // Waits on the event in the given way; false when the wait gave up. Every
    // kind also gives up, leaving the answer as it stands, once the game is
    // stopping (the stop query) or the application quits.
    bool waitFor(zqCEvent& event, WaitKind kind, const char* caller = "");
    // Tells the waits that the engine threads are stopping (the turn thread's
    // stop, the end request); none by default.
    void setStopQuery(std::function<bool()> query);

    // Notices and refreshes.
    void resetMapDisplay(int flag);
    void showSide(int side);
    void refreshPanels();
    void postUnitInfoRefresh();
    void postRefreshDone();
    void postOrderEnded(zqCEvent* event);
    void postCommandPanel(int mode, int withEvent = 0);
    void postCommandFlag(int flag);
    void postSupplyDialog(void* record, zqCEvent* event);
    void postResupplyDialog(void* request, zqCEvent* event);
    void postIncomeRequest();
    // 1166: the save question (the screens' dialog 41) with the event the
    // caller then waits on; its answer is 0 once the game is saved, 1 for no.
    void postSaveQuestion(zqCEvent* event);
    void showHex(int col, int row);
    void showLevelChange(int col, int row, zqCEvent* event);
    void notifySubWindow(zqCEvent* event);
    void refreshSubWindow();
    void refreshAll(zqCEvent* event, int flag, bool postUnitInfo);
    int messageBox(const char* text, const char* title, unsigned type);
    // Every message box answer comes through this hook (null: the platform's
    // box, which answers 0 here). Tests and scripts answer 6 (Yes) or 7 (No).
    static void setMessageBoxHook(std::function<int(const char*, const char*, unsigned)> hook);
    void lockMapWindow() { mapLock_.lock(); }
    void unlockMapWindow() { mapLock_.unlock(); }

    // A map-effect notice (an attack, a hit, a splash...): sent only while
    // there is a sub-window.
    void notifyMapEffect(const ScreenNote& note);

    // The event an engine thread leaves for a later answer (income, game end).
    static std::atomic<zqCEvent*> requestEventSlot;

private:
    void sendIfSubWindow(uint32_t msg, WPARAM wparam, LPARAM lparam);
    bool isStopping() const;
    std::atomic<KVORSubWindow*> subWindow_{nullptr};
    std::mutex mapLock_;
    mutable std::mutex stopLock_;
    std::function<bool()> stopQuery_;
    ov::model::KVORDocument* doc_ = nullptr;
    TurnGame* game_ = nullptr;
    FrameHooks hooks_;
    std::string caption_, appTitle_ = "Ostrevan", scenarioName_;
};

// The turn thread's screens over the engine window: every message goes to
// the application window; polled waits wait while the sub-window exists.
class MainWindowScreens : public TurnScreens
{
public:
    explicit MainWindowScreens(KVORMainWindow& w) : w_(w) {}
    void post(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    void send(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    bool hasSubWindow() const override { return w_.getSubWindow() != nullptr; }
    void refreshSubWindow() override { w_.refreshSubWindow(); }

private:
    KVORMainWindow& w_;
};

} // namespace ov::rules
