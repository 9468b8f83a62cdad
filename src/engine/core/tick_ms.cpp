// GetTickMs (see tick_ms.h).
#include "engine/core/tick_ms.h"

#include <chrono>

namespace ov::core {

// The steady clock does not run backwards; the cast to 32 bits keeps the count modulo 2^32.
uint32_t GetTickMs()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

} // namespace ov::core
