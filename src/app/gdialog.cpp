/*
 * Runs a yes/no question box that slides in, waits for an answer and slides out. Animate takes
 * state_ from Opening to Waiting and later from Answered through Leaving; in between, ProcessPad
 * or a child's notice supplies the answer. Close runs twice: the first call starts the way out,
 * and the second, made by Animate once the box is hidden, hands the answer to the parent and to
 * the event, if there is one.
 */
#include "app/gdialog.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_player.h"
#include "model/document_event.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::ui;

namespace ov::app {

namespace {

constexpr const char* DIALOG_LAYOUT = "UI/100_KYOTEN_DIALOG.MNU";
constexpr int DIALOG_LAYER = 15;
// Two decorations of the dialog layout that this question box does not use.
constexpr uint32_t HIDDEN_PART_A = 0x02F675A7u;
constexpr uint32_t HIDDEN_PART_B = 0xE59CE213u;
// The question text object.
constexpr uint32_t QUESTION_TEXT = 0xACF0B48Au;
constexpr int SLIDE_DISTANCE = 240;
constexpr int SLIDE_STEPS = 5;

constexpr int SE_OPEN = 3, SE_YES = 2, SE_NO = 4, SE_LEAVE = 306;

} // namespace

GDialog::GDialog(int question, int x, int y) : GWindow(0, 0, x, y), question_(question)
{
    layout_ = CreateLayoutOnLayer(DIALOG_LAYOUT, DIALOG_LAYER);
    if (layout_) {
        SetUITreeVisible(layout_->FindObject(HIDDEN_PART_A), false, true);
        SetUITreeVisible(layout_->FindObject(HIDDEN_PART_B), false, true);
    }
    SetModal(true);
    SetVisible(false);
}

GDialog::~GDialog()
{
    DeleteLayout(layout_);
    option_ = 0;
}

void GDialog::ShowQuestionText()
{
    char key[32];
    // question_ counts from 0 and the keys from 1, so question 0 reads ID_QDIALOG_01.
    std::snprintf(key, sizeof(key), "ID_QDIALOG_%02d", question_ + 1);
    SetLayoutTextByKey(layout_, QUESTION_TEXT, TextForKeyName(key));
}

void GDialog::StartSlide(int toX, int toY, int toAlpha)
{
    startX_ = x(), startY_ = y();
    targetX_ = toX, targetY_ = toY;
    startDialogAlpha_ = dialogAlpha_;
    targetDialogAlpha_ = toAlpha;
    step_ = 0;
}

void GDialog::Open(int mode)
{
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
    openMode_ = mode;
    if (AWindow* parent = GetParent()) {
        // Saved before the dialog takes the focus, so that the last Close can give it back.
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    GWindow::Open(mode);
    // Position and alpha are set before StartSlide, which takes the current ones as its start.
    SetPos(SLIDE_DISTANCE, 0);
    dialogAlpha_ = 0;
    StartSlide(0, 0, 255);
    SetHideAfterMove(false);
    state_ = Opening;
    p_se_play(SE_OPEN, 0);
    ShowQuestionText();
}

void GDialog::Close(int mode)
{
    if (layout_) {
        layout_->SetAnimState(4, true);
        layout_->SetInputBlocked(true);
    }
    GWindow::Close(mode);
    StartSlide(-SLIDE_DISTANCE, 0, 0);
    if (state_ == Waiting) {
        state_ = Answered;
        countdown_ = 0;
    }
    // While the box is visible the slide out is still to come, so the parent and the event are not
    // told yet.
    if (IsVisible())
        return;
    AWindow* parent = GetParent();
    if (parent) {
        parent->RestoreFocus();
        parent->OnChildNotify(GetId(), answer_);
    }
    if (event_) {
        ov::model::zqCEvent* event = event_;
        // Cleared first so that a further Close does not signal it again. The answer is set before
        // the signal, so whoever wakes finds it ready.
        event_ = nullptr;
        event->setAnswer(answer_);
        event->signal();
    }
}

int GDialog::ProcessPad()
{
    if (HideAfterMove())
        return 0;
    // Presses count only in Waiting, not during a slide. Yes is tested first and wins if both are
    // pressed.
    if (state_ == Waiting) {
        const PadRecord* pad = p_pad_get_state(0);
        const uint32_t pressed = pad ? pad->triggered : 0;
        if (pressed & DIALOG_YES_MASK) {
            answer_ = 0;
            Close(2);
            p_se_play(SE_YES, 0);
        } else if (pressed & DIALOG_NO_MASK) {
            answer_ = 1;
            Close(2);
            p_se_play(SE_NO, 0);
        }
    }
    return GetId();
}

void GDialog::OnChildNotify(int id, int)
{
    answer_ = id;
    Close(2);
}

void GDialog::Animate()
{
    if (state_ == Opening || state_ == Leaving) {
        if (step_ < SLIDE_STEPS) {
            const int last = SLIDE_STEPS - 1;
            // Steps 0-4 are divided by 4, so the last one lands on the target: opening gives x
            // 240, 180, 120, 60, 0 and alpha 0, 63, 127, 191, 255.
            SetPos(startX_ + (targetX_ - startX_) * step_ / last,
                   startY_ + (targetY_ - startY_) * step_ / last);
            dialogAlpha_ = startDialogAlpha_ + (targetDialogAlpha_ - startDialogAlpha_) * step_ / last;
            ++step_;
            return;
        }
        SetPos(targetX_, targetY_);
        dialogAlpha_ = targetDialogAlpha_;
        if (state_ == Opening) {
            state_ = Waiting;
        } else {
            // Hidden first, because Close returns early while the box is visible.
            SetVisible(false);
            Close(0);
        }
    } else if (state_ == Answered) {
        if (countdown_ > 0 && --countdown_ > 0)
            return;
        p_se_play(SE_LEAVE, 0);
        state_ = Leaving;
    }
}

}  // namespace ov::app
