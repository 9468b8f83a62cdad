/*
 * Checks two small holders of addresses supplied by the caller: a doubly linked list of object
 * pointers and a renderer link with a default. The list appends at its tail and takes duplicates
 * and null as ordinary entries; the link answers with the last renderer set, or with the one given
 * at construction once null is set.
 */
#include "engine/core/ptr_list.h"

#include <gtest/gtest.h>

using namespace ov::core;
using namespace ov::gfx;

namespace {

TEST(VXList, KeepsObjectsOutsideAndInOrder)
{
    int one = 1, two = 2;
    VXList list;
    // Emptying a list that has no nodes must be harmless.
    list.RemoveAll(-1);
    list.AddTail(&one);
    ASSERT_NE(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_EQ(list.GetHead(), list.GetCurrent());
    EXPECT_EQ(list.GetHead()->prev, nullptr);
    EXPECT_EQ(list.GetHead()->next, nullptr);
    list.AddTail(&two);
    list.AddTail(&one);
    list.AddTail(nullptr);
    VXListNode* first = list.GetHead();
    EXPECT_EQ(first->next->object, &two);
    EXPECT_EQ(first->next->prev, first);
    EXPECT_EQ(list.GetCurrent(), list.GetTail());
    EXPECT_EQ(list.GetTail()->object, nullptr);
    EXPECT_EQ(list.GetTail()->prev->object, &one);
    list.RemoveAll(-1);
    list.Clear();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    // The ints still hold 1 and 2, so emptying the list left the objects alone.
    EXPECT_EQ(one + two, 3);
}

TEST(CVRendererLink, FallsBackToBuiltIn)
{
    // Only addresses matter here: the link never touches the renderers.
    alignas(8) char builtIn = 0, first = 0, second = 0;
    auto* b = reinterpret_cast<CVRendererBase*>(&builtIn);
    auto* r1 = reinterpret_cast<CVRendererBase*>(&first);
    auto* r2 = reinterpret_cast<CVRendererBase*>(&second);
    CVRendererLink link(b);
    EXPECT_EQ(link.GetRenderer(), b);
    link.SetRenderer(r1);
    link.SetRenderer(r2);
    EXPECT_EQ(link.GetRenderer(), r2);
    link.SetRenderer(nullptr);
    EXPECT_EQ(link.GetRenderer(), b);
}

} // namespace
