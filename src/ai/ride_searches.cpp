/*
 * Chooses hexes for drops, for getting off and for boarding by comparing route costs from prepared
 * maps. The two ride searches share a base class: their procHex computes turns and cost for a hex,
 * and offer() keeps the best so far, to be read after the walk. The drop search instead lists its
 * hexes and shuffles them.
 */
#include "ai/ride_searches.h"

#include "ai/strategic_analysis.h"
#include "rules/framework/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

// Rounds up: cost 7 at range 3 gives (7 + 2) / 3 = 3 turns.
int64_t RideTurns(int64_t cost, int moveRange)
{
    // A troop that cannot move takes no turns to count here (and no division by zero).
    return moveRange > 0 ? (cost + int64_t(moveRange) - 1) / int64_t(moveRange) : 0;
}

void KVORHexRangeAirborneTarget::procHex(int col, int row)
{
    const int64_t c = map_.getRouteCost(col, row, -1);
    // Unlike a plain reach test, a cost equal to the limit is already too much.
    if (c < 0 || c >= costLimit_ || !HexHasLandFlag10(doc_, col, row))
        return;
    if (StrategicAnalysisOf(doc_).getRegionMap().getRegion(col, row) != region_)
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(c), 0});
}

int KVORHexRangeAirborneTarget::endRange()
{
    shuffleAll();
    return list_.Count();
}

KVORHexRangeRideTroop::KVORHexRangeRideTroop(KVORDocument& doc, int side1, int troop1, int side2, int troop2,
                                             const KVOROptimizeProc& map1, const KVOROptimizeProc& map2)
    : KVORHexRangeProc(doc), side1_(side1), troop1_(troop1), side2_(side2), troop2_(troop2), map1_(map1),
      map2_(map2)
{
    // A troop index out of range leaves the pointers null. firstCanEnter then fails on the missing
    // weapon and the search finds nothing.
    if (troop1 >= 0 && troop1 < TroopCount(doc, side1)) {
        t1_ = &Troop(doc, side1, troop1);
        w1_ = TroopWeapon(doc, side1, troop1);
    }
    if (troop2 >= 0 && troop2 < TroopCount(doc, side2)) {
        t2_ = &Troop(doc, side2, troop2);
        w2_ = TroopWeapon(doc, side2, troop2);
    }
}

int KVORHexRangeRideTroop::setRange(const TroopRecord* t, const WeaponInfo_t* w) const
{
    return (t && w) ? w->GetArmsParam0(t->armamentSet) : 0;
}

bool KVORHexRangeRideTroop::firstCanEnter(int col, int row) const
{
    return w1_ && w2_ && CanWeaponEnterHex(doc_, *w1_, col, row, SideOfCode(side1_));
}

void KVORHexRangeRideTroop::offer(int col, int row, int64_t turns, int64_t cost)
{
    // Both comparisons are strict, so the first of equal hexes stays.
    if (turns < bestTurns_ || (turns == bestTurns_ && cost < bestCost_)) {
        bestTurns_ = turns, bestCost_ = cost;
        bestCol_ = col, bestRow_ = row;
    }
}

void KVORHexRangeRideTroopGetoff::procHex(int col, int row)
{
    const int64_t a = map1_.getRouteCost(col, row, -1);
    const int64_t b = map2_.getRouteCost(col, row, -1);
    if (a < 0 || b < 0 || !firstCanEnter(col, row))
        return;
    const int m1 = setRange(t1_, w1_), m2 = setRange(t2_, w2_);
    // This writes the result directly, past offer(), so a later hex replaces an earlier one.
    if (m1 == 0) {
        bestTurns_ = 0, bestCost_ = 0;
        bestCol_ = col, bestRow_ = row;
        return;
    }
    if (m2 <= 0)
        return;
    const int64_t second = RideTurns(b, m2);
    // The second leg's first turn overlaps the first leg's last. Legs of 3 and 2 turns give 3 + 2
    // - 1 = 4.
    const int64_t turns = RideTurns(a, m1) + second - (second > 0 ? 1 : 0);
    // A hex where the first troop cannot stop is a poor place to change.
    offer(col, row, turns, map1_.isStopHex(col, row) ? b : b * 1000);
}

void KVORHexRangeRideTroopRiding::procHex(int col, int row)
{
    if (!map1_.isStopHex(col, row) || !map2_.isStopHex(col, row))
        return;
    const int64_t a = map1_.getRouteCost(col, row, -1);
    const int64_t b = map2_.getRouteCost(col, row, -1);
    if (a < 0 || b < 0 || !firstCanEnter(col, row))
        return;
    const int m1 = setRange(t1_, w1_), m2 = setRange(t2_, w2_);
    if (m1 <= 0 || m2 <= 0)
        return;
    // With the first troop already there and a second leg of 2 turns, the sum is 0 + 2 - 1 = 1, or
    // 2 if the first troop has acted.
    const int64_t turns = RideTurns(a, m1) + RideTurns(b, m2) - (a == 0 ? 1 : 0) + (t1_->HasActed() ? 1 : 0);
    offer(col, row, turns, b);
}

} // namespace ov::ai
