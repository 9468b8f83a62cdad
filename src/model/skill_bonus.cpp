/*
 * Gathers the bonuses of skills and equipment parts in a WeaponBonus buffer, then writes the sums
 * into a skilled weapon record. Because ApplyBonus clamps only the totals, a penalty and a bonus
 * cancel out before any limit cuts them. AddSkillBonus reads the record's current ratings and
 * attacks for its proportional skills, so it has to run before ApplyBonus changes them.
 * FinishRecord and EnsureAttacks then restore minimums that penalties may have broken.
 * AddOfficerSetBonus bypasses the buffer and changes the record directly.
 */
#include "model/skill_bonus.h"

#include "model/game_document.h"
#include "model/rule_tables.h"
#include "model/sjis_text.h"

#include <algorithm>

namespace ov::model {

bool EquipmentRecord::AcceptsWeapon(const KVORDocument& doc, const WeaponInfo_t& w) const
{
    int u = w.unitType;
    // The mask has three 16-bit words, so types from 48 up have no bit. Type 20 is bit 4 of word
    // 1.
    if (u >= 48 || !((unitTypeMask[u / 16] >> (u % 16)) & 1))
        return false;
    if (!requiredKind1)
        return true;
    // One used slot of the required kind is enough; the stored number is one above the kind, hence
    // the - 1.
    for (int s = 0; s < kWeaponSlots; ++s)
        if (w.IsSlotUsed(s) && w.GetSlotArmsKind(doc, s) == requiredKind1 - 1)
            return true;
    return false;
}

bool EquipmentRecord::IsArmour() const
{
    // Parts are recognised by name alone, so the text must equal a table entry byte for byte.
    for (const char* n : kArmourEquipmentNames)
        if (name == n)
            return true;
    return false;
}

bool EquipmentRecord::IsSpecial() const
{
    for (const char* n : kSpecialEquipmentNames)
        if (name == n)
            return true;
    return false;
}

void AddSkillBonus(WeaponBonus& x, const SkillRecord& s, const WeaponInfoAddSkill_t& r)
{
    bool prop = !s.IsAdditive();
    if (prop)
        x.percent += s.percentBonus;
    // Sight entries 0 and 1 share the first bonus; entry 5 reads index 4.
    for (int i = 0; i < 6; ++i)
        x.sight[i] += s.sightBonus[std::max(i - 1, 0)];
    for (int i = 0; i < 7; ++i) {
        if (prop) {
            // A proportional skill closes part of the gap to 100: a rating of 60 with a bonus of
            // 20 gains 20 * 40 / 100 = 8. Ratings of 100 or more gain nothing.
            if (r.layerRating[i] < 100)
                x.layerRating[i] += s.ratingBonus * (100 - r.layerRating[i]) / 100;
        } else {
            x.layerRating[i] += s.ratingBonus;
        }
    }
    for (int k = 0; k < kWeaponSlots; ++k) {
        WeaponBonus::Slot& slot = x.slots[k];
        slot.armsValue2 += s.armsValue2Bonus;
        slot.slotCount += s.slotCountBonus;
        for (int j = 0; j < 9; ++j) {
            if (prop) {
                // Column j for codes 0-4, column 0 beyond (the proportional reading).
                int bonus = s.attackBonus[j < 5 ? j : 0];
                if (slot.attack[j] < 100)
                    slot.attack[j] += bonus * (100 - r.entries[k].attack[j]) / 100;
            } else {
                // Codes 0 and 1 both read column 0 and codes 2-5 read columns 1-4. Code 6 gives 5,
                // which is past the last column, so codes 6-8 return to column 0.
                int col = std::max(j, 1) - 1;
                slot.attack[j] += s.attackBonus[col < 5 ? col : 0];
            }
        }
    }
    for (WeaponBonus::Set& set : x.sets) {
        set.moveRange += s.moveBonus;
        set.moveRange2 += s.move2Bonus;
    }
}

void AddEquipmentBonus(WeaponBonus& x, const EquipmentRecord& e)
{
    x.strength += e.strengthBonus;
    x.rating[0] += e.rating1Bonus;
    x.rating[1] += e.rating2Bonus;
    x.rating[2] += e.rating3Bonus;
    // Flags are merged rather than summed, so two parts with the same flag still leave it set
    // once.
    x.flagBits |= e.flagBits;
    for (int i = 0; i < 6; ++i) {
        x.sight[i] += e.sight[i];
        x.attackRange[i] += e.attackRange[i];
    }
    for (int i = 0; i < 7; ++i)
        x.layerRating[i] += e.rating[std::min(i, 4)];
    for (WeaponBonus::Slot& slot : x.slots) {
        slot.armsValue2 += e.armsValue2Bonus;
        slot.armsValue1 += e.armsValue1Bonus;
        for (int j = 0; j < 9; ++j)
            slot.attack[j] += e.attack[std::min(j, 4)];
    }
    for (WeaponBonus::Set& set : x.sets) {
        for (int& a : set.ammo)
            a += e.ammoBonus;
        set.moveRange += e.moveBonus;
        set.moveRange2 += e.move2Bonus;
        set.setValue += e.setValueBonus;
        set.fuel += e.fuelBonus;
    }
}

namespace {
template <class T> void AddClamped(T& v, int bonus, int lo = 0, int hi = 255)
{
    // The sum is formed as int before narrowing, so 250 + 10 ends at 255 instead of wrapping to 4
    // in a byte.
    v = T(std::clamp(int(v) + bonus, lo, hi));
}
template <class T> void AddIfSet(T& v, int bonus, int hi = 255)
{
    // Zero means the weapon lacks this value, and a bonus must not create it. A nonzero value can
    // still be lowered to 0.
    if (v)
        AddClamped(v, bonus, 0, hi);
}
} // namespace

void ApplyBonus(const WeaponBonus& x, WeaponInfoAddSkill_t& r)
{
    AddClamped(r.strengthPerMember, x.strength);
    AddClamped(r.percentValue, x.percent, 0, 100);
    uint8_t* ratings[3] = {&r.rating1, &r.rating2, &r.rating3};
    for (int i = 0; i < 3; ++i)
        if (*ratings[i])
            AddClamped(*ratings[i], x.rating[i], 1, 255);
    r.flags |= x.flagBits;
    for (int i = 0; i < 6; ++i) {
        AddClamped(r.sightRange[i], x.sight[i]);
        AddIfSet(r.attackRange[i], x.attackRange[i]);
    }
    for (int i = 0; i < 7; ++i)
        AddClamped(r.layerRating[i], x.layerRating[i], 0, 65535);
    for (int k = 0; k < kWeaponSlots; ++k) {
        if (!r.IsSlotUsed(k))
            continue;
        const WeaponBonus::Slot& b = x.slots[k];
        ArmamentRecord& e = r.entries[k];
        AddIfSet(e.armsValue2, b.armsValue2);
        AddIfSet(r.slots[k].slotCount, b.slotCount);
        if (e.armsValue1) {
            AddClamped(e.armsValue1, b.armsValue1);
            // The flag is added only when the bonus is positive and the clamped result exceeds 1;
            // a penalty never clears it.
            if (b.armsValue1 > 0 && e.armsValue1 > 1)
                e.flags |= 0x2;
        }
        for (int j = 0; j < 9; ++j)
            AddIfSet(e.attack[j], b.attack[j]);
        AddIfSet(e.armsValue3, b.armsValue3);
    }
    for (int a = 0; a < kArmamentSets; ++a) {
        ArmamentSetEntry& set = r.sets[a];
        // Decided before anything is added, otherwise a bonus would turn an empty armament set
        // into one that seems to exist. In a set that passes, both move ranges and fuel take their
        // bonus even from 0, while ammo and setValue do not.
        bool any = set.moveRange || set.moveRange2 || set.setValue || set.fuel;
        for (uint8_t v : set.ammo)
            any |= v != 0;
        if (!any)
            continue;
        const WeaponBonus::Set& b = x.sets[a];
        AddClamped(set.moveRange, b.moveRange);
        AddClamped(set.moveRange2, b.moveRange2);
        for (int s = 0; s < kWeaponSlots; ++s)
            AddIfSet(set.ammo[s], b.ammo[s]);
        AddClamped(set.fuel, b.fuel, 0, 65535);
        AddIfSet(set.setValue, b.setValue);
    }
}

// Belongs after ApplyBonus, which can push strength and slot counts to 0 and lets ratings rise to
// 255.
void FinishRecord(WeaponInfoAddSkill_t& r)
{
    if (r.strengthPerMember == 0)
        r.strengthPerMember = 1;
    for (uint8_t* v : {&r.rating1, &r.rating2, &r.rating3})
        if (*v > 9)
            *v = 9;
    for (int k = 0; k < kWeaponSlots; ++k)
        if (r.IsSlotUsed(k) && r.slots[k].slotCount == 0)
            r.slots[k].slotCount = 1;
    for (int a = 0; a < kArmamentSets; ++a)
        if (r.HasLoadoutSet(a) && r.sets[a].moveRange2 < r.sets[a].moveRange)
            r.sets[a].moveRange2 = r.sets[a].moveRange;
}

void EnsureAttacks(const KVORDocument& doc, WeaponInfoAddSkill_t& r, const WeaponInfo_t& plain)
{
    for (int k = 0; k < kWeaponSlots; ++k)
        if (r.IsSlotUsed(k) && plain.IsSlotUsed(k))
            for (int j = 0; j < 9; ++j)
                if (plain.WeaponInfo_t::GetSlotAttack(doc, k, j) > 0 && r.entries[k].attack[j] == 0)
                    r.entries[k].attack[j] = 1;
}

// Unlike ApplyBonus, this also raises zeros: an attack of 0 in a used slot becomes 5. Each call
// adds another 5, up to the limit of the field.
void AddOfficerSetBonus(WeaponInfoAddSkill_t& r)
{
    for (uint16_t& v : r.layerRating)
        v = uint16_t(std::min(v + 5, 65535));
    for (int k = 0; k < kWeaponSlots; ++k)
        if (r.IsSlotUsed(k))
            for (uint8_t& a : r.entries[k].attack)
                a = uint8_t(std::min(a + 5, 255));
}

} // namespace ov::model
