// The C-library-style generator: pinned sequence, range, per-thread state.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/c_rand.h"

namespace {

TEST(CRand, PinnedSequencePerThread)
{
    ov::CSrand(1);
    for (int v : {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419})
        EXPECT_EQ(ov::CRand(), v);
    ov::CSrand(12345);
    const int a = ov::CRand();
    ov::CSrand(12345);
    EXPECT_EQ(ov::CRand(), a);
    // A new thread starts from seed 1 whatever this thread did.
    int first = 0;
    std::thread([&] { first = ov::CRand(); }).join();
    EXPECT_EQ(first, 16838);
    ov::CSrand(0xFFFFFFFFu);
    for (int i = 0; i < 5000; ++i) {
        const int v = ov::CRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, ov::C_RAND_MAX);
    }
}

} // namespace
