// How the turn thread reaches the screens: posts, sends that return once the
// main thread has run them, and the stub screens of headless runs, which
// answer every request that carries an event and log every message.
#pragma once

#include "model/document_event.h"
#include "rules/framework/screen_link.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ov::rules {

using ov::model::zqCEvent;

class TurnScreens
{
public:
    virtual ~TurnScreens() = default;
    // Queues the message and goes on.
    virtual void post(uint32_t msg, intptr_t wparam, intptr_t lparam) = 0;
    // Queues the message and returns once the main thread has run it (at once
    // when the screens are closed).
    virtual void send(uint32_t msg, intptr_t wparam, intptr_t lparam) = 0;
    // The map command window exists (polled waits only wait while it does).
    virtual bool hasSubWindow() const = 0;
    // The map command thread's screen refresh (1219 through that thread);
    // nothing without one.
    virtual void refreshSubWindow() {}
    // How these screens release the document's scroll slot once they have
    // scrolled (the turn thread hands it over when it starts); screens that
    // keep no such hook leave the thread's scroll wait to run out.
    virtual void setScrollRelease(std::function<void()>) {}
    // A scenario occurrence for the screen's event manager (called on the
    // reporting thread); nothing by default.
    virtual void trigger(int occurrence, int a, int b, int c, int d)
    {
        (void)occurrence, (void)a, (void)b, (void)c, (void)d;
    }
    // The hex command dialog for an action the turn thread ran (called on
    // the turn thread, before the action changes the hex); nothing by default.
    virtual void showHexCommand(int command, int code, int troop, int col, int row)
    {
        (void)command, (void)code, (void)troop, (void)col, (void)row;
    }
};

// The rules' screen link over the turn thread's screens: a request goes out
// as a send with the parameter in wparam and the answer event in lparam; a
// notification is a send; a scenario occurrence goes to the screens' trigger.
class TurnScreenLink : public ScreenLink
{
public:
    explicit TurnScreenLink(TurnScreens& screens) : screens_(screens) {}
    bool hasSubWindow() const override { return screens_.hasSubWindow(); }
    void sendRequest(int number, intptr_t param, zqCEvent& answer) override;
    void notify(int number, int p1, int p2) override { screens_.send(uint32_t(number), p1, p2); }
    void trigger(int occurrence, int a, int b, int c, int d) override { screens_.trigger(occurrence, a, b, c, d); }
    void showHexCommand(int command, int code, int troop, int col, int row) override
    {
        screens_.showHexCommand(command, code, troop, col, row);
    }

private:
    TurnScreens& screens_;
};

// Starts the map command thread (the engine window's startMapThread) with
// the event that thread signals once it has initialised; false when there is
// no map command thread to start. The map window's owner provides it.
using MapThreadStart = std::function<bool(zqCEvent& ready)>;

// Names the calling thread in the screens' log ("main" unless set).
void SetTurnThreadName(const char* name);
const char* TurnThreadName();

// Does the message carry an answer event, and in which word (1 wparam, 2 lparam, 0 none)?
int EventWordOf(uint32_t msg);

// Screens for headless runs: messages are queued and run on the thread that
// calls pump (the main thread). Every request that carries an event is
// answered (1 where the answer approves), except muted ones.
class StubScreens : public TurnScreens
{
public:
    struct Entry
    {
        uint32_t msg;
        intptr_t wparam, lparam;
        std::string from;  // the sending thread
        std::string ranOn; // the thread that ran it
    };

    void post(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    void send(uint32_t msg, intptr_t wparam, intptr_t lparam) override;
    bool hasSubWindow() const override { return subWindow.load(); }

    // Runs queued messages for up to ms milliseconds (returns after the first
    // batch once something ran). The number run.
    int pump(int ms);
    // No more sends wait: a pending or later send returns at once.
    void close();
    void mute(uint32_t msg) { muted_.insert(msg); }
    // Run on 1222 and 1179, on the pumping thread.
    void setScrollRelease(std::function<void()> release) override;

    // Called on the pumping thread for each message after it was answered.
    std::function<void(const Entry&)> onMessage;

    std::atomic<bool> subWindow{true};

    std::vector<Entry> log() const;
    // The log as "from msg" lines, only for the given messages (all when empty).
    std::string text(const std::set<uint32_t>& only = {}) const;

private:
    struct Queued
    {
        Entry e;
        bool isSend = false;
        std::shared_ptr<bool> done;
    };
    void run(Queued& q);
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Queued> queue_;
    std::vector<Entry> log_;
    std::set<uint32_t> muted_;
    std::function<void()> releaseScroll_;
    bool closed_ = false;
};

} // namespace ov::rules
