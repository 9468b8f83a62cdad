/*
 * Tests the hexes of a ring walk against a troop's optimisation map and keeps either the best hex
 * or a list of candidates. A negative route cost means the hex can't be reached, so it is ruled
 * out before costs are compared. In the Uncovered family the constructor derives layer, move range
 * and target side from the troop, procHex asks the virtual covered whether a hex is already
 * served, and endRange sorts what is left by distance to the target's capital. The guard walk
 * weighs two maps against each other.
 */
#include "ai/move_ranges.h"

#include "ai/land_sets.h"

#include "model/document_services.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

bool IsInStrategicArea(KVORDocument& doc, int col, int row)
{
    const auto& a = doc.services().strategicAnalysis;
    return !a || a->isInStrategicArea(col, row);
}

void KVORHexRangeMinMove::procHex(int col, int row)
{
    // Rings are walked outward, so the first hex beyond the best ring ends the search. The rest of
    // this call still runs, but the ring comparison below then matches neither branch.
    if (bestRing_ < 10000 && bestRing_ < ringNumber())
        stop();
    // ignoreZone_ lifts only the enemy zone test; mines and the strategic area still exclude the
    // hex.
    if (!map_.isStopHex(col, row) || (!ignoreZone_ && map_.isInEnemyZone(col, row)) ||
        map_.isMinedHex(col, row) || !IsInStrategicArea(doc_, col, row))
        return;
    if (safe_ && (map_.isUnderFire(col, row) || map_.getSafeRouteCost(col, row) < 0))
        return;
    // Safe mode only filters here: the cost compared is that of the ordinary route, whereas
    // KVORHexRangeMinMoveArea compares the safe route's cost.
    int64_t c = map_.getRouteCost(col, row, -1);
    if (c < 0 || c > costLimit_)
        return;
    // Ring comes before cost. Costs 40, 25, 25 in the same ring leave the first 25; the very first
    // hit is taken without a look at bestCost_.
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
    // No ring counts here, so the whole range is walked. bestCost_ starts at 10000, which means a
    // cost of 10000 or more is not chosen even under a higher limit.
    if (c < 0 || c > costLimit_ || c >= bestCost_)
        return;
    bestCol_ = col, bestRow_ = row, bestCost_ = c;
}

void KVORHexRangeMoveableAllPos::procHex(int col, int row)
{
    int64_t c = map_.getRouteCost(col, row, -1);
    // Stop hexes, zones and mines are not tested, so the list can hold hexes the troop may only
    // pass through.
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
    // The yardstick is entry 0, not the best so far: after a first cost of 12, both 8 and then 10
    // are added. At equal cost the shorter capital distance decides.
    if (list_.IsEmpty() || e.value < list_.At(0).value ||
        (e.value == list_.At(0).value && e.key < list_.At(0).key))
        list_.Add(e);
}

KVORHexRangeOptimizeMoveNowTurn_Uncovered::KVORHexRangeOptimizeMoveNowTurn_Uncovered(
    KVORDocument& doc, const KVOROptimizeProc& map, int side, int troop)
    : KVORHexRangeProc(doc), map_(map), side_(side)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    kind_ = w ? MoveKind(*w) : 9;
    layer_ = w ? w->GetLayer() : 3;
    moveRange_ = Troop(doc, side, troop).GetMoveRange(doc);
    target_ = SideTargetSide(doc, side);
}

void KVORHexRangeOptimizeMoveNowTurn_Uncovered::procHex(int col, int row)
{
    int64_t c = map_.getRouteCost(col, row, -1);
    // covered comes last because it can start a ring walk of its own for every hex that gets this
    // far.
    if (c < 0 || c > moveRange_ || isHexLayerOccupied(doc_, col, row, layer_) != 0 || covered(col, row))
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(getCapitalRouteCost(doc_, target_, kind_, col, row)), 0});
}

int KVORHexRangeOptimizeMoveNowTurn_Uncovered::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

KVORHexRangeOptimizeMoveNowTurn_Intercept::KVORHexRangeOptimizeMoveNowTurn_Intercept(
    KVORDocument& doc, const KVOROptimizeProc& map, int side, int troop)
    : KVORHexRangeOptimizeMoveNowTurn_Uncovered(doc, map, side, troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    int best = -1;
    // The longest range wins and the lowest layer on ties: ranges 0, 3, 5, 5, 0, 0 give layer 2
    // and radius 5.
    for (int l = 0; l < 6 && w; ++l)
        if (InterceptRange(*w, l) > best)
            best = InterceptRange(*w, l), interceptLayer_ = l;
    // Without a weapon best is still -1; radius 0 then makes covered answer false without a walk.
    radius_ = std::max(0, best);
}

bool KVORHexRangeOptimizeMoveNowTurn_Intercept::covered(int col, int row)
{
    if (radius_ <= 0)
        return false;
    KVORHexRangeCheckIntercept check(doc_, target_, interceptLayer_);
    check.run(col, row, radius_);
    return check.found();
}

KVORHexRangeOptimizeMoveNowTurn_PurposeLayer::KVORHexRangeOptimizeMoveNowTurn_PurposeLayer(
    KVORDocument& doc, const KVOROptimizeProc& map, int side, int troop)
    : KVORHexRangeOptimizeMoveNowTurn_Uncovered(doc, map, side, troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    unitType_ = w ? w->unitType : -1;
    sight_ = w ? w->GetMaxSightRange() : 0;
}

bool KVORHexRangeOptimizeMoveNowTurn_PurposeLayer::covered(int col, int row)
{
    KVORHexRangeCheckPurposeLayer check(doc_, side_, unitType_, layer_);
    check.run(col, row, sight_);
    return check.found();
}

void KVORHexRangeGuard::procHex(int col, int row)
{
    const int64_t first = first_.getRouteCost(col, row, -1);
    if (!second_.isStopHex(col, row) || first < 0)
        return;
    const int64_t distance = getCapitalRouteCost(doc_, targetSide_, 14, col, row);
    const int64_t second = second_.getRouteCost(col, row, -1);
    // The lower first cost wins outright. On a tie the shorter capital distance decides, and if
    // that is equal or negative, the second map's cost does: with first 5 and distance 20 on both
    // sides, a second cost of 7 beats 9.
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
