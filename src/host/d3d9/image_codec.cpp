// Image decoding for the D3DX loaders; every reader checks its sizes against
// the bytes it was given.
#include "host/d3d9/image_codec.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {

// These are D3DX's own file format numbers; each decoder and HostImageInfo stores one in
// fileFormat.
constexpr int IFF_BMP = 0, IFF_TGA = 2, IFF_PNG = 3;
// Signed 64-bit, so comparing it with either the widened BMP sizes or libpng's unsigned 32-bit
// sizes cannot wrap.
constexpr int64_t MAX_DIM = 16384;

bool isPng(const uint8_t* p, size_t n)
{
    // 24 bytes reach exactly to the end of the height field: signature 8, chunk length 4, chunk
    // type 4, width 4, height 4. HostImageInfo relies on this when it reads bytes 16 to 23.
    return n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0;
}
bool isBmp(const uint8_t* p, size_t n)
{
    // 54 is the 14-byte file header plus a 40-byte info header, so readBmpHeader can read its
    // fields without further size checks.
    return n >= 54 && p[0] == 'B' && p[1] == 'M';
}
// TGA has no magic: accept the image types we read with a sane header.
bool isTga(const uint8_t* p, size_t n)
{
    // A non-zero second byte means a colour map, which decodeTga does not read. The same test
    // turns away anything starting with "BM" or the PNG signature.
    if (n < 18 || p[1] != 0)
        return false;
    // Type 2 is plain true colour and type 10 is its run-length form. The depth at byte 16 must be
    // 24 or 32, so bpp in decodeTga is either 3 or 4.
    return (p[2] == 2 || p[2] == 10) && (p[16] == 24 || p[16] == 32) && ov::LoadU16(p + 12) > 0 &&
           ov::LoadU16(p + 14) > 0;
}

struct BmpHeader
{
    int64_t width, height;
    bool topDown;
    int bits;
    uint32_t offset;
};

// Fills h and returns true only for a layout decodeBmp can read. It does not check that the pixels
// are present, so HostImageInfo can answer from the header alone; h may be partly filled on false.
bool readBmpHeader(const uint8_t* p, size_t n, BmpHeader* h)
{
    if (!isBmp(p, n))
        return false;
    uint32_t infoSize = ov::LoadU32(p + 14);
    // Shorter info headers lay out their width and height differently, so the fixed offsets below
    // would read the wrong fields.
    if (infoSize < 40)
        return false;
    int32_t w = static_cast<int32_t>(ov::LoadU32(p + 18));
    int32_t ht = static_cast<int32_t>(ov::LoadU32(p + 22));
    uint32_t compression = ov::LoadU32(p + 30);
    h->bits = static_cast<int>(ov::LoadU16(p + 28));
    h->offset = ov::LoadU32(p + 10);
    h->width = w;
    h->topDown = ht < 0;
    // A negative height marks rows stored top first. Widening before negating matters for the
    // smallest 32-bit value: it becomes 2147483648, which the MAX_DIM test then rejects, instead
    // of overflowing.
    h->height = ht < 0 ? -int64_t(ht) : ht;
    // 0 = plain, 3 = bit fields (accepted for 32 bits in the usual BGRA layout).
    if (compression != 0 && !(compression == 3 && h->bits == 32))
        return false;
    return (h->bits == 24 || h->bits == 32) && h->width > 0 && h->height > 0 && h->width <= MAX_DIM &&
           h->height <= MAX_DIM;
}

bool decodeBmp(const uint8_t* p, size_t n, HostImage* out)
{
    BmpHeader h;
    if (!readBmpHeader(p, n, &h))
        return false;
    size_t bpp = h.bits / 8;
    // BMP rows are padded to a multiple of four bytes. A 5-pixel row at 24 bits has 15 bytes: 15 +
    // 3 = 18, rounded down to 16.
    size_t stride = (h.width * bpp + 3) & ~size_t(3);
    // The offset is tested first so that n - h.offset cannot wrap below zero; the size limit in
    // readBmpHeader keeps the product small.
    if (h.offset > n || stride * h.height > n - h.offset)
        return false;
    out->width = static_cast<int>(h.width);
    out->height = static_cast<int>(h.height);
    // Direct3D reads plain 32-bit bitmaps as X8R8G8B8: the fourth byte is not alpha.
    out->hasAlpha = false;
    out->fileFormat = IFF_BMP;
    // Filling with 255 makes every pixel opaque, since the loop below writes just the three colour
    // bytes.
    out->bgra.assign(size_t(h.width) * h.height * 4, 255);
    for (int64_t y = 0; y < h.height; ++y) {
        // Output rows run top to bottom. In a bottom-up file of height 10, output row 0 comes from
        // stored row 9.
        const uint8_t* src = p + h.offset + stride * (h.topDown ? y : h.height - 1 - y);
        uint8_t* dst = out->bgra.data() + size_t(y) * h.width * 4;
        for (int64_t x = 0; x < h.width; ++x) {
            dst[x * 4 + 0] = src[x * bpp + 0];
            dst[x * 4 + 1] = src[x * bpp + 1];
            dst[x * 4 + 2] = src[x * bpp + 2];
        }
    }
    return true;
}

bool decodeTga(const uint8_t* p, size_t n, HostImage* out)
{
    if (!isTga(p, n))
        return false;
    size_t w = ov::LoadU16(p + 12), h = ov::LoadU16(p + 14), bpp = p[16] / 8;
    bool rle = p[2] == 10;
    // Bit 0x20 of the descriptor says the first stored row is the top one; otherwise the rows are
    // turned over in the final copy.
    bool topDown = (p[17] & 0x20) != 0;
    // An identification field of p[0] bytes may sit between the 18-byte header and the pixels.
    size_t pos = 18 + p[0];
    if (p[1] != 0 || pos > n)
        return false;
    // Pixels are unpacked in file order first and flipped later, because a run may cross from one
    // row into the next. The 255 fill supplies alpha for 24-bit files.
    std::vector<uint8_t> px(w * h * 4, 255);
    size_t count = w * h, i = 0;
    // Stores one pixel at position i and advances i. It checks nothing itself, so callers must
    // first know that bpp source bytes remain and that i is below count.
    auto put = [&](const uint8_t* s) {
        px[i * 4 + 0] = s[0];
        px[i * 4 + 1] = s[1];
        px[i * 4 + 2] = s[2];
        if (bpp == 4)
            px[i * 4 + 3] = s[3];
        ++i;
    };
    while (i < count) {
        if (!rle) {
            if (pos + bpp > n)
                return false;
            put(p + pos);
            pos += bpp;
            continue;
        }
        if (pos >= n)
            return false;
        uint8_t head = p[pos++];
        // The low seven bits hold the run length less one. A head of 0x83 repeats one pixel 4
        // times; a head of 0x02 is followed by 3 separate pixels.
        size_t run = (head & 0x7F) + 1;
        // A run longer than the pixels still missing would make put write past the end of px.
        if (run > count - i)
            return false;
        if (head & 0x80) {
            if (pos + bpp > n)
                return false;
            for (size_t k = 0; k < run; ++k)
                put(p + pos);
            // The repeated pixel is stored once, so the position moves by one pixel whatever the
            // run length.
            pos += bpp;
        } else {
            if (pos + run * bpp > n)
                return false;
            for (size_t k = 0; k < run; ++k, pos += bpp)
                put(p + pos);
        }
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->hasAlpha = bpp == 4;
    out->fileFormat = IFF_TGA;
    out->bgra.resize(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(&out->bgra[y * w * 4], &px[(topDown ? y : h - 1 - y) * w * 4], w * 4);
    return true;
}

bool pngHasAlpha(const uint8_t* p)
{
    // Colour type at byte 25 of the header chunk; a tRNS chunk also gives alpha,
    // which the full decode reports through libpng.
    uint8_t type = p[25];
    return type == 4 || type == 6;
}

bool decodePng(const uint8_t* p, size_t n, HostImage* out)
{
    png_image img;
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, p, n))
        return false;
    if (img.width == 0 || img.height == 0 || img.width > MAX_DIM || img.height > MAX_DIM) {
        png_image_free(&img);
        return false;
    }
    // Read before the next line replaces the format: until then it describes the file, afterwards
    // the layout requested for output.
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_BGRA;
    out->bgra.assign(size_t(img.width) * img.height * 4, 0);
    // A row stride of 0 means tightly packed rows, matching the size assigned above. No background
    // colour is needed because the output keeps alpha.
    if (!png_image_finish_read(&img, nullptr, out->bgra.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    out->width = static_cast<int>(img.width);
    out->height = static_cast<int>(img.height);
    out->hasAlpha = alpha;
    out->fileFormat = IFF_PNG;
    return true;
}

} // namespace

// Reads size, alpha and format from the header without decoding; bgra is left alone. A true result
// therefore does not promise that HostImageDecode will succeed on the same bytes.
bool HostImageInfo(const void* data, size_t size, HostImage* info)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p)
        return false;
    if (isPng(p, size)) {
        uint32_t w = ov::LoadU32BE(p + 16), h = ov::LoadU32BE(p + 20);
        if (w == 0 || h == 0 || w > MAX_DIM || h > MAX_DIM)
            return false;
        info->width = static_cast<int>(w);
        info->height = static_cast<int>(h);
        // The signature test guarantees 24 bytes only, while the colour type is at index 25.
        info->hasAlpha = size > 25 && pngHasAlpha(p);
        info->fileFormat = IFF_PNG;
        return true;
    }
    BmpHeader b;
    if (readBmpHeader(p, size, &b)) {
        info->width = static_cast<int>(b.width);
        info->height = static_cast<int>(b.height);
        info->hasAlpha = false;
        info->fileFormat = IFF_BMP;
        return true;
    }
    if (isTga(p, size)) {
        info->width = static_cast<int>(ov::LoadU16(p + 12));
        info->height = static_cast<int>(ov::LoadU16(p + 14));
        info->hasAlpha = p[16] == 32;
        info->fileFormat = IFF_TGA;
        return true;
    }
    return false;
}

// Picks one decoder by signature, with TGA last because its test is the loosest. Use out only
// after a true result: decodePng resizes bgra before it knows whether the pixels can be read.
bool HostImageDecode(const void* data, size_t size, HostImage* out)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bool ok = false;
    if (p && isPng(p, size))
        ok = decodePng(p, size, out);
    else if (p && isBmp(p, size))
        ok = decodeBmp(p, size, out);
    else if (p && isTga(p, size))
        ok = decodeTga(p, size, out);
    if (!ok)
        ov::Log(ov::LogLevel::Error, "image", "cannot decode %zu bytes (not a readable PNG, BMP or TGA)",
                size);
    return ok;
}

bool HostWritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba, 0, nullptr) != 0;
}

std::vector<uint8_t> HostEncodePngRgba(int width, int height, const uint8_t* rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr))
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr))
        return {};
    // The second call sets size to the bytes actually written, so the vector is cut to match.
    out.resize(size);
    return out;
}

// The outputs for width and height are written only on success, but rgba may already have been
// resized when the read fails.
bool HostReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_RGBA;
    rgba->assign(size_t(img.width) * img.height * 4, 0);
    if (!png_image_finish_read(&img, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    *width = static_cast<int>(img.width);
    *height = static_cast<int>(img.height);
    return true;
}
