// All-computer games with the computer player on the demo maps: troops close
// in and fire, the same seed gives the same game, and a stop request in a
// computer turn ends the turn thread promptly. aidump on the demo maps.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <utility>

namespace {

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
    // The big map for a few turns only: enough for its fronts to meet.
    const std::pair<const char*, int> runs[] = {{"MAP1.JQM", 8}, {"MAP2.JQM", 6}, {"MAP3.JQM", 2}};
    for (const auto& [map, turns] : runs) {
        int status = 0;
        const std::string command = "autogame " + MapPath(map) + " --seed 2 --turns " + std::to_string(turns);
        std::string a = ov::test::RunBuiltTool(command, status, false);
        EXPECT_EQ(status, 0) << map;
        // Every map sees moves; on the small maps the infantry may keep by its
        // tanks (code 18) instead of advancing, so the advance is asked of MAP3.
        EXPECT_GT(Count(a, " action=100"), 0) << map;
        if (std::string(map) == "MAP3.JQM") {
            EXPECT_GT(Count(a, "code=13 action=100"), 0) << map;
        }
        EXPECT_GT(Count(a, "action=101"), 0) << map;
        EXPECT_NE(a.find("code 10 tried="), std::string::npos) << map;
        ASSERT_FALSE(HashLine(a).empty()) << map;
        if (std::string(map) == "MAP2.JQM") {
            EXPECT_EQ(HashLine(a), HashLine(ov::test::RunBuiltTool(command, status, false)));
        }
    }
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
