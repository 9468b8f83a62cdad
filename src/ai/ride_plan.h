// The ride plan of a passenger with a transport to a base, made in one call:
// the get-off hex, the pickup hex (none when the passenger is aboard
// already), and the turns and cost of the trip (-1 when no pickup hex serves).
// Also the get-off search on its own, for a transport looking for where to
// put its passenger down near a target.
#pragma once

#include "ai/ride_searches.h"
#include "ai/think_ops.h"

namespace ov::ai {

// passengerMap and transportMap are the two troops' maps from their hexes.
RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap);

// Where the passenger should get off the transport on its way to the target:
// the get-off search over the transport's map and a map of the passenger
// from the target (its fuel as limit, troops marked), run at the target
// within the passenger's fuel from the given ring; (-1, -1) none.
HexPos FindGetoffHex(KVORDocument& doc, int side, int transport, int passenger,
                     const KVOROptimizeProc& transportMap, HexPos target, int minRing);

} // namespace ov::ai
