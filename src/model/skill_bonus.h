// The bonus pipeline of skilled weapons: character skills, equipment and the
// officer set, summed into a bonus buffer and applied to a record at once.
#pragma once

#include "model/skilled_weapon.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov::model {

struct SkillRecord;

// One equipment part (the document holds up to 255, numbered 0-254).
struct EquipmentRecord
{
    uint16_t number = 0;
    std::string name;                       // Shift-JIS
    std::array<uint16_t, 3> unitTypeMask{}; // bit u % 16 of word u / 16: unit type u accepted
    uint16_t requiredKind1 = 0;             // required armament kind + 1; 0 = none
    uint64_t price = 0;
    int8_t strengthBonus = 0, rating1Bonus = 0, rating2Bonus = 0, rating3Bonus = 0;
    int8_t ammoBonus = 0, moveBonus = 0, move2Bonus = 0, setValueBonus = 0, fuelBonus = 0;
    uint16_t flagBits = 0;
    std::array<int8_t, 6> sight{};
    std::array<int8_t, 6> attackRange{};
    std::array<int8_t, 5> rating{}; // codes 0-3, then one for codes 4-6
    int8_t armsValue1Bonus = 0, armsValue2Bonus = 0;
    std::array<int8_t, 5> attack{}; // codes 0-3, then one for codes 4-8

    bool AcceptsWeapon(const KVORDocument& doc, const WeaponInfo_t& w) const;
    bool IsArmour() const;
    bool IsSpecial() const;
};

// The sum of all bonuses of one pass.
struct WeaponBonus
{
    int strength = 0;
    int rating[3] = {};
    uint16_t flagBits = 0;
    int sight[6] = {};
    int attackRange[6] = {};
    int layerRating[7] = {};
    int percent = 0;
    struct Slot
    {
        int armsValue2 = 0, slotCount = 0, armsValue1 = 0, attack[9] = {}, armsValue3 = 0;
    } slots[kWeaponSlots];
    struct Set
    {
        int moveRange = 0, moveRange2 = 0, ammo[kWeaponSlots] = {}, fuel = 0, setValue = 0;
    } sets[kArmamentSets];
};

void AddSkillBonus(WeaponBonus& x, const SkillRecord& s, const WeaponInfoAddSkill_t& r);
void AddEquipmentBonus(WeaponBonus& x, const EquipmentRecord& e);
void ApplyBonus(const WeaponBonus& x, WeaponInfoAddSkill_t& r);
// Strength at least 1, ratings at most 9, used slots count at least 1, second move at least the move.
void FinishRecord(WeaponInfoAddSkill_t& r);
// A used slot that attacks a code in the plain record keeps at least 1 against it.
void EnsureAttacks(const KVORDocument& doc, WeaponInfoAddSkill_t& r, const WeaponInfo_t& plain);
// The officer-set bonus: 5 on every layer rating and every attack code of used slots.
void AddOfficerSetBonus(WeaponInfoAddSkill_t& r);

} // namespace ov::model
