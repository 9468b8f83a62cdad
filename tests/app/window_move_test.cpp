/*
 * Checks how a window position moves over frames: MoveTo sets a target and a step count, and each
 * Step(true) then advances the position until the last one lands on the target and returns true. A
 * step count of -1 asks for one step per horizontal pixel, while 1 jumps at once. The edge cases
 * are step counts that start nothing, a window that is not active and distances beyond 32 bits.
 */
#include "app/window_move.h"

#include <gtest/gtest.h>

using namespace ov::app;

namespace {

TEST(WindowMove, NewWindowIsNotMoving)
{
    WindowMove w(10, 20);
    EXPECT_FALSE(w.IsMoveActive());
    EXPECT_FALSE(w.Step(true));
    EXPECT_EQ(w.x(), 10);
}

TEST(WindowMove, StepwiseMoveRunsExactlyItsSteps)
{
    WindowMove w(0, 0);
    // The division cuts towards zero: 10 / 3 = 3 and -7 / 3 = -2. Two steps reach (6, -4), and the
    // third covers the remaining (4, -3).
    w.MoveTo(10, -7, 3); // per step (3, -2); last step lands on the target
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(w.IsMoveActive());
        EXPECT_FALSE(w.Step(true));
    }
    EXPECT_EQ(w.x(), 6);
    EXPECT_EQ(w.y(), -4);
    EXPECT_TRUE(w.IsMoveActive());
    EXPECT_TRUE(w.Step(true));
    EXPECT_FALSE(w.IsMoveActive());
    EXPECT_EQ(w.x(), 10);
    EXPECT_EQ(w.y(), -7);
}

TEST(WindowMove, StepCountsThatNeverStartAMove)
{
    struct Case
    {
        int32_t target_x;
        int32_t steps;
        bool active;
        int32_t x_after;
    };
    const Case cases[] = {
        {50, 1, false, 50}, // a jump
        {50, 0, false, 5},  // ignored
        {50, -2, false, 5}, // ignored
        {5, -1, false, 5},  // per-pixel move with no horizontal distance
        {9, -1, true, 5},   // per-pixel move: four steps pending
        {1, -1, true, 5},   // per-pixel move to the left
    };
    for (const Case& c : cases) {
        WindowMove w(5, 5);
        w.MoveTo(c.target_x, 40, c.steps);
        EXPECT_EQ(w.IsMoveActive(), c.active) << c.target_x << " " << c.steps;
        EXPECT_EQ(w.x(), c.x_after) << c.target_x << " " << c.steps;
    }
}

TEST(WindowMove, PerPixelMoveTakesOneStepPerPixel)
{
    WindowMove w(5, 0);
    // The horizontal distance 9 - 5 gives four steps, so the vertical distance of 8 is covered at
    // 2 per step.
    w.MoveTo(9, 8, -1);
    EXPECT_EQ(w.steps_left(), 4);
    int steps = 0;
    while (w.IsMoveActive()) {
        w.Step(true);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(w.x(), 9);
    EXPECT_EQ(w.y(), 8);
}

TEST(WindowMove, InactiveWindowKeepsItsPendingMove)
{
    WindowMove w(0, 0);
    w.MoveTo(100, 0, 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(w.Step(false));
    }
    EXPECT_TRUE(w.IsMoveActive());
    EXPECT_EQ(w.steps_left(), 2);
    EXPECT_EQ(w.x(), 0);
}

TEST(WindowMove, FarTargetsDoNotOverflow)
{
    WindowMove w(INT32_MIN + 1, 0);
    // The distance is 2^32 - 2, which does not fit in 32 bits, so the step must be worked out in a
    // wider type.
    w.MoveTo(INT32_MAX, 0, 2);
    EXPECT_TRUE(w.IsMoveActive());
    w.Step(true);
    w.Step(true);
    EXPECT_EQ(w.x(), INT32_MAX);
    WindowMove v(INT32_MIN, 0);
    v.MoveTo(INT32_MAX, 0, -1); // distance beyond any step count: no move
    EXPECT_FALSE(v.IsMoveActive());
}

} // namespace
