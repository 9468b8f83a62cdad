// Ring walks that pick where a troop moves: the nearest free hexes reachable
// this turn (the rules' search), the nearest safe stop hex, the cheapest safe stop hex of a
// range, every reachable hex, and the safe stop hexes around a troop. Each
// reads an optimisation map built for the troop.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/move_now_turn.h"
#include "rules/search/optimize_proc.h"

namespace ov::ai {

using ov::model::KVORDocument;
using ov::rules::HexPositionEntry;
using ov::rules::KVORHexRangeOptimizeMoveNowTurn;
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;

// The hex is in the strategic area of the side last analysed (the whole map
// when no analysis is installed).
bool IsInStrategicArea(KVORDocument& doc, int col, int row);

// Nearest safe stop hex inside the strategic area.
class KVORHexRangeMinMove : public KVORHexRangeProc
{
public:
    KVORHexRangeMinMove(KVORDocument& doc, const KVOROptimizeProc& map) : KVORHexRangeProc(doc), map_(map) {}
    void setIgnoreZone(bool on) { ignoreZone_ = on; }
    void setCostLimit(int v) { costLimit_ = v; }
    void setSafeMode(bool on) { safe_ = on; }
    int bestCol = -1, bestRow = -1;

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int bestRing_ = 10000;
    int64_t bestCost_ = 10000;
    bool ignoreZone_ = false;
    int costLimit_ = 10000;
    bool safe_ = false;
};

// A walk that keeps one best hex, (-1, -1) until one is found.
class KVORHexRangeBestHex : public KVORHexRangeProc
{
public:
    using KVORHexRangeProc::KVORHexRangeProc;
    bool getBestHex(int& col, int& row) const
    {
        col = bestCol_, row = bestRow_;
        return bestCol_ >= 0;
    }

protected:
    int bestCol_ = -1, bestRow_ = -1;
};

// Cheapest safe stop hex of the whole range.
class KVORHexRangeMinMoveArea : public KVORHexRangeBestHex
{
public:
    KVORHexRangeMinMoveArea(KVORDocument& doc, const KVOROptimizeProc& map)
        : KVORHexRangeBestHex(doc), map_(map)
    {
    }
    void setIgnoreZone(bool on) { ignoreZone_ = on; }
    void setCostLimit(int v) { costLimit_ = v; }
    void setSafeMode(bool on) { safe_ = on; }
    void setAvoidCoast(bool on) { avoidCoast_ = on; }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int64_t bestCost_ = 10000;
    bool ignoreZone_ = false;
    int costLimit_ = 10000;
    bool safe_ = false;
    bool avoidCoast_ = false;
};

// Every hex reachable within the cost limit, as (column, row, 0, cost).
class KVORHexRangeMoveableAllPos : public KVORHexRangeProc
{
public:
    KVORHexRangeMoveableAllPos(KVORDocument& doc, const KVOROptimizeProc& map, int costLimit = 65535)
        : KVORHexRangeProc(doc), map_(map), costLimit_(costLimit)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int costLimit_;
};

// Safe stop hexes around a troop, each better than the first one found.
class KVORHexRangeAround : public KVORHexRangeProc
{
public:
    KVORHexRangeAround(KVORDocument& doc, const KVOROptimizeProc& map, int capitalSide)
        : KVORHexRangeProc(doc), capitalSide_(capitalSide), map_(map)
    {
        setMinRing(1);
    }

protected:
    void procHex(int col, int row) override;

private:
    int capitalSide_;
    const KVOROptimizeProc& map_;
};

// Hexes reachable this turn, free in the weapon layer and not yet covered
// (the subclass's check around the hex finds nothing); nearest to the
// target side's capital first.
class KVORHexRangeOptimizeMoveNowTurn_Uncovered : public KVORHexRangeProc
{
public:
    KVORHexRangeOptimizeMoveNowTurn_Uncovered(KVORDocument& doc, const KVOROptimizeProc& map, int side,
                                              int troop);

protected:
    // Something around the hex already covers it.
    virtual bool covered(int col, int row) = 0;
    void procHex(int col, int row) override;
    int endRange() override;

    const KVOROptimizeProc& map_;
    int side_, kind_ = 9, layer_ = 3, moveRange_ = 0, target_ = 8;
};

// Positions that add interception cover against the target side.
class KVORHexRangeOptimizeMoveNowTurn_Intercept : public KVORHexRangeOptimizeMoveNowTurn_Uncovered
{
public:
    KVORHexRangeOptimizeMoveNowTurn_Intercept(KVORDocument& doc, const KVOROptimizeProc& map, int side,
                                              int troop);

protected:
    bool covered(int col, int row) override;

private:
    int interceptLayer_ = 0, radius_ = 0;
};

// Scouting positions: no friendly troop of the same unit type watches the
// weapon's layer within the troop's sight radius.
class KVORHexRangeOptimizeMoveNowTurn_PurposeLayer : public KVORHexRangeOptimizeMoveNowTurn_Uncovered
{
public:
    KVORHexRangeOptimizeMoveNowTurn_PurposeLayer(KVORDocument& doc, const KVOROptimizeProc& map, int side,
                                                 int troop);

protected:
    bool covered(int col, int row) override;

private:
    int unitType_ = -1, sight_ = 0;
};

// A guard position for an escort near the hex its escorted troop moves to:
// a stop hex of the escort's map (second) that the escorted troop's reach
// map (first) reaches; cheapest for the escorted troop first, then nearest
// the target side's capital, then cheapest for the escort.
class KVORHexRangeGuard : public KVORHexRangeBestHex
{
public:
    KVORHexRangeGuard(KVORDocument& doc, const KVOROptimizeProc& first, const KVOROptimizeProc& second,
                      int targetSide)
        : KVORHexRangeBestHex(doc), first_(first), second_(second), targetSide_(targetSide)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& first_;
    const KVOROptimizeProc& second_;
    int targetSide_;
    int64_t bestFirst_ = 10000, bestDistance_ = 10000, bestSecond_ = 10000;
};

} // namespace ov::ai
