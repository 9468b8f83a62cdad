// The ride plan of a passenger with a transport to a base, made in one call:
// the get-off hex, the pickup hex (none when the passenger is aboard
// already), and the turns and cost of the trip (-1 when no pickup hex serves).
#pragma once

#include "ai/ride_searches.h"
#include "ai/think_ops.h"

namespace ov::ai {

// passengerMap and transportMap are the two troops' maps from their hexes.
RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap);

} // namespace ov::ai
