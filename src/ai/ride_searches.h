// Ring walks that choose hexes for carried troops: where an airborne drop
// may land, where a passenger should get off its transport on the way to a
// target, and where the two should meet so that the passenger can board.
// Each reads optimisation maps built for the troops and, for the drop, the
// strategic analysis's region numbers.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <cstdint>

namespace ov::model {
struct TroopRecord;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::ai {

using ov::model::KVORDocument;
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;

// Turns to cover a route cost c at a movement range m: (c + m - 1) / m; 0
// when m is not above 0.
int64_t RideTurns(int64_t cost, int moveRange);

// Drop hexes: reached on the map below the cost limit, on land that takes
// drops, in the given region; (column, row, cost), in random order.
class KVORHexRangeAirborneTarget : public KVORHexRangeProc
{
public:
    // The side is not read: the region and the map already belong to it.
    KVORHexRangeAirborneTarget(KVORDocument& doc, int /*side*/, int costLimit, const KVOROptimizeProc& map,
                               int region)
        : KVORHexRangeProc(doc), costLimit_(costLimit), map_(map), region_(region)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int costLimit_;
    const KVOROptimizeProc& map_;
    int region_;
};

// The meeting hex of two troops, the first on its map, the second on its
// own: the base of the two searches below. The best hex needs the fewest
// turns and, among those, the lowest compared cost.
class KVORHexRangeRideTroop : public KVORHexRangeProc
{
public:
    KVORHexRangeRideTroop(KVORDocument& doc, int side1, int troop1, int side2, int troop2,
                          const KVOROptimizeProc& map1, const KVOROptimizeProc& map2);

    bool found() const { return bestCol_ >= 0; }
    int bestCol() const { return bestCol_; }
    int bestRow() const { return bestRow_; }
    int64_t bestTurns() const { return bestTurns_; }
    int64_t bestCost() const { return bestCost_; }

protected:
    // The movement range of a troop's current armament set.
    int setRange(const ov::model::TroopRecord* t, const ov::model::WeaponInfo_t* w) const;
    bool firstCanEnter(int col, int row) const;
    void offer(int col, int row, int64_t turns, int64_t cost);

    int side1_, troop1_, side2_, troop2_;
    const KVOROptimizeProc& map1_;
    const KVOROptimizeProc& map2_;
    int64_t bestTurns_ = 1000, bestCost_ = 10000;
    const ov::model::TroopRecord* t1_ = nullptr;
    const ov::model::TroopRecord* t2_ = nullptr;
    const ov::model::WeaponInfo_t* w1_ = nullptr;
    const ov::model::WeaponInfo_t* w2_ = nullptr;
    int bestCol_ = -1, bestRow_ = -1;
};

// Where the first troop's leg ends and the second troop's begins: both
// maps reach the hex and the first troop can enter it. A first troop that
// cannot move takes the last such hex at once; otherwise the turns of both
// legs count (one less when the second leg takes any), and a hex the first
// troop cannot stop on weighs the second cost a thousandfold.
class KVORHexRangeRideTroopGetoff : public KVORHexRangeRideTroop
{
public:
    using KVORHexRangeRideTroop::KVORHexRangeRideTroop;

protected:
    void procHex(int col, int row) override;
};

// Where the two troops meet to board: a stop hex of both maps that both
// reach and the first troop can enter, both able to move; the turns of both
// legs, one less when the first troop is there already, one more when it
// has acted this turn.
class KVORHexRangeRideTroopRiding : public KVORHexRangeRideTroop
{
public:
    using KVORHexRangeRideTroop::KVORHexRangeRideTroop;

protected:
    void procHex(int col, int row) override;
};

} // namespace ov::ai
