// The behaviours of the think table built so far: attack (code 10), advance
// (code 13) and the deferred last move. Every other code answers "not
// finished" and touches nothing, so the next code of the row is tried.
#pragma once

#include "ai/think_pattern.h"
#include "ai/think_state.h"

#include <memory>

namespace ov::ai {

// Code 10: the best attack that the target search finds.
class KVORThinkTroop_Attack : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override { return searchAttackTarget(choice_); }
    void carryOut() override { attackTarget(choice_); }

private:
    AttackChoice choice_;
};

// Code 13: advance toward whatever the searches point to, the enemy capital
// in the end.
class KVORThinkTroop_Inroad : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool searchPlan() override;
    void carryOut() override { moveToward(goalCol_, goalRow_, mode_, 0, 0); }
    // Which source gave the goal (1-6, 0 none): for the tools and tests.
    int source() const { return source_; }

private:
    bool found_ = false;
    int goalCol_ = -1, goalRow_ = -1, mode_ = 1, source_ = 0;
};

// The final pass's replay of a move that found no hex, without deferral.
class KVORThinkTroop_LastMove : public KVORThinkTroopPattern
{
public:
    KVORThinkTroop_LastMove(KVORDocument& doc, int side, int troop, int param, const LastMoveRequest& r)
        : KVORThinkTroopPattern(doc, side, troop, param), request_(r)
    {
        rememberMove_ = 0;
    }
    bool needsMaps() const override { return true; }
    bool tryInPlace() override { return true; }
    void carryOut() override
    {
        moveToward(int(request_.col), int(request_.row), int(request_.mode), request_.a, request_.b);
    }

private:
    LastMoveRequest request_;
};

// The behaviour of a think code; codes not built yet get the base, which
// answers "not finished".
std::unique_ptr<KVORThinkTroopPattern> CreateBehaviour(int code, KVORDocument& doc, int side, int troop,
                                                       int param);
// The code is built (not a stand-in).
bool IsBehaviourBuilt(int code);

} // namespace ov::ai
