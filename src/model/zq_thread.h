// zqCThread: the engine's thread object. A subclass supplies run(), polls the
// stop request in its loop and returns when it is set; the object signals
// its finished event when run() has returned.
//
// The object owns its system thread: its destructor asks the body to stop
// and joins it, so the object is never freed while its body runs. A subclass
// whose run() uses its own members calls stopAndJoin() first thing in its
// destructor (before those members go). detach() hands the object to its own
// thread, which deletes it when the body ends (at once when it has ended).
#pragma once

#include "model/document_event.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace ov::model {

class zqCThread : public TurnThreadFlags
{
public:
    zqCThread();
    virtual ~zqCThread();
    zqCThread(const zqCThread&) = delete;
    zqCThread& operator=(const zqCThread&) = delete;

    // The thread body; returns when the stop request is set.
    virtual void run() = 0;

    // Starts the body on a new thread (priority is not used). False when it runs already.
    bool start(const char* name, int priority);
    // True when not running or when the body finished within ms milliseconds.
    bool stop(int milliseconds);
    // Stop request set, then waits for the body to end (not from the body itself).
    void stopAndJoin();
    // Stop request set; the object deletes itself once the body has ended.
    // The caller must not touch the object afterwards.
    void detach();

    bool isRunning() const { return running_.load() != 0; }
    bool isFinished() const { return finished.load() != 0; }
    bool isStopRequested() const { return stopRequest.load() != 0; }
    const char* name() const { return name_; }
    zqCEvent* finishedEvent() const { return finishedEvent_.get(); }

private:
    static void threadProc(zqCThread* self);

    const char* name_ = nullptr;
    std::unique_ptr<zqCEvent> finishedEvent_;
    std::atomic<uint8_t> deleteWhenFinished_{0};
    std::atomic<uint8_t> running_{0};
    std::mutex lock_;
    std::thread thread_;
};

} // namespace ov::model
