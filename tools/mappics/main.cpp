// mappics: the pictures of the hex map views for the demo data.
//   mappics LAND_CSV ART_DIR OUTDIR
// writes under OUTDIR/IMAGE/SLG:
//   TERRAIN_0_0.QVA    day terrain: ground cells (cell = the land's picture
//                      number) drawn from ART_DIR's terrain sources
//                      (terrain/lands.txt names each picture's drawing; a
//                      picture without one is a hex in the land's mini-map
//                      colour), cut to the hex, river links (65 +
//                      mask, 130 + mask for deep rivers), facility marks (200-255)
//   TERRAIN_0_2.QVA    the same by night
//   ROAD.QVA           13 x 20 road cells of 32 x 24: road n joins the directions of n's low six bits
//   SLG_BORDERLINE.QVA 6 x 10 border cells: cell style x 6 + n is edge n drawn in that style
// The terrain grid follows from the picture size and is halved, so the terrain
// sheets are twice the size of the 16 x 16 cells they hold.
#include "engine/core/qva.h"
#include "host/base/image_codec.h"
#include "model/map_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "svg_render.h"
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;
using namespace ov::host;

namespace {

struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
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
    int w, h;
    std::vector<uint8_t> px;
};

Rgba FromArgb(uint32_t v)
{
    return Rgba{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

Rgba Scale(Rgba c, float f)
{
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f)); };
    return Rgba{s(c.r), s(c.g), s(c.b), c.a};
}

// Night: darker, with a blue cast.
Rgba Night(Rgba c)
{
    Rgba d = Scale(c, 0.45f);
    d.b = uint8_t(std::min(255, d.b + 40));
    return d;
}

// A pointy-top hex filling a cell of w x h.
bool InsideHex(int x, int y, int w, int h)
{
    float cx = (float(w) - 1) / 2, top = float(h) / 4;
    float dx = std::fabs(float(x) - cx);
    if (y < top)
        return dx <= (float(w) / 2) * (float(y) + 0.5f) / top;
    if (y > h - 1 - top)
        return dx <= (float(w) / 2) * (float(h - 1 - y) + 0.5f) / top;
    return true;
}

// Edge midpoints of directions 0-5 (west, lower left, lower right, east,
// upper right, upper left) in a cell of w x h.
void EdgePoint(int d, int w, int h, float& x, float& y)
{
    const float fx[6] = {0.0f, 0.25f, 0.75f, 1.0f, 0.75f, 0.25f};
    const float fy[6] = {0.5f, 0.875f, 0.875f, 0.5f, 0.125f, 0.125f};
    x = fx[d] * float(w - 1);
    y = fy[d] * float(h - 1);
}

// Corners of edge d of the hex (the side facing direction d).
void EdgeCorners(int d, int w, int h, float& x0, float& y0, float& x1, float& y1)
{
    const float cx[6] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f}; // corners from upper left going round
    const float cy[6] = {0.25f, 0.75f, 1.0f, 0.75f, 0.25f, 0.0f};
    // Edge 0 (west) joins corners 0-1, 1 joins 1-2, 2 joins 2-3, 3 joins 3-4,
    // 4 (upper right) joins 4-5, 5 (upper left) joins 5-0.
    int a = d, b = (d + 1) % 6;
    x0 = cx[a] * float(w - 1), y0 = cy[a] * float(h - 1);
    x1 = cx[b] * float(w - 1), y1 = cy[b] * float(h - 1);
}

void Line(Image& img, int ox, int oy, float x0, float y0, float x1, float y1, int thick, Rgba c)
{
    int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
        for (int a = -(thick / 2); a < thick - thick / 2; ++a)
            for (int b = -(thick / 2); b < thick - thick / 2; ++b)
                img.Put(ox + x + a, oy + y + b, c);
    }
}

void FillHex(Image& img, int ox, int oy, int w, int h, Rgba fill)
{
    Rgba edge = Scale(fill, 0.8f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (InsideHex(x, y, w, h)) {
                bool rim = !InsideHex(x - 1, y, w, h) || !InsideHex(x + 1, y, w, h) ||
                           !InsideHex(x, y - 1, w, h) || !InsideHex(x, y + 1, w, h);
                img.Put(ox + x, oy + y, rim ? edge : fill);
            }
}

// Spokes from the centre to the edges named by the mask's bits.
void Links(Image& img, int ox, int oy, int w, int h, int mask, int thick, Rgba c)
{
    float cx = float(w - 1) / 2, cy = float(h - 1) / 2;
    for (int d = 0; d < 6; ++d)
        if (mask & (1 << d)) {
            float x, y;
            EdgePoint(d, w, h, x, y);
            Line(img, ox, oy, cx, cy, x, y, thick, c);
        }
}

// Picture number and mini-map colour of each land in the land table source:
// the cells before the ten flag cells and landValue8 at the end of a line.
bool ReadLands(const char* path, std::vector<std::pair<int, uint32_t>>& lands)
{
    std::string text;
    if (!ToolReadFile("mappics", path, text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        if (cells.size() < 13) {
            std::fprintf(stderr, "mappics: short land line in %s\n", path);
            return false;
        }
        int picture = std::atoi(cells[cells.size() - 12].c_str());
        int colourIndex = std::atoi(cells[cells.size() - 13].c_str());
        auto colour = ov::model::MiniMapLandColour(colourIndex);
        lands.emplace_back(picture, colour.value_or(0xFF000000u));
    }
    return true;
}

bool WriteQva(const std::filesystem::path& path, const Image& img)
{
    std::vector<uint8_t> png = HostEncodePngRgba(img.w, img.h, img.px.data());
    if (png.empty())
        return false;
    std::vector<uint8_t> qva = WrapQva(img.w, img.h, png);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(qva.data()), std::streamsize(qva.size()));
    if (!out) {
        std::fprintf(stderr, "mappics: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

constexpr int kCellW = 32, kCellH = 25, kTerrainCols = 16, kTerrainRows = 16;

// The ground drawing of each land picture (terrain/lands.txt, "n name"),
// drawn at the cell size; pictures without one stay empty.
bool ReadGroundArt(const std::filesystem::path& art, std::vector<std::vector<uint8_t>>& ground)
{
    ground.assign(65, {});
    const std::filesystem::path list = art / "terrain" / "lands.txt";
    std::string text;
    if (!ToolReadFile("mappics", list.string(), text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int n = 0;
        std::string name;
        if (!(s >> n >> name) || n < 0 || n >= 65 ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789") != std::string::npos) {
            std::fprintf(stderr, "mappics: %s: expected \"n name\" with n 0-64: %s\n", list.c_str(), line.c_str());
            return false;
        }
        SvgPicture pic;
        std::string error;
        if (!RenderSvgFile((art / "terrain" / (name + ".svg")).string(), pic, error, kCellW, kCellH)) {
            std::fprintf(stderr, "mappics: %s\n", error.c_str());
            return false;
        }
        ground[size_t(n)] = std::move(pic.rgba);
    }
    return true;
}

// A hex of the ground drawing laid over the land's colour, its rim a shade
// darker so the hexes read as a grid.
void PaintHex(Image& img, int ox, int oy, const std::vector<uint8_t>& art, Rgba base, bool night)
{
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            if (!InsideHex(x, y, kCellW, kCellH))
                continue;
            const uint8_t* p = &art[(size_t(y) * kCellW + size_t(x)) * 4];
            auto over = [&](uint8_t top, uint8_t under) { return uint8_t((top * p[3] + under * (255 - p[3]) + 127) / 255); };
            Rgba c{over(p[0], base.r), over(p[1], base.g), over(p[2], base.b), 255};
            const bool rim = !InsideHex(x - 1, y, kCellW, kCellH) || !InsideHex(x + 1, y, kCellW, kCellH) ||
                             !InsideHex(x, y - 1, kCellW, kCellH) || !InsideHex(x, y + 1, kCellW, kCellH);
            if (rim)
                c = Scale(c, 0.82f);
            img.Put(ox + x, oy + y, night ? Night(c) : c);
        }
}

Image Terrain(const std::vector<std::pair<int, uint32_t>>& lands,
              const std::vector<std::vector<uint8_t>>& ground, bool night)
{
    auto tone = [night](Rgba c) { return night ? Night(c) : c; };
    Image img(kTerrainCols * kCellW * 2, kTerrainRows * kCellH * 2);
    auto origin = [](int n, int& ox, int& oy) {
        ox = (n % kTerrainCols) * kCellW;
        oy = (n / kTerrainCols) * kCellH;
    };
    int ox, oy;
    for (const auto& [picture, colour] : lands) {
        if (picture < 0 || picture >= 65)
            continue;
        origin(picture, ox, oy);
        if (!ground[size_t(picture)].empty())
            PaintHex(img, ox, oy, ground[size_t(picture)], FromArgb(colour), night);
        else
            FillHex(img, ox, oy, kCellW, kCellH, tone(FromArgb(colour)));
    }
    for (int mask = 1; mask < 64; ++mask) {
        origin(65 + mask, ox, oy);
        Links(img, ox, oy, kCellW, kCellH, mask, 3, tone(Rgba{60, 120, 220, 255}));
        origin(130 + mask, ox, oy);
        Links(img, ox, oy, kCellW, kCellH, mask, 5, tone(Rgba{25, 60, 160, 255}));
    }
    for (int n = 200; n < kTerrainCols * kTerrainRows; ++n) {
        origin(n, ox, oy);
        Rgba c = tone(Rgba{90, 90, 96, 255});
        for (int y = 8; y < 17; ++y)
            for (int x = 11; x < 21; ++x)
                img.Put(ox + x, oy + y, c);
    }
    return img;
}

Image Roads()
{
    constexpr int w = 32, h = 24, cols = 13, rows = 20;
    Image img(cols * w, rows * h);
    for (int n = 1; n < cols * rows; ++n) {
        int ox = (n % cols) * w, oy = (n / cols) * h;
        int mask = n & 63;
        if (mask == 0) {
            for (int y = 9; y < 15; ++y)
                for (int x = 13; x < 19; ++x)
                    img.Put(ox + x, oy + y, Rgba{150, 140, 120, 255});
            continue;
        }
        Links(img, ox, oy, w, h, mask, 4, Rgba{150, 140, 120, 255});
        Links(img, ox, oy, w, h, mask, 2, Rgba{200, 190, 170, 255});
    }
    return img;
}

Image Borders()
{
    constexpr int cols = 6, rows = 10;
    Image img(cols * kCellW, rows * kCellH);
    for (int style = 0; style < rows; ++style)
        for (int d = 0; d < cols; ++d) {
            int ox = d * kCellW, oy = style * kCellH;
            float x0, y0, x1, y1;
            EdgeCorners(d, kCellW, kCellH, x0, y0, x1, y1);
            uint8_t a = uint8_t(255 - 12 * style);
            Line(img, ox, oy, x0, y0, x1, y1, 1 + style % 3, Rgba{255, 255, 255, a});
        }
    return img;
}

} // namespace

constexpr char kToolUsage[] = "usage: mappics LAND_CSV ART_DIR OUTDIR\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc != 4) {
        return ToolUsageError(kToolUsage);
    }
    std::vector<std::pair<int, uint32_t>> lands;
    std::vector<std::vector<uint8_t>> ground;
    if (!ReadLands(argv[1], lands) || !ReadGroundArt(argv[2], ground))
        return 1;
    std::filesystem::path dir = std::filesystem::path(argv[3]) / "IMAGE" / "SLG";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = WriteQva(dir / "TERRAIN_0_0.QVA", Terrain(lands, ground, false)) &&
              WriteQva(dir / "TERRAIN_0_2.QVA", Terrain(lands, ground, true)) &&
              WriteQva(dir / "ROAD.QVA", Roads()) && WriteQva(dir / "SLG_BORDERLINE.QVA", Borders());
    return ok ? 0 : 1;
}
