// All-computer games with the computer player on the demo maps: troops close
// in and fire, the same seed gives the same game, and a stop request in a
// computer turn ends the turn thread promptly. aidump on the demo maps.
#include "ai/land_sets.h"
#include "model/game_document.h"
#include "harness/rules/tool_map_setup.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define OV_AI_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_AI_SANITIZED 1
#endif
#endif

namespace {

#ifdef OV_AI_SANITIZED
// Under the sanitizers the computer player thinks several times slower: the
// tool's watchdog (a guard against hangs, not a speed test) waits longer.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string Watchdog()
{
    return kSanitized ? " --timeout 1800" : "";
}

std::string MapPath(const std::string& name)
{
    return std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/" + name;
}

std::string HashLine(const std::string& out)
{
    size_t at = out.find("game over:");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

int Count(const std::string& out, const std::string& part)
{
    int n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
        ++n;
    return n;
}

TEST(AiAutogame, TroopsAdvanceAndAttackOnEveryDemoMapAndASeedReplaysItsGame)
{
    // The big map for a few turns only: enough for its fronts to meet; the
    // islands take longer, their troops must cross the sea first.
    const std::pair<const char*, int> runs[] = {
        {"MAP1.JQM", 8}, {"MAP2.JQM", 6}, {"MAP3.JQM", 2}, {"MAP4.JQM", 3}, {"MAP5.JQM", 14}};
    for (const auto& [map, turns] : runs) {
        int status = 0;
        const std::string command =
            "autogame " + MapPath(map) + " --seed 2 --turns " + std::to_string(turns) + Watchdog();
        std::string a = ov::test::RunBuiltTool(command, status, false);
        EXPECT_EQ(status, 0) << map;
        // Every map sees moves. Troops close in by the advance (13) or the
        // battle line (6), which comes first in a tank's row; on the small maps
        // infantry may keep by its tanks (code 18) and occupiers take the
        // capital before any advance is needed, so the advance is asked of MAP3.
        EXPECT_GT(Count(a, " action=100"), 0) << map;
        if (std::string(map) == "MAP3.JQM") {
            EXPECT_GT(Count(a, "code=13 action=100") + Count(a, "code=6 action=100"), 0) << map;
        }
        EXPECT_GT(Count(a, "action=101"), 0) << map;
        if (std::string(map) == "MAP5.JQM") {
            EXPECT_GT(Count(a, "code=8 action=100"), 0) << "troops on automatic orders move";
        }
        EXPECT_NE(a.find("code 10 tried="), std::string::npos) << map;
        ASSERT_FALSE(HashLine(a).empty()) << map;
        if (std::string(map) == "MAP2.JQM") {
            EXPECT_EQ(HashLine(a), HashLine(ov::test::RunBuiltTool(command, status, false)));
        }
    }
}

TEST(AiAutogame, AGameEndsWhenASideFallsBeforeTheTurnLimit)
{
    // On the small map one side takes the other's capital within a few
    // turns: the game ends there (end marker 1, capital lost), not at turn 20.
    int status = 0;
    std::string out =
        ov::test::RunBuiltTool("autogame " + MapPath("MAP1.JQM") + " --seed 2" + Watchdog(), status, false);
    EXPECT_EQ(status, 0);
    EXPECT_NE(HashLine(out).find(" end 1 "), std::string::npos) << HashLine(out);
    EXPECT_LT(Count(out, "\nturn "), 20);
    EXPECT_NE(out.find(" out\n"), std::string::npos);
}

TEST(AiAutogame, OnTheIslandMapInfantryLandedByShipTakesABaseOnAnotherIsland)
{
    // Side 0's landing ship (its troop 10) starts in its home port (12, 10)
    // with infantry aboard (troop 11); the home island lies west of column 16.
    // In some of the first seeds' games the ship carries it to the north
    // island, whose towns it then occupies.
    int landed = 0, taken = 0;
    for (int seed = 1; seed <= 3; ++seed) {
        int status = 0;
        const std::string out =
            ov::test::RunBuiltTool("autogame " + MapPath("MAP5.JQM") + " --seed " + std::to_string(seed) +
                                       " --turns 15 --trace" + Watchdog(),
                                   status, false);
        EXPECT_EQ(status, 0) << seed;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            int col = -1, row = -1;
            const size_t to = line.find(" to=");
            if (line.rfind("cmd side=0 troop=1", 0) != 0 || to == std::string::npos ||
                std::sscanf(line.c_str() + to, " to=%d,%d", &col, &row) != 2 || col < 16)
                continue;
            landed += line.rfind("cmd side=0 troop=10 ", 0) == 0;
            taken +=
                line.rfind("cmd side=0 troop=11 ", 0) == 0 && line.find(" action=107 ") != std::string::npos;
        }
    }
    EXPECT_GT(landed, 0) << "the ship crosses to another island";
    EXPECT_GT(taken, 0) << "its infantry takes a base there";
}

TEST(AiAutogame, AStopRequestDuringComputerTurnsEndsTheGameQuickly)
{
    int status = 0;
    auto t0 = std::chrono::steady_clock::now();
    std::string out =
        ov::test::RunBuiltTool("autogame " + MapPath("MAP3.JQM") + " --seed 1 --stop-after 1", status, false);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(status, 0) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_NE(out.find("game stopped"), std::string::npos);
    EXPECT_LT(secs, 30.0);
}

// Regions counted apart from the analysis: connected groups of ground hexes
// (land set B) of the map as loaded, walked over the six neighbours.
int CountGroundRegions(const std::string& map)
{
    ov::model::KVORDocument doc;
    std::string error;
    if (!ov::rules::SetUpToolMap(doc, map, {}, error))
        return -1;
    const int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    auto ground = [&](int c, int r) { return ov::ai::IsLandNumberInSetB(doc.map().getHex(c, r).land); };
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    int regions = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (seen[size_t(c + r * w)] || !ground(c, r))
                continue;
            ++regions;
            std::vector<std::pair<int, int>> stack{{c, r}};
            seen[size_t(c + r * w)] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                for (int d = 0; d < 6; ++d) {
                    ov::model::HexPos n = ov::model::HexNeighbour(x, y, d, w, h);
                    if (n.col < 0 || seen[size_t(n.col + n.row * w)] || !ground(n.col, n.row))
                        continue;
                    seen[size_t(n.col + n.row * w)] = 1;
                    stack.push_back({n.col, n.row});
                }
            }
        }
    return regions;
}

TEST(AiDump, RegionsMatchAGroundCountOfTheDemoMaps)
{
    for (const char* map : {"MAP2.JQM", "MAP3.JQM"}) {
        const int expected = CountGroundRegions(MapPath(map));
        ASSERT_GT(expected, 0) << map;
        int status = 0;
        std::string out = ov::test::RunBuiltTool("aidump " + MapPath(map) + " 0", status, false);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("\nregions " + std::to_string(expected) + "\n"), std::string::npos)
            << map << " expects " << expected << "\n"
            << out.substr(0, 400);
        EXPECT_EQ(Count(out, "\nregion "), expected) << map;
    }
}

TEST(AiDump, DemoMapsListAreasRegionsAndATargetOrder)
{
    int status = 0;
    std::string out = ov::test::RunBuiltTool("aidump " + MapPath("MAP2.JQM") + " 0", status, false);
    ASSERT_EQ(status, 0) << out;
    // 16 x 12 hexes: 2 x 2 areas; one land mass joined by the harbours.
    EXPECT_NE(out.find("areas 2 2\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "\narea "), 4);
    EXPECT_NE(out.find("regions 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("target 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("order 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("table crc "), std::string::npos);

    out = ov::test::RunBuiltTool("aidump " + MapPath("MAP3.JQM") + " 0 --seed 3", status, false);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("areas 8 8\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "\narea "), 64);
    EXPECT_EQ(out.find("order 0\n"), std::string::npos) << out;

    for (const std::string& bad :
         {std::string("aidump"), "aidump " + MapPath("MAP2.JQM") + " 9",
          "aidump " + MapPath("NOPE.JQM") + " 0", "aidump " + MapPath("MAP2.JQM") + " 5"}) {
        ov::test::RunBuiltTool(bad, status, false);
        EXPECT_NE(status, 0) << bad;
    }
}

} // namespace
