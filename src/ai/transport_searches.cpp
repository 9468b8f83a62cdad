/*
 * Answers island questions from the strategic analysis and picks hexes a transport can reach. Each
 * range walk hands its hexes to procHex, which tests them against the route map. Two of the
 * searches gather candidates in list_ and draw one at random in endRange, so their result is valid
 * only after the walk has ended.
 */
#include "ai/transport_searches.h"

#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

int IslandOf(KVORDocument& doc, int col, int row)
{
    return StrategicAnalysisOf(doc).getRegionMap().getRegion(col, row);
}

const RegionMap::Record& IslandRecord(KVORDocument& doc, int island)
{
    // Islands count from 1, records from 0: island 3 reads record 2.
    return StrategicAnalysisOf(doc).getRegionMap().getRegionRecord(island - 1);
}

bool IslandHasWork(KVORDocument& doc, int island)
{
    if (island <= 0)
        return false;
    const auto& r = IslandRecord(doc, island).bytes;
    return r[2] + r[3] + r[5] > 0;
}

void KVORHexRangeTransportTarget::procHex(int col, int row)
{
    const int64_t c = map_.getRouteCost(col, row, -1);
    if (c < 0)
        return;
    // Set before the landing tests, so a ring that is reachable but offers no landing hex still
    // lets the walk go on.
    ringHit_ = 1;
    if (!StrategicAnalysisOf(doc_).isInStrategicArea(col, row) ||
        !CanWeaponEnterHex(doc_, weapon_, col, row, SideOfCode(side_)))
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(c), 0});
}

namespace {

HexPos RandomEntry(KVORDocument& doc, const HexPositionList& list)
{
    if (list.IsEmpty())
        return {-1, 0};
    const auto& e = list.At(GetRandom(doc, 0, list.Count() - 1));
    return {e.col, e.row};
}

} // namespace

void KVORHexRangeMoveablePos::procHex(int col, int row)
{
    if (map_.getRouteCost(col, row, -1) != -1) {
        result_ = {col, row};
        stop();
    }
}

void KVORHexRangeRandomMoveArea2::procHex(int col, int row)
{
    if (map_.getRouteCost(col, row, -1) >= 0 && HexMineMark(doc_, col, row) == 0)
        list_.Add({int16_t(col), int16_t(row), 0, 0});
}

int KVORHexRangeRandomMoveArea2::endRange()
{
    result_ = RandomEntry(doc_, list_);
    return list_.Count();
}

void KVORHexRangeMinEnemyCaptial_MoveArea::procHex(int col, int row)
{
    if (map_.getRouteCost(col, row, -1) < 0)
        return;
    // As unsigned, a cost of -1 equals the starting best_, so such hexes stay listed only until a
    // lower cost appears.
    const uint32_t d = uint32_t(getCapitalRouteCost(doc_, capitalSide_, kind_, col, row));
    if (d > best_)
        return;
    // Ties are kept: costs 9, 7, 7 leave both sevens for the draw.
    if (d < best_) {
        list_.Clear();
        best_ = d;
    }
    list_.Add({int16_t(col), int16_t(row), 0, 0});
}

int KVORHexRangeMinEnemyCaptial_MoveArea::endRange()
{
    result_ = RandomEntry(doc_, list_);
    return list_.Count();
}

} // namespace ov::ai
