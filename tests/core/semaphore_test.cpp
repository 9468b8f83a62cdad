// NamedSemaphore: binary, ownerless, independent per instance, and absent
// (letting everyone through) before construction, after destruction and
// when the system refuses the semaphore.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <new>
#include <thread>

#include "engine/core/named_semaphore.h"
#include "host/kernel/kernel.h"

using namespace ov::core;
using namespace ov::host;

namespace {

using namespace std::chrono_literals;

TEST(NamedSemaphore, ExtraUnlocksLeaveOneCount)
{
    NamedSemaphore s("twice");
    s.Lock();
    s.Unlock();
    s.Unlock(); // refused by the maximum count of 1
    s.Lock();   // takes the only count
    std::promise<void> started, entered;
    std::thread other([&] {
        started.set_value();
        s.Lock();
        entered.set_value();
        s.Unlock();
    });
    started.get_future().wait();
    // A second count would let the other thread in at once: it must still
    // be blocked after a timed wait, and get in as soon as this one unlocks.
    auto in = entered.get_future();
    EXPECT_EQ(in.wait_for(100ms), std::future_status::timeout);
    s.Unlock();
    EXPECT_EQ(in.wait_for(10s), std::future_status::ready);
    other.join();
}

TEST(NamedSemaphore, EqualLabelsAreTwoLocks)
{
    NamedSemaphore a("same");
    NamedSemaphore b("same");
    a.Lock();
    b.Lock(); // would block for ever if the label joined them
    b.Unlock();
    a.Unlock();
    EXPECT_STREQ(a.Label(), "same");
}

TEST(NamedSemaphore, AnyThreadMayUnlock)
{
    NamedSemaphore s("handover");
    s.Lock();
    std::thread([&] { s.Unlock(); }).join();
    s.Lock(); // free again
    s.Unlock();
}

TEST(NamedSemaphore, AbsentLocksLetEveryoneThrough)
{
    // The system refuses the semaphore.
    HostKernelFailCreation(true);
    NamedSemaphore failed("nohandle");
    HostKernelFailCreation(false);
    EXPECT_FALSE(failed.IsValid());
    failed.Lock();
    failed.Lock();
    failed.Unlock();

    // Zero storage, as a static before its constructor runs, and the same
    // storage after the destructor.
    alignas(NamedSemaphore) unsigned char storage[sizeof(NamedSemaphore)];
    std::memset(storage, 0, sizeof storage);
    auto* s = std::launder(reinterpret_cast<NamedSemaphore*>(storage));
    s->Lock();
    s->Lock();
    s->Unlock();
    new (storage) NamedSemaphore("static");
    EXPECT_TRUE(s->IsValid());
    s->Lock();
    s->~NamedSemaphore();
    s->Lock(); // still held when it was destroyed, yet passes
    s->Unlock();
}

} // namespace
