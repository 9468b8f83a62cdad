#include "engine/core/qva.h"

#include <cstring>

namespace {
// The smallest block that holds the header's words up to its length.
constexpr size_t kQvaHeaderMin = 28;

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
} // namespace

QvaImage FindQvaImage(const uint8_t* data, size_t size)
{
    QvaImage found;
    if (!data || size < kQvaHeaderMin || Read32(data + 20) != 1)
        return found;
    uint32_t length = Read32(data + 24);
    if (length > size)
        return found;
    found.header = true;
    found.offset = length;
    found.width = int32_t(Read32(data + 4));
    found.height = int32_t(Read32(data + 8));
    return found;
}

std::vector<uint8_t> WrapQva(int width, int height, const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> out(kQvaHeaderSize + image.size(), 0);
    std::memcpy(out.data(), "QVA", 3);
    Write32(&out[4], uint32_t(width));
    Write32(&out[8], uint32_t(height));
    Write32(&out[16], uint32_t(image.size()));
    Write32(&out[20], 1);
    Write32(&out[24], kQvaHeaderSize);
    if (!image.empty())
        std::memcpy(out.data() + kQvaHeaderSize, image.data(), image.size());
    return out;
}
