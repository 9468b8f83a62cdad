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
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;
using ov::rules::KVORHexRangeOptimizeMoveNowTurn;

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

// Cheapest safe stop hex of the whole range.
class KVORHexRangeMinMoveArea : public KVORHexRangeProc
{
public:
    KVORHexRangeMinMoveArea(KVORDocument& doc, const KVOROptimizeProc& map) : KVORHexRangeProc(doc), map_(map)
    {
    }
    void setIgnoreZone(bool on) { ignoreZone_ = on; }
    void setCostLimit(int v) { costLimit_ = v; }
    void setSafeMode(bool on) { safe_ = on; }
    void setAvoidCoast(bool on) { avoidCoast_ = on; }
    bool getBestHex(int& col, int& row) const
    {
        col = bestCol_, row = bestRow_;
        return bestCol_ >= 0;
    }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int bestCol_ = -1, bestRow_ = -1;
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

} // namespace ov::ai
