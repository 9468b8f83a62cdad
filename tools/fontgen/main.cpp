// fontgen: bitmap-font images for the demo data (PNG; qva wraps them).
//   fontgen sheet FONT CELLW CELLH EM OUT.png [TEXTDIR...]
//       glyph grid by JIS rows: row 1 ASCII 0x21-0x7E, row 2 half-width kana
//       0xA1-0xDF, row 3 JIS row 1, rows 4-10 JIS rows 2-8, row 11 JIS row 13,
//       rows 12-43 the first-level kanji (JIS rows 16-47); below them, rows
//       44 on (JIS rows 80 on: the second-level kanji and the extensions) hold
//       only the characters that the UTF-8 texts under the TEXTDIRs use, and
//       the sheet ends after the last row that holds one
//   fontgen strip FONT CELLW CELLH FIRST COUNT OUT.png
//       one row of COUNT characters from the ASCII code FIRST
//   fontgen icons FONT OUT.png
//       the 240x160 key-icon sheet (six round buttons, one square, four
//       shoulder plates, one wide plate)
// Glyphs are white with the coverage as alpha.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/base/le_bytes.h"
#include "host/base/text_code.h"
#include "tool_args.h"

namespace {

struct Image
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Image(int iw, int ih) : w(iw), h(ih), rgba(static_cast<size_t>(iw) * ih * 4, 0) {}
    void Blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, int a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0)
            return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        const int inv = 255 - a;
        p[0] = static_cast<uint8_t>((r * a + p[0] * inv) / 255);
        p[1] = static_cast<uint8_t>((g * a + p[1] * inv) / 255);
        p[2] = static_cast<uint8_t>((b * a + p[2] * inv) / 255);
        p[3] = static_cast<uint8_t>(a + p[3] * inv / 255);
    }
};

bool WritePng(const Image& img, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < img.h; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.rgba[static_cast<size_t>(y) * img.w * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// Unicode of a Shift-JIS character (1 or 2 bytes); 0 when there is none.
uint32_t SjisToUnicode(const uint8_t* s, size_t n)
{
    std::string out;
    if (!ov::ConvertText(ov::TextCode::Utf32Le, ov::TextCode::Cp932,
                         std::string_view(reinterpret_cast<const char*>(s), n), out) ||
        out.size() != 4)
        return 0;
    return ov::LoadU32(reinterpret_cast<const uint8_t*>(out.data()));
}

uint32_t JisToUnicode(int j1, int j2)
{
    uint8_t s[2];
    s[0] = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    s[1] = static_cast<uint8_t>(j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E));
    return SjisToUnicode(s, 2);
}

struct Renderer
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    bool Open(const char* path)
    {
        return FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) == 0;
    }
    // Draws the character centred in the box (x, y, w, h), em size px.
    void Glyph(Image& img, uint32_t code, int x, int y, int w, int h, int px, uint8_t r = 255,
               uint8_t g = 255, uint8_t b = 255)
    {
        if (!code || FT_Set_Pixel_Sizes(face, 0, px) != 0)
            return;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            return;
        // Hinting can snap a hairline (the low line '_' at 16 pixels) to
        // nothing: such a glyph is rendered again unhinted.
        if ((face->glyph->bitmap.rows == 0 || face->glyph->bitmap.width == 0) &&
            FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            return;
        const FT_GlyphSlot s = face->glyph;
        const int asc = static_cast<int>(face->size->metrics.ascender >> 6);
        const int desc = static_cast<int>(-face->size->metrics.descender >> 6);
        const int baseline = y + (h - (asc + desc)) / 2 + asc;
        const int adv = static_cast<int>(s->advance.x >> 6);
        const int left = x + (w - adv) / 2 + s->bitmap_left;
        const int top = baseline - s->bitmap_top;
        for (unsigned row = 0; row < s->bitmap.rows; ++row)
            for (unsigned col = 0; col < s->bitmap.width; ++col) {
                const int gx = left + static_cast<int>(col), gy = top + static_cast<int>(row);
                if (gx >= x && gx < x + w && gy >= y && gy < y + h)
                    img.Blend(gx, gy, r, g, b, s->bitmap.buffer[row * s->bitmap.pitch + col]);
            }
    }
};

// Code points of the non-ASCII characters of every UTF-8 file under the
// folders (files that are not UTF-8 are skipped).
std::set<uint32_t> UsedCharacters(const std::vector<std::string>& dirs)
{
    std::set<uint32_t> used;
    for (const std::string& dir : dirs) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file())
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string utf32;
            if (!ov::ConvertText(ov::TextCode::Utf32Le, ov::TextCode::Utf8, text, utf32))
                continue;
            for (size_t i = 0; i + 4 <= utf32.size(); i += 4) {
                const uint32_t c = ov::LoadU32(reinterpret_cast<const uint8_t*>(utf32.data() + i));
                if (c >= 0x80)
                    used.insert(c);
            }
        }
        if (ec)
            std::fprintf(stderr, "fontgen: cannot read the texts under %s: %s\n", dir.c_str(),
                         ec.message().c_str());
    }
    return used;
}

int Sheet(Renderer& f, int cw, int ch, int em, const char* out, const std::set<uint32_t>& used)
{
    // JIS rows 0x30 on sit at sheet row j1 - 36; past the first-level kanji
    // only the used characters are drawn.
    constexpr int BASE_ROWS = 44;
    int rows = BASE_ROWS;
    for (int j1 = BASE_ROWS + 36; j1 <= 0x7E; ++j1)
        for (int j2 = 0x21; j2 <= 0x7E; ++j2)
            if (const uint32_t u = JisToUnicode(j1, j2); u && used.count(u))
                rows = std::max(rows, j1 - 36 + 1);
    Image img(94 * cw, rows * ch);
    // Texts advance by the font size (16 or 24), not by the cell width.
    const int px = em;
    for (int c = 0x21; c <= 0x7E; ++c) {
        const uint8_t b = static_cast<uint8_t>(c);
        f.Glyph(img, SjisToUnicode(&b, 1), (c - 0x21) * cw, 1 * ch, cw, ch, px);
    }
    for (int c = 0xA1; c <= 0xDF; ++c) {
        const uint8_t b = static_cast<uint8_t>(c);
        f.Glyph(img, SjisToUnicode(&b, 1), (c - 0xA1) * cw, 2 * ch, cw, ch, px);
    }
    auto jisRow = [&](int j1, int row) {
        for (int j2 = 0x21; j2 <= 0x7E; ++j2)
            f.Glyph(img, JisToUnicode(j1, j2), (j2 - 0x21) * cw, row * ch, cw, ch, px);
    };
    for (int j1 = 0x21; j1 <= 0x28; ++j1)
        jisRow(j1, j1 - 30 < 3 ? 3 : j1 - 30);
    jisRow(0x2D, 11);
    for (int j1 = 0x30; j1 - 36 < BASE_ROWS; ++j1)
        jisRow(j1, j1 - 36);
    for (int j1 = BASE_ROWS + 36; j1 - 36 < rows; ++j1)
        for (int j2 = 0x21; j2 <= 0x7E; ++j2)
            if (const uint32_t u = JisToUnicode(j1, j2); u && used.count(u))
                f.Glyph(img, u, (j2 - 0x21) * cw, (j1 - 36) * ch, cw, ch, px);
    return WritePng(img, out) ? 0 : 1;
}

int Strip(Renderer& f, int cw, int ch, int first, int count, const char* out)
{
    Image img(cw * count, ch);
    for (int i = 0; i < count; ++i)
        f.Glyph(img, static_cast<uint32_t>(first + i), i * cw, 0, cw, ch, ch);
    return WritePng(img, out) ? 0 : 1;
}

void Plate(Image& img, int x, int y, int w, int h, bool round, uint8_t r, uint8_t g, uint8_t b)
{
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, rad = std::min(w, h) * 0.5f - 2.0f;
    for (int yy = y + 2; yy < y + h - 2; ++yy)
        for (int xx = x + 2; xx < x + w - 2; ++xx) {
            if (round) {
                const float d = std::hypot(xx + 0.5f - cx, yy + 0.5f - cy);
                const int a = static_cast<int>(std::clamp((rad - d + 0.5f) * 255.0f, 0.0f, 255.0f));
                img.Blend(xx, yy, r, g, b, a);
            } else {
                img.Blend(xx, yy, r, g, b, 255);
            }
        }
}

int Icons(Renderer& f, const char* out)
{
    Image img(240, 160);
    const char* round[6] = {"A", "B", "X", "Y", "L", "R"};
    const uint8_t tint[6][3] = {{60, 170, 60},  {200, 50, 50}, {50, 90, 200},
                                {210, 170, 30}, {90, 90, 90},  {90, 90, 90}};
    for (int n = 0; n < 6; ++n) {
        Plate(img, 40 * n, 0, 40, 40, true, tint[n][0], tint[n][1], tint[n][2]);
        f.Glyph(img, static_cast<uint32_t>(round[n][0]), 40 * n, 0, 40, 40, 26);
    }
    Plate(img, 0, 40, 40, 40, false, 70, 70, 70);
    f.Glyph(img, 0x2261, 0, 40, 40, 40, 26); // ≡ menu
    const char* plates[4] = {"LB", "RB", "LT", "RT"};
    for (int n = 0; n < 4; ++n) {
        Plate(img, 60 * n, 80, 60, 40, false, 70, 70, 70);
        f.Glyph(img, static_cast<uint32_t>(plates[n][0]), 60 * n + 8, 80, 22, 40, 24);
        f.Glyph(img, static_cast<uint32_t>(plates[n][1]), 60 * n + 30, 80, 22, 40, 24);
    }
    Plate(img, 0, 120, 60, 40, false, 40, 60, 110);
    f.Glyph(img, 0x21C4, 0, 120, 60, 40, 26); // ⇄ switch
    return WritePng(img, out) ? 0 : 1;
}

} // namespace

constexpr char kToolUsage[] = "usage: fontgen sheet FONT CELLW CELLH EM OUT.png [TEXTDIR...] | strip FONT CELLW CELLH FIRST COUNT OUT.png | icons FONT OUT.png\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    Renderer f;
    if (argc < 3 || !f.Open(argv[2])) {
        return ToolUsageError(kToolUsage);
    }
    const std::string cmd = argv[1];
    if (cmd == "sheet" && argc >= 7)
        return Sheet(f, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6],
                     UsedCharacters(std::vector<std::string>(argv + 7, argv + argc)));
    if (cmd == "strip" && argc == 8)
        return Strip(f, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                     argv[7]);
    if (cmd == "icons" && argc == 4)
        return Icons(f, argv[3]);
    return ToolUsageError(kToolUsage);
}
