// mapsearch: runs the rules' map searches on a scenario map set up as the
// game sets it up, and prints their results as text (grids of one value per
// hex, "." for an unreached hex).
//
//   mapsearch MAPFILE [--option N=V]... CMD ARGS...
//   cost SIDE TROOP [--plain] [--limit N]   route table 0 of a human command
//   marks SIDE TROOP                        the optimisation map's mark words
//   route SIDE TROOP COL ROW                the route to a hex
//   ring COL ROW RADIUS [--min N]           the ring walk's visit order
//   layers SIDE                             scouting, interception and ECM after a phase start
//   capital SIDE KIND                       the capital distance table
//   options                                 rule options: number, key, raw and read value
//
// The data root is the folder that holds the map's "Map" folder.
#include "model/game_document.h"
#include "model/map_layers.h"
#include "rules/map/capital_maps.h"
#include "rules/map/map_state.h"
#include "rules/framework/option_rules.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"
#include "harness/rules/tool_map_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iconv.h>
#include <string>
#include <vector>
#include "tool_args.h"

using namespace ov::model;
using namespace ov::rules;

namespace {

constexpr char kToolUsage[] = "usage: mapsearch MAPFILE [--option N=V]... cost|marks|route|ring|layers|capital|options ARGS...\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

std::string Utf8(const char* sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == (iconv_t)-1)
        return sjis;
    std::string in(sjis), out(in.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1))
        return sjis;
    out.resize(out.size() - ol);
    return out;
}

void Grid(KVORDocument& doc, const std::function<std::string(int, int)>& cell)
{
    for (int row = 0; row < doc.map().mapHeight(); ++row) {
        std::printf("row %d:", row);
        for (int col = 0; col < doc.map().mapWidth(); ++col)
            std::printf(" %s", cell(col, row).c_str());
        std::printf("\n");
    }
}

std::string Cost(int64_t v)
{
    return v < 0 ? "." : std::to_string(v);
}

bool ParseInt(const char* s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end)
        return false;
    out = int(v);
    return true;
}

// The route object of a human command for the troop (safe route, troops
// marked; limit: the move range, or the high-speed range when larger).
bool BuildCommandMap(KVORDocument& doc, int side, int troop, bool plain, int limit, KVOROptimizeProc& opt)
{
    if (side < 0 || side > 7 || !doc.sides().isTroopIndexValid(side, troop) ||
        !doc.sides().getTroop(side, troop).IsValid()) {
        std::fprintf(stderr, "mapsearch: no troop %d of side %d\n", troop, side);
        return false;
    }
    TroopRecord& t = doc.sides().getTroop(side, troop);
    bool canAct = doc.canTroopAct(side, troop, false);
    int move = canAct ? t.GetMoveRange(doc) : 0;
    int act = (doc.turn().getRuleOption(ov::model::kOption40HighSpeedMove) && canAct)
                  ? t.GetMoveRangeHalfFuel(doc)
                  : 0;
    opt.setMoveLimit(limit >= 0 ? limit : std::max(move, act));
    opt.setSafeRoute(!plain);
    opt.setMarkTroops(!plain);
    opt.buildMaps();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 3)
        return Usage();
    std::vector<std::pair<int, int>> options;
    int at = 2;
    while (at < argc && std::strcmp(argv[at], "--option") == 0 && at + 1 < argc) {
        std::pair<int, int> nv;
        if (!ParseRuleOptionArg(argv[at + 1], nv)) {
            std::fprintf(stderr, "mapsearch: bad option %s\n", argv[at + 1]);
            return 2;
        }
        options.push_back(nv);
        at += 2;
    }
    if (at >= argc)
        return Usage();
    std::string cmd = argv[at++];
    std::vector<int> args;
    bool plain = false;
    int limit = -1, minRing = 0;
    for (; at < argc; ++at) {
        int v = 0;
        if (std::strcmp(argv[at], "--plain") == 0)
            plain = true;
        else if (std::strcmp(argv[at], "--limit") == 0 && at + 1 < argc && ParseInt(argv[at + 1], limit))
            ++at;
        else if (std::strcmp(argv[at], "--min") == 0 && at + 1 < argc && ParseInt(argv[at + 1], minRing))
            ++at;
        else if (ParseInt(argv[at], v))
            args.push_back(v);
        else
            return Usage();
    }

    KVORDocument doc;
    SetGameDocument(&doc);
    std::string error;
    if (!SetUpToolMap(doc, argv[1], options, error)) {
        // The map loader has logged the one line that names the map and the reason.
        SetGameDocument(nullptr);
        return 1;
    }

    int status = 0;
    auto need = [&](size_t n) {
        if (args.size() != n) {
            status = Usage();
            return false;
        }
        return true;
    };
    if (cmd == "cost" && need(2)) {
        KVOROptimizeProc opt(doc, args[0], args[1]);
        if (BuildCommandMap(doc, args[0], args[1], plain, limit, opt))
            Grid(doc, [&](int c, int r) { return Cost(opt.getRouteCostIn(c, r, 0)); });
        else
            status = 1;
    } else if (cmd == "marks" && need(2)) {
        KVOROptimizeProc opt(doc, args[0], args[1]);
        if (BuildCommandMap(doc, args[0], args[1], plain, limit, opt)) {
            opt.markStopHexes(false);
            Grid(doc, [&](int c, int r) {
                char b[16];
                std::snprintf(b, sizeof b, "%x", opt.getMark(c, r));
                return std::string(b);
            });
        } else {
            status = 1;
        }
    } else if (cmd == "route" && need(4)) {
        KVOROptimizeProc opt(doc, args[0], args[1]);
        if (BuildCommandMap(doc, args[0], args[1], plain, limit, opt)) {
            std::vector<HexPos> path;
            if (opt.getRoute(args[2], args[3], path, -1)) {
                std::printf("route %zu, cost %lld:", path.size(),
                            (long long)opt.getRouteCost(args[2], args[3], -1));
                for (HexPos p : path)
                    std::printf(" %d,%d", p.col, p.row);
                std::printf("\n");
            } else {
                std::printf("unreached\n");
            }
        } else {
            status = 1;
        }
    } else if (cmd == "ring" && need(3)) {
        class Order : public KVORHexRangeProc
        {
        public:
            using KVORHexRangeProc::KVORHexRangeProc;

        protected:
            void procHex(int col, int row) override
            {
                std::printf("ring %d: %d,%d\n", ringNumber(), col, row);
            }
        } order(doc);
        order.setMinRing(minRing);
        order.run(args[0], args[1], args[2]);
    } else if (cmd == "layers" && need(1)) {
        int side = args[0];
        MapLayers& layers = doc.mapLayers();
        std::printf("scouted\n");
        Grid(doc, [&](int c, int r) { return std::to_string(int(layers.scouted.isHexScouted(side, c, r))); });
        std::printf("intercepted (codes 0-7 by others)\n");
        Grid(doc, [&](int c, int r) {
            int m = 0;
            for (int code = 0; code < 8; ++code)
                m |= layers.intercept.isInterceptedByOther(side, c, r, code) << code;
            return std::to_string(m);
        });
        std::printf("countermeasures (side bits)\n");
        Grid(doc, [&](int c, int r) {
            int m = 0;
            for (int s = 0; s < 8; ++s)
                m |= layers.ecm.isCoveredBy(s, c, r) << s;
            return std::to_string(m);
        });
    } else if (cmd == "capital" && need(2)) {
        // A game start records each side's capital hex; do the same here
        // (the first capital base the side owns) when none is recorded.
        if (args[0] >= 0 && args[0] < 8 && getCapitalBaseHex(doc, args[0]).col < 0)
            for (int b = 0; b < doc.bases().getBaseCount(); ++b) {
                const BaseRecord& base = doc.bases().getBase(b);
                if (base.owner1 == args[0] + 1 && (base.land == 31 || base.land == 42)) {
                    SetSideCapitalHex(doc, args[0], base.col, base.row);
                    break;
                }
            }
        HexPos c = getCapitalHex(doc, args[0]);
        std::printf("capital %d,%d kind %d\n", c.col, c.row, args[1]);
        Grid(doc,
             [&](int col, int row) { return Cost(getCapitalRouteCost(doc, args[0], args[1], col, row)); });
    } else if (cmd == "options" && need(0)) {
        for (int n = 0; n < 77; ++n) {
            const char* key = RuleOptionKey(n);
            std::printf("%d %s %d %d\n", n, key ? Utf8(key).c_str() : "-", doc.turn().getRuleOptionRaw(n),
                        doc.turn().getRuleOption(n));
        }
    } else if (status == 0) {
        status = Usage();
    }
    SetGameDocument(nullptr);
    return status;
}
