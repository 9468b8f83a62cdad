// GMainWindowBase: the base of every full-screen window (a screen). A mode owns
// one screen; the screen asks for the next one through three request fields
// that the mode reads after each frame: switch (reset to that kind's mode),
// push (suspend this mode and enter that kind's mode) and finished (return to
// the suspended mode below). The first screen constructed creates the game
// document. This is the part of the screen base the mode control reads.
#pragma once

#include "app/game_options.h"
#include "app/gwindow.h"

#include <cstdint>

namespace ov::app {

class GMainWindowBase : public GWindow
{
public:
    GMainWindowBase(int width, int height);
    ~GMainWindowBase() override;

    virtual void OnResume() {}
    virtual void RequestWindowChange(int kind, int value);
    void FrameWork(uint32_t time) override;
    void OnCreate() override {}

    void SetWindowKind(int kind) { kind_ = kind; }
    int GetWindowKind() const { return kind_; }
    void RequestSwitch(int kind) { switch_ = kind; }
    void RequestPush(int kind) { push_ = kind; }
    void Finish() { finished_ = 1; }
    void SetPendingChild(int id) { pendingChild_ = id; }
    // Fades out to black over 15 ticks and then switches to `kind` (frame
    // callback slot 9 watches the fade).
    void SwitchAfterFade(int kind);
    int GetDelayedSwitch() const { return delayed_; }
    bool HasSwitchRequest() const { return switch_ != -1; }
    int TakeSwitchRequest();
    int TakePushRequest();
    // The push request still waiting for the mode control (-1 none).
    int PendingPush() const { return push_; }
    bool TakeFinished();

private:
    int32_t kind_ = 0;
    int32_t switch_ = -1;
    int32_t push_ = -1;
    uint8_t finished_ = 0;
    int32_t pendingChild_ = -1;
    int32_t delayed_ = -1;

    static int SwitchAfterFadeStep();
};

constexpr int FRAME_SLOT_SWITCH_AFTER_FADE = 9;

}  // namespace ov::app
