// Image headers that claim more than their file holds: each is refused with one
// log line before anything is allocated, while the best-packed valid files of
// each kind still decode.
#include "host/base/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// A PNG of 8-bit RGB (`channels` 3) or RGBA (4) pixels given as R, G, B(, A),
// made by hand: each row under the next of the five filters in turn (the
// later ones predict from the row above, so a row read out of its place
// comes out wrong), the data in stored deflate blocks of at most 1000 bytes.
Bytes PngByHand(int w, int h, int channels, const Bytes& px)
{
    const size_t stride = size_t(w) * channels;
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        const int filter = y % 5;
        raw.push_back(uint8_t(filter));
        for (size_t i = 0; i < stride; ++i) {
            const int x = px[y * stride + i];
            const int a = i >= size_t(channels) ? px[y * stride + i - channels] : 0;
            const int b = y > 0 ? px[(y - 1) * stride + i] : 0;
            const int c = y > 0 && i >= size_t(channels) ? px[(y - 1) * stride + i - channels] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const int predicted[5] = {0, a, b, (a + b) / 2, paeth};
            raw.push_back(uint8_t(x - predicted[filter]));
        }
    }
    Bytes z = {0x78, 0x01};
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t v : raw)
        s1 = (s1 + v) % 65521, s2 = (s2 + s1) % 65521;
    for (size_t at = 0; at < raw.size(); at += 1000) {
        const size_t n = std::min<size_t>(1000, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
    }
    const uint32_t adler = s2 << 16 | s1;
    z.insert(z.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* kind, const Bytes& body) {
        const size_t at = png.size();
        png.resize(at + 12 + body.size());
        PutBe32(png, at, uint32_t(body.size()));
        std::memcpy(&png[at + 4], kind, 4);
        std::copy(body.begin(), body.end(), png.begin() + ptrdiff_t(at + 8));
        PutBe32(png, at + 8 + body.size(), Crc32(&png[at + 4], body.size() + 4));
    };
    Bytes header(13, 0);
    PutBe32(header, 0, uint32_t(w));
    PutBe32(header, 4, uint32_t(h));
    header[8] = 8;
    header[9] = channels == 4 ? 6 : 2;
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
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

// A PNG read in bands of rows gives the rows of the whole decode, whatever
// the band's size and with a last band shorter than the others; a read past
// the last row, and a read of a file cut short, fail with a log line.
TEST(ImageCodec, PngRowsReadInBandsMatchTheWholeDecode)
{
    constexpr int W = 13, H = 23;
    for (int channels : {3, 4}) {
        Bytes px(size_t(W) * H * channels);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(i * 2654435761u >> 13);
        const Bytes png = PngByHand(W, H, channels, px);
        HostImage whole;
        ASSERT_TRUE(HostImageDecode(png.data(), png.size(), &whole));
        ASSERT_TRUE(HostPngRows::CanRead(png.data(), png.size()));
        for (int band : {1, 4, 7, 22, 23}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, bands of " + std::to_string(band));
            HostPngRows reader;
            ASSERT_TRUE(reader.Open(png.data(), png.size()));
            EXPECT_EQ(reader.width, W);
            EXPECT_EQ(reader.height, H);
            EXPECT_EQ(reader.hasAlpha, channels == 4);
            const size_t pitch = size_t(W) * 4 + 12; // rows apart by more than their width
            Bytes rows(pitch * band, 0xEE);
            for (int y = 0; y < H; y += band) {
                const int n = std::min(band, H - y);
                ASSERT_TRUE(reader.ReadRows(n, rows.data(), pitch)) << "row " << y;
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(0, std::memcmp(&rows[i * pitch], &whole.bgra[size_t(y + i) * W * 4], size_t(W) * 4))
                        << "row " << y + i;
                EXPECT_EQ(rows[pitch - 1], 0xEE); // nothing written past a row
            }
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(reader.ReadRows(1, rows.data(), pitch));
            const std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
        // Cut inside the pixel data: the header opens, the rows fail, and
        // so does every read after.
        Bytes cut(png.begin(), png.begin() + ptrdiff_t(png.size() / 2));
        HostPngRows reader;
        ASSERT_TRUE(reader.Open(cut.data(), cut.size()));
        Bytes rows(size_t(W) * 4 * H);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.ReadRows(H, rows.data(), size_t(W) * 4));
        EXPECT_FALSE(reader.ReadRows(1, rows.data(), size_t(W) * 4));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
        EXPECT_NE(log.find("PNG rows"), std::string::npos) << log;
    }
}

} // namespace
