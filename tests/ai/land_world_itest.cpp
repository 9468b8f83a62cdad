// The north river of the island map in all-computer games: side 0's engineers
// blow up the makeshift bridge under an enemy tank, its light attacker bombs
// the second one, an engineer then bridges the river again; its rocket
// launcher fires at the known mine field on its home shore, mines are
// cleared and the jammers take off; its key artillery fires area shells. A
// seed replays its game.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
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

// What a run printed, line by line: the commands by code and action, the
// bridge-built notes and the closing hash line.
struct IslandGame
{
    std::map<std::string, int> commands; // "code=C action=A" and "action=A"
    int bridgeNotes = 0;
    std::string hash;
};

IslandGame RunIslandMap(int seed, int turns = 3)
{
    int status = 0;
    const std::string out = ov::test::RunBuiltTool(
        "autogame " + std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP5.JQM --seed " +
            std::to_string(seed) + " --turns " + std::to_string(turns) + " --trace" + kWatchdog,
        status, false);
    EXPECT_EQ(status, 0) << seed;
    IslandGame game;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("cmd ", 0) == 0) {
            const size_t code = line.find("code="), to = line.find(" to=");
            if (code != std::string::npos && to != std::string::npos) {
                const std::string both = line.substr(code, to - code);
                ++game.commands[both];
                ++game.commands[both.substr(both.find("action="))];
            }
        } else if (line.find("msg 1252 ") != std::string::npos) {
            ++game.bridgeNotes;
        } else if (line.rfind("game over:", 0) == 0) {
            game.hash = line;
        }
    }
    return game;
}

TEST(LandWorld, OnTheIslandMapEngineersAndStrikeUnitsWorkTheRiverAndTheMineField)
{
    // Three seeds of the first three turns: the bridges go in the first two,
    // the new one is up by the second.
    std::map<std::string, int> commands;
    int bridgeNotes = 0;
    for (int seed = 1; seed <= 3; ++seed) {
        const IslandGame game = RunIslandMap(seed);
        for (const auto& [what, n] : game.commands)
            commands[what] += n;
        bridgeNotes += game.bridgeNotes;
    }
    EXPECT_GT(commands["code=39 action=103"], 0); // blown up by an engineer
    EXPECT_GT(commands["code=40 action=103"], 0); // bombed
    EXPECT_GT(commands["code=25 action=110"], 0); // bridged again
    EXPECT_GT(bridgeNotes, 0);                    // and the bridge stands on the map
    EXPECT_GT(commands["code=37 action=101"], 0); // area fire at the mine field
    EXPECT_GT(commands["action=117"], 0);         // mines cleared
    EXPECT_GT(commands["code=30 action=114"], 0); // an electronic-warfare aircraft jams
}

TEST(LandWorld, SideZerosKeyArtilleryFiresItsAreaShellsOnTheNorthIsland)
{
    // Side 0 plays for a key troop and its self-propelled gun is that troop,
    // so the gun may use its area shells: once ferried to the north island
    // (turn 2) it shells the enemy there within the first ten turns.
    int areaFire = 0;
    for (int seed : {2, 3})
        areaFire += RunIslandMap(seed, 10).commands["code=38 action=101"];
    EXPECT_GT(areaFire, 0);
}

TEST(LandWorld, TheIslandMapReplaysItsGameForASeed)
{
    const std::string hash = RunIslandMap(4).hash;
    ASSERT_FALSE(hash.empty());
    EXPECT_EQ(hash, RunIslandMap(4).hash);
}

} // namespace land_world
