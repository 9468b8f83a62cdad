/*
 * Gathers areas or hexes that meet scouting, base or strength conditions and puts them in order of
 * preference. In the area grid walks procHex filters and sets the ring as key, and endRange
 * shuffles equal keys. KVORAnalyzeAreaRange::run instead visits the hexes of one area and sets
 * weight_ before each procHex, which the subclasses read. The two searches for a place to stand
 * share IsFreeWatchHex. Shuffling draws from the document's random source, so it also advances the
 * draws that follow.
 */
#include "ai/range_analyses.h"

#include "ai/land_sets.h"
#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/threat_checks.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

namespace {

// The hex is of the land set asked for (set A before set B) and no own troop
// of the unit type (48: any check off) stands within the radius.
bool IsFreeWatchHex(KVORDocument& doc, int side, int col, int row, bool landA, bool landB, int unitType,
                    int radius)
{
    // With both flags on only set A is tested; set B counts only when landA is off.
    if (landA ? !IsLandTestA(doc, col, row) : (landB && !IsLandTestB(doc, col, row)))
        return false;
    if (unitType == 48)
        return true;
    KVORHexRangeCheckTypeWeapon check(doc, SideOfCode(side), unitType);
    check.run(col, row, radius);
    return !check.found();
}

} // namespace

void ShuffleEqualKeys(KVORDocument& doc, HexPositionList& list)
{
    const int n = list.Count();
    // Equal keys must be adjacent, as only neighbours form a run. For a run of 3 starting at 4,
    // the swaps stay within 4 to 6, so the order between different keys survives.
    for (int s = 0; s < n;) {
        int e = s + 1;
        while (e < n && list.At(e).key == list.At(s).key)
            ++e;
        const int run = e - s;
        if (run >= 2)
            for (int k = 0; k < run; ++k) {
                // A draw is used up even when b equals k, so a run of n entries takes n draws.
                const int b = GetRandom(doc, 0, run - 1);
                if (b != k)
                    list.Swap(s + k, s + b);
            }
        s = e;
    }
}

void KVORAnalyzeMapRangeScoutRate::procHex(int ac, int ar)
{
    const int level = a_.getScoutLevel(ac, ar, layer_);
    if (level < lowest_ || level > highest_)
        return;
    if (needLandB_ && a_.getLandBLevel(ac, ar) < 10)
        return;
    if (needLandA_ && a_.getLandALevel(ac, ar) < 10)
        return;
    // An area in ring 2 outside the box gets key 102 and sorts behind one in ring 5 inside it.
    const int key = ring_ + (a_.getDistanceLevel(ac, ar) >= 100 ? 100 : 0);
    list_.Add({int16_t(ac), int16_t(ar), int32_t(level), int64_t(key)});
}

int KVORAnalyzeMapRangeScoutRate::endRange()
{
    // The added 100 breaks the ring order of the walk, so sorting must come before the shuffle.
    list_.Sort(HexPositionList::KeyAscending);
    ShuffleEqualKeys(doc_, list_);
    return list_.Count();
}

void KVORAnalyzeMapRangeOccupyRate::procHex(int ac, int ar)
{
    const int level = a_.getBaseLevel(ac, ar);
    if (level >= lowest_ && level <= highest_)
        list_.Add({int16_t(ac), int16_t(ar), int32_t(level), int64_t(ring_)});
}

int KVORAnalyzeMapRangeOccupyRate::endRange()
{
    // No sort is needed: the walk goes ring by ring, so equal keys already stand together.
    ShuffleEqualKeys(doc_, list_);
    return list_.Count();
}

void KVORAnalyzeMapRangePowerRate::procHex(int ac, int ar)
{
    // The analysis answers 0 for a category without power table (6).
    const int hostile = a_.getPower(2, ac, ar, category_);
    const int own = a_.getCategoryPower(1, ac, ar, category_);
    // With hostile 30, own 60 is listed with value 30 and own 61 is not; own 10 gives -20.
    if (hostile > 0 && own <= 2 * hostile)
        list_.Add({int16_t(ac), int16_t(ar), int32_t(own - hostile), int64_t(ring_)});
}

int KVORAnalyzeMapRangePowerRate::endRange()
{
    ShuffleEqualKeys(doc_, list_);
    return list_.Count();
}

int KVORAnalyzeAreaRange::Weight(int r, int c)
{
    static constexpr int8_t kWeights[8][8] = {
        {5, 4, 3, 3, 3, 3, 4, 5}, {4, 3, 2, 2, 2, 3, 4, 5}, {4, 3, 2, 1, 1, 2, 3, 4},
        {3, 2, 1, 0, 1, 2, 3, 4}, {4, 3, 2, 1, 1, 2, 3, 4}, {4, 3, 2, 2, 2, 3, 4, 5},
        {5, 4, 3, 3, 3, 3, 4, 5}, {5, 4, 4, 4, 4, 4, 5, 6},
    };
    // Positions outside the block get 6, the largest weight in the table.
    if (r < 0 || r > 7 || c < 0 || c > 7)
        return 6;
    return kWeights[r][c];
}

int KVORAnalyzeAreaRange::run(int ac, int ar)
{
    list_.Clear();
    stop_ = 0;
    int c0, r0, c1, r1;
    a_.getAreaRect(ac, ar, c0, r0, c1, r1);
    // Centres an area smaller than 8 x 8 in the weight table: 4 columns start at 2 and use 2 to 5,
    // 5 columns start at 1.
    const int rowStart = (8 - (r1 - r0 + 1)) / 2, colStart = (8 - (c1 - c0 + 1)) / 2;
    for (int r = r0; r <= r1 && !stop_; ++r)
        for (int c = c0; c <= c1 && !stop_; ++c) {
            // The rectangle may reach past the map edge; procHex relies on getting only hexes
            // inside.
            if (!IsInsideMap(doc_, c, r))
                continue;
            weight_ = Weight(rowStart + r - r0, colStart + c - c0);
            procHex(c, r);
        }
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

void KVORAnalyzeAreaRangeBuild::procHex(int col, int row)
{
    const int b = HexBaseNo(doc_, col, row);
    if (b <= 0 || b > BaseCount(doc_))
        return;
    // owner1 is 0 for an unowned base, otherwise the side + 1. The own side is tested before
    // IsFriendly so that own_ alone decides for it.
    const int owner = Base(doc_, b - 1).owner1;
    const int own = SideOfCode(side_);
    bool take;
    if (owner == 0)
        take = unowned_;
    else if (owner - 1 == own)
        take = own_;
    else if (IsFriendly(doc_, own, owner - 1))
        take = friendly_;
    else
        take = others_;
    if (take)
        list_.Add({int16_t(col), int16_t(row), int32_t(weight_), int64_t(b)});
}

void KVORAnalyzeAreaRangeOptimizeMin::procHex(int col, int row)
{
    // The walk goes row by row, so weights fall and rise again within the
    // area: a heavier hex than the best is passed over (not the end of the
    // walk), and a lighter one starts the list afresh, so that only the
    // least weight with a reachable hex stays.
    const int64_t cost = map_.getRouteCost(col, row, -1);
    if (bestWeight_ < weight_)
        return;
    if (cost < 0 || weight_ < minWeight_)
        return;
    // Placed after the cheap rejections because it may walk the whole radius around the hex.
    if (!IsFreeWatchHex(doc_, side_, col, row, landA_, landB_, unitType_, radius_))
        return;
    if (weight_ < bestWeight_)
        list_.Clear();
    // Entries kept together share one weight, so the cost orders them: weight 2 and cost 35 give
    // 2035, ahead of 2060.
    list_.Add({int16_t(col), int16_t(row), int32_t(weight_ * 1000 + cost), 0});
    bestWeight_ = weight_;
}

void KVORHexRangeMinDisTarget::procHex(int col, int row)
{
    if (bestRing_ < 10000 && ring_ > bestRing_)
        stop();
    const int64_t cost = map_.getRouteCost(col, row, -1);
    if (cost < 0)
        return;
    if (map_.isMinedHex(col, row) ||
        !IsFreeWatchHex(doc_, side_, col, row, landA_, landB_, unitType_, watchRadius_))
        return;
    // Within the best ring a lower cost wins; otherwise only a nearer ring does. The first hit
    // always passes, since bestRing_ starts at 10000.
    if (ring_ == bestRing_ ? cost < bestCost_ : ring_ < bestRing_)
        bestRing_ = ring_, bestCost_ = cost, bestCol = col, bestRow = row;
}

} // namespace ov::ai
