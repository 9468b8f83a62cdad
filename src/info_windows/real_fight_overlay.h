// SLGZezoZovevUI (the tactical screen's child 73): the 2D overlay over the
// 3D scene of a real fight: for the attacker and the defender the weapon's
// name, the name of the weapon slot in use, the share of a full unit's
// strength the troop lacks, and a "critical" text for each half that scored
// a critical hit. The 3D battle window opens it with its fight and closes
// it at the end; the numbers are not updated while it is open.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>

namespace ov::ui { class UIPlayer; }
namespace ov::rules {
struct ZezoZovevRecord;
}

namespace ov::info_windows {

class SLGZezoZovevUI : public ov::app::GWindow, public ov::tactics::TacRealFightPort
{
public:
    SLGZezoZovevUI();
    ~SLGZezoZovevUI() override;
    SLGZezoZovevUI(const SLGZezoZovevUI&) = delete;
    SLGZezoZovevUI& operator=(const SLGZezoZovevUI&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t) override {}
    // Opens and fills from the fight handed last (SetFight).
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override { SetVisible(false); }

    // The fight the next Open shows (copied), with the halves' critical hits.
    void SetFight(const ov::rules::ZezoZovevRecord& record, bool criticalAttacker, bool criticalDefender) override;
    void Fill();

    ov::ui::UIPlayer* Layout() const { return layout_; }
    ov::ui::UIPlayer* CriticalLayout() const { return critical_; }
    bool IsOpen() const override { return open_; }

private:
    int lastArg_ = 0;
    ov::ui::UIPlayer* layout_ = nullptr;
    ov::ui::UIPlayer* critical_ = nullptr;
    struct Half
    {
        bool troop = false;
        char weaponName[33] = {};
        char armsName[33] = {};
        int slot = -1;
        int lost = 0;
        bool lostShown = false;
        bool critical = false;
    } halves_[2];
    bool open_ = false;
};

// The share in percent of a full unit's strength a troop lacks: 100 -
// sum x 100 / (strength per member x members); -1 when the full strength
// is 0 (no troop, or a weapon of no members).
int RealFightLostPercent(int strengthSum, int strengthPerMember, int members);

}  // namespace ov::info_windows
