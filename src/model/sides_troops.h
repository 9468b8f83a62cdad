// SidesAndTroops: the eight sides and their troops: side records, both troop arrays of each side,
// skilled weapon records, side logs, production tables, equipment, the weapon
// catalogue and the lists object (per-side troop vectors, situations, order lists).
#pragma once

#include "model/corps_record.h"
#include "model/hex_record.h"
#include "model/side_record.h"
#include "model/side_weapon_table.h"
#include "model/skill_bonus.h"
#include "model/skilled_weapon.h"
#include "model/troop_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {

// The lists object: per-side troop vectors, situation records, troop order
// lists and two further vectors (the map keeps the bridges and pillboxes).
struct DocumentLists
{
    std::array<std::vector<TroopRecord>, 8> sideTroops;
    std::vector<SituationRecord> situations;
    std::array<std::vector<uint32_t>, 9> orderLists;
    std::vector<uint32_t> extraA, extraB;
};

class SidesAndTroops
{
public:
    SidesAndTroops()
        : troopWeapons_(new WeaponInfoAddSkill_t[1600]), lists_(std::make_unique<DocumentLists>())
    {
        catalog_.reserve(640);
    }
    SidesAndTroops(const SidesAndTroops&) = delete;
    SidesAndTroops& operator=(const SidesAndTroops&) = delete;

    SideRecord& getSide(int side);
    SideRecord& getSideAt(int side) { return getSide(side); }
    bool isSideInPlay(int side) const { return side >= 0 && side < 8 && sides_[side].inPlay == 1; }
    bool isSideInPlayChecked(int side) const { return isSideInPlay(side); }
    int getFriendMask(int side) const { return (side >= 0 && side < 8) ? sides_[side].friendMask : 0; }
    bool isFriendlySide(int a, int b) const;
    bool hasTreaty(int a, int b) const;
    bool isEnemySide(int a, int b) const { return !isFriendlySide(a, b) && !hasTreaty(a, b); }
    int addSideFunds(int side, int amount);
    SideWeaponTable& getSideWeaponTable(int side) { return sideWeaponTables_[side & 7]; }
    void setSideWeaponTable(int side, const SideWeaponTable& t) { sideWeaponTables_[side & 7] = t; }
    std::vector<SideWeaponTable>& sideWeaponTableCopies() { return sideWeaponTableCopies_; }
    // Copy n of the further production tables; null outside them.
    SideWeaponTable* getSideWeaponTableCopy(int n);
    int getTroopCapacity(int side) const { return (side >= 0 && side < 8) ? sides_[side].unitCapacity : 200; }
    int countSideLogEntries(int side) const;
    const SideLogEntry& getSideLogEntry(int side, int n) const { return sideLogs_[side & 7][n]; }
    SideLogEntry& sideLogEntry(int side, int n) { return sideLogs_[side & 7][n]; }

    // Allocates the side's troop array (code 0-7 main, 100-107 second) of count zeroed troops.
    void setTroopArray(int code, int count);
    // Outside the arrays: a zeroed scratch troop of the thread. Inline: the
    // searches ask it of every troop of a side, often.
    TroopRecord& getTroop(int code, int index)
    {
        const unsigned first = unsigned(code), second = unsigned(code) - 100u;
        if (first < 8) {
            if (index >= 0 && index < troopCount_[first])
                return troops_[first][size_t(index)];
        } else if (second < 8) {
            if (index >= 0 && index < troopCount2_[second])
                return troops2_[second][size_t(index)];
        }
        return scratchTroop();
    }
    const TroopRecord& getTroop(int code, int index) const
    {
        return const_cast<SidesAndTroops*>(this)->getTroop(code, index);
    }
    TroopRecord& getTroopChecked(int code, int index);
    bool isTroopIndexValid(int code, int index) const;
    int getTroopCount(int side) const { return (side >= 0 && side < 8) ? troopCount_[side] : 0; }
    // The second troop array's slot count (codes 100-107), 0 for other codes.
    int getSecondTroopCount(int code) const { return (code >= 100 && code < 108) ? troopCount2_[code - 100] : 0; }
    int countActiveTroops(int side);
    int countReserveTroops(int side);
    int countValidTroops(int side);
    int countTroopsOnMap(int side);
    int sumLiveMembers(int side);
    bool isNoTroopInBase();
    bool findTroopIndex(const TroopRecord* troop, int side, int& index);
    bool findTroopSide(const TroopRecord* troop, int& side, int& index);
    int getTroopLevelAt(int side, int index) { return getTroop(side, index).GetLevel(); }
    // The troop that carries the character (the last side in play with one wins); null when none.
    TroopRecord* findTroopByCharacter(int characterIndex);
    // Kept by the home base and the tactics screen.
    int getSelectionIndex() const { return selectionIndex_; }
    void setSelectionIndex(int n) { selectionIndex_ = n; }
    WeaponInfoAddSkill_t* getTroopWeaponRecord(int side, int troop);
    void setSideWeaponCapacity(int side, int a, int b);
    int getMaxSideWeaponCapacity() const;
    static void addCharacterBonus(WeaponInfoAddSkill_t& record);
    // Equipment parts 0-254 (filled by the equipment loader of the home base).
    const EquipmentRecord& getEquipment(int n) const { return equipment_[n < 0 || n > 254 ? 0 : n]; }
    void setEquipment(int n, const EquipmentRecord& e);

    DocumentLists& lists() { return *lists_; }
    std::vector<uint32_t>& getTroopOrderList(int n) { return lists_->orderLists[n < 0 || n > 8 ? 8 : n]; }
    // Set to 1 to make the unit table select the troop on the cursor hex again.
    uint8_t& reselectFlag() { return reselect_; }
    const std::vector<uint32_t>& getCatalogList() const { return catalog_; }
    bool decodeTroopKey(uint32_t key, int& side, int& index);

    // Room for new troops of a side (deployment and production).
    int getSideFreeTroopCapacity(int side);
    int findFreeTroopNumber(int side);
    int findReusableTroopSlot(int side);
    // Unit capacity plus extra troop slots of the side (0 outside 0-7).
    int getSideWeaponCapacity(int side) const
    {
        return (side >= 0 && side < 8) ? sideWeaponCapacity_[side] : 0;
    }
    // The chosen side's swap: exchanges the main troop arrays of two sides.
    void swapMainTroopArrays(int a, int b);
    // The troop an occupancy slot names (side code, index), or null.
    const TroopRecord* troopAtHexSlot(int code, int index);

private:
    static TroopRecord& scratchTroop();
    uint8_t reselect_ = 0;
    friend class KVORDocument;

    std::vector<SideWeaponTable> sideWeaponTableCopies_;

    std::array<SideRecord, kSideCount> sides_{};
    std::array<int, 8> troopCount_{}, troopCount2_{};
    std::array<std::unique_ptr<TroopRecord[]>, 8> troops_, troops2_;
    std::array<SideWeaponTable, 8> sideWeaponTables_{};
    std::array<std::array<SideLogEntry, kSideLogEntries>, 8> sideLogs_{};
    std::unique_ptr<WeaponInfoAddSkill_t[]> troopWeapons_;
    std::array<int16_t, 8> sideWeaponCapacity_{};
    std::vector<EquipmentRecord> equipment_ = std::vector<EquipmentRecord>(255);
    std::unique_ptr<DocumentLists> lists_;
    std::vector<uint32_t> catalog_;
    int catalogOrder_ = 0, catalogSide_ = 0;
    int selectionIndex_ = 0;
    int lastSelectedTroop_ = -1;
};

} // namespace ov::model
