// Fuzz target: the LZ decoder on arbitrary streams. The first two bytes pick
// the output capacity, so short and exact outputs are both exercised; a
// stream that decodes must re-encode and decode to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/lz.h"
#include "host/base/le_bytes.h"

using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t capacity = size_t{ov::LoadU16(data)} * 4;
    data += 2;
    size -= 2;
    // An exact heap block, so the sanitizer sees any write past the capacity.
    std::vector<uint8_t> out(capacity);
    const int32_t n = LzDecode(data, size, out.data(), out.size());
    if (n <= 0)
        return 0;
    if (static_cast<size_t>(n) > capacity)
        std::abort();
    const auto window = static_cast<LzWindow>(data[0] % 3); // one window keeps runs quick
    const std::vector<uint8_t> again = LzEncode(out.data(), static_cast<size_t>(n), window);
    std::vector<uint8_t> back(static_cast<size_t>(n));
    if (LzDecode(again.data(), again.size(), back.data(), back.size()) != n ||
        std::memcmp(back.data(), out.data(), static_cast<size_t>(n)) != 0)
        std::abort();
    return 0;
}
