// GWinSupply (window kind 127, the tactical screen's child 7): how one troop
// is served. Supply mode (request 1145) offers fuel (option 1), ammunition
// (2) or both (3); repair mode (request 1144) offers repair (1),
// replenishment (2) or both (3). The dialog writes the chosen flags into the
// requester's record and signals its event when it closes; only the footer's
// "OK" confirms, cancel chooses nothing.
#pragma once

#include "app/gwindow.h"
#include "rules/turn/troop_service.h"
#include "tactical_windows/dialog_rules.h"
#include "tactics/standin/tac_child_windows.h"

#include <array>
#include <memory>

namespace ov::ui { class UIPlayer; }
namespace ov::app { class CFooterUtil; }
namespace ov::model {
class zqCEvent;
}

namespace ov::tactical_windows {

constexpr int KIND_SUPPLY = 127;

// The repair page of the dialog: its own layout and the member counts.
class RepairDialogPanel
{
public:
    RepairDialogPanel();
    ~RepairDialogPanel();
    RepairDialogPanel(const RepairDialogPanel&) = delete;
    RepairDialogPanel& operator=(const RepairDialogPanel&) = delete;
    ov::ui::UIPlayer* Layout() const { return layout_; }
    int slotCount = 0, memberCount = 0;
    std::array<int, 4> membersAfter{};

private:
    ov::ui::UIPlayer* layout_ = nullptr;
};

class GWinSupply : public ov::app::GWindow, public ov::tactics::TacRequestTarget
{
public:
    GWinSupply(int width, int height, int x, int y);
    ~GWinSupply() override;

    int ProcessPointer() override { return IsActive() ? GetId() : -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t time) override;
    void Open(int mode) override;
    void Close(int mode) override;
    void OnChildNotify(int, int) override {}
    void OnCreate() override { SetPos(0, 0); }
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    virtual int HandleInput(uint32_t pressed);
    virtual void Refresh();
    virtual void SetRepairRequest(ov::rules::SupplyRecord* request);
    virtual void SetSupplyRequest(ov::rules::SupplyDialogRecord* request);
    virtual void SetReplyEvent(ov::model::zqCEvent* ev) { event_ = ev; }
    // MSG_SUPPLY_DIALOG (repair) and MSG_RESUPPLY_DIALOG (supply): the record in the first word.
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return IsVisible(); }

    // An option menu's decide (item i means option i + 1); repairMenu tells
    // which of the two menus it came from.
    void OnMenuDecided(bool repairMenu, int item);
    void ApplyOption();

    int Option() const { return option_; }
    const std::array<bool, 4>& Enabled() const { return enabled_; }
    // The cost of the current option and the members it adds (repair mode).
    int CurrentCost() const;
    int MembersAfter() const;
    bool InRepairMode() const { return repair_ != nullptr; }
    ov::ui::UIPlayer* GetLayout() const { return layout_; }
    const RepairDialogPanel& Panel() const { return *panel_; }

private:
    int Funds() const;
    std::array<tacdlg::ServiceEntry, 3> AmmoEntries() const;
    tacdlg::ServiceEntry FuelEntry() const;
    tacdlg::RepairCost RepairOf(int option) const;
    void WriteSupplyChoice();
    void BuildSupplyPage();
    void BuildRepairPage();
    void FollowMenuCursor();

    int fuelCapacity_ = 0, fuel_ = 0;
    std::array<int, 4> fuelShown_{};
    std::unique_ptr<RepairDialogPanel> panel_;
    int option_ = 0;
    std::array<bool, 4> enabled_{};
    ov::rules::SupplyDialogRecord* supply_ = nullptr;
    ov::rules::SupplyRecord* repair_ = nullptr;
    ov::model::zqCEvent* event_ = nullptr;
    ov::ui::UIPlayer* layout_ = nullptr;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
};

}  // namespace ov::tactical_windows
