// CTimer: paces a loop to a target rate. Each WaitFrame sleeps for what is
// left of the frame's slice; the period is held in 16.16 fixed-point
// milliseconds so that whole-millisecond slices (16, 17, 16, 17, 17, ... at
// 60 fps) average to the exact period. A late frame shortens the next slice;
// a stall of 250 ms or more is not caught up. Frames at least three slices
// late are flagged and counted per second.
//
// The clock is injectable so pacing can be tested without waiting.
#pragma once

#include <cstdint>

namespace ov::core {

// The multimedia-timer and tick-count services the timer paces with.
class CTimerClock
{
public:
    virtual ~CTimerClock() = default;
    // Minimum timer period in ms; false when the device cannot tell.
    virtual bool GetMinPeriod(uint32_t* minPeriod) = 0;
    virtual void BeginPeriod(uint32_t period) = 0;
    virtual void EndPeriod(uint32_t period) = 0;
    virtual uint32_t MultimediaTime() = 0;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;

    // The host's clock.
    static CTimerClock& System();
};

// A clock for runs that must not depend on the wall clock (tools, benches,
// demos): time stands still until Advance() moves it one frame of 1000/60 ms;
// a Sleep moves it by the time asked.
class CFixedFrameClock : public CTimerClock
{
public:
    bool GetMinPeriod(uint32_t* minPeriod) override
    {
        *minPeriod = 1;
        return true;
    }
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    uint32_t MultimediaTime() override { return m_now; }
    uint32_t TickCount() override { return m_now; }
    void Sleep(uint32_t milliseconds) override { m_now += milliseconds; }
    void Advance() { m_frames += 1, m_now = static_cast<uint32_t>(m_frames * 1000 / 60); }

private:
    uint64_t m_frames = 0;
    uint32_t m_now = 0;
};

class CTimer
{
public:
    explicit CTimer(CTimerClock& clock = CTimerClock::System());
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    virtual void Init(uint32_t fps);
    virtual uint32_t GetFps() const { return m_fps; }
    virtual uint32_t GetSkippedCount() const { return m_skippedLast; }
    virtual void Reset();
    virtual void WaitFrame();
    virtual bool IsFrameSkipped() const { return m_skipped != 0; }
    virtual void ResetFrameCount() { m_frameCount = 0; }
    virtual uint32_t GetFrameCount() const { return m_frameCount; }

    bool UsesMultimediaTimer() const { return m_useMultimedia != 0; }
    uint32_t GetMinPeriod() const { return m_minPeriod; }

private:
    uint32_t Now() const;

    CTimerClock& m_clock;
    uint8_t m_useMultimedia = 0;
    uint32_t m_minPeriod = 1;
    uint32_t m_base = 0;
    uint32_t m_fps = 0;
    uint32_t m_period = 0; // 16.16 ms
    uint32_t m_lastFrame = 0;
    uint32_t m_accumulator = 0;
    uint32_t m_frameCount = 0;
    uint8_t m_skipped = 0;
    uint32_t m_skippedLast = 0;
    uint32_t m_skippedRunning = 0;
};

} // namespace ov::core
