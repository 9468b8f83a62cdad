// qva: UI image files for the demo data.
//   qva wrap IN.PNG OUT.QVA                     put a PNG behind the QVA header
//   qva info FILE                               print the header (or the PNG size)
//   qva gen solid W H COLOUR OUT                one colour
//   qva gen gradient W H TOP BOTTOM OUT         vertical blend
//   qva gen frame W H BORDER FILL OUT           filled box with a 3-pixel border
//   qva gen checker W H A B CELL OUT            chequer board
//   qva gen dial W H STEP COUNT COLOUR OUT      ring with a lit sector STEP of COUNT
//   qva svg IN.SVG OUT [W H]                    an SVG art source (data/art/) drawn at
//                                               its own size, or scaled to W x H
// Colours are RRGGBBAA in hex. An OUT name ending in ".QVA" gets the header;
// other names are written as plain PNG (the header: engine/core/qva.h).
#include "engine/core/qva.h"
#include "host/base/le_bytes.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "svg_render.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;

namespace {

// Pixels lie row by row from the top, four bytes each (red, green, blue, alpha) with no padding
// between rows. The buffer must hold w * h * 4 bytes before At is used, which checks no bounds:
// with w 10, At(1, 2) is byte 84. At(0, y) doubles as the row pointer for libpng.
struct Image
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// The first pair of digits ends in the top byte, so "FF8000C0" gives 255, 128, 0, 192. The output
// is written only on success.
bool ParseColour(const char* s, uint8_t out[4])
{
    if (std::strlen(s) != 8)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 16);
    // A character that is not a hex digit stops the parse early and leaves end on it, so
    // "12345G78" is refused.
    if (*end)
        return false;
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
    return true;
}

// libpng calls this many times with successive pieces of the file; appending them in order builds
// the PNG in the vector given to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Memory needs no flushing, but the function must be passed: given null, libpng falls back to its
// own flush, which treats the I/O pointer as a FILE.
void PngFlush(png_structp) {}

bool EncodePng(Image& img, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failed creations, since info stays null when png is null; the destroy
    // call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error handler given, libpng reports an error by jumping back here, so this must come
    // before the calls that write. Both pointers are set earlier and not changed afterwards, so
    // they are still valid for the clean-up. On failure the output may hold part of a PNG.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.w), static_cast<png_uint_32>(img.h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.h; ++y)
        png_write_row(png, img.At(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The size test comes first so that the subtraction cannot wrap on a short name. Case counts: a
// name ending in ".qva" does not match ".QVA" and gets a plain PNG.
bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        std::fprintf(stderr, "qva: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Width and height from a PNG's IHDR chunk.
bool PngSize(const std::vector<uint8_t>& png, uint32_t* w, uint32_t* h)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes are the 8-byte signature, the chunk's length and type, then width and height, so
    // the reads at 16 and 20 stay in bounds. Nothing after them is checked.
    if (png.size() < 24 || std::memcmp(png.data(), sig, 8) != 0 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    auto be = [&](size_t at) { return ov::LoadU32BE(png.data() + at); };
    *w = be(16);
    *h = be(20);
    return true;
}

bool ReadFile(const char* path, std::vector<uint8_t>* out)
{
    return ToolReadFile("qva", path, *out);
}

constexpr char kToolUsage[] = "usage: qva wrap IN.PNG OUT.QVA | qva info FILE | qva gen KIND W H ... OUT | qva svg IN.SVG OUT [W H]\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

// Moves each channel, alpha included, from px towards c: t 0 keeps px and t 1 gives c. Halfway
// from 0 to 255 is 127.5, which rounds to 128. With t from 0 to 1 the result fits a byte.
void Blend(uint8_t* px, const uint8_t c[4], float t)
{
    for (int i = 0; i < 4; ++i)
        px[i] = static_cast<uint8_t>(std::lround(px[i] * (1.0f - t) + c[i] * t));
}

// Each kind needs its exact argument count, program name and OUT included, so solid takes 7. An
// unknown kind, a wrong count or a bad colour falls through to the final false, which main answers
// with the usage text. The caller must have checked that argc is at least 7.
bool Generate(int argc, char** argv, Image* img)
{
    // argv: gen KIND W H ...
    const std::string kind = argv[2];
    img->w = std::atoi(argv[3]);
    img->h = std::atoi(argv[4]);
    // atoi gives 0 for text that is not a number, so that is refused here as well. The upper limit
    // keeps the buffer to 64 MiB.
    if (img->w <= 0 || img->h <= 0 || img->w > 4096 || img->h > 4096)
        return false;
    // Zero is fully transparent; the dial relies on this for the pixels it skips.
    img->rgba.assign(static_cast<size_t>(img->w) * img->h * 4, 0);
    uint8_t a[4], b[4];
    if (kind == "solid" && argc == 7 && ParseColour(argv[5], a)) {
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x)
                std::memcpy(img->At(x, y), a, 4);
        return true;
    }
    if (kind == "gradient" && argc == 8 && ParseColour(argv[5], a) && ParseColour(argv[6], b)) {
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x) {
                std::memcpy(img->At(x, y), a, 4);
                // Dividing by h - 1 puts the pure bottom colour on the last row: five rows get 0,
                // 0.25, 0.5, 0.75 and 1. A single row would divide by zero, so it keeps the top
                // colour.
                Blend(img->At(x, y), b, img->h > 1 ? float(y) / float(img->h - 1) : 0.0f);
            }
        return true;
    }
    if (kind == "frame" && argc == 8 && ParseColour(argv[5], a) && ParseColour(argv[6], b)) {
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x) {
                // An image 6 pixels or less in either direction is all border.
                const bool edge = x < 3 || y < 3 || x >= img->w - 3 || y >= img->h - 3;
                std::memcpy(img->At(x, y), edge ? a : b, 4);
            }
        return true;
    }
    if (kind == "checker" && argc == 9 && ParseColour(argv[5], a) && ParseColour(argv[6], b)) {
        // A cell of 0 would divide by zero below, so the least is 1. With cell 8, pixel (9, 0) has
        // the odd sum 1 and takes B, while (9, 8) has the sum 2 and takes A.
        const int cell = std::max(1, std::atoi(argv[7]));
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x)
                std::memcpy(img->At(x, y), ((x / cell + y / cell) & 1) ? b : a, 4);
        return true;
    }
    if (kind == "dial" && argc == 9 && ParseColour(argv[7], a)) {
        const int step = std::atoi(argv[5]), count = std::max(1, std::atoi(argv[6]));
        // The centre is measured between the first and last pixel, so a width of 4 gives 1.5 and
        // the ring stays symmetric. At 65 x 65 the outer radius is 32 and the inner 17.6.
        const float cx = (img->w - 1) * 0.5f, cy = (img->h - 1) * 0.5f;
        const float outer = std::min(cx, cy), inner = outer * 0.55f;
        const float lit = 2.0f * 3.14159265f * float(step) / float(count);
        const float span = 2.0f * 3.14159265f / float(count);
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x) {
                const float dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
                if (r > outer || r < inner)
                    continue;
                // atan2 gives a half turn either way; negative angles are lifted by a full turn so
                // that they run from 0. Since y grows downwards, they start at the right and go
                // clockwise on screen.
                float ang = std::atan2(dy, dx);
                if (ang < 0)
                    ang += 2.0f * 3.14159265f;
                float d = std::fabs(ang - lit - span * 0.5f);
                d = std::min(d, 2.0f * 3.14159265f - d);
                uint8_t* px = img->At(x, y);
                std::memcpy(px, a, 4);
                px[3] = static_cast<uint8_t>(d < span ? a[3] : a[3] / 4);
            }
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2)
        return Usage();
    const std::string cmd = argv[1];
    if (cmd == "wrap" && argc == 4) {
        std::vector<uint8_t> png;
        uint32_t w, h;
        if (!ReadFile(argv[2], &png))
            return 1;
        if (!PngSize(png, &w, &h)) {
            std::fprintf(stderr, "qva: %s is not a readable PNG\n", argv[2]);
            return 1;
        }
        // The PNG bytes are passed on as read; only the size for the header is taken from them,
        // with no decoding.
        return WriteFile(argv[3], WrapQva(int(w), int(h), png)) ? 0 : 1;
    }
    if (cmd == "info" && argc == 3) {
        std::vector<uint8_t> data;
        if (!ReadFile(argv[2], &data))
            return 1;
        auto le = [&](size_t at) { return ov::LoadU32(data.data() + at); };
        uint32_t w, h;
        // The size test must come first, as it guards the header reads. A PNG has its height at
        // offset 20 with the high byte first, so it could pass this test only with a height of
        // 16,777,216.
        if (data.size() >= kQvaHeaderSize && le(20) == 1) {
            std::printf("QVA header %u bytes, image %u x %u\n", le(24), le(4), le(8));
            return 0;
        }
        if (PngSize(data, &w, &h)) {
            std::printf("PNG %u x %u\n", w, h);
            return 0;
        }
        std::fprintf(stderr, "qva: %s is neither QVA nor PNG\n", argv[2]);
        return 1;
    }
    if (cmd == "gen" && argc >= 7) {
        Image img;
        if (!Generate(argc, argv, &img))
            return Usage();
        std::vector<uint8_t> png;
        if (!EncodePng(img, &png)) {
            std::fprintf(stderr, "qva: PNG encoding failed\n");
            return 1;
        }
        // Generate has accepted the exact count for the kind, so the last argument is the output
        // name for all of them.
        const std::string out = argv[argc - 1];
        const bool qva = EndsWith(out, ".QVA");
        return WriteFile(out, qva ? WrapQva(img.w, img.h, png) : png) ? 0 : 1;
    }
    if (cmd == "svg" && (argc == 4 || argc == 6)) {
        // 0 by 0 asks the renderer for the picture's own size. Sizes given on the command line
        // must be positive, so a typed 0 is refused rather than read as that request.
        const int w = argc == 6 ? std::atoi(argv[4]) : 0, h = argc == 6 ? std::atoi(argv[5]) : 0;
        if (argc == 6 && (w <= 0 || h <= 0 || w > 4096 || h > 4096))
            return Usage();
        SvgPicture pic;
        std::string error;
        if (!RenderSvgFile(argv[2], pic, error, w, h)) {
            std::fprintf(stderr, "qva: %s\n", error.c_str());
            return 1;
        }
        Image img;
        // The size comes from the rendered picture, not from the arguments, because it has to
        // match the pixel buffer moved in below.
        img.w = pic.w;
        img.h = pic.h;
        img.rgba = std::move(pic.rgba);
        std::vector<uint8_t> png;
        if (!EncodePng(img, &png)) {
            std::fprintf(stderr, "qva: PNG encoding failed\n");
            return 1;
        }
        const std::string out = argv[3];
        return WriteFile(out, EndsWith(out, ".QVA") ? WrapQva(img.w, img.h, png) : png) ? 0 : 1;
    }
    return Usage();
}
