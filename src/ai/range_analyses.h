// Questions asked of the strategic areas: which areas around a centre area
// are poorly scouted, hold bases to take or are contested (ring walks over
// the area grid, nearest ring first, equal keys in random order so that
// several troops asking at once do not all pick the same area); which hexes
// of one area hold bases or are the cheapest place to stand (walks over the
// area's hexes, weighted by their distance from the area's middle); and the
// nearest hex from which a scout watches a base.
#pragma once

#include "ai/strategic_analysis.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

namespace ov::ai {

using ov::rules::HexPositionList;
using ov::rules::KVOROptimizeProc;

// Permutes every run of equal keys of a key-sorted list with draws from the
// document's random source.
void ShuffleEqualKeys(KVORDocument& doc, HexPositionList& list);

// Areas whose scout level in the layer lies within the limits (and, when
// asked, that hold enough land of set A or B): value the level, key the ring,
// + 100 for an area outside the box of the map's bases.
class KVORAnalyzeMapRangeScoutRate : public KVORAnalyzeMapRange
{
public:
    KVORAnalyzeMapRangeScoutRate(KVORDocument& doc, const KVORStrategicAnalysis& a, int lowest, int highest,
                                 int layer)
        : KVORAnalyzeMapRange(a), doc_(doc), lowest_(lowest), highest_(highest), layer_(layer)
    {
    }
    void setNeedLandB(bool on) { needLandB_ = on; }
    void setNeedLandA(bool on) { needLandA_ = on; }

protected:
    void procHex(int ac, int ar) override;
    int endRange() override;

private:
    KVORDocument& doc_;
    int lowest_, highest_, layer_;
    uint8_t needLandB_ = 0, needLandA_ = 0;
};

// Areas whose base level lies within the limits; key the ring.
class KVORAnalyzeMapRangeOccupyRate : public KVORAnalyzeMapRange
{
public:
    KVORAnalyzeMapRangeOccupyRate(KVORDocument& doc, const KVORStrategicAnalysis& a, int lowest, int highest)
        : KVORAnalyzeMapRange(a), doc_(doc), lowest_(lowest), highest_(highest)
    {
    }

protected:
    void procHex(int ac, int ar) override;
    int endRange() override;

private:
    KVORDocument& doc_;
    int lowest_, highest_;
};

// Areas where other sides stand with strength of the power category's layer
// and the side's own strength of that category is at most twice theirs:
// value own - hostile, key the ring. Category 6 has no power table and reads
// 0 hostile power, so it lists no area.
class KVORAnalyzeMapRangePowerRate : public KVORAnalyzeMapRange
{
public:
    KVORAnalyzeMapRangePowerRate(KVORDocument& doc, const KVORStrategicAnalysis& a, int category)
        : KVORAnalyzeMapRange(a), doc_(doc), category_(category)
    {
    }

protected:
    void procHex(int ac, int ar) override;
    int endRange() override;

private:
    KVORDocument& doc_;
    int category_;
};

// Walk over the hexes of one area, row by row, with each hex's weight (its
// distance from the middle of the 8 x 8 block). Entries: value = the key of
// the analysis (sorted ascending, unsigned), key = its extra value.
class KVORAnalyzeAreaRange
{
public:
    KVORAnalyzeAreaRange(KVORDocument& doc, const KVORStrategicAnalysis& a) : doc_(doc), a_(a) {}
    virtual ~KVORAnalyzeAreaRange() = default;
    int run(int ac, int ar);
    HexPositionList& list() { return list_; }
    // The weight table entry (row, column) of the block.
    static int Weight(int r, int c);

protected:
    virtual void procHex(int col, int row) = 0;
    KVORDocument& doc_;
    const KVORStrategicAnalysis& a_;
    HexPositionList list_;
    int weight_ = 0;
    uint8_t stop_ = 0;
};

// The area's bases whose owner class is collected: value the weight, key the base number + 1.
class KVORAnalyzeAreaRangeBuild : public KVORAnalyzeAreaRange
{
public:
    KVORAnalyzeAreaRangeBuild(KVORDocument& doc, const KVORStrategicAnalysis& a, int side)
        : KVORAnalyzeAreaRange(doc, a), side_(side)
    {
    }
    void setCollect(bool unowned, bool others, bool own, bool friendly)
    {
        unowned_ = unowned, others_ = others, own_ = own, friendly_ = friendly;
    }

protected:
    void procHex(int col, int row) override;

private:
    int side_;
    uint8_t unowned_ = 0, others_ = 0, own_ = 0, friendly_ = 0;
};

// The area's reachable hexes of the smallest weight that has any, cheapest
// first (value weight x 1000 + route cost); optionally only land of set A or
// B and only where no own troop of a unit type stands within a radius.
class KVORAnalyzeAreaRangeOptimizeMin : public KVORAnalyzeAreaRange
{
public:
    KVORAnalyzeAreaRangeOptimizeMin(KVORDocument& doc, const KVORStrategicAnalysis& a, int side,
                                    const KVOROptimizeProc& map)
        : KVORAnalyzeAreaRange(doc, a), side_(side), map_(map)
    {
    }
    void setTypeCheck(int unitType, int radius) { unitType_ = unitType, radius_ = radius; }
    void setLandTestA(bool on) { landA_ = on; }
    void setLandTestB(bool on) { landB_ = on; }

protected:
    void procHex(int col, int row) override;

private:
    int side_;
    const KVOROptimizeProc& map_;
    int minWeight_ = 0, bestWeight_ = 100, unitType_ = 48, radius_ = 0;
    uint8_t landA_ = 0, landB_ = 0;
};

// The nearest reachable hex (by ring, then route cost) from which a scout
// watches the centre: not mined, of land set A or B when asked, and with no
// own troop of the unit type within the watch radius.
class KVORHexRangeMinDisTarget : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeMinDisTarget(KVORDocument& doc, int side, const KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), map_(map), side_(side)
    {
    }
    void setTypeCheck(int unitType, int radius) { unitType_ = unitType, watchRadius_ = radius; }
    void setLandTestA(bool on) { landA_ = on; }
    void setLandTestB(bool on) { landB_ = on; }
    int bestCol = -1, bestRow = -1;

protected:
    void procHex(int col, int row) override;

private:
    const KVOROptimizeProc& map_;
    int side_;
    int bestRing_ = 10000;
    int64_t bestCost_ = 10000;
    int unitType_ = 48, watchRadius_ = 0;
    uint8_t landA_ = 0, landB_ = 0;
};

} // namespace ov::ai
