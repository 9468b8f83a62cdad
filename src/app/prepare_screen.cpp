#include "app/prepare_screen.h"

#include "app/app_log.h"
#include "app/layout_link.h"
#include "app/load_refusal.h"
#include "app/screen_flags.h"
#include "app/window_maker.h"
#include "model/campaign_globals.h"
#include "model/game_document.h"
#include "model/map_loader.h"
#include "platform/p_fade.h"
#include "platform/p_sound_front.h"

#include <cstdio>
#include <cstring>

using namespace ov::platform;

namespace ov::app {

namespace {
constexpr int PREPARE_STAGE_CHILD = 0, PREPARE_SCRIPT_CHILD = 3;
constexpr int KIND_STORY_SCREEN = 9;
} // namespace

void StandinStageDataWindow::Open(int mode)
{
    GWindow::Open(mode);
    frames_ = ANSWER_FRAMES;
    backedOut_ = answerBack_;
    answerBack_ = false;
}

void StandinStageDataWindow::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    if (IsVisible() && frames_ > 0 && --frames_ == 0)
        SetVisible(false);
}

GMainWinPrepare::GMainWinPrepare(int width, int height) : GMainWinPrepareBase(width, height)
{
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        f.resume = 0;
    }
    footer_ = std::make_unique<CFooterUtil>();
    footer_->InitSingleMenu(2, this, FOOTER_OWNER_SCREEN, -1,
                            {{1, "ID_PREPARE_DECIDE"}, {4, "ID_PREPARE_INFO"}});
}

GMainWinPrepare::~GMainWinPrepare() = default;

void GMainWinPrepare::OnCreate()
{
    for (auto [kind, id] :
         {std::pair{KIND_STAGE_DATA, PREPARE_STAGE_CHILD}, std::pair{31, PREPARE_SCRIPT_CHILD}})
        if (GWindow* w = GWindowMaker::Create(kind, 0, 0, 0, 0, this, id))
            SetChild(w, id);
    if (AWindow* script = FindChild(PREPARE_SCRIPT_CHILD))
        script->SetVisible(false);
    {
        std::lock_guard<std::mutex> hold(lock_);
        loaded_ = false;
    }
    SetVisible(true);
    footer_->Select(0);
    footer_->EnableCurrentInput();
    footer_->ResumeCurrent();
    state_ = 20;
    StartScreenFade(1, 20, 0);
    Loading().Begin(0);
}

LoadingScreen& GMainWinPrepare::Loading()
{
    LoadingScreen* shared = GetLoadingScreen();
    return shared ? *shared : ownLoading_;
}

int GMainWinPrepare::ProcessPad()
{
    if (!Loading().IsFinished())
        return 0;
    // The open stage data window reads the pad every frame (once: the focus
    // child reads it through the base).
    if (AWindow* stage = FindChild(PREPARE_STAGE_CHILD);
        state_ == 11 && stage && stage->IsVisible() && stage != GetFocusChild())
        stage->ProcessPad();
    return GMainWinPrepareBase::ProcessPad();
}

AStageBriefing* GMainWinPrepare::Briefing()
{
    return dynamic_cast<AStageBriefing*>(FindChild(PREPARE_STAGE_CHILD));
}

void GMainWinPrepare::OnPCFooterCallback(void*, int menu, int button, int first, int second)
{
    AppLog("callback footer command menu=%d ret=%d p0=%d p1=%d", menu, button, first, second);
    // The footer's buttons (the clicked entry's button number, after the
    // menu's) reach the stage data window as the pad bits the keys would
    // make; its confirm comes only this way.
    if (state_ == 11)
        if (AStageBriefing* briefing = Briefing(); briefing && FooterButtonMask(button) != 0)
            briefing->HandleInput(*FooterButtonToPadInput(button));
}

void GMainWinPrepare::LoadMapView()
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    const std::string& name = ov::model::NextScenarioName();
    refusedMap_.clear();
    if (doc && !name.empty() && !ov::model::GetMapDataLoader().LoadMap(*doc, name.c_str()))
        refusedMap_ = name; // the loader has logged why
}

void GMainWinPrepare::LoadPrepareData()
{
    _InitSlg();
    std::lock_guard<std::mutex> hold(lock_);
    loaded_ = true;
}

void GMainWinPrepare::LeaveToStory()
{
    // Back to the story without a scenario.
    StartScreenFade(1, 20, 0);
    AbandonStageForStory();
    RequestSwitch(KIND_STORY_SCREEN);
    done_ = true;
    state_ = 0;
}

void GMainWinPrepare::FrameWork(uint32_t time)
{
    GMainWinPrepareBase::FrameWork(time);
    switch (state_) {
    case 20:
        LoadPrepareData();
        state_ = 21;
        break;
    case 21: {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!loaded_)
                break;
        }
        Loading().End(); // the map view is ready at once here
        if (!refusedMap_.empty()) {
            // No map to prepare the stage on: the player is told and the
            // story goes on where it stood, as after backing out.
            ShowLoadRefusal("マップ " + refusedMap_);
            LeaveToStory();
            break;
        }
        p_bgm_play(0, 2);
        state_ = 10;
        break;
    }
    case 10:
        if (AWindow* stage = FindChild(PREPARE_STAGE_CHILD))
            stage->Open(0);
        state_ = 11;
        break;
    case 11: {
        AWindow* stage = FindChild(PREPARE_STAGE_CHILD);
        if (stage && stage->IsVisible())
            break;
        AStageBriefing* briefing = Briefing();
        if (briefing && briefing->IsCancelled()) {
            LeaveToStory();
        } else {
            StartScreenFade(1, 20, 0);
            RequestSwitch(KIND_TACTICS_SCREEN);
            done_ = true;
            state_ = 0;
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace ov::app
