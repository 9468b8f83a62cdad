// The map window's input: one pad record a frame becomes the controller's
// record, the menu requests, the cursor keys, the stick, the screen edges,
// dragging and the simple unit list.
#include "platform/p_pad.h"
#include "tactical_windows/map_window.h"
#include "tactics/screen/gplayer.h"
#include "tactics/tactical_map.h"

#include "tactics/tac_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ov::platform;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct MapInput : ::testing::Test
{
    void SetUp() override
    {
        scene.map.SetMapSize(64, 64);
        map.AttachScene(&scene);
        map.SetVisible(true);
        map.SetPlayer(&player);
        map.SetCursorHex(5, 4, 1);
    }
    // A frame's record: the pad's held and newly pressed bits.
    static PadRecord Pad(uint32_t held = 0, uint32_t pressed = 0)
    {
        PadRecord p;
        std::memset(&p, 0, sizeof p);
        p.held = held | pressed;
        p.triggered = pressed;
        p.pointerX = 960;
        p.pointerY = 500;
        return p;
    }
    TacInputRecord Eval(const PadRecord& pad, bool* taken = nullptr)
    {
        TacInputRecord r;
        const bool t = map.EvaluateMapInput(r, pad);
        if (taken)
            *taken = t;
        return r;
    }
    static bool Same(const TacInputRecord& r, int k, int a, int b, int s)
    {
        return r.kind == k && r.first == a && r.second == b && r.sub == s;
    }

    TacticalMapScene scene;
    GPlayer player{nullptr, nullptr};
    GWinMap map;
};

TEST_F(MapInput, ButtonsMakeHexRecordsAndADirectionBlocksTheNextFrame)
{
    bool taken = false;
    EXPECT_TRUE(Same(Eval(Pad()), 5, 5, 4, 0)); // the cursor rests on a hex
    EXPECT_TRUE(Same(Eval(Pad(0, 0x4), &taken), 4, 5, 4, 0));
    EXPECT_TRUE(taken);
    EXPECT_TRUE(Same(Eval(Pad(0, 0x1)), 4, 5, 4, 1)); // normal mode: sub is the second button

    // A held direction clears the record; decide in the next frame does nothing.
    EXPECT_TRUE(Same(Eval(Pad(0x800, 0x4), &taken), 0, 0, 0, 0));
    EXPECT_FALSE(taken);
    EXPECT_TRUE(Same(Eval(Pad(0, 0x4)), 5, 5, 4, 0));
    EXPECT_TRUE(Same(Eval(Pad(0, 0x4)), 4, 5, 4, 0));

    // Special mode (the controller picks a target): cancel is the second button.
    player.SetState(3);
    EXPECT_TRUE(Same(Eval(Pad(0, 0x2)), 4, 5, 4, 1));
    EXPECT_TRUE(Same(Eval(Pad(0, 0x1)), 5, 5, 4, 0)); // sub opens the command panel (none here)
    player.SetState(0);

    // Without a hex under the cursor.
    scene.map.SetCursor(100, 100);
    EXPECT_TRUE(Same(Eval(Pad(0, 0x4)), 1, -1, -1, 0));
    EXPECT_TRUE(Same(Eval(Pad()), 1, -1, -1, 0));
}

TEST_F(MapInput, RightClickAsksForTheMenuOnceInTwentyFrames)
{
    PadRecord right = Pad();
    right.mousePressed[1] = 1;
    bool taken = false;
    Eval(right, &taken);
    EXPECT_TRUE(taken);
    EXPECT_EQ(map.MenuSuppressCount(), 20);
    int asks = 0;
    for (int f = 0; f < 20; ++f) {
        Eval(right, &taken);
        asks += taken ? 1 : 0;
    }
    EXPECT_EQ(asks, 0);
    Eval(right, &taken);
    EXPECT_TRUE(taken);
    // Not in special mode.
    player.SetState(4);
    for (int f = 0; f < 21; ++f)
        Eval(right, &taken);
    EXPECT_FALSE(taken);
}

TEST_F(MapInput, StickMovesTheTargetZoomWithinItsBand)
{
    PadRecord pad = Pad();
    pad.axes[1] = -127;
    std::vector<int> targets;
    for (int f = 0; f < 20; ++f) {
        map.StickZoom(pad);
        targets.push_back(map.View().TargetZoom());
    }
    EXPECT_EQ(targets[0], 103);
    EXPECT_EQ(targets[1], 106);
    EXPECT_EQ(targets.back(), 150);
    pad.axes[1] = 127;
    for (int f = 0; f < 20; ++f)
        map.StickZoom(pad);
    EXPECT_EQ(map.View().TargetZoom(), 100);
    // Sideways: right lowers, left raises.
    pad.axes[1] = 0;
    pad.axes[0] = -127;
    map.StickZoom(pad);
    EXPECT_GT(map.View().TargetZoom(), 100);
    // The wheel still reaches beyond the band, the stick pulls it back.
    pad = Pad();
    pad.wheel = -120;
    for (int f = 0; f < 20; ++f)
        map.WheelZoom(pad);
    EXPECT_EQ(map.View().Zoom(), 45);
    pad.wheel = 0;
    pad.axes[1] = -127;
    map.StickZoom(pad);
    EXPECT_EQ(map.View().TargetZoom(), 100);
}

TEST_F(MapInput, EdgesScrollFourAFrameAndADragHalvesItsWay)
{
    map.View().SetScrollRaw(100, 60);
    PadRecord pad = Pad();
    pad.pointerX = 10;
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollX(), 96);
    pad.pointerX = 1900;
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollX(), 100);
    pad.pointerX = 960;
    pad.pointerY = 900; // the bottom band above the footer
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollY(), 64);

    pad = Pad();
    pad.mouseDown[0] = 1;
    pad.pointerX = 500;
    map.EdgeAndDragScroll(pad); // the anchor
    EXPECT_TRUE(map.IsDragging());
    pad.pointerX = 507;
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollX(), 97); // 7 pixels: 3 now, 1 carried
    pad.pointerX = 508;
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollX(), 96); // 1 + 1 carried
    pad.mouseDown[0] = 0;
    map.EdgeAndDragScroll(pad);
    EXPECT_FALSE(map.IsDragging());
    // Ignored pointer frames: no edge scroll.
    map.IgnorePointerFrames(5);
    pad.pointerX = 10;
    map.EdgeAndDragScroll(pad);
    EXPECT_EQ(map.View().ScrollX(), 96);
}

TEST_F(MapInput, CursorKeysScrollAndOddRowsStepSixteenLess)
{
    PadRecord* pad = p_pad_get_state(0);
    *pad = Pad(0, 0x200); // down: row 5, odd
    map.ProcessPad();
    int col = -1, row = -1;
    map.GetCursorHex(&col, &row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(map.WasCursorMovedByPad());
    ASSERT_TRUE(map.View().IsScrolling());
    const int odd = map.View().ScrollDeltaX();
    MapWindowView plain = map.View();
    plain.ScrollToHex(5, 5, 6);
    EXPECT_EQ(odd, plain.ScrollDeltaX() - 16);
    // Up and down together leave the row; left and right the column.
    while (map.View().IsScrolling())
        map.View().StepScroll();
    *pad = Pad(0, 0x800 | 0x200 | 0x100 | 0x400);
    map.ProcessPad();
    map.GetCursorHex(&col, &row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 5);
    *pad = Pad();
}

struct UnitList : TacDocFixture
{
};

TEST_F(UnitList, ListsTheActiveTroopsOfTheOrderListOnly)
{
    TacticalMapScene scene;
    scene.map.SetMapSize(16, 12);
    GWinMap map;
    map.AttachScene(&scene);
    MakeTroop(0, 0, 2, 3);
    MakeTroop(0, 1, 4, 5);
    MakeTroop(0, 2, 6, 7);
    doc->sides().getTroop(0, 1).flags |= ov::model::TROOP_RESERVE; // set aside: not active
    auto& order = doc->sides().getTroopOrderList(0);
    order = {0u << 16, 1u << 16, 2u << 16, 3u << 16};
    map.OpenUnitList();
    EXPECT_TRUE(map.IsUnitListOpen());
    std::vector<uint32_t> expected;
    for (uint32_t k : order) {
        const int index = int(k >> 16);
        if (index < doc->sides().countValidTroops(0) && doc->sides().getTroop(0, index).IsActive())
            expected.push_back(uint32_t(index) * 65536u);
    }
    EXPECT_EQ(map.UnitListKeys(), expected);
    ASSERT_FALSE(expected.empty());
    // Choosing a row takes the cursor to the troop.
    map.FillUnitList(int(expected.size()) - 1);
    const uint32_t last = expected.back();
    const auto& t = doc->sides().getTroop(0, int(last >> 16));
    int col = -1, row = -1;
    map.GetCursorHex(&col, &row);
    EXPECT_EQ(col, t.col);
    EXPECT_EQ(row, t.row);
    EXPECT_TRUE(map.WasCursorMovedByPad());
    map.OnUnitListEvent(4);
    EXPECT_FALSE(map.IsUnitListOpen());
}

} // namespace
