// The battle screen's question dialogs (children 35-43, 51, 52) as the
// screen hands them the engine threads' questions: a question asked with an
// event (1166, 1167, 1214) slides in and answers the event (0 yes, 1 no)
// once it has slid out. The save question (child 41) asked by the engine
// saves on its yes before it answers: the save screen runs while the asking
// thread still waits, so the game it writes holds still.
#pragma once

#include "app/gdialog.h"
#include "tactics/standin/tac_child_windows.h"

namespace ov::tactical_windows {

class TacQuestionDialog : public ov::app::GDialog, public ov::tactics::TacRequestTarget
{
public:
    using ov::app::GDialog::GDialog;

    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }
    // Whether an asker's event waits for this question's answer.
    bool HoldsAnswerEvent() const { return asked_; }

protected:
    // The answer has gone to the parent and the event (the question has slid out).
    virtual void OnAnswered() { asked_ = false; }
    void Close(int mode) override;

    bool asked_ = false;
};

class TacSaveQuestion : public TacQuestionDialog
{
public:
    using TacQuestionDialog::TacQuestionDialog;

    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    void FrameWork(uint32_t time) override;
    // The yes of the engine's question is being saved; its answer waits for the save.
    bool SavePending() const { return savePending_; }

protected:
    void OnAnswered() override;

private:
    ov::model::zqCEvent* engineEvent_ = nullptr;
    bool savePending_ = false;
};

}  // namespace ov::tactical_windows
