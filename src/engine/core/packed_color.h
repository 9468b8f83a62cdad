// PackedColor: a colour of four 8-bit channels, in memory red, green, blue,
// alpha; exchanged with the draw device as A8R8G8B8.
#pragma once

#include <cstdint>

namespace ov::core {

struct PackedColor
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    PackedColor() = default;
    PackedColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue), a(alpha)
    {
    }

    static PackedColor FromARGB(uint32_t argb)
    {
        return PackedColor(static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                           static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
    }
    uint32_t ToARGB() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
};
static_assert(sizeof(PackedColor) == 4, "PackedColor mirrors 4 bytes");

} // namespace ov::core
