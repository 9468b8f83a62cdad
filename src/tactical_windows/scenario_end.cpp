/*
 * Announces how a scenario ended, then hands over to the results window, and keeps the next-screen
 * code and the timed steps of the game-over screens. The banner is a state machine: Open takes the
 * focus, SetOutcome picks picture, music and line, presses go through Decide, and FrameWork closes
 * the banner and opens the results. SetOutcome has to follow Open, because Open clears the chosen
 * layout.
 */
#include "tactical_windows/scenario_end.h"

#include "app/layout_link.h"
#include "engine/ui/ui_player.h"
#include "model/campaign_globals.h"
#include "model/document_event.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "tactics/tac_document.h"

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

constexpr const char* BANNER_LAYOUTS[4] = {"UI/540_VOD_WIN.MNU", "UI/540_VOD_LOSE.MNU", "UI/540_VOD_PULLOUT.MNU",
                                           "UI/540_VOD_DIALOG.MNU"};
constexpr int BANNER_LAYERS[4] = {8, 8, 8, 9};
constexpr int kBannerDialog = 3;
constexpr uint32_t PAD_DECIDE_BIT = 0x4;

// Zero counts as no code. StoreNextCode reads this without clearing it, so the value stays until
// TakePendingCode(true) or another SetPendingCode.
int g_pendingCode = 0;

} // namespace

int TakePendingCode(bool reset)
{
    const int code = g_pendingCode;
    if (reset)
        g_pendingCode = 0;
    return code;
}

void SetPendingCode(int code)
{
    g_pendingCode = code;
}

GWinSlgOver::GWinSlgOver(int width, int height, int x, int y) : GWindow(width, height, x, y)
{
    for (size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i] = CreateLayoutOnLayer(BANNER_LAYOUTS[i], BANNER_LAYERS[i]);
}

GWinSlgOver::~GWinSlgOver()
{
    for (UIPlayer*& layout : layouts_)
        DeleteLayout(layout);
}

void GWinSlgOver::OnCreate()
{
    open_ = 0;
    state_ = kWaiting;
    results_ = nullptr;
    completion_ = nullptr;
    SetVisible(false);
}

int GWinSlgOver::LayoutOfOutcome(int code)
{
    switch (code) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 3:
        return 1;
    case 4:
    case -1:
        return 2;
    default:
        return -1;
    }
}

// For code 3 the layout is 1, so the music is 13 and LineOfOutcome gives 51; an unknown code such
// as 7 gives -1 in all three.
int GWinSlgOver::MusicOfOutcome(int code)
{
    const int layout = LayoutOfOutcome(code);
    return layout < 0 ? -1 : layout == 0 ? 12 : 13;
}

int GWinSlgOver::LineOfOutcome(int code)
{
    const int layout = LayoutOfOutcome(code);
    return layout < 0 ? -1 : 50 + layout;
}

void GWinSlgOver::Open(int how)
{
    state_ = kWaiting;
    dialogShown_ = 0;
    shownLayout_ = -1;
    // The focus is saved before it is taken, so that RestoreFocus in Close has the earlier holder
    // to return to.
    if (AWindow* parent = GetParent()) {
        parent->SaveFocus();
        parent->SetFocusChild(this);
    }
    open_ = 1;
    GWindow::Open(how);
    SetVisible(true);
}

void GWinSlgOver::SetOutcome(int code)
{
    for (UIPlayer* layout : layouts_)
        if (layout)
            layout->SetInputBlocked(true);
    shownLayout_ = LayoutOfOutcome(code);
    if (shownLayout_ < 0)
        return; // an unknown outcome shows and plays nothing
    if (UIPlayer* layout = layouts_[size_t(shownLayout_)]) {
        // The banner fades in at once and holds its full picture until the
        // first decide press (FrameWork pauses it when the fade has played):
        // a layout left paused before its first frame would draw nothing.
        layout->SetShown(true);
        layout->SetInputBlocked(false);
        layout->Resume();
        layout->SetAnimState(0);
    }
    p_bgm_play(0, MusicOfOutcome(code));
    if (ov::model::KVORDocument* doc = tacdoc::Doc())
        doc->events().notifyTacticsPanel64(LineOfOutcome(code));
}

// A full run takes three presses: the first resumes the layouts, the second shows the dialog, the
// third finishes. A press while kStarted is ignored until FrameWork has moved on to kRunning.
void GWinSlgOver::Decide()
{
    switch (state_) {
    case kWaiting:
        state_ = kStarted;
        dialogShown_ = 0;
        for (UIPlayer* layout : layouts_)
            if (layout)
                layout->Resume();
        break;
    case kRunning:
        if (!dialogShown_) {
            dialogShown_ = 1;
            if (UIPlayer* dialog = layouts_[kBannerDialog]) {
                dialog->SetShown(true);
                dialog->SetInputBlocked(false);
                dialog->SetAnimState(0);
            }
        } else {
            state_ = kFinished;
            open_ = 0;
        }
        break;
    default:
        break;
    }
}

int GWinSlgOver::ProcessPad()
{
    if (!IsVisible())
        return -1;
    const PadRecord* pad = p_pad_get_state(0);
    if (pad && (pad->triggered & PAD_DECIDE_BIT))
        Decide();
    return 0;
}

void GWinSlgOver::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!IsVisible())
        return;
    if (state_ == kWaiting) {
        HoldWhileWaiting();
    } else if (state_ == kStarted) {
        state_ = kRunning;
    } else if (state_ == kFinished) {
        GWindow* results = results_;
        Close(0);
        if (results)
            results->Open(0);
    }
}

void GWinSlgOver::HoldWhileWaiting()
{
    if (!open_ || shownLayout_ < 0)
        return;
    UIPlayer* layout = layouts_[size_t(shownLayout_)];
    // SetOutcome started animation state 0, so another state means the fade is over; pausing
    // earlier would freeze it part way.
    if (layout && !layout->IsPaused() && layout->GetAnimState() != 0)
        layout->Pause(); // the fade-in has played: wait for the press
}

void GWinSlgOver::OnFocusLost()
{
    // Takes the focus back while the banner is still running. Close clears open_ before it
    // restores the focus, otherwise this would pull the focus straight back.
    if (state_ != kFinished && open_)
        if (AWindow* parent = GetParent())
            parent->SetFocusChild(this);
}

void GWinSlgOver::Close(int how)
{
    for (UIPlayer* layout : layouts_)
        if (layout && layout->IsShown()) {
            layout->SetInputBlocked(true);
            layout->SetAnimState(4, true);
        }
    open_ = 0;
    state_ = kWaiting;
    // The pointer is cleared before the signal, so a second Close cannot signal the same event
    // again.
    if (ov::model::zqCEvent* ev = completion_) {
        completion_ = nullptr;
        ev->signal();
    }
    if (AWindow* parent = GetParent())
        parent->RestoreFocus();
    GWindow::Close(how);
    SetVisible(false);
}

void GWinResultBase::Open(int how)
{
    pendingCode_ = 0;
    codeTaken_ = 0;
    GWindow::Open(how);
}

void GWinResultBase::OnCreate()
{
    pendingCode_ = 0;
    codeTaken_ = 0;
}

int GWinResultBase::TakeNextCode()
{
    const int code = pendingCode_;
    pendingCode_ = 0;
    return code;
}

void GWinResultBase::SetOwner(AWindow* owner)
{
    owner_ = owner;
    ov::model::NextScenarioName().clear();
}

void GWinResultBase::StoreNextCode()
{
    pendingCode_ = TakePendingCode(false);
    codeTaken_ = 1;
}

void GWinResultBase::AddStep(int a, int b, int limit, bool (*fn)(GWinResultBase&, Step&, int))
{
    Step s;
    s.a = a, s.b = b, s.limit = limit, s.fn = fn;
    steps_.push_back(s);
}

// Erasing leaves i alone because the next step moves into the freed place. A step that reaches its
// limit is removed even if it asked to stop, and the next one gets the full delta in the same
// call: with AdvanceStep, limits 10 and 20 and a delta of 12, the first goes and the second stands
// at 12.
int GWinResultBase::RunSteps(int delta)
{
    for (size_t i = 0; i < steps_.size();) {
        Step& s = steps_[i];
        if (!s.fn) {
            steps_.erase(steps_.begin() + long(i));
            continue;
        }
        const bool stop = s.fn(*this, s, delta);
        if (s.counter >= s.limit) {
            steps_.erase(steps_.begin() + long(i));
            continue;
        }
        if (stop)
            return 1;
        ++i;
    }
    return 0;
}

// The limit is tested first, which keeps a limit of 0 or less away from the division. A counter of
// 3 with a limit of 12 gives 0.25.
bool GWinResultBase::AdvanceStep(GWinResultBase&, Step& step, int delta)
{
    step.counter += delta;
    if (step.counter >= step.limit || step.limit <= 0)
        step.fraction = 1.0f;
    else if (step.counter <= 0)
        step.fraction = 0.0f;
    else
        step.fraction = float(step.counter) / float(step.limit);
    return true;
}

// Leaves the counter at 0, so a limit above 0 holds back the steps behind it, while a limit of 0
// removes the step after its first call.
bool GWinResultBase::WaitStep(GWinResultBase&, Step&, int)
{
    return true;
}

int GWinResultGameOver::ProcessPointer()
{
    if (!IsPointerOver())
        return -1;
    GetFocusChildPointerId();
    return GetId();
}

void GWinResultGameOver::OnChildNotify(int id, int)
{
    if (id == 0)
        StoreNextCode();
}

}  // namespace ov::tactical_windows
