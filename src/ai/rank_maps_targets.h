// Ranking maps that pick a base for a troop: bases to bomb, bases where it
// can be served, bases ranked by their distance from the target side's
// capital, the hexes from which to watch a base, and where a carried troop
// can be set down. Also the small walks the scouts and watchers use: the
// side's own bases within a cost limit and the hexes reachable this turn
// that no friend of the same type watches.
#pragma once

#include "ai/rank_maps.h"
#include "model/weapon_info.h"

namespace ov::ai {

// Bases of the owner mask (bit 0 unowned, bit s + 1 side s) to bomb, nearest
// first. Entries: (column, row, route cost with a random share of the near
// radius, target hex packed as column + 65536 x row).
class KVORHexRangeBombTarget : public KVORHexRangeRankMap
{
public:
    KVORHexRangeBombTarget(KVORDocument& doc, int side, int troop, int radius, int ownerMask, int nearRadius,
                           const KVOROptimizeProc* map);

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    bool isTarget(int col, int row) const;
    int ownerMask_, near_;
    bool ground_;
};

// Bases that can serve the troop's weapon, cheapest first. With the
// best-only flag only the cheapest stays in the list.
class KVORHexRangeReplaceMap : public KVORHexRangeRankMap
{
public:
    KVORHexRangeReplaceMap(KVORDocument& doc, int side, int troop, int radius, const KVOROptimizeProc* map);
    void setEnterCheck() { enterCheck_ = 1; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int moveClass_;
    uint8_t enterCheck_ = 0;
};

// Reached bases of the chosen owner classes with a route from the target
// side's capital, farthest from that capital first: (column, row, capital
// distance, base).
class KVORRankMinBuildFromEnemyCapital : public KVORHexRangeRankMap
{
public:
    using KVORHexRangeRankMap::KVORHexRangeRankMap;
    // Unowned bases and bases of sides neither own nor friendly.
    void setTakeUnownedAndOthers() { unowned_ = others_ = 1; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    uint8_t unowned_ = 0, friendly_ = 0, own_ = 0, others_ = 0;
};

// Free stop hexes around a base from which to watch it, nearest to the
// target side's capital first (ground troops prefer cover on the way in).
class KVORHexRankCautionBuild : public KVORHexRangeRankMap
{
public:
    KVORHexRankCautionBuild(KVORDocument& doc, int side, int troop, int radius, int base, int exCol,
                            int exRow, const KVOROptimizeProc* map);
    // Runs around the base: radius 5 when it has an owner, else 3.
    int runAroundBase();

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int exCol_, exRow_, base_, capCol_ = -1, capRow_ = -1, layer_ = 3;
    std::vector<uint8_t> antiAir_;
    uint8_t enemyBaseNear_ = 0;
};

// Hexes where a carried troop can be set down on its way to the origin: the
// troop's own map is built from the origin within the radius, and a hex it
// reaches there that the given weapon may enter for the side is listed,
// cheapest first, as (column, row, route cost). The weapon is the one that
// has to stand on the hex: the carrier's, when it sets the troop down.
class KVORHexRangeRideTroopLandMap : public KVORHexRangeRankMap
{
public:
    KVORHexRangeRideTroopLandMap(KVORDocument& doc, int side, int troop, int originCol, int originRow,
                                 int radius, const ov::model::WeaponInfo_t* weapon);

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    const ov::model::WeaponInfo_t* weapon_;
};

// The side's own bases on stop hexes within the cost limit: (column, row, 0, base).
class KVORHexRangeListupMyBuild : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeListupMyBuild(KVORDocument& doc, const KVOROptimizeProc& map, int costLimit, int side)
        : KVORHexRangeProc(doc), map_(map), costLimit_(costLimit), side_(side)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int costLimit_, side_;
};

} // namespace ov::ai
