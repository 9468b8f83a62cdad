// The growable pointer array: room for 8 from the start, growth by 8 with
// the added room zero-filled, a fresh start after Free, and refused growth
// leaving the array as it was.
#include "engine/core/ptr_array.h"

#include <gtest/gtest.h>

namespace {

void* Value(intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

TEST(PtrArray, GrowsByEightWithTheAddedRoomZeroFilled)
{
    PtrArray a;
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetCount(), 0);
    for (intptr_t i = 1; i <= 9; ++i)
        ASSERT_EQ(a.Add(Value(i)), 1);
    EXPECT_EQ(a.GetCapacity(), 16);
    EXPECT_EQ(a.GetCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.GetAt(i), Value(i + 1));
    for (int i = 9; i < 16; ++i)
        EXPECT_EQ(a.Data()[i], nullptr) << i;
    a.RemoveAt(0);
    EXPECT_EQ(a.GetCount(), 8);
    EXPECT_EQ(a.GetAt(0), Value(2));
}

TEST(PtrArray, FreeThenAddStartsAgainAtEight)
{
    PtrArray a;
    for (intptr_t i = 0; i < 20; ++i)
        a.Add(Value(i));
    a.Free();
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    ASSERT_EQ(a.Add(Value(7)), 1);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetAt(0), Value(7));
}

TEST(PtrArray, RefusedStorageLeavesTheArrayAsItWas)
{
    PtrArray a;
    a.Add(Value(5));
    void* const* before = a.Data();
    EXPECT_EQ(a.Reserve(0x7FFFFFFF), 0); // past any storage the array takes
    EXPECT_EQ(a.Reserve(4), 0);          // less than its capacity
    EXPECT_EQ(a.Data(), before);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetAt(0), Value(5));
    // Reserve alone changes neither count nor capacity.
    EXPECT_EQ(a.Reserve(32), 1);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a.GetAt(0), Value(5));
}

} // namespace
