// Fuzz target: the platform's offset tables (a table of 32-bit offsets at the
// start of a file, its first word the table's own length) as the sound front's
// effect sets and the save-data service resolve them.
#include "platform/p_sound_front.h"
#include "platform/p_system.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ov::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* begin = bytes.data();
    const uint8_t* end = begin + bytes.size();

    const uint8_t* parts[260];
    const int n = PSystem::ResolveOffsetTable(begin, bytes.size(), parts, 260);
    for (int i = 0; i < n && i < 260; ++i)
        if (parts[i] && (parts[i] < begin || parts[i] > end))
            __builtin_trap();

    int count = 0;
    if (uint64_t* entries = PSystem::ResolveOffsetTable64(begin, bytes.size(), &count)) {
        for (int i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(entries[i]);
            if (p && (p < begin || p > end))
                __builtin_trap();
        }
        delete[] entries;
    }

    // An effect set handed over in memory: parsed, counted, freed.
    if (p_se_set_load(0, 1, bytes.data(), static_cast<long>(bytes.size()), 1) >= 0) {
        p_se_set_effect_count(0);
        p_se_set_free(0);
    }
    return 0;
}
