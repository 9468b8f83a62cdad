// Behaviours of special weapons and services: an electronic-warfare troop
// jams the enemy aircraft that sees farthest (code 30), a supply troop stays
// by a troop waiting for it or drives to the own troop shortest of fuel
// (code 31), and an area weapon fires so that its blast hits an enemy troop
// (code 38).
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// Code 30.
class KVORThinkTroop_Jamming : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // The aircraft around the hex that sees farthest, not yet jammed by the
    // side and without a jammer of the side on it.
    bool pickJamTarget(int col, int row, int radius, int& sideCode, int& index);
};

// Code 31.
class KVORThinkTroop_SupplyTroop : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;

private:
    // The troop is short of fuel or of the supplies it carries for others.
    bool isInNeed(int index);
};

// Code 38.
class KVORThinkTroop_SpecialMegaAttack : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;

private:
    int pickSlot();
    bool mayFireAt(int enemySide, int enemyIndex, int validTroops);
    bool findFiringHex(int enemySide, int enemyIndex);
    int fireCol_ = -1, fireRow_ = -1, centreCol_ = -1, centreRow_ = -1, slot_ = -1;
};

// Another active troop of the side has the think task with this key (and
// this d, unless d is -1).
bool HasTroopWithTask(KVORDocument& doc, int side, int task, int key, int d = -1);
// An armament slot of kind 6 or 11 (supplies for others) that should hold
// something and is empty.
bool HasEmptySupplySlot(KVORDocument& doc, const TroopRecord& t);

} // namespace ov::ai
