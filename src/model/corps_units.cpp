// The corps' hangar units: adding, refilling and wearing them, tying
// characters to them, and the corps operations that need the weapon tables.
#include "engine/core/c_rand.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/sjis_strings.h"
#include "model/turn_state.h"
#include "system/p_system_queries.h"

#include <algorithm>
#include <cstring>

using namespace ov::system;
using namespace ov::core;

namespace ov::model {

namespace {
// Weapons a placeholder unit may take when it gets a character, in order.
constexpr int kStandInWeapons[] = {3801, 3840, 3854, 3867, 3877, 3882, 3888, 3894, 3927,
                                   3900, 3906, 3913, 3921, 3943, 3951, 3957, 3963, 3969};
// A position in the corps' character list, not a character's own number; AssignCharacter stores it
// one higher, as 502.
constexpr int kGenericSoldier = 501;

// The add and mark operations treat weapon 5907 as 5906.
int OwnedNumber(int w)
{
    return w == 5907 ? 5906 : w;
}

// The research-adjusted record of a unit's weapon (with its upgrade form).
struct UnitWeapon
{
    UnitWeapon(const KVORDocument& doc, int number) { doc.buildSkilledWeapon(record, number, true); }
    WeaponInfoAddSkill_t record;
};

// True at the first shortage found in ammo, members or fuel. Slots that are not available are
// passed over, as in RefillUnit, so an empty slot of that kind does not count as a need.
bool NeedsSupply(const KVORDocument& doc, const CorpsUnitRecord& u, const WeaponInfo_t& w)
{
    for (int s = 0; s < kWeaponSlots; ++s)
        if (w.IsSlotAvailable(doc, s) && u.ammo[s] < w.GetSlotAmmoAny(doc, u.armamentSet, s))
            return true;
    for (int m = 0; m < u.memberSlots && m < 10; ++m)
        if (u.members[m] < w.strengthPerMember)
            return true;
    return u.fuel < w.GetArmsFuel(u.armamentSet);
}
} // namespace

// ---- The unit record ----

void CorpsUnitRecord::TakeWeapon(const KVORDocument& doc, const WeaponInfo_t& w, int set)
{
    // Callers that want another name kind or weapon number set them after this call, as AddUnit
    // does, because both are overwritten here.
    nameKind = 4;
    weaponName = {};
    CopySjisTruncated(weaponName.data(), weaponName.size(), w.name ? w.name : "");
    weaponNo = w.number;
    // A set outside 0 to kArmamentSets - 1, such as the -1 passed by AssignCharacter, selects the
    // weapon's default set. It is stored first because the ammo and fuel below are read for it.
    armamentSet = uint8_t(set < 0 || set >= kArmamentSets ? w.defaultSet : set);
    // Ammo is kept in one byte, so a load of 300 would be stored as 255 and a negative one as 0.
    for (int s = 0; s < kWeaponSlots; ++s)
        ammo[s] = uint8_t(std::clamp(w.GetSlotAmmoAny(doc, armamentSet, s), 0, 255));
    fuel = uint16_t(w.GetArmsFuel(armamentSet));
    // The array is zeroed first so that places past the weapon's member count hold no strength. A
    // weapon with 4 members fills places 0 to 3 and leaves 4 to 9 at zero; counts above 10 are cut
    // to 10.
    members = {};
    int n = std::min<int>(w.members, 10);
    for (int m = 0; m < n; ++m)
        members[m] = w.strengthPerMember;
    memberSlots = uint8_t(n);
}

int FirstStandInWeapon(const SideWeaponTable& table)
{
    // The list order is the preference: the first weapon the table holds wins, and the default
    // infantry is the answer when it holds none.
    for (int w : kStandInWeapons)
        if (table.HasWeapon(w))
            return w;
    return WEAPON_DEFAULT_INFANTRY;
}

void CorpsUnitRecord::AssignCharacter(KVORDocument& doc, int n)
{
    // A placeholder must have a real weapon before a character can be tied to it. In a story game
    // the choice comes from the corps' own table, otherwise from that of the side whose phase it
    // is. Units with a weapon keep it, along with their ammo and members.
    if (IsPlaceholder()) {
        const SideWeaponTable& table =
            doc.turn().isStory() ? doc.corps().getCorpsInfo().ownedWeapons
                                 : doc.sides().getSideWeaponTable(doc.turn().phase().GetCurrentSide());
        TakeWeapon(doc, doc.tables().getWeaponInfo(FirstStandInWeapon(table)), -1);
    }
    // Stored one higher than the position, so that 0 can stand for no character: readers subtract
    // 1, and GetCharacter turns the resulting -1 into null.
    characterIndex1 = uint16_t(n + 1);
}

void CorpsUnitRecord::ApplyBonuses(KVORDocument& doc, int weaponNumber, WeaponInfoAddSkill_t& record) const
{
    // The caller's record is overwritten from the weapon table first, so bonuses from an earlier
    // call do not pile up.
    record.AssignBase(doc.tables().getWeaponInfo(weaponNumber));
    record.RebuildAndDropAlternate(doc);
    int ci = int(characterIndex1) - 1;
    const CharacterRecord* c = doc.corps().getCorpsInfo().GetCharacter(ci);
    // Only a named character (key below 500) brings a personal skill.
    doc.applyCharacterAndEquipment(weaponNumber, c && c->number < 500 ? ci : -1, equipment.data(), record);
}

// ---- Hangar slots ----

CorpsUnitRecord* MyCorpsInfo_t::GetHangarUnit(int n)
{
    return (n >= 0 && n < kCorpsUnitCapacity) ? &units[n] : nullptr;
}

const CorpsUnitRecord* MyCorpsInfo_t::GetHangarUnit(int n) const
{
    return (n >= 0 && n < kCorpsUnitCapacity) ? &units[n] : nullptr;
}

bool MyCorpsInfo_t::GetHangarUnitBytes(int n, uint8_t* out) const
{
    // GetHangarUnit does the range check, so a bad n leaves the buffer untouched, as does a null
    // one.
    const CorpsUnitRecord* u = GetHangarUnit(n);
    if (!u || !out)
        return false;
    WriteCorpsUnitRecord(*u, out);
    return true;
}

int MyCorpsInfo_t::FindFreeHangarSlot() const
{
    // Placeholders that are in use occupy their slot too. The lowest free slot is taken, so
    // cleared slots are filled again before later ones.
    for (int i = 0; i < kCorpsUnitCapacity; ++i)
        if (!units[i].inUse)
            return i;
    return -1;
}

CorpsUnitRecord* MyCorpsInfo_t::FindUnitByKey(uint32_t key)
{
    // The match is on the key alone, in slot order, without looking at inUse. The pointer leads
    // into the units array, so changes through it alter the corps itself.
    for (CorpsUnitRecord& u : units)
        if (u.key == key)
            return &u;
    return nullptr;
}

int MyCorpsInfo_t::AddHangarUnit(const CorpsUnitRecord& unit)
{
    // The unit is copied into the slot; later changes to the caller's object do not reach the
    // hangar.
    int n = FindFreeHangarSlot();
    if (n >= 0)
        units[n] = unit;
    return n;
}

void MyCorpsInfo_t::ClearHangarUnit(int n)
{
    if (CorpsUnitRecord* u = GetHangarUnit(n))
        u->Clear();
}

// ---- Counts ----

int MyCorpsInfo_t::CountUnitsByClass(const KVORDocument& doc, int unitClass) const
{
    int n = 0;
    for (const CorpsUnitRecord& u : units) {
        if (!u.inUse || u.IsPlaceholder())
            continue;
        int layer = doc.tables().getWeaponInfo(u.weaponNo).layer;
        // Class 2 takes layers up to 2, class 3 layer 3, and class 4 layers 4 and 5. Class -1
        // takes every real unit, whatever its layer; other classes count nothing.
        switch (unitClass) {
        case -1:
            ++n;
            break;
        case 2:
            n += layer <= 2;
            break;
        case 3:
            n += layer == 3;
            break;
        case 4:
            n += layer == 4 || layer == 5;
            break;
        default:
            break;
        }
    }
    return n;
}

int MyCorpsInfo_t::CountUnitsNeedingSupply(const KVORDocument& doc) const
{
    int n = 0;
    for (const CorpsUnitRecord& u : units) {
        if (!u.inUse)
            continue;
        // Limits come from the research-adjusted record, so a unit that was full can need supply
        // once research raises its weapon's load.
        UnitWeapon w(doc, u.weaponNo);
        n += NeedsSupply(doc, u, w.record);
    }
    return n;
}

uint32_t MyCorpsInfo_t::NewUnitKey() const
{
    // SYSTEMTIME: year, month, weekday, day, hour, minute, second, milliseconds.
    uint16_t time[8] = {};
    p_get_local_time(time);
    // The time of day packed as decimal digits: 14:05:09 gives 140509. The overload that takes
    // this number makes the key.
    return NewUnitKey(uint32_t(time[4]) * 10000 + uint32_t(time[5]) * 100 + time[6]);
}

// ---- Adding, refilling, wearing ----

int MyCorpsInfo_t::AddUnit(KVORDocument& doc, int w, int s, int c)
{
    if (CountUnits() >= kCorpsUnitCapacity)
        return -1;
    int slot = FindFreeHangarSlot();
    if (slot < 0)
        return -1; // placeholders fill every slot
    UnitWeapon weapon(doc, w);
    CorpsUnitRecord u;
    // Loads come from the research-adjusted record, so the unit starts full by the measure that
    // RefillUnit uses.
    u.TakeWeapon(doc, weapon.record, s);
    u.key = NewUnitKey();
    u.inUse = 1;
    // These lines replace the name kind and weapon number that TakeWeapon has just set, so they
    // must stay after it.
    u.nameKind = 5;
    u.weaponNo = uint16_t(w); // the placeholder keeps its own number
    u.hangarSlot1 = uint16_t(slot + 1);
    // With c at -1 a real unit gets the generic soldier, while a placeholder stays without a
    // character, since AssignCharacter would swap its weapon. A c above 0 is assigned to either
    // kind.
    if (w != CorpsUnitRecord::kPlaceholderWeapon && c == -1)
        u.AssignCharacter(doc, kGenericSoldier);
    else if (c > 0)
        u.AssignCharacter(doc, c);
    // This searches for a free slot again and finds the same one, since only the local unit has
    // changed since then. Filling a slot in between would make hangarSlot1 disagree with the real
    // position.
    slot = AddHangarUnit(u);
    doc.corps().markWeaponSeen(doc.tables().getWeaponIndexEntry(w) - 1, true);
    return slot;
}

int MyCorpsInfo_t::AddUnitWithValues(KVORDocument& doc, int w, int c, const uint16_t* equipment)
{
    if (CountUnits() >= kCorpsUnitCapacity)
        return -1;
    int slot = FindFreeHangarSlot();
    if (slot < 0)
        return -1;
    CorpsUnitRecord u;
    // Unlike AddUnit, this takes the plain table record with its default set and keeps name kind
    // 4.
    u.TakeWeapon(doc, doc.tables().getWeaponInfo(w), -1);
    u.key = NewUnitKey();
    u.inUse = 1;
    u.weaponNo = uint16_t(w);
    u.hangarSlot1 = uint16_t(slot + 1);
    // The pointer must lead to at least 8 values; null leaves the equipment of the fresh record.
    if (equipment)
        std::copy(equipment, equipment + 8, u.equipment.begin());
    // Here 0 is a valid character position, and a negative c ties no character to the unit.
    if (c >= 0)
        u.AssignCharacter(doc, c);
    slot = AddHangarUnit(u);
    doc.corps().markWeaponSeen(doc.tables().getWeaponIndexEntry(w) - 1, true);
    return slot;
}

void MyCorpsInfo_t::RefillUnit(const KVORDocument& doc, uint32_t key)
{
    CorpsUnitRecord* u = FindUnitByKey(key);
    if (!u)
        return;
    // The present research level sets the full load. Slots that are not available keep the ammo
    // they have.
    UnitWeapon w(doc, u->weaponNo);
    for (int s = 0; s < kWeaponSlots; ++s)
        if (w.record.IsSlotAvailable(doc, s))
            u->ammo[s] = uint8_t(std::clamp(w.record.GetSlotAmmoAny(doc, u->armamentSet, s), 0, 255));
    // Members at zero strength come back too, up to the unit's own memberSlots.
    for (int m = 0; m < u->memberSlots && m < 10; ++m)
        u->members[m] = w.record.strengthPerMember;
    u->fuel = uint16_t(w.record.GetArmsFuel(u->armamentSet));
}

void MyCorpsInfo_t::ResetUnitByKey(uint32_t key)
{
    CorpsUnitRecord* u = FindUnitByKey(key);
    if (!u)
        return;
    // The character is released before Clear, while the unit still tells which one it is.
    if (CharacterRecord* c = GetCharacter(int(u->characterIndex1) - 1))
        c->flags &= uint8_t(~CHARACTER_ABOARD);
    u->Clear();
}

bool MyCorpsInfo_t::WearRandomUnit(const KVORDocument& doc)
{
    if (CountUnitsByClass(doc, -1) <= 0)
        return false;
    for (CorpsUnitRecord& u : units) {
        // Each unit in use has about an even chance of being passed over, so early slots are worn
        // more often: roughly 1/2, 1/4, 1/8 when all can be worn. Empty slots draw no random
        // number.
        if (!u.inUse || CRand() % 10 <= 4)
            continue;
        UnitWeapon w(doc, u.weaponNo);
        bool changed = false;
        for (int s = 0; s < kWeaponSlots; ++s) {
            int load = w.record.GetSlotAmmoAny(doc, u.armamentSet, s);
            // Only a full slot is worn, and only the first one found. A load of 8 leaves 0 to 7
            // rounds; the test for a positive load also keeps the remainder from dividing by zero.
            if (load > 0 && u.ammo[s] >= load) {
                u.ammo[s] = uint8_t(CRand() % load);
                changed = true;
                break;
            }
        }
        int full = w.record.strengthPerMember;
        for (int m = 0; m < 10 && full > 0; ++m)
            if (u.members[m] == full) {
                u.members[m] = uint8_t(CRand() % full);
                changed = true;
                break;
            }
        int fuel = w.record.GetArmsFuel(u.armamentSet);
        if (fuel > 0 && u.fuel >= fuel) {
            u.fuel = uint16_t(CRand() % fuel);
            changed = true;
        }
        // One unit at most is worn per call, though it may lose ammo, one member's strength and
        // fuel together. If it had nothing full, the search goes on, and the result can be false
        // even with units present.
        if (changed)
            return true;
    }
    return false;
}

// ---- Characters ----

CharacterRecord* MyCorpsInfo_t::GetCharacter(int n)
{
    return (n >= 0 && n < kCharacterCapacity) ? &characters[n] : nullptr;
}

void MyCorpsInfo_t::GiveConditionValue()
{
    // One character per call: the first in use whose value is still 0 gets 1 to 99, so repeated
    // calls work down the list.
    for (CharacterRecord& c : characters)
        if (c.useByte && c.conditionValue == 0) {
            c.conditionValue = uint16_t(1 + CRand() % 99);
            return;
        }
}

// ---- Owned weapons by the weapon's layer group ----

void MyCorpsInfo_t::AddOwnedWeapon(const KVORDocument& doc, int w)
{
    // The number is mapped before the lookup, so the layer group is that of the weapon really
    // recorded.
    w = OwnedNumber(w);
    AddOwnedWeapon(w, doc.tables().getWeaponInfo(w).GetLayerGroup());
}

void MyCorpsInfo_t::RemoveOwnedWeapon(const KVORDocument& doc, int w)
{
    RemoveOwnedWeapon(w, doc.tables().getWeaponInfo(w).GetLayerGroup());
}

bool MyCorpsInfo_t::HasOwnedWeapon(const KVORDocument& doc, int w) const
{
    return HasOwnedWeapon(w, doc.tables().getWeaponInfo(w).GetLayerGroup());
}

bool MyCorpsInfo_t::CanGrowCategory(const KVORDocument& doc, int c) const
{
    return CanGrowCategory(c, doc.getInvestFactor(57));
}

void MyCorpsInfo_t::MarkOwned(int w)
{
    ownedWeapons.AddWeapon(OwnedNumber(w));
}

void MyCorpsInfo_t::UnmarkOwned(int w)
{
    ownedWeapons.ClearWeapon(OwnedNumber(w));
}

} // namespace ov::model
