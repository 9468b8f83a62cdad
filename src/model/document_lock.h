// One lock for the game document, which has none of its own.
//
// The turn thread holds it for each step of the game, the map command thread
// for each message it handles, and the main thread for each frame while a
// screen draws from the document. The rule that keeps it free of deadlocks:
// a thread lets go of the lock for any wait on another thread
// (DocumentUnheld), and takes it again after the wait. Threads that can be
// stopped take it with a give-up test, so a stopping thread never blocks the
// one that joins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ov::model {

// Holds the document lock for its life, unless `giveUp` answers true while
// waiting for it (owns() tells). Holds nest on one thread.
class DocumentHold
{
public:
    DocumentHold();
    explicit DocumentHold(const std::function<bool()>& giveUp);
    ~DocumentHold();
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

    bool owns() const { return owned_; }

private:
    bool owned_ = false;
};

// Lets go of every hold this thread has on the document for its life and
// takes them back at its end (with the same give-up test, when given).
class DocumentUnheld
{
public:
    DocumentUnheld();
    explicit DocumentUnheld(const std::function<bool()>& giveUp);
    ~DocumentUnheld();
    DocumentUnheld(const DocumentUnheld&) = delete;
    DocumentUnheld& operator=(const DocumentUnheld&) = delete;

private:
    int released_ = 0;
    std::function<bool()> giveUp_;
};

// How many holds this thread has on the document.
int DocumentHoldDepth();

// Called between attempts while the thread that sets it waits for the lock:
// it answers the other threads' sends, one of which may be what the holder
// waits for. Other threads never call it. Empty by default.
void SetDocumentWaitPump(void (*pump)());

// The stop request of the engine thread running on this thread: a hold
// taken without a give-up test gives up once it is set (null: never).
void SetThreadStopFlag(const std::atomic<uint8_t>* flag);

} // namespace ov::model
