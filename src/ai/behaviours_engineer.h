// Engineer, demolition and mine behaviours: an engineer lays a makeshift
// bridge across a river between regions (code 25), destroys an enemy base or
// bridge (32), repairs a damaged own base (33) and blows up a makeshift
// bridge that an enemy worth having stands on (39); an attacker bombs such a
// bridge (40); mine clearers clear a known mine beside them (35) or walk to
// one (36); an area weapon fires at a hex among known mines (37).
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// The hex packed as the special commands take it (column | row << 16).
inline int64_t PackSpecialHex(int col, int row)
{
    return int64_t(row) * 65536 + col;
}

// Code 25.
class KVORThinkTroop_BuildBridge : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // Is a bridge from the hex towards the far hex worth building?
    bool isBridgeUseful(int col, int row, int farCol, int farRow);
};

// Code 32.
class KVORThinkTroop_Destroy : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;

private:
    // The base (index + 1) may be demolished by the side now.
    bool isDemolitionTarget(int basePlusOne);
};

// Code 33.
class KVORThinkTroop_Repair : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
};

// Code 39.
class KVORThinkTroop_JustDestroyMakeShiftBridge : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;

private:
    bool findStand(int limit, int mode);
    int standCol_ = -1, standRow_ = -1, bridgeCol_ = -1, bridgeRow_ = -1;
};

// Code 40.
class KVORThinkTroop_JustBombMakeShiftBridge : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;

private:
    int bombSlot();
    int standCol_ = -1, standRow_ = -1, bridgeCol_ = -1, bridgeRow_ = -1;
};

// Code 35.
class KVORThinkTroop_JustDisposalMine : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;
};

// Code 36.
class KVORThinkTroop_DisposalMine : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // The cheapest neighbour of the mine to clear it from: one where the
    // troop may stay, else any; (-1, -1) when none is reached.
    HexPos pickStandHex(int mineCol, int mineRow);
};

// Code 37.
class KVORThinkTroop_JustAttackMine : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override;

private:
    // Runs the mine search with the area slots or the others; false when
    // the troop has no such slot in range of the ground.
    bool searchWith(bool areaSlots);
    int targetCol_ = -1, targetRow_ = -1, slot_ = -1;
};

} // namespace ov::ai
