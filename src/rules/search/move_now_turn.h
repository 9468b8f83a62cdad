// The nearest ring around a hex that holds free hexes a troop reaches this
// turn on its optimisation map: those hexes, cheapest first.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

namespace ov::rules {

class KVORHexRangeOptimizeMoveNowTurn : public KVORHexRangeProc
{
public:
    KVORHexRangeOptimizeMoveNowTurn(KVORDocument& doc, const KVOROptimizeProc& map, int moveRange)
        : KVORHexRangeProc(doc), nextRing_(moveRange + 1), moveRange_(moveRange), map_(map)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int nextRing_, moveRange_;
    const KVOROptimizeProc& map_;
};

} // namespace ov::rules
