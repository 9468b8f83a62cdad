// List objects driven by injected pad, wheel and pointer input: the cell
// tables, item counts, the move rules (wrap, clamp, page, jump), the wheel
// cooldown, and the decide/cancel/move reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

struct Report
{
    int event, a, b;
    bool operator==(const Report& o) const { return event == o.event && a == o.a && b == o.b; }
};

struct ListFixture : ::testing::Test
{
    RecordingDevice dev;
    UIPlayer player;
    UIListObject* list = nullptr;
    std::vector<Report> reports;

    // A list of `cells` rows (ROW_0 at y 100, each 40 high: group objects
    // have no size, so the rows are hit through picture children), arrows
    // and a six-part scroll bar.
    // With decideAnimation the rows have a state-3 range (frames 10..15).
    void Build(int cells, bool decideAnimation = false)
    {
        LayoutBuilder b;
        b.Add(UI_LAYOUT_GROUP, "LIST_MENU");
        for (int i = 0; i < cells; ++i) {
            auto& r = b.Add(UI_LAYOUT_GROUP, "ROW_" + std::to_string(i), "LIST_MENU");
            r.posY = 100.0f + 40.0f * i;
            if (decideAnimation)
                SetStates(r, {{}, {}, {}, {10, 15, 0}});
            auto& p = b.Add(UI_LAYOUT_PICT, "CURSOR_" + std::to_string(i), "ROW_" + std::to_string(i));
            p.path = "UI/ROW.QVA";
        }
        b.Add(UI_LAYOUT_GROUP, "SCROLL_BAR_V", "LIST_MENU");
        for (const char* n : {"BAR_T", "BAR_C", "BAR_B", "BACK_T", "BACK_C", "BACK_B"})
            b.Add(UI_LAYOUT_GROUP, n, "SCROLL_BAR_V");
        b.records.back().posY = 200.0f; // BACK_B: the track runs 0..200
        for (const char* n : {"SCROLL_ARW_L", "SCROLL_ARW_R", "SCROLL_ARW_T", "SCROLL_ARW_B"})
            b.Add(UI_LAYOUT_GROUP, n, "LIST_MENU");
        dev.Size("UI/ROW.QVA", 300, 40);
        const auto bytes = b.Bytes();
        ASSERT_TRUE(player.Load(bytes.data(), bytes.size()));
        list = static_cast<UIListObject*>(player.GetListObject(0));
        ASSERT_NE(list, nullptr);
        list->SetListEventFn(
            [](int e, int a, int bb, void* d) {
                static_cast<ListFixture*>(d)->reports.push_back({e, a, bb});
            },
            this);
        list->RequestRefresh(0);
        list->SetInputDelay(0);
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        player.Update(1.0f, false); // the objects end their (empty) opening
        player.Update(1.0f, false); // the instance sees it; the list settles
        ASSERT_EQ(player.GetAnimState(), -1);
        reports.clear();
    }
    void TearDown() override { SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

    // One update with pad bits pressed (also held and repeating) and the wheel.
    void Frame(uint32_t pressed, int wheel, uint32_t held = 0, int click = 0)
    {
        SetUIInputState(pressed, pressed | held, pressed, click, 0, 0, 0, 0, wheel, click);
        list->Update(1.0f, false);
    }
    std::pair<int, int> Row() const { return {list->GetCursorRow(), list->GetScrollRow()}; }
};

} // namespace

TEST_F(ListFixture, CellTablesFollowTheFileOrder)
{
    Build(4);
    EXPECT_EQ(list->GetRowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(list->GetCell(i)->GetName(), ("ROW_" + std::to_string(i)).c_str());
        EXPECT_STREQ(list->GetCursorPart(i)->GetName(), ("CURSOR_" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(list->GetCell(4), nullptr);
    EXPECT_EQ(list->GetCell(-1), nullptr);
    EXPECT_EQ(list->GetBarTrackLength(), 200);
}

TEST_F(ListFixture, FittingRowsWrapAndStopWhileHeld)
{
    Build(5);
    list->SetItemCount(0, 3, 0, true);
    list->SetHoverTracking(0);
    list->SetCursor(0, 0, 0, 2, true);
    Frame(UI_PAD_DOWN, 0);
    EXPECT_EQ(Row(), std::make_pair(0, 0)); // 3 items: 2 -> 0
    Frame(UI_PAD_DOWN, 0);
    Frame(UI_PAD_DOWN, 0);
    EXPECT_EQ(Row().first, 2); // reaching the end puts the key in the held mask
    Frame(UI_PAD_DOWN, 0);
    EXPECT_EQ(Row().first, 2); // still held: no wrap
    Frame(0, 0);               // released
    Frame(UI_PAD_DOWN, 0);
    EXPECT_EQ(Row().first, 0); // a new press wraps
}

TEST_F(ListFixture, ScrollingRows)
{
    Build(5);
    list->SetHoverTracking(0);
    struct Case
    {
        const char* what;
        uint32_t key;
        int cursor, scroll;
        bool wrap, edge;
        int wantCursor, wantScroll;
    };
    const Case cases[] = {
        {"down at the last item wraps", UI_PAD_DOWN, 4, 15, true, false, 0, 0},
        {"down at the last item without wrap", UI_PAD_DOWN, 4, 15, false, false, 4, 15},
        {"page down", UI_PAD_RIGHT, 4, 10, true, false, 4, 15},
        {"page down clamps", UI_PAD_RIGHT, 4, 13, true, false, 4, 15},
        {"page up", UI_PAD_LEFT, 0, 7, true, false, 0, 2},
        {"jump to the first cell", UI_PAD_LEFT, 3, 7, true, false, 0, 7},
        {"down scrolls at the bottom cell", UI_PAD_DOWN, 4, 3, true, false, 4, 4},
        {"edge cursor up", UI_PAD_UP, 2, 3, true, true, 0, 2},
        {"up at the first item wraps", UI_PAD_UP, 0, 0, true, false, 4, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->SetItemCount(0, 20, 0, false);
        list->SetWrapAround(c.wrap);
        list->SetEdgeCursor(c.edge);
        list->SetCursor(0, 0, c.scroll, c.cursor, true);
        list->IgnoreHeldKeys();
        Frame(0, 0); // release everything
        list->SetHoverIndex(3, 1);
        Frame(c.key, 0);
        EXPECT_EQ(Row(), std::make_pair(c.wantCursor, c.wantScroll));
    }
    EXPECT_EQ(list->GetHoverIndex(1), -1); // a row move clears the hover
}

TEST_F(ListFixture, ItemCountShrinkKeepsScrollAndCursorInRange)
{
    Build(5);
    list->SetItemCount(0, 20, 0, false);
    list->SetCursor(0, 0, 10, 2, true);
    list->SetItemCount(0, 12, 2, false);
    EXPECT_EQ(Row(), std::make_pair(2, 7));
    // Fewer items than cells: no negative scroll, the cursor on an item.
    list->SetCursor(0, 0, 7, 4, true);
    list->SetItemCount(0, 3, 2, false);
    EXPECT_EQ(Row().second, 0);
    EXPECT_LT(Row().first + Row().second, 3);
}

TEST_F(ListFixture, WheelCooldown)
{
    Build(5);
    list->SetItemCount(0, 20, 0, false);
    list->SetWheelAxis(1);
    list->SetHoverTracking(0);
    Frame(0, 0); // the wheel waits until the list has settled
    Frame(0, -120);
    EXPECT_EQ(Row().first, 1);
    for (int i = 0; i < 5; ++i)
        Frame(0, -120); // five updates of cooldown
    EXPECT_EQ(Row().first, 1);
    Frame(0, -120);
    EXPECT_EQ(Row().first, 2);
    Frame(0, 0);
    for (int i = 0; i < 5; ++i)
        Frame(0, 0);
    Frame(0, 120); // away from the user: up
    EXPECT_EQ(Row().first, 1);
}

TEST_F(ListFixture, InputScriptReportsDecideCancelAndMoves)
{
    Build(5);
    list->SetItemCount(0, 8, 0, false);
    // Move down twice by pad, decide, cancel; then point at row 3 and click.
    Frame(UI_PAD_DOWN, 0);
    Frame(0, 0);
    Frame(UI_PAD_DOWN, 0);
    Frame(UI_PAD_DECIDE, 0);
    Frame(0, 0);
    Frame(UI_PAD_CANCEL, 0);
    UIRecordMouseMessage(0x200, 150, 100 + 40 * 3 + 10);
    Frame(0, 0);
    Frame(0, 0, 0, 1);
    UIClearMouseMessages();
    const std::vector<Report> want = {
        {UI_LIST_EVENT_ROW_MOVED, 1, 0}, {UI_LIST_EVENT_ROW_MOVED, 2, 0}, {UI_LIST_EVENT_DECIDE, 2, 2},
        {UI_LIST_EVENT_CANCEL, 0, 2},    {UI_LIST_EVENT_ROW_HOVER, 3, 0}, {UI_LIST_EVENT_DECIDE, 3, 3},
    };
    ASSERT_EQ(reports.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(reports[i].event, want[i].event) << i;
        EXPECT_EQ(reports[i].a, want[i].a) << i;
        EXPECT_EQ(reports[i].b, want[i].b) << i;
    }
    EXPECT_EQ(list->GetCursorRow(), 3); // the click moved the cursor to the row
}

TEST_F(ListFixture, DecidedCellReportsTheEndOfItsAnimation)
{
    Build(5, true);
    list->SetItemCount(0, 5, 0, false);
    list->SetHoverTracking(0);
    Frame(UI_PAD_DOWN, 0);
    Frame(0, 0);
    Frame(UI_PAD_DECIDE, 0);
    EXPECT_EQ(list->GetRowCell(1)->GetState(), 3);
    reports.clear();
    SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int f = 0; f < 10; ++f)
        player.Update(1.0f, false); // the cell plays frames 10..15, then reports once
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (Report{UI_LIST_EVENT_DECIDE_ENDED, 0, 1}));
}

TEST_F(ListFixture, HitTestCellsFindsTheRowUnderTheLastMouseMessage)
{
    Build(5);
    list->SetItemCount(0, 8, 0, false);
    UIRecordMouseMessage(0x200, 150, 100 + 40 * 2 + 10);
    EXPECT_EQ(list->HitTestCells(), 2);
    UIRecordMouseMessage(0x200, 150, 20);
    EXPECT_EQ(list->HitTestCells(), -1);
    UIRecordMouseMessage(0x200, 150, 110);
    list->SetItemCount(0, 1, 0, false);
    EXPECT_EQ(list->HitTestCells(), -1); // a single row: nothing to pick
    list->SetItemCount(0, 8, 0, false);
    list->SetMoveKeysOff(1);
    EXPECT_EQ(list->HitTestCells(), -1);
    list->SetMoveKeysOff(0);
    // With the platform's cursor query the pointer is the cursor now, while
    // the cell hit test keeps to the last mouse message.
    UIMouseSource source;
    source.cursorPosition = [] { return static_cast<uint32_t>(150 | (100 + 40 * 3 + 10) << 16); };
    SetUIMouseSource(source);
    int x = 0, y = 0;
    UIGetCursorPos(&x, &y);
    EXPECT_EQ(y, 100 + 40 * 3 + 10);
    EXPECT_EQ(list->HitTestCells(), 0);
    SetUIMouseSource(UIMouseSource{});
    UIClearMouseMessages();
}

namespace {

// A list of five rows with a picture scroll bar at x 1000: the track runs
// from y 100 to 300 (BACK_B at y 290, 10 high), the thumb caps are 5 and the
// centre 10 texels high.
struct BarFixture : ListFixture
{
    void BuildBar(const char* bottomImage)
    {
        LayoutBuilder b;
        b.Add(UI_LAYOUT_GROUP, "LIST_MENU");
        for (int i = 0; i < 5; ++i)
            b.Add(UI_LAYOUT_GROUP, "ROW_" + std::to_string(i), "LIST_MENU").posY = 100.0f + 40.0f * i;
        b.Add(UI_LAYOUT_GROUP, "SCROLL_BAR_V", "LIST_MENU").posX = 1000.0f;
        const std::pair<const char*, const char*> parts[] = {
            {"BAR_T", "UI/CAP.QVA"},   {"BAR_C", "UI/MID.QVA"},   {"BAR_B", bottomImage},
            {"BACK_T", "UI/BACK.QVA"}, {"BACK_C", "UI/BACK.QVA"}, {"BACK_B", "UI/BACK.QVA"}};
        for (const auto& [name, image] : parts) {
            auto& r = b.Add(UI_LAYOUT_PICT, name, "SCROLL_BAR_V");
            r.path = image;
        }
        b.records[b.records.size() - 3].posY = 100.0f; // BACK_T
        b.records[b.records.size() - 1].posY = 290.0f; // BACK_B
        dev.Size("UI/CAP.QVA", 16, 5);
        dev.Size("UI/MID.QVA", 16, 10);
        dev.Size("UI/CAP_PADDED.QVA", 16, 6, 16, 5); // a 5-texel cap in a 6-texel texture
        dev.Size("UI/BACK.QVA", 16, 10);
        const auto bytes = b.Bytes();
        ASSERT_TRUE(player.Load(bytes.data(), bytes.size()));
        list = static_cast<UIListObject*>(player.GetListObject(0));
        ASSERT_NE(list, nullptr);
        list->RequestRefresh(0);
        list->SetInputDelay(0);
        list->SetHoverTracking(0);
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        player.Update(1.0f, false);
        player.Update(1.0f, false);
    }
    float Y(const char* name) const { return player.FindObject(CalcNameHash(name))->GetPos().y; }
    // One update with the pointer at (x, y) and the left button pressed/held.
    void Pointer(int x, int y, int press, int held)
    {
        UIRecordMouseMessage(0x200, x, y);
        SetUIInputState(0, 0, 0, press, 0, 0, 0, 0, 0, held);
        list->Update(1.0f, false);
    }
};

} // namespace

TEST_F(BarFixture, ThumbSizeAndPosition)
{
    BuildBar("UI/CAP.QVA");
    ASSERT_EQ(list->GetBarTrackLength(), 200);
    list->SetItemCount(0, 20, 0, false);
    list->SetCursor(0, 0, 15, 0, true);
    // 5 of 20 rows: L = 200 * 5 / 20 = 50; scroll 15 of 15 puts it at the end.
    EXPECT_FLOAT_EQ(Y("BAR_T"), 250.0f);
    EXPECT_FLOAT_EQ(Y("BAR_C"), 255.0f);
    EXPECT_FLOAT_EQ(Y("BAR_B"), 300.0f - 5.0f - 1.0f); // the bottom cap sits one pixel higher
    EXPECT_TRUE(player.FindObject(CalcNameHash("BAR_C"))->IsVisible());
    list->SetItemCount(0, 5, 0, false); // no overflow: the bar hides
    EXPECT_FALSE(player.FindObject(CalcNameHash("BAR_C"))->IsVisible());
}

// Dragging maps pointer pixels to rows by the free track length, that is the
// track less the thumb as it is measured on the screen (from the top cap's
// y to the bottom cap's y plus its texture height).
TEST_F(BarFixture, DragMapsPixelsToRows)
{
    struct Case
    {
        const char* bottomImage;
        int thumb, dy, wantScroll;
    };
    const Case cases[] = {
        // A padded bottom cap: the thumb measures 50 and the free track 150,
        // so 30 pixels give 30 * 15 / 150 = 3 rows.
        {"UI/CAP_PADDED.QVA", 50, 30, 3},
        // A tight cap measures 49 (the cap's one-pixel lift): 30 * 15 / 151 = 2.
        {"UI/CAP.QVA", 49, 30, 2},
        {"UI/CAP.QVA", 49, 31, 3},
        {"UI/CAP.QVA", 49, 1000, 15}, // clamped to the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottomImage + std::string(" dy ") + std::to_string(c.dy));
        player.Release();
        BuildBar(c.bottomImage);
        list->SetItemCount(0, 20, 0, false);
        list->SetCursor(0, 0, 0, 2, true);
        const float thumbBottom = Y("BAR_B") + player.FindObject(CalcNameHash("BAR_B"))->GetHeight();
        EXPECT_EQ(static_cast<int>(thumbBottom - Y("BAR_T")), c.thumb);
        Pointer(1005, 120, 1, 1); // press on the thumb
        Pointer(1005, 120 + c.dy, 0, 1);
        EXPECT_EQ(list->GetScrollRow(), c.wantScroll);
        // The cursor stays on its item while the item is in view.
        EXPECT_EQ(list->GetCursorRow(), std::clamp(2 - c.wantScroll, 0, 4));
        Pointer(1005, 120 + c.dy, 0, 0); // released: the drag ends
        Pointer(1005, 120, 0, 0);
        EXPECT_EQ(list->GetScrollRow(), c.wantScroll);
    }
    UIClearMouseMessages();
}

// Screens hold lists as plain objects found by name: the list operations
// work through the base, and are harmless on any other object.
TEST_F(ListFixture, ListOperationsThroughTheBaseObject)
{
    Build(5);
    UIBaseObject* o = player.GetListObject(0);
    o->SetItemCount(0, 20, 0, false);
    o->SetCursor(0, 0, 3, 1, true);
    EXPECT_EQ(o->GetSelectedIndex(), 4);
    EXPECT_EQ(o->GetSelectedIndexOnAxis(-1), 4);
    EXPECT_EQ(o->GetSelectedIndexOnAxis(0), 0); // no column cells
    EXPECT_EQ(o->GetRowItemCount(), 20);
    EXPECT_TRUE(o->HasListPart());
    EXPECT_TRUE(o->HasAxisPart(false));
    UIBaseObject* none = GetNullUIObject();
    none->SetItemCount(0, 20, 0, false);
    none->SetCursor(0, 0, 3, 1, true);
    EXPECT_EQ(none->GetSelectedIndex(), 0);
    EXPECT_EQ(none->GetAxisValue(true), -1);
    EXPECT_EQ(none->GetCell(0), nullptr);
}

// Cell states cover a cell and its descendants but stop at a nested list.
TEST_F(ListFixture, CellStatesLeaveNestedListsAlone)
{
    LayoutBuilder b;
    b.Add(UI_LAYOUT_GROUP, "LIST_OUTER");
    for (int i = 0; i < 2; ++i)
        SetStates(b.Add(UI_LAYOUT_GROUP, "ROW_" + std::to_string(i), "LIST_OUTER"),
                  {{}, {}, {}, {10, 15, 0}});
    b.Add(UI_LAYOUT_GROUP, "LIST_INNER", "ROW_1");
    b.Add(UI_LAYOUT_GROUP, "INNER_PART", "LIST_INNER");
    b.Add(UI_LAYOUT_GROUP, "ROW_PART", "ROW_1");
    const auto bytes = b.Bytes();
    ASSERT_TRUE(player.Load(bytes.data(), bytes.size()));
    auto* outer = static_cast<UIListObject*>(player.FindObject(CalcNameHash("LIST_OUTER")));
    UIBaseObject* inner = player.FindObject(CalcNameHash("LIST_INNER"));
    UIBaseObject* innerPart = player.FindObject(CalcNameHash("INNER_PART"));
    UIBaseObject* rowPart = player.FindObject(CalcNameHash("ROW_PART"));
    outer->RequestRefresh(0);
    outer->SetInputDelay(0);
    outer->SetHoverTracking(0);
    SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    player.Update(1.0f, false);
    player.Update(1.0f, false); // opened; held keys released
    inner->SetState(UI_STATE_CLOSE, false);
    innerPart->SetState(UI_STATE_CLOSE, false);
    outer->SetItemCount(0, 2, 0, false);
    outer->SetCursor(0, 0, 0, 1, true); // row 1 gets the focus state 2
    EXPECT_EQ(outer->GetRowCell(1)->GetState(), 2);
    EXPECT_EQ(rowPart->GetState(), 2);
    EXPECT_EQ(inner->GetState(), UI_STATE_CLOSE);
    EXPECT_EQ(innerPart->GetState(), UI_STATE_CLOSE);
    // A decide plays state 3 on the cell, again without the nested list.
    SetUIInputState(UI_PAD_DECIDE, UI_PAD_DECIDE, UI_PAD_DECIDE, 0, 0, 0, 0, 0, 0, 0);
    outer->Update(1.0f, false);
    EXPECT_EQ(outer->GetRowCell(1)->GetState(), 3);
    EXPECT_EQ(rowPart->GetState(), 3);
    EXPECT_EQ(inner->GetState(), UI_STATE_CLOSE);
    EXPECT_EQ(innerPart->GetState(), UI_STATE_CLOSE);
}
