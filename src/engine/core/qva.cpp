/*
 * Finds the image inside a QVA block and builds such a block around an image. The words WrapQva
 * stores at 20 and 24 are those FindQvaImage tests.
 */
#include "engine/core/qva.h"

#include "host/base/le_bytes.h"

#include <cstring>

namespace ov::core {

namespace {
// The smallest block that holds the header's words up to its length.
constexpr size_t kQvaHeaderMin = 28;
} // namespace

QvaImage FindQvaImage(const uint8_t* data, size_t size)
{
    QvaImage found;
    if (!data || size < kQvaHeaderMin || ov::LoadU32(data + 20) != 1)
        return found;
    uint32_t length = ov::LoadU32(data + 24);
    // A length beyond the data returns the defaults, header false and offset 0.
    if (length > size)
        return found;
    found.header = true;
    found.offset = length;
    found.width = int32_t(ov::LoadU32(data + 4));
    found.height = int32_t(ov::LoadU32(data + 8));
    return found;
}

std::vector<uint8_t> WrapQva(int width, int height, const std::vector<uint8_t>& image)
{
    // The zero fill supplies the words not stored below. A 100-byte image gives 132 bytes, with
    // 100 at word 16.
    std::vector<uint8_t> out(kQvaHeaderSize + image.size(), 0);
    std::memcpy(out.data(), "QVA", 3);
    ov::StoreU32(&out[4], uint32_t(width));
    ov::StoreU32(&out[8], uint32_t(height));
    ov::StoreU32(&out[16], uint32_t(image.size()));
    ov::StoreU32(&out[20], 1);
    ov::StoreU32(&out[24], kQvaHeaderSize);
    if (!image.empty())
        std::memcpy(out.data() + kQvaHeaderSize, image.data(), image.size());
    return out;
}

} // namespace ov::core
