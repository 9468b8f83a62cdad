// The 3D battle host window.
#include "battle3d/halvek_window.h"

#include "battle3d/scene_main.h"
#include "app/file_io.h"
#include "app/game_options.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/ui/cv_font.h"
#include "model/document_event.h"
#include "platform/main_window.h"
#include "platform/p_capture.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "rules/battle/battle_record.h"
#include "rules/battle/fight_display.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

namespace ov::battle3d {

namespace {

// Shows one fight as a 3D scene and holds the turn thread's event until it is over. StartZezoZovev
// keeps the event, opens the window and fills the set-up block in the CSceneMain singleton, which
// window and scene share. DrawContents then advances the application and polls the finished flag
// there, and Close stops the scene before it signals the event. The screen is optional: without
// one the fight still runs and the event is still signalled.
constexpr int BATTLE_SCENE = 0;
constexpr int CHILD_FORECAST = 15;
constexpr int CHILD_FIGHT_INFO = 73;
constexpr int CHILD_MAP = 0;

int BattlePlaySound(int32_t effect, uint8_t flag)
{
    p_se_play(effect, flag);
    return 0;
}

int BattleStopSound(intptr_t channel)
{
    // A channel of -1 is handed straight back and does not reach the sound front.
    if (channel == -1)
        return -1;
    SoundStopEffectCallback(static_cast<int>(channel));
    return 0;
}

GWindow* MakeBattleViewWindow(int)
{
    return new GWinHalvekRF();
}

} // namespace

GWinHalvekRF::GWinHalvekRF() : GWindow(0, 0, 0, 0) {}

GWinHalvekRF::~GWinHalvekRF()
{
    // Shut down before the event is signalled, so the turn thread does not resume while the
    // application still runs.
    app_.Shutdown();
    // Destroyed while it shows a fight: the turn thread waiting for this
    // fight goes on.
    ReleaseFight();
}

void GWinHalvekRF::ReleaseFight()
{
    if (event_) {
        // The member is cleared before the signal, so a later call, such as the destructor's after
        // Close, finds null and signals nothing. The event is only borrowed and is not deleted
        // here.
        ov::model::zqCEvent* ev = event_;
        event_ = nullptr;
        ev->signal();
    }
}

int GWinHalvekRF::ProcessPad()
{
    (void)p_pad_get_state(0);
    return GetId();
}

void GWinHalvekRF::FrameWork(uint32_t) {}

void GWinHalvekRF::DrawContents(uint32_t)
{
    // A hidden window does not advance the scene, so the finish count stands still and the event
    // stays held.
    if (!IsVisible())
        return;
    app_.Frame();
    // Read after Frame, so the frame that finishes the scene already counts as 1. Counts 1 to 5
    // keep drawing and 6 closes; only Open resets the count.
    if (CSceneMain::GetInstance().Setup().finished) {
        ++framesAfterFinish_;
        if (framesAfterFinish_ > FINISH_FRAMES)
            Close(0);
    }
}

void GWinHalvekRF::Open(int mode)
{
    GWindow::Open(mode);
    app_.Init(GetMainWindow(), nullptr);
    CSceneMain::GetInstance().Setup().endAtLoop = 1;
    framesAfterFinish_ = 0;
    if (!screen_)
        return;
    if (AWindow* forecast = screen_->Child(CHILD_FORECAST); forecast && forecast->IsActive())
        forecast->Close(0);
    if (AWindow* info = screen_->Child(CHILD_FIGHT_INFO))
        info->Open(0);
    screen_->ShowHudWindows(false);
    screen_->ShowKeyAssignFrame(false);
    // Only the scene and the fight's overlay show: the command strip, the
    // land panel and the footer stay open under it, their layouts hidden.
    screen_->ShowStripAndFooter(false);
    if (AWindow* s = screen_->Screen()) {
        // Skipped when this window already has the focus, so that it is not saved as the focus to
        // go back to.
        if (s->GetFocusChild() != this)
            s->SaveFocus();
        s->SetFocusChild(this);
    }
}

void GWinHalvekRF::Close(int mode)
{
    GWindow::Close(mode);
    p_reset_viewport();
    CSceneMain& scene = CSceneMain::GetInstance();
    scene.Stop();
    app_.Shutdown();
    // The scene object outlives the window, so its flags are cleared with a mask of all 32 bits
    // before the next battle reuses it.
    scene.SetFlag(~0u, false);
    ReleaseFight();
    GWindow::SetMapUpdateFlag(true);
    if (!screen_)
        return;
    if (AWindow* info = screen_->Child(CHILD_FIGHT_INFO))
        info->Close(0);
    screen_->ShowKeyAssignFrame(true);
    screen_->ShowStripAndFooter(true);
    // The focus goes to the map, whichever child had it before Open.
    if (AWindow* s = screen_->Screen())
        s->SetFocusChild(screen_->Child(CHILD_MAP));
}

void GWinHalvekRF::OnCreate()
{
    // The battle tables' paths are relative to this root, so it must be set before they are
    // loaded.
    CVFileMgr::GetInstance().SetRootPath("/ZEZOZOVEV/");
    InstallAFileIOHooks();
    CVFontMgr::SetTextCallback(ZezoZovevDebugText);
    CVApp::SetSoundHooks(BattlePlaySound, BattleStopSound);
}

void GWinHalvekRF::StartZezoZovev(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* event)
{
    event_ = event;
    Open(0);
    // The request goes out before the set-up is filled, so all the fields below must be written
    // before the scene starts.
    CVSceneMgr::GetInstance().RequestScene(BATTLE_SCENE, nullptr, nullptr);
    ZezoZovevSetup& setup = CSceneMain::GetInstance().Setup();
    for (int s = 0; s < 2; ++s) {
        const ov::rules::ZezoZovevSideRecord& side = record->side[size_t(s)];
        setup.gameWeapon[s] = side.weapon;
        setup.partIndex[s] = side.slot < -1 ? -1 : side.slot;
        setup.unitCount[s] = side.membersBefore;
        setup.destroyedCount[s] = 0;
        setup.damagedCount[s] = 0;
        // The count comes from the record; at most the ten member entries.
        const int members = side.membersBefore < 10 ? side.membersBefore : 10;
        for (int i = 0; i < members; ++i) {
            // Zero is tested first, so a destroyed member is not also counted as damaged. With
            // before 10, 10, 10 and shown 0, 6, 10, one is destroyed, one damaged and the last
            // neither.
            if (side.shown[size_t(i)] == 0)
                ++setup.destroyedCount[s];
            else if (side.before[size_t(i)] > side.shown[size_t(i)])
                ++setup.damagedCount[s];
        }
    }
    for (int s = 0; s < 2; ++s) {
        // Land is numbered from 1; anything below that shows the first ground.
        const int land = record->side[size_t(s)].land;
        // Turns the land number into a zero-based index: land 5 gives terrain 4, while 1, 0 and
        // negative values give 0.
        setup.terrain[s] = land > 1 ? land - 1 : 0;
    }
    setup.timeOfDay = 0;
    setup.weather = 0;
    if (screen_) {
        int dayLength = screen_->DayLength();
        if (dayLength < 1)
            dayLength = 1;
        // The day length itself is already night: with a length of 6, time 5 is day and 6 is
        // night. Without a screen both settings keep the 0 set above.
        const bool night = screen_->DateTime() >= dayLength;
        setup.timeOfDay = night ? 5 : 1;
        setup.weather = night ? 1 : 0;
    }
}

void RegisterBattleViewWindow()
{
    SetTacticsChildCreator(tacchild::VIEW_3D, MakeBattleViewWindow);
}

void RegisterBattleView()
{
    RegisterBattleViewWindow();
    // The function itself is passed, not its result, so the mode can be asked for again at each
    // use.
    ov::rules::SetFightDisplaySource(GetBattleDisplayMode);
}

}  // namespace ov::battle3d
