// The main thread's side of a running game: starting the turn thread,
// the stop request and the retry of the stop, and the shutdown that never
// deletes the thread object while its body runs.
#pragma once

#include "rules/turn/game_main_thread.h"

#include <functional>
#include <memory>

namespace ov::rules {

class TurnGame
{
public:
    // pump runs the main thread's queued messages for up to ms milliseconds.
    TurnGame(KVORDocument& doc, TurnScreens& screens, std::function<void(int ms)> pump);
    ~TurnGame();
    TurnGame(const TurnGame&) = delete;
    TurnGame& operator=(const TurnGame&) = delete;

    // Prepares the document for play (StartGameDocument), makes the turn
    // thread when the document has none, points the document at it and
    // starts it. False when a thread exists already.
    bool startGame(int passSleepMs = 10);
    // Called with the new turn thread before it starts (think hook, game-end
    // hook, map thread start).
    void setThreadSetup(std::function<void(KVORGameMainThread&)> setup) { setup_ = std::move(setup); }
    // The stop request (message 1129): raises the thread's stop and releases
    // its waits. True once the thread has ended and is gone; false while it
    // still runs (the caller asks again later, as message 1149 does).
    bool stopGame();
    // Stops the game and keeps dispatching the main thread's queue until the
    // thread's body has ended; then deletes the thread object.
    void shutdown();
    KVORGameMainThread* thread() const { return thread_.get(); }

private:
    void release();
    KVORDocument& doc_;
    TurnScreens& screens_;
    std::function<void(int)> pump_;
    std::function<void(KVORGameMainThread&)> setup_;
    std::unique_ptr<KVORGameMainThread> thread_;
};

} // namespace ov::rules
