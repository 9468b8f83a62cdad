// List objects driven by injected pad, wheel and pointer input: the cell
// tables, item counts, the move rules (wrap, clamp, page, jump), the wheel
// cooldown, and the decide/cancel/move reports.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "layout_builder.h"
#include "recording_device.h"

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
    void Build(int cells)
    {
        LayoutBuilder b;
        b.Add(UI_LAYOUT_GROUP, "LIST_MENU");
        for (int i = 0; i < cells; ++i) {
            auto& r = b.Add(UI_LAYOUT_GROUP, "ROW_" + std::to_string(i), "LIST_MENU");
            r.posY = 100.0f + 40.0f * i;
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
