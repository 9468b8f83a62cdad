// The slide of the small notices (income, occupation, warning): position and
// alpha move from a start to a target in four equal steps, one a frame
// (start + (target - start) x step / 4, integer division), and the fifth
// frame sets the targets.
#pragma once

namespace ov::app {

struct NoticeSlide
{
    static constexpr int STEPS = 4;
    static constexpr int DISTANCE = 240;

    int x = 0, y = 0, alpha = 0;
    int startX = 0, startY = 0, startAlpha = 0;
    int targetX = 0, targetY = 0, targetAlpha = 0;
    int step = 0;

    // From (240, 0) and alpha 0 towards (0, 0) and alpha 255.
    void BeginIn()
    {
        x = startX = DISTANCE;
        y = startY = 0;
        alpha = startAlpha = 0;
        targetX = targetY = 0;
        targetAlpha = 255;
        step = 0;
    }
    // From where it stands towards (-240, 0) and alpha 0.
    void BeginOut()
    {
        startX = x, startY = y, startAlpha = alpha;
        targetX = -DISTANCE, targetY = 0, targetAlpha = 0;
        step = 0;
    }
    // One frame: while the step is below 5 the values follow the step and it
    // grows; from then on the targets are set and true comes back.
    bool Step()
    {
        if (step <= STEPS) {
            x = startX + (targetX - startX) * step / STEPS;
            y = startY + (targetY - startY) * step / STEPS;
            alpha = startAlpha + (targetAlpha - startAlpha) * step / STEPS;
            ++step;
            return false;
        }
        x = targetX, y = targetY, alpha = targetAlpha;
        return true;
    }
    bool Done() const { return step > STEPS; }
};

}  // namespace ov::app
