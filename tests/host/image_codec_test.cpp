// Image headers that claim more than their file holds: each is refused with one
// log line before anything is allocated, while the best-packed valid files of
// each kind still decode.
#include "host/base/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::host;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
void PutBe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

Bytes Tga(uint8_t type, uint32_t w, uint32_t h, uint8_t bits)
{
    Bytes b(18, 0);
    b[2] = type;
    Put16(b, 12, w);
    Put16(b, 14, h);
    b[16] = bits;
    return b;
}

Bytes Bmp(int32_t w, int32_t h, uint16_t bits, uint32_t offset = 54)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(w));
    Put32(b, 22, uint32_t(h));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    return b;
}

// A small valid PNG whose header chunk then claims w x h, with a correct CRC.
Bytes PngClaiming(uint32_t w, uint32_t h)
{
    const uint8_t rgba[16] = {};
    Bytes b = HostEncodePngRgba(2, 2, rgba);
    PutBe32(b, 16, w);
    PutBe32(b, 20, h);
    PutBe32(b, 29, Crc32(&b[12], 17));
    return b;
}

TEST(ImageCodec, HeadersClaimingMoreThanTheFileHoldsAreRefusedWithOneLine)
{
    Bytes png = PngClaiming(16384, 16384);
    ASSERT_LE(png.size(), 100u);
    Bytes bmpOffset = Bmp(2, 2, 24, 4000);
    bmpOffset.resize(70);
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* logged; // part of the log line
    } cases[] = {
        {"TGA 65535x65535 in 18 bytes", Tga(2, 65535, 65535, 32), "65535x65535"},
        {"RLE TGA 65535x65535 in 18 bytes", Tga(10, 65535, 65535, 24), "65535x65535"},
        {"RLE TGA 8192x8192 in 18 bytes", Tga(10, 8192, 8192, 32), "more than its 18 bytes"},
        {"PNG 16384x16384 in a few bytes", png, "16384x16384"},
        {"PNG 100000x1", PngClaiming(100000, 1), "outside the limits"},
        {"BMP 16384x16384 in 54 bytes", Bmp(16384, 16384, 24), "16384x16384"},
        {"BMP top-down 4000x4000 in 54 bytes", Bmp(4000, -4000, 32), "4000x4000"},
        {"BMP with pixels past its end", bmpOffset, "2x2"},
        {"BMP -5 wide", Bmp(-5, 4, 24), "outside the limits"},
        {"BMP of 8 bits", Bmp(4, 4, 8), "8 bits"},
    };
    for (const Case& c : cases) {
        HostImage out;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(HostImageDecode(c.bytes.data(), c.bytes.size(), &out)) << c.name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
        EXPECT_TRUE(out.bgra.empty()) << c.name;
        HostImage info;
        EXPECT_FALSE(HostImageInfo(c.bytes.data(), c.bytes.size(), &info)) << c.name;
    }
}

TEST(ImageCodec, TheBestPackedValidFilesStillDecode)
{
    // An RLE TGA of 128x128 grey in run packets of 128 pixels: five bytes each.
    Bytes tga = Tga(10, 128, 128, 32);
    for (int i = 0; i < 128; ++i)
        tga.insert(tga.end(), {0xFF, 7, 7, 7, 255});
    HostImage t;
    ASSERT_TRUE(HostImageDecode(tga.data(), tga.size(), &t));
    EXPECT_EQ(t.width, 128);
    EXPECT_EQ(t.bgra[4 * 128 * 128 - 4], 7);

    // A 2048x2048 black PNG packs a thousandfold and more.
    std::vector<uint8_t> black(size_t(2048) * 2048 * 4, 0);
    Bytes png = HostEncodePngRgba(2048, 2048, black.data());
    ASSERT_FALSE(png.empty());
    HostImage p;
    ASSERT_TRUE(HostImageDecode(png.data(), png.size(), &p)) << png.size() << " bytes";
    EXPECT_EQ(p.height, 2048);

    // A plain 2x2 bitmap, exactly as long as its pixels.
    Bytes bmp = Bmp(2, 2, 24);
    bmp.resize(54 + 2 * 8, 9);
    HostImage b;
    ASSERT_TRUE(HostImageDecode(bmp.data(), bmp.size(), &b));
    EXPECT_EQ(b.bgra[0], 9);
}

} // namespace
