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
    std::thread([&] { first = ov::core::CRand(); }).join();
    EXPECT_EQ(first, 16838);
    ov::core::CSrand(0xFFFFFFFFu);
    for (int i = 0; i < 5000; ++i) {
        const int v = ov::core::CRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, ov::core::C_RAND_MAX);
    }
}

} // namespace
