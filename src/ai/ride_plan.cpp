#include "ai/ride_plan.h"

namespace ov::ai {

RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap)
{
    RidePlan plan(doc, side, passenger, side, transport, base, passengerMap, transportMap);
    plan.run();
    return plan;
}

} // namespace ov::ai
