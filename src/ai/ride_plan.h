// Rides: where a transport should set its passenger down near a base and
// where the passenger should board it, with the turns the whole trip takes.
#pragma once

#include "ai/think_pattern.h"
#include "rules/search/hex_range_proc.h"

namespace ov::ai {

// Turns for a route cost at a move range: (cost + range - 1) / range.
int64_t RideTurns(int64_t cost, int range);

// The meeting hex of two troops that both maps reach, fewest turns first,
// then the second troop's least cost. The get-off form looks for the hex
// where the first troop (the transport) sets the second down; the riding
// form for the hex where they meet to board.
class KVORHexRangeRideTroop : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeRideTroop(KVORDocument& doc, int side1, int troop1, int side2, int troop2,
                          const KVOROptimizeProc& map1, const KVOROptimizeProc& map2, bool riding);
    int bestCol = -1, bestRow = -1;
    int64_t bestTurns = 1000, bestCost = 10000;

protected:
    void procHex(int col, int row) override;

private:
    int side1_, troop1_, side2_, troop2_;
    const KVOROptimizeProc& map1_;
    const KVOROptimizeProc& map2_;
    bool riding_;
    int64_t bestKey_ = 10000;
};

// The ride plan of a passenger with a transport to a base: the get-off hex,
// the pickup hex (none when the passenger is aboard already), and the turns
// and cost of the trip (-1 when no pickup hex serves).
struct RidePlan
{
    int getOffCol = -1, getOffRow = -1, pickupCol = -1, pickupRow = -1;
    int64_t turns = -1, cost = -1;
};
// passengerMap and transportMap are the two troops' maps from their hexes.
RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap);

} // namespace ov::ai
