// GHomeFacilityOrganize: the facility's troop organisation page. The hangar
// units of a class tab in a list beside the unit detail panel, worked on in
// one of three modes chosen from a small mode menu: crew (a unit's row opens
// the character list and the chosen character becomes its crew, taken from
// any unit it crewed), armament (other armament sets are chosen for units,
// collected as pending changes and applied together after the cost check,
// which refills the units) and name (a unit's row opens the name dialog).
// The footer opens the weapon catalogue on the unit's weapon type and shows
// the type the unit transforms into.
//
// Landed names kept: the name dialog is the platform's `ShowNameEntryDialog`;
// a unit is refilled by the corps' `RefillUnit`; the in-game name layout is
// built and answers its keys though nothing opens it.
#pragma once

#include "home/hangar_units.h"
#include "home/home_page.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::app { class CFooterUtil; }

namespace ov::model {
class KVORDocument;
struct CharacterRecord;
struct CorpsUnitRecord;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::home {

class GDatabase;

// An armament set chosen for a unit and not yet applied. An entry whose set
// is the unit's own set stays in the list but is no real change.
struct PendingSetChange
{
    ov::model::CorpsUnitRecord* unit = nullptr;
    uint16_t set = 0;
};

// What arming a unit with `set` costs: per weapon slot 0-4 of its weapon
// type, up to the first slot without an armament, the armament's price times
// the slot's ammunition in the set; then the share of the unit's present
// members, rounded up. A weapon type without members costs 0.
long long CalcSetChangeCost(const ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit, int set);
// The share present / full of a full unit's cost, rounded up; 0 when full is
// 0 or less.
long long MemberShareCost(long long fullCost, int present, int full);
// Sets 0-3 tried in order up to the first one that is not usable.
int CountUsableSets(const ov::model::WeaponInfo_t& weapon);
// A set moved by delta (+1, -1) among `usable` sets, wrapping both ways.
int StepArmamentSet(int set, int delta, int usable);

// Pad bits of the page.
inline constexpr uint32_t kOrganiseModeMenu = 0x1, kOrganiseBack = 0x2, kOrganiseAccept = 0x4,
                          kOrganiseDetails = 0x8, kOrganiseSetForward = 0x10, kOrganiseSetBack = 0x20,
                          kOrganisePreviousTab = 0x100, kOrganiseNextTab = 0x400, kOrganiseNameCommit = 0x1000;
// The name dialog's limit in characters and the custom name's copy limit of
// the name layout, in bytes.
inline constexpr int kUnitNameChars = 9;
inline constexpr int kUnitNameLayoutBytes = 18;

enum OrganiseMode
{
    ORGANISE_CREW = 0,
    ORGANISE_ARMAMENT = 1,
    ORGANISE_NAME = 2,
    ORGANISE_CHARACTERS = 3, // the character list is open (inside the crew mode)
};

class GHomeFacilityOrganize : public GHomeBase
{
public:
    static constexpr const char* kListFile = "UI/130_KYOTEN_UNITLIST.MNU";
    static constexpr const char* kNameFile = "UI/030_SET_NAME.MNU";
    static constexpr const char* kModeFile = "UI/130_KYOTEN_MODE.MNU";
    static constexpr const char* kCheckFile = "UI/132_KYOTEN_CHEACKDIALOG.MNU";
    static constexpr int kSwitchFrames = 2;

    enum Layout
    {
        LAYOUT_UNITS = 0,
        LAYOUT_NAME = 1,
        LAYOUT_MODE = 2,
        LAYOUT_CHECK = 3,
    };
    enum CheckForm
    {
        CHECK_NONE = 0,
        CHECK_APPLY = 1,
        CHECK_DISCARD = 2,
    };

    explicit GHomeFacilityOrganize(GMainWinHome* home);
    ~GHomeFacilityOrganize() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }
    void Update(uint32_t time) override;
    void OnPCFooterCallback(int menu, int ret, int action, int p0, int p1) override;
    void BuildUI();

    // --- Input (the layouts' handlers call these; tests call them too) ---
    // The unit layout's keys of a frame (triggered bits).
    void OnUnitKeys(uint32_t triggered);
    void OnUnitLayoutEvent(int event);
    void OnUnitListEvent(int event, int row);
    void OnCharacterListEvent(int event, int row);
    void OnModeMenuEvent(int event, int row);
    void OnCheckKeys(uint32_t triggered);
    void OnNameLayoutKeys(uint32_t triggered);
    void OnCatalogueClosed();

    // --- The work ---
    void RebuildUnitList();
    void RefreshRows();
    void RefreshDetail();
    // Chooses a set for the unit under the cursor; false with one usable set
    // or none (or no unit).
    bool SetPendingSet(int set);
    bool StepPendingSet(int delta);
    // Real changes only.
    int CountPendingSetChanges() const;
    long long PendingTotal() const;
    // The entry of a unit, or null.
    const PendingSetChange* PendingOf(const ov::model::CorpsUnitRecord* unit) const;
    void OpenModeMenu();
    void OpenCheck(CheckForm form);
    void OpenCatalogue();
    // The name dialog on the unit under the cursor.
    void EditUnitName();

    // --- What tools and tests read ---
    int Mode() const { return mode_; }
    int ClassTab() const { return classTab_; }
    int Cursor() const;
    void SetUnitCursor(int row);
    int CharacterCursor() const;
    void SetCharacterCursor(int row);
    int TappedRow() const { return tappedRow_; }
    int SwitchDelay() const { return switchDelay_; }
    bool ShowTransformed() const { return showTransformed_; }
    CheckForm CheckOpen() const { return checkForm_; }
    bool ModeMenuOpen() const { return modeMenuOpen_; }
    bool CatalogueOpen() const { return catalogueOpen_; }
    const HangarUnitList& Units() const { return unitList_; }
    const std::vector<ov::model::CharacterRecord*>& Characters() const { return characterList_; }
    const std::vector<PendingSetChange>& Pending() const { return pending_; }
    ov::model::CorpsUnitRecord* SelectedUnit() const;
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    GDatabase* Catalogue() const { return catalogue_.get(); }

private:
    // Ready and not finished (the handlers do nothing otherwise).
    bool IsReadyNow() const;
    void SetMode(int mode);
    void SetModeGuide();
    void EnterCharacterList();
    void LeaveCharacterList();
    void ChooseCharacter(int row);
    void ApplyPending();
    void CloseCheck();
    void CloseModeMenu();
    void PauseList();
    void ResumeList();
    void CloseUnitLayout();
    void MarkModeMenu();
    void FillCheckDialog();
    void ShowCharacterPart(ov::model::KVORDocument& doc);
    void ShowPendingSet(ov::model::KVORDocument& doc, const ov::model::CorpsUnitRecord& unit, int set);
    void StepTab(int delta);
    bool PointerOn(ov::ui::UIPlayer* layout, const char* name) const;
    int PointedSetButton() const;

    std::array<ov::ui::UIPlayer*, 4> layouts_{};
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    std::unique_ptr<GDatabase> catalogue_;
    HangarUnitList unitList_;
    std::vector<PendingSetChange> pending_;
    std::vector<ov::model::CharacterRecord*> characterList_;
    int mode_ = ORGANISE_CREW;
    int classTab_ = 0;
    int switchDelay_ = 0;
    bool switchPending_ = false;
    bool showTransformed_ = false;
    bool finished_ = false;
    int tappedRow_ = 0;
    // The cursors when the layout has no lists (headless).
    int unitCursor_ = 0;
    int characterCursor_ = 0;
    CheckForm checkForm_ = CHECK_NONE;
    bool modeMenuOpen_ = false;
    bool catalogueOpen_ = false;
};

} // namespace ov::home
