/*
 * Advances two kinds of animation state one tick at a time. The counter moves its elapsed
 * milliseconds up or down in Update and recomputes the value from that total, so rounding does not
 * build up from tick to tick. The tween counts frames and works out the pair from start and
 * target. Neither moves until it has been started.
 */
#include "app/anim_counter.h"

#include "app/app_log.h"

namespace ov::app {

namespace {

// Only logs a failed condition; the constructor goes on and has to cope with the bad arguments.
void Check(bool ok, const char* condition)
{
    if (!ok)
        AppLog("Assertion failed: %s, file cpp\\palvex\\CAnimCounter", condition);
}

} // namespace

CAnimLinearCounter::CAnimLinearCounter(uint32_t countMin, uint32_t countMax, uint32_t animMSec, int endMode,
                                       int bounce)
    : countMin_(countMin), countMax_(countMax), animMSec_(animMSec), endMode_(endMode), bounce_(bounce)
{
    Check(countMin_ < countMax_, "countMin_ < countMax_");
    Check(countMax_ > 0, "countMax_ > 0");
    Check(animMSec_ > 0, "animMSec_ > 0");
    // Both ends count as values: 0 to 9 over 1000 ms is a span of 10 and a rate of 0.01.
    const uint32_t span = countMax_ >= countMin_ ? countMax_ - countMin_ + 1 : 1;
    rate_ = static_cast<float>(span) / static_cast<float>(animMSec_ ? animMSec_ : 1);
}

uint32_t CAnimLinearCounter::ValueAt(uint32_t elapsed) const
{
    // In float, as the rate is: 1000 ms x 0.01f rounds to exactly 10, so the
    // last step reaches the end of the range.
    const float counts = static_cast<float>(elapsed) * rate_;
    return countMin_ + static_cast<uint32_t>(counts);
}

void CAnimLinearCounter::Start(int direction)
{
    running_ = true;
    direction_ = direction;
    if (direction == 0) {
        value_ = 0;
        elapsed_ = 0;
    } else {
        value_ = countMax_;
        elapsed_ = animMSec_;
    }
}

void CAnimLinearCounter::Update(uint32_t dt)
{
    if (!running_)
        return;
    if (direction_ == 0) {
        // The second test catches a sum that wrapped past the uint32_t limit; either way the time
        // is held at animMSec_.
        elapsed_ = elapsed_ + dt > animMSec_ || elapsed_ + dt < elapsed_ ? animMSec_ : elapsed_ + dt;
        value_ = ValueAt(elapsed_);
        // The end is one count past countMax_, so countMax_ itself is shown for its full share of
        // the time. On a bounce elapsed_ stays at animMSec_, where the way down begins.
        if (value_ > countMax_) {
            if (bounce_ == 1) {
                value_ = countMax_;
                direction_ = 1;
            } else if (endMode_ == 0) {
                value_ = countMax_;
                Stop();
            } else if (endMode_ == 1) {
                value_ = countMin_;
                elapsed_ = 0;
            }
        }
        return;
    }
    elapsed_ = dt > elapsed_ ? 0 : elapsed_ - dt;
    value_ = ValueAt(elapsed_);
    if (value_ == countMin_) {
        if (endMode_ == 0) {
            Stop();
        } else if (endMode_ == 1) {
            if (bounce_ == 1) {
                elapsed_ = 0;
                direction_ = 0;
            } else {
                // Not used by the game: start the run again from the top.
                value_ = countMax_;
                elapsed_ = animMSec_;
                direction_ = 0;
            }
        }
    }
}

void PairTween::SetValue(int a, int b)
{
    current[0] = start[0] = target[0] = static_cast<int16_t>(a);
    current[1] = start[1] = target[1] = static_cast<int16_t>(b);
}

void PairTween::Start(int a0, int b0, int a1, int b1, int frameCount, int delayFrames)
{
    current[0] = start[0] = static_cast<int16_t>(a0);
    current[1] = start[1] = static_cast<int16_t>(b0);
    target[0] = static_cast<int16_t>(a1);
    target[1] = static_cast<int16_t>(b1);
    step = 0;
    frames = frameCount;
    delay = delayFrames;
    if (mode == 1) {
        weight = 0;
        // The steps weigh N, N-1 and so on down to 1. For 4 frames the sum is 10, and Step reaches
        // 4, 7, 9 and 10 tenths of the way.
        weightSum = frameCount > 0 ? frameCount * (frameCount + 1) / 2 : 0;
    }
}

void PairTween::MoveTo(int a1, int b1, int frameCount, int delayFrames)
{
    // Starting from the present position lets a new target replace a running move without a jump.
    Start(current[0], current[1], a1, b1, frameCount, delayFrames);
}

bool PairTween::Step()
{
    if (frames == 0)
        return false;
    if (delay >= 1) {
        --delay;
        return true;
    }
    ++step;
    // Copying the target makes the last frame exact whatever the divisions dropped. The result is
    // false although the pair has just changed.
    if (step >= frames) {
        current[0] = target[0];
        current[1] = target[1];
        frames = 0;
        return false;
    }
    int64_t num = 0, den = 1;
    if (mode == 0) {
        num = step;
        den = frames;
    } else if (mode == 1) {
        weight += frames - (step - 1);
        num = weight;
        den = weightSum;
    } else {
        return false;
    }
    if (den == 0)
        return false;
    for (int i = 0; i < 2; ++i)
        current[i] = static_cast<int16_t>(start[i] + (int64_t{target[i]} - start[i]) * num / den);
    return true;
}

}  // namespace ov::app
