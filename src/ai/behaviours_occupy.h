// The occupation behaviours of the think table: the occupier that picks its
// own base (code 2), the one that follows the side's base assignment (code
// 3) and the one that takes a base in reach this turn (code 24). Also the
// shared tests they read: turns to reach a hex, whether a base may be taken
// by the side, and which own troops already aim at a base.
#pragma once

#include "ai/think_pattern.h"
#include "rules/search/hex_range_proc.h"

namespace ov::ai {

// Turns to cover a route cost at the given movement range, as the think
// table counts them: 999 at range 0; an unreachable hex (cost -1) gives 0,
// or -1 at range 1.
int TurnsToReach(int64_t cost, int moveRange);
// The base (index + 1; 0 none passes) may be taken by the side.
bool IsOccupationTarget(KVORDocument& doc, int basePlusOne, int side, bool treaty);
// The side's census asked for this troop: another active own troop has
// think task 3 for the base (index + 1).
bool IsBaseTargetedByOccupier(KVORDocument& doc, int side, int troop, int basePlusOne);
// The side's census asked for this troop: an active own troop of task 5
// paired with it that carries it or has cargo room for it; -1 none.
int FindAssignedTransport(KVORDocument& doc, int side, int troop);
// The troop's weapon may occupy and it has fuel left.
bool MayOccupy(KVORDocument& doc, int side, int troop);

// The hex carries a map objective (its map record's flag byte).
bool IsObjectiveHex(KVORDocument& doc, int col, int row);

// Bases to occupy within the reach, best first: (column, row, score, base).
// The score: the land's occupation worth, 400 for a second worth, 100 per
// occupant slot and per ground sight value, and 1000 for an objective within
// five times the occupier's reach.
class KVORHexRangeOccupationMap : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeOccupationMap(KVORDocument& doc, int side, const KVOROptimizeProc& map);
    // The occupier's reach: 1 for a troop that drops from the air, else its move range.
    void setReach(int reach) { reach_ = reach; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    const KVOROptimizeProc& map_;
    int side_, reach_ = 0;
};

// Code 2.
class KVORThinkTroop_Occupy : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // Task 3 becomes task 4 when the assigned transport gets there in
    // strictly fewer turns; true when it switched.
    bool switchToTransport();

protected:
    // Turns of the transporter to the hex over its own temporary map; -2 none.
    int transportTurns(int transporter, int col, int row);
    // No base within the near reach: the nearest areas with bases to take,
    // the fewest turns first; true when a plan was written.
    bool searchFarTarget(int transporter, const KVOROptimizeProc* trMap);
};

// Code 3.
class KVORThinkTroop_NewOccupy : public KVORThinkTroop_Occupy
{
public:
    using KVORThinkTroop_Occupy::KVORThinkTroop_Occupy;
    bool tryInPlace() override;
    bool searchPlan() override { return false; }
    void carryOut() override;

private:
    bool bringTransporter(int transporter, HexPos hex, MapSlot& map);
    // moveToward, with the troop's maps rebuilt first when it has left the
    // start hex (carried along by its transporter).
    void moveFrom(HexPos start, HexPos goal, int mode, int64_t a, int64_t b);
};

// Code 24.
class KVORThinkTroop_JustOccupy : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool canAct() override;
    bool searchPlan() override;
    void carryOut() override;

private:
    int col_ = -1, row_ = -1;
};

} // namespace ov::ai
