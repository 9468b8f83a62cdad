// The hangar's sale page and, in its maintenance mode, the maintenance page:
// the units of a class tab in a list beside the unit detail panel, marks
// that survive tab changes, the footer's decide that opens the confirmation,
// and the sale (or the resupply and repair) of the marked units. While a
// hangar class holds more units than it has room for, the page cannot be
// left: a warning shows instead.
//
// Landed names kept: a unit is restored by the corps' `RefillUnit`.
#pragma once

#include "home/hangar_units.h"
#include "home/home_page.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov::app { class CFooterUtil; }

namespace ov::model {
class KVORDocument;
struct CorpsUnitRecord;
} // namespace ov::model

namespace ov::home {

// The sale value of a unit: its weapon's full-unit price at rate 60. The
// money rules themselves are in rules/corps/corps_funds.h; these give them
// the current rates.
long long UnitSaleValue(ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit);
// What resupplying and repairing a unit costs at its class's maintenance
// rate: missing fuel, missing ammunition at the rounds' cost and the price
// of the missing strength of each member, scaled by the rate per unit.
long long UnitMaintenanceCost(ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit);
// The maintenance rates of the air, ground and sea shops with the current adjutant.
std::array<int, 3> CurrentMaintenanceRates(ov::model::KVORDocument& doc);
// The repair share of a unit's cost: per member below `members`, the
// member's price less the share its strength still holds (integer division
// per member). A strength per member of 0 leaves nothing to repair.
long long MemberRepairCost(long long memberPrice, int strengthPerMember, const uint8_t* strengths, int members);
// The next tab in a direction (-1, +1) with units to show, at most four
// steps: with none, the tab stays.
int StepHangarTab(ov::model::KVORDocument& doc, int tab, int delta, bool maintenanceOnly);

class GHomeHangarSell : public GHomeBase
{
public:
    static constexpr const char* kListFile = "UI/130_KYOTEN_UNITLIST.MNU";
    static constexpr const char* kConfirmFile = "UI/132_KYOTEN_CHEACKDIALOG.MNU";
    static constexpr const char* kWarningFile = "UI/100_KYOTEN_DIALOG.MNU";
    static constexpr float kMarkShift = 10.0f;

    explicit GHomeHangarSell(GMainWinHome* home);
    ~GHomeHangarSell() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    void OnPCFooterCallback(int menu, int ret, int action, int p0, int p1) override;

    // --- Input ---
    // The list layout's keys (newly pressed mask).
    void OnListKey(uint32_t pressed);
    void OnListEvent(int event, int row);
    void OnListLayoutEvent(int event);
    void OnConfirmKey(uint32_t pressed);
    void OnWarningKey(uint32_t pressed);
    // The footer's decide: the confirmation of the marked units.
    void OpenConfirm();

    virtual long long GetTotal() const;
    virtual void Execute();

    // --- What tools and tests read ---
    int Tab() const { return tab_; }
    int Mode() const { return mode_; }
    int Cursor() const;
    void SetListCursor(int row);
    const HangarUnitList& Units() const { return unitList_; }
    const HangarUnitList& Marked() const { return markedList_; }
    bool ConfirmOpen() const { return confirmOpen_; }
    bool WarningOpen() const { return warningOpen_; }
    float RowBaseX() const { return rowBaseX_; }
    ov::ui::UIPlayer* ListLayout() const { return layouts_[0]; }
    ov::ui::UIPlayer* ConfirmLayout() const { return layouts_[1]; }

protected:
    virtual void PlayPageVoice();
    virtual void SetHeader();
    virtual void SetupConfirm();
    virtual void RefreshMarks();
    virtual void ShowUnitInfo();
    virtual void FillConfirm();
    virtual void CollectUnits();
    virtual void SetConfirmKeyText();

    void BuildUI();
    void RebuildList();
    void SetMark(bool remove);
    bool IsSelectedMarked() const;
    bool IsPointerOnTab() const;
    void HoldList();
    void ReleaseList();
    void CloseList();
    void ShowTitleIcon(const char* name, bool shown);
    ov::model::CorpsUnitRecord* SelectedUnit() const;

    // Unit list, confirmation, message dialog.
    std::array<ov::ui::UIPlayer*, 3> layouts_{};
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    HangarUnitList unitList_;
    HangarUnitList markedList_;
    float rowBaseX_ = 0;
    bool finished_ = false;
    int tab_ = 0;
    int mode_ = 0;
    int cursor_ = 0;
    bool confirmOpen_ = false;
    bool warningOpen_ = false;
};

class GHomeHangarMaintenance : public GHomeHangarSell
{
public:
    explicit GHomeHangarMaintenance(GMainWinHome* home);
    long long GetTotal() const override;
    void Execute() override;
    bool CanAfford() const;

protected:
    void PlayPageVoice() override;
    void SetHeader() override;
    void SetupConfirm() override;
    void RefreshMarks() override;
    void ShowUnitInfo() override;
    void FillConfirm() override;
    void CollectUnits() override;
    void SetConfirmKeyText() override {}
};

} // namespace ov::home
