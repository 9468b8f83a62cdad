// Image decoding for the D3DX loaders. Every reader checks the size its header
// claims against the bytes it was given, and against a sane limit, before it
// allocates anything: a corrupt or hostile header is refused with one log line
// and never turns into a huge allocation.
#include "host/base/image_codec.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace ov::host {

namespace {

// The numbers are those of D3DXIMAGE_FILEFORMAT and go out through HostImage::fileFormat, so they
// must not be renumbered.
constexpr int IFF_BMP = 0, IFF_TGA = 2, IFF_PNG = 3;
// Limits one side, while MAX_PIXELS limits the product: 16384 x 4096 just passes, 16384 x 4097
// does not.
constexpr int64_t MAX_DIM = 16384;
// 256 MiB of pixels at four bytes each: far above any texture the game draws.
constexpr int64_t MAX_PIXELS = int64_t(8192) * 8192;
// Deflate cannot pack more than about 1032 bytes into one.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

// Why the last header check failed (for the one log line of the caller).
thread_local char g_why[160];

// The dimensions are within the limits and `needed` bytes fit in the file.
bool sizeFits(const char* kind, int64_t w, int64_t h, uint64_t needed, size_t available)
{
    // The sides are tested before the product, so w * h is at most 16384 x 16384 when it is
    // computed and cannot overflow.
    if (w <= 0 || h <= 0 || w > MAX_DIM || h > MAX_DIM || w * h > MAX_PIXELS) {
        std::snprintf(g_why, sizeof g_why, "%s header claims %lldx%lld pixels, outside the limits", kind,
                      static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    // For compressed formats `needed` is a lower bound, so passing here does not prove the data
    // complete; the decoders still have to notice data that runs out.
    if (needed > available) {
        std::snprintf(g_why, sizeof g_why, "%s header claims %lldx%lld pixels, more than its %zu bytes hold",
                      kind, static_cast<long long>(w), static_cast<long long>(h), available);
        return false;
    }
    return true;
}

// 8 signature bytes, then 4 of length, 4 of name, 13 of data and 4 of CRC make 33. Once this
// holds, the header fields up to p[28] can be read without another size check.
bool isPng(const uint8_t* p, size_t n)
{
    // The signature and the whole header chunk.
    return n >= 33 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0;
}
// 14 bytes of file header and 40 of info header, which covers the fixed offsets readBmpHeader
// loads from.
bool isBmp(const uint8_t* p, size_t n)
{
    return n >= 54 && p[0] == 'B' && p[1] == 'M';
}
// TGA has no magic: accept the image types we read with a sane header.
bool isTga(const uint8_t* p, size_t n)
{
    // A non-zero p[1] announces a colour map, which decodeTga does not read. The test also keeps
    // PNG and BMP data out, as their second bytes are 'P' and 'M'.
    if (n < 18 || p[1] != 0)
        return false;
    return (p[2] == 2 || p[2] == 10) && (p[16] == 24 || p[16] == 32) && ov::LoadU16(p + 12) > 0 &&
           ov::LoadU16(p + 14) > 0;
}

// The pixels a TGA header claims can come out of the bytes after it: one
// pixel's bytes each uncompressed, at best 128 pixels from one run packet.
bool tgaSizeFits(const uint8_t* p, size_t n)
{
    const uint64_t w = ov::LoadU16(p + 12), h = ov::LoadU16(p + 14), bpp = p[16] / 8;
    const uint64_t pixels = w * h;
    // Type 10 is run-length packed. A 256 x 256 image of 32 bits needs at least 512 packets of 5
    // bytes, 2560 in all, against 262144 bytes uncompressed.
    const uint64_t needed = p[2] == 10 ? (pixels + 127) / 128 * (1 + bpp) : pixels * bpp;
    // The pixels start after the 18 header bytes and an identification field of p[0] bytes.
    return sizeFits("TGA", int64_t(w), int64_t(h), needed + 18 + p[0], n);
}

// The header in the form decodeBmp uses: height is made positive, the row order moves to topDown,
// and offset counts from the start of the file. The fields are filled before the checks finish, so
// they hold only if readBmpHeader returned true.
struct BmpHeader
{
    int64_t width, height;
    bool topDown;
    int bits;
    uint32_t offset;
};

bool readBmpHeader(const uint8_t* p, size_t n, BmpHeader* h)
{
    if (!isBmp(p, n))
        return false;
    uint32_t infoSize = ov::LoadU32(p + 14);
    // The older 12-byte info header lays out its fields differently, so the offsets below would
    // read wrong values from it.
    if (infoSize < 40)
        return false;
    int32_t w = static_cast<int32_t>(ov::LoadU32(p + 18));
    int32_t ht = static_cast<int32_t>(ov::LoadU32(p + 22));
    uint32_t compression = ov::LoadU32(p + 30);
    h->bits = static_cast<int>(ov::LoadU16(p + 28));
    h->offset = ov::LoadU32(p + 10);
    h->width = w;
    h->topDown = ht < 0;
    // Widening before the negation matters for the lowest int32_t, whose positive value does not
    // fit in 32 bits.
    h->height = ht < 0 ? -int64_t(ht) : ht;
    // 0 = plain, 3 = bit fields (accepted for 32 bits in the usual BGRA layout).
    if ((compression != 0 && !(compression == 3 && h->bits == 32)) || (h->bits != 24 && h->bits != 32)) {
        std::snprintf(g_why, sizeof g_why, "BMP of %d bits, compression %u is not read", h->bits,
                      compression);
        return false;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15, stored as 16. A
    // negative width counts as 0 here and is then refused by sizeFits.
    const uint64_t stride = (uint64_t(h->width > 0 ? h->width : 0) * (h->bits / 8) + 3) & ~uint64_t(3);
    // An offset past the end becomes the largest uint64_t, so the size check fails instead of
    // passing on a small sum.
    const uint64_t pixels = h->offset > n ? ~uint64_t(0) : stride * uint64_t(h->height) + h->offset;
    return sizeFits("BMP", h->width, h->height, pixels, n);
}

bool decodeBmp(const uint8_t* p, size_t n, HostImage* out)
{
    BmpHeader h;
    if (!readBmpHeader(p, n, &h))
        return false;
    size_t bpp = h.bits / 8;
    size_t stride = (h.width * bpp + 3) & ~size_t(3);
    out->width = static_cast<int>(h.width);
    out->height = static_cast<int>(h.height);
    // Direct3D reads plain 32-bit bitmaps as X8R8G8B8: the fourth byte is not alpha.
    out->hasAlpha = false;
    out->fileFormat = IFF_BMP;
    // Filling with 255 makes the image opaque, since the loop below writes just the three colour
    // bytes of a pixel.
    out->bgra.assign(size_t(h.width) * h.height * 4, 255);
    for (int64_t y = 0; y < h.height; ++y) {
        // Bitmaps are stored bottom row first unless the height was negative: with 3 rows, output
        // row 0 comes from file row 2. No bounds test is needed here, because readBmpHeader made
        // sure that offset plus all padded rows lie within n.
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
    if (!isTga(p, n) || !tgaSizeFits(p, n))
        return false;
    size_t w = ov::LoadU16(p + 12), h = ov::LoadU16(p + 14), bpp = p[16] / 8;
    bool rle = p[2] == 10;
    bool topDown = (p[17] & 0x20) != 0;
    size_t pos = 18 + p[0];
    if (p[1] != 0 || pos > n)
        return false;
    // Pixels are gathered in file order first, because a run may cross the end of a row; the flip
    // waits until all are there. The 255 serves as alpha for 24-bit images.
    std::vector<uint8_t> px(w * h * 4, 255);
    size_t count = w * h, i = 0;
    // Appends one pixel and advances i. It checks nothing itself: the caller must have made sure
    // that i is below count and that bpp source bytes exist.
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
        // The low seven bits hold the length less one and the top bit the kind: 0x83 repeats one
        // pixel 4 times, 0x03 is followed by 4 separate pixels.
        size_t run = (head & 0x7F) + 1;
        // A run longer than the pixels still missing is refused, which keeps put from writing past
        // px.
        if (run > count - i)
            return false;
        if (head & 0x80) {
            if (pos + bpp > n)
                return false;
            for (size_t k = 0; k < run; ++k)
                put(p + pos);
            pos += bpp;
        } else {
            if (pos + run * bpp > n)
                return false;
            for (size_t k = 0; k < run; ++k, pos += bpp)
                put(p + pos);
        }
    }
    // From here on `out` is written; a decode refused above leaves it untouched.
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

// The rows the header chunk claims (a filter byte and the packed samples each)
// can be inflated from the file's bytes at deflate's best ratio.
bool pngSizeFits(const uint8_t* p, size_t n)
{
    const int64_t w = ov::LoadU32BE(p + 16), h = ov::LoadU32BE(p + 20);
    const int depth = p[24], type = p[25];
    // Grey (0) and palette (3) images have one sample per pixel, as do unknown types, which keeps
    // the estimate low and leaves their refusal to libpng.
    const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    const uint64_t rowBytes = (uint64_t(w) * channels * depth + 7) / 8 + 1;
    // The product is formed just for sides within the limits; otherwise 0 stands in and sizeFits
    // refuses the sides. A 4096 x 4096 image of 8-bit RGBA has 16385 bytes a row, so the file must
    // hold at least 65031 bytes.
    const uint64_t deflated =
        w > 0 && h > 0 && w <= MAX_DIM && h <= MAX_DIM ? rowBytes * h / MAX_DEFLATE_RATIO : 0;
    return sizeFits("PNG", w, h, deflated, n);
}

bool decodePng(const uint8_t* p, size_t n, HostImage* out)
{
    if (!pngSizeFits(p, n))
        return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, p, n)) {
        std::snprintf(g_why, sizeof g_why, "PNG: %s", img.message);
        return false;
    }
    // The limits were checked on the raw header bytes, so libpng's own size has to agree before it
    // decides the allocation.
    if (img.width != ov::LoadU32BE(p + 16) || img.height != ov::LoadU32BE(p + 20)) {
        png_image_free(&img);
        return false;
    }
    // Must be read before the next line replaces the format with the one asked for, which has
    // alpha for any file.
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_BGRA;
    out->bgra.assign(size_t(img.width) * img.height * 4, 0);
    if (!png_image_finish_read(&img, nullptr, out->bgra.data(), 0, nullptr)) {
        std::snprintf(g_why, sizeof g_why, "PNG: %s", img.message);
        png_image_free(&img);
        out->bgra.clear();
        return false;
    }
    out->width = static_cast<int>(img.width);
    out->height = static_cast<int>(img.height);
    out->hasAlpha = alpha;
    out->fileFormat = IFF_PNG;
    return true;
}

} // namespace

bool HostImageInfo(const void* data, size_t size, HostImage* info)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p)
        return false;
    // Data with the PNG signature is settled in this branch: a failed size check ends the query
    // without trying the other formats.
    if (isPng(p, size)) {
        uint32_t w = ov::LoadU32BE(p + 16), h = ov::LoadU32BE(p + 20);
        if (!pngSizeFits(p, size))
            return false;
        info->width = static_cast<int>(w);
        info->height = static_cast<int>(h);
        info->hasAlpha = pngHasAlpha(p);
        info->fileFormat = IFF_PNG;
        return true;
    }
    BmpHeader b;
    // A refused BMP falls through to the TGA test, which rejects it as well, since 'M' in the
    // second byte is not 0.
    if (readBmpHeader(p, size, &b)) {
        info->width = static_cast<int>(b.width);
        info->height = static_cast<int>(b.height);
        info->hasAlpha = false;
        info->fileFormat = IFF_BMP;
        return true;
    }
    if (isTga(p, size) && tgaSizeFits(p, size)) {
        info->width = static_cast<int>(ov::LoadU16(p + 12));
        info->height = static_cast<int>(ov::LoadU16(p + 14));
        info->hasAlpha = p[16] == 32;
        info->fileFormat = IFF_TGA;
        return true;
    }
    return false;
}

bool HostImageDecode(const void* data, size_t size, HostImage* out)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bool ok = false;
    // Cleared so that a reason left by an earlier call on this thread is not logged for this
    // image.
    g_why[0] = 0;
    try {
        if (p && isPng(p, size))
            ok = decodePng(p, size, out);
        else if (p && isBmp(p, size))
            ok = decodeBmp(p, size, out);
        else if (p && isTga(p, size))
            ok = decodeTga(p, size, out);
    } catch (const std::bad_alloc&) {
        // Within the limits but more than this machine can give: the image is
        // refused like a corrupt one, the program goes on.
        std::snprintf(g_why, sizeof g_why, "out of memory for its pixels");
        out->bgra.clear();
        ok = false;
    }
    if (!ok)
        OV_LOG_ERROR("image", "cannot decode %zu bytes (%s)", size,
                     g_why[0] ? g_why : "not a readable PNG, BMP or TGA");
    return ok;
}

namespace {

// The chunks before the first IDAT allow a row by row read matching the
// whole decode (see HostPngRows).
bool pngRowsReadable(const uint8_t* p, size_t n)
{
    // Asking for IHDR by name makes sure the fixed offsets read here belong to the header chunk.
    if (!isPng(p, n) || !pngSizeFits(p, n) || std::memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    const int depth = p[24], type = p[25], interlace = p[28];
    // Interlaced images are stored in several passes, so their finished rows do not come one after
    // the other.
    if (depth != 8 || (type != 2 && type != 6) || interlace != 0)
        return false;
    // The walk starts right after the signature, so IHDR passes through it like the other chunks.
    // The 12 bytes are length, name and CRC.
    size_t pos = 8;
    while (pos + 12 <= n) {
        const uint32_t length = ov::LoadU32BE(p + pos);
        const uint8_t* kind = p + pos + 4;
        if (std::memcmp(kind, "IDAT", 4) == 0)
            return true;
        // Written as a subtraction, which cannot go below zero because pos + 12 <= n, so a huge
        // length cannot overflow a sum.
        if (length > n - pos - 12)
            return false;
        // pngStart sets up neither transparency from tRNS nor a colour conversion, so files
        // carrying these chunks are left to the whole decode.
        if (std::memcmp(kind, "tRNS", 4) == 0 || std::memcmp(kind, "iCCP", 4) == 0 ||
            std::memcmp(kind, "cHRM", 4) == 0)
            return false;
        // gAMA stores the gamma times 100000, so 45455 is the usual 1/2.2. The length test comes
        // first, so four bytes are there to load.
        if (std::memcmp(kind, "gAMA", 4) == 0 && (length != 4 || ov::LoadU32BE(p + pos + 8) != 45455))
            return false;
        pos += size_t(length) + 12;
    }
    return false;
}

// A read position over bytes it does not own: the caller's data must stay alive until the last row
// is read. pos stays at or below size, so size - pos cannot wrap.
struct PngSource
{
    const uint8_t* data;
    size_t size, pos;
};

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// Given to libpng in place of its default handler, which prints warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

// libpng requires that an error handler does not return. The jump lands in the setjmp of pngStart
// or pngRows, so the libpng calls that read data must run inside those two. The message is kept in
// g_why for the caller's log line.
void pngFailure(png_structp png, png_const_charp message)
{
    std::snprintf(g_why, sizeof g_why, "PNG: %s", message);
    png_longjmp(png, 1);
}

} // namespace

// What libpng needs between calls. After an error the read cannot be resumed, so `failed` stays
// set and ReadRows refuses further work until the object is destroyed.
struct HostPngRows::State
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};
    bool failed = false;
};

HostPngRows::~HostPngRows()
{
    if (state_) {
        // Also runs after an Open that failed half way; libpng accepts pointers that are still
        // null here.
        png_destroy_read_struct(&state_->png, &state_->info, nullptr);
        delete state_;
    }
}

bool HostPngRows::CanRead(const void* data, size_t size)
{
    return data && pngRowsReadable(static_cast<const uint8_t*>(data), size);
}

namespace {

// The libpng calls of Open and ReadRows, apart from anything with a
// destructor (a failure leaves them by longjmp).
bool pngStart(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    // RGB pixels get a fourth byte of 0xFF, so both accepted colour types come out as four bytes,
    // in BGRA order after png_set_bgr.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Must follow the transformations above, or the row size checked below would be that of the
    // stored pixels.
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(png_get_image_width(png, info)) * 4;
}

// Continues where the last call stopped, as libpng keeps the position. `out` must hold count rows
// of pitch bytes, with pitch at least width * 4. Corrupt data may leave the first rows of the
// batch written.
bool pngRows(png_structp png, int count, uint8_t* out, size_t pitch)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int i = 0; i < count; ++i)
        png_read_row(png, out + size_t(i) * pitch, nullptr);
    return true;
}

} // namespace

bool HostPngRows::Open(const void* data, size_t size)
{
    g_why[0] = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    // An object can be opened once: even after a failed start state_ stays set, and a second Open
    // is refused.
    if (state_ || !CanRead(p, size)) {
        OV_LOG_ERROR("image", "cannot read %zu bytes as PNG rows (%s)", size,
                     g_why[0] ? g_why : "not an 8-bit RGB or RGBA PNG read so");
        return false;
    }
    state_ = new State;
    state_->source = {p, size, 0};
    state_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailure, pngWarning);
    state_->info = state_->png ? png_create_info_struct(state_->png) : nullptr;
    if (!state_->info) {
        state_->failed = true;
        OV_LOG_ERROR("image", "cannot read PNG rows: out of memory");
        return false;
    }
    // libpng keeps this address, which stays valid because the source lives in the heap-allocated
    // State until the destructor.
    png_set_read_fn(state_->png, &state_->source, pngReadFromMemory);
    if (!pngStart(state_->png, state_->info)) {
        state_->failed = true;
        OV_LOG_ERROR("image", "cannot read %zu bytes as PNG rows (%s)", size, g_why[0] ? g_why : "bad header");
        return false;
    }
    width = static_cast<int>(png_get_image_width(state_->png, state_->info));
    height = static_cast<int>(png_get_image_height(state_->png, state_->info));
    // The filler byte does not change the colour type, so an RGB file still reports no alpha.
    hasAlpha = png_get_color_type(state_->png, state_->info) == PNG_COLOR_TYPE_RGB_ALPHA;
    rowsRead_ = 0;
    return true;
}

bool HostPngRows::ReadRows(int count, uint8_t* out, size_t pitch)
{
    g_why[0] = 0;
    // With 100 rows and 60 read, 40 is the largest count accepted; 0 succeeds and reads nothing.
    if (!state_ || state_->failed || count < 0 || count > height - rowsRead_) {
        OV_LOG_ERROR("image", "PNG rows: %d rows asked for after %d of %d", count, rowsRead_, height);
        return false;
    }
    if (!pngRows(state_->png, count, out, pitch)) {
        state_->failed = true;
        OV_LOG_ERROR("image", "PNG rows: %s", g_why[0] ? g_why : "corrupt data");
        return false;
    }
    // Advances after a whole batch has succeeded, so it does not count the rows of a failed one.
    rowsRead_ += count;
    return true;
}

bool HostWritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means tightly packed rows of width * 4 bytes.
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
    // The first pass gets no buffer and just reports the size needed; the second writes into a
    // buffer of that size. A failure in either gives an empty vector.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr))
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

bool HostReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    try {
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (!isPng(file.data(), file.size()) || !pngSizeFits(file.data(), file.size())) {
            OV_LOG_ERROR("image", "%s: %s", path.c_str(), g_why[0] ? g_why : "not a PNG");
            return false;
        }
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&img, file.data(), file.size()))
            return false;
        img.format = PNG_FORMAT_RGBA;
        // On a later failure rgba keeps this size and perhaps some pixels, while width and height
        // are not set, so callers must go by the return value.
        rgba->assign(size_t(img.width) * img.height * 4, 0);
        if (!png_image_finish_read(&img, nullptr, rgba->data(), 0, nullptr)) {
            png_image_free(&img);
            return false;
        }
        *width = static_cast<int>(img.width);
        *height = static_cast<int>(img.height);
        return true;
    } catch (const std::bad_alloc&) {
        OV_LOG_ERROR("image", "%s: out of memory for its pixels", path.c_str());
        return false;
    }
}

}  // namespace ov::host
