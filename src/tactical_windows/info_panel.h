// GWinTacInfoPanel (window kind 102, the tactical screen's child 1): the
// container of the unit table (child 0, kind 104) and the HQ map (child 1,
// kind 103), through which the screen reaches both.
//
// GWinTacInfopanelUnitTable keeps the troops of one side in display order
// and the selected troop; the screen steps through them with its previous
// and next keys, selects the troop on the cursor hex or of a clicked piece.
// It draws nothing. GWinTacInfopanelUnitTableItem is the row such a table
// could show; no window creates rows.
#pragma once

#include "app/gwindow.h"
#include "app/small_windows.h"
#include "tactics/screen/tac_hud_ports.h"

#include <cstdint>
#include <vector>

namespace ov::tactics { class GOUnit; }
namespace ov::tactics { class GUnitGroup; }
namespace ov::model {
struct TroopRecord;
}

namespace ov::tactical_windows {

class GWinTacHQMap;

constexpr int KIND_INFO_PANEL = 102;
constexpr int KIND_UNIT_TABLE = 104;

class GWinTacInfopanelUnitTable : public ov::app::GWindow
{
public:
    GWinTacInfopanelUnitTable(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacInfopanelUnitTable() override = default;

    int ProcessPointer() override { return -1; }
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnChildNotify(int child, int value) override;
    void OnCreate() override;

    void ReserveLists();
    void RebuildTroopList();
    void FillTroopList(int side, const std::vector<uint32_t>& order);
    void SetSide(int side) { side_ = side < 0 ? 0 : side > 7 ? 7 : side; }
    int GetSide() const { return side_; }
    void SetUnitGroup(ov::tactics::GUnitGroup* group) { group_ = group; }
    ov::model::TroopRecord* GetTroopAt(int index) const;

    void SelectPrevious(bool skipActed);
    void SelectNext(bool skipActed);
    void SelectTroopAtHex(int col, int row);
    void SelectTroopByKey(int sideCode, int index);
    bool FindTroopByKey(int sideCode, int index);
    void SelectTroopOfPiece(const ov::tactics::GOUnit* piece);
    void SetSelection(int index) { selection_ = index; }
    int GetSelection() const { return selection_; }
    int GetSelectedKey(int* sideCode, int* index) const;
    const std::vector<uint32_t>& Keys() const { return keys_; }
    const std::vector<bool>& Flags() const { return flags_; }
    ov::model::TroopRecord* SelectedTroop() const { return selected_; }

private:
    void Step(int direction, bool skipActed);
    void SetSelectedTroop(ov::model::TroopRecord* troop);

    int firstRow_ = 0;
    int selection_ = -1;
    int third_ = 0;
    std::vector<uint32_t> keys_;
    std::vector<bool> flags_;
    int side_ = 0;
    ov::tactics::GUnitGroup* group_ = nullptr;
    int lastCol_ = -1, lastRow_ = -1;
    ov::model::TroopRecord* selected_ = nullptr;
};

class GWinTacInfopanelUnitTableItem : public ov::app::GWinClipping
{
public:
    GWinTacInfopanelUnitTableItem(int width, int height, int x, int y) : ov::app::GWinClipping(width, height, x, y) {}
    // Fills the row's bars (strength, fuel, ammunition) from its troop.
    virtual void Refresh();
    virtual void SetToggle(bool on)
    {
        if (troop_)
            toggle_ = on;
    }
    virtual bool GetToggle() const { return toggle_; }
    virtual void SetTroop(ov::model::TroopRecord* troop) { troop_ = troop; }
    virtual ov::model::TroopRecord* GetTroop() const { return troop_; }
    virtual void SetValue(int v) { value_ = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
    virtual int GetValue() const { return value_; }

    // The bars' value and maximum after Refresh: 0 strength, 1 fuel, 2 ammunition.
    int BarValue(int n) const { return bars_[n & 3][0]; }
    int BarMax(int n) const { return bars_[n & 3][1]; }

private:
    ov::model::TroopRecord* troop_ = nullptr;
    bool toggle_ = false;
    uint8_t value_ = 0;
    int bars_[4][2] = {};
};

class GWinTacInfoPanel : public ov::app::GWindow, public ov::tactics::TacInfoPanelPort, public ov::tactics::TacLayoutHolder
{
public:
    GWinTacInfoPanel(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinTacInfoPanel() override = default;

    int ProcessPointer() override;
    int ProcessPad() override { return 0; }
    void DrawContents(uint32_t) override {}
    void OnChildNotify(int, int) override {}
    void OnCreate() override;

    void RebuildMiniMap() override;
    void ShowThinking(int side, int percent) override;
    void SetSide(int side) override;
    void SelectPrevious(bool skipActed) override;
    void SelectNext(bool skipActed) override;
    void SelectTroopAtHex(int col, int row) override;
    void SelectTroopByKey(int sideCode, int index) override;
    void ClearSelection() override;
    void RebuildTroopList();
    void SetUnitGroup(ov::tactics::GUnitGroup* group);

    GWinTacInfopanelUnitTable* Table() const;
    GWinTacHQMap* HqMap() const;
    // The HQ map's layout.
    void AppendLayouts(std::vector<ov::ui::UIPlayer*>& out) const override;

private:
    int side_ = 0;
};

}  // namespace ov::tactical_windows
