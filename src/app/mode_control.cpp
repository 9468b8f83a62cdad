// Mode control (see mode_control.h).
#include "app/mode_control.h"

#include "app/app_log.h"
#include "app/main_window_base.h"
#include "app/window_maker.h"
#include "engine/core/p_mem.h"

#include <cstring>

namespace ov::app {

namespace {

AModeControl* g_modeControl = nullptr;
char g_caption[256];

} // namespace

void AModeBase::SetCaption(const char* text)
{
    // At most 255 characters are copied. The static buffer starts zeroed and its last byte is
    // never written here, so the text stays terminated even when cut.
    std::strncpy(g_caption, text ? text : "", sizeof g_caption - 1);
}

AModeControl* GetModeControl()
{
    return g_modeControl;
}

void SetModeControl(AModeControl* control)
{
    g_modeControl = control;
}

AModeControl::AModeControl()
{
    // -1 marks an empty entry, since 0 is a valid mode index.
    for (int& s : stack_)
        s = -1;
}

AModeControl::~AModeControl()
{
    // The control owns its registered modes, so none of them may be deleted elsewhere.
    for (AModeBase*& m : modes_) {
        delete m;
        m = nullptr;
    }
}

AModeBase* AModeControl::GetMode(int index) const
{
    return index >= 0 && index < MODE_SLOTS ? modes_[index] : nullptr;
}

bool AModeControl::RegisterMode(int index, AModeBase* mode)
{
    // An occupied slot is refused rather than replaced. On false the mode still belongs to the
    // caller; on true it belongs to the control.
    if (index < 0 || index >= MODE_SLOTS || modes_[index])
        return false;
    modes_[index] = mode;
    mode->Init();
    return true;
}

bool AModeControl::RequestMode(int index)
{
    if (!Valid(index))
        return false;
    // Only the index is noted; Update performs the change at the start of a later frame. A second
    // request before then replaces the first.
    requested_ = index;
    return true;
}

bool AModeControl::RequestModeReset(int index)
{
    // The reset flag is raised only for an accepted index, otherwise it would turn the next plain
    // request into a reset.
    if (!RequestMode(index))
        return false;
    resetPending_ = true;
    return true;
}

bool AModeControl::RequestPopMode()
{
    if (stackCount_ <= 0 || stack_[stackCount_ - 1] == -1)
        return false;
    // The top entry is taken off now, before the change runs. With modes 1 and 8 suspended, 8 is
    // requested, its entry becomes -1 and the count drops from 2 to 1.
    requested_ = stack_[--stackCount_];
    stack_[stackCount_] = -1;
    popPending_ = true;
    return true;
}

bool AModeControl::ChangeMode(int index)
{
    if (!Valid(index)) {
        AppLog("mode change %d -> %d refused: no such mode", current_, index);
        return false;
    }
    // Only modes whose kind makes a screen can be entered; a pop returns to a
    // mode that was entered before, so its screen exists.
    const int kind = modes_[index]->GetWindowKind();
    // A mode whose kind is -1 makes no screen by design and passes this test.
    if (!popPending_ && kind >= 0 && !IsScreenKind(kind)) {
        AppLog("mode change %d -> %d refused: window kind %d makes no screen", current_, index, kind);
        return false;
    }
    // A change that is neither a reset nor a pop suspends the current mode. The full-stack test
    // comes before any state is touched, so a refusal leaves the current mode running.
    const bool pushing = current_ >= 0 && !resetPending_ && !popPending_;
    if (pushing && stackCount_ >= MODE_SLOTS) {
        AppLog("mode change %d -> %d refused: %d modes are already suspended", current_, index, MODE_SLOTS);
        return false;
    }
    const int old = current_;
    if (current_ >= 0) {
        // A reset exits the current mode and then the suspended ones from the bottom up, leaving
        // an empty stack. Resetting to the current index therefore exits that mode and enters it
        // again.
        if (resetPending_) {
            modes_[current_]->Exit();
            resetPending_ = false;
            for (int i = 0; i < stackCount_; ++i) {
                if (AModeBase* m = GetMode(stack_[i]))
                    m->Exit();
                stack_[i] = -1;
            }
            stackCount_ = 0;
        } else if (popPending_) {
            modes_[current_]->Exit();
        } else {
            // The suspended mode is not exited: its screen stays alive for the pop that returns to
            // it.
            stack_[stackCount_++] = current_;
        }
        previous_ = current_;
    }
    current_ = index;
    AppLog("mode %d -> %d (window kind %d)", old, index, kind);
    // What the screen left behind goes back to the system before the next
    // one loads, and what loading it freed once it has.
    core::p_mem_trim();
    // A pop only resumes. Calling Enter here would make a second screen over the one the mode
    // still holds.
    if (popPending_) {
        popPending_ = false;
        modes_[index]->Resume();
        return true;
    }
    const bool entered = modes_[index]->Enter();
    core::p_mem_trim();
    // Resume follows a failed Enter too, so a mode's Resume must cope with having no screen, as
    // GMode's does.
    modes_[index]->Resume();
    return entered;
}

bool AModeControl::Update(uint32_t time, uint32_t framePeriod)
{
    // Until a first mode is current, requests are not looked at, so that mode has to be entered by
    // calling ChangeMode directly.
    if (current_ < 0)
        return true;
    if (requested_ != -1) {
        const int index = requested_;
        // Cleared before the change, so a request made while the new mode enters or resumes is
        // kept for the next frame, and a refused one is not retried.
        requested_ = -1;
        if (!ChangeMode(index)) {
            // A refused change leaves no half-done reset or pop behind.
            resetPending_ = false;
            popPending_ = false;
            return false;
        }
    }
    return modes_[current_]->Update(time, framePeriod);
}

void AModeControl::Draw(uint32_t time)
{
    if (current_ >= 0)
        modes_[current_]->Draw(time);
}

void AModeControl::DrawSecondPass(uint32_t time)
{
    if (current_ >= 0)
        modes_[current_]->DrawSecondPass(time);
}

int AModeControl::OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second)
{
    return current_ >= 0 ? modes_[current_]->OnMessage(window, message, first, second) : 0;
}

AModeBase* AModeControl::GetCurrentMode()
{
    return current_ >= 0 ? modes_[current_] : nullptr;
}

GMode::~GMode()
{
    delete screen_;
}

bool GMode::Enter()
{
    AWindow* w = GWindowMaker::Create(kind_, 0, 0, 0, 0, nullptr, -1);
    // The cast gives null both when the factory made nothing and when it made a window that is no
    // full screen; in the second case the window is deleted below.
    screen_ = dynamic_cast<GMainWindowBase*>(w);
    if (!screen_) {
        delete w;
        AppLog("mode of window kind %d: the kind made no screen", kind_);
        return false;
    }
    screen_->SetWindowKind(kind_);
    return true;
}

void GMode::Resume()
{
    if (screen_)
        screen_->OnResume();
}

void GMode::Exit()
{
    delete screen_;
    // With the pointer cleared, drawing, messages and a repeated Exit do nothing until Enter makes
    // a new screen.
    screen_ = nullptr;
}

void GMode::Draw(uint32_t time)
{
    if (screen_)
        screen_->Draw(time);
}

void GMode::DrawSecondPass(uint32_t time)
{
    if (screen_)
        screen_->DrawSecondPass(time);
}

int GMode::OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second)
{
    return screen_ ? screen_->OnMessage(window, message, first, second) : 0;
}

bool GMode::Update(uint32_t time, uint32_t framePeriod)
{
    if (!screen_)
        return false;
    const bool result = screen_->ProcessFrame(time, framePeriod);
    // All three requests are taken every frame, even if only one is acted on: switch wins over
    // push, and push over finished. The losers are dropped instead of surfacing a frame later.
    const int sw = screen_->TakeSwitchRequest();
    const int push = screen_->TakePushRequest();
    const bool finished = screen_->TakeFinished();
    AModeControl* control = GetModeControl();
    if (!control)
        return result;
    if (sw != -1) {
        // Kinds count from 1 and mode slots from 0, so a switch to the story, kind 9, requests
        // mode 8. The screen lives on until the control's next Update.
        control->RequestModeReset(sw - 1);
    } else if (push != -1) {
        control->RequestMode(push - 1);
    } else if (finished) {
        // A screen that finishes with nothing suspended below it resets to mode 1, the slot that a
        // switch to kind 2, the main menu, also reaches.
        if (!control->RequestPopMode())
            control->RequestModeReset(1);
    }
    return result;
}

}  // namespace ov::app
