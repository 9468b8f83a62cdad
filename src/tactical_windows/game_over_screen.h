// The game-over screen (GMainWinTacticsResult, window kind 19): entered from
// the battle when its game-over question ends the game. While the game-over
// flag is set it builds the game-over window (kind 86) as its child 0, hands
// itself to it and opens it, and places the game-over notice as that
// window's child 0. Each frame it asks the window for the code of the next
// screen and takes it as its switch request.
#pragma once

#include "app/gwindow.h"
#include "app/main_window_base.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }

namespace ov::tactical_windows {

class GWinResultBase;

// The notice the game-over window shows: "GAME OVER" until a decide press
// (or a left click), which sets the application's pending code to the main
// menu and reports to the parent.
class GWinGameOverNotice : public ov::app::GWindow
{
public:
    GWinGameOverNotice(int width, int height, int x, int y);
    ~GWinGameOverNotice() override;

    int ProcessPad() override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;

    ov::ui::UIPlayer* Layout() const { return layout_; }
    bool Decided() const { return decided_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    bool decided_ = false;
};

class GMainWinTacticsResult : public ov::app::GMainWindowBase
{
public:
    GMainWinTacticsResult(int width, int height) : ov::app::GMainWindowBase(width, height) {}

    void OnCreate() override;
    void FrameWork(uint32_t time) override;

    // The game-over window (child 0), null when none was built.
    GWinResultBase* Window() const { return window_; }

private:
    GWinResultBase* window_ = nullptr;
    bool handedOver_ = false;
};

// Registers the game-over screen as window kind 19.
void RegisterGameOverScreen();

}  // namespace ov::tactical_windows
