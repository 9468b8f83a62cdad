// Fuzz target: the result-point table reader and its lookups over arbitrary bytes.
#include "tactical_windows/result_scoring.h"

#include <cstddef>
#include <cstdint>

using namespace ov::tactical_windows;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto table = resultscore::ParseResultPoints(data, size);
    int sum = 0;
    for (const auto& r : table)
        sum += resultscore::PointsOf(table, r.key);
    const auto back = resultscore::WriteResultPoints(table);
    if (back.size() != table.size() * resultscore::kResultPointRecordSize || (size >= 38 && table.empty()))
        __builtin_trap();
    return sum < 0 ? 1 : 0;
}
