// A process that fills the program's heap ends with "out of memory" and a
// non-zero exit code instead of hanging: the C-style calls answer null, a
// caught std::bad_alloc leaves the heap usable, and an uncaught one ends the
// process. Each case runs in a child process (gtest's death tests); an alarm
// there is the watchdog, so a hang fails the test instead of stalling it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include <vector>

#include "engine/core/named_thread.h"
#include "engine/core/p_mem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace ov::core;

namespace {

constexpr unsigned WATCHDOG_SECONDS = 60;
constexpr size_t BLOCK = size_t(64) << 20;

// Exits with `code` when `ok` is false: the parent sees the wrong code.
void Require(bool ok, int code)
{
    if (!ok)
        std::_Exit(code);
}

#if P_MEM_OPERATOR_NEW
[[noreturn]] void FillTheHeap()
{
    alarm(WATCHDOG_SECONDS);
    // The C-style front answers null for what cannot fit (and prints the
    // heap's dump on the way), and the heap serves again afterwards.
    Require(p_mem_alloc(16, size_t(600) << 20) == nullptr, 10);
    void* small = p_mem_alloc(16, 100);
    Require(small != nullptr, 11);
    p_mem_free(small);
    // A bad_alloc that is caught leaves the heap unlocked and usable.
    bool thrown = false;
    try {
        ::operator delete(::operator new(size_t(1) << 31));
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    Require(thrown, 12);
    auto* kept = new std::vector<int>(1000);
    Require(kept->size() == 1000, 13);
    // Blocks of 64 MiB (never touched, so little of it becomes resident)
    // until the heap is full: the last one is not caught.
    for (;;) {
        char* block = new char[BLOCK];
        asm volatile("" : : "r"(block) : "memory");
    }
}

// The death test catches what its statement throws; the program does not.
// An exception leaving a noexcept function reaches std::terminate as one
// leaving main would.
[[noreturn]] void FillTheHeapUncaught() noexcept
{
    FillTheHeap();
}

TEST(HeapExhaustionDeathTest, FullHeapEndsTheProcessWithOutOfMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FillTheHeapUncaught(), testing::ExitedWithCode(P_MEM_EXIT_OUT_OF_MEMORY), "mem: error: out of memory");
}
#endif

// The C-style front alone (every build, the thread checker's included,
// where operator new is not the arena's): null for what cannot fit, and no
// hang on the failure path.
TEST(HeapExhaustionDeathTest, CStyleCallsAnswerNullWhenTheHeapIsFull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(WATCHDOG_SECONDS);
            std::vector<void*> blocks;
            blocks.reserve(64);
            for (int i = 0; i < 64; ++i) {
                void* p = p_mem_alloc(16, BLOCK);
                if (!p)
                    break;
                blocks.push_back(p);
            }
            Require(!blocks.empty() && blocks.size() < 64, 20);
            Require(p_mem_new(0, BLOCK) == nullptr, 21);
            p_mem_free(blocks.back());
            Require(p_mem_alloc(0, BLOCK) != nullptr, 22);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "maxFree=");
}

// A process short of address space (ulimit -v): the sanitizers reserve far
// more than any such limit by themselves, so only the plain build runs these.
#if P_MEM_OPERATOR_NEW && !P_MEM_POISONS

// Limits the address space to what the process maps now plus `extra` bytes.
void LimitAddressSpace(size_t extra)
{
    size_t kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmSize: %zu kB", &kib) == 1)
                break;
        std::fclose(f);
    }
    Require(kib > 0, 30);
    const rlimit limit{kib * 1024 + extra, kib * 1024 + extra};
    Require(setrlimit(RLIMIT_AS, &limit) == 0, 31);
}

void Idle(void*) {}

[[noreturn]] void StartAgainUnderTheLimit()
{
    alarm(WATCHDOG_SECONDS);
    const rlimit limit{size_t(256) << 20, size_t(256) << 20};
    Require(setrlimit(RLIMIT_AS, &limit) == 0, 40);
    execl("/proc/self/exe", "again", "--gtest_filter=-*", static_cast<char*>(nullptr));
    std::_Exit(41);
}

[[noreturn]] void StartANamedThreadWithoutRoom()
{
    alarm(WATCHDOG_SECONDS);
    LimitAddressSpace(size_t(256) << 10);
    StartNamedThread(Idle, "palvexload", nullptr);
    std::_Exit(50);
}

__attribute__((noinline)) [[noreturn]] void StartAPlainThreadWithoutRoom()
{
    alarm(WATCHDOG_SECONDS);
    LimitAddressSpace(size_t(256) << 10);
    std::thread t(Idle, nullptr);
    t.join();
    std::_Exit(51);
}

// Uncaught, as a thread started without a check in the program would be. The
// thread is started one call further in: a noexcept function that has
// objects to destroy itself may end in std::terminate with no exception
// current, which tells the handler nothing.
[[noreturn]] void StartAPlainThreadUncaught() noexcept
{
    StartAPlainThreadWithoutRoom();
}

// Under a limit below the heap's 512 MiB the heap cannot be reserved, and the
// first allocation fails during static initialisation, before main: one line
// and exit code 1, not an abort. The program is this one, started again.
TEST(HeapExhaustionDeathTest, NoRoomForTheHeapEndsTheStartWithOneLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAgainUnderTheLimit(), testing::ExitedWithCode(P_MEM_EXIT_OUT_OF_MEMORY),
                "^mem: error: out of memory: the 512 MiB heap cannot be reserved \\(Cannot allocate memory\\)\n$");
}

// No room for a thread's stack: a named thread ends the process with one line
// naming it, and a plain std::thread nobody checks with one line too.
TEST(HeapExhaustionDeathTest, AThreadThatCannotStartEndsTheProcessWithOneLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartANamedThreadWithoutRoom(), testing::ExitedWithCode(EXIT_CODE_NO_THREAD),
                "thread: error: cannot start the thread \"palvexload\"");
    EXPECT_EXIT(StartAPlainThreadUncaught(), testing::ExitedWithCode(P_MEM_EXIT_OUT_OF_MEMORY),
                "mem: error: out of memory: cannot start a thread");
}
#endif

} // namespace
