// Starting and stopping the turn thread from the main thread.
#include "rules/turn/turn_game.h"

#include "model/game_document.h"
#include "rules/turn/game_start.h"

namespace ov::rules {

// Runs the turn thread's life from the main thread. startGame prepares the document before the
// thread object exists, stopGame raises the stop and reports whether the body has ended, and
// release drops the document's pointer before deleting the thread.
TurnGame::TurnGame(KVORDocument& doc, TurnScreens& screens, std::function<void(int)> pump)
    : doc_(doc), screens_(screens), pump_(std::move(pump))
{
}

TurnGame::~TurnGame()
{
    shutdown();
}

bool TurnGame::startGame(int passSleepMs)
{
    if (thread_)
        return false;
    StartGameDocument(doc_);
    thread_ = std::make_unique<KVORGameMainThread>(doc_, screens_);
    thread_->setPassSleep(passSleepMs);
    if (setup_)
        setup_(*thread_);
    // Registered before start, so the thread's body finds the document already pointing at it.
    doc_.turn().setTurnThread(thread_.get());
    if (!thread_->start("KVORGameMainThread", 0)) {
        release();
        return false;
    }
    return true;
}

void TurnGame::release()
{
    if (doc_.turn().getTurnThread() == thread_.get())
        doc_.turn().setTurnThread(nullptr);
    thread_.reset();
}

bool TurnGame::stopGame()
{
    if (!thread_)
        return true;
    doc_.turn().stopTurnThread();
    if (!thread_->isFinished())
        return false;
    release();
    return true;
}

void TurnGame::shutdown()
{
    if (!thread_)
        return;
    // The turn thread may be waiting in a send, so queued messages are pumped between the tries.
    while (!stopGame()) {
        if (pump_)
            pump_(20);
    }
    if (pump_)
        pump_(0);
}

} // namespace ov::rules
