// Named threads: restart waits for the name's previous thread, release lets
// it run on, names are case-sensitive, and a thread being restarted may
// itself use the registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine/core/named_thread.h"

using namespace ov::core;

namespace {

using namespace std::chrono_literals;

// A thread body that blocks until its gate opens, then records its end.
struct Gate
{
    std::promise<void> open;
    std::shared_future<void> opened{open.get_future().share()};
    std::atomic<bool> ended{false};
    static void Run(void* arg)
    {
        auto* g = static_cast<Gate*>(arg);
        g->opened.wait();
        g->ended = true;
    }
};

// Records whether the gate's thread had ended when this one started.
struct After
{
    Gate* first;
    std::promise<bool> firstHadEnded;
    static void Run(void* arg)
    {
        auto* a = static_cast<After*>(arg);
        a->firstHadEnded.set_value(a->first->ended.load());
    }
};

// Runs StartNamedThread on a thread of its own, so the test can see whether
// the call is still waiting.
struct Restarter
{
    std::promise<void> returned;
    std::future<void> done{returned.get_future()};
    std::thread thread;
    Restarter(NamedThreadProc proc, const char* name, void* arg)
        : thread([this, proc, name, arg] {
              StartNamedThread(proc, name, arg);
              returned.set_value();
          })
    {
    }
    ~Restarter() { thread.join(); }
};

TEST(NamedThread, RestartWaitsForThePreviousThreadOfTheName)
{
    Gate first;
    After second{&first, {}};
    auto result = second.firstHadEnded.get_future();
    StartNamedThread(&Gate::Run, "restart-test", &first);
    {
        Restarter restart(&After::Run, "restart-test", &second);
        // Blocked while the first thread waits at its gate, released when it ends.
        EXPECT_EQ(restart.done.wait_for(100ms), std::future_status::timeout);
        first.open.set_value();
        EXPECT_EQ(restart.done.wait_for(10s), std::future_status::ready);
    }
    EXPECT_TRUE(result.get());
    ReleaseNamedThread("restart-test");
}

TEST(NamedThread, ReleasedAndCaseDifferentNamesDoNotWait)
{
    for (const char* secondName : {"release-test", "RELEASE-test"}) {
        Gate first;
        Gate second;
        StartNamedThread(&Gate::Run, "release-test", &first);
        if (secondName[0] == 'r')
            ReleaseNamedThread("release-test");
        // Must start at once although the first thread still blocks.
        StartNamedThread(&Gate::Run, secondName, &second);
        second.open.set_value();
        for (int i = 0; i < 5000 && !second.ended; ++i)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(second.ended.load()) << secondName;
        EXPECT_FALSE(first.ended.load());
        first.open.set_value();
        ReleaseNamedThread("release-test");
        ReleaseNamedThread("RELEASE-test");
        for (int i = 0; i < 5000 && !first.ended; ++i)
            std::this_thread::sleep_for(1ms);
    }
    ReleaseNamedThread("never-started"); // ignored
}

// The thread being restarted releases its own name while the restart waits
// for it; holding the registry across that wait would deadlock.
std::promise<void> g_releaseNow;
std::atomic<bool> g_selfReleased{false};
void ReleaseSelf(void*)
{
    g_releaseNow.get_future().wait();
    ReleaseNamedThread("self-release");
    g_selfReleased = true;
}

std::promise<void> g_restartedRan;
void MarkRan(void*)
{
    g_restartedRan.set_value();
}

TEST(NamedThread, ThreadBeingRestartedMayUseTheRegistry)
{
    StartNamedThread(&ReleaseSelf, "self-release", nullptr);
    auto ran = g_restartedRan.get_future();
    {
        Restarter restart(&MarkRan, "self-release", nullptr);
        EXPECT_EQ(restart.done.wait_for(100ms), std::future_status::timeout);
        g_releaseNow.set_value(); // the restart is waiting now
        EXPECT_EQ(ran.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(restart.done.wait_for(10s), std::future_status::ready);
    }
    EXPECT_TRUE(g_selfReleased.load());
    ReleaseNamedThread("self-release");
}

// A thread that restarts its own name does not wait for itself.
std::promise<void> g_innerRan;
void Inner(void*)
{
    g_innerRan.set_value();
}
void RestartOwnName(void*)
{
    StartNamedThread(&Inner, "own-name", nullptr);
}

TEST(NamedThread, RestartingOwnNameDoesNotDeadlock)
{
    auto ran = g_innerRan.get_future();
    StartNamedThread(&RestartOwnName, "own-name", nullptr);
    EXPECT_EQ(ran.wait_for(10s), std::future_status::ready);
    ReleaseNamedThread("own-name");
}

} // namespace
