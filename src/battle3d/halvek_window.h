// GWinHalvekRF: the window that shows a real fight as a 3D battle scene
// inside the tactical screen (its child 146). StartZezoZovev copies the
// fight into the scene's set-up and opens the window; each drawn frame runs
// one frame of the battle application; on the sixth drawn frame that finds
// the scene finished the window closes, which signals the turn thread's
// event once and lets the map update again. While it is open only the scene
// and the real-fight overlay (child 73) draw: the heads-up windows, the
// key-assignment frame, the command strip, the land panel and the footer are
// hidden, and the strip, the land panel and the footer show again as they
// were when it closes.
//
// The engine's application calls are spelt Init, Frame, Shutdown and
// SetSoundHooks here (the application's start, frame, stop and sound
// callbacks).
#pragma once

#include "app/gwindow.h"
#include "battle3d/battle_app.h"
#include "tactics/standin/tac_battle_view.h"

#include <memory>

namespace ov::battle3d {

class GWinHalvekRF : public ov::app::GWindow, public ov::tactics::TacBattleViewTarget
{
public:
    static constexpr int FINISH_FRAMES = 5; // closes when the count goes above it

    GWinHalvekRF();
    ~GWinHalvekRF() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override;

    void SetBattleScreen(ov::tactics::TacBattleViewScreen* screen) override { screen_ = screen; }
    void StartZezoZovev(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* event) override;
    void ReleaseFight() override;

    int FramesAfterFinish() const { return framesAfterFinish_; }
    bool HoldsEvent() const { return event_ != nullptr; }

private:
    int framesAfterFinish_ = 0;
    ov::model::zqCEvent* event_ = nullptr;
    CApp app_;
    ov::tactics::TacBattleViewScreen* screen_ = nullptr;
};

// Makes child 146 of the tactical screen a GWinHalvekRF from now on.
void RegisterBattleViewWindow();
// The program's set-up: the window above, and the rules show fights as the
// user options' battle display mode says.
void RegisterBattleView();

}  // namespace ov::battle3d
