// The screen fade and the pad input.
#include "platform/main_window.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_system.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::host;

namespace {

struct FadeFixture : ::testing::Test
{
    PSystem sys;
    void SetUp() override
    {
        SetPSystem(&sys);
        p_set_frame_rate(30);
        InitScreenFade();
    }
    void TearDown() override { SetPSystem(nullptr); }
};

TEST_F(FadeFixture, FadeOutToBlackOverTwentyTicks)
{
    StartScreenFade(3, 20, 0);
    EXPECT_EQ(GetScreenFadeState(3), FADE_OUT_TO_BLACK);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        DrawScreenFade();
        seen.push_back(CurrentScreenFade().opacity);
        EXPECT_EQ(GetScreenFadeState(3), FADE_OUT_TO_BLACK);
    }
    EXPECT_EQ(seen, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    DrawScreenFade();
    EXPECT_EQ(GetScreenFadeState(3), 0);
    EXPECT_EQ(CurrentScreenFade().opacity, 255);
}

TEST_F(FadeFixture, ZeroDurationChangesStateNextFrameAndKeepsOpacity)
{
    StartScreenFade(1, 0, 0);
    EXPECT_EQ(GetScreenFadeState(1), FADE_IN_FROM_BLACK);
    DrawScreenFade();
    EXPECT_EQ(GetScreenFadeState(1), 0);
    EXPECT_EQ(CurrentScreenFade().opacity, 0);
}

TEST_F(FadeFixture, WhiteFadeDrawsAWhiteQuadOverTheScreen)
{
    shelltest::RecordingDevice device;
    SetShellDrawDevice(&device);
    DrawScreenFade(); // faded in: nothing drawn
    EXPECT_TRUE(device.calls.empty());
    StartScreenFade(9, 2, 1);
    DrawScreenFade();
    SetShellDrawDevice(nullptr);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"SetTexture", "SetRenderMode 260,0",
                                                      "SetRenderMode 261,64", "DrawStrip2D 104"}));
    ASSERT_EQ(device.lastStrip.size(), 4u);
    const ShellVertex2D& far = device.lastStrip[3];
    EXPECT_EQ(far.x, 1920);
    EXPECT_EQ(far.y, 1080);
    EXPECT_EQ(far.z, 10);
    EXPECT_EQ(far.u, 1.f);
    EXPECT_EQ((std::vector<int>{far.r, far.g, far.b, far.a}), (std::vector<int>{255, 255, 255, 255}));
}

struct PadFixture : ::testing::Test
{
    PSystem sys;
    void SetUp() override
    {
        ASSERT_TRUE(HostWindowVideoInit() || SDL_WasInit(SDL_INIT_EVENTS));
        HostWindowReset();
        SetPSystem(&sys);
        p_set_frame_rate(30);
        p_pad_reset();
        ResetMouseWheel();
    }
    void TearDown() override { SetPSystem(nullptr); }
};

TEST_F(PadFixture, ClickHeldThreeFrames)
{
    struct Frame
    {
        uint32_t triggered, held, pressed;
    };
    std::vector<Frame> frames;
    for (int f = 1; f <= 5; ++f) {
        if (f == 1)
            shelltest::InjectMouseButton(SDL_BUTTON_LEFT, true);
        if (f == 4)
            shelltest::InjectMouseButton(SDL_BUTTON_LEFT, false);
        p_pad_update();
        PadRecord* p = p_pad_get_state(0);
        frames.push_back({p->triggered & PAD_LEFT, p->held & PAD_LEFT, p->mousePressed[0]});
    }
    // Triggered in frame 1 only, held in frames 1 to 3, let go in frame 4.
    EXPECT_EQ(frames[0].triggered, PAD_LEFT);
    EXPECT_EQ(frames[1].triggered, 0u);
    EXPECT_EQ(frames[2].triggered, 0u);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(frames[f].held, PAD_LEFT) << "frame " << f + 1;
    EXPECT_EQ(frames[3].held, 0u);
    EXPECT_EQ(frames[4].held, 0u);
    EXPECT_EQ(frames[0].pressed, 1u);
    EXPECT_EQ(frames[1].pressed, 0u);
}

TEST_F(PadFixture, HeldButtonRepeatsOnFirstThenEleventhThenEveryThirdFrame)
{
    shelltest::InjectMouseButton(SDL_BUTTON_RIGHT, true);
    p_pad_update(); // the click frame: the bit appears at the end of the read
    std::vector<int> repeats;
    for (int f = 1; f <= 20; ++f) {
        p_pad_update();
        if (p_pad_get_state(0)->repeat & PAD_RIGHT)
            repeats.push_back(f);
        EXPECT_EQ(p_pad_get_state(0)->repeatOnly & PAD_RIGHT, p_pad_get_state(0)->repeat & PAD_RIGHT);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 11, 14, 17, 20}));
    shelltest::InjectMouseButton(SDL_BUTTON_RIGHT, false);
    p_pad_update();
}

TEST_F(PadFixture, HoldTimerBlanksEveryFieldUntilItRunsOut)
{
    shelltest::InjectMotion(640, 360);
    p_pad_update();
    EXPECT_NE(p_pad_get_state(0)->pointerX, 0);
    p_pad_set_hold(1, 2);
    p_pad_update();
    PadRecord* blank = p_pad_get_state(0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(blank);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(PadRecord), [](uint8_t b) { return b == 0; }));
    p_pad_update();
    EXPECT_NE(p_pad_get_state(0)->pointerX, 0);
}

TEST_F(PadFixture, ExtraButtonsAndWheelAreSeenInOneFrame)
{
    shelltest::InjectMouseButton(SDL_BUTTON_X1, true);
    shelltest::InjectMouseButton(SDL_BUTTON_X2, true);
    // The wheel reaches the pad through the window procedure's latch.
    MainWindowProc(nullptr, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(120) << 16), 0);
    p_pad_update();
    PadRecord* p = p_pad_get_state(0);
    EXPECT_EQ(p->mousePressed[3], 1u);
    EXPECT_EQ(p->mousePressed[4], 1u);
    EXPECT_EQ(p->triggered & (PAD_FIRST_EXTRA | PAD_SECOND_EXTRA), PAD_FIRST_EXTRA | PAD_SECOND_EXTRA);
    EXPECT_EQ(p->wheel, 120);
    p_pad_update();
    EXPECT_EQ(p->mousePressed[3], 0u);
    EXPECT_EQ(p->wheel, 0);
    shelltest::InjectMouseButton(SDL_BUTTON_X1, false);
    shelltest::InjectMouseButton(SDL_BUTTON_X2, false);
    p_pad_update();
}

TEST(PadAxes, NormaliseWithDeadZone)
{
    struct Case
    {
        int raw, want;
    };
    for (Case c : {Case{0, 0}, Case{64, 0}, Case{-64, 0}, Case{65, 2}, Case{127, 127}, Case{300, 127},
                   Case{-127, -127}, Case{-300, -127}})
        EXPECT_EQ(PadNormaliseAxis(c.raw), c.want) << c.raw;
}

} // namespace
