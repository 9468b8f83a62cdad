// The facility renovation page of the home base: a menu of the nine base
// facilities (hangars and maintenance shops through submenus of air, land
// and sea), a dialog with the facility's level, effect and price, and the
// purchase of the next level with corps funds. Levels 0-9 are the rule
// options 63-71; effects and prices come from the facility's row of the
// investment table. The building animation plays when a facility reaches
// level 4 or 9 (its picture changes there).
//
// The rule options are written through the document's turn part
// (`doc.turn().setRuleOption`).
#pragma once

#include "home/home_page.h"
#include "model/facility_levels.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov::ui { class UIPlayer; }

namespace ov::model {
class KVORDocument;
struct InvestRecord;
} // namespace ov::model

namespace ov::home {

inline constexpr int kFacilityCount = model::kFacilityOptionCount;
inline constexpr int kFacilityFirstOption = model::kFirstFacilityOption;
inline constexpr int kFacilityTopLevel = 9;

// Options 63-71 back to level 0 (a new campaign: the new-game reset calls it).
using model::ClearFacilityLevels;

// The effect of a facility type as the dialog shows it: maintenance shops
// (3-5) x 100 without decimals, research (8) as 1 / effect with two
// decimals, the others without decimals.
std::string EffectDisplayValue(int type, float effect);
// The price of the step from level L to L + 1 (L 0-8), 0 outside.
float FacilityStepCost(const model::InvestRecord& r, int level);
// The picture of a facility type at a picture stage 0-2 (levels 0-3, 4-8, 9).
std::string FacilityUpgradePicturePath(int type, int stage);

// What the facility dialog shows.
struct FacilityDialogView
{
    int type = -1;
    int level = 0; // the stored level, 9 at most
    std::string name;
    int stage = 0;
    bool next = false; // the next-level objects shown
    std::string levelText, nextLevelText;
    std::string effectText, nextEffectText;
    std::string fundsText, costText, fundsAfterText;
};
FacilityDialogView MakeFacilityDialog(model::KVORDocument& doc, int type);

class GHomeFacilityRenovation : public GHomeBase
{
public:
    enum Layout
    {
        LAYOUT_BASE,
        LAYOUT_HANGARS,
        LAYOUT_SHOPS,
        LAYOUT_DIALOG,
        LAYOUT_BUILDING,
        LAYOUT_COUNT
    };
    explicit GHomeFacilityRenovation(GMainWinHome* home) : GHomeBase(home) {}
    ~GHomeFacilityRenovation() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_ != 0; }

    // The list events of the base menu and of submenu 1 (hangars) or 2
    // (maintenance shops), the layouts' events (8 opened, 9 closed) and the
    // dialog's key event (11: 0x4 buy, 0x2 back).
    void OnBaseMenuEvent(int event, int row);
    void OnSubMenuEvent(int submenu, int event, int row);
    void OnSubMenuLayoutEvent(int event);
    void OnBaseLayoutEvent(int event);
    void OnDialogEvent(int event, uint32_t keys);
    void OnBuildingEvent(int event);
    void OpenFacilityDialog(bool open);

    int Type() const { return type_; }
    bool DialogOpen() const { return dialogOpen_; }
    int OpenSubMenu() const { return subMenu_; }
    bool BuildingRunning() const { return building_; }
    // The pictures of the last building animation (stages 0-2).
    int BuildingFrom() const { return buildingFrom_; }
    int BuildingTo() const { return buildingTo_; }
    const FacilityDialogView& Dialog() const { return dialog_; }
    ov::ui::UIPlayer* GetLayout(int i) const { return i >= 0 && i < LAYOUT_COUNT ? layouts_[size_t(i)] : nullptr; }

private:
    void BuildUI();
    void FillFacilityDialog();
    void SetMenusInput(bool hold);
    void Buy();
    void StartBuilding(int fromStage, int toStage);
    static void BaseListCallback(int event, int a, int b, void* data);
    static void HangarListCallback(int event, int a, int b, void* data);
    static void ShopListCallback(int event, int a, int b, void* data);
    static void LayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void DialogLayoutCallback(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);

    std::array<ov::ui::UIPlayer*, LAYOUT_COUNT> layouts_{};
    int type_ = kFacilityCount;
    int subMenu_ = 0;
    bool dialogOpen_ = false;
    bool building_ = false;
    int buildingFrom_ = -1, buildingTo_ = -1;
    FacilityDialogView dialog_;
    uint8_t finished_ = 0;
};

} // namespace ov::home
