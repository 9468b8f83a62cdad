// The frame pacer on a simulated clock: slots of 1 / rate seconds, a late frame
// followed at once and never caught up, a rate change seen on the next frame,
// and a wait that sleeps for all but its last fraction of a millisecond.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::platform;

namespace {

constexpr int64_t MS = 1'000'000;

// Time moves only when the pacer sleeps or yields, or the test says so. Sleeps
// wake `lateWake` after they were due, as a real timer may.
class FakeClock : public ShellPacerClock
{
public:
    int64_t now = 0;
    int64_t lateWake = 0;
    int64_t slept = 0;
    int64_t yielded = 0;
    int64_t Now() override { return now; }
    void Sleep(int64_t ns) override
    {
        now += ns + lateWake;
        slept += ns;
    }
    void Yield() override
    {
        now += 10'000;
        yielded += 10'000;
    }
};

// Runs frames that each take `work` ns and answers the times the frames started.
std::vector<int64_t> RunFrames(ShellFramePacer& pacer, FakeClock& clock, int frames, int64_t work, int fps)
{
    std::vector<int64_t> starts;
    for (int i = 0; i < frames; ++i) {
        starts.push_back(clock.now);
        clock.now += work;
        pacer.WaitFrame(fps);
    }
    return starts;
}

struct FramePacer : ::testing::Test
{
    FakeClock clock;
    ShellFramePacer pacer{clock};
    void SetUp() override { pacer.Start(); }
};

TEST_F(FramePacer, FramesStartOneSlotApartAndTheRestIsSlept)
{
    std::vector<int64_t> starts = RunFrames(pacer, clock, 31, 5 * MS, 30);
    // 30 frames a second: frame n starts at n / 30 s, to the nanosecond.
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(starts[i], i * 1'000'000'000LL / 30, 30) << "frame " << i;
    // The yielding wait is a fraction of each slot, never more than a millisecond.
    EXPECT_LE(clock.yielded / 31, ShellFramePacer::PRECISE_WAIT_NS + 10'000);
    EXPECT_LT(ShellFramePacer::PRECISE_WAIT_NS, 1 * MS);
    EXPECT_EQ(pacer.OverrunCount(), 0u);
}

TEST_F(FramePacer, ALateFrameIsFollowedAtOnceAndNotCaughtUp)
{
    RunFrames(pacer, clock, 3, 5 * MS, 30);
    const int64_t stallStart = clock.now;
    clock.now += 250 * MS; // a frame that took a quarter of a second
    pacer.WaitFrame(30);
    EXPECT_EQ(clock.now, stallStart + 250 * MS) << "the next frame starts at once";
    // The frames after it keep full slots: no burst to make up for the stall.
    std::vector<int64_t> after = RunFrames(pacer, clock, 5, 5 * MS, 30);
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_GE(after[i] - after[i - 1], 1'000'000'000LL / 30 - 1) << "frame " << i;
    EXPECT_EQ(pacer.OverrunCount(), 1u);
}

TEST_F(FramePacer, ARateChangeTakesEffectOnTheNextFrameAndZeroDoesNotWait)
{
    RunFrames(pacer, clock, 2, 1 * MS, 30);
    std::vector<int64_t> slow = RunFrames(pacer, clock, 3, 1 * MS, 15);
    EXPECT_NEAR(slow[1] - slow[0], 1'000'000'000LL / 15, 30'000);
    EXPECT_NEAR(slow[2] - slow[1], 1'000'000'000LL / 15, 30'000);

    const int64_t before = clock.now;
    RunFrames(pacer, clock, 4, 1 * MS, 0);
    EXPECT_EQ(clock.now, before + 4 * MS);
}

TEST_F(FramePacer, SleepsThatWakeLateKeepTheAverageRate)
{
    clock.lateWake = 400'000; // every sleep 0.4 ms late, past the yielding margin
    std::vector<int64_t> starts = RunFrames(pacer, clock, 61, 3 * MS, 30);
    // Slots stay anchored to the first: sixty frames take two seconds, not more.
    EXPECT_NEAR(starts[60] - starts[0], 2'000'000'000LL, 500'000);
    EXPECT_EQ(pacer.OverrunCount(), 0u);
}

} // namespace
