/*
 * Runs a modal message dialog as a small state machine: it slides in, waits for the decide button,
 * then slides out and closes. Show sets the text, takes the focus and starts the slide; after that
 * the drawing pass moves the states forward through Animate, while the pad pass only turns Waiting
 * into Decided. A dialog that is not drawn therefore makes no progress. Close gives the focus back
 * and signals the event the owner set, which is how the sender learns that the message was
 * dismissed.
 */
#include "app/warning_window.h"

#include "app/dialog_sound.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "model/document_event.h"
#include "platform/p_pad.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

namespace {

constexpr const char* WARNING_LAYOUT = "UI/100_KYOTEN_DIALOG.MNU";
constexpr int WARNING_LAYER = 15;
constexpr uint32_t WARNING_TEXT = 0xACF0B48Au;
constexpr uint32_t WARNING_SHOWN_PART = 0xE59CE213u;
constexpr uint32_t WARNING_HIDDEN_PARTS[] = {0xA5E2D10Eu, 0xDDAA4719u, 0x02F675A7u};
constexpr uint32_t PAD_DECIDE_BIT = 0x4;

} // namespace

GWinWarning::GWinWarning(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    // The layout may fail to load; the window then still runs its states and signals its event,
    // just without a picture.
    layout_ = CreateLayoutOnLayer(WARNING_LAYOUT, WARNING_LAYER);
    if (layout_) {
        layout_->SetAnimState(0);
        for (uint32_t key : WARNING_HIDDEN_PARTS)
            SetUITreeVisible(layout_->FindObject(key), false, true);
        SetUITreeVisible(layout_->FindObject(WARNING_SHOWN_PART), true, true);
        layout_->SetShown(false);
    }
}

GWinWarning::~GWinWarning()
{
    DeleteLayout(layout_);
}

uint32_t GWinWarning::TextIdOf(int number)
{
    // Message 0 gives ID_DIALOG_01 and message 11 gives ID_DIALOG_12; the hash of that string is
    // the text's id.
    char key[32];
    std::snprintf(key, sizeof key, "ID_DIALOG_%02d", number + 1);
    return CalcNameHash(key);
}

void GWinWarning::SetDoneEvent(ov::model::zqCEvent* event)
{
    // Two senders may raise a warning at once; the second one's text and
    // event take the dialog over, and the first sender, whose warning has
    // left the screen, is answered now instead of never.
    ov::model::zqCEvent* replaced = event_ != event ? event_ : nullptr;
    // Stored before the old event is signalled, so whoever wakes up finds the new one in place.
    // Setting the same event again signals nothing.
    event_ = event;
    if (replaced)
        replaced->signal();
}

void GWinWarning::OnCreate()
{
    SetPos((1024 - GetWidth()) / 2, (768 - GetHeight()) / 2);
}

void GWinWarning::SetMessageNumber(int number, int)
{
    number_ = number;
}

void GWinWarning::Show(int openMode, int number, int ignored)
{
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
    SetMessageNumber(number, ignored);
    SetModal(true);
    GWindow::Open(openMode);
    if (AWindow* parent = GetParent()) {
        // The focus is saved before it moves here, because Close restores it from the parent.
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    slide_.BeginIn();
    SetPos(slide_.x, slide_.y);
    SetBasePos(slide_.x, slide_.y);
    SetHideAfterMove(false);
    state_ = Opening;
    PlayDialogSound(3);
    // Places the layout at the start of the slide now, without waiting for the first drawn frame.
    ApplyNoticeSlide(layout_, slide_);
    if (layout_) {
        const TextDataMgr* texts = GetTextDataMgr();
        const char* text = texts ? texts->GetText(TextIdOf(number)) : nullptr;
        // A missing text is shown as empty, so the previous message can't remain on screen.
        SetLayoutTextByKey(layout_, WARNING_TEXT, text ? text : "");
    }
}

void GWinWarning::DrawContents(uint32_t)
{
    if (IsVisible())
        Animate();
}

void GWinWarning::Animate()
{
    if (state_ == Opening || state_ == Closing) {
        const bool done = slide_.Step();
        SetPos(slide_.x, slide_.y);
        ApplyNoticeSlide(layout_, slide_);
        if (done) {
            if (state_ == Opening) {
                state_ = Waiting;
            } else {
                SetVisible(false);
                Close(0);
            }
        }
    } else if (state_ == Decided) {
        // The decide press sets the countdown to 0, so the next drawn frame already leaves this
        // state.
        if (countdown_ > 0)
            --countdown_;
        if (countdown_ < 1) {
            PlayDialogSound(306);
            state_ = Closing;
        }
    }
}

int GWinWarning::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    return HandlePressed(pad ? pad->triggered : 0);
}

int GWinWarning::HandlePressed(uint32_t pressed)
{
    // Presses during a slide are dropped: the button counts only once the dialog has arrived.
    if (state_ != Waiting)
        return GetId();
    if (pressed & PAD_DECIDE_BIT) {
        countdown_ = 0;
        state_ = Decided;
        PlayDialogSound(2);
    }
    return 0;
}

void GWinWarning::Close(int mode)
{
    GWindow::Close(mode);
    if (layout_ && !layout_->IsInputBlocked())
        layout_->SetAnimState(4, true);
    slide_.BeginOut();
    if (event_) {
        ov::model::zqCEvent* ev = event_;
        // Cleared before the signal, so a second Close can't signal the same event again and a new
        // one set in response is kept.
        event_ = nullptr;
        ev->signal();
    }
    if (AWindow* parent = GetParent())
        parent->RestoreFocus();
}

void RegisterWarningWindowKind()
{
    // An existing registration wins, so calling this twice changes nothing.
    if (!GWindowMaker::IsRegistered(KIND_WARNING))
        GWindowMaker::Register(KIND_WARNING, [](int, int w, int h, int x, int y) -> GWindow* {
            return new GWinWarning(w, h, x, y);
        });
}

}  // namespace ov::app
