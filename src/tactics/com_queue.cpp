/*
 * Supplies the command rings' refusal log line, their sweeps over raw entries, and one shared
 * queue built on first use.
 */
#include "tactics/com_queue.h"

#include "app/app_log.h"

using namespace ov::app;

namespace ov::tactics {

void LogFullCommandQueue(uint32_t capacity)
{
    AppLog("command queue of %u entries is full: command refused", capacity);
}

// Cancelled entries stay in the ring with a null unit, so indexes and order hold and a later Pop
// can return one.
void GComQueue::CancelUnit(GOUnit* unit)
{
    stTCommand* e = Entries();
    for (uint32_t i = 0; e && i < Capacity(); ++i)
        if (e[i].unit == unit)
            e[i].unit = nullptr;
}

void GComQueue::ReservePointLists()
{
    stTCommand* e = Entries();
    for (uint32_t i = 0; e && i < Capacity(); ++i)
        e[i].points.reserve(8);
}

GComQueue& GetSideCommandQueue()
{
    static GComQueue queue;
    return queue;
}

}  // namespace ov::tactics
