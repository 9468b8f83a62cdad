#include "tactical_windows/question_dialogs.h"

#include "app/main_screens.h"
#include "model/document_event.h"
#include "model/game_messages.h"
#include "tactics/screen/tactics_screen.h"

using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr int kAnswerYes = 0, kAnswerNo = 1;

void Answer(ov::model::zqCEvent* ev, int answer)
{
    if (!ev)
        return;
    ev->setAnswer(answer);
    ev->signal();
}

} // namespace

void TacQuestionDialog::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (asked_) {
        // One asker at a time: a second question while one is up is declined.
        Answer(ev, kAnswerNo);
        return;
    }
    asked_ = ev != nullptr;
    SetAnswerEvent(ev);
    Open(request.mode);
}

void TacQuestionDialog::Close(int mode)
{
    GDialog::Close(mode);
    // GDialog reports the answer on the close that ends its slide out.
    if (!IsVisible() && GetState() == Leaving && asked_)
        OnAnswered();
}

void TacSaveQuestion::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (request.message != ov::REQ_DIALOG_41) {
        TacQuestionDialog::TakeRequest(request, ev);
        return;
    }
    if (asked_ || savePending_) {
        Answer(ev, kAnswerNo);
        return;
    }
    // The event stays here: the dialog itself answers nobody.
    asked_ = true;
    engineEvent_ = ev;
    SetAnswerEvent(nullptr);
    Open(request.mode);
}

void TacSaveQuestion::OnAnswered()
{
    TacQuestionDialog::OnAnswered();
    ov::model::zqCEvent* ev = engineEvent_;
    if (!ev)
        return;
    auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    if (GetAnswer() != kAnswerYes || !screen) {
        engineEvent_ = nullptr;
        Answer(ev, kAnswerNo);
        return;
    }
    // Yes: the save screen comes over the battle; the asker hears yes once it has gone.
    savePending_ = true;
    screen->RequestSaveScreen();
}

void TacSaveQuestion::FrameWork(uint32_t time)
{
    TacQuestionDialog::FrameWork(time);
    if (!savePending_)
        return;
    auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    if (screen && screen->PendingPush() == KIND_SAVE)
        return; // the save screen has not come yet
    savePending_ = false;
    ov::model::zqCEvent* ev = engineEvent_;
    engineEvent_ = nullptr;
    Answer(ev, kAnswerYes);
}

}  // namespace ov::tactical_windows
