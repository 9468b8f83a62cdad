// mapdump: prints a scenario map file's header fields, size, sides, bases
// and units, one line each. Exits 1 with the reason when the map is refused.
#include "engine/core/byte_io.h"
#include "info_windows/lists_window.h"
#include "model/map_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::model;
using namespace ov::ui;
using namespace ov::info_windows;

// Reads one map file whole into memory, parses it into a MapFile and prints from that model alone,
// so nothing reaches standard output until a parse has succeeded. With --mandate it prints just
// the three wrapped scenario texts; otherwise it goes from header to sides, owned hexes and units.
constexpr char kToolUsage[] =
    "usage: mapdump MAPFILE [--mandate]\n"
    "  --mandate  the outline, operation and victory texts, cut into lines as the lists window shows them\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    const bool mandate = argc == 3 && std::string(argv[2]) == "--mandate";
    // With no arguments the left side is already true, so argv[1] is not read.
    if ((argc != 2 && !mandate) || argv[1][0] == '-') {
        return ToolUsageError(kToolUsage);
    }
    std::vector<uint8_t> data;
    if (!ToolReadFile("mapdump", argv[1], data))
        return 1;
    MapFile m;
    std::string why, imageWhy;
    // The image form is tried only after the file form fails, and both fill the same m.
    if (!ParseMapFile(data.data(), data.size(), MapForm::File, m, &why) &&
        !ParseMapFile(data.data(), data.size(), MapForm::Image, m, &imageWhy)) {
        // The file form's reason: the image form refuses every later version alike.
        std::fprintf(stderr, "mapdump: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (mandate) {
        // Start of each text in the scenario block, matching where mapc stores brief 0, 1 and 2.
        static constexpr size_t OFFSETS[3] = {66, 4934, 9732};
        for (int i = 0; i < 3; ++i) {
            StringList lines;
            WrapMandateText(m.scenario, OFFSETS[i], &lines);
            std::printf("mandate %d: %zu lines\n", i, lines.size());
            for (const std::string& l : lines)
                std::printf("  %s\n", l.c_str());
        }
        return 0;
    }
    std::printf("version %d (%.16s)\n", m.version, GetMapMagic(m.version));
    std::printf("title \"%.40s\"\n", m.header.GetTitle());
    std::printf("size %d x %d, %zu hexes\n", m.Width(), m.Height(), m.hexes.size());
    std::printf("turn limit %d\n", m.header.GetTurnLimit());
    std::printf("rule option section %u bytes, map records %zu\n", m.ruleOptionSize, m.records.size());
    for (int s = 0; s < m.sideCount; ++s) {
        const MapSideSetup& S = m.sides[s];
        // UnitCount comes from the side's setup; mapc adds room= slots to it, so it can exceed the
        // unit lines printed below.
        std::printf(
            "side %d \"%.41s\" in play %d friends 0x%02x table %d kind %d units %d funds %d limit %u\n", s,
            S.Name(), S.InPlay(), S.FriendMask(), S.WeaponTableNo(), S.Kind(), S.UnitCount(),
            S.StartingFunds(), S.FundsLimit());
    }
    // Hexes are stored row by row: at width 40, k = 85 is column 5, row 2. Byte 1 holds the owner
    // plus one, so 3 prints side 2 and 0 means unowned.
    for (size_t k = 0; k < m.hexes.size(); ++k) {
        const auto& h = m.hexes[k].bytes;
        if (h[1] != 0)
            std::printf("base at %zu,%zu land %d owner side %d\n", k % size_t(m.Width()),
                        k / size_t(m.Width()), h[0], h[1] - 1);
    }
    // Covers all eight lists, not just sideCount; i counts from 0, as in mapc's aboard= and
    // follow=.
    for (int s = 0; s < 8; ++s)
        for (size_t i = 0; i < m.units[s].size(); ++i) {
            const MapUnitImage& u = m.units[s][i];
            std::printf("unit side %d #%zu weapon %d at %d,%d character %d\n", s, i, u.WeaponNo(), u.Col(),
                        u.Row(), u.CharacterNo1() - 1);
        }
    return 0;
}
