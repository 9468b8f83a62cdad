/*
 * Shows the end of a lost battle and then moves to another screen. OnCreate builds a result window
 * and puts the notice on top of it, but only while the game-over flag is set. A decide press on
 * the notice sets the pending code and tells its parent window. FrameWork polls that window for a
 * next code and makes the switch request once; with no window it goes straight to the main menu.
 */
#include "tactical_windows/game_over_screen.h"

#include "app/layout_link.h"
#include "app/main_screens.h"
#include "app/window_maker.h"
#include "engine/ui/ui_player.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "tactical_windows/scenario_end.h"
#include "tactics/screen/tac_end_ports.h"

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactical_windows {

namespace {

constexpr const char* NOTICE_LAYOUT = "UI/545_RESULT_GAMEOVER.MNU";
constexpr int NOTICE_LAYER = 8;
constexpr uint32_t NOTICE_DECIDE_BIT = 0x4;

} // namespace

GWinGameOverNotice::GWinGameOverNotice(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    layout_ = CreateLayoutOnLayer(NOTICE_LAYOUT, NOTICE_LAYER);
}

GWinGameOverNotice::~GWinGameOverNotice()
{
    DeleteLayout(layout_);
}

void GWinGameOverNotice::Open(int how)
{
    GWindow::Open(how);
    SetVisible(true);
    decided_ = false;
    if (layout_) {
        SetLayoutAsleep(layout_, false);
        layout_->SetAnimState(0);
    }
}

// Returns -1 while hidden or after the decision, otherwise its own id, pressed or not. Setting
// decided_ makes a press count once; Open clears it again.
int GWinGameOverNotice::ProcessPad()
{
    if (!IsVisible() || decided_)
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (!pad || !(pad->triggered & NOTICE_DECIDE_BIT))
        return GetId();
    decided_ = true;
    p_se_play(se::DECIDE, 0);
    if (layout_)
        layout_->SetAnimState(4, true);
    // The game is over: the title comes next.
    SetPendingCode(KIND_MAIN_MENU);
    if (AWindow* parent = GetParent())
        parent->OnChildNotify(GetId(), 0);
    return GetId();
}

void GMainWinTacticsResult::OnCreate()
{
    SetVisible(true);
    if (!ov::tactics::IsGameOverFlagSet())
        return;
    GWindow* made = GWindowMaker::Create(KIND_RESULT_GAME_OVER, 0, 0, GetWidth(), GetHeight(), this, 0);
    window_ = dynamic_cast<GWinResultBase*>(made);
    // A window of another type is deleted here and window_ stays null, which FrameWork answers
    // with the main menu. The same happens when the flag was not set.
    if (!window_) {
        delete made;
        return;
    }
    SetChild(window_, 0);
    window_->SetOwner(this);
    window_->Open(0);
    auto* notice = new GWinGameOverNotice(GetWidth(), GetHeight(), 0, 0);
    window_->SetChild(notice, 0);
    notice->Open(0);
}

void GMainWinTacticsResult::FrameWork(uint32_t time)
{
    GMainWindowBase::FrameWork(time);
    if (handedOver_)
        return;
    int next = 0;
    if (!window_) {
        next = KIND_MAIN_MENU; // nothing to show: the title
    } else if (window_->HasNextCode()) {
        next = window_->TakeNextCode();
        if (!IsScreenKind(next))
            next = KIND_MAIN_MENU; // a code that names no screen
    } else {
        return;
    }
    // The latch keeps later frames from requesting a second switch. The flag is cleared along with
    // it, so a later result screen builds its window only if the flag is set again.
    handedOver_ = true;
    ov::tactics::SetGameOverFlag(false);
    RequestSwitch(next);
}

void RegisterGameOverScreen()
{
    GWindowMaker::Register(ov::tactics::KIND_TACTICS_RESULT,
                           [](int, int w, int h, int, int) -> GWindow* { return new GMainWinTacticsResult(w, h); });
}

}  // namespace ov::tactical_windows
