// The range rule every data-file read shares: a length of 0 means "up to the
// end", and a range is served whole or not at all.
#pragma once

#include <cstdint>

namespace ov::core {

// Turns a length of 0 into size - offset; false when [offset, offset +
// length) does not lie inside `size` bytes.
inline bool ResolveDataRange(uint64_t size, uint64_t offset, uint64_t& length)
{
    if (offset > size)
        return false;
    if (length == 0)
        length = size - offset;
    return length <= size - offset;
}

} // namespace ov::core
