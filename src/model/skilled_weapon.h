// Skilled weapons: a troop fights with a copy of its weapon record that holds
// its own adjusted copies of the five slots' armaments (research, character
// skill, equipment, officer set). The rules ask it the same slot questions as
// a plain record. An upgrade form (the alternate) comes from a fixed pool.
#pragma once

#include "model/weapon_info.h"

#include <array>

namespace ov::model {

struct WeaponInfoAddSkill_t : WeaponInfo_t
{
    ArmamentRecord entries[kWeaponSlots] = {};
    WeaponInfoAddSkill_t* alternate = nullptr;
    uint8_t builtMark = 0;

    WeaponInfoAddSkill_t() = default;
    WeaponInfoAddSkill_t(const WeaponInfoAddSkill_t&) = default;
    WeaponInfoAddSkill_t& operator=(const WeaponInfoAddSkill_t&) = default;
    ~WeaponInfoAddSkill_t() override;

    // Copies the plain fields of a weapon record (entries, alternate and mark stay).
    void AssignBase(const WeaponInfo_t& w) { WeaponInfo_t::operator=(w); }

    bool IsSlotAvailable(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsValue1(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsValue2(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsValue5(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsFlags(const KVORDocument& doc, int slot) const override;
    int GetSlotAttack(const KVORDocument& doc, int slot, int code) const override;
    int GetSlotAttackAny(const KVORDocument& doc, int slot, int code) const override;
    int GetSlotArmsValue3(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsKind(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsKindAny(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsValue6(const KVORDocument& doc, int slot) const override;
    int GetSlotArmsValue7(const KVORDocument& doc, int slot) const override;

    // Copies each used slot's armament into its entry, zeroes the others.
    void RebuildEntries(const KVORDocument& doc);
    // RebuildEntries, then returns the alternate to the pool.
    void RebuildAndDropAlternate(const KVORDocument& doc);
    ArmamentRecord& GetEntry(int slot) { return entries[slot]; }
    const ArmamentRecord& GetEntryConst(int slot) const { return entries[slot]; }
    // With an upgrade target takes a pool record when none is attached; without, returns it.
    void AttachAlternate();
    WeaponInfoAddSkill_t* GetAlternate() { return alternate; }
    const WeaponInfoAddSkill_t* GetAlternateConst() const { return alternate; }
    void DropAlternate();
};

// The 512 alternate records; a record is free while its builtMark is 0.
WeaponInfoAddSkill_t* takeAlternate();
void releaseAlternate(WeaponInfoAddSkill_t* record);
void resetAlternatePool();

// The summed research bonuses of a weapon by kind (0 ammunition, 1 movement,
// 2 fuel percent, 3 layer rating, 4 set value), applied to a record.
void ApplyResearchBonuses(WeaponInfo_t& w, const int bonus[5]);

} // namespace ov::model
