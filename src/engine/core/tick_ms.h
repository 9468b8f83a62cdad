// The system's millisecond counter (wraps after about 49 days): what the
// turn-start banner times itself with and the map command thread measures
// its slices by. Compare readings by their unsigned difference.
#pragma once

#include <cstdint>

namespace ov::core {

uint32_t GetTickMs();

} // namespace ov::core
