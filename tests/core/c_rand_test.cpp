// The C-library-style generator: pinned sequence, range, per-thread state.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/c_rand.h"

using namespace ov::core;

namespace {

TEST(CRand, PinnedSequencePerThread)
{
    ov::core::CSrand(1);
    for (int v : {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419})
        EXPECT_EQ(ov::core::CRand(), v);
    ov::core::CSrand(12345);
    const int a = ov::core::CRand();
    ov::core::CSrand(12345);
    EXPECT_EQ(ov::core::CRand(), a);
    // A new thread starts from seed 1 whatever this thread did.
    int first = 0;
    // The join comes before first is read, so the write is finished. This thread stands one draw
    // past seed 12345, so getting seed 1's first number shows that the state is not shared.
    std::thread([&] { first = ov::core::CRand(); }).join();
    EXPECT_EQ(first, 16838);
    ov::core::CSrand(0xFFFFFFFFu);
    for (int i = 0; i < 5000; ++i) {
        const int v = ov::core::CRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, ov::core::C_RAND_MAX);
    }
}

// The OSTREVAN_SEED knob's text: a plain decimal number that fits 32 bits.
TEST(CRand, FixedSeedText)
{
    struct Case
    {
        const char* text;
        bool ok;
        unsigned seed;
    };
    // 4294967295 is the largest 32-bit value, and the next number up is refused, not wrapped to 0.
    // Leading zeros stay decimal, while signs, blanks and trailing letters refuse the whole text.
    const Case cases[] = {{"1", true, 1},           {"0", true, 0},        {"4294967295", true, 4294967295u},
                          {"007", true, 7},         {nullptr, false, 0},   {"", false, 0},
                          {"4294967296", false, 0}, {"-1", false, 0},      {"+1", false, 0},
                          {" 1", false, 0},         {"1 ", false, 0},      {"12x", false, 0},
                          {"99999999999999999999999", false, 0}};
    for (const Case& c : cases) {
        // 77 stands in no case, so finding it afterwards shows that a refused text leaves the
        // caller's seed alone.
        unsigned seed = 77;
        EXPECT_EQ(ov::core::ParseFixedSeed(c.text, &seed), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(seed, c.ok ? c.seed : 77u) << (c.text ? c.text : "(null)");
    }
}

} // namespace
