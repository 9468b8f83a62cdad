#include "platform/p_random.h"

#include "engine/core/c_rand.h"
#include "host/kernel/kernel.h"

namespace ov::platform {

void p_srand_time()
{
    ov::CSrand(timeGetTime());
}

int p_rand()
{
    return ov::CRand();
}

}  // namespace ov::platform
