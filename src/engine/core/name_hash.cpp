// CRC-32 name keys (reflected 0xEDB88320, start 0, no final inversion).
// Eight tables let long names run eight bytes per step; short names, the
// usual case, take the one-table loop.
#include "engine/core/name_hash.h"
#include "host/base/le_bytes.h"

#include <array>
#include <cstring>

namespace ov::core {

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

uint32_t CalcNameHash(const void* text, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(text);
    uint32_t key = 0;
    while (length >= 8) {
        // The tables index bytes in stream order; build the words little-endian.
        uint32_t lo = ov::LoadU32(p);
        uint32_t hi = ov::LoadU32(p + 4);
        lo ^= key;
        key = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
              kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--)
        key = (key >> 8) ^ kTables[0][(*p++ ^ key) & 0xFF];
    return key;
}

uint32_t CalcNameHash(const char* text)
{
    return text ? CalcNameHash(text, std::strlen(text)) : 0;
}

} // namespace ov::core
