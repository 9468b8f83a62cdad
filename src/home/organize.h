// The model behind the unit-arrangement window: brings the player's corps
// into a consistent state, collects the candidate hangar units for the
// window's purpose, builds the production list, and carries out the
// window's actions (moving members between units, generic crews, disbanding,
// releasing, placing troops and taking them back, equipment items), with the
// limit and cost checks of a placement. No screen: the window calls it.
//
// Refused operations answer false, -1 or a code and leave the corps as it was.
#pragma once

#include "home/troop_group.h"
#include "model/corps_record.h"
#include "model/skilled_weapon.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov::model {
class KVORDocument;
struct EquipmentRecord;
struct TroopRecord;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::home {

// One entry of the troop list that purpose 5 works on.
struct TroopEntry
{
    int32_t weapon = 0;
    int32_t member = -1; // member index, -1 none
    uint8_t shown = 0;
    uint8_t removed = 0;
    uint8_t changed = 0;
    std::array<uint16_t, 8> items{};
};

// The unit shown in the detail panel.
struct UnitDetailRecord
{
    uint16_t weapon = 0; // 0: empty
    uint8_t set = 0;
    std::array<uint8_t, 5> ammo{};
    uint16_t fuel = 0;
    uint16_t member1 = 0;
    std::array<uint8_t, 10> strengths{};
    uint8_t memberCount = 0;
    uint16_t value = 0;
    uint32_t key = 0;
    const char* name = nullptr;
    std::array<uint16_t, 8> items{};
    // The weapon with the member's skill and the items applied, and the same
    // for the weapon's alternative (null when it has none).
    model::WeaponInfoAddSkill_t skilled;
    const model::WeaponInfoAddSkill_t* alternate = nullptr;
};

// Result codes of the placement checks.
enum OrganizeCode
{
    ORGANIZE_OK = 0,
    ORGANIZE_HANGAR_FULL = 1,
    ORGANIZE_COUNT_LIMIT = 2,
    ORGANIZE_TROOP_CAPACITY = 3,
    ORGANIZE_NO_FUNDS = 4,
    ORGANIZE_HEX_FULL = 5,
};

inline constexpr int kGenericCrew = 501;
inline constexpr int kArmedUnitLimit = 250;
inline constexpr int kProductionListLimit = 511;
inline constexpr uint16_t kWeaponless = model::CorpsUnitRecord::kPlaceholderWeapon;

// The tactical screen's current turn, for the last-sortie test of purpose 1;
// registered by the tactical screen, -1 without one.
using TacticalTurnQuery = int (*)();
void SetTacticalTurnQuery(TacticalTurnQuery query);
int GetTacticalTurn();

class COrganize
{
public:
    // The one document this organisation works on.
    explicit COrganize(model::KVORDocument& doc);

    void Setup(int mode, int side, int col, int row);
    void SetupTroopList(int side, std::vector<TroopEntry>* entries);
    void SetView(int view, int flag);
    void FilterView(int layer);
    void InitMyCorps();
    void FindFreeSlot();

    // Queries.
    int CountUnits(bool shownOnly) const { return shownOnly ? group_.ShownCount() : group_.Count(); }
    model::CorpsUnitRecord* GetUnit(int n, bool shown) const
    {
        return shown ? group_.ShownAt(n) : group_.At(n);
    }
    const model::WeaponInfo_t* GetUnitWeapon(int n) const;
    int GetUnitWeaponNumber(int n) const;
    bool HasRealWeapon(int n) const;
    int GetWeaponCount(bool shown) const { return int((shown ? shownProduction_ : production_).size()); }
    const model::WeaponInfo_t* GetListWeapon(int n) const;
    int GetListWeaponNumber(int n) const;
    model::CorpsUnitRecord* GetFreeSlot() const { return freeSlot_; }
    int GetFunds() const;
    bool IsFreeSlot(const model::CorpsUnitRecord* u) const;
    static bool IsWeaponless(const model::CorpsUnitRecord* u) { return u && u->weaponNo == kWeaponless; }
    bool IsMemberReleasable(const model::CorpsUnitRecord* u) const;
    bool IsMemberReleasableAt(int n) const { return IsMemberReleasable(group_.ShownAt(n)); }
    int CountTroopEntries(bool shownOnly) const;
    // Entries that still become troops: not removed and on a real weapon.
    int CountLiveEntries() const;
    // Purpose 5's entries, found by their index in the list; null outside it.
    TroopEntry* GetTroopEntry(int n) const;
    const model::WeaponInfo_t* GetEntryWeapon(int n) const;
    int GetEntryWeaponNumber(int n) const;
    int GetEntryMember(int n) const;
    const UnitDetailRecord* GetDetail() const { return detail_.weapon ? &detail_ : nullptr; }
    CMyTroopGroup& Group() { return group_; }
    int GetMode() const { return mode_; }

    // Selection.
    bool SelectUnit(int n);
    model::CorpsUnitRecord* GetSelectedUnit() const { return selected_; }
    int GetSelectedMember() const { return selectedMember_; }
    void ClearSelection();
    void SetDeploySet(int set) { deploySet_ = set; }
    // The owned-weapon category purpose 6 shows (0 air, 1 ground, 2 sea);
    // takes effect at the next view. Other values are refused.
    bool SetStockCategory(int category);
    int GetStockCategory() const { return stockCategory_; }
    // The n-th shown unit takes armament set `set`; refused for no unit, a
    // weaponless one or a set outside the weapon's sets.
    bool SetUnitArmamentSet(int n, int set);

    // Actions on members and units.
    bool MoveMember(model::CorpsUnitRecord* target, model::CorpsUnitRecord* source);
    bool ApplyEntry(int n);
    bool MoveMemberToFreeSlot(int n);
    bool GiveGenericCrew(int weapon);
    bool DisbandUnit(int n);
    bool DismissMember(int n);

    // Placement.
    int CheckLimits() const;
    int CheckDeploy(int index, int weapon) const;
    bool Deploy(int index, int weapon);
    // True when refused (the member already sortied or is aboard).
    bool UndoDeploy(int n);
    bool RemoveEntry(int n);
    model::TroopRecord* GetPlacedTroop() const { return placedTroop_; }

    // Equipment items. The selection-based forms act on the placed troop in
    // purpose 4, else on the selected unit.
    void SetItemList(const std::vector<uint16_t>& items);
    int GetItemCount() const { return int(items_.size()); }
    int GetItemNumber(int n) const { return n >= 0 && n < GetItemCount() ? items_[std::size_t(n)] : -1; }
    int GetItemStock(int n) const;
    // The equipment record of item list entry n; null outside the list.
    const model::EquipmentRecord* GetItemRecord(int n) const;
    bool EquipUnitItem(model::CorpsUnitRecord* unit, int slot, int item);
    int UnequipUnitSlot(model::CorpsUnitRecord* unit, int slot);
    bool UnequipUnit(model::CorpsUnitRecord* unit);
    bool EquipTroopItem(model::TroopRecord* troop, int slot, int item);
    int UnequipTroopSlot(model::TroopRecord* troop, int slot);
    bool UnequipTroop(model::TroopRecord* troop);
    void UnequipGroup();
    bool EquipItem(int slot, int entry);
    bool UnequipAll();
    int UnequipSlot(int slot);
    bool SellItem(int n);
    bool SellSlotItem(int slot);
    void ReapplyItems();
    int GetItemSlotCount() const;
    bool HasFreeItemSlot() const;
    bool HasAnyItem() const;
    bool IsItemSlotUsed(int slot) const { return GetSlotItem(slot) >= 0; }
    int GetSlotItem(int slot) const;
    const model::EquipmentRecord* GetSlotItemRecord(int slot) const;

    // The detail panel's record (set -1: the unit's own set, or the weapon's
    // default for an entry); emptied when there is nothing to show.
    void LoadDetail(const model::CorpsUnitRecord* unit, int set);
    void LoadDetailAt(int n, int set) { LoadDetail(group_.ShownAt(n), set); }
    void LoadSelectedDetail() { LoadDetail(selected_, -1); }
    void LoadEntryDetail(const TroopEntry* entry, int set);
    void LoadEntryDetailAt(int n, int set) { LoadEntryDetail(GetTroopEntry(n), set); }

    void BuildProductionList();

private:
    void CollectUnits();
    model::CorpsUnitRecord* MakeFreeSlot();
    bool CanArmFreeSlot() const;
    void RemoveUnit(model::CorpsUnitRecord* u);
    int UnitLayer(const model::CorpsUnitRecord* u) const;
    bool MemberAllows(const model::CharacterRecord* c, int layer, int unitType) const;
    model::CharacterRecord* MemberOf(const model::CorpsUnitRecord* u) const;
    void ApplyItemToUnit(model::CorpsUnitRecord& u, int item, bool on);
    void ApplyItemToTroop(model::TroopRecord& t, int item, bool on);
    // The holder of the selection's items: the placed troop in purpose 4.
    bool OnTroop() const { return mode_ == 4 && placedTroop_; }
    void Tie(model::CorpsUnitRecord& u, int member);
    bool AddTempUnit(const model::CorpsUnitRecord& u);
    bool QualifiesForHex(const model::CorpsUnitRecord& u) const;
    void LogCorps() const;
    const model::EquipmentRecord* ItemRecord(int item) const;
    // The detail fields that a hangar unit and a troop entry share.
    void FillDetail(int weapon, int set, int member1, const std::array<uint16_t, 8>& items);
    // The skilled record of a weapon ridden by member1 - 1 with the items.
    void BuildEntryWeapon(int weapon, int member1, const std::array<uint16_t, 8>& items,
                          model::WeaponInfoAddSkill_t& record);

    model::KVORDocument& doc_;
    model::MyCorpsInfo_t* corps_ = nullptr;
    int mode_ = 0, side_ = 0, col_ = 0, row_ = 0;
    CMyTroopGroup group_;
    std::vector<uint16_t> items_;
    std::vector<uint16_t> production_;
    std::vector<uint16_t> shownProduction_;
    int selectedMember_ = -1;
    int deploySet_ = 0;
    int viewFlag_ = 0;
    std::vector<model::CorpsUnitRecord> tempUnits_;
    int stockCategory_ = 0;
    std::vector<TroopEntry>* entries_ = nullptr;
    int view_ = -1;
    model::CorpsUnitRecord* selected_ = nullptr;
    model::CorpsUnitRecord* freeSlot_ = nullptr;
    model::TroopRecord* placedTroop_ = nullptr;
    UnitDetailRecord detail_;
    model::WeaponInfoAddSkill_t detailAlternate_;
};

} // namespace ov::home
