// Fighting and watching behaviours of the think table: the battle line
// (code 6) holds contested areas, the bomber (code 11) strikes enemy bases,
// the watcher (code 12) posts near a base for a few turns, and the radar
// vehicle (code 22) posts at an own base and raises its radar there.
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// The area (hex / 8) of the think key packed as row x 256 + column.
inline int PackArea(int ac, int ar)
{
    return ar * 256 + ac;
}

// Contested: hostile power of the category's layer above 0 and at least half
// the side's own power of the category.
bool IsAreaContested(int hostile, int own);
// Watch length in turns and most watchers per base, by think parameter.
int WatchLength(int param);
int WatchLimit(int param);
// Bombing is grounded by the weather: every weapon in bad weather, in weather
// 1 only weapons of kind group 0.
bool IsBombingGrounded(int weather, int kindGroup);

// Code 6.
class KVORThinkTroop_BattleLine : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
};

// Code 11.
class KVORThinkTroop_Bomb : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;

private:
    int bombSlot();
    int reachFactor_ = 2;
};

// Code 12.
class KVORThinkTroop_CautionBuild : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
};

// Code 22.
class KVORThinkTroop_UntiAirRader : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    bool retreats() const { return retreat_ != 0; }

private:
    // An own raised radar already watches within the alternate form's sight of the hex.
    bool isPostTaken(int col, int row);
    uint8_t retreat_ = 0;
};

} // namespace ov::ai
