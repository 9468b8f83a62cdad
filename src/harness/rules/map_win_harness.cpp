// The headless stage of the map command thread.
#include "harness/rules/map_win_harness.h"

#include "host/base/text_code.h"
#include "model/document_parts.h"
#include "model/save_game.h"
#include "system/p_message.h"
#include "system/p_sync.h"
#include "rules/mapwin/map_win_internal.h"
#include "rules/turn/turn_screens.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace ov::system;

namespace ov::rules {

using namespace ov::model;

namespace {

// Plays the main thread for the map command thread without a real screen. The window procedure
// answers requests from a script, the logging engine window records each post and send before
// forwarding it, and pump runs the queue through which they arrive. A request carries an event its
// sender waits on; respond writes the answer and signals it. Both threads touch the log, the
// request numbers and the scripted answers, so lock_ guards them. Call start or waitStarted before
// post, then settle before reading results.
std::atomic<MapWinHarness*> gHarness{nullptr};

LRESULT HarnessAppProc(int window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    // The engine window's control messages (1140, 1141, ...) first, as the
    // application window offers them.
    if (ForwardToMainWindow(window, msg, wparam, lparam))
        return 1;
    // The procedure gets no object, so the stage is found through this global; the latest stage
    // built replaces an earlier one.
    MapWinHarness* h = gHarness.load();
    return h ? h->respond(msg, wparam, lparam) : 0;
}

// The engine window of the stage: every post and send is logged as it is made.
class LoggingMainWindow : public KVORMainWindow
{
public:
    explicit LoggingMainWindow(MapWinHarness& h) : h_(h) {}
    int postMessage(uint32_t msg, WPARAM wparam, LPARAM lparam) override
    {
        h_.record("post", msg, wparam, lparam);
        return KVORMainWindow::postMessage(msg, wparam, lparam);
    }
    int sendMessage(uint32_t msg, WPARAM wparam, LPARAM lparam) override
    {
        h_.record("send", msg, wparam, lparam);
        return KVORMainWindow::sendMessage(msg, wparam, lparam);
    }

private:
    MapWinHarness& h_;
};

// Where the request's event travels: 1 wparam, 2 lparam, 0 none.
int RequestEventWord(uint32_t msg)
{
    switch (msg) {
    case REQ_SCREEN_REFRESH:
        return 1;
    case REQ_MERGE_DIALOG:
    case REQ_DIALOG:
    case REQ_LIST:
    case REQ_FORECAST:
    case REQ_PLACE:
    case REQ_ARMAMENT:
    case REQ_SYSTEM_MESSAGE:
    case REQ_SYNC:
        return 2;
    default:
        return EventWordOf(msg);
    }
}

// Values up to 65536 count as plain numbers, so 0 or a small flag is never followed as a pointer.
bool LooksLikeAddress(uintptr_t v)
{
    return v > 0x10000;
}

std::string Hex16(uint32_t v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%d,%d", int(v & 0xFFFF), int(int16_t(v >> 16)));
    return b;
}

// Both halves are signed: 0x00058000 gives -32768:5, the low half by which respond knows a list
// head.
std::string Troop16(uint32_t v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%d:%d", int(int16_t(v & 0xFFFF)), int(int16_t(v >> 16)));
    return b;
}

} // namespace

MapWinHarness::MapWinHarness(KVORDocument& doc)
{
    p_message_init();
    gHarness = this;
    appHandle_ = p_create_window(HarnessAppProc);
    App.appWindow = appHandle_;
    mainWin_ = new LoggingMainWindow(*this);
    App.m_mainwin = mainWin_;
    KVORMainWindow::setMessageBoxHook([this](const char* text, const char* title, unsigned type) {
        const int answer = boxAnswer_.load();
        std::string t = ConvertTextLossy(TextCode::Utf8, TextCode::Cp932, text);
        for (char& c : t)
            if (c == '\n')
                c = '|';
        log("box " + ConvertTextLossy(TextCode::Utf8, TextCode::Cp932, title) + " type " +
            std::to_string(type) + ": " + t + " -> " + std::to_string(answer));
        return answer;
    });
    screen_.sink = [this](const std::string& line) { log("screen " + line); };
    // Not deleted by this class: shutdownMapThread deletes it, and shutdown then only clears the
    // pointer.
    mapWin_ = new KVORMapWin(doc, screen_);
    mainWin_->setSubWindow(mapWin_);
}

// The thread stops first, while the windows and the queue it talks to still exist. gHarness is
// cleared last, so a message dispatched during the teardown still finds the stage.
MapWinHarness::~MapWinHarness()
{
    shutdown();
    KVORMainWindow::setMessageBoxHook(nullptr);
    App.m_mainwin = nullptr;
    delete mainWin_;
    p_destroy_window(appHandle_);
    App.appWindow = 0;
    gHarness = nullptr;
}

bool MapWinHarness::start()
{
    return mainWin_->startMapThread() && waitStarted();
}

// Three signs are needed: a handle, which record stores from REQ_MAP_WINDOW, a handled count above
// 0, and a settled thread. The ten seconds are tested between rounds only, and settle has a limit
// of its own, so the wait can run longer.
bool MapWinHarness::waitStarted()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        pump(5);
        if (mapHandle_.load() != 0 && mapWin_->handled() > 0 && settle())
            return true;
    }
    return false;
}

void MapWinHarness::post(uint32_t msg, uint32_t wparam, uint32_t lparam)
{
    p_post_message(mapHandle_.load(), msg, WPARAM(wparam), LPARAM(lparam));
}

// fn may wait for a request that only this thread's queue can answer, so joining at once could
// block both. Pumping until done is set avoids that; the store to done after result also makes
// result readable here. The last pump delivers what fn posted at its end.
int MapWinHarness::call(const std::function<int()>& fn)
{
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = fn();
        done = true;
    });
    while (!done.load())
        pump(1);
    worker.join();
    pump(0);
    return result;
}

void MapWinHarness::pump(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // One pass runs even for 0 ms, so pump(0) still empties the queue. The deadline is tested
    // between passes, so a slow handler can overrun it.
    do {
        PMessage m;
        bool any = false;
        while (p_peek_message(&m, appHandle_, 0, 0, PM_REMOVE)) {
            p_dispatch_message(&m);
            any = true;
        }
        if (!any)
            p_sleep(1);
    } while (std::chrono::steady_clock::now() < until);
}

bool MapWinHarness::idleNow()
{
    if (!mapWin_)
        return true;
    PMessage m;
    if (p_peek_message(&m, mapHandle_.load(), 0, 0, 0) && m.window == mapHandle_.load())
        return false;
    const uint32_t waiting = mapWin_->waitingOn();
    // A waiting thread counts as idle only if its request is scripted never to be answered;
    // otherwise an answer is still to come and more work follows it.
    if (waiting != 0) {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = answers_.find(waiting);
        return it != answers_.end() && it->second.never;
    }
    return !mapWin_->busy();
}

// One idle reading can fall between the thread's taking a message and its showing as busy. So
// idleness is read twice across a pause, and the handled count must not have moved; if it has, the
// loop starts over.
bool MapWinHarness::settle(int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        pump(2);
        if (!idleNow())
            continue;
        // Idle over more than one whole slice with nothing handled in between.
        const uint64_t before = mapWin_ ? mapWin_->handled() : 0;
        pump(2 * mapwin::SLICE_MS + 10);
        if (idleNow() && (!mapWin_ || mapWin_->handled() == before))
            return true;
    }
    return false;
}

bool MapWinHarness::shutdown()
{
    // A second call returns at once, which lets the destructor follow an explicit shutdown.
    if (!mapWin_)
        return true;
    mainWin_->shutdownMapThread(1);
    mapWin_ = nullptr;
    pump(0);
    return mainWin_->getSubWindow() == nullptr;
}

void MapWinHarness::setAnswer(uint32_t msg, ScriptedAnswer a)
{
    std::lock_guard<std::mutex> hold(lock_);
    answers_[msg] = a;
}

void MapWinHarness::clearAnswer(uint32_t msg)
{
    std::lock_guard<std::mutex> hold(lock_);
    answers_.erase(msg);
}

void MapWinHarness::log(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(line);
}

std::vector<std::string> MapWinHarness::takeLog()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    out.swap(log_);
    return out;
}

std::vector<uint32_t> MapWinHarness::takeRequests()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<uint32_t> out;
    out.swap(requests_);
    return out;
}

void MapWinHarness::record(const char* way, uint32_t msg, WPARAM wparam, LPARAM lparam)
{
    const uint32_t w = uint32_t(wparam), l = uint32_t(lparam);
    std::string what;
    char b[160];
    switch (msg) {
    case REQ_LIST: {
        const auto* r = reinterpret_cast<const CandidateListRequest*>(wparam);
        std::snprintf(b, sizeof b, "list mode %d kind %d:", r->mode, r->kind);
        what = b;
        for (int i = 0; i < r->count; ++i)
            what += " " + Troop16(r->entries[i]);
        break;
    }
    case REQ_FORECAST:
        if (LooksLikeAddress(wparam)) {
            const auto* r = reinterpret_cast<const ForecastRequest*>(wparam);
            const ForecastHalf& a = r->record->half[0];
            const ForecastHalf& d = r->record->half[1];
            std::snprintf(b, sizeof b, "forecast %d:%d slot %d at %d:%d", a.sideCode, a.troop, a.slot,
                          d.sideCode, d.troop);
        } else {
            std::snprintf(b, sizeof b, "forecast flag %u", w);
        }
        what = b;
        break;
    case REQ_MERGE_DIALOG: {
        const auto* r = reinterpret_cast<const MergeRequest*>(wparam);
        std::snprintf(b, sizeof b, "merge %d:%d with %d:%d", r->side, r->index, r->partnerSide,
                      r->partnerIndex);
        what = b;
        break;
    }
    case REQ_DIALOG:
        what = "dialog kind " + std::to_string(w);
        break;
    case REQ_PLACE:
        what = "place at " + Hex16(w);
        break;
    case REQ_ARMAMENT:
        what = "armament of " + Troop16(w);
        break;
    case REQ_MAP_WINDOW:
        // post and waitStarted depend on this handle, which is 0 until this request is sent.
        mapHandle_ = int(w);
        what = "map window";
        break;
    case REQ_SCREEN_REFRESH:
    case MSG_ORDER_ENDED:
        what = LooksLikeAddress(wparam) ? "(event)" : "(0)";
        break;
    case MSG_ROUTE_WALKED:
    case MSG_DESTROYED:
    case MSG_STRAY_IMPACT:
    case MSG_ATTACK:
    case MSG_SPLASH:
    case MSG_LEVEL_CHANGE:
    case MSG_DAMAGE:
    case MSG_SHOW_HEX:
        what = Hex16(w) + (msg == MSG_ATTACK ? " -> " + Hex16(l) : "");
        break;
    default:
        // Words above 65536 print as 0, which keeps addresses, different from run to run, out of
        // the log.
        if (RequestEventWord(msg) == 2 && LooksLikeAddress(uintptr_t(lparam)))
            std::snprintf(b, sizeof b, "(%u, event)", LooksLikeAddress(wparam) ? 0u : w);
        else
            std::snprintf(b, sizeof b, "(%d, %d)", LooksLikeAddress(wparam) ? 0 : int(w),
                          LooksLikeAddress(uintptr_t(lparam)) ? 0 : int(l));
        what = b;
        break;
    }
    {
        // This scope must end before log, which takes the same non-recursive lock_ and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(msg);
    }
    log(std::string(way) + " " + std::to_string(msg) + " " + what);
}

LRESULT MapWinHarness::respond(UINT msg, WPARAM wparam, LPARAM lparam)
{
    const int word = RequestEventWord(msg);
    if (word == 0)
        return 0;
    auto* ev = reinterpret_cast<zqCEvent*>(word == 1 ? wparam : WPARAM(lparam));
    if (!LooksLikeAddress(reinterpret_cast<uintptr_t>(ev)))
        return 0;
    ScriptedAnswer a;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = answers_.find(msg);
        if (it != answers_.end()) {
            a = it->second;
            scripted = true;
        }
    }
    // The event stays unsignalled, so the sender goes on waiting; idleNow accepts that state.
    if (scripted && a.never)
        return 0;
    if (scripted) {
        if (!a.keepStart)
            ev->setAnswer(a.value);
    } else {
        switch (msg) {
        case REQ_LIST: {
            // The first entry that is not a list head.
            const auto* r = reinterpret_cast<const CandidateListRequest*>(wparam);
            // Stands when the list is empty or holds only heads. Entries 0x00008000 and 0x00050002
            // skip the head and answer troop 2:5.
            uint32_t v = PackHalves(8, 0);
            for (int i = 0; i < r->count; ++i)
                if (LowHalf(r->entries[i]) != int16_t(0x8000)) {
                    v = r->entries[i];
                    break;
                }
            ev->setAnswer(int(v));
            break;
        }
        case REQ_FORECAST:
        case REQ_MERGE_DIALOG:
        case REQ_PLACE:
        case MSG_RESUPPLY_DIALOG:
            ev->setAnswer(1);
            break;
        case REQ_DIALOG:
        case REQ_ARMAMENT:
            ev->setAnswer(0);
            break;
        default:
            break;
        }
    }
    // Comes after the answer is written, since the sender may read it as soon as it wakes.
    // Requests with no default above are signalled with their start answer untouched.
    ev->signal();
    return 1;
}

// Walks the whole map once per bit, so hexes are grouped by bit and listed row by row. A mark word
// of 0x0005 puts its hex under 0x0001 and 0x0004; a bit set nowhere gets no line, and an unmarked
// map gives an empty string.
std::string DescribeMarks(KVORDocument& doc)
{
    std::string out;
    for (int bit = 0; bit < 16; ++bit) {
        std::string hexes;
        for (int r = 0; r < MapHeight(doc); ++r)
            for (int c = 0; c < MapWidth(doc); ++c)
                if (HexMarkWord(doc, c, r) & (1u << bit))
                    hexes += " " + std::to_string(c) + "," + std::to_string(r);
        if (hexes.empty())
            continue;
        char head[16];
        std::snprintf(head, sizeof head, "0x%04X:", 1u << bit);
        out += std::string(out.empty() ? "" : "\n") + "    " + head + hexes;
    }
    return out;
}


} // namespace ov::rules
