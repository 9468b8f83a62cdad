// Ranking maps: ring walks tied to one troop that score the hexes it can
// reach and leave them in order of preference. Here the common base, the
// anti-aircraft cover map, the bases to advance on and the approach toward
// the target side's capital.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <memory>
#include <vector>

namespace ov::ai {

using ov::model::KVORDocument;
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;

// Marks (1) every hex that some visible, unfriendly troop could fire on in the air.
void MarkAntiAirCover(KVORDocument& doc, int side, std::vector<uint8_t>& bytes);

class KVORHexRangeRankMap : public KVORHexRangeProc
{
public:
    // Builds its own map from the origin.
    KVORHexRangeRankMap(KVORDocument& doc, int side, int troop, int originCol, int originRow, int radius);
    // Borrows the map (or builds one when null); radius -1 is the troop's move range.
    KVORHexRangeRankMap(KVORDocument& doc, int side, int troop, int radius, const KVOROptimizeProc* map);
    int runFromTroop();
    const KVOROptimizeProc& map() const { return *map_; }

protected:
    int64_t capitalDistance(int col, int row) const;
    // The fields every ranking map derives from the troop.
    void setUp(int radius);
    // The troop's map within the radius, from the origin when one is given.
    void buildOwnMap(const ov::model::HexPos* origin);
    int side_, troop_, radius_, targetSide_, moveKind_;
    std::unique_ptr<KVOROptimizeProc> own_;
    const KVOROptimizeProc* map_;
};

// Bases to advance on: unowned ones, or with the enemy flag enemy-held ones.
class KVORHexRangeInroads : public KVORHexRangeRankMap
{
public:
    using KVORHexRangeRankMap::KVORHexRangeRankMap;
    void setEnemyBases() { enemyBases_ = 1; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int enemyBases_ = 0;
};

// Hexes ever nearer to the target side's capital, out of enemy zones.
class KVORHexRangeACNewC : public KVORHexRangeRankMap
{
public:
    KVORHexRangeACNewC(KVORDocument& doc, int side, int troop, int radius, const KVOROptimizeProc* map);

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    std::vector<uint8_t> antiAir_;
    uint32_t limit_ = 0xFFFFFFFFu;
};

} // namespace ov::ai
