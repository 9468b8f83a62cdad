// Weapon records: one line of "DATA/SLG/WEAPON.DAT" each. A weapon is a unit
// type a side can field (fighter, tank, destroyer). Its five slots name
// armaments of the armament table; its four armament sets give each slot's
// ammunition, the movement range and the fuel.
#pragma once

#include "model/land_table.h"

#include <array>
#include <cstdint>

namespace ov::model {

inline constexpr int kWeaponCapacity = 800;
inline constexpr int kWeaponIndexSize = 6000;
inline constexpr int kWeaponSlots = 5;
inline constexpr int kArmamentSets = 4;
inline constexpr int kCargoCompartments = 8;

// Weapon numbers the rules name.
inline constexpr int WEAPON_PLACEHOLDER = 9999; // looked up as WEAPON_PLACEHOLDER_AS
inline constexpr int WEAPON_PLACEHOLDER_AS = 3873;
inline constexpr int WEAPON_DEFAULT_INFANTRY = 3801; // a placeholder unit's first choice

// Unit types (index in the unit type keyword table) that the rules name.
enum UnitType : uint8_t
{
    UNIT_INTERCEPTOR = 0,
    UNIT_FIGHTER = 1,
    UNIT_VTOL = 4,
    UNIT_BOMBER = 5,
    UNIT_TANKER_AIRCRAFT = 11,
    UNIT_ATTACK_HELI = 12,
    UNIT_TRANSPORT_HELI = 13,
    UNIT_MAIN_TANK = 16,
    UNIT_SELF_PROPELLED_GUN = 21,
    UNIT_SUPPLY_TRUCK = 31,
    UNIT_INFANTRY = 32,
    UNIT_ENGINEERS = 33,
    UNIT_HQ = 34,
    UNIT_DESTROYER = 37,
    UNIT_CARRIER = 41,
    UNIT_HELI_CARRIER = 42,
    UNIT_LANDING_SHIP = 43,
    UNIT_TRANSPORT_SHIP = 45,
    UNIT_SUPPLY_SHIP = 46,
    UNIT_SUBMARINE = 47,
    UNIT_TYPE_COUNT = 48,
};

// Weapon flag bits.
enum WeaponFlag : uint16_t
{
    WEAPON_FLAG_GROUND_AS_3 = 0x2000,  // ground weapon keeps effective layer 3
    WEAPON_FLAG_LANDING_SHIP = 0x4000, // may stand on shallows
};

struct WeaponSlotEntry
{
    const char* armsName = nullptr;       // slot-armament-name pool
    const char* armsSecondName = nullptr; // slot-armament-second-name pool
    uint8_t slotCount = 0;
    uint16_t armsNumber = 0; // 0 = empty slot
};

struct ArmamentSetEntry
{
    uint8_t ammo[kWeaponSlots] = {};
    uint8_t moveRange = 0;
    uint8_t moveRange2 = 0;
    uint8_t moveRange2Copy = 0;
    uint8_t setValue = 0;
    uint16_t fuel = 0;
    uint8_t equipmentType = 0; // equipment slot j's type + 1, kept in set j
};

class KVORDocument;

// A weapon record. The slot queries are virtual: the skilled form
// (WeaponInfoAddSkill_t) answers them from its own adjusted armament copies.
struct WeaponInfo_t
{
    uint16_t recordIndex = 0;
    uint16_t number = 0;
    const char* name = nullptr;
    uint8_t isDefined = 0;
    uint8_t layer = 0;
    uint8_t moveType = 0;
    uint8_t unitType = 0;
    uint8_t members = 0;
    uint16_t flags = 0;
    uint8_t strengthPerMember = 0;
    uint8_t weaponValue1 = 0, weaponValue2 = 0;
    uint8_t rating1 = 0, rating2 = 0, rating3 = 0;
    uint8_t percentValue = 0;
    uint8_t weaponValue3 = 0;
    uint8_t sightRange[6] = {};
    uint8_t attackRange[6] = {};
    int32_t unitPrice = 0;
    uint16_t cargoMask[kCargoCompartments] = {};
    uint8_t cargoCapacity[kCargoCompartments] = {};
    uint16_t carrierClass = 0;
    uint16_t spareWord = 0;
    // layerRating[7], serviceFlags, defaultSet/equipmentSlotCount, upgradeTarget:
    // also read as one array of ten 16-bit values (GetWord72).
    uint16_t layerRating[7] = {};
    uint16_t serviceFlags = 0;
    uint8_t defaultSet = 0;
    uint8_t equipmentSlotCount = 0;
    uint16_t upgradeTarget = 0; // upgraded weapon number + 1; 0 = none
    WeaponSlotEntry slots[kWeaponSlots];
    ArmamentSetEntry sets[kArmamentSets];
    uint16_t pictureNumber = 0;
    uint16_t mediaNumber[4] = {};
    uint16_t spareNumbers[4] = {};
    uint16_t lastNumber = 0;
    uint8_t spareByte = 0;

    WeaponInfo_t() = default;
    WeaponInfo_t(const WeaponInfo_t&) = default;
    WeaponInfo_t& operator=(const WeaponInfo_t&) = default;
    virtual ~WeaponInfo_t() = default;

    // Copies every field of another record (the dynamic type stays).
    void Assign(const WeaponInfo_t& other) { *this = other; }
    void Clear() { *this = WeaponInfo_t(); }

    // Slot queries (virtual, answered from the document's armament table here).
    virtual bool IsSlotUsed(int slot) const;
    virtual bool IsSlotAvailable(const KVORDocument& doc, int slot) const;
    virtual const char* GetSlotName(int slot) const;
    virtual int GetSlotArmsValue1(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsValue2(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsValue4(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsValue5(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsFlags(const KVORDocument& doc, int slot) const;
    virtual int GetSlotAttack(const KVORDocument& doc, int slot, int layerCode) const;
    virtual int GetSlotAttackAny(const KVORDocument& doc, int slot, int layerCode) const;
    virtual int GetSlotArmsValue3(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsKind(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsKindAny(const KVORDocument& doc, int slot) const;
    virtual int GetSlotCount(int slot) const;
    virtual int GetSlotArmsValue6(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsValue7(const KVORDocument& doc, int slot) const;
    virtual int GetSlotArmsGroup(const KVORDocument& doc, int slot) const;

    // The armament record of a used slot (null for an empty slot or a bad number).
    virtual const ArmamentRecord* GetSlotArmament(const KVORDocument& doc, int slot) const;

    int GetLayer() const { return layer; }
    int GetEffectiveLayer() const;
    int GetLayerGroup() const;
    int GetLayerNo() const { return layer; }
    int GetMoveClass() const;
    int GetKindGroup() const;
    int GetRoleClass() const;
    static int GetIconColumn(int unitType);
    int GetIconClass(const KVORDocument& doc, bool useUpgrade) const;
    bool IsUpgradeFaster(const KVORDocument& doc) const;
    bool IsUpgradeNotFaster(const KVORDocument& doc) const;
    bool HasLoadoutSet(int set) const;
    bool HasSeveralLoadoutSets() const;
    int GetSlotAmmoAny(const KVORDocument& doc, int set, int slot) const;
    bool CanSetAttackLayer(const KVORDocument& doc, int set, int layerCode) const;
    bool CanAttackAnyLayer(const KVORDocument& doc) const;
    int ChooseSlotForSet(const KVORDocument& doc, int set) const;
    int GetBestAttackLayer(const KVORDocument& doc, int set) const;
    int GetLongestAttackRangeLayer() const;
    int GetLongestSightLayer() const;
    int GetMaxSightRange() const;
    int CountCargoCompartments() const;
    bool CanCarryClass(uint16_t classBits) const;
    bool IsMissileSlot(const KVORDocument& doc, int slot) const;
    bool HasRangedSlot(const KVORDocument& doc) const;
    bool HasSupplySlot(const KVORDocument& doc) const;
    bool HasEcmSlot(const KVORDocument& doc) const;
    bool HasSelfDestructSlot(const KVORDocument& doc) const;
    bool HasSlotWithArmsValue6(const KVORDocument& doc) const;
    bool IsFlag27Set() const { return weaponValue3 != 0; }
    int GetWord22() const { return weaponValue2; }
    bool IsSpecialWeapon() const { return false; }
    int GetMemberCount() const { return members; }
    int GetArmsParam0(int set) const { return ValidSet(set) ? sets[set].moveRange : 0; }
    int GetArmsParam1(int set) const { return ValidSet(set) ? sets[set].moveRange2 : 0; }
    int GetArmsParam3(int set) const { return ValidSet(set) ? sets[set].setValue : 0; }
    int GetArmsFuel(int set) const { return ValidSet(set) ? sets[set].fuel : 0; }
    int GetSetAmmo(int set, int slot) const
    {
        return ValidSet(set) && ValidSlot(slot) ? sets[set].ammo[slot] : 0;
    }
    // Entry n (0-9) of layerRating[7], serviceFlags, defaultSet|equipmentSlotCount<<8, upgradeTarget.
    int GetWord72(int n) const;
    // Price of count members out of of (campaign cost percentage, option factor, at least 1).
    int CalcCost(const KVORDocument& doc, int costPercent, int count, int of) const;
    // Price at a rate in percent: rate x unit price (x members for a full
    // unit) as an unsigned product, scaled by 0.01 and rounded up.
    int CalcPrice(int ratePercent, bool fullUnit) const;

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kWeaponSlots; }
    static bool ValidSet(int set) { return set >= 0 && set < kArmamentSets; }
};

// Layer group of an altitude layer: 1 for layers 3 and 6, 2 for 4 and 5, else 0.
int LayerGroup(int layer);

struct WeaponTable
{
    std::array<WeaponInfo_t, kWeaponCapacity> records{};
    int count = 0;
    std::array<uint16_t, kWeaponIndexSize> index{}; // number -> position + 1
    NamePool names{9000};
    NamePool slotNames{9000};
    NamePool slotSecondNames{3500};
};

// Reads weapon lines (those starting with a digit). Missing armaments are
// reported through problems (the original showed a message box) and leave the
// slot empty. Returns false when the table stopped early.
bool ParseWeaponTable(TextTableFile& file, WeaponTable& table, const ArmamentTable& arms,
                      LoadProblems& problems);

// Cargo mask cell: bit i set when the i-th character from the right is '1'.
uint16_t ParseCargoMask(const char* cell);

} // namespace ov::model
