// The stage preparation screen (kind 10): loads the scenario's map view,
// shows the stage data window where the player prepares the stage, then
// starts the tactics screen (kind 11) or, when the player backs out, goes
// back to the story. The tactical screen base and the stage data window
// (kind 59) are stand-ins until the tactical screen's areas register theirs.
#pragma once

#include "app/footer_util.h"
#include "app/loading_screen.h"
#include "app/main_window_base.h"
#include "app/stage_briefing.h"

#include <memory>
#include <mutex>
#include <string>

namespace ov::app {

constexpr int KIND_STAGE_DATA = 59;
constexpr int KIND_TACTICS_SCREEN = 11;

// The preparation screen's own map base (the tactical screen base lives in
// src/tactics, above this area): an empty map view.
class GMainWinPrepareBase : public GMainWindowBase
{
public:
    GMainWinPrepareBase(int width, int height) : GMainWindowBase(width, height) {}
    virtual void LoadMapView() {}
    virtual void ResetUnitGroup() {}
    virtual void _InitSlg()
    {
        LoadMapView();
        ResetUnitGroup();
    }
};

// Stand-in for the stage data window where no briefing is registered (the
// window kit alone): once opened it answers "start" (it closes without
// backing out) a few frames later.
class StandinStageDataWindow : public GWindow, public AStageBriefing
{
public:
    static constexpr int ANSWER_FRAMES = 3;
    StandinStageDataWindow(int width, int height, int x, int y) : GWindow(width, height, x, y) {}
    void Open(int mode) override;
    void FrameWork(uint32_t time) override;
    bool BackedOut() const { return backedOut_; }
    void HandleInput(const ov::platform::PadRecord&) override {}
    bool IsCancelled() const override { return backedOut_; }
    // The next opening answers that the player backed out (tests).
    void AnswerBackOnce() { answerBack_ = true; }

private:
    int frames_ = 0;
    bool backedOut_ = false;
    bool answerBack_ = false;
};

class GMainWinPrepare : public GMainWinPrepareBase
{
public:
    GMainWinPrepare(int width, int height);
    ~GMainWinPrepare() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override;
    void OnPCFooterCallback(void* menu, int result, int action, int first, int second) override;
    // The next scenario's map into the game document, so the stage data
    // window shows its texts, mini-map and bases (the battle loads it anew).
    // A refused map is shown to the player once loaded, and the story goes
    // on where it stood: the stage data window never opens.
    void LoadMapView() override;
    int GetState() const { return state_; }

private:
    void LoadPrepareData();
    void LeaveToStory();
    AStageBriefing* Briefing();

    int state_ = 0;
    bool done_ = false;
    std::unique_ptr<CFooterUtil> footer_;
    // The game's loading screen, or one of its own without a game start.
    LoadingScreen& Loading();
    LoadingScreen ownLoading_;
    bool loaded_ = false;
    std::mutex lock_;
    std::string refusedMap_; // the scenario whose map the loader refused

};

}  // namespace ov::app
