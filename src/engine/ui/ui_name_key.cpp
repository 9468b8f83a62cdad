// CRC-32 with the reflected polynomial 0xEDB88320, start value 0 and no final
// inversion, over the bytes as they stand.
#include "engine/ui/ui_name_key.h"

#include <array>
#include <cstring>

namespace {
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();
} // namespace

uint32_t UINameKey(const void* text, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(text);
    uint32_t key = 0;
    for (size_t i = 0; i < length; ++i)
        key = (key >> 8) ^ kTable[(p[i] ^ key) & 255u];
    return key;
}

uint32_t UINameKey(const char* text)
{
    return text ? UINameKey(text, std::strlen(text)) : 0;
}
