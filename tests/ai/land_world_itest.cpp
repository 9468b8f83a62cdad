// The north river of the island map in all-computer games: side 0's engineers
// blow up the makeshift bridge under an enemy tank, its light attacker bombs
// the second one, an engineer then bridges the river again; its rocket
// launcher fires at the known mine field on its home shore, mines are
// cleared and the jammers take off. A seed replays its game.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define OV_LAND_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_LAND_SANITIZED 1
#endif
#endif

// Named apart: the suites of this folder are built as one unit.
namespace land_world {

#ifdef OV_LAND_SANITIZED
// The tool's watchdog guards against hangs; the sanitizers slow thinking down.
const char* const kWatchdog = " --timeout 1800";
#else
const char* const kWatchdog = "";
#endif

std::string HashLine(const std::string& out)
{
    const size_t at = out.find("game over:");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

int Count(const std::string& out, const std::string& part)
{
    int n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
        ++n;
    return n;
}

std::string RunIslandMap(int seed, int& status)
{
    return ov::test::RunBuiltTool("autogame " + std::string(OSTREVAN_BINARY_DIR) +
                                      "/windowsroot/Map/MAP5.JQM --seed " + std::to_string(seed) +
                                      " --turns 3 --trace" + kWatchdog,
                                  status, false);
}

TEST(LandWorld, OnTheIslandMapEngineersAndStrikeUnitsWorkTheRiverAndTheMineField)
{
    // Three seeds of the first three turns: the bridges go in the first two,
    // the new one is up by the second.
    std::string all;
    for (int seed = 1; seed <= 3; ++seed) {
        int status = 0;
        all += RunIslandMap(seed, status);
        EXPECT_EQ(status, 0) << seed;
    }
    EXPECT_GT(Count(all, "code=39 action=103"), 0); // blown up by an engineer
    EXPECT_GT(Count(all, "code=40 action=103"), 0); // bombed
    EXPECT_GT(Count(all, "code=25 action=110"), 0); // bridged again
    EXPECT_GT(Count(all, "msg 1252"), 0);           // and the bridge stands on the map
    EXPECT_GT(Count(all, "code=37 action=101"), 0); // area fire at the mine field
    EXPECT_GT(Count(all, " action=117"), 0);        // mines cleared
    EXPECT_GT(Count(all, "code=30 action=114"), 0); // an electronic-warfare aircraft jams
}

TEST(LandWorld, TheIslandMapReplaysItsGameForASeed)
{
    int status = 0;
    const std::string a = HashLine(RunIslandMap(4, status));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, HashLine(RunIslandMap(4, status)));
}

} // namespace land_world
