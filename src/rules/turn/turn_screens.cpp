// The stub screens: a queue run by the pumping thread.
#include "rules/turn/turn_screens.h"

#include <chrono>
#include <cstdio>

namespace ov::rules {

namespace {
// Carries messages from the turn thread to the thread that calls pump, and answers them when no
// real screens exist. post and send fill one queue under one lock; pump empties it in order, run
// signals the answer event, and each sender waits for its own done flag. One condition variable
// wakes both sides. The name kept here is per thread and labels who sent and who ran each logged
// message.
thread_local const char* tsThreadName = "main";
} // namespace

void SetTurnThreadName(const char* name)
{
    // The pointer is kept, not the text, so the string must outlive its use; a literal does.
    tsThreadName = name ? name : "main";
}

const char* TurnThreadName()
{
    return tsThreadName;
}

int EventWordOf(uint32_t msg)
{
    switch (msg) {
    case MSG_ORDER_ENDED:
    case REQ_SCREEN_REFRESH:
        return 1;
    case MSG_SUPPLY_DIALOG:
    case MSG_RESUPPLY_DIALOG:
    case MSG_TROOP_LIST:
    case REQ_LIST:
    case REQ_FORECAST:
    case REQ_GAME_OVER_OPEN:
    case REQ_GAME_OVER:
    case REQ_BATTLE_3D:
    case REQ_WARNING:
    case REQ_SYSTEM_MESSAGE:
    case REQ_PHASE_START:
    case REQ_PRODUCTION:
    case REQ_SYNC:
    case MSG_INCOME:
    case MSG_LEVEL_CHANGE:
    case REQ_SPOILS:
    case REQ_SPOILS_COMPUTER:
    case REQ_PLACE: // the map command thread's, answered when the formation window closes
        return 2;
    default:
        return 0;
    }
}

void TurnScreenLink::sendRequest(int number, intptr_t param, zqCEvent& answer)
{
    screens_.send(uint32_t(number), param, intptr_t(reinterpret_cast<uintptr_t>(&answer)));
}

void StubScreens::post(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back({{msg, wparam, lparam, TurnThreadName(), ""}, false, {}});
    changed_.notify_all();
}

void StubScreens::send(uint32_t msg, intptr_t wparam, intptr_t lparam)
{
    std::unique_lock<std::mutex> g(lock_);
    if (closed_)
        return;
    // Sender and queue entry share the flag, so pump can still set it after close has let the
    // sender go.
    auto done = std::make_shared<bool>(false);
    queue_.push_back({{msg, wparam, lparam, TurnThreadName(), ""}, true, done});
    changed_.notify_all();
    // changed_ is also notified for other messages, so the wait goes by this message's own flag.
    changed_.wait(g, [&] { return *done || closed_; });
}

void StubScreens::setScrollRelease(std::function<void()> release)
{
    std::lock_guard<std::mutex> g(lock_);
    releaseScroll_ = std::move(release);
}

void StubScreens::close()
{
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
    changed_.notify_all();
}

// pump calls this with lock_ held, so the scroll release must not post, send or read the log.
void StubScreens::run(Queued& q)
{
    q.e.ranOn = TurnThreadName();
    int word = EventWordOf(q.e.msg);
    if (word != 0 && !muted_.count(q.e.msg)) {
        auto* ev = reinterpret_cast<zqCEvent*>(word == 1 ? q.e.wparam : q.e.lparam);
        if (ev) {
            if (q.e.msg == MSG_RESUPPLY_DIALOG || q.e.msg == REQ_FORECAST)
                ev->setAnswer(1);
            // The answer is in place before the signal wakes the waiting thread.
            ev->signal();
        }
    }
    // The map view has scrolled (or was asked to give up): the scroll slot goes.
    if ((q.e.msg == MSG_SHOW_HEX || q.e.msg == MSG_MAP_REFRESH) && releaseScroll_)
        releaseScroll_();
}

int StubScreens::pump(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int count = 0;
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        while (!queue_.empty()) {
            Queued q = queue_.front();
            queue_.pop_front();
            // Muted requests are logged but never answered; the event is left alone.
            run(q);
            log_.push_back(q.e);
            if (onMessage) {
                // Unlocked so that the handler can post or read the log without blocking on lock_.
                g.unlock();
                onMessage(q.e);
                g.lock();
            }
            if (q.isSend && q.done) {
                *q.done = true;
                changed_.notify_all();
            }
            ++count;
        }
        if (count > 0)
            return count;
        // A message queued just as the time runs out is still run: a timeout ends the pump only
        // with an empty queue.
        if (changed_.wait_until(g, until) == std::cv_status::timeout && queue_.empty())
            return count;
    }
}

std::vector<StubScreens::Entry> StubScreens::log() const
{
    std::lock_guard<std::mutex> g(lock_);
    return log_;
}

std::string StubScreens::text(const std::set<uint32_t>& only) const
{
    std::string out;
    for (const Entry& e : log()) {
        if (!only.empty() && !only.count(e.msg))
            continue;
        out += e.from + " " + std::to_string(e.msg) + "\n";
    }
    return out;
}

} // namespace ov::rules
