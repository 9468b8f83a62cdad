// The map layers' read-write lock between threads.
#include "model/map_layers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ov::model;

namespace {

// Two writers and two readers on one lock: a reader that holds the lock never
// sees a writer's pair half written, and the writers never interleave (the
// sanitizer stages also see any overlap as a race on the plain pair).
TEST(LayerLock, WritersExcludeEachOtherAndTheReaders)
{
    LayerLock lock;
    int first = 0, second = 0;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    auto reader = [&] {
        while (!done.load()) {
            {
                LayerReadGuard g(lock);
                if (first != second)
                    ++torn;
                ++reads;
            }
            std::this_thread::yield();
        }
    };
    auto writer = [&](int base) {
        for (int i = 0; i < 2000; ++i) {
            LayerWriteGuard g(lock);
            first = base + i;
            std::this_thread::yield();
            second = base + i;
        }
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back(reader);
    std::thread w1(writer, 0), w2(writer, 100000);
    w1.join();
    w2.join();
    done = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

// The writing thread reads its own work without the lock; other threads and
// nested reads take it while no writer is in.
TEST(LayerLock, OwnReadsGoThroughAndReadsNest)
{
    LayerLock lock;
    {
        LayerWriteGuard g(lock);
        EXPECT_FALSE(lock.lockRead());
    }
    ASSERT_TRUE(lock.lockRead());
    ASSERT_TRUE(lock.lockRead());
    lock.unlockRead();
    lock.unlockRead();
    bool taken = false;
    std::thread other([&] {
        taken = lock.lockRead();
        if (taken)
            lock.unlockRead();
    });
    other.join();
    EXPECT_TRUE(taken);
    LayerWriteGuard g(lock); // every reader left: the writer enters
}

} // namespace
