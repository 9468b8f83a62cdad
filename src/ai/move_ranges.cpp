#include "ai/move_ranges.h"

#include "ai/land_sets.h"

#include "model/document_services.h"
#include "model/game_document.h"
#include "rules/capital_maps.h"
#include "rules/doc_adapter.h"
#include "rules/troop_queries.h"

namespace ov::ai {

using namespace ov::rules;

bool IsInStrategicArea(KVORDocument& doc, int col, int row)
{
    const auto& a = doc.services().strategicAnalysis;
    return !a || a->isInStrategicArea(col, row);
}

void KVORHexRangeMinMove::procHex(int col, int row)
{
    if (bestRing_ < 10000 && bestRing_ < ringNumber())
        stop();
    if (!map_.isStopHex(col, row) || (!ignoreZone_ && map_.isInEnemyZone(col, row)) ||
        map_.isMinedHex(col, row) || !IsInStrategicArea(doc_, col, row))
        return;
    if (safe_ && (map_.isUnderFire(col, row) || map_.getSafeRouteCost(col, row) < 0))
        return;
    int64_t c = map_.getRouteCost(col, row, -1);
    if (c < 0 || c > costLimit_)
        return;
    if (ringNumber() == bestRing_) {
        if (c < bestCost_)
            bestCol = col, bestRow = row, bestCost_ = c;
    } else if (ringNumber() < bestRing_) {
        bestCol = col, bestRow = row, bestCost_ = c, bestRing_ = ringNumber();
    }
}

void KVORHexRangeMinMoveArea::procHex(int col, int row)
{
    if (!map_.isStopHex(col, row) || (!ignoreZone_ && map_.isInEnemyZone(col, row)) ||
        map_.isMinedHex(col, row))
        return;
    if (safe_ && (map_.isUnderFire(col, row) || map_.getSafeRouteCost(col, row) < 0))
        return;
    if (avoidCoast_ && IsNextToFlaggedLand(doc_, col, row))
        return;
    int64_t c = safe_ ? map_.getSafeRouteCost(col, row) : map_.getRouteCost(col, row, -1);
    if (c < 0 || c > costLimit_ || c >= bestCost_)
        return;
    bestCol_ = col, bestRow_ = row, bestCost_ = c;
}

void KVORHexRangeMoveableAllPos::procHex(int col, int row)
{
    int64_t c = map_.getRouteCost(col, row, -1);
    if (c >= 0 && c <= costLimit_)
        list_.Add({int16_t(col), int16_t(row), 0, c});
}

void KVORHexRangeAround::procHex(int col, int row)
{
    int64_t c = map_.getRouteCost(col, row, -1);
    if (c < 0 || !map_.isStopHex(col, row) || map_.isInEnemyZone(col, row) || map_.isMinedHex(col, row) ||
        map_.isUnderFire(col, row) || map_.getSafeRouteCost(col, row) < 0)
        return;
    HexPositionEntry e{int16_t(col), int16_t(row), int32_t(c),
                       getCapitalRouteCost(doc_, capitalSide_, 1, col, row)};
    if (list_.IsEmpty() || e.value < list_.At(0).value ||
        (e.value == list_.At(0).value && e.key < list_.At(0).key))
        list_.Add(e);
}

void KVORHexRangeGuard::procHex(int col, int row)
{
    const int64_t first = first_.getRouteCost(col, row, -1);
    if (!second_.isStopHex(col, row) || first < 0)
        return;
    const int64_t distance = getCapitalRouteCost(doc_, targetSide_, 14, col, row);
    const int64_t second = second_.getRouteCost(col, row, -1);
    bool better = first < bestFirst_;
    if (first == bestFirst_) {
        if (distance >= 0 && distance < bestDistance_)
            better = true;
        else if ((distance < 0 || distance == bestDistance_) && second < bestSecond_)
            better = true;
    }
    if (better)
        bestCol_ = col, bestRow_ = row, bestFirst_ = first, bestDistance_ = distance, bestSecond_ = second;
}

} // namespace ov::ai
