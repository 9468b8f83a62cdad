// Ships against enemy coasts: the sea advance towards an enemy port or
// beach (14), and the sea invasion of an enemy base from a landing hex
// nearby (41). Also the transit of a troop with a faster travelling form to
// a forward base, where it fights in its combat form (23).
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// Code 14: task 13 towards a port or beach of a side at war, attacking on
// the way.
class KVORThinkTroop_InroadSea : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
};

// Code 41: task 33, a base to invade and the landing hex off it, where the
// ship stays at most four turns.
class KVORThinkTroop_NewInroadSea : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    bool isInvasionTarget(int base);

private:
    // A random one of the landing hexes as task 33; false when there is none.
    bool takeLanding(const HexPositionList& list, int base);
};

// Code 23: task 20, travelling to a hex by a forward own base, changing to
// the combat form there, firing from the spot, and changing back when it
// has nothing left to fire or has waited eight turns without a shot.
class KVORThinkTroop_Transit : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;

private:
    uint8_t changeBack_ = 0;
    int next_ = 120;
    AttackChoice attack_;
};

} // namespace ov::ai
