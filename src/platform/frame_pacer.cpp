#include "platform/frame_pacer.h"

#include <chrono>
#include <thread>

namespace ov::platform {

namespace {

class SteadyClock : public ShellPacerClock
{
public:
    int64_t Now() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Sleep(int64_t nanoseconds) override
    {
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
    }
    void Yield() override { std::this_thread::yield(); }
};

} // namespace

ShellPacerClock& ShellPacerClock::System()
{
    static SteadyClock clock;
    return clock;
}

void ShellFramePacer::WaitFrame(int fps)
{
    int64_t now = m_clock.Now();
    if (fps <= 0) {
        m_started = false;
        return;
    }
    if (!m_started) {
        // Pacing was off until now: this frame's slot starts here.
        m_started = true;
        m_slotStart = now;
        return;
    }
    const int64_t period = 1'000'000'000 / fps;
    const int64_t end = m_slotStart + period;
    if (now >= end) {
        // Late: the next frame starts now and the time lost stays lost.
        m_slotStart = now;
        ++m_overruns;
        return;
    }
    if (end - now > PRECISE_WAIT_NS) {
        m_clock.Sleep(end - now - PRECISE_WAIT_NS);
        now = m_clock.Now();
    }
    while (now < end) {
        m_clock.Yield();
        now = m_clock.Now();
    }
    // Slots follow each other exactly, so the average rate is the asked one
    // however late each sleep woke; a wake-up a whole slot late counts as an
    // overrun, so it does not shorten the slots after it either.
    if (now - end >= period) {
        m_slotStart = now;
        ++m_overruns;
    } else {
        m_slotStart = end;
    }
}

}  // namespace ov::platform
