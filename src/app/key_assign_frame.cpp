/*
 * Each window built here loads a footer layout of its own, joins a shared list sorted by falling
 * priority and leaves the list when destroyed. On each draw it looks for the owner in that list:
 * the owner wakes its footer if it was hidden, and a window that is not the owner sends its footer
 * away. footerHidden_ records which was done last, so an animation starts on a change and not on
 * every frame.
 */
#include "app/key_assign_frame.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"

#include <algorithm>

using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

namespace {

constexpr const char* FRAME_LAYOUT = "UI/000_CMN_FOOT.MNU";
constexpr int FRAME_LAYER = 10;

std::vector<GWinLBFrame*>& Frames()
{
    static std::vector<GWinLBFrame*> frames;
    return frames;
}

} // namespace

const std::vector<GWinLBFrame*>& GWinLBFrame::Registry()
{
    return Frames();
}

GWinLBFrame::GWinLBFrame(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(FRAME_LAYOUT, FRAME_LAYER);
    // pendingTextId_ is still 0 here, so a loaded footer starts with an empty text.
    SetKeyAssignTextId(pendingTextId_);
    Register();
}

GWinLBFrame::~GWinLBFrame()
{
    DeleteLayout(layout_);
    Unregister();
}

void GWinLBFrame::SetKeyAssignTextId(uint32_t textId)
{
    if (!layout_) {
        pendingTextId_ = textId;
        return;
    }
    const TextDataMgr* texts = GetTextDataMgr();
    const char* text = textId && texts ? texts->GetText(textId) : nullptr;
    SetLayoutTextByKey(layout_, CalcNameHash("CMN_TXT_KEY_ASSIGN"), text ? text : "");
}

void GWinLBFrame::Register()
{
    auto& frames = Frames();
    // Finds the first frame of lower priority and goes in before it, so equal priorities keep
    // their order of arrival. With 2, 1, 0 in the list, a new 1 lands between the old 1 and the 0.
    auto at = std::find_if(frames.begin(), frames.end(),
                           [this](const GWinLBFrame* f) { return f->priority_ < priority_; });
    frames.insert(at, this);
}

void GWinLBFrame::Unregister()
{
    auto& frames = Frames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

void GWinLBFrame::SetPriority(float priority)
{
    // The new value must be set first, since Register sorts by it. Unregister compares pointers,
    // so the old place is found all the same.
    priority_ = priority;
    Unregister();
    Register();
}

bool GWinLBFrame::IsShownInTree(const AWindow* window)
{
    for (; window; window = window->GetParent())
        if (!window->IsVisible())
            return false;
    return true;
}

bool GWinLBFrame::IsFooterOwner() const
{
    // The owner is the first frame of the registry that is shown up its tree,
    // takes part and has a level above 0.
    for (const GWinLBFrame* f : Frames())
        if (IsShownInTree(f) && f->takesPart_ && f->level_ > 0)
            return f == this;
    return false;
}

void GWinLBFrame::Open(int mode)
{
    GWindow::Open(mode);
    if (footerHidden_ && layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
    footerHidden_ = false;
}

void GWinLBFrame::Close(int mode)
{
    GWindow::Close(mode);
    if (!footerHidden_ && layout_) {
        layout_->SetInputBlocked(true);
        layout_->SetAnimState(4, true);
    }
    footerHidden_ = true;
}

void GWinLBFrame::UpdateFooter()
{
    if (!IsVisible() || !IsFooterOwner()) {
        if (!footerHidden_ && layout_)
            layout_->SetAnimState(4);
        footerHidden_ = true;
    } else if (footerHidden_) {
        if (layout_) {
            SetLayoutAsleep(layout_, false);
            layout_->SetAnimState(0);
        }
        footerHidden_ = false;
    }
}

void GWinLBFrame::DrawContents(uint32_t)
{
    UpdateFooter();
}

}  // namespace ov::app
