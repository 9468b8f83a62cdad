// The list scroller: set-up, resets with and without wrap, one-row scrolls
// turning the ring, page moves, and the slide animation.
#include "home/list_scroller.h"

#include <gtest/gtest.h>

using ov::home::ListScroller;

namespace {

TEST(ListScroller, SetupPlacesRows)
{
    ListScroller s;
    s.Setup(0, 0, 10, 4);
    EXPECT_EQ(0, s.RowCount());
    EXPECT_EQ(-1, s.GetCurrentSlot());
    s.Setup(5, 100, 40, 4);
    EXPECT_EQ(180, s.GetRowPosition(2));
    EXPECT_EQ(2, s.GetItemIndex(2));
    EXPECT_EQ(-1, s.MovedSlot());
}

TEST(ListScroller, ResetWrapsOnlyLongEnoughLists)
{
    struct Case
    {
        int rows, total;
        bool allowed, wraps;
    };
    const Case cases[] = {
        {5, 3, true, false}, // shorter than the rows
        {5, 7, true, true},
        {5, 7, false, false},
        {1, 0, true, false}, // an empty list never wraps (no division by zero)
    };
    for (const Case& c : cases) {
        ListScroller s;
        s.Setup(c.rows, 0, 10, 4);
        s.Reset(c.total, 0, c.allowed);
        EXPECT_EQ(c.wraps, s.Wraps()) << c.rows << " " << c.total;
        s.ScrollForward();
        s.ScrollBackward();
        s.PageForward();
        s.PageBackward();
    }
    ListScroller s;
    s.Setup(5, 0, 10, 4);
    s.Reset(7, 1, true); // row 0 would show item -1
    EXPECT_EQ(6, s.GetItemIndex(0));
    EXPECT_EQ(0, s.GetItemIndex(1));
}

TEST(ListScroller, ScrollsTurnTheRingAfterTheFirstSlide)
{
    ListScroller s;
    s.Setup(3, 0, 10, 2);
    s.Reset(6, 0, false);
    ASSERT_TRUE(s.ScrollForward()); // only starts the slide
    EXPECT_EQ(-1, s.MovedSlot());
    EXPECT_EQ(0, s.Top());
    ASSERT_TRUE(s.ScrollForward()); // turns the top row to the bottom
    EXPECT_EQ(0, s.MovedSlot());
    EXPECT_EQ(3, s.GetItemIndex(0));
    EXPECT_EQ(1, s.Top());
    ASSERT_TRUE(s.ScrollForward());
    ASSERT_TRUE(s.ScrollForward());
    EXPECT_EQ(5, s.GetItemIndex(2));
    EXPECT_FALSE(s.ScrollForward()); // the end of the list
    EXPECT_TRUE(s.CanScrollBackward());
    while (s.ScrollBackward()) {
    }
    EXPECT_EQ(0, s.GetItemIndex(s.Top()));
}

TEST(ListScroller, AnimationSlidesAndSettles)
{
    ListScroller s;
    s.Setup(5, 100, 40, 4);
    s.Reset(10, 0, false);
    ASSERT_TRUE(s.ScrollForward());
    const int b = 100 - 40; // the mark is at the top after a forward scroll
    for (int d : {30, 20, 10}) {
        EXPECT_TRUE(s.Animate());
        EXPECT_EQ(b + d, s.GetRowPosition(s.Top()));
    }
    EXPECT_FALSE(s.Animate());
    EXPECT_EQ(b, s.GetRowPosition(s.Top()));
    EXPECT_EQ(0, s.AnimDir());
    // An animation of no frames settles at once.
    s.Setup(2, 0, 40, 0);
    s.Reset(5, 0, false);
    s.ScrollForward();
    EXPECT_FALSE(s.Animate());
    EXPECT_EQ(0, s.AnimDir());
}

TEST(ListScroller, PagesMoveAWholeScreen)
{
    ListScroller s;
    s.Setup(4, 0, 10, 4);
    s.Reset(20, 0, false);
    ASSERT_TRUE(s.PageForward());
    EXPECT_EQ(4, s.MovedSlot());
    // The first row shows the old last row's item less the one the mark holds back.
    EXPECT_EQ(2, s.GetItemIndex(0));
    EXPECT_EQ(-10, s.GetRowPosition(0));
    ASSERT_TRUE(s.PageBackward()); // clamps at the start
    EXPECT_EQ(0, s.GetItemIndex(0));
    EXPECT_TRUE(s.IsRowValid(0));
    EXPECT_FALSE(s.IsRowValid(4));
}

} // namespace
