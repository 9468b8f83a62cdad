// The side controllers' command ring: order, wrap-around, the refused full
// push and a cancelled unit.
#include "tactics/com_queue.h"

#include <gtest/gtest.h>

using namespace ov::tactics;

namespace {

stTCommand Command(int kind, int points)
{
    stTCommand c;
    c.kind = kind;
    for (int i = 0; i < points; ++i)
        c.points.push_back({static_cast<int16_t>(i), 2, 3});
    return c;
}

TEST(CommandQueue, RingOrderWrapAndTheRefusedFullPush)
{
    GComQueue q;
    stTCommand out;
    EXPECT_FALSE(q.HasItems());
    EXPECT_FALSE(q.Push(Command(1, 0)));
    EXPECT_FALSE(q.Pop(&out));

    ASSERT_NE(q.Allocate(3), nullptr);
    q.ReservePointLists();
    ASSERT_TRUE(q.Push(Command(1, 2)));
    ASSERT_TRUE(q.Push(Command(2, 1)));
    EXPECT_FALSE(q.Push(Command(3, 0))) << "a third push would make the ring look empty";
    EXPECT_TRUE(q.HasItems());
    ASSERT_TRUE(q.Pop(&out));
    EXPECT_EQ(out.kind, 1);
    EXPECT_EQ(out.points.size(), 2u);
    out.points.clear(); // the popped copy is the caller's own
    ASSERT_TRUE(q.Pop(&out));
    EXPECT_EQ(out.kind, 2);
    EXPECT_FALSE(q.Pop(&out));

    ASSERT_TRUE(q.Push(Command(3, 0))); // held in entry 2
    ASSERT_TRUE(q.Pop(&out));
    EXPECT_EQ(out.kind, 3);
    EXPECT_EQ(q.ReadIndex(), 0u);
    EXPECT_EQ(q.WriteIndex(), 0u);

    // Cancelling a unit clears it from popped and waiting entries alike.
    auto* unit = reinterpret_cast<GOUnit*>(0x10);
    stTCommand c = Command(4, 0);
    c.unit = unit;
    q.Push(c);
    q.Pop(&out);
    q.Push(c);
    q.CancelUnit(unit);
    EXPECT_TRUE(q.HasItems());
    ASSERT_TRUE(q.Pop(&out));
    EXPECT_EQ(out.unit, nullptr);
}

} // namespace
