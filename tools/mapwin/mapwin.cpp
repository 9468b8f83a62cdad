// mapwin: the tactical map window's view of a scenario map, computed as the
// window computes it.
//
//   mapwin FILE [--zoom Z] [--scroll X Y] [--screen X Y] [--hexpos C R]
//
// Prints, one a line:
//   visible C R        hex columns and rows that fit the window at the zoom
//   range X0 X1 Y0 Y1  the scroll range
//   scroll X Y         the scroll (the one asked for, or 0 0, clamped)
//   rect L T R B       the hexes drawn (one hex of margin)
//   hex C R | hex none the hex under the virtual-screen point of --screen
//   point X Y          where effects put the hex of --hexpos on the screen
// Exit 1 when the map is refused, 2 for bad arguments.
#include "model/map_file.h"
#include "harness/rules/tool_map_setup.h"
#include "tactical_windows/map_window_view.h"
#include "tool_args.h"
#include "tool_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ov::tactical_windows;

namespace {

constexpr char kToolUsage[] = "usage: mapwin FILE [--zoom Z] [--scroll X Y] [--screen X Y] [--hexpos C R]\n";

int MwUsage()
{
    return ToolUsageError(kToolUsage);
}

bool MwPair(int argc, char** argv, int& i, long long lo, long long hi, long long* a, long long* b)
{
    if (i + 2 >= argc)
        return false;
    if (!ov::rules::ParseToolInt(argv[i + 1], lo, hi, *a) ||
        !ov::rules::ParseToolInt(argv[i + 2], lo, hi, *b))
        return false;
    i += 2;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2 || argv[1][0] == '-')
        return MwUsage();
    long long zoom = 100, sx = 0, sy = 0, px = 0, py = 0, hc = 0, hr = 0;
    bool scroll = false, screen = false, hexpos = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--zoom" && i + 1 < argc && ov::rules::ParseToolInt(argv[i + 1], 1, 1000, zoom)) {
            ++i;
        } else if (a == "--scroll" && MwPair(argc, argv, i, -100000, 100000, &sx, &sy)) {
            scroll = true;
        } else if (a == "--screen" && MwPair(argc, argv, i, -100000, 100000, &px, &py)) {
            screen = true;
        } else if (a == "--hexpos" && MwPair(argc, argv, i, 0, 127, &hc, &hr)) {
            hexpos = true;
        } else {
            return MwUsage();
        }
    }
    std::vector<uint8_t> data;
    if (!ToolReadFile("mapwin", argv[1], data))
        return 1;
    ov::model::MapFile m;
    std::string why;
    if (!ov::model::ParseMapFile(data.data(), data.size(), ov::model::MapForm::File, m, &why)) {
        std::fprintf(stderr, "mapwin: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    MapWindowView v;
    v.SetMapSize(m.Width(), m.Height()); // the scroll starts at 0, 0
    v.SetZoom(int(zoom), true);          // 45..200
    if (scroll) {
        v.SetScrollRaw(int(sx), int(sy));
        v.ClampScroll();
    }
    std::printf("visible %d %d\n", v.VisibleColumns(), v.VisibleRows());
    std::printf("range %d %d %d %d\n", v.MinX(), v.MaxX(), v.MinY(), v.MaxY());
    std::printf("scroll %d %d\n", v.ScrollX(), v.ScrollY());
    const MapViewRect r = v.VisibleHexRect(m.Width() - 1, m.Height() - 1);
    std::printf("rect %d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    if (screen) {
        int c = 0, rr = 0;
        if (v.ScreenToHex(int(px), int(py), &c, &rr))
            std::printf("hex %d %d\n", c, rr);
        else
            std::printf("hex none\n");
    }
    if (hexpos) {
        int x = 0, y = 0;
        v.GetHexScreenPos(int(hc), int(hr), &x, &y);
        std::printf("point %d %d\n", x, y);
    }
    return 0;
}
