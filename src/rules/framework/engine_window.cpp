// The engine main window's notices, requests and waits.
#include "rules/framework/engine_window.h"

#include "model/document_lock.h"
#include "model/game_document.h"
#include "system/p_message.h"
#include "system/p_sync.h"
#include "system/p_window_calls.h"
#include "system/quit_flag.h"

#include "rules/turn/game_main_thread.h"
#include "rules/turn/game_start.h"
#include "rules/turn/phase_steps.h"
#include "rules/turn/turn_game.h"

#include <cstdint>

using namespace ov::system;

namespace ov::rules {

// Carries the game's notices and requests to the application window and brings its answers back.
// Requests leave as posted or sent messages; those that need an answer carry an event's address,
// which waitFor can watch until it is signalled or the game stops. Control messages enter through
// onMessage, which stops the game or answers the human turn and production waits. Stopping is done
// in tries: stopGame and retryStop ask the turn to finish and post their own message again while
// it has not. At a game's end runGameEnd shuts the map window down and leaves the document's reset
// to retryStop.
std::atomic<zqCEvent*> KVORMainWindow::requestEventSlot{nullptr};
// 1 from a stop that could not finish at once until stopGame succeeds, then 0 again.
std::atomic<uint8_t> KVORMainWindow::abortFlag{0};

namespace {
WPARAM Ptr(const void* p)
{
    // Only the address travels in the message, so the object must stay alive until the receiver is
    // done with it.
    return WPARAM(reinterpret_cast<uintptr_t>(p));
}
} // namespace

KVORMainWindow::KVORMainWindow() : zqCMainWin("QORVEL_MAINWINDOW_CNAME") {}

KVORMainWindow::~KVORMainWindow()
{
    // Clears the global only while it still names this window, so destroying an older window does
    // not drop a newer one.
    if (App.m_mainwin == this)
        App.m_mainwin = nullptr;
}

int KVORMainWindow::postMessage(uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    p_post_message(App.appWindow, msg, wparam, lparam);
    return 0;
}

int KVORMainWindow::sendMessage(uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    // resetMapDisplay passes addresses of its locals through here, which relies on the message
    // being handled before this returns.
    p_send_message(App.appWindow, msg, wparam, lparam);
    return 0;
}

void KVORMainWindow::setStopQuery(std::function<bool()> query)
{
    std::lock_guard<std::mutex> hold(stopLock_);
    stopQuery_ = std::move(query);
}

bool KVORMainWindow::isStopping() const
{
    if (p_is_quit_requested())
        return true;
    std::lock_guard<std::mutex> hold(stopLock_);
    // The query runs with stopLock_ held, so it must not call isStopping or setStopQuery on this
    // window: the mutex cannot be locked twice by one thread. An empty query counts as not
    // stopping.
    return stopQuery_ && stopQuery_();
}

// Returns true once the event is signalled; a wait result of 258 counts as not signalled. The
// kinds differ when there is no sub-window: Blocking never looks for one, Slices34 goes on
// watching the event, PolledGiveUp returns false and PolledQuit sleeps and polls.
bool KVORMainWindow::waitFor(zqCEvent& event, WaitKind kind, const char* caller)
{
    // Every kind waits in 34 ms slices, so a stopping game or a quitting
    // application ends it; a missing or stopping sub-window is polled at the
    // same pace instead of spinning.
    constexpr int SLICE_MS = 34;
    while (true) {
        // Must come before isStopping, which also sees the quit flag: here the request is repeated
        // with the caller's name, and the result is false even if the event is already signalled.
        if (kind == WaitKind::PolledQuit && p_is_quit_requested()) {
            p_request_quit(caller);
            return false;
        }
        // Looks at the event once without waiting, so an answer that arrived together with the
        // stop still counts as true.
        if (isStopping())
            return event.wait(0) != 258;
        if (kind == WaitKind::Blocking) {
            if (event.wait(SLICE_MS) != 258)
                return true;
            continue;
        }
        KVORSubWindow* sub = getSubWindow();
        if (!sub && kind != WaitKind::Slices34) {
            if (kind == WaitKind::PolledGiveUp)
                return false;
            ov::model::DocumentUnheld unheld;
            p_sleep(SLICE_MS); // keeps polling until the sub-window is back
            continue;
        }
        // The event is not looked at in this state; a signal is noticed only after the sub-window
        // changes or the game stops.
        if (sub && sub->isStopRequested()) {
            ov::model::DocumentUnheld unheld;
            p_sleep(SLICE_MS);
            continue;
        }
        if (event.wait(SLICE_MS) != 258)
            return true;
    }
}

void KVORMainWindow::resetMapDisplay(int)
{
    TroopListRecord record;
    zqCEvent event;
    sendMessage(MSG_TROOP_LIST, Ptr(&record), LPARAM(Ptr(&event)));
    postMessage(MSG_MAP_RESET_DONE, 0, 0);
}

void KVORMainWindow::showSide(int side)
{
    postMessage(MSG_SHOW_SIDE, WPARAM(side), 0);
    postMessage(MSG_SHOW_SIDE_2, WPARAM(side), 0);
}

void KVORMainWindow::refreshPanels()
{
    sendMessage(MSG_REFRESH_PANELS, 0, 0);
}

void KVORMainWindow::postUnitInfoRefresh()
{
    postMessage(MSG_UNIT_INFO_REFRESH, 0, 0);
}

void KVORMainWindow::postRefreshDone()
{
    postMessage(MSG_REFRESH_DONE, 0, 0);
}

void KVORMainWindow::postOrderEnded(zqCEvent* event)
{
    postMessage(MSG_ORDER_ENDED, Ptr(event), 0);
}

void KVORMainWindow::postCommandPanel(int mode, int withEvent)
{
    // Only the low byte of withEvent is passed on: 256 would arrive as 0.
    postMessage(MSG_COMMAND_PANEL, WPARAM(mode), LPARAM(withEvent & 0xFF));
}

void KVORMainWindow::postCommandFlag(int flag)
{
    postMessage(MSG_COMMAND_FLAG, WPARAM(flag & 0xFF), 0);
}

void KVORMainWindow::postSupplyDialog(void* record, zqCEvent* event)
{
    // The message is posted, so record and event must outlive this call, until the dialog has
    // finished with them.
    postMessage(MSG_SUPPLY_DIALOG, Ptr(record), LPARAM(Ptr(event)));
}

void KVORMainWindow::postResupplyDialog(void* request, zqCEvent* event)
{
    postMessage(MSG_RESUPPLY_DIALOG, Ptr(request), LPARAM(Ptr(event)));
}

void KVORMainWindow::postIncomeRequest()
{
    // The exchange takes the event and empties the slot in one step, so shutdownMapThread cannot
    // signal the same event as a leftover. An empty slot sends 0.
    postMessage(MSG_INCOME, 0, LPARAM(Ptr(requestEventSlot.exchange(nullptr))));
}

void KVORMainWindow::postSaveQuestion(zqCEvent* event)
{
    postMessage(REQ_DIALOG_41, Ptr(event), 0);
}

void KVORMainWindow::showHex(int col, int row)
{
    if (getSubWindow())
        sendMessage(MSG_SHOW_HEX, PackHex(col, row), 0);
}

void KVORMainWindow::showLevelChange(int col, int row, zqCEvent* event)
{
    // Without a sub-window nobody would answer, so the event is signalled here and its waiter is
    // released.
    if (getSubWindow())
        sendMessage(MSG_LEVEL_CHANGE, PackHex(col, row), LPARAM(Ptr(event)));
    else if (event)
        event->signal();
}

void KVORMainWindow::notifySubWindow(zqCEvent* event)
{
    if (KVORSubWindow* sub = getSubWindow())
        sub->refreshScreen(event);
    else if (event)
        event->signal();
}

void KVORMainWindow::refreshSubWindow()
{
    if (KVORSubWindow* sub = getSubWindow())
        sub->refreshScreen(nullptr);
}

void KVORMainWindow::refreshAll(zqCEvent* event, int flag, bool postUnitInfo)
{
    if (postUnitInfo)
        postUnitInfoRefresh();
    // The event goes out before the panels are refreshed, so its signal does not mean that the
    // whole refresh is over.
    notifySubWindow(event);
    resetMapDisplay(flag);
    refreshPanels();
    postRefreshDone();
}

namespace {
std::mutex gBoxLock;
std::function<int(const char*, const char*, unsigned)> gBoxHook;
} // namespace

void KVORMainWindow::setMessageBoxHook(std::function<int(const char*, const char*, unsigned)> hook)
{
    std::lock_guard<std::mutex> hold(gBoxLock);
    gBoxHook = std::move(hook);
}

int KVORMainWindow::messageBox(const char* text, const char* title, unsigned type)
{
    std::function<int(const char*, const char*, unsigned)> hook;
    {
        std::lock_guard<std::mutex> hold(gBoxLock);
        // The hook is copied under the lock and called after it is released, so a box left open
        // does not hold up setMessageBoxHook.
        hook = gBoxHook;
    }
    return hook ? hook(text, title, type) : p_message_box(nullptr, text, title, type);
}

void KVORMainWindow::sendIfSubWindow(uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    if (getSubWindow())
        sendMessage(msg, wparam, lparam);
}

void KVORMainWindow::notifyMapEffect(const ScreenNote& note)
{
    const ScreenNoteMessage m = ScreenNoteToMessage(note);
    sendIfSubWindow(m.message, WPARAM(m.First()), LPARAM(m.b));
}

namespace {

// "New game" in the game's own text encoding.
const char kNewGameSjis[] = "\x90\x56\x8B\x4B\x83\x51\x81\x5B\x83\x80";

} // namespace

void MainWindowScreens::post(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    w_.postMessage(msg, WPARAM(wparam), LPARAM(lparam));
}

void MainWindowScreens::send(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    w_.sendMessage(msg, WPARAM(wparam), LPARAM(lparam));
}

void KVORMainWindow::attachGame(ov::model::KVORDocument* doc, TurnGame* game)
{
    // A null game makes the stop go straight to the document's turn thread; a null document counts
    // as already stopped.
    doc_ = doc;
    game_ = game;
}

int KVORMainWindow::onMessage(zqCMessage& record)
{
    switch (record.message) {
    case MSG_STOP_GAME:
        // The result is 1 when nothing is left to wait for, and 0 when the stop will be tried
        // again.
        record.result = stopGame() ? 1 : 0;
        return 1;
    case MSG_ENGINE_NO_EFFECT:
    case MSG_ENGINE_EMPTY_FIRST:
    case MSG_ENGINE_EMPTY_SECOND:
    case MSG_MAP_THREAD_START:
    case MSG_TURN_THREAD_START:
    case MSG_TURN_THREAD_END:
        return 1;
    case MSG_END_HUMAN_TURN:
        endHumanTurn();
        return 1;
    case MSG_END_PRODUCTION:
        endProductionWait();
        return 1;
    case MSG_RETRY_STOP:
        retryStop();
        return 1;
    default:
        return 0;
    }
}

bool KVORMainWindow::stopGame()
{
    // A running action answers true with the game left untouched.
    if (hooks_.isActionRunning && hooks_.isActionRunning())
        return true;
    if (!doc_)
        return true;
    // Raises the stop, answers the waits with 0 and clears the hand-over bytes.
    bool finished = game_ ? game_->stopGame() : doc_->turn().stopTurnThread();
    // The document is reset only after the turn has finished, because a running turn would still
    // be using it.
    if (finished) {
        ResetGameDocument(*doc_);
        if (hooks_.deleteDocument)
            hooks_.deleteDocument();
        abortFlag = 0;
        return true;
    }
    abortFlag = 1;
    postMessage(MSG_STOP_GAME, 0, 0);
    return false;
}

void KVORMainWindow::retryStop()
{
    // No document counts as finished, and the order of the tests keeps doc_ from being used while
    // null.
    bool finished = !doc_ || (game_ ? game_->stopGame() : doc_->turn().stopTurnThread());
    if (!finished) {
        postMessage(MSG_RETRY_STOP, 0, 0);
        // The short sleep slows the cycle of reposted messages while the turn is still ending.
        p_sleep(1);
        return;
    }
    if (doc_)
        ResetGameDocument(*doc_);
    if (hooks_.rebuildCatalogue)
        hooks_.rebuildCatalogue();
    updateCaption();
}

void KVORMainWindow::endHumanTurn()
{
    if (doc_)
        AnswerHumanTurn(*doc_, 1);
}

void KVORMainWindow::endProductionWait()
{
    // Answers only while a wait is open, so a late or repeated message has no effect.
    if (doc_ && doc_->turn().handOver().waitingForUi.load())
        AnswerProduction(*doc_, 1);
}

void KVORMainWindow::runGameEnd(ov::model::KVORDocument& doc, const std::function<bool()>& stopping)
{
    MainWindowScreens screens(*this);
    RunGameEnd(doc, screens, stopping);
    // Flag 1 skips the catalogue rebuild, because the retryStop run requested next does it after
    // the reset.
    shutdownMapThread(1);
    postMessage(MSG_RETRY_STOP, 0, 0);
}

void KVORMainWindow::shutdownMapThread(int flag)
{
    if (KVORSubWindow* sub = getSubWindow()) {
        sub->requestStop();
        std::lock_guard<std::mutex> hold(mapLock_);
        // At most 30 tries of 34, 1020 in all, ending at the first success.
        for (int i = 0; i < 30 && !sub->stopWithin(34); ++i) {
        }
        // Cleared before the delete, so a later look-up finds null instead of a freed window.
        subWindow_.store(nullptr);
        delete sub;
    }
    if (flag == 0 && hooks_.rebuildCatalogue)
        hooks_.rebuildCatalogue();
    // Releases whoever still waits for a request that was never posted.
    if (zqCEvent* e = requestEventSlot.exchange(nullptr))
        e->signal();
    updateCaption();
}

bool KVORMainWindow::startMapThread()
{
    postMessage(MSG_MAP_THREAD_START, 0, 0);
    KVORSubWindow* sub = getSubWindow();
    return sub && sub->startThread();
}

void KVORMainWindow::resetOrderDisplay()
{
    if (doc_) {
        int side = doc_->turn().phase().GetCurrentSide();
        // With no current side in 0-7 the resupply is skipped, but the display is still refreshed.
        if (side >= 0 && side < 8)
            ResupplySide(*doc_, side);
    }
    resetMapDisplay(0);
    refreshPanels();
}

void KVORMainWindow::updateCaption()
{
    caption_ = appTitle_;
    if (doc_ && doc_->turn().handOver().running.load()) {
        const auto& header = doc_->map().mapHeader();
        // The stored title is at most 42 bytes and need not end in a NUL.
        const char* title = header.GetTitle();
        size_t n = 0;
        // The length is tested before the character, so title[42] is never read.
        while (n < 42 && title[n])
            ++n;
        caption_ += " [";
        caption_.append(title, n);
        caption_ += "]-";
        caption_ += scenarioName_.empty() ? kNewGameSjis : scenarioName_;
    }
    if (hooks_.setCaption)
        hooks_.setCaption(caption_);
}

} // namespace ov::rules
