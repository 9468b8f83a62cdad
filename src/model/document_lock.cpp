#include "model/document_lock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace ov::model {

namespace {

// A plain recursive mutex taken by polling: the timed locks go through calls
// the thread checker does not see.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex m;
    return m;
}

// Holds this thread has (tDepth), and outer holds that let go for a wait and
// did not get the lock back because their thread gave up (tLostHolds).
thread_local int tDepth = 0;
thread_local int tLostHolds = 0;
thread_local const std::atomic<uint8_t>* tStopFlag = nullptr;
std::atomic<void (*)()> gPump{nullptr};
std::atomic<std::thread::id> gPumpThread{};

bool StopRequested()
{
    return tStopFlag && tStopFlag->load() != 0;
}

// Threads waiting for the lock, and how often it was taken: a thread that
// comes back for the lock while others wait lets one of them go first, so
// a frame loop or a step loop never starves the other side.
std::atomic<int> gWaiters{0};
std::atomic<unsigned> gTaken{0};

void LetAWaiterGoFirst()
{
    if (tDepth > 0 || gWaiters.load() == 0)
        return;
    const unsigned before = gTaken.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (gWaiters.load() > 0 && gTaken.load() == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Takes the lock once; false when `giveUp` asked to stop first.
bool TakeOnce(const std::function<bool()>& giveUp)
{
    LetAWaiterGoFirst();
    if (Lock().try_lock()) {
        gTaken.fetch_add(1);
        return true;
    }
    gWaiters.fetch_add(1);
    for (int attempt = 0;; ++attempt) {
        if (attempt < 8)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (Lock().try_lock()) {
            gWaiters.fetch_sub(1);
            gTaken.fetch_add(1);
            return true;
        }
        if (giveUp ? giveUp() : StopRequested()) {
            gWaiters.fetch_sub(1);
            return false;
        }
        if (void (*pump)() = gPump.load(); pump && gPumpThread.load() == std::this_thread::get_id())
            pump();
    }
}

} // namespace

DocumentHold::DocumentHold() : DocumentHold(std::function<bool()>{}) {}

DocumentHold::DocumentHold(const std::function<bool()>& giveUp)
{
    owned_ = TakeOnce(giveUp);
    if (owned_)
        ++tDepth;
}

DocumentHold::~DocumentHold()
{
    if (!owned_)
        return;
    // Holds end in the reverse order of their start: the inner ones own the
    // lock, the outer ones may have lost it in a wait.
    if (tDepth > 0) {
        --tDepth;
        Lock().unlock();
    } else if (tLostHolds > 0) {
        --tLostHolds;
    }
}

DocumentUnheld::DocumentUnheld() : DocumentUnheld(std::function<bool()>{}) {}

DocumentUnheld::DocumentUnheld(const std::function<bool()>& giveUp) : giveUp_(giveUp)
{
    released_ = tDepth;
    for (int i = 0; i < released_; ++i)
        Lock().unlock();
    tDepth = 0;
}

DocumentUnheld::~DocumentUnheld()
{
    // All or nothing: a thread that gives up goes on without the lock, and
    // the holds it had let go of no longer own it.
    if (released_ == 0 || !TakeOnce(giveUp_)) {
        if (released_ > 0)
            tLostHolds += released_;
        return;
    }
    for (int i = 1; i < released_; ++i)
        Lock().lock();
    tDepth = released_;
}

int DocumentHoldDepth()
{
    return tDepth;
}

void SetDocumentWaitPump(void (*pump)())
{
    gPumpThread.store(std::this_thread::get_id());
    gPump.store(pump);
}

void SetThreadStopFlag(const std::atomic<uint8_t>* flag)
{
    tStopFlag = flag;
}

} // namespace ov::model
