/*
 * Runs a list of up to ten choices whose answer the caller polls. The caller clears the old
 * choices, adds new ones and opens the window; list events then reach OnListEvent, which moves the
 * cursor or records the pick, and IsChosen and GetChosenValue report it. cursor_ and chosen_ are
 * both indices into values_ and texts_, with -1 for none, so these four are reset together. The
 * window's own cursor starts at -1 although the list starts on row 0.
 */
#include "script/choice_window.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/log.h"

#include <cstdio>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace ov::script {

namespace {

const uint32_t ITEM_TEXT = CalcNameHash("EVENT_SELECT_BTN_TXT");

UIListObject* ChoiceList(UIPlayer* layout)
{
    return layout ? dynamic_cast<UIListObject*>(layout->GetListObject(0)) : nullptr;
}

// Row i of the list: "ROW_<i>".
UIBaseObject* ChoiceRow(UIPlayer* layout, int i)
{
    if (!layout)
        return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "ROW_%d", i);
    UIBaseObject* row = layout->FindObject(CalcNameHash(name));
    return row && row != GetNullUIObject() ? row : nullptr;
}

// The list is centred on the rows in use, above the speech window.
constexpr float LIST_X = 560, ROW_PITCH = 68, LIST_CENTRE_Y = 345;

} // namespace

GWinSCSelect::~GWinSCSelect()
{
    DeleteLayout(layout_);
}

void GWinSCSelect::LoadLayout()
{
    // The attempt is noted before its result is known, so a layout that fails to load is not tried
    // again every frame.
    if (layout_ || loadTried_)
        return;
    loadTried_ = true;
    layout_ = CreateLayoutOnLayer(LAYOUT, LAYER);
    if (!layout_)
        return;
    layout_->SetShown(false);
    if (UIListObject* list = ChoiceList(layout_)) {
        list->SetListEventFn(OnListEvent, this);
        list->SetHoverTracking(1);
        list->SetPointerInput(1);
    }
}

// Loads the layout ahead of the first choice and sets the cursor frames anew each frame while the
// choices show.
void GWinSCSelect::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    LoadLayout();
    if (shown_)
        ShowCursor();
}

void GWinSCSelect::OnListEvent(int event, int a, int, void* data)
{
    auto* w = static_cast<GWinSCSelect*>(data);
    // After ClearChoices an event could refer to items that are gone.
    if (!w->shown_)
        return;
    switch (event) {
    case UI_LIST_EVENT_DECIDE:
    // With no cursor yet, a confirm gives cursor 0 and no choice; a second confirm then chooses.
    // Hovering skips this step and places the cursor directly.
    case UI_LIST_EVENT_ROW_MOVED:
        // The first direction or confirm key only places the cursor on item 0.
        if (w->cursor_ < 0)
            w->PlaceFirstCursor();
        else if (event == UI_LIST_EVENT_DECIDE)
            w->Choose(a);
        else
            w->MoveCursor(a);
        break;
    case UI_LIST_EVENT_ROW_HOVER:
        w->MoveCursor(a);
        break;
    default:
        break;
    }
}

void GWinSCSelect::ShowItems()
{
    if (!layout_)
        return;
    // Goes over all rows, not just those in use, to hide and empty what a longer choice left.
    for (int i = 0; i < MAX_ITEMS; ++i) {
        UIBaseObject* row = ChoiceRow(layout_, i);
        if (!row)
            continue;
        const bool used = i < Count();
        SetUITreeVisible(row, used, true);
        UIBaseObject* text = row->FindById(ITEM_TEXT, true);
        if (text && text != GetNullUIObject())
            text->SetText(used ? texts_[static_cast<size_t>(i)].c_str() : "");
    }
    // Three items put the top at 345 - 68 * 3 / 2 = 243, ten at 5.
    if (UIBaseObject* list = ChoiceList(layout_))
        list->SetPos(LIST_X, LIST_CENTRE_Y - ROW_PITCH * static_cast<float>(Count()) / 2, true);
    if (UIListObject* list = ChoiceList(layout_))
        list->SetItemCount(0, Count(), 0, false);
    ShowCursor();
}

void GWinSCSelect::ShowCursor()
{
    for (int i = 0; i < MAX_ITEMS; ++i) {
        UIBaseObject* row = ChoiceRow(layout_, i);
        if (!row)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "CURSOR_%d", i);
        // A cursor_ of -1 matches no row, so no frame shows before the first key.
        UIBaseObject* frame = row->FindById(CalcNameHash(name), true);
        if (frame && frame != GetNullUIObject())
            SetUITreeVisible(frame, shown_ && i == cursor_ && i < Count(), true);
    }
}

void GWinSCSelect::ClearChoices()
{
    // Tested before shown_ is cleared, so the layout's closing state is set just for a window that
    // was open.
    if (shown_ && layout_) {
        layout_->SetAnimState(4, true);
        layout_->SetInputBlocked(true);
    }
    shown_ = false;
    values_.clear();
    texts_.clear();
    cursor_ = -1;
    chosen_ = -1;
}

// Value and text are added as a pair, which keeps one index good for both. An item beyond the
// tenth is logged and dropped.
void GWinSCSelect::AddChoice(int value, const char* text)
{
    if (Count() >= MAX_ITEMS) {
        Log(LogLevel::Error, "script", "choice window: no room for a choice beyond %d items", MAX_ITEMS);
        return;
    }
    values_.push_back(value);
    texts_.emplace_back(text ? text : "");
}

void GWinSCSelect::OpenChoices()
{
    LoadLayout();
    // The list starts on its first row again (no event reaches the window
    // before it shows).
    if (UIListObject* list = ChoiceList(layout_))
        list->SetCursor(0, 0, 0, 0, false);
    // Set before ShowItems, because ShowCursor reads it.
    shown_ = true;
    ShowItems();
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
}

// cursor_ is set first, so an event raised by moving the list's cursor would find it placed and
// not start over here.
void GWinSCSelect::PlaceFirstCursor()
{
    MoveCursor(0);
    if (UIListObject* list = ChoiceList(layout_))
        list->SetCursor(0, 0, 0, 0, false);
}

// Moving takes back an earlier pick. An item outside the list is ignored.
void GWinSCSelect::MoveCursor(int item)
{
    if (item < 0 || item >= Count())
        return;
    cursor_ = item;
    chosen_ = -1;
    ShowCursor();
}

void GWinSCSelect::Choose(int item)
{
    if (item < 0 || item >= Count())
        return;
    cursor_ = item;
    chosen_ = item;
    ShowCursor();
}

} // namespace ov::script
