// Ring walks that plan work on makeshift bridges: where an engineer should
// lay a bridge across water so that it lands on other ground, which bridge or
// bridge-head base of an enemy can go without cutting the side's own ground,
// and which makeshift bridges are worth destroying because an enemy stands
// on them or because they end in the open.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <cstdint>
#include <vector>

namespace ov::ai {

using ov::model::KVORDocument;
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;

// Land numbers of the bridge terrain.
inline constexpr int LAND_MAKESHIFT_BRIDGE = 53;
inline constexpr int LAND_BRIDGE_BASE = 49;
inline constexpr int LAND_CLOSED_CROSSING = 47;

// Bridge sites from the hexes the engineer reaches. Entry: the hex to build
// from; value the first bridge hex and the second hex (the next bridge hex of
// a chain, or the landing), one byte each, lowest first; key the length class
// (0 or 1 for one hex, the chain length for longer bridges).
class KVORHexRangeBuildBridge : public KVORHexRangeProc
{
public:
    KVORHexRangeBuildBridge(KVORDocument& doc, int side, int troop, const KVOROptimizeProc& first, int region,
                            const KVOROptimizeProc& second);
    int bestCost() const { return bestCost_; }

    // Packs two hexes as the entries' value.
    static int32_t PackPair(int c1, int r1, int c2, int r2)
    {
        return int32_t(uint32_t(c1 & 0xFF) | uint32_t(r1 & 0xFF) << 8 | uint32_t(c2 & 0xFF) << 16 |
                       uint32_t(r2 & 0xFF) << 24);
    }

protected:
    void beginRange() override;
    void procHex(int col, int row) override;
    int endRange() override;

private:
    // Whether the land takes a bridge at all (its flag 0x20), asked once per land.
    bool landTakesBridge(int land);
    bool acceptsBridgeHex(int col, int row);
    bool tryLanding(int col, int row, int fromCol, int fromRow, bool entries, int64_t limit, bool& landfall);
    int searchChain(int col, int row, int depth, int fromCol, int fromRow, int64_t limit);
    void addSite(int fromCol, int fromRow, int32_t value, int key);
    int crossingMask(int col, int row, bool closedLand) const;

    const KVOROptimizeProc& first_;
    const KVOROptimizeProc& second_;
    int region_;
    int bestCost_ = 1000;
    int width_, height_;
    // Per hex the least chain depth met in the current chain search (255
    // none), and the hexes it set.
    std::vector<uint8_t> searched_;
    std::vector<uint32_t> searchedHexes_;
    // Per hex whether a bridge may be laid there (acceptsBridgeHex): -1 not asked yet.
    std::vector<int8_t> accepts_;
    // Per hex whether a neighbour's land takes a bridge: a site can only lie
    // next to one. Worked out with accepts_'s refusals by land at the first walk.
    std::vector<uint8_t> nearBridgeLand_;
    std::vector<int8_t> landTakes_;
    int side_, troop_;
    int dir_ = 0;
};

// Enemy bridges and bridge-head bases whose loss leaves every neighbour of
// the side's region still joined to it; the attack hex with its cost, the
// bridge packed as column + 65536 x row in the key.
class KVORHexRangeDestroyBridgeDefensive : public KVORHexRangeProc
{
public:
    KVORHexRangeDestroyBridgeDefensive(KVORDocument& doc, int side, const KVOROptimizeProc& map,
                                       int costLimit)
        : KVORHexRangeProc(doc), side_(side), map_(map), costLimit_(costLimit)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int side_;
    const KVOROptimizeProc& map_;
    int costLimit_;
};

// Makeshift bridges of at most the durability limit: in mode 0 those carrying
// an enemy ground troop worth 800 or more (its worth as value), otherwise
// once per end that opens onto nothing.
class KVORHexRangeDestroyMakeShiftBridge : public KVORHexRangeProc
{
public:
    KVORHexRangeDestroyMakeShiftBridge(KVORDocument& doc, int side, int durabilityLimit, int mode)
        : KVORHexRangeProc(doc), side_(side), limit_(durabilityLimit), mode_(mode)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int side_, limit_, mode_;
};

// The crossing mask of a hex: a makeshift bridge's or bridge base's open
// directions (bit d towards direction d), 255 for any other hex.
int HexCrossingMask(KVORDocument& doc, int col, int row);

} // namespace ov::ai
