// Animation counters: CAnimLinearCounter runs through an integer range in a
// number of milliseconds (stopping, repeating or bouncing at the end);
// PairTween moves a pair of 16-bit values to a target over a number of frames,
// linearly or with shrinking steps, after an optional delay.
#pragma once

#include <cstdint>

namespace ov::app {

class IAnimCounter
{
public:
    virtual ~IAnimCounter() = default;
    virtual void Start(int direction) = 0;
    virtual void Stop() = 0;
    virtual void Update(uint32_t elapsedMs) = 0;
    virtual uint32_t GetValue() const = 0;
    virtual bool IsRunning() const = 0;
};

class CAnimLinearCounter : public IAnimCounter
{
public:
    // endMode 0 stops at the end, 1 repeats; bounce 1 turns back at the top.
    CAnimLinearCounter(uint32_t countMin, uint32_t countMax, uint32_t animMSec, int endMode, int bounce);

    void Start(int direction) override;
    void Stop() override { running_ = false; }
    void Update(uint32_t elapsedMs) override;
    uint32_t GetValue() const override { return value_; }
    bool IsRunning() const override { return running_; }
    int GetDirection() const { return direction_; }

private:
    // countMin_ + elapsed x rate, the product rounded as a float.
    uint32_t ValueAt(uint32_t elapsed) const;

    uint32_t value_ = 0;
    uint32_t elapsed_ = 0;
    uint32_t countMin_, countMax_;
    uint32_t animMSec_;
    float rate_;
    int endMode_;
    int bounce_;
    int direction_ = 0;
    bool running_ = false;
};

struct PairTween
{
    int16_t current[2] = {0, 0};
    int16_t start[2] = {0, 0};
    int16_t target[2] = {0, 0};
    int32_t mode = 0; // 0 linear, 1 decelerating
    int32_t step = 0;
    int32_t frames = 0;
    int32_t weight = 0;
    int32_t weightSum = 0;
    int32_t delay = 0;

    void SetValue(int a, int b);
    void Start(int a0, int b0, int a1, int b1, int frameCount, int delayFrames);
    void MoveTo(int a1, int b1, int frameCount, int delayFrames);
    bool IsRunning() const { return frames != 0; }
    bool Step();
};

}  // namespace ov::app
