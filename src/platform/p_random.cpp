#include "platform/p_random.h"

#include "host/kernel/kernel.h"

#include <cstdint>

namespace {

thread_local uint32_t t_randNext = 1;

} // namespace

void p_srand_time()
{
    t_randNext = timeGetTime();
}

int p_rand()
{
    t_randNext = t_randNext * 1103515245u + 12345u;
    return static_cast<int>((t_randNext / 65536u) % 32768u);
}
