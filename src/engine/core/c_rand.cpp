// The generator of the C standard's portable example: next = next *
// 1103515245 + 12345, answering (next / 65536) % 32768. From seed 1 it gives
// 16838, 5758, 10113, ...
#include "engine/core/c_rand.h"

#include "host/base/log.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ov::core {
namespace {
thread_local uint32_t t_next = 1;
}

int CRand()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From seed 1 the state
    // becomes 1103527590, and 1103527590 / 65536 gives 16838.
    t_next = t_next * 1103515245u + 12345u;
    return int((t_next / 65536u) % 32768u);
}

void CSrand(unsigned seed)
{
    t_next = seed;
}

namespace {
struct FixedSeedSetting
{
    bool on = false;
    unsigned seed = 0;
};

FixedSeedSetting ReadFixedSeed()
{
    FixedSeedSetting s;
    const char* text = std::getenv("OSTREVAN_SEED");
    if (!text || !*text)
        return s;
    s.on = ParseFixedSeed(text, &s.seed);
    if (!s.on)
        OV_LOG_WARN("random", "OSTREVAN_SEED=%s is not a number from 0 to 4294967295; the clock seeds the random numbers",
                    text);
    return s;
}
} // namespace

bool ParseFixedSeed(const char* text, unsigned* seed)
{
    // Demanding a leading digit rejects the spaces and signs that strtoull itself accepts, such as
    // "-1".
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtoull reports overflow through errno and does not clear it on success, so an older ERANGE
    // would reject a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end || errno == ERANGE || v > 0xFFFFFFFFull)
        return false;
    if (seed)
        *seed = unsigned(v);
    return true;
}

bool FixedSeed(unsigned* seed)
{
    // The static is initialised on the first call, so later changes to the environment variable
    // have no effect.
    static const FixedSeedSetting setting = ReadFixedSeed();
    if (setting.on && seed)
        *seed = setting.seed;
    return setting.on;
}

void CSrandClock(unsigned clockSeed)
{
    unsigned fixed = 0;
    CSrand(FixedSeed(&fixed) ? fixed : clockSeed);
}

} // namespace ov::core
