// Reachable free hexes of the nearest ring.
#include "rules/search/move_now_turn.h"

#include "rules/framework/doc_adapter.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

// Once a ring has yielded a hex, only hexes of that ring are taken.
void KVORHexRangeOptimizeMoveNowTurn::procHex(int col, int row)
{
    if (nextRing_ < ringNumber())
        return;
    const int64_t cost = map_.getRouteCost(col, row, -1);
    if (cost < 0 || cost > moveRange_ || isHexLayerOccupied(doc_, col, row, map_.layer()) != 0)
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(cost), 0});
    nextRing_ = ringNumber();
}

int KVORHexRangeOptimizeMoveNowTurn::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

} // namespace ov::rules
