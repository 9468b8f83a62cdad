// The turn-start banner on an injected millisecond clock: it fades in however
// it was opened, stays 1.5 s, fades out, then signals the turn thread's
// event; only a turn-start banner with an event lets the turn-start events run.
#include "info_windows/turn_start_window.h"

#include "model/document_event.h"

#include "model/game_messages.h"
#include <gtest/gtest.h>

#include <vector>

using namespace ov::app;
using namespace ov::info_windows;


namespace {

using ov::model::zqCEvent;

uint32_t g_bannerNow = 0;
uint32_t BannerClock()
{
    return g_bannerNow;
}
std::vector<int> g_turnStartCalls;
void TurnStartEvents(int, int sidePlusOne)
{
    g_turnStartCalls.push_back(sidePlusOne);
}

struct BannerFixture : ::testing::Test
{
    void SetUp() override
    {
        SLGTurnStart::SetClock(BannerClock);
        SLGTurnStart::SetTurnStartEvents(TurnStartEvents);
        g_turnStartCalls.clear();
        parent.SetVisible(true);
        banner = new SLGTurnStart(0, 0, 0, 0);
        parent.SetChild(banner, 14);
        banner->SetParent(&parent, 14);
        banner->OnCreate();
    }
    void TearDown() override
    {
        SLGTurnStart::SetClock(nullptr);
        SLGTurnStart::SetTurnStartEvents(nullptr);
    }
    // Frames at the clock until the banner has gone (at most n).
    int RunUntilGone(uint32_t from, uint32_t step, int n)
    {
        int frames = 0;
        for (g_bannerNow = from; frames < n && banner->IsVisible(); g_bannerNow += step, ++frames) {
            banner->FrameWork(0);
            banner->DrawContents(0);
            banner->Update(0);
        }
        banner->Update(0);
        return frames;
    }
    GWindow parent{1920, 1080, 0, 0};
    SLGTurnStart* banner = nullptr;
};

TEST_F(BannerFixture, ABannerStaysFifteenHundredMillisecondsThenSignalsOnce)
{
    g_bannerNow = 1000;
    banner->Open(1);
    zqCEvent ev;
    banner->TakeRequest({ov::REQ_PHASE_START, 0, 0, 0}, &ev);
    EXPECT_TRUE(banner->IsVisible());
    g_bannerNow = 2499;
    banner->FrameWork(0);
    EXPECT_FALSE(banner->IsClosing());
    g_bannerNow = 2500;
    banner->FrameWork(0);
    EXPECT_TRUE(banner->IsClosing()); // the fade-out starts at 1500 ms
    RunUntilGone(2500, 33, 20);
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(g_turnStartCalls.size(), 1u); // a turn-start banner lets the events run once
}

TEST_F(BannerFixture, ABannerAfterAClosedOneStaysItsWholeTime)
{
    // The first banner's closing slide must not hide the next one at the end
    // of its opening slide (the turn thread would wait on it for ever).
    zqCEvent first, second;
    g_bannerNow = 0;
    banner->Open(1);
    banner->TakeRequest({1208, 0, 0, 0}, &first);
    RunUntilGone(1500, 33, 40);
    ASSERT_EQ(first.signalCount(), 1);
    g_bannerNow = 5000;
    banner->TakeRequest({1209, 0, 0, 1}, &second);
    for (int f = 0; f < 20; ++f, g_bannerNow += 10) {
        banner->FrameWork(0);
        banner->DrawContents(0);
        banner->Update(0);
    }
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(second.signalCount(), 0);
    RunUntilGone(6500, 33, 40);
    EXPECT_EQ(second.signalCount(), 1);
}

TEST_F(BannerFixture, AClockWrapDuringTheBannerDoesNotHoldIt)
{
    g_bannerNow = 0xFFFFFF00u;
    banner->Open(1);
    zqCEvent ev;
    banner->SetEvent(&ev);
    const int frames = RunUntilGone(0xFFFFFF00u, 100, 40);
    EXPECT_LT(frames, 30);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(BannerFixture, HandOverBannersAndBannersWithoutAnEventRunNoTurnStartEvents)
{
    zqCEvent ev;
    g_bannerNow = 0;
    banner->TakeRequest({ov::REQ_PRODUCTION, 0, 0, 1}, &ev); // the hand-over banner opens with the event
    EXPECT_EQ(banner->GetVariant(), 1);
    EXPECT_TRUE(banner->IsVisible());
    RunUntilGone(0, 100, 40);
    EXPECT_EQ(ev.signalCount(), 1);
    banner->OnCreate();
    banner->Open(1);
    RunUntilGone(0, 100, 40);
    EXPECT_FALSE(banner->EventsPending());
    EXPECT_TRUE(g_turnStartCalls.empty());
}

TEST_F(BannerFixture, APhaseStartWithoutAVisibleBannerIsSignalledAtOnce)
{
    zqCEvent ev;
    banner->TakeRequest({ov::REQ_PHASE_START, 0, 0, 0}, &ev);
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_FALSE(banner->IsVisible());
}

} // namespace
