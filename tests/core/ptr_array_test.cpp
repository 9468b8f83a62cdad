// PtrArray's growth, copies and range insertion.
#include "engine/core/ptr_array.h"

#include <gtest/gtest.h>

#include <vector>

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
    PtrArray empty;
    EXPECT_EQ(empty.InsertRange(0, two, two + 1), 0) << "no storage yet";

    b.Clear();
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_GT(b.GetCapacity(), 0) << "the storage stays";
    b.Free();
    EXPECT_EQ(b.GetCapacity(), 0);
}

} // namespace
