// Layout instances: input bits, the mute after ResetInput, the opening and
// closing events, and the draw order of records.
#include <gtest/gtest.h>

#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;

namespace {

struct Events
{
    std::vector<std::pair<int, uint32_t>> got;
    static void Cb(int ev, UIPlayer*, uint32_t bits, void* data)
    {
        static_cast<Events*>(data)->got.push_back({ev, bits});
    }
    int Count(int ev) const
    {
        int n = 0;
        for (auto& e : got)
            n += e.first == ev;
        return n;
    }
};

// One frame of input: mouse messages recorded, then the pad state.
void Frame(UIPlayer& p, bool leftDown, uint32_t pressed = 0, uint32_t held = 0, int wheel = 0)
{
    UIClearMouseMessages();
    if (leftDown)
        UIRecordMouseMessage(UI_WM_LBUTTONDOWN, 10, 10);
    SetUIInputState(pressed, held, 0, 0, 0, 0, 0, 0, wheel, leftDown);
    p.Update(1.0f, true);
}

struct PlayerTest : ::testing::Test
{
    void SetUp() override
    {
        LayoutBuilder b;
        SetStates(b.Add(UI_LAYOUT_GROUP, "ROOT"), {{0, 3, 0}, {4, 10, 0}, {0, 0, 0}, {0, 0, 0}, {11, 13, 0}});
        SetStates(b.Add(UI_LAYOUT_GROUP, "LIST_A", "ROOT"),
                  {{0, 5, 0}, {6, 10, 0}, {0, 0, 0}, {0, 0, 0}, {11, 16, 0}});
        // A second list is silent: its long opening does not hold up event 8.
        SetStates(b.Add(UI_LAYOUT_GROUP, "LIST_B", "ROOT"), {{0, 50, 0}, {51, 60, 0}});
        bytes = b.Bytes();
        ASSERT_TRUE(p.Load(bytes.data(), bytes.size()));
        p.SetCallback(Events::Cb, &ev);
    }
    void TearDown() override
    {
        UIClearMouseMessages();
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    std::vector<uint8_t> bytes;
    UIPlayer p;
    Events ev;
};

TEST_F(PlayerTest, OpeningBlocksInputThenReportsEvent8)
{
    p.SetAnimState(0); // one update at once
    int frames = 0;
    while (ev.Count(UI_EVENT_OPENED) == 0 && frames < 20) {
        Frame(p, false, 0x40);
        ++frames;
    }
    EXPECT_EQ(frames, 5); // LIST_A ends its opening at frame 5
    EXPECT_EQ(ev.Count(UI_EVENT_INPUT), 0);
    EXPECT_EQ(p.GetAnimState(), -1);
    Frame(p, false, 0x40);
    ASSERT_EQ(ev.got.back().first, UI_EVENT_INPUT);
    EXPECT_EQ(ev.got.back().second, 0x40u);

    p.SetAnimState(4, true);
    for (int i = 0; i < 10 && ev.Count(UI_EVENT_CLOSED) == 0; ++i)
        Frame(p, false);
    EXPECT_EQ(ev.Count(UI_EVENT_CLOSED), 1);
    EXPECT_FALSE(p.IsShown());
    EXPECT_TRUE(p.IsPaused());
}

TEST_F(PlayerTest, InputBitsFromPadMouseAndWheel)
{
    p.SetAnimState(0);
    for (int i = 0; i < 6; ++i)
        Frame(p, false);
    ev.got.clear();
    struct Case
    {
        bool left;
        uint32_t pressed, held;
        int wheel;
        uint32_t expect; // 0: no event
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0},
        {true, 0, 0, 0, UI_BIT_LEFT},          // press edge of the mouse
        {true, 0, 0, 0, 0},                    // held: no new edge
        {false, 0x4, 0x4, 0, UI_BIT_LEFT},     // the pad's bit of the same value
        {false, 0, 0x100, 0, 0x100},           // held pad bits pass through
        {false, 0, 0, -120, UI_BIT_WHEEL_NEG}, // wheel towards the user
        {false, 0, 0, 240, UI_BIT_WHEEL_POS},
    };
    for (const Case& c : cases) {
        ev.got.clear();
        Frame(p, c.left, c.pressed, c.held, c.wheel);
        if (c.expect == 0) {
            EXPECT_TRUE(ev.got.empty());
        } else {
            ASSERT_EQ(ev.got.size(), 1u);
            EXPECT_EQ(ev.got[0].second, c.expect);
        }
    }
}

TEST_F(PlayerTest, ResetInputMutesTwoUpdatesAndLatchesTheHeldButton)
{
    p.SetAnimState(0);
    for (int i = 0; i < 6; ++i)
        Frame(p, false);
    ev.got.clear();
    p.ResetInput();
    // Left held through the reset: never reported until released and pressed again.
    for (int i = 0; i < 4; ++i)
        Frame(p, true);
    EXPECT_TRUE(ev.got.empty());
    Frame(p, false);
    Frame(p, true);
    ASSERT_EQ(ev.got.size(), 1u);
    EXPECT_EQ(ev.got[0].second, UI_BIT_LEFT);

    // The mute: the pad's middle bit is dropped in the first two updates only.
    ev.got.clear();
    p.ResetInput();
    Frame(p, false); // release: clears the latches
    Frame(p, false, 0x1, 0x1);
    EXPECT_TRUE(ev.got.empty());
    Frame(p, false, 0x1, 0x1);
    ASSERT_EQ(ev.got.size(), 1u);
    EXPECT_EQ(ev.got[0].second, UI_BIT_MIDDLE);
}

TEST_F(PlayerTest, NothingBeforeFirstUpdateAndLastRecordDrawnFirst)
{
    RecordingDevice dev;
    LayoutBuilder b;
    b.Add(UI_LAYOUT_PICT, "TOP").path = "TOP.QVA";
    b.Add(UI_LAYOUT_PICT, "BOTTOM").path = "BOTTOM.QVA";
    std::vector<uint8_t> data = b.Bytes();
    UIPlayer q;
    ASSERT_TRUE(q.Load(data.data(), data.size()));
    q.Draw();
    EXPECT_TRUE(dev.draws.empty());
    q.Update(1.0f, true);
    q.Draw();
    EXPECT_EQ(dev.DrawnTextures(), (std::vector<std::string>{"BOTTOM.QVA", "TOP.QVA"}));
    q.SetActive(false);
    q.Draw();
    EXPECT_EQ(q.GetDrawHoldFrames(), 3);
}

} // namespace
