// SLGCommandDialog (the tactical screen's child 66): the result panel of a
// troop's building command on a hex: destroy (103), repair (105), strengthen
// (106) or occupy (107). It shows the command, the hex's terrain with its
// hex-tip icon and the resulting durability as two numbers and a gauge in
// the acting side's colour; it stays at least 60 frames, then closes on the
// next decide press.
//
// The thread that carries out the command calls RememberHexLand before and
// ShowHexCommand after it; ShowHexCommand reads the document there and hands
// the values to the main thread, whose next frame loads, fills and opens.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace ov::gfx { class CDrawSurface; }
namespace ov::ui { class UIPlayer; }

namespace ov::info_windows {

// What the panel shows of one command.
struct HexCommandResult
{
    int command = 0;
    int side = -1;
    int terrain = 0; // the terrain described (its name and hex-tip icon)
    int current = 0, maximum = 0;
};

// The values of a command on a hex, from the document as it is now and the
// terrain remembered before the command; false for commands without a result.
bool ComputeHexCommandResult(int command, int side, int col, int row, int remembered, HexCommandResult* out);

class SLGCommandDialog : public ov::app::GWindow, public ov::tactics::TacCommandResultPort
{
public:
    static constexpr int MIN_FRAMES = 60;
    static constexpr int HEX_TIPS = 53;

    SLGCommandDialog();
    ~SLGCommandDialog() override;
    SLGCommandDialog(const SLGCommandDialog&) = delete;
    SLGCommandDialog& operator=(const SLGCommandDialog&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override
    {
        SetVisible(false);
        shown_ = false;
    }

    void RememberHexLand(int col, int row) override;
    void ShowHexCommand(int command, int side, int troop, int col, int row) override;
    // The main thread's part: fills the layout and opens.
    void Present(const HexCommandResult& r);
    // One frame with the pad's newly pressed bits (FrameWork reads the pad).
    void FrameWithPad(uint32_t pressed);

    bool IsShown() const { return shown_; }
    int Countdown() const { return countdown_; }
    int RememberedLand() const { return remembered_.load(); }
    const HexCommandResult& Shown() const { return result_; }
    ov::ui::UIPlayer* Layout() const { return layout_; }
    // The hex-tip picture of icon number n (1-53), loaded with the dialog and
    // kept for its life; null outside the range or when it could not load.
    ov::gfx::CDrawSurface* HexTip(int n) const
    {
        return n >= 1 && n <= HEX_TIPS ? hexTips_[size_t(n - 1)] : nullptr;
    }

private:
    bool shown_ = false;
    std::atomic<int> remembered_{0};
    ov::ui::UIPlayer* layout_ = nullptr;
    int countdown_ = 0;
    std::array<ov::gfx::CDrawSurface*, 4> headers_{};
    std::array<ov::gfx::CDrawSurface*, HEX_TIPS> hexTips_{};
    HexCommandResult result_;
    std::mutex handLock_;
    bool handed_ = false;
    HexCommandResult handedResult_;
};

}  // namespace ov::info_windows
