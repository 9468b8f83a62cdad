// rulecheck: prints the battle rules' formulas and, on a scenario map set up
// as the game sets it up, a forecast or a seeded attack between two troops.
//
//   rulecheck eval slotpower P APT | level V L | reduce C P | night DAYLEN NIGHTSTART TURN
//                | roll A --seed N --count K | critical LEVEL [ADD RATE LEADADD LEADRATE]
//   rulecheck MAPFILE [--option N=V]... [--seed N] forecast S T S2 T2 [--from C R] [--slot N]
//   rulecheck MAPFILE [--option N=V]... [--seed N] attack S T S2 T2 [--from C R] [--slot N]
//   rulecheck MAPFILE [--option N=V]... commands S T C R     codes 100-124 open or closed in phase 5
//   rulecheck MAPFILE [--option N=V]... [--seed N] move S T C R [--command K]
//                walks the planned route: hexes walked, mines, interceptions, stop, end, fuel,
//                experience and the requests sent
//   rulecheck MAPFILE [--option N=V]... special S T C R CODE [--param1 V] [--param2 V]
//                the special action CODE (103, 105, 106, 110, 114) of the troop standing at (C, R):
//                open or closed there, and with parameters what carrying it out changed on its
//                target hex (param1 packed column | row << 16 for 103 and 110, column and row
//                for 105 and 106) and the requests sent
//
// --from moves the attacker to the hex before it fires; --slot picks its slot by hand.
//
// The data root is the folder that holds the map's "Map" folder.
#include "model/base_table.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "rules/battle/action_executor.h"
#include "rules/actions/after_move_exec.h"
#include "rules/battle/battle_calc.h"
#include "rules/battle/battle_formulas.h"
#include "rules/commands/command_rules.h"
#include "rules/moves/route_walk.h"
#include "rules/search/optimize_proc.h"
#include "rules/actions/facility_actions.h"
#include "harness/rules/tool_map_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "tool_args.h"

using namespace ov::model;
using namespace ov::rules;

namespace {

constexpr char kToolUsage[] = "usage: rulecheck eval slotpower|level|reduce|night|roll|critical ARGS...\n"
                               "       rulecheck MAPFILE [--option N=V]... [--seed N] forecast|attack|commands|move S T ... [--from C R] [--slot N]\n"
                               "       rulecheck MAPFILE [--option N=V]... special S T C R CODE [--param1 V] [--param2 V]\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

bool ParseInt(const char* s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < -1000000000L || v > 1000000000L)
        return false;
    out = int(v);
    return true;
}

// Splits the words after the command into numbers and "--name value" pairs.
bool ParseArgs(int argc, char** argv, int at, std::vector<int>& nums,
               std::vector<std::pair<std::string, int>>& named)
{
    for (; at < argc; ++at) {
        int v = 0;
        int w = 0;
        if (std::strcmp(argv[at], "--from") == 0 && at + 2 < argc && ParseInt(argv[at + 1], v) &&
            ParseInt(argv[at + 2], w)) {
            named.push_back({"from", v});
            named.push_back({"from-row", w});
            at += 2;
        } else if (std::strncmp(argv[at], "--", 2) == 0 && at + 1 < argc && ParseInt(argv[at + 1], v)) {
            named.push_back({argv[at] + 2, v});
            ++at;
        } else if (ParseInt(argv[at], v)) {
            nums.push_back(v);
        } else {
            return false;
        }
    }
    return true;
}

int Named(const std::vector<std::pair<std::string, int>>& named, const char* key, int fallback)
{
    for (auto& [k, v] : named)
        if (k == key)
            return v;
    return fallback;
}

int Eval(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    std::string what = argv[2];
    std::vector<int> n;
    std::vector<std::pair<std::string, int>> named;
    if (!ParseArgs(argc, argv, 3, n, named))
        return Usage();
    if (what == "slotpower" && n.size() == 2) {
        std::printf("%d\n", n[0] <= 0 ? n[0] : ScaleByAptitude(n[0], n[1]));
    } else if (what == "level" && n.size() == 2) {
        std::printf("%d\n", n[0] + LevelModifier(n[1], n[0]));
    } else if (what == "reduce" && n.size() == 2) {
        std::printf("%d\n", ReducePercentChance(n[0], n[1]));
    } else if (what == "night" && n.size() == 3) {
        std::printf("%s\n", IsNightTurnOf(n[0], n[1], n[2]) ? "night" : "day");
    } else if (what == "roll" && n.size() == 1) {
        // A 15-bit generator like the C library's, seeded as given.
        std::minstd_rand gen(uint32_t(Named(named, "seed", 1)));
        RandomDraw draw = [&gen](int lo, int hi) {
            return lo + int((gen() & 0x7FFF) % uint32_t(hi - lo + 1));
        };
        int count = Named(named, "count", 1);
        for (int i = 0; i < count; ++i)
            std::printf("%d%c", RollDamagePerHit(n[0], draw), i + 1 == count ? '\n' : ' ');
    } else if (what == "critical" && (n.size() == 1 || n.size() == 5)) {
        bool full = n.size() == 5;
        std::printf("%d\n", CriticalChance(n[0], full ? n[1] : 0, full ? n[2] : 0, full, full ? n[3] : 0,
                                           full ? n[4] : 0));
    } else {
        return Usage();
    }
    return 0;
}

void PrintHalf(const char* name, const ForecastHalf& h)
{
    std::printf("%s: side %d troop %d at %d,%d weapon %d slot %d hit %d raw %d evasion %d raw %d damage %d "
                "shots %d display %d order %d members %d\n",
                name, h.sideCode, h.troop, h.column, h.row, h.weapon, h.slot, h.hit, h.rawHit, h.evasion,
                h.rawEvasion, h.damage, h.shots, h.display, h.strikeOrder, h.members);
    std::printf("%s modifiers:", name);
    for (int32_t m : h.modifiers)
        std::printf(" %d", m);
    std::printf("\n");
}

} // namespace

const char* StopName(WalkStop s)
{
    switch (s) {
    case WalkStop::Completed:
        return "completed";
    case WalkStop::MineDestroyed:
        return "destroyed by a mine";
    case WalkStop::Intercepted:
        return "destroyed by interception";
    case WalkStop::ZoneOfControl:
        return "zone of control";
    }
    return "?";
}

// Walks troop (side, troop) along its planned route to (col, row).
int PrintMove(KVORDocument& doc, int side, int troop, int col, int row, int command)
{
    TroopRecord& t = Troop(doc, side, troop);
    KVOROptimizeProc opt(doc, side, troop);
    opt.setMoveLimit(t.GetMoveRange(doc));
    opt.setSafeRoute(true);
    opt.setMarkTroops(true);
    opt.buildMaps();
    std::vector<HexPos> route;
    if (!opt.getRoute(col, row, route, -1) || route.empty()) {
        std::printf("no route\n");
        return 0;
    }
    std::printf("route:");
    for (HexPos p : route)
        std::printf(" %d,%d", p.col, p.row);
    std::printf("\n");
    const int fuelBefore = t.fuel, expBefore = t.GetExperience();
    ActionState state;
    RecordingScreenLink link;
    ActionSettings settings;
    BattleForecastRecord action;
    WalkResult r = WalkTroopRoute({doc, state, link, settings, action}, {.code = side,
                                                                         .troop = troop,
                                                                         .route = route,
                                                                         .target = {col, row},
                                                                         .command = command,
                                                                         .param1 = 0,
                                                                         .param2 = 0});
    std::printf("walked:");
    for (HexPos p : r.entered)
        std::printf(" %d,%d", p.col, p.row);
    std::printf("\nmines %d\ninterceptions %d\nstop %s\nend %d,%d\n", r.minesExploded, r.interceptions,
                StopName(r.stop), r.end.col, r.end.row);
    if (r.hiddenEnemy)
        std::printf("hidden enemy beside the end%s\n", r.ambushed ? ", ambushed" : "");
    std::printf("fuel %d -> %d (cost %d)\nexperience %d -> %d\n", fuelBefore, int(t.fuel), r.cost, expBefore,
                t.GetExperience());
    std::printf("%s", link.text().c_str());
    return 0;
}

// The state of a hex that the special actions change.
void PrintHexState(KVORDocument& doc, const char* what, int col, int row)
{
    const HexRecord& h = doc.map().getHex(col, row);
    std::printf("%s %d,%d: land %d road %d shape %d", what, col, row, HexLandId(doc, col, row), h.road,
                int(h.linkTile));
    if (const int n = doc.map().findPillboxAt(col, row); n >= 0)
        std::printf(" pillbox %d/%d", doc.map().pillboxes()[size_t(n)].value1,
                    doc.map().pillboxes()[size_t(n)].value2);
    if (const int n = doc.map().findBridgeAt(col, row); n >= 0)
        std::printf(" bridge %d/%d", doc.map().bridges()[size_t(n)].value1,
                    doc.map().bridges()[size_t(n)].value2);
    if (const int b = HexBaseNo(doc, col, row); b > 0) {
        const BaseRecord& base = Base(doc, b - 1);
        std::printf(" base owner %d durability %d/%d%s", base.owner1, base.count, base.landValue1,
                    base.IsDestroyed() ? " destroyed" : "");
    }
    std::printf("\n");
}

// The special action of troop (side, troop) moved to (col, row).
int PrintSpecial(KVORDocument& doc, int side, int troop, int col, int row, int code,
                 const std::vector<std::pair<std::string, int>>& named)
{
    TroopRecord& t = Troop(doc, side, troop);
    t.col = uint8_t(col), t.row = uint8_t(row);
    std::printf("%d at %d,%d: %s\n", code, col, row,
                CheckSpecialAction(doc, code, side, troop, col, row, false) ? "open" : "closed");
    const int p1 = Named(named, "param1", -1), p2 = Named(named, "param2", -1);
    if (p1 < 0)
        return 0;
    const bool packed = code == CMD_DESTROY || code == CMD_BUILD_BRIDGE;
    const HexPos target = packed ? UnpackCommandHex(p1) : HexPos{p1, p2};
    const bool onMap = code != CMD_JAMMING && IsInsideMap(doc, target.col, target.row);
    if (onMap)
        PrintHexState(doc, "before", target.col, target.row);
    ActionState state;
    RecordingScreenLink link;
    ActionSettings settings;
    SpecialActionEnv env{state, link, settings, code};
    ExecuteSpecialAction(doc, env, code, side, troop, p1, p2);
    if (onMap)
        PrintHexState(doc, "after", target.col, target.row);
    std::printf("troop members %d exp %d ammo", t.CountMembers(), t.GetExperience());
    for (uint8_t a : t.ammo)
        std::printf(" %d", a);
    std::printf("\n%s", link.text().c_str());
    return 0;
}

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc >= 2 && std::strcmp(argv[1], "eval") == 0)
        return Eval(argc, argv);
    if (argc < 3)
        return Usage();
    std::vector<std::pair<int, int>> options;
    int at = 2, seed = 1;
    for (; at + 1 < argc; at += 2) {
        if (std::strcmp(argv[at], "--seed") == 0 && ParseInt(argv[at + 1], seed))
            continue;
        if (std::strcmp(argv[at], "--option") != 0)
            break;
        std::pair<int, int> nv;
        if (!ParseRuleOptionArg(argv[at + 1], nv)) {
            std::fprintf(stderr, "rulecheck: bad option %s\n", argv[at + 1]);
            return 2;
        }
        options.push_back(nv);
    }
    if (at >= argc)
        return Usage();
    std::string cmd = argv[at++];
    std::vector<int> n;
    std::vector<std::pair<std::string, int>> named;
    if (!ParseArgs(argc, argv, at, n, named))
        return Usage();

    KVORDocument doc;
    SetGameDocument(&doc);
    std::string error;
    if (!SetUpToolMap(doc, argv[1], options, error)) {
        // The map loader has logged the one line that names the map and the reason.
        SetGameDocument(nullptr);
        return 1;
    }
    SeedRandomTable(doc, uint32_t(seed));

    int status = 0;
    auto validTroop = [&doc](int s, int t) {
        return ((s >= 0 && s < 8) || (s >= 100 && s < 108)) && t >= 0 && t < TroopCount(doc, s) &&
               Troop(doc, s, t).IsValid();
    };
    if ((cmd == "forecast" || cmd == "attack") && n.size() == 4) {
        if (!validTroop(n[0], n[1]) || !(validTroop(n[2], n[3]) || n[2] == kHexTargetCode)) {
            std::fprintf(stderr, "rulecheck: no such troop\n");
            status = 1;
        } else {
            BattleForecastRecord r;
            const TroopRecord& a = Troop(doc, n[0], n[1]);
            int fc = Named(named, "from", -1);
            bool moved = fc >= 0;
            int fr = moved ? Named(named, "from-row", a.row) : a.row;
            SetAttacker(doc, r, n[0], n[1], moved ? fc : a.col, fr, moved);
            SetDefender(doc, r, n[2], n[3]);
            ChooseSlots(doc, r);
            // A slot given by hand, as the forecast window lets the player pick one.
            int hand = Named(named, "slot", -2);
            if (hand >= -1 && hand < 5)
                r.half[0].slot = int16_t(hand);
            Calculate(doc, r);
            PrintHalf("attacker", r.half[0]);
            PrintHalf("defender", r.half[1]);
            if (cmd == "attack") {
                ActionState state;
                RecordingScreenLink link;
                ActionSettings settings;
                settings.showAllFights = settings.mapEffects = settings.realFightDisplay = true;
                BattleForecastRecord before = r;
                ActionResult res = executeAction(doc, r, state, link, settings);
                std::printf("hits: attacker %d defender %d%s%s\n", res.attackerHits, res.defenderHits,
                            res.strayed ? " strayed" : "", res.splashed ? " splash" : "");
                for (int h = 0; h < 2; ++h) {
                    const ForecastHalf& f = before.half[size_t(h)];
                    if (!before.HasTroop(h))
                        continue;
                    const TroopRecord& t = Troop(doc, f.sideCode, f.troop);
                    std::printf("%s now:", h ? "defender" : "attacker");
                    for (uint8_t m : t.members)
                        std::printf(" %d", m);
                    std::printf(" exp %d\n", t.GetExperience());
                }
                std::printf("%s", link.text().c_str());
            }
        }
    } else if (cmd == "commands" && n.size() == 4) {
        if (!validTroop(n[0], n[1]) || !IsInsideMap(doc, n[2], n[3])) {
            std::fprintf(stderr, "rulecheck: no such troop or hex\n");
            status = 1;
        } else {
            // In the command phase, with the hex counted as inside the troop's move area.
            doc.turn().phase().bytes[2] = 5;
            doc.turn().phase().bytes[3] = 0;
            HexMarkWord(doc, n[2], n[3]) |= 0x0001;
            for (int code = CMD_MOVE; code <= CMD_REMOVE_SEA_MINES; ++code)
                std::printf("%d %s\n", code,
                            isCommandAvailable(doc, n[0], n[1], n[2], n[3], code, false, true) ? "open"
                                                                                               : "closed");
        }
    } else if (cmd == "move" && n.size() == 4) {
        if (!(n[0] >= 0 && n[0] < 8) || !validTroop(n[0], n[1]) || !IsInsideMap(doc, n[2], n[3])) {
            std::fprintf(stderr, "rulecheck: no such troop or hex\n");
            status = 1;
        } else {
            status = PrintMove(doc, n[0], n[1], n[2], n[3], Named(named, "command", CMD_MOVE));
        }
    } else if (cmd == "special" && n.size() == 5) {
        if (!(n[0] >= 0 && n[0] < 8) || !validTroop(n[0], n[1]) || !IsInsideMap(doc, n[2], n[3])) {
            std::fprintf(stderr, "rulecheck: no such troop or hex\n");
            status = 1;
        } else {
            status = PrintSpecial(doc, n[0], n[1], n[2], n[3], n[4], named);
        }
    } else {
        status = Usage();
    }
    SetGameDocument(nullptr);
    return status;
}
