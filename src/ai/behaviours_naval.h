// Ships against enemy coasts: the sea advance towards an enemy port or
// beach (14).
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

} // namespace ov::ai
