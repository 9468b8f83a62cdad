#pragma once

#include <cstdint>

namespace ov::app {

// The stepwise-move state every window carries: where it is, where a move
// is taking it, and how many frame steps the move still has to run. A
// window embeds one of these; the story screen polls IsMoveActive() each
// frame to wait until a child window has finished sliding into place.
class WindowMove
{
public:
    WindowMove() = default;
    WindowMove(int32_t x, int32_t y) : x_(x), y_(y) {}

    // steps >= 2: move in that many steps, each by (target - pos) / steps.
    // steps == -1: one step per pixel of horizontal distance (no move when
    // the target's x equals the current x). steps == 1: jump at once.
    // Other step counts are ignored.
    void MoveTo(int32_t x, int32_t y, int32_t steps);

    // One frame of the move. An inactive window keeps its pending move.
    // Returns true when this step finished the move (the window is now on
    // its target), so the owner can hide it if it asked for that.
    bool Step(bool active);

    // Puts the window somewhere else without touching a pending move (the
    // remaining steps still end on the move's target).
    void SetPosition(int32_t x, int32_t y)
    {
        x_ = x;
        y_ = y;
    }

    // True while the current move still has steps to take.
    bool IsMoveActive() const { return steps_left_ > 0; }

    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t steps_left() const { return steps_left_; }

private:
    void Start(int32_t x, int32_t y, int32_t steps);

    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t target_x_ = 0;
    int32_t target_y_ = 0;
    int32_t step_x_ = 0;
    int32_t step_y_ = 0;
    int32_t steps_left_ = 0;
};

} // namespace ov::app
