/*
 * Times a banner and releases the event that a waiting thread gave it. Open picks the caption by
 * variant_ and stores the opening time; FrameWork checks the clock against it and calls Close(2),
 * which starts the closing animation. DrawContents lets five draws pass, hides the window and
 * calls Close(0), and that second Close, finding the window invisible, signals the event. For
 * variant 0 it also sets pending_, which Update turns into one call of the turn-start hook.
 */
#include "info_windows/turn_start_window.h"

#include "model/game_messages.h"

#include "app/layout_link.h"
#include "app/window_maker.h"
#include "info_windows/hud_info_windows.h"
#include "engine/ui/ui_player.h"
#include "engine/core/tick_ms.h"
#include "model/document_event.h"
#include "tactics/screen/tactics_screen.h"

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

namespace ov::info_windows {

namespace {

constexpr const char* BANNER_LAYOUT = "UI/500_SLG_START.MNU";
constexpr int BANNER_LAYER = 15;
constexpr uint32_t CAPTION_TURN_START = 0x21E8B322u;
constexpr uint32_t CAPTION_HAND_OVER = 0x4FEACD7Au;

uint32_t TickClock()
{
    return GetTickMs();
}

SLGTurnStart::Clock g_bannerClock = TickClock;
SLGTurnStart::TurnStartEvents g_turnStartEvents = nullptr;

} // namespace

void SLGTurnStart::SetClock(Clock clock)
{
    g_bannerClock = clock ? clock : TickClock;
}

void SLGTurnStart::SetTurnStartEvents(TurnStartEvents fn)
{
    g_turnStartEvents = fn;
}

SLGTurnStart::SLGTurnStart(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(BANNER_LAYOUT, BANNER_LAYER);
    if (layout_)
        layout_->SetAnimState(0);
}

SLGTurnStart::~SLGTurnStart()
{
    DeleteLayout(layout_);
}

void SLGTurnStart::OnCreate()
{
    // Centres the window on a 480 by 272 screen: one of 200 by 72 lands at (140, 100).
    SetPos((480 - GetWidth()) / 2, (272 - GetHeight()) / 2);
    SetVisible(false);
    SetModal(true);
    variant_ = 0;
}

void SLGTurnStart::Open(int)
{
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
        SetUITreeVisible(layout_->FindObject(CAPTION_TURN_START), variant_ == 0, true);
        SetUITreeVisible(layout_->FindObject(CAPTION_HAND_OVER), variant_ == 1, true);
    }
    openTime_ = g_bannerClock();
    GWindow::Open(2);
    // The last close's slide hid the banner at its end; this slide must not.
    SetHideAfterMove(false);
    closing_ = false;
    moveCounter_ = 0;
}

void SLGTurnStart::Close(int how)
{
    if (layout_)
        layout_->SetAnimState(4, true);
    GWindow::Close(how);
    if (how == 2) {
        closing_ = true;
        moveCounter_ = 0;
    }
    if (auto* screen = dynamic_cast<GMainWinTactics*>(GetParent()))
        screen->ResumeFooter();
    if (!IsVisible() && event_) {
        ov::model::zqCEvent* ev = event_;
        // Cleared before the signal, so a later Close cannot signal the same event again.
        event_ = nullptr;
        ev->signal();
        if (variant_ == 0)
            pending_ = true;
    }
}

void SLGTurnStart::SetEvent(ov::model::zqCEvent* ev)
{
    if (event_ && event_ != ev)
        event_->signal();
    event_ = ev;
}

void SLGTurnStart::FrameWork(uint32_t)
{
    FrameAt(g_bannerClock());
}

// With openTime_ 0xFFFFFF00 and now 0x000004DC the difference is 256 + 1244 = 1500 ms, so the
// banner closes on that frame. closing_ stops later frames from starting the close again.
void SLGTurnStart::FrameAt(uint32_t now)
{
    // Elapsed time in unsigned arithmetic: a wrap of the 32-bit clock during
    // the display neither shortens it nor holds the banner for ever.
    if (IsActive() && !closing_ && uint32_t(now - openTime_) >= displayTime_)
        Close(2);
}

void SLGTurnStart::DrawContents(uint32_t)
{
    // Open and Close(2) both reset the counter, and it stops at 5, so the sixth draw after either
    // is the first to get past here.
    if (moveCounter_ <= 4) {
        ++moveCounter_;
        return;
    }
    if (closing_ && IsVisible()) {
        closing_ = false;
        SetVisible(false);
        Close(0);
    }
}

void SLGTurnStart::Update(uint32_t time)
{
    if (variant_ == 0 && pending_ && !IsActive()) {
        pending_ = false;
        if (g_turnStartEvents) {
            auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
            g_turnStartEvents(screen ? screen->GetTurnShown() : 0, screen ? screen->GetCurrentSide() + 1 : 1);
        }
    }
    GWindow::Update(time);
}

int SLGTurnStart::GetPointerId()
{
    if (!IsActive())
        return -1;
    GetFocusChildPointerId();
    return GetId();
}

void SLGTurnStart::TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev)
{
    if (request.message == ov::REQ_PRODUCTION) {
        // OnCreate sets variant_ back to 0, so it has to come before SetVariant(1); Open reads
        // variant_ for the caption, so it comes last.
        OnCreate();
        SetEvent(ev);
        SetVariant(1);
        Open(1);
        return;
    }
    // With no banner up there is no later close to signal the event, so it is signalled at once
    // and its waiter goes on.
    if (IsVisible())
        SetEvent(ev);
    else if (ev)
        ev->signal();
}

void RegisterTurnBannerKinds()
{
    // The tactical screen's scenario events take the turn starts, unless
    // a hook of its own was installed.
    if (!g_turnStartEvents)
        g_turnStartEvents = [](int turn, int sidePlusOne) {
            if (GMainWinTactics* screen = GMainWinTactics::GetInstance())
                screen->Events().CheckTurnStart(turn, sidePlusOne);
        };
    GWindowMaker::Register(KIND_TURN_START, [](int, int w, int h, int x, int y) -> GWindow* {
        return new SLGTurnStart(w, h, x, y);
    });
}

}  // namespace ov::info_windows
