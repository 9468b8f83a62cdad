/*
 * Checks CTimer's frame pacing against a clock that moves only when a test or Sleep moves it, so
 * every wait is exact and instant. Timing starts when the timer is built; each WaitFrame then
 * sleeps for what is left of its slice and carries lateness into the next one. The clock also logs
 * the period calls, which shows how timers share the raised resolution.
 */
#include "engine/core/frame_timer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::core;

namespace {

// A manual clock: Sleep advances time and records the request.
class FakeClock : public CTimerClock
{
public:
    bool GetMinPeriod(uint32_t* minPeriod) override
    {
        *minPeriod = min;
        // A minimum of 0 stands for a clock without a usable multimedia timer.
        return min != 0;
    }
    void BeginPeriod(uint32_t p) override { begun.push_back(p); }
    void EndPeriod(uint32_t p) override { ended.push_back(p); }
    uint32_t MultimediaTime() override { return now; }
    uint32_t TickCount() override { return now; }
    void Sleep(uint32_t ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }
    uint32_t min = 1;
    uint32_t now = 5000;
    std::vector<uint32_t> sleeps, begun, ended;
};

TEST(CTimer, SlicesCarryTheFractionAt60Fps)
{
    FakeClock clock;
    CTimer timer(clock);
    for (int i = 0; i < 120; ++i) {
        timer.WaitFrame();
    }
    ASSERT_EQ(clock.sleeps.size(), 120u);
    // The running totals are 16, 33, 49, 66, 83, always whole milliseconds. Without the carried
    // fraction every slice would be 16 and 60 frames would take 960 ms instead of 999.
    EXPECT_EQ(std::vector<uint32_t>(clock.sleeps.begin(), clock.sleeps.begin() + 9),
              (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
    uint32_t sum60 = 0, sum120 = 0;
    for (size_t i = 0; i < 120; ++i) {
        (i < 60 ? sum60 : sum120) += clock.sleeps[i];
    }
    EXPECT_EQ(sum60, 999u);
    EXPECT_EQ(sum60 + sum120, 1999u);
    EXPECT_EQ(timer.GetFrameCount(), 120u);
}

TEST(CTimer, LateFramesAndStalls)
{
    struct Case
    {
        const char* name;
        uint32_t late; // ms beyond the first 16 ms slice
        bool flagged;
        uint32_t nextSleep; // the second slice (17 ms) less what is carried
    };
    // Being 4 ms late shortens the next 17 ms slice to 13. At 50 ms the delay passes three slices
    // of 16 (48), so the frame is flagged and the next wait does not sleep. At 300 ms the lateness
    // is dropped and a full 17 follows.
    const Case cases[] = {
        {"slightly late", 4, false, 13},
        {"three slices late", 50, true, 0},
        {"long stall restarts timing", 300, false, 17},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        CTimer timer(clock);
        clock.now += 16 + c.late;
        timer.WaitFrame();
        EXPECT_EQ(timer.IsFrameSkipped(), c.flagged) << c.name;
        EXPECT_TRUE(clock.sleeps.empty()) << c.name;
        timer.WaitFrame();
        // No recorded sleep counts as 0, because the late case may not call Sleep at all.
        uint32_t slept = clock.sleeps.empty() ? 0 : clock.sleeps[0];
        EXPECT_EQ(slept, c.nextSleep) << c.name;
    }
}

TEST(CTimer, SkippedFramesAreCountedPerSecond)
{
    FakeClock clock;
    CTimer timer(clock);
    timer.Init(2);
    clock.now += 500 + 200; // slice 500 at 2 fps; 200 late is under 3 slices
    timer.WaitFrame();
    EXPECT_FALSE(timer.IsFrameSkipped());
    timer.Init(60);
    clock.now += 16 + 60;
    timer.WaitFrame();
    EXPECT_TRUE(timer.IsFrameSkipped());
    // Together with the flagged wait above this makes 60 frames, numbered 0 to 59. The skip shows
    // in the count only once the next second begins.
    for (int i = 1; i < 60; ++i) {
        timer.WaitFrame();
    }
    EXPECT_EQ(timer.GetSkippedCount(), 0u);
    timer.WaitFrame(); // frame 60 starts a new second
    EXPECT_EQ(timer.GetSkippedCount(), 1u);
}

TEST(CTimer, RateZeroOnlyCounts)
{
    FakeClock clock;
    CTimer timer(clock);
    timer.Init(0);
    for (int i = 0; i < 5; ++i) {
        timer.WaitFrame();
    }
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(timer.GetFrameCount(), 5u);
    EXPECT_FALSE(timer.IsFrameSkipped());
}

TEST(CTimer, ResolutionRaisedByFirstAndEndedByLast)
{
    FakeClock clock;
    {
        CTimer first(clock);
        EXPECT_TRUE(first.UsesMultimediaTimer());
        {
            CTimer second(clock);
        }
        // The inner timer is gone, but the outer one still needs the raised period, so nothing may
        // have been ended yet.
        EXPECT_TRUE(clock.ended.empty());
    }
    EXPECT_EQ(clock.begun, (std::vector<uint32_t>{1}));
    EXPECT_EQ(clock.ended, (std::vector<uint32_t>{1}));

    FakeClock coarse;
    coarse.min = 15; // too coarse: the tick count serves, nothing is raised
    {
        CTimer timer(coarse);
        EXPECT_FALSE(timer.UsesMultimediaTimer());
        EXPECT_EQ(timer.GetMinPeriod(), 1u);
    }
    EXPECT_TRUE(coarse.begun.empty());
    EXPECT_TRUE(coarse.ended.empty());
}

} // namespace
