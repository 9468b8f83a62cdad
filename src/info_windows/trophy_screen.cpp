/*
 * Runs a title screen from the start prompt to the switch into the game. OnCreate builds the two
 * layouts and starts a worker that resets the game, and FrameWork does nothing until that worker
 * reports. The pad then wakes the menu, whose list events open the slot window for a new or
 * continued game. The slot answer changes the state, and FrameWork leaves the screen on state 8 or
 * 9. The state, the closing flag and the worker's flag are shared under one lock, which is not
 * recursive.
 */
#include "info_windows/trophy_screen.h"

#include "app/config_window.h"
#include "app/layout_link.h"
#include "app/main_screens.h"
#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::info_windows {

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
    // A child of the screen: unlinked first, so the window tree does not
    // delete it again; its destructor waits for its worker.
    RemoveChild(saveLoad_);
    delete saveLoad_;
    saveLoad_ = nullptr;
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
    // Must not be called with lock_ already held, as it is through most of FrameWork, or the
    // thread would block on itself.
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
    // The flag works once. Returning here leaves the layouts null and the worker unstarted, so
    // other methods test for both.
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
    // The long reset runs without the lock; only the flag is set under it, so FrameWork can keep
    // polling.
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
    // Further decisions are dropped while a slot window exists, so a second one cannot replace the
    // pointer.
    if (event != UI_LIST_EVENT_DECIDE || saveLoad_)
        return;
    if (third == 0)
        TitleMenuDecided(value);
    if (value == MENU_NEW_GAME || value == MENU_CONTINUE) {
        saveLoad_ = OpenTitleSaveLoad(*this, menu_, value == MENU_NEW_GAME ? SAVELOAD_MODE_NEW_GAME
                                                                         : SAVELOAD_MODE_CONTINUE,
                                      OnSaveLoadResult, this);
        DisableMenu();
        return;
    }
    EnableMenu();
}

void GMainWinTrophy::OnSaveLoadResult(int answer, void* data)
{
    auto* self = static_cast<GMainWinTrophy*>(data);
    // FrameWork reads these same two members under the lock.
    std::lock_guard<std::mutex> hold(self->lock_);
    TakeTitleSlotAnswer(answer, self->state_, self->closePending_);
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
    if (saveLoad_)
        return -1; // the slot window has the pad
    const PadRecord* pad = p_pad_get_state(0);
    // A blocked menu in state 7 means the prompt is waiting. Once the menu is open, the same
    // buttons do nothing here.
    if (GetState() == 7 && menu_ && menu_->IsInputBlocked() && pad &&
        (pad->triggered & (kTrophyStartBit | kTrophyDecideBit))) {
        if (title_)
            SetUITreeVisible(title_->FindObject(kTrophyPrompt), false, true);
        p_se_play(se::OPEN, 0);
        menu_->SetAnimState(0);
        SetLayoutAsleep(menu_, false);
        menuOpen_ = true;
    }
    return GetId();
}

void GMainWinTrophy::FrameWork(uint32_t time)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (!workerDone_)
        return;
    if (!IsVisible())
        SetVisible(true); // the worker's reset is done: the screen shows
    if (state_ != 8 && state_ != 9) {
        fadeFlag_ = false;
        // The lock is held at this call, and the callback may run under it because EnableMenu
        // takes no lock. A true result ends the frame early.
        if (StepTitleSlotWindow(*this, hold, saveLoad_, closePending_, menu_, [this] { EnableMenu(); }, time))
            return;
    }
    GMainWindowBase::FrameWork(time);
    if (StepTitleSequence(state_, countdown_, title_) || (state_ != 8 && state_ != 9))
        return;
    // 8: a new game was saved, on to the story; 9: a game was loaded, on to
    // the screen its save names.
    const bool story = state_ == 8;
    GWinSaveLoad* window = saveLoad_;
    // The window is handed to the call below, so the member is cleared to keep the destructor from
    // deleting it too. State 10 prevents leaving twice.
    saveLoad_ = nullptr;
    state_ = 10;
    // Released before leaving, since GetState and OnSaveLoadResult take the same lock.
    hold.unlock();
    LeaveTitleAfterSaveLoad(*this, window, story);
}

}  // namespace ov::info_windows
