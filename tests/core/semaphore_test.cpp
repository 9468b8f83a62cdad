// NamedSemaphore: binary, ownerless, independent per instance, and absent
// (letting everyone through) before construction, after destruction and
// when the system refuses the semaphore.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "engine/core/named_semaphore.h"
#include "host/kernel/kernel.h"

namespace {

TEST(NamedSemaphore, ExtraUnlocksLeaveOneCount)
{
    NamedSemaphore s("twice");
    s.Lock();
    s.Unlock();
    s.Unlock(); // refused by the maximum count of 1
    s.Lock();   // takes the only count
    std::atomic<bool> entered{false};
    std::thread other([&] {
        s.Lock();
        entered = true;
        s.Unlock();
    });
    // The other thread can only enter once this one unlocks: a second count
    // would have let it in already, and the assertion below would race.
    for (int i = 0; i < 100 && !entered; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load());
    s.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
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
