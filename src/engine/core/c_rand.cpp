// The generator of the C standard's portable example: next = next *
// 1103515245 + 12345, answering (next / 65536) % 32768. From seed 1 it gives
// 16838, 5758, 10113, ...
#include "engine/core/c_rand.h"

#include <cstdint>

namespace ov::core {
namespace {
thread_local uint32_t t_next = 1;
}

int CRand()
{
    t_next = t_next * 1103515245u + 12345u;
    return int((t_next / 65536u) % 32768u);
}

void CSrand(unsigned seed)
{
    t_next = seed;
}

} // namespace ov::core
