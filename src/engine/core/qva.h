// QVA picture files: a 32-byte little-endian header in front of an ordinary
// image file (PNG, BMP, TGA). Header words: 0 "QVA" and a zero byte, 4 image
// width, 8 image height, 12 zero, 16 byte size of the image file, 20 1 (the
// header is present), 24 header length, 28 zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::core {

inline constexpr uint32_t kQvaHeaderSize = 32;

struct QvaImage
{
    bool header = false; // the header was found and skipped
    size_t offset = 0;   // where the image file starts
    int width = 0;       // the image size the header gives (with a header only)
    int height = 0;
};

// Finds the image file in `data`: after the header when word 20 says it is
// there and its length fits the data, else at the start.
QvaImage FindQvaImage(const uint8_t* data, size_t size);

// The QVA file of an image file whose picture is width x height.
std::vector<uint8_t> WrapQva(int width, int height, const std::vector<uint8_t>& image);

} // namespace ov::core
