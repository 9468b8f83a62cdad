// ShellFramePacer: holds each pass of the frame loop to one slot of 1 / frame
// rate seconds on a steady clock. After the frame's work and its present, the
// loop waits out what is left of the slot: a sleep, then a short yielding wait
// for the last fraction of a millisecond so that the sleep's granularity never
// costs a frame. A frame that overran its slot lets the next one start at once
// and is not caught up later: a stall never turns into a burst of frames.
// The rate is read every frame, so a change takes effect on the next one.
//
// The clock is injectable so the pacing can be tested without waiting.
#pragma once

#include <cstdint>

namespace ov::platform {

class ShellPacerClock
{
public:
    virtual ~ShellPacerClock() = default;
    // Nanoseconds on a steady clock.
    virtual int64_t Now() = 0;
    // Sleeps at least about this long (may wake a little late).
    virtual void Sleep(int64_t nanoseconds) = 0;
    // Gives the processor away for a moment without sleeping.
    virtual void Yield() = 0;

    // The host's steady clock.
    static ShellPacerClock& System();
};

class ShellFramePacer
{
public:
    // The last stretch before a slot's end is waited out by yielding, not sleeping.
    static constexpr int64_t PRECISE_WAIT_NS = 200'000;

    explicit ShellFramePacer(ShellPacerClock& clock = ShellPacerClock::System()) : m_clock(clock) {}

    // The first frame's slot starts now.
    void Start()
    {
        m_slotStart = m_clock.Now();
        m_started = true;
    }
    // Waits until the current frame's slot at fps frames a second has ended and
    // starts the next slot. fps 0 or less does not wait.
    void WaitFrame(int fps);
    // Slot starts so far that followed an overrun frame (for tests and tools).
    uint32_t OverrunCount() const { return m_overruns; }

private:
    ShellPacerClock& m_clock;
    bool m_started = false;
    int64_t m_slotStart = 0;
    uint32_t m_overruns = 0;
};

}  // namespace ov::platform
