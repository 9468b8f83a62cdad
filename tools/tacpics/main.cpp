// tacpics: the tactical map's pictures and effect table for the demo data.
//   tacpics EFFECT_TXT ART_DIR OUTDIR
// writes under OUTDIR:
//   IMAGE/UNIT.BIN        image list: the shadow, two empty entries, 53 unit
//                         and plate pairs (unit picture n, then its plate),
//                         and one closing entry that is never used; drawn
//                         from ART_DIR's SVG sources (units/pictures.txt
//                         names each picture's class drawing, marks/ holds
//                         the plates and the shadow: unit pictures 1-15,
//                         the aircraft drawn 9 pixels higher, take the
//                         aircraft plate, the others the ground plate)
//   IMAGE/EFFECT.BIN      image list: entry n (1-5) is effect kind n's frames
//   IMAGE/OBJECT_0_0.BIN  static object pictures by day (entry n: picture n,
//                         drawn from ART_DIR/objects, objects/pictures.txt)
//   IMAGE/OBJECT_0_2.BIN  the same by night
//   IMAGE/OBJECT_F.BIN    owner overlays (white, tinted by the side colour)
//   DATA/SYS/EFFECT.DAT   six effect records of nine 32-bit values
//   IMAGE/SLG/*.QVA       the marks of the map view and of the pieces (the
//                         strength digits from ART_DIR/marks/digits.svg)
// The other pictures are generated shapes where they are data (effect
// frames sized by the effect table, zone edges by bit); cells are twice
// their size in texels, as the cell grids count half texels.
#include "engine/core/qva.h"
#include "host/base/image_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "svg_render.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;
using namespace ov::host;

namespace {

namespace fs = std::filesystem;

struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image
{
    Image(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}
    void Put(int x, int y, Rgba c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    void Rect(int x0, int y0, int x1, int y1, Rgba c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, c);
    }
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.0f)
                    Put(x, y, c);
            }
    }
    std::vector<uint8_t> Png() const { return HostEncodePngRgba(w, h, px.data()); }
    int w, h;
    std::vector<uint8_t> px;
};

// A sheet of cols x rows cells of (cw, ch) half-texels, each painted by paint(n, cell image).
Image Sheet(int cw, int ch, int cols, int rows, const std::function<void(int, Image&)>& paint)
{
    Image sheet(cw * 2 * cols, ch * 2 * rows);
    for (int n = 0; n < cols * rows; ++n) {
        Image cell(cw * 2, ch * 2);
        paint(n, cell);
        const int ox = (n % cols) * cw * 2, oy = (n / cols) * ch * 2;
        for (int y = 0; y < cell.h; ++y)
            for (int x = 0; x < cell.w; ++x) {
                const uint8_t* p = &cell.px[(size_t(y) * size_t(cell.w) + size_t(x)) * 4];
                sheet.Put(ox + x, oy + y, Rgba{p[0], p[1], p[2], p[3]});
            }
    }
    return sheet;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool WriteQva(const fs::path& path, const Image& img)
{
    return WriteBytes(path, WrapQva(img.w, img.h, img.Png()));
}

void Store32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An image list: offsets of the n entries, a closing word and 0, then the
// entries (an empty entry has no bytes).
std::vector<uint8_t> ImageList(const std::vector<std::vector<uint8_t>>& entries)
{
    const size_t table = (entries.size() + 2) * 4;
    std::vector<uint8_t> out(table, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        Store32(out, i * 4, uint32_t(out.size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    Store32(out, entries.size() * 4, uint32_t(out.size()));
    return out;
}

// An SVG source drawn at its own size; false (with one line on stderr) when it cannot be.
bool DrawSvg(const fs::path& path, Image& out)
{
    SvgPicture pic;
    std::string error;
    if (!RenderSvgFile(path.string(), pic, error)) {
        std::fprintf(stderr, "tacpics: %s\n", error.c_str());
        return false;
    }
    out = Image(pic.w, pic.h);
    out.px = std::move(pic.rgba);
    return true;
}

// The drawing of each picture 1-last of a list ("n name" lines); pictures
// not named draw the fallback.
bool ReadPictureNames(const fs::path& path, int last, const char* fallback, std::vector<std::string>& classes)
{
    classes.assign(size_t(last) + 1, fallback);
    std::string text;
    if (!ToolReadFile("tacpics", path.string(), text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int n = 0;
        std::string name;
        if (!(s >> n >> name) || n < 1 || n > last ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789") != std::string::npos) {
            std::fprintf(stderr, "tacpics: %s: expected \"n name\" with n 1-%d: %s\n", path.c_str(), last,
                         line.c_str());
            return false;
        }
        classes[size_t(n)] = name;
    }
    return true;
}

struct Mark
{
    const char* name;
    int cw, ch, cols, rows;
    std::function<void(int, Image&)> paint;
};

std::vector<Mark> Marks()
{
    const Rgba white{255, 255, 255, 255};
    auto outline = [](Image& c, Rgba col, int t) {
        c.Rect(0, 0, c.w, t, col);
        c.Rect(0, c.h - t, c.w, c.h, col);
        c.Rect(0, 0, t, c.h, col);
        c.Rect(c.w - t, 0, c.w, c.h, col);
    };
    // A hexagon outline in a 64 x 48 texel cell (corners 12 texels in).
    auto hexagon = [](Image& c, Rgba col, bool fill) {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int dx = x < 32 ? x : 63 - x;
                const int top = 12 - dx * 12 / 32, bottom = 35 + dx * 12 / 32;
                const bool inside = y >= top && y <= bottom;
                const bool edge = inside && (y <= top + 1 || y >= bottom - 1 || x <= 1 || x >= 62);
                if (fill ? inside : edge)
                    c.Put(x, y, col);
            }
    };
    // Zone marks: cell j (0-27) shows border bit j of a zone pattern - bit 0
    // a faint fill, the others one edge of the hexagon (edge j mod 6, drawn
    // further in for the inner rings); cells 28-55 are the bright phase.
    auto zone = [=](int n, Image& c, Rgba col) {
        const int j = n % 28;
        col.a = uint8_t(n >= 28 ? 230 : 150);
        if (j == 0) {
            hexagon(c, Rgba{col.r, col.g, col.b, 40}, true);
            return;
        }
        static const int kCorner[7][2] = {{32, 0}, {63, 12}, {63, 35}, {32, 47}, {0, 35}, {0, 12}, {32, 0}};
        const int e = j % 6, inset = j <= 6 || (j >= 13 && j <= 18) ? 0 : 4;
        for (int k = 0; k <= 64; ++k) {
            const float f = float(k) / 64.0f;
            const float x = float(kCorner[e][0]) + (float(kCorner[e + 1][0]) - float(kCorner[e][0])) * f;
            const float y = float(kCorner[e][1]) + (float(kCorner[e + 1][1]) - float(kCorner[e][1])) * f;
            const float px = x + (32.0f - x) * float(inset) / 32.0f,
                        py = y + (24.0f - y) * float(inset) / 24.0f;
            c.Rect(int(px) - 1, int(py) - 1, int(px) + 2, int(py) + 2, col);
        }
    };
    return {
        {"IMAGE/SLG/SLG_HEXFRAME.QVA", 32, 24, 1, 1,
         [=](int, Image& c) {
             hexagon(c, Rgba{20, 20, 20, 160}, false);
         }},
        {"IMAGE/SLG/SLG_HEXCURSORL.QVA", 40, 23, 3, 1,
         [=](int n, Image& c) {
             const Rgba y{255, uint8_t(200 + 25 * n), 0, 255};
             c.Rect(8, c.h - 8, c.w - 8, c.h - 2, y);
             c.Rect(8, c.h - 20, 14, c.h - 2, y);
             c.Rect(c.w - 14, c.h - 20, c.w - 8, c.h - 2, y);
         }},
        {"IMAGE/SLG/SLG_HEXCURSORL_B.QVA", 40, 33, 3, 1,
         [=](int n, Image& c) {
             const Rgba y{255, uint8_t(200 + 25 * n), 0, 255};
             c.Rect(8, 2, c.w - 8, 8, y);
             c.Rect(8, 2, 14, 20, y);
             c.Rect(c.w - 14, 2, c.w - 8, 20, y);
         }},
        {"IMAGE/SLG/SLG_CONTAINS_MARK01.QVA", 10, 10, 6, 1,
         [=](int n, Image& c) {
             c.Ellipse(10, 10, 6 + float(n % 3), 6 + float(n % 3), Rgba{255, 220, 0, 255});
         }},
        {"IMAGE/SLG/SLG_STACK_MARK01.QVA", 4, 4, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, 8, 8, Rgba{255, 255, 255, 255});
         }},
        {"IMAGE/SLG/SLG_STACK_MARK02.QVA", 4, 4, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, 8, 8, Rgba{200, 255, 200, 255});
         }},
        {"IMAGE/SLG/SLG_STACK_MARK03.QVA", 4, 4, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, 8, 8, Rgba{200, 200, 255, 255});
         }},
        {"IMAGE/SLG/SLG_STACK_MARK04.QVA", 4, 4, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, 8, 8, Rgba{255, 200, 120, 255});
         }},
        {"IMAGE/SLG/SLG_STACK_MARK05.QVA", 4, 4, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, 8, 8, Rgba{120, 200, 255, 255});
         }},
        {"IMAGE/SLG/SLG_MOVERANGE_ICON01.QVA", 32, 24, 1, 1,
         [=](int, Image& c) {
             c.Ellipse(32, 24, 6, 6, Rgba{80, 160, 255, 255});
         }},
        {"IMAGE/SLG/SLG_MINE_ICON01.QVA", 32, 24, 2, 1,
         [=](int n, Image& c) {
             c.Ellipse(32, 28, 10, 7, n ? Rgba{40, 80, 200, 255} : Rgba{160, 60, 40, 255});
         }},
        {"IMAGE/SLG/IC_BROKEN.QVA", 32, 36, 8, 1,
         [=](int n, Image& c) {
             c.Rect(16, 40, 48, 64, Rgba{90, 80, 70, 255});
             c.Ellipse(32, float(36 - n), 8, 10, Rgba{255, uint8_t(80 + n * 15), 0, 220});
         }},
        {"IMAGE/SLG/SLG_MOVERANGE_MARK01.QVA", 32, 36, 1, 10,
         [=](int n, Image& c) {
             for (int y = 12; y < 60; ++y)
                 for (int x = 0; x < 64; ++x)
                     if ((x / 4 + y / 4 + n) % 4 == 0)
                         c.Put(x, y, Rgba{80, 160, 255, 140});
         }},
        {"IMAGE/SLG/SLG_HIMOVERANGE_MARK01.QVA", 32, 24, 5, 1,
         [=](int n, Image& c) {
             hexagon(c, Rgba{80, 200, 255, uint8_t(60 + 30 * n)}, true);
         }},
        {"IMAGE/SLG/SLG_ATTACKRANGE_MARK01.QVA", 32, 24, 10, 1,
         [=](int n, Image& c) {
             hexagon(c, Rgba{255, 60, 60, uint8_t(60 + 15 * n)}, true);
         }},
        {"IMAGE/SLG/SLG_ECMRANGE_MARK01.QVA", 32, 24, 8, 7,
         [=](int n, Image& c) {
             zone(n, c, Rgba{120, 255, 120, 255});
         }},
        {"IMAGE/SLG/SLG_ECMRANGE_MARK02.QVA", 32, 24, 8, 7,
         [=](int n, Image& c) {
             zone(n, c, Rgba{255, 120, 255, 255});
         }},
        {"IMAGE/SLG/SLG_INTERRANGE_MARKER01.QVA", 32, 24, 8, 7,
         [=](int n, Image& c) {
             zone(n, c, Rgba{255, 255, 120, 255});
         }},
        {"IMAGE/SLG/SLG_INTERRANGE_MARKER02.QVA", 32, 24, 8, 7,
         [=](int n, Image& c) {
             zone(n, c, Rgba{255, 160, 60, 255});
         }},
        {"IMAGE/SLG/SLG_TRANS_MARK01.QVA", 10, 10, 6, 1,
         [=](int n, Image& c) {
             c.Rect(2, 2 + n % 3, 18, 14 + n % 3, Rgba{255, 255, 255, 255});
         }},
        {"IMAGE/SLG/SLG_END_MARK01.QVA", 9, 10, 1, 1,
         [=](int, Image& c) {
             c.Rect(0, 0, c.w, c.h, Rgba{60, 60, 60, 255});
             c.Rect(4, 8, 14, 12, white);
         }},
        {"IMAGE/SLG/SLG_AUTO_MARK02.QVA", 11, 11, 1, 1,
         [=](int, Image& c) {
             c.Ellipse(11, 11, 10, 10, Rgba{40, 120, 220, 255});
             outline(c, white, 1);
         }},
        {"IMAGE/SLG/DEV_COUNT.QVA", 18, 20, 1, 1,
         [=](int, Image& c) {
             c.Rect(4, 4, 32, 36, Rgba{200, 200, 200, 255});
         }},
    };
}

bool ReadEffectTable(const char* path, std::vector<int32_t>& values)
{
    std::string text;
    if (!ToolReadFile("tacpics", path, text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int32_t v;
        int n = 0;
        while (s >> v) {
            values.push_back(v);
            ++n;
        }
        if (n != 9) {
            std::fprintf(stderr, "tacpics: %s: a record needs nine values: %s\n", path, line.c_str());
            return false;
        }
    }
    if (values.size() != 54) {
        std::fprintf(stderr, "tacpics: %s: six records expected, %zu values read\n", path, values.size());
        return false;
    }
    return true;
}

} // namespace

constexpr char kToolUsage[] = "usage: tacpics EFFECT_TXT ART_DIR OUTDIR\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc != 4) {
        return ToolUsageError(kToolUsage);
    }
    const fs::path art(argv[2]), out(argv[3]);
    std::vector<int32_t> effects;
    if (!ReadEffectTable(argv[1], effects))
        return 1;
    std::vector<uint8_t> table(216, 0);
    for (size_t i = 0; i < effects.size(); ++i)
        Store32(table, i * 4, uint32_t(effects[i]));
    bool ok = WriteBytes(out / "DATA/SYS/EFFECT.DAT", table);

    // UNIT.BIN
    std::vector<std::vector<uint8_t>> units;
    std::vector<std::string> classes;
    Image shadow(1, 1), plate(1, 1), airPlate(1, 1), digits(1, 1);
    if (!ReadPictureNames(art / "units/pictures.txt", 53, "armour", classes) || !DrawSvg(art / "marks/shadow.svg", shadow) ||
        !DrawSvg(art / "marks/plate.svg", plate) || !DrawSvg(art / "marks/plate_air.svg", airPlate) ||
        !DrawSvg(art / "marks/digits.svg", digits))
        return 1;
    units.push_back(shadow.Png());
    units.emplace_back();
    units.emplace_back();
    const std::vector<uint8_t> platePng = plate.Png(), airPlatePng = airPlate.Png();
    // Pictures 1-15 are the aircraft, which the map lifts 9 pixels.
    constexpr int kLastLiftedPicture = 15;
    std::vector<uint8_t> picture;
    for (int n = 1; n <= 53; ++n) {
        Image img(1, 1);
        if (!DrawSvg(art / "units" / (classes[size_t(n)] + ".svg"), img))
            return 1;
        picture = img.Png();
        units.push_back(picture);
        units.push_back(n <= kLastLiftedPicture ? airPlatePng : platePng);
    }
    units.push_back(picture); // the closing entry, never used
    ok = ok && WriteBytes(out / "IMAGE/UNIT.BIN", ImageList(units));
    ok = ok && WriteQva(out / "IMAGE/SLG/PARTS002.QVA", digits);

    // EFFECT.BIN: kind n's frames in a row, cells from its record.
    std::vector<std::vector<uint8_t>> fx(1);
    for (int kind = 1; kind < 6; ++kind) {
        const int32_t* r = &effects[size_t(kind) * 9];
        const int cw = std::max(1, r[1] / 2), ch = std::max(1, r[2] / 2), frames = std::max(1, r[3]);
        Image sheet = Sheet(cw, ch, frames, 1, [&](int f, Image& c) {
            const float t = float(f + 1) / float(frames);
            c.Ellipse(float(c.w) / 2, float(c.h) / 2, float(c.w) / 2 * t, float(c.h) / 2 * t,
                      Rgba{255, uint8_t(220 - 30 * kind), uint8_t(40 * kind), uint8_t(255 - 20 * f)});
        });
        fx.push_back(sheet.Png());
    }
    ok = ok && WriteBytes(out / "IMAGE/EFFECT.BIN", ImageList(fx));

    // Static objects: pictures 1-8 by day, and by night darker with a blue
    // cast and lit windows (the drawings' warm yellow stays bright).
    std::vector<std::string> objectNames;
    if (!ReadPictureNames(art / "objects/pictures.txt", 8, "town_small", objectNames))
        return 1;
    std::vector<std::vector<uint8_t>> days(1), nights(1);
    for (int n = 1; n <= 8; ++n) {
        Image img(1, 1);
        if (!DrawSvg(art / "objects" / (objectNames[size_t(n)] + ".svg"), img))
            return 1;
        days.push_back(img.Png());
        for (size_t i = 0; i + 4 <= img.px.size(); i += 4) {
            uint8_t* p = &img.px[i];
            const bool lamp = p[0] > 200 && p[1] > 170 && p[2] < 140;
            if (!lamp) {
                p[0] = uint8_t(p[0] * 2 / 5);
                p[1] = uint8_t(p[1] * 2 / 5);
                p[2] = uint8_t(std::min(255, p[2] * 2 / 5 + 40));
            }
        }
        nights.push_back(img.Png());
    }
    ok = ok && WriteBytes(out / "IMAGE/OBJECT_0_0.BIN", ImageList(days)) &&
         WriteBytes(out / "IMAGE/OBJECT_0_2.BIN", ImageList(nights));
    Image flag(1, 1);
    if (!DrawSvg(art / "objects/owner_flag.svg", flag))
        return 1;
    std::vector<std::vector<uint8_t>> tops(9, flag.Png());
    tops[0].clear(); // entry 0 is empty, as in the day and night lists
    ok = ok && WriteBytes(out / "IMAGE/OBJECT_F.BIN", ImageList(tops));

    for (const Mark& m : Marks())
        ok = ok && WriteQva(out / m.name, Sheet(m.cw, m.ch, m.cols, m.rows, m.paint));
    if (!ok) {
        std::fprintf(stderr, "tacpics: could not write under %s\n", argv[2]);
        return 1;
    }
    return 0;
}
