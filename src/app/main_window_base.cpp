// The screen base's request fields and its first-screen start-up (see main_window_base.h).
#include "app/main_window_base.h"

#include "app/document_link.h"
#include "app/invest_table.h"
#include "app/screen_flags.h"
#include "platform/p_fade.h"
#include "platform/p_system.h"

using namespace ov::platform;

namespace ov::app {

namespace {

GameOptions g_options;
int g_changeKind = -1;
int g_changeValue = -1;
// The screen whose delayed switch frame slot 9 watches.
GMainWindowBase* g_fadeScreen = nullptr;

} // namespace

GameOptions* GetGameOptions()
{
    return &g_options;
}

int GetBattleDisplayMode()
{
    // A stored value of 0 counts as mode 1, so callers get a non-zero mode without the option
    // itself being changed.
    return g_options.showFight == 0 ? 1 : g_options.showFight;
}

int NextBattleDisplayMode()
{
    // Goes through the getter so that 0 is treated as 1: 0 or 1 becomes 2, and any other value
    // goes back to 1. The result is stored, so 0 is gone after the first call.
    g_options.showFight = GetBattleDisplayMode() == 1 ? 2 : 1;
    return g_options.showFight;
}

GMainWindowBase::GMainWindowBase(int width, int height) : GWindow(width, height, 0, 0)
{
    CreateGameSingletons();
    ScreenFlags& flags = GetScreenFlags();
    // The flag goes up before the load, so the table is loaded by the first screen only and later
    // screens skip it.
    if (!flags.once) {
        flags.once = true;
        LoadInvestTable();
    }
}

GMainWindowBase::~GMainWindowBase()
{
    // Only the screen being watched clears the slot. Without this the step would write through a
    // pointer to a deleted screen, while another screen's running fade must keep its callback.
    if (g_fadeScreen == this) {
        g_fadeScreen = nullptr;
        if (PSystem* s = GetPSystem())
            s->ClearFrameCallback(FRAME_SLOT_SWITCH_AFTER_FADE);
    }
    switch_ = -1;
    push_ = -1;
    finished_ = 0;
}

void GMainWindowBase::RequestWindowChange(int kind, int value)
{
    g_changeKind = kind;
    g_changeValue = value;
    // The kind and value are stored before the push is raised. GMode::Update turns push 14 into a
    // request for mode 13, which suspends this screen instead of destroying it.
    push_ = 14;
}

void GMainWindowBase::SwitchAfterFade(int kind)
{
    // The kind waits here rather than in switch_, because the mode takes switch_ right after the
    // frame and would replace the screen before the fade had run.
    delayed_ = kind;
    StartScreenFade(3, 15, 0);
    g_fadeScreen = this;
    if (PSystem* s = GetPSystem())
        s->RegisterFrameCallback(FRAME_SLOT_SWITCH_AFTER_FADE, SwitchAfterFadeStep);
}

int GMainWindowBase::SwitchAfterFadeStep()
{
    // While the fade still runs, the slot stays registered and the step looks again on its next
    // call.
    if (CurrentScreenFade().state == FADE_OUT_TO_BLACK)
        return 0;
    if (GMainWindowBase* screen = g_fadeScreen) {
        if (screen->delayed_ != -1) {
            screen->switch_ = screen->delayed_;
            screen->delayed_ = -1;
        }
    }
    g_fadeScreen = nullptr;
    if (PSystem* s = GetPSystem())
        s->ClearFrameCallback(FRAME_SLOT_SWITCH_AFTER_FADE);
    return 0;
}

void GMainWindowBase::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    // The child opens after the children's frame work, so its own first frame comes on the next
    // pass. The id is dropped even when no such child is found, so the lookup is not repeated.
    if (pendingChild_ >= 1) {
        if (AWindow* child = FindChild(pendingChild_)) {
            child->Open(0);
            child->SetModal(true);
        }
        pendingChild_ = -1;
    }
}

int GMainWindowBase::TakeSwitchRequest()
{
    // Reading clears the field, so one request causes one mode change.
    const int k = switch_;
    switch_ = -1;
    return k;
}

int GMainWindowBase::TakePushRequest()
{
    const int k = push_;
    push_ = -1;
    return k;
}

bool GMainWindowBase::TakeFinished()
{
    const bool f = finished_ != 0;
    finished_ = 0;
    return f;
}

}  // namespace ov::app
