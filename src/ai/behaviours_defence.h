// Behaviours that keep troops at home: the capital defender (code 42) takes
// a stop hex near its capital, and a troop stationed in a base (code 43)
// leaves it for a random stop hex.
#pragma once

#include "ai/think_pattern.h"
#include "rules/search/hex_range_proc.h"

namespace ov::ai {

// The stop hex nearest to the centre where the troop may stand: free in its
// layer (or holding only this troop) and not mined; equal distances go to
// the lower route cost.
class KVORHexRangeMinMoveTarget : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeMinMoveTarget(KVORDocument& doc, const KVOROptimizeProc& map, int side, int troop);
    int bestCol = -1, bestRow = -1;

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int side_, troop_, layer_ = 3, bestDistance_ = 10000;
    int64_t bestCost_ = 10000;
};

// The innermost ring a capital defender may stand on, from the rules: 1,
// or 2 while options 1 and 18 keep troops off the capital's neighbours (1
// again once option 6's production limit is reached); 0 with option 28.
int CapitalDefenceMinRing(KVORDocument& doc, int side);

// Code 42.
class KVORThinkTroop_DefenseCapital : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    void carryOut() override;
};

// Code 43.
class KVORThinkTroop_ContainsOut : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override { return troop().IsInBase(); }
    void carryOut() override;
};

} // namespace ov::ai

namespace ov::ai {

// The base hex needs no defender: own power above 9 and at least twice the
// hostile power of its area.
bool IsSafeBasePower(int own, int hostile);
// The most defenders of one power category per base, by think parameter.
int BaseDefenderLimit(int param);

// Own bases the troop reaches that may produce for its move class (any base
// of land 41), nearest first: (column, row, route cost, base).
class KVORHexRangeBaseDefensePointMap : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeBaseDefensePointMap(KVORDocument& doc, const KVOROptimizeProc& map, int side, int moveClass)
        : KVORHexRangeProc(doc), map_(map), side_(side), moveClass_(moveClass)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    const KVOROptimizeProc& map_;
    int side_, moveClass_;
};

// Code 9.
class KVORThinkTroop_BaseDefense : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // A free hex without base around the base, toward a side at war; (-1, -1) none.
    HexPos findDefencePoint(int base, int moveKind);
};

} // namespace ov::ai
