// GDialog: the yes/no question box. It slides in from the right over five
// frames, waits for the decide (yes, answer 0) or cancel (no, answer 1) button
// of pad 0 or a child's report, slides out to the left and then reports the
// answer twice: to its parent's OnChildNotify and, when one was given, to the
// answer event on which another thread waits.
#pragma once

#include "app/gwindow.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }
namespace ov::model {
class zqCEvent;
}

namespace ov::app {

constexpr uint32_t DIALOG_YES_MASK = 0x4;
constexpr uint32_t DIALOG_NO_MASK = 0x2;

class GDialog : public GWindow
{
public:
    enum State
    {
        Opening = 0,
        Waiting = 1,
        Answered = 2,
        Leaving = 3,
    };

    GDialog(int question, int x, int y);
    ~GDialog() override;

    int ProcessPad() override;
    void Update(uint32_t time) override { (void)time; }
    void DrawContents(uint32_t time) override
    {
        (void)time;
        Animate();
    }
    void Open(int mode) override;
    void Close(int mode) override;
    void OnChildNotify(int id, int value) override;

    virtual void SetOption(int value) { option_ = value; }
    virtual void SetOptionAlt(int value) { option_ = value; }
    virtual bool IsWaiting() const { return state_ == Waiting; }
    virtual void SetAnswerEvent(ov::model::zqCEvent* event) { event_ = event; }
    // The question the next Open shows ("ID_QDIALOG_%02d" of question + 1).
    void SetQuestion(int question) { question_ = question; }

    // One frame of the slide (run by DrawContents while the dialog is drawn).
    void Animate();

    int GetQuestion() const { return question_; }
    int GetAnswer() const { return answer_; }
    int GetState() const { return state_; }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }

private:
    void StartSlide(int toX, int toY, int toAlpha);
    void ShowQuestionText();

    ov::ui::UIPlayer* layout_ = nullptr;
    ov::model::zqCEvent* event_ = nullptr;
    int option_ = 0;
    int question_;
    int state_ = Opening;
    int countdown_ = 0;
    int openMode_ = 0;
    int answer_ = -1;
    int startX_ = 0, startY_ = 0, targetX_ = 0, targetY_ = 0;
    int step_ = 0;
    int dialogAlpha_ = 0, startDialogAlpha_ = 0, targetDialogAlpha_ = 0;
};

}  // namespace ov::app
