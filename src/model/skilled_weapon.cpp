/*
 * Manages skilled weapon records, which hold their own copies of the armament data and may borrow
 * a second record, the alternate, from a shared pool of fixed size. RebuildEntries fills the
 * copies, and the slot getters then answer from them without consulting the document. While
 * upgradeTarget is set, AttachAlternate borrows a pool record, and several getters fall back to it
 * for slots the record itself does not use. DropAlternate or the destructor gives it back.
 * ApplyResearchBonuses stands apart and changes a plain weapon record in place.
 */
#include "model/skilled_weapon.h"

#include "model/game_document.h"

#include <mutex>

namespace ov::model {

namespace {
constexpr int kPoolSize = 512;
std::mutex g_poolMutex;
WeaponInfoAddSkill_t* Pool()
{
    // Created on first use and never deleted, so the pool's own records are never destroyed and
    // the range test in releaseAlternate stays valid until exit.
    static WeaponInfoAddSkill_t* pool = new WeaponInfoAddSkill_t[kPoolSize];
    return pool;
}
} // namespace

WeaponInfoAddSkill_t* takeAlternate()
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    WeaponInfoAddSkill_t* pool = Pool();
    for (int i = 0; i < kPoolSize; ++i)
        if (pool[i].builtMark == 0) {
            pool[i].builtMark = 1;
            return &pool[i];
        }
    return nullptr;
}

void releaseAlternate(WeaponInfoAddSkill_t* record)
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    WeaponInfoAddSkill_t* pool = Pool();
    // Pointers from outside the pool are ignored.
    if (record >= pool && record < pool + kPoolSize)
        record->builtMark = 0;
}

// Frees every pool record but cannot reach the alternate pointers that records still hold, so
// alternates taken earlier must no longer be used afterwards.
void resetAlternatePool()
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    WeaponInfoAddSkill_t* pool = Pool();
    for (int i = 0; i < kPoolSize; ++i)
        pool[i].builtMark = 0;
}

WeaponInfoAddSkill_t::~WeaponInfoAddSkill_t()
{
    DropAlternate();
}

void WeaponInfoAddSkill_t::DropAlternate()
{
    if (alternate)
        releaseAlternate(alternate);
    // Clearing the pointer makes a second call harmless; otherwise it could free a record that has
    // since gone to another holder.
    alternate = nullptr;
}

void WeaponInfoAddSkill_t::RebuildEntries(const KVORDocument& doc)
{
    for (int s = 0; s < kWeaponSlots; ++s) {
        const ArmamentRecord* a = WeaponInfo_t::GetSlotArmament(doc, s);
        // Overwrites the whole entry, including bonuses applied to it, so bonuses have to be
        // applied again after a rebuild. A slot without an armament gets a default entry.
        entries[s] = a ? *a : ArmamentRecord{};
    }
}

void WeaponInfoAddSkill_t::RebuildAndDropAlternate(const KVORDocument& doc)
{
    RebuildEntries(doc);
    DropAlternate();
}

void WeaponInfoAddSkill_t::AttachAlternate()
{
    if (upgradeTarget) {
        // An alternate already held is kept. If the pool is exhausted the pointer stays null,
        // which is why the getters test it as well as upgradeTarget.
        if (!alternate)
            alternate = takeAlternate();
    } else {
        DropAlternate();
    }
}

bool WeaponInfoAddSkill_t::IsSlotAvailable(const KVORDocument&, int slot) const
{
    if (IsSlotUsed(slot))
        return true;
    return upgradeTarget && alternate && alternate->IsSlotUsed(slot);
}

// Generates getters that read the copied entry and return 0 for an invalid slot number; the
// document parameter is unused.
#define ENTRY_FIELD(fn, field)                                                                               \
    int WeaponInfoAddSkill_t::fn(const KVORDocument&, int slot) const                                        \
    {                                                                                                        \
        return ValidSlot(slot) ? entries[slot].field : 0;                                                    \
    }
ENTRY_FIELD(GetSlotArmsValue1, armsValue1)
ENTRY_FIELD(GetSlotArmsValue2, armsValue2)
ENTRY_FIELD(GetSlotArmsFlags, flags)
ENTRY_FIELD(GetSlotArmsValue3, armsValue3)
ENTRY_FIELD(GetSlotArmsKind, kind)
ENTRY_FIELD(GetSlotArmsValue6, armsValue6)
ENTRY_FIELD(GetSlotArmsValue7, armsValue7)
#undef ENTRY_FIELD

int WeaponInfoAddSkill_t::GetSlotArmsValue5(const KVORDocument&, int slot) const
{
    if (IsSlotUsed(slot))
        return entries[slot].armsValue5;
    if (alternate && alternate->IsSlotUsed(slot))
        return alternate->entries[slot].armsValue5;
    return 0;
}

int WeaponInfoAddSkill_t::GetSlotAttack(const KVORDocument&, int slot, int code) const
{
    return (ValidSlot(slot) && code >= 0 && code < 9) ? entries[slot].attack[code] : 0;
}

int WeaponInfoAddSkill_t::GetSlotAttackAny(const KVORDocument& doc, int slot, int code) const
{
    // The record's own slot wins even when its attack is 0; the alternate is asked only about
    // slots unused here.
    if (IsSlotUsed(slot))
        return GetSlotAttack(doc, slot, code);
    if (upgradeTarget && alternate && alternate->IsSlotUsed(slot))
        return alternate->GetSlotAttack(doc, slot, code);
    return 0;
}

int WeaponInfoAddSkill_t::GetSlotArmsKindAny(const KVORDocument& doc, int slot) const
{
    if (IsSlotUsed(slot))
        return GetSlotArmsKind(doc, slot);
    if (upgradeTarget && alternate && alternate->IsSlotUsed(slot))
        return alternate->GetSlotArmsKind(doc, slot);
    return ARMS_KIND_NONE;
}

void ApplyResearchBonuses(WeaponInfo_t& w, const int bonus[5])
{
    auto add8 = [](uint8_t& v, int b) {
        int r = v + b;
        v = uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
    };
    for (ArmamentSetEntry& set : w.sets) {
        for (uint8_t& a : set.ammo)
            if (a)
                add8(a, bonus[0]);
        if (set.moveRange2)
            add8(set.moveRange2, bonus[1]);
        if (set.moveRange)
            add8(set.moveRange, bonus[1]);
        // The fuel bonus is a percentage, unlike the other bonuses, which are added: 200 with a
        // bonus of 25 becomes 250. Zero fuel stays 0 without a test, and -100 or less empties it.
        float fuel = float(set.fuel) * (1.0f + float(bonus[2]) / 100.0f);
        set.fuel = uint16_t(fuel < 0 ? 0 : (fuel > 65535.0f ? 65535 : int(fuel)));
        if (set.setValue)
            add8(set.setValue, bonus[4]);
    }
    for (uint16_t& r : w.layerRating)
        if (r) {
            int v = r + bonus[3];
            r = uint16_t(v < 0 ? 0 : v);
        }
}

} // namespace ov::model
