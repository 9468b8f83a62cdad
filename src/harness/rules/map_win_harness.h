// A headless stage for the map command thread: the calling thread becomes
// the main thread with an application window whose procedure is a fake
// responder (it answers the thread's requests as scripted), an engine window
// that logs every post and send at the moment it is made, the screen
// stand-in and the thread itself. Tests and the orderscript tool drive it
// with the same messages the tactical screen would post.
#pragma once

#include "harness/rules/tool_map_setup.h"

#include "rules/mapwin/map_win.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ov::rules {

// How the responder answers a request: a value, or never; keepStart: the
// event is signalled with no answer written (a missing window), so the
// sender's start answer stands.
struct ScriptedAnswer
{
    bool never = false;
    int value = 0;
    bool keepStart = false;
};

class MapWinHarness
{
public:
    explicit MapWinHarness(KVORDocument& doc);
    ~MapWinHarness();
    MapWinHarness(const MapWinHarness&) = delete;
    MapWinHarness& operator=(const MapWinHarness&) = delete;

    KVORMapWin* mapWin() { return mapWin_; }
    KVORMainWindow& mainWindow() { return *mainWin_; }
    MapWinScreen& screen() { return screen_; }
    int mapWindowHandle() const { return mapHandle_; }

    // Starts the thread as the engine window does (1147, then the thread)
    // and waits until it has announced its window and initialised.
    bool start();
    // Waits until a thread started elsewhere (the turn thread's map-thread
    // start) has announced its window and initialised.
    bool waitStarted();
    // Posts a message to the thread's window, as the tactical screen does.
    void post(uint32_t msg, uint32_t wparam, uint32_t lparam);
    // Runs the main thread's queue until the thread is idle (or waits on a
    // request scripted never to be answered). False on the time-out.
    bool settle(int timeoutMs = 20000);
    // Runs fn on a thread of its own, as the map command thread would run a
    // handler, while this thread runs the main queue; fn's result.
    int call(const std::function<int()>& fn);
    // Runs the main thread's queue for about ms milliseconds.
    void pump(int ms);
    // The engine window's shutdown of the thread (shutdownMapThread): the
    // stop, up to 30 stop attempts of 34 ms, then the object deleted.
    // True when no sub-window is left.
    bool shutdown();

    void setAnswer(uint32_t msg, ScriptedAnswer a);
    void clearAnswer(uint32_t msg);
    // The message box answer (0 as the platform's box).
    void setBoxAnswer(int v) { boxAnswer_ = v; }

    // The log since the last take: one line per request, notice, box and
    // screen call, in the order they were made.
    std::vector<std::string> takeLog();
    void log(const std::string& line);
    // Request numbers seen since the last take (posts and sends, in order).
    std::vector<uint32_t> takeRequests();

    // Called by the application window's procedure (main thread).
    LRESULT respond(UINT msg, WPARAM wparam, LPARAM lparam);
    // Called by the logging engine window on the calling thread.
    void record(const char* way, uint32_t msg, WPARAM wparam, LPARAM lparam);

private:
    bool idleNow();
    MapWinScreen screen_;
    KVORMainWindow* mainWin_ = nullptr;
    KVORMapWin* mapWin_ = nullptr;
    int appHandle_ = 0;
    std::atomic<int> mapHandle_{0};
    std::mutex lock_;
    std::vector<std::string> log_;
    std::vector<uint32_t> requests_;
    std::map<uint32_t, ScriptedAnswer> answers_;
    std::atomic<int> boxAnswer_{0};
};

// Text of a mark word's set bits per bit over the map: "0x0004: 3,4 5,6".
std::string DescribeMarks(KVORDocument& doc);

} // namespace ov::rules
