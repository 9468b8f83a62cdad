// The screen fade and the pad input: the pad record from real mouse events
// and from scripted presses, frame by frame.
#include "platform/main_window.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_system.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::platform;
using namespace ov::host;

namespace {

// Steps the screen fade and the pad one frame at a time at 30 frames a second and compares each
// frame with a worked-out sequence. The fade tests start a fade, then call DrawScreenFade() once
// per frame, which both advances and draws it. The pad tests inject SDL mouse events or scripted
// presses, call p_pad_update() once per frame and read the record of pad 0. Input has to be
// injected before the update that should see it. Both fixtures install their own PSystem and
// remove it in TearDown, before the member it points to is destroyed.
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
    // Twenty ticks pass in ten draws, two ticks a frame at this rate. Opacity is 255 * n / 10 cut
    // to a whole number: 25.5 gives 25 in the first frame and 76.5 gives 76 in the third.
    EXPECT_EQ(seen, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    // Full opacity is reached in the tenth draw, but the state clears only in the eleventh, so
    // code waiting for state 0 sees one more fully covered frame.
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
    // A length of 2 ticks is a single frame at 30 frames a second, so the first draw already has
    // opacity 255.
    StartScreenFade(9, 2, 1);
    DrawScreenFade();
    // The device is a local object, so it is detached before an ASSERT below can leave the test.
    SetShellDrawDevice(nullptr);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"SetTexture", "SetRenderMode 260,0",
                                                      "SetRenderMode 261,64", "DrawStrip2D 104"}));
    ASSERT_EQ(device.lastStrip.size(), 4u);
    // The last vertex of the strip is the corner opposite the origin; its position shows that the
    // quad reaches the full 1920 by 1080.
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
        // Pad and wheel state live outside the fixture, so a button or wheel step left by an
        // earlier test would otherwise show up in the first read.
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
        // The values are copied out because the next p_pad_update() rewrites the record behind the
        // pointer.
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
    // Counted from the read after the click: the first repeat at 1, a wait of ten frames to 11,
    // then one every three frames.
    EXPECT_EQ(repeats, (std::vector<int>{1, 11, 14, 17, 20}));
    shelltest::InjectMouseButton(SDL_BUTTON_RIGHT, false);
    p_pad_update();
}

TEST_F(PadFixture, HoldTimerBlanksEveryFieldUntilItRunsOut)
{
    // The pointer needs a non-zero position first, or a blanked record could not be told from a
    // normal one.
    shelltest::InjectMotion(640, 360);
    p_pad_update();
    EXPECT_NE(p_pad_get_state(0)->pointerX, 0);
    // The hold lasts for one read here. The pointer then comes back without a new motion event, so
    // blanking the record does not lose the position.
    p_pad_set_hold(1, 2);
    p_pad_update();
    PadRecord* blank = p_pad_get_state(0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(blank);
    // Comparing raw bytes covers every field, including ones added later, and also any padding, so
    // the record has to be cleared as a whole.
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
    // Both buttons are still down in this second read, yet their pressed entries drop to 0: they
    // mark the moment of the press, not the hold. The wheel step is likewise used up by one read.
    p_pad_update();
    EXPECT_EQ(p->mousePressed[3], 0u);
    EXPECT_EQ(p->wheel, 0);
    shelltest::InjectMouseButton(SDL_BUTTON_X1, false);
    shelltest::InjectMouseButton(SDL_BUTTON_X2, false);
    p_pad_update();
}

// The seven bit words of pad 0 for the bits asked about.
struct PadWords
{
    uint32_t previousHeld, held, triggered, repeat, repeatOnly, released, tapped;
    bool operator==(const PadWords&) const = default;
};

PadWords WordsOf(uint32_t mask)
{
    const PadRecord& p = *p_pad_get_state(0);
    // The values are matched to the fields by position and all have one type, so a swapped pair
    // would still compile; keep the order of the declaration.
    return {p.previousHeld & mask, p.held & mask,       p.triggered & mask, p.repeat & mask,
            p.repeatOnly & mask,   p.released & mask, p.tapped & mask};
}

// A scripted press of a mouse button's bit gives, frame for frame, the pad
// words of a real click of that button held as long.
TEST_F(PadFixture, AScriptedButtonPressMatchesARealClickFrameForFrame)
{
    struct Case
    {
        uint32_t bit;
        uint8_t button;
        int frames;
    };
    // The 12-frame case is long enough for the second repeat: the click is read 1, the first
    // repeat read 2 and the next read 12.
    const Case cases[] = {{PAD_LEFT, SDL_BUTTON_LEFT, 1},
                          {PAD_LEFT, SDL_BUTTON_LEFT, 3},
                          {PAD_RIGHT, SDL_BUTTON_RIGHT, 2},
                          {PAD_MIDDLE, SDL_BUTTON_MIDDLE, 12}};
    for (const Case& c : cases) {
        // Four reads past the release also compare the released and tapped words and the return to
        // rest.
        const int span = c.frames + 4;
        std::vector<PadWords> real, scripted;
        p_pad_reset();
        for (int f = 0; f < span; ++f) {
            if (f == 0 || f == c.frames)
                shelltest::InjectMouseButton(c.button, f == 0);
            p_pad_update();
            real.push_back(WordsOf(c.bit));
        }
        p_pad_reset();
        p_pad_inject(c.bit, c.frames);
        for (int f = 0; f < span; ++f) {
            p_pad_update();
            scripted.push_back(WordsOf(c.bit));
        }
        EXPECT_EQ(scripted, real) << "bit " << c.bit << " for " << c.frames << " frames";
    }
}

// Moves (bits no mouse button makes) and confirms as a pad script gives them:
// the frames in which each bit triggers and repeats. A move's first repeat
// comes with its trigger, so a list moves in the press's own frame; a
// confirm given the frame after a move does not swallow it; presses given
// together all go down; a press never keeps an earlier one held.
TEST_F(PadFixture, ScriptedMovesAndConfirmsTriggerAndRepeatFrameForFrame)
{
    // CONFIRM is the left button's bit, so it keeps the timing of a real click and repeats one
    // read after its trigger, while DOWN and UP repeat in the same read.
    constexpr uint32_t DOWN = 0x200, UP = 0x800, CONFIRM = PAD_LEFT;
    struct Press
    {
        int atFrame; // given after this many reads
        uint32_t bits;
        int frames;
    };
    struct Want
    {
        uint32_t bit;
        // Read numbers, counted from 1, in which the bit was set.
        std::vector<int> triggered, repeated, held;
    };
    struct Case
    {
        const char* name;
        std::vector<Press> presses;
        std::vector<Want> wants;
    };
    // In the held move, 15 reads give repeats at 1, 11 and 14; the next would be 17, after the
    // release. In the last case the second press arrives while the bit is down, so it neither
    // triggers again nor shortens the first press's three reads.
    const Case cases[] = {
        {"one move", {{0, DOWN, 1}}, {{DOWN, {1}, {1}, {1}}}},
        {"a move held", {{0, DOWN, 15}}, {{DOWN, {1}, {1, 11, 14}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}}},
        {"a move then a confirm",
         {{0, DOWN, 1}, {1, CONFIRM, 1}},
         {{DOWN, {1}, {1}, {1}}, {CONFIRM, {2}, {3}, {2}}}},
        {"a move and a confirm together", {{0, DOWN | CONFIRM, 1}}, {{DOWN, {1}, {1}, {1}}, {CONFIRM, {1}, {2}, {1}}}},
        {"two moves in a row", {{0, DOWN, 1}, {1, UP, 1}}, {{DOWN, {1}, {1}, {1}}, {UP, {2}, {2}, {2}}}},
        {"a move pressed again while down", {{0, DOWN, 3}, {1, DOWN, 1}}, {{DOWN, {1}, {1}, {1, 2, 3}}}},
    };
    for (const Case& c : cases) {
        p_pad_reset();
        std::vector<Want> got;
        for (const Want& w : c.wants)
            got.push_back({w.bit, {}, {}, {}});
        // Thirty reads run well past the longest press, so a late trigger, repeat or stuck bit
        // would add an unexpected entry.
        for (int f = 1; f <= 30; ++f) {
            for (const Press& p : c.presses)
                if (p.atFrame == f - 1)
                    p_pad_inject(p.bits, p.frames);
            p_pad_update();
            const PadRecord& pad = *p_pad_get_state(0);
            for (Want& w : got) {
                if (pad.triggered & w.bit)
                    w.triggered.push_back(f);
                if (pad.repeat & w.bit)
                    w.repeated.push_back(f);
                if (pad.held & w.bit)
                    w.held.push_back(f);
            }
        }
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].triggered, c.wants[i].triggered) << c.name << ", bit " << c.wants[i].bit;
            EXPECT_EQ(got[i].repeated, c.wants[i].repeated) << c.name << ", bit " << c.wants[i].bit;
            EXPECT_EQ(got[i].held, c.wants[i].held) << c.name << ", bit " << c.wants[i].bit;
        }
    }
}

TEST(PadAxes, NormaliseWithDeadZone)
{
    struct Case
    {
        int raw, want;
    };
    // Values up to 64 either way count as rest, and those beyond 127 are clamped. The range
    // between is stretched to start near zero instead of jumping to 65: one step past the zone
    // gives 1 * 127 / 63, cut to 2.
    for (Case c : {Case{0, 0}, Case{64, 0}, Case{-64, 0}, Case{65, 2}, Case{127, 127}, Case{300, 127},
                   Case{-127, -127}, Case{-300, -127}})
        EXPECT_EQ(PadNormaliseAxis(c.raw), c.want) << c.raw;
}

} // namespace
