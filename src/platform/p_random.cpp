/*
 * Forwards both calls to the shared generator and keeps no state of its own.
 */
#include "platform/p_random.h"

#include "engine/core/c_rand.h"
#include "host/kernel/kernel.h"

using namespace ov::core;

namespace ov::platform {

void p_srand_time()
{
    ov::core::CSrandClock(timeGetTime());
}

int p_rand()
{
    return ov::core::CRand();
}

}  // namespace ov::platform
