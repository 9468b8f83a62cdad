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

#include "engine/core/p_mem.h"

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

} // namespace
