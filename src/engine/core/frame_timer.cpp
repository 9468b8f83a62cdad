/*
 * Paces a loop by sleeping out the rest of each frame's slice, on the multimedia timer when its
 * minimum period is below 10 ms and on the tick count otherwise. Init sets the rate, and each
 * WaitFrame then works from the previous frame's end and the carried fraction. The timer
 * resolution is shared by all timers through two atomics.
 */
#include "engine/core/frame_timer.h"

#include "host/kernel/kernel.h"

#include <atomic>

namespace ov::core {

namespace {

// Live timers: the first raises the timer resolution, the last ends it.
std::atomic<int> g_instances{0};
// The period the first timer raised the resolution to, 0 when it did not.
std::atomic<uint32_t> g_raisedPeriod{0};

// The host's multimedia timer and tick count.
class HostClock : public CTimerClock
{
public:
    bool GetMinPeriod(uint32_t* minPeriod) override
    {
        TIMECAPS caps{};
        if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) {
            return false;
        }
        *minPeriod = caps.wPeriodMin;
        return true;
    }
    void BeginPeriod(uint32_t period) override { timeBeginPeriod(period); }
    void EndPeriod(uint32_t period) override { timeEndPeriod(period); }
    uint32_t MultimediaTime() override { return timeGetTime(); }
    uint32_t TickCount() override { return GetTickCount(); }
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

} // namespace

CTimerClock& CTimerClock::System()
{
    static HostClock clock;
    return clock;
}

CTimer::CTimer(CTimerClock& clock) : m_clock(clock)
{
    uint32_t minPeriod = 0;
    if (m_clock.GetMinPeriod(&minPeriod) && minPeriod < 10) {
        m_useMultimedia = 1;
        m_minPeriod = minPeriod;
        if (g_instances.load() == 0) {
            m_clock.BeginPeriod(minPeriod);
            g_raisedPeriod = minPeriod;
        }
    } else {
        m_useMultimedia = 0;
        m_minPeriod = 1;
    }
    m_base = m_useMultimedia != 0 ? m_clock.MultimediaTime() : m_clock.TickCount();
    ++g_instances;
    Init(60);
}

CTimer::~CTimer()
{
    if (--g_instances == 0) {
        // The exchange hands back the very period that was begun, as each timeBeginPeriod needs a
        // timeEndPeriod with the same value.
        uint32_t raised = g_raisedPeriod.exchange(0);
        if (raised != 0) {
            m_clock.EndPeriod(raised);
        }
    }
}

uint32_t CTimer::Now() const
{
    return (m_useMultimedia != 0 ? m_clock.MultimediaTime() : m_clock.TickCount()) - m_base;
}

void CTimer::Init(uint32_t fps)
{
    Reset();
    m_frameCount = 0;
    m_fps = fps;
    if (fps != 0) {
        // 65536000 is 1000 ms in 16.16 fixed point; 60 fps gives 1092266, about 16.67 ms.
        m_period = 65536000u / fps;
        m_accumulator = 0;
    }
}

void CTimer::Reset()
{
    m_lastFrame = Now();
    m_skipped = 0;
    m_skippedLast = 0;
    m_skippedRunning = 0;
}

void CTimer::WaitFrame()
{
    uint32_t now = Now();
    if (m_fps != 0 && m_frameCount % m_fps == 0) {
        m_skippedLast = m_skippedRunning;
        m_skippedRunning = 0;
    }
    ++m_frameCount;
    if (m_fps == 0) {
        m_skipped = 0;
        return;
    }
    // Carries the fraction over: at 60 fps the first slice is 16 with 43690 left, and 43690 +
    // 1092266 = 1135956 makes the next one 17.
    m_accumulator = (m_accumulator & 0xFFFFu) + m_period;
    uint32_t slice = m_accumulator >> 16;
    uint32_t elapsed = now - m_lastFrame;
    if (elapsed < slice) {
        m_skipped = 0;
        m_clock.Sleep(slice - elapsed);
        // Advances by the slice, not to the time after the sleep, so oversleeping is taken off the
        // next wait.
        m_lastFrame += slice;
        return;
    }
    uint32_t over = elapsed - slice;
    if (over >= 250) {
        over = 0;
    }
    m_skipped = over >= 3 * slice ? 1 : 0;
    if (m_skipped != 0) {
        ++m_skippedRunning;
    }
    // Backdates the frame by its lateness: 20 ms against a slice of 16 leaves 4 ms already used of
    // the next.
    m_lastFrame = now - over;
}

} // namespace ov::core
