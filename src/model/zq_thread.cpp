// zqCThread.
#include "model/zq_thread.h"

#include "model/document_lock.h"

#include "engine/core/c_rand.h"
#include "host/base/log.h"
#include "model/game_document.h"

#include <chrono>

using namespace ov::core;

namespace ov::model {

namespace {
// Serialises the seeding of each new thread's generator.
std::mutex g_seedLock;
} // namespace

zqCThread::zqCThread() : finishedEvent_(std::make_unique<zqCEvent>()) {}

zqCThread::~zqCThread()
{
    stopAndJoin();
}

void zqCThread::stopAndJoin()
{
    stopRequest.store(1);
    if (thread_.joinable()) {
        // A thread cannot join itself, and threadProc may run this destructor through its own
        // delete.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach(); // deleted by its own body's end: nothing left to wait for
        else
            thread_.join();
    }
}

bool zqCThread::start(const char* name, int /*priority*/)
{
    std::lock_guard<std::mutex> g(lock_);
    // running_ stays 1 after the body ends, so finished is what permits a restart.
    if (running_.load() && !finished.load())
        return false;
    // A finished thread stays joinable, and assigning over it would terminate the program. Joining
    // under lock_ cannot deadlock, because the body set finished inside that lock and needs it no
    // more.
    if (thread_.joinable())
        thread_.join();
    name_ = name;
    finished.store(0);
    stopRequest.store(0);
    running_.store(1);
    thread_ = std::thread(threadProc, this);
    return true;
}

bool zqCThread::stop(int milliseconds)
{
    if (!running_.load())
        return true;
    stopRequest.store(1);
    if (finished.load())
        return true;
    if (!finishedEvent_)
        return true;
    // A wait that answers 258 still counts as stopped if the body finished in the meantime.
    return finishedEvent_->wait(milliseconds) != 258 || finished.load() != 0;
}

void zqCThread::detach()
{
    bool deleteNow = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        stopRequest.store(1);
        deleteWhenFinished_.store(1);
        // Decided under the lock threadProc holds while it sets finished and reads
        // deleteWhenFinished_, so only one side deletes the object.
        deleteNow = !running_.load() || finished.load();
    }
    if (deleteNow)
        delete this; // joins a finished body, if any
}

void zqCThread::threadProc(zqCThread* self)
{
    {
        std::lock_guard<std::mutex> g(g_seedLock);
        ov::core::CSrandClock(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    SetThreadStopFlag(&self->stopRequest);
    self->run();
    // The flag lives inside this object, so the pointer is dropped before a possible delete.
    SetThreadStopFlag(nullptr);
    bool deleteNow;
    {
        std::lock_guard<std::mutex> g(self->lock_);
        self->finished.store(1);
        if (self->finishedEvent_)
            self->finishedEvent_->signal();
        // Copied to a local so the guard releases lock_ before delete destroys that mutex.
        deleteNow = self->deleteWhenFinished_.load() != 0;
    }
    if (deleteNow)
        delete self;
}

} // namespace ov::model
