/*
 * Wraps the ride searches in single calls. MakeRidePlan runs a complete plan, while FindGetoffHex
 * builds the passenger's map outward from the target and then looks for the best hex that map
 * shares with the transport's.
 */
#include "ai/ride_plan.h"

#include "ai/think_pattern.h"
#include "rules/framework/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap)
{
    RidePlan plan(doc, side, passenger, side, transport, base, passengerMap, transportMap);
    plan.run();
    return plan;
}

HexPos FindGetoffHex(KVORDocument& doc, int side, int transport, int passenger,
                     const KVOROptimizeProc& transportMap, HexPos target, int minRing)
{
    const int fuel = Troop(doc, side, passenger).fuel;
    KVOROptimizeProc fromTarget(doc, side, passenger);
    fromTarget.setOrigin(target);
    fromTarget.setMoveLimit(fuel);
    fromTarget.setMarkTroops(true);
    fromTarget.buildMaps();
    NoteMapBuilt(fromTarget);
    // The transport goes in as the first troop, because the search checks hex entry for the first
    // one's weapon.
    KVORHexRangeRideTroopGetoff getoff(doc, side, transport, side, passenger, transportMap, fromTarget);
    getoff.setMinRing(minRing);
    getoff.run(target.col, target.row, fuel);
    if (!getoff.found())
        return {-1, -1};
    return {getoff.bestCol(), getoff.bestRow()};
}

} // namespace ov::ai
