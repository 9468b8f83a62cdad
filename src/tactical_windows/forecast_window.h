// GWinTacForecast (window kind 77, the tactical screen's child 15): the
// two-sided battle window. Every battle with a person-played half passes it:
// the player sees both units, picks the weapon slot of the half he controls,
// switches the battle display, may arm a commander's active skill, and
// confirms (answer 1) or cancels (-1) for the rules thread that waits. After
// a battle the same window shows the result again (mode -1).
//
// The record's ten panel values per half come from the forecast half: the
// evasion chance, the attack value and the eight modifiers (slot power and
// its adjusted value, guard and its adjusted value, the armament parameter,
// terrain evasion, the layer value and the value between the troops); the
// value after them has no field and shows 0.
#pragma once

#include "app/gwindow.h"
#include "rules/battle/battle_record.h"
#include "tactical_windows/active_skill.h"
#include "tactics/standin/tac_battle_view.h"
#include "tactics/standin/tac_child_windows.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }
namespace ov::app { class CFooterUtil; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

constexpr int KIND_FORECAST = 77;

// The copy of the last forecast shown (the document's battle record).
ov::rules::BattleForecastRecord& ShownBattleRecord();

class GWinTacForecast : public ov::app::GWindow, public ov::tactics::TacRequestTarget, public ov::tactics::TacForecastLink, public ov::tactics::TacForecastResultTarget
{
public:
    GWinTacForecast(int width, int height, int x, int y);
    ~GWinTacForecast() override;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int mode) override;
    void Close(int mode) override;
    void OnCreate() override;
    // The footer hands the current menu and the clicked button number.
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    virtual void HandlePad(uint32_t pressed, int wheel);
    virtual void BuildSlotList(int half);
    virtual void SetForecast(ov::rules::BattleForecastRecord* record, int viewHalf);
    void SetPointerFlag(bool on) { pointerFlag_ = on; }
    bool GetPointerFlag() const { return pointerFlag_; }
    virtual void SetMode(int mode);
    void SetEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    bool HasEvent() const { return event_ != nullptr; }
    void ClearEvent() { event_ = nullptr; }
    void SignalEvent();
    void SetAnswer(int answer);
    int GetAnswer() const;
    int GetTargetColumn() const { return targetCol_; }
    int GetTargetRow() const { return targetRow_; }
    int GetTargetSide() const { return targetSide_; }
    int GetTargetTroop() const { return targetTroop_; }
    void FinishCancelled();
    void FinishConfirmed();
    // Takes the sides of a real fight into the window's own record.
    void SetZezoZovevResult(const ov::rules::ZezoZovevRecord& rec);
    // A fight shown in 3D: the result mode, then the fight's record.
    void SetResultMode(int mode) override { SetMode(mode); }
    int TakeBattleRecord(const ov::rules::ZezoZovevRecord& record) override;
    bool IsMode2() const override { return mode_ == 2; }
    void SelectSlot(int listIndex) override;
    void RestoreSlot() override;

    // REQ_FORECAST (form 0 or 2): the request {record, view half, mode}; REQ_BATTLE_RESULT: a
    // real fight's result refreshes the record and releases the sender.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }
    // The input's link.
    bool Holds() const override { return record_ != nullptr; }
    void TargetHex(int* col, int* row) const override;
    void TargetTroop(int* sideCode, int* index) const override;
    bool Requested() const override { return pointerFlag_; }
    void SetRequested(bool on) override { pointerFlag_ = on; }
    void Reset(int result) override;

    // The result re-show after a battle (MSG_ACTION_OVER): true when it opened.
    bool ShowResult() override;
    bool PanelsPending() const { return panelsPending_; }
    // A confirmed forecast's battle result has yet to show again.
    bool ResultOwed() const { return resultOwed_; }
    // Refreshes the panels of layout instance 0 (forecast) or 3 (re-show).
    void RefreshPanels(int instance);

    int Mode() const { return mode_; }
    int ViewHalf() const { return viewHalf_; }
    int SlotIndex() const { return slotIndex_; }
    const std::array<int, 5>& SlotList() const { return slotList_; }
    const ov::rules::BattleForecastRecord* Record() const { return record_; }
    const ov::rules::BattleForecastRecord& OwnRecord() const { return ownRecord_; }
    GWinActiveSkill& SkillLeft() { return *skillLeft_; }
    ov::ui::UIPlayer* Layout(int i) const { return players_[size_t(i)]; }
    ov::app::CFooterUtil* Footer() const { return footer_.get(); }
    // The display text shown now (Shift-JIS).
    const char* DisplayText() const;
    int WheelDelay() const { return wheelDelay_; }

    // Raised while the window is up; the rules thread waits on it after a battle.
    static bool IsActiveNow();

private:
    bool HalfIsHuman(int half) const;
    bool CurrentSideHuman() const;
    void ChangeSlot(int entry);
    void FillWeaponList(int half);
    void FillWeaponTexts(const ov::rules::BattleForecastRecord& rec, ov::ui::UIBaseObject* block, int half, int slot);
    void RefreshDisplayText();
    void ApplySkillDoubling();

    int targetCol_ = -1, targetRow_ = -1, targetSide_ = -1, targetTroop_ = -1;
    int targetCode_ = -1;
    std::array<int, 5> slotList_{-1, -1, -1, -1, -1};
    int slotIndex_ = -1, savedSlotIndex_ = -1;
    int viewHalf_ = 0;
    ov::rules::BattleForecastRecord* record_ = nullptr;
    bool pointerFlag_ = false;
    int mode_ = -1;
    bool resultMode_ = false;
    uint32_t openTick_ = 0;
    int cursorCol_ = -1, cursorRow_ = -1, attackerCol_ = -1, attackerRow_ = -1;
    std::unique_ptr<GWinActiveSkill> skillLeft_, skillRight_;
    std::array<ov::ui::UIPlayer*, 4> players_{};
    bool opening_ = true;
    bool panelsPending_ = false;
    bool resultOwed_ = false;
    ov::rules::BattleForecastRecord ownRecord_;
    std::array<bool, 2> realFightFlags_{};
    ov::model::zqCEvent* event_ = nullptr;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    int wheelDelay_ = 0;
    std::string displayText_;
};

}  // namespace ov::tactical_windows
