// Where a transport can set a carried weapon down, and what the computer
// player knows of islands: the connected land regions of the strategic
// analysis, each with its base and troop counts and its access mask.
#pragma once

#include "ai/strategic_analysis.h"
#include "model/hex_record.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

namespace ov::model {
struct WeaponInfo_t;
}

namespace ov::ai {

using ov::model::HexPos;

// Access mask bits of an island.
inline constexpr int kIslandBeach = 0x04, kIslandPort = 0x08, kIslandAirfield = 0x10;

// The island (region) number of a hex, 0 for none.
int IslandOf(KVORDocument& doc, int col, int row);
// The record of an island (1-based); a zeroed one for none.
const RegionMap::Record& IslandRecord(KVORDocument& doc, int island);
// Hostile bases, unowned bases or hostile troops remain on the island.
bool IslandHasWork(KVORDocument& doc, int island);
// Hexes packed into a think-task value: row x 256 + column.
inline int PackHex(int col, int row)
{
    return row * 256 + col;
}
inline HexPos UnpackHex(int v)
{
    return {v & 255, (v >> 8) & 255};
}

// The least hex distance of a landing hex on the transport's own island:
// a sixth of the map's longer side, at least 10.
inline int MinLandingDistance(int width, int height)
{
    const int longest = (width > height ? width : height) / 6;
    return longest > 9 ? longest : 10;
}

// Landing hexes for a carried weapon: reached on the map, in the movement
// area and enterable by the weapon, as (column, row, cost). The walk goes on
// to the next ring only while the current one has a reachable hex.
class KVORHexRangeTransportTarget : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeTransportTarget(KVORDocument& doc, int side, const ov::model::WeaponInfo_t& weapon,
                                const ov::rules::KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), side_(side), weapon_(weapon), map_(map)
    {
        ringStopMode_ = 1;
    }
    // Cheapest first.
    void sortByValue() { list_.Sort(ov::rules::HexPositionList::ValueAscending); }

protected:
    void procHex(int col, int row) override;

private:
    int side_;
    const ov::model::WeaponInfo_t& weapon_;
    const ov::rules::KVOROptimizeProc& map_;
};

// The first reachable hex of the walk; column -1 when there is none.
class KVORHexRangeMoveablePos : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeMoveablePos(KVORDocument& doc, const ov::rules::KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), map_(map)
    {
    }
    HexPos result() const { return result_; }

protected:
    void procHex(int col, int row) override;

private:
    const ov::rules::KVOROptimizeProc& map_;
    HexPos result_{-1, -1};
};

// A random reachable hex that is not mined; column -1 when there is none.
class KVORHexRangeRandomMoveArea2 : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeRandomMoveArea2(KVORDocument& doc, const ov::rules::KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), map_(map)
    {
    }
    HexPos result() const { return result_; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    const ov::rules::KVOROptimizeProc& map_;
    HexPos result_{-1, 0};
};

// A random one of the reachable hexes nearest (by the capital route cost of
// the side for the movement kind) to that side's capital; column -1 when
// none is reachable.
class KVORHexRangeMinEnemyCaptial_MoveArea : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeMinEnemyCaptial_MoveArea(KVORDocument& doc, int capitalSide, int kind,
                                         const ov::rules::KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), map_(map), capitalSide_(capitalSide), kind_(kind)
    {
    }
    HexPos result() const { return result_; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    uint32_t best_ = 0xFFFFFFFFu;
    const ov::rules::KVOROptimizeProc& map_;
    int capitalSide_, kind_;
    HexPos result_{-1, 0};
};

} // namespace ov::ai
