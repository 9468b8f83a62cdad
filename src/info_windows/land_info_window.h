// SLGLandInfo (the tactical screen's child 63): the heads-up panel that
// describes the hex under the map cursor: the terrain's name and hex-tip
// icon, the durability of a base, pillbox or makeshift bridge, and the
// occupants of a base with their map icons and names. Side 0's scouting
// decides what it shows (the battle screen is side 0's view throughout).
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }

namespace ov::info_windows {

class SLGLandInfo : public ov::app::GWindow, public ov::tactics::TacLandInfoPort
{
public:
    // The three page roots of the layout.
    static constexpr uint32_t PAGE_BASE = 0xAC05F67Bu;
    static constexpr uint32_t PAGE_FACILITY = 0x420B9757u;
    static constexpr uint32_t PAGE_TERRAIN = 0xDC6F02F4u;

    SLGLandInfo();
    ~SLGLandInfo() override;
    SLGLandInfo(const SLGLandInfo&) = delete;
    SLGLandInfo& operator=(const SLGLandInfo&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t) override {}
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override { SetVisible(false); }

    void ShowHex(int col, int row) override;
    bool IsClosed() const override { return closed_; }

    ov::ui::UIPlayer* Layout() const { return layout_; }
    // The page shown by the last ShowHex (0 when it closed the panel).
    uint32_t ShownPage() const { return page_; }
    // The terrain the last ShowHex described.
    int ShownTerrain() const { return terrain_; }
    int OpenCount() const { return opens_; }

private:
    int lastArg_ = 0;
    ov::ui::UIPlayer* layout_ = nullptr;
    bool closed_ = true;
    uint32_t page_ = 0;
    int terrain_ = -1;
    int opens_ = 0;
};

}  // namespace ov::info_windows
