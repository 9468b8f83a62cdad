// GWinThinking (window kind 131, the tactical screen's child 4): the
// computer player's thinking indicator. It draws nothing: while open it
// marks that a computer side thinks, switches the screen into the thinking
// display (only the map and the indicator) when the "DrawInThinking" option
// asks for it, and hands the progress the turn thread reports to the HQ map,
// which shows it as a gauge in the side's colour.
//
// GWinTacStatePanel: a four-line text panel (funds, percentage, turn with day
// or night, phase name) of text labels; no screen opens it.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>
#include <string>

namespace ov::tactics { class GMainWinTactics; }

namespace ov::tactical_windows {

constexpr int KIND_THINKING = 131;

class GWinThinking : public ov::app::GWindow, public ov::tactics::TacThinkingPort
{
public:
    GWinThinking(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinThinking() override = default;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override { progress_ = 0; }

    void SetPassive(bool passive) override { passive_ = passive; }
    void SetProgress(int percent, int side) override
    {
        progress_ = percent;
        side_ = side;
    }
    bool IsPassive() const override { return passive_; }

    int Progress() const { return progress_; }
    bool DisplayEntered() const { return displayEntered_; }

private:
    ov::tactics::GMainWinTactics* Screen() const;

    int progress_ = 0;
    int side_ = 0;
    bool displayEntered_ = false;
    bool passive_ = false;
};

class GWinString;

class GWinTacStatePanel : public ov::app::GWindow
{
public:
    GWinTacStatePanel(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacStatePanel() override = default;
    void DrawContents(uint32_t) override {}
    void OnCreate() override;
    // Fills the four labels from the document.
    void Refresh();
    GWinString* Label(int n) const;
};

// The phase names of the state panel, by phase 0-7 (UTF-8; "" outside).
const char* StatePanelPhaseName(int phase);

}  // namespace ov::tactical_windows
