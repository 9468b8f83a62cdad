// The unit detail window (the tactical screen's child 67): a scrollable list
// of side 0's and its friends' troops on one hex (or those the stack popup
// hands over) and, beside it, the page of the troop under the cursor: names
// and pictures, member strengths, strength, fuel, experience, its character,
// ranges per layer, the weapon's property icons, its cargo, its armament pack
// and its five weapon slots. Display only.
//
// SLGUnitDetailWindow is the window; SLGUnitDetail owns the layout, the troop
// lists and the page, made on opening and deleted one frame after closing.
//
// The page reads the landed records by their own names: the troop's
// percentage value is `condition`, the character's portrait is
// `GetPortraitNumber`, its skill the skill entry's `SkillNumber` with the
// skill record's `description` as explanation; the property icons come from
// the catalogue's `GDatabase::BuildPropertyFlags`. A slot's ammunition is the
// troop's own ammunition byte (`GetSlotAmmo`, as the selection window shows
// it): the landed `GetAmmo` answers the pack's full load.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_detail_troops.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::ui { class UIPlayer; }
namespace ov::model {
struct TroopRecord;
struct WeaponInfoAddSkill_t;
}

namespace ov::info_windows {

// The list position that shows shown troop j of n in R visible rows.
struct DetailListPos
{
    int scroll = 0, cursor = 0;
};
DetailListPos DetailListPosFor(int j, int n, int rows);
// The boarding-class icon number 1-8 of a weapon's class flags (the first set
// bit of 0x100 down to 0x02); 0 for none.
int BoardingIconOf(uint32_t classFlags);

class SLGUnitDetail
{
public:
    static constexpr int LAYER = 8;

    SLGUnitDetail() = default;
    virtual ~SLGUnitDetail();
    SLGUnitDetail(const SLGUnitDetail&) = delete;
    SLGUnitDetail& operator=(const SLGUnitDetail&) = delete;

    void Create();
    void SetTroops(const std::vector<ov::model::TroopRecord*>& troops) { gathered_ = troops; }
    void Show();
    bool ShowHex(int col, int row);
    bool ShowTroops(const std::vector<uint32_t>& pairs);
    void RefreshList();
    void BuildPage();
    void OnLayoutEvent(int event);
    void OnListEvent(int event);
    // The frame's newly pressed pad bits: 16 or 32 flip the transform view.
    void OnPadBits(uint32_t triggered);

    ov::ui::UIPlayer* Layout() const { return layout_; }
    bool IsShown() const { return shown_; }
    bool IsCreated() const { return created_; }
    bool TransformView() const { return transformView_; }
    const std::vector<ov::model::TroopRecord*>& Shown() const { return shownTroops_; }
    // The weapon number the page shows (-1 before any page).
    int PageWeapon() const { return pageWeapon_; }
    // The boarding icon the page shows (0 none).
    int PageBoardingIcon() const { return pageBoarding_; }
    // The property icon numbers the page shows, at most twelve.
    const std::vector<int>& PageProperties() const { return pageProperties_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    bool released_ = false;
    bool shown_ = false;
    bool transformView_ = false;
    bool created_ = false;
    std::vector<ov::model::TroopRecord*> gathered_;
    std::vector<ov::model::TroopRecord*> shownTroops_;
    int pageWeapon_ = -1;
    int pageBoarding_ = 0;
    std::vector<int> pageProperties_;
};

class SLGUnitDetailWindow : public ov::app::GWindow, public ov::tactics::TacUnitDetailPort
{
public:
    SLGUnitDetailWindow(int width = 0, int height = 0, int x = 0, int y = 0) : ov::app::GWindow(width, height, x, y) {}
    ~SLGUnitDetailWindow() override;
    SLGUnitDetailWindow(const SLGUnitDetailWindow&) = delete;
    SLGUnitDetailWindow& operator=(const SLGUnitDetailWindow&) = delete;

    int ProcessPad() override { return -1; }
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override { SetVisible(false); }

    bool ShowHex(int col, int row) override { return detail_ && detail_->ShowHex(col, row); }
    bool ShowTroops(const std::vector<uint32_t>& pairs) override { return detail_ && detail_->ShowTroops(pairs); }

    SLGUnitDetail* Detail() const { return detail_.get(); }

private:
    std::unique_ptr<SLGUnitDetail> detail_;
    bool releasePending_ = false;
};

}  // namespace ov::info_windows
