/*
 * Runs a page made of a stage list and a detail layout, with the entries and the detail supplied
 * by the derived class through virtual methods. The derived page calls MakeLayouts, fills its
 * entries, calls RefreshRows and then OpenLayouts, which sets the ready flag that list events and
 * frame steps wait for. A choice hands the stage to the home screen and starts a fade, and Update
 * closes the layouts once that fade is done; going back closes them at once. Either way the closed
 * message of one chosen layout restores the main menu and sets finished_.
 */
#include "home/stage_list_page.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/home_screen.h"
#include "host/base/log.h"
#include "platform/p_fade.h"
#include "platform/p_sound_front.h"

#include <mutex>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

namespace {

// The ready flag is written when a page is built and read by its frame step
// and its list events.
std::recursive_mutex g_stageListLock;

} // namespace

void GHomeStageList::MakeLayouts(const char* detailFile, bool endOnDetail)
{
    endOnDetail_ = endOnDetail;
    list_ = CreateLayoutOnLayer(kStageListFile, kStageListLayer);
    detail_ = CreateLayoutOnLayer(detailFile, kStageDetailLayer);
    for (UIPlayer* l : {list_, detail_})
        if (l)
            l->SetShown(false);
    // Only the layout whose closing ends the page gets the callback, so OnLayoutEvent never mixes
    // up the messages of the two.
    if (UIPlayer* ends = endOnDetail ? detail_ : list_)
        ends->SetCallback(OnLayoutCallback, this);
    if (UIListObject* list = PageList(list_)) {
        list->SetListEventFn(OnListCallback, this);
        list->SetPointerInput(1);
        // Row 0's title gives the resting place for the titles of all rows. It has to be read
        // before Update slides a title, or the shifted place would become the base.
        if (UIBaseObject* title = FindRowObject(list->GetRowCell(0), kStageRowTitle)) {
            baseX_ = title->GetPos().x;
            baseY_ = title->GetPos().y;
        } else {
            Log(LogLevel::Warning, "home", "not found uiobject:%s", kStageRowTitle);
        }
        // Any row can come under the cursor and have its title slid, so every row gets the mask.
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (UIBaseObject* title = FindRowObject(list->GetRowCell(row), kStageRowTitle))
                title->SetMaskObject(true, ov::core::CalcNameHash(kStageRowTitleMask));
    }
}

void GHomeStageList::OpenLayouts()
{
    OpenPageLayout(list_);
    OpenPageLayout(detail_);
    // Without the layout no opening ends: the page is open now.
    if (!(endOnDetail_ ? detail_ : list_))
        OnOpened();
    // Set last: until then OnListEvent and Update return early and cannot work on a page still
    // being built.
    std::lock_guard<std::recursive_mutex> hold(g_stageListLock);
    ready_ = 1;
}

int GHomeStageList::Cursor() const
{
    if (UIListObject* list = PageList(list_))
        return list->GetSelectedIndexOnAxis(1);
    // Without a list object the cursor is the index OnListEvent kept from the last move.
    return cursor_;
}

void GHomeStageList::RefreshRows()
{
    if (UIListObject* list = PageList(list_)) {
        // Set when the count changes (the page's first refresh): a refresh
        // after a cursor move keeps the cursor where it went.
        list->SetItemCount(0, EntryCount(), 0, true);
        // The list has a fixed set of row cells over a scrolling window: with scroll 3, row 2
        // shows entry 5.
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            UIBaseObject* cell = list->GetRowCell(row);
            const int entry = scroll + row;
            UIBaseObject* mark = FindRowObject(cell, kStageRowCleared);
            // Cells are reused for other entries as the list scrolls, so the mark is hidden first
            // and shown again only for a cleared stage.
            if (mark)
                SetUITreeVisible(mark, false, true);
            if (UIBaseObject* link = FindRowObject(cell, kStageRowLink))
                SetUITreeVisible(link, false, true);
            UIBaseObject* title = FindRowObject(cell, kStageRowTitle);
            if (entry >= EntryCount()) {
                if (title)
                    title->SetText("");
                continue;
            }
            if (title) {
                title->SetText(EntryTitle(entry));
                // Update may have slid this cell's title for an earlier cursor position, so it
                // goes back to its base place.
                title->SetPos(baseX_, baseY_, true);
            }
            int cleared = 0;
            // The stage counts as cleared only when its flag variable exists and is above 0.
            if (mark && home_ && home_->GetVariable(StageFlagName("clear", EntryStage(entry)).c_str(), &cleared) &&
                cleared > 0)
                SetUITreeVisible(mark, true, true);
        }
    }
    const int at = Cursor();
    if (at >= 0 && at < EntryCount())
        ShowDetail(at);
    // Restarts the slide, so the title now under the cursor does not take over the progress of the
    // previous one.
    slide_ = 0;
}

void GHomeStageList::OnListCallback(int event, int a, int, void* data)
{
    static_cast<GHomeStageList*>(data)->OnListEvent(event, a);
}

void GHomeStageList::OnLayoutCallback(int event, UIPlayer*, uint32_t, void* data)
{
    static_cast<GHomeStageList*>(data)->OnLayoutEvent(event);
}

void GHomeStageList::OnListEvent(int event, int index)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_stageListLock);
        if (!ready_)
            return;
    }
    // leaving_ blocks a second choice, or a cancel, while the screen fades out after the first.
    if (!home_ || home_->IsSaveLoadBusy() || leaving_ || finished_)
        return;
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        if (!PageList(list_))
            cursor_ = index;
        RefreshRows();
        break;
    case UI_LIST_EVENT_DECIDE: {
        // The list's own selection wins over the event's index, which serves only when there is no
        // list object.
        const int at = PageList(list_) ? PageList(list_)->GetSelectedIndex() : index;
        if (at < 0 || at >= EntryCount())
            break;
        OnChosen(at);
        home_->SelectStage(true, EntryStage(at));
        // The page stays open during the fade; leaving_ tells Update to watch for its end and
        // close the layouts then.
        StartScreenFade(3, 15, 0);
        leaving_ = true;
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        if (!CanGoBack())
            break;
        OnGoingBack();
        // The variable is set before the parent is told to resume, so it already reads 0 by then.
        home_->SetVariable("COMMAND_ID", 0);
        home_->NotifyParent(HOME_NOTICE_RESUME);
        CloseLayouts();
        p_se_play(se::CANCEL, 0);
        break;
    default:
        break;
    }
}

void GHomeStageList::CloseLayouts()
{
    UIPlayer* ends = endOnDetail_ ? detail_ : list_;
    // The other layout closes first and its result is not needed, since only the closing of the
    // ending layout finishes the page.
    ClosePageLayout(endOnDetail_ ? list_ : detail_);
    // The closing of that layout ends the page; without it the page ends now.
    if (!ClosePageLayout(ends))
        OnLayoutEvent(UI_EVENT_CLOSED);
}

void GHomeStageList::OnLayoutEvent(int event)
{
    if (home_ && home_->IsSaveLoadBusy())
        return;
    if (event == UI_EVENT_OPENED && !leaving_) {
        // An opened message that arrives after a choice is dropped by the leaving_ test, and
        // finished_ lets the closed branch restore the main menu only once.
        OnOpened();
    } else if (event == UI_EVENT_CLOSED && !finished_) {
        if (home_)
            home_->RestoreMainMenu();
        finished_ = true;
    }
}

void GHomeStageList::Update(uint32_t)
{
    {
        std::lock_guard<std::recursive_mutex> hold(g_stageListLock);
        if (!ready_)
            return;
    }
    if (!home_ || home_->IsSaveLoadBusy() || finished_ || (list_ && list_->GetAnimState() == 4))
        return;
    // Once a choice is made the title stops sliding and each frame only checks the fade.
    if (leaving_) {
        if (GetScreenFadeState(1) == FADE_OUT_DONE)
            CloseLayouts();
        return;
    }
    const int at = Cursor();
    if (at < 0 || at >= EntryCount())
        return;
    shift_ = MarqueeStep(slide_, RowTextWidth(EntryTitle(at)));
    // The entry index becomes a row by taking off the scroll: entry 5 at scroll 3 is row 2. The
    // shift is taken from the base place and not from the current one, so it does not add up over
    // frames.
    if (UIListObject* list = PageList(list_))
        if (UIBaseObject* title = FindRowObject(list->GetRowCell(at - list->GetScrollRow()), kStageRowTitle))
            title->SetX(baseX_ - shift_, true);
}

void GHomeStageList::Close()
{
    DeleteLayout(list_);
    DeleteLayout(detail_);
    // With home_ null, later list events and frame steps return before they touch the layouts or
    // entries.
    home_ = nullptr;
    finished_ = true;
}

} // namespace ov::home
