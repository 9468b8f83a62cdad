// tacpics: the tactical map's pictures and effect table for the demo data.
//   tacpics EFFECT_TXT OUTDIR
// writes under OUTDIR:
//   IMAGE/UNIT.BIN        image list: the shadow, two empty entries, 53 unit
//                         and plate pairs (unit picture n, then its plate),
//                         and one closing entry that is never used
//   IMAGE/EFFECT.BIN      image list: entry n (1-5) is effect kind n's frames
//   IMAGE/OBJECT_0_0.BIN  static object pictures by day (entry n: picture n)
//   IMAGE/OBJECT_0_2.BIN  the same by night
//   IMAGE/OBJECT_F.BIN    owner overlays (white, tinted by the side colour)
//   DATA/SYS/EFFECT.DAT   six effect records of nine 32-bit values
//   IMAGE/SLG/*.QVA       the marks of the map view and of the pieces
// Pictures are generated shapes; cells are twice their size in texels, as
// the cell grids count half texels.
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
#include "tool_args.h"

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

Rgba Hsv(float h, float s, float v)
{
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    return Rgba{uint8_t((r + m) * 255), uint8_t((g + m) * 255), uint8_t((b + m) * 255), 255};
}

// Unit picture n: a body shape by its kind group, coloured by n.
Image UnitPicture(int n)
{
    Image img(128, 96);
    const Rgba body = Hsv(float((n * 47) % 360), 0.35f, 0.75f);
    const Rgba dark{40, 40, 40, 255};
    if (n <= 15) { // aircraft: wings and fuselage
        img.Rect(20, 40, 108, 52, body);
        img.Rect(56, 16, 72, 84, body);
        img.Rect(40, 70, 88, 78, body);
        img.Rect(60, 20, 68, 30, dark);
    } else if (n <= 38) { // ground vehicles: hull, turret, gun
        img.Rect(24, 50, 104, 76, body);
        img.Rect(44, 36, 80, 52, body);
        img.Rect(80, 40, 112, 46, dark);
        img.Rect(24, 76, 104, 84, dark);
    } else { // ships: a long hull
        img.Ellipse(64, 60, 52, 14, body);
        img.Rect(52, 36, 76, 52, body);
        img.Rect(60, 28, 66, 36, dark);
    }
    return img;
}

Image Plate()
{
    Image img(128, 96);
    img.Ellipse(64, 72, 56, 18, Rgba{255, 255, 255, 200});
    return img;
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
        {"IMAGE/SLG/PARTS002.QVA", 8, 16, 10, 1,
         [=](int n, Image& c) {
             // Seven-segment digits.
             static const int kSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
             const int s = kSeg[n];
             const Rgba on = white;
             if (s & 0x01)
                 c.Rect(3, 2, 13, 5, on);
             if (s & 0x02)
                 c.Rect(11, 2, 14, 16, on);
             if (s & 0x04)
                 c.Rect(11, 16, 14, 30, on);
             if (s & 0x08)
                 c.Rect(3, 27, 13, 30, on);
             if (s & 0x10)
                 c.Rect(2, 16, 5, 30, on);
             if (s & 0x20)
                 c.Rect(2, 2, 5, 16, on);
             if (s & 0x40)
                 c.Rect(3, 14, 13, 17, on);
         }},
        {"IMAGE/SLG/DEV_COUNT.QVA", 18, 20, 1, 1,
         [=](int, Image& c) {
             c.Rect(4, 4, 32, 36, Rgba{200, 200, 200, 255});
         }},
    };
}

bool ReadEffectTable(const char* path, std::vector<int32_t>& values)
{
    std::ifstream in(path);
    if (!in)
        return false;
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

constexpr char kToolUsage[] = "usage: tacpics EFFECT_TXT OUTDIR\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc != 3) {
        return ToolUsageError(kToolUsage);
    }
    const fs::path out(argv[2]);
    std::vector<int32_t> effects;
    if (!ReadEffectTable(argv[1], effects))
        return 1;
    std::vector<uint8_t> table(216, 0);
    for (size_t i = 0; i < effects.size(); ++i)
        Store32(table, i * 4, uint32_t(effects[i]));
    bool ok = WriteBytes(out / "DATA/SYS/EFFECT.DAT", table);

    // UNIT.BIN
    std::vector<std::vector<uint8_t>> units;
    Image shadow(80, 60);
    shadow.Ellipse(40, 34, 34, 16, Rgba{255, 255, 255, 255});
    units.push_back(shadow.Png());
    units.emplace_back();
    units.emplace_back();
    const std::vector<uint8_t> plate = Plate().Png();
    for (int n = 1; n <= 53; ++n) {
        units.push_back(UnitPicture(n).Png());
        units.push_back(plate);
    }
    units.push_back(UnitPicture(0).Png()); // the closing entry, never used
    ok = ok && WriteBytes(out / "IMAGE/UNIT.BIN", ImageList(units));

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

    // Static objects: pictures 1-8 (towns of growing size), by day and night, and their overlays.
    for (int night = 0; night < 2; ++night) {
        std::vector<std::vector<uint8_t>> objects(1);
        for (int n = 1; n <= 8; ++n) {
            Image img(64, 72);
            const uint8_t v = night ? 110 : 220;
            for (int b = 0; b < std::min(n, 4); ++b)
                img.Rect(8 + b * 12, 40 - b * 6, 20 + b * 12, 64,
                         Rgba{v, uint8_t(v - 30), uint8_t(v - 60), 255});
            if (night)
                img.Rect(12, 50, 16, 54, Rgba{255, 240, 120, 255});
            objects.push_back(img.Png());
        }
        ok = ok &&
             WriteBytes(out / (night ? "IMAGE/OBJECT_0_2.BIN" : "IMAGE/OBJECT_0_0.BIN"), ImageList(objects));
    }
    std::vector<std::vector<uint8_t>> tops(1);
    for (int n = 1; n <= 8; ++n) {
        Image img(72, 96);
        img.Rect(10, 20, 14, 60, Rgba{255, 255, 255, 255});
        img.Rect(14, 20, 40, 36, Rgba{255, 255, 255, 255});
        tops.push_back(img.Png());
    }
    ok = ok && WriteBytes(out / "IMAGE/OBJECT_F.BIN", ImageList(tops));

    for (const Mark& m : Marks())
        ok = ok && WriteQva(out / m.name, Sheet(m.cw, m.ch, m.cols, m.rows, m.paint));
    if (!ok) {
        std::fprintf(stderr, "tacpics: could not write under %s\n", argv[2]);
        return 1;
    }
    return 0;
}
