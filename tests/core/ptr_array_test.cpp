// PtrArray: room for 8 from the start, growth by 8 with the added room
// zero-filled, a fresh start after Free, refused growth leaving the array as
// it was, copies and range insertion.
#include "engine/core/ptr_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ov::core;

namespace {

std::vector<void*> Items(const PtrArray& a)
{
    std::vector<void*> v;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

TEST(PtrArray, AddAssignAppendAndInsert)
{
    int x[12] = {};
    PtrArray a;
    EXPECT_EQ(a.GetGrowBy(), 8);
    for (int& v : x)
        ASSERT_EQ(a.Add(&v), 1);
    EXPECT_EQ(a.GetCount(), 12);
    EXPECT_GE(a.GetCapacity(), 12);

    // Assigning an array to itself changes nothing.
    EXPECT_EQ(a.Assign(a), 1);
    EXPECT_EQ(a.GetCount(), 12);
    EXPECT_EQ(a.GetAt(11), &x[11]);

    // A source without a growth step gives 8.
    PtrArray b(0);
    EXPECT_EQ(b.GetGrowBy(), 8);
    PtrArray c(3);
    c.Add(&x[0]);
    ASSERT_EQ(b.Assign(c), 1);
    EXPECT_EQ(b.GetGrowBy(), 3);
    EXPECT_EQ(Items(b), (std::vector<void*>{&x[0]}));
    ASSERT_EQ(b.AppendAll(c), 1);
    EXPECT_EQ(b.AppendAll(b), 1) << "nothing for itself";
    EXPECT_EQ(Items(b), (std::vector<void*>{&x[0], &x[0]}));

    // Insertion keeps order; too little room, an empty range or a position
    // outside leave the array as it was.
    void* two[] = {&x[1], &x[2]};
    ASSERT_EQ(b.InsertRange(1, two, two + 2), 1);
    EXPECT_EQ(Items(b), (std::vector<void*>{&x[0], &x[1], &x[2], &x[0]}));
    const std::vector<void*> before = Items(b);
    std::vector<void*> many(size_t(b.GetCapacity()), &x[3]);
    EXPECT_EQ(b.InsertRange(0, many.data(), many.data() + many.size()), 0);
    EXPECT_EQ(b.InsertRange(0, two, two), 0);
    EXPECT_EQ(b.InsertRange(5, two, two + 1), 0);
    EXPECT_EQ(b.InsertRange(-1, two, two + 1), 0);
    EXPECT_EQ(Items(b), before);
    PtrArray freed;
    freed.Free();
    EXPECT_EQ(freed.InsertRange(0, two, two + 1), 0) << "no storage";

    b.Clear();
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_GT(b.GetCapacity(), 0) << "the storage stays";
    b.Free();
    EXPECT_EQ(b.GetCapacity(), 0);
}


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
