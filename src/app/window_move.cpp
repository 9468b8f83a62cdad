/*
 * Slides a window to a target over several frames: MoveTo turns the request into a step count,
 * Start derives the offset per step, and Step applies it once per call.
 */
#include "app/window_move.h"

#include <cstdlib>

namespace ov::app {

void WindowMove::Start(int32_t x, int32_t y, int32_t steps)
{
    target_x_ = x;
    target_y_ = y;
    // Differences are taken in 64 bits so far-off targets cannot overflow.
    step_x_ = static_cast<int32_t>((int64_t{x} - x_) / steps);
    step_y_ = static_cast<int32_t>((int64_t{y} - y_) / steps);
    steps_left_ = steps;
}

void WindowMove::MoveTo(int32_t x, int32_t y, int32_t steps)
{
    if (steps >= 2) {
        Start(x, y, steps);
    } else if (steps == -1) {
        target_x_ = x;
        target_y_ = y;
        const int64_t dx = std::llabs(int64_t{x} - x_);
        // A distance of 0 would make Start divide by zero.
        if (dx > 0 && dx <= INT32_MAX) {
            Start(x, y, static_cast<int32_t>(dx));
        }
    } else if (steps == 1) {
        x_ = x;
        y_ = y;
    }
}

bool WindowMove::Step(bool active)
{
    if (!active || steps_left_ <= 0) {
        return false;
    }
    --steps_left_;
    // The last step lands on the target itself, making up the division's remainder: 0 to 10 in 4
    // steps gives 2, 4, 6, 10.
    if (steps_left_ > 0) {
        x_ += step_x_;
        y_ += step_y_;
        return false;
    }
    x_ = target_x_;
    y_ = target_y_;
    return true;
}

} // namespace ov::app
