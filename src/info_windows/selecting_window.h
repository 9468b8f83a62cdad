// SLGSelectingInfo (the tactical screen's child 65): the heads-up panel that
// describes what the map cursor points at. One troop gets the single-unit
// page (name and level, its character's name, portrait, level, first skill,
// experience and percentage gauges, member strengths, fuel, jamming and the
// weapon slots with ammunition); several troops on one hex get the list
// page with each one's map icon and name. A troop the unit table marked is
// shown in place of the cursor hex. It only reads the document; side 0's
// scouting decides what it shows.
#pragma once

#include "app/gwindow.h"
#include "tactical_windows/hud_support.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }

namespace ov::info_windows {

class SLGSelectingInfo : public ov::app::GWindow,
                         public ov::tactics::TacSelectingPort,
                         public ov::tactical_windows::SelectingTroopPort
{
public:
    static constexpr uint32_t PAGE_SINGLE = 0x7886DE00u;
    static constexpr uint32_t PAGE_LIST = 0xEA09189Cu;
    static constexpr uint32_t UNIT_LIST = 0xEAF9A825u;

    SLGSelectingInfo();
    ~SLGSelectingInfo() override;
    SLGSelectingInfo(const SLGSelectingInfo&) = delete;
    SLGSelectingInfo& operator=(const SLGSelectingInfo&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t) override {}
    void Open(int how) override { ov::app::GWindow::Open(how); }
    void Close(int how) override;
    void OnCreate() override { SetVisible(false); }

    void OpenLayout();
    void CloseLayout();
    bool ShowForHex(int col, int row) override;
    bool ShowTroop(int sideCode, int troop) override;
    bool ShowCorpsUnit(int sideCode, int hangarUnit) override;

    bool IsClosed() const { return closed_; }
    // The troop the single-unit page showed last, (side code, index); -1 none.
    int LastSide() const { return lastSide_; }
    int LastTroop() const { return lastTroop_; }
    ov::ui::UIPlayer* Layout() const { return layout_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    bool closed_ = true;
    int lastSide_ = -1, lastTroop_ = -1;
};

}  // namespace ov::info_windows
