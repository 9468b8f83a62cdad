// aidump: what the computer player sees of a scenario map for one side.
//
//   aidump MAPFILE SIDE [--seed N]
//
// Sets the map up as a game start does, chooses the side's target side, runs
// the strategic analysis and builds the target order, then prints:
//   areas W H
//   area C R scout S base B power P0 P1 P2 distance D land A B   (power on layer 3)
//   regions N
//   region N own O friendly F unfriendly U free R troops T enemies E terrain 0xXX kinds 0xXX
//   target S
//   order K base I at C,R      (one line per base of the order)
//   table crc XXXXXXXX         (the think table as 125 x 13 little-endian int16)
// Exit 0 on success, 1 when the map does not load, 2 for bad arguments.
#include "ai/strategic_analysis.h"
#include "ai/think_base.h"
#include "ai/think_table.h"
#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "harness/rules/tool_map_setup.h"
#include "rules/turn/capital_hex.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include "tool_args.h"

using namespace ov::ai;
using namespace ov::model;
using namespace ov::rules;

namespace {

constexpr char kToolUsage[] = "usage: aidump MAPFILE SIDE [--seed N]\n";

int AdUsage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    long long side = -1, seed = 1;
    if (argc < 3 || !ParseToolInt(argv[2], 0, 7, side))
        return AdUsage();
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc && ParseToolInt(argv[i + 1], 0, 0x7FFFFFFF, seed))
            ++i;
        else
            return AdUsage();
    }
    KVORDocument doc;
    std::string error;
    if (!SetUpToolMap(doc, argv[1], {}, error)) {
        // The map loader has logged the one line that names the map and the reason.
        return 1;
    }
    if (!IsSideTakingPart(doc, int(side))) {
        std::fprintf(stderr, "aidump: side %lld does not take part in this map\n", side);
        return 1;
    }
    SeedRandomTable(doc, uint32_t(seed));
    // The game start stores every side's capital hex; the tool starts no game.
    for (int s = 0; s < 8; ++s)
        if (IsSideTakingPart(doc, s))
            UpdateCapitalHex(doc, s);
    ChooseTargetSide(doc, int(side));
    KVORStrategicAnalysis& a = StrategicAnalysisOf(doc);
    a.run(doc, int(side));
    a.buildTargetOrder(doc, int(side));

    std::printf("areas %d %d\n", a.gridWidth(), a.gridHeight());
    for (int r = 0; r < a.gridHeight(); ++r)
        for (int c = 0; c < a.gridWidth(); ++c)
            std::printf("area %d %d scout %d base %d power %d %d %d distance %d land %d %d\n", c, r,
                        a.getScoutLevel(c, r, 3), a.getBaseLevel(c, r), a.getPower(0, c, r, 3),
                        a.getPower(1, c, r, 3), a.getPower(2, c, r, 3), a.getDistanceLevel(c, r),
                        a.getLandALevel(c, r), a.getLandBLevel(c, r));
    const RegionMap& regions = a.getRegionMap();
    std::printf("regions %d\n", regions.regionCount());
    for (int n = 0; n < regions.regionCount(); ++n) {
        const auto& b = regions.getRegionRecord(n).bytes;
        std::printf("region %d own %d friendly %d unfriendly %d free %d troops %d enemies %d terrain 0x%02X "
                    "kinds 0x%02X\n",
                    n + 1, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    }
    std::printf("target %d\n", SideTargetSide(doc, int(side)));
    const auto& order = a.getTargetOrder().order();
    std::printf("order %d\n", int(order.size()));
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& base = Base(doc, order[k]);
        std::printf("order %d base %d at %d,%d\n", int(k + 1), order[k], int(base.col), int(base.row));
    }
    std::printf("table crc %08X\n", ThinkTableCrc32());
    return 0;
}
