#include "info_windows/trophy_screen.h"

#include "app/config_window.h"
#include "app/layout_link.h"
#include "app/main_screens.h"
#include "app/screen_flags.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"

namespace {

constexpr uint32_t kTrophyPrompt = 0xC8FDE1C3u; // "push start"
constexpr uint32_t kTrophyStartBit = 0x1000, kTrophyDecideBit = 0x4;
constexpr int kTrophyMusic = 1;

} // namespace

GMainWinTrophy::~GMainWinTrophy()
{
    // The worker ends before the screen it reports to.
    if (worker_.joinable())
        worker_.join();
    ReleaseLayouts();
    p_bgm_play(0, -1);
    p_pad_clear_hold(0);
}

void GMainWinTrophy::ReleaseLayouts()
{
    DeleteLayout(title_);
    DeleteLayout(menu_);
}

int GMainWinTrophy::GetState() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

bool GMainWinTrophy::WorkerDone() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return workerDone_;
}

void GMainWinTrophy::OnCreate()
{
    ScreenFlags& flags = GetScreenFlags();
    if (flags.toStory) {
        flags.toStory = false;
        RequestSwitch(KIND_STORY);
        return;
    }
    const TitleLayouts made = CreateTitleLayouts(
        nullptr,
        [](int event, UIPlayer*, uint32_t, void* data) { static_cast<GMainWinTrophy*>(data)->OnMenuLayoutEvent(event); },
        [](int event, int a, int b, void* data) { static_cast<GMainWinTrophy*>(data)->OnMenuListEvent(event, a, b); },
        this);
    title_ = made.title;
    menu_ = made.menu;
    p_bgm_play(0, kTrophyMusic);
    worker_ = std::thread([this] {
        ResetGameForTitle();
        std::lock_guard<std::mutex> hold(lock_);
        workerDone_ = true;
    });
}

void GMainWinTrophy::OnResume()
{
    ApplySoundOptions();
    SetTutorialMode(0);
    if (GetPreviousTutorialMode() == 1) {
        fadeFlag_ = true;
        StartScreenFade(3, 1, 0);
    }
    resumed_ = true;
}

void GMainWinTrophy::OnMenuLayoutEvent(int event)
{
    if (event == UI_EVENT_CLOSED && title_)
        SetUITreeVisible(title_->FindObject(kTrophyPrompt), true, true);
}

void GMainWinTrophy::OnMenuListEvent(int event, int value, int third)
{
    if (event != UI_LIST_EVENT_DECIDE)
        return;
    if (third == 0)
        TitleMenuDecided(value);
    EnableMenu();
}

void GMainWinTrophy::DisableMenu()
{
    if (menu_)
        menu_->SetInputBlocked(true);
    menuOpen_ = false;
}

void GMainWinTrophy::EnableMenu()
{
    if (menu_)
        menu_->SetInputBlocked(false);
    menuOpen_ = true;
}

int GMainWinTrophy::ProcessPad()
{
    const PadRecord* pad = p_pad_get_state(0);
    if (GetState() == 7 && menu_ && menu_->IsInputBlocked() && pad &&
        (pad->triggered & (kTrophyStartBit | kTrophyDecideBit))) {
        if (title_)
            SetUITreeVisible(title_->FindObject(kTrophyPrompt), false, true);
        p_se_play(3, 0);
        menu_->SetAnimState(0);
        SetLayoutAsleep(menu_, false);
        menuOpen_ = true;
    }
    return GetId();
}

void GMainWinTrophy::FrameWork(uint32_t time)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!workerDone_)
        return;
    if (!IsVisible())
        SetVisible(true); // the worker's reset is done: the screen shows
    if (state_ != 8 && state_ != 9)
        fadeFlag_ = false;
    GMainWindowBase::FrameWork(time);
    StepTitleSequence(state_, countdown_, title_);
}
