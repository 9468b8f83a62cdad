// The first story mission's battle through tacrun from the program's entry:
// CAMP1 in a story game, blue played by clicks, red by the computer, the
// battle's random numbers from seed 1. The first two turns are those of the
// campaign walk's battle (campaign_camp1.pad up to its turn 3); then the
// red headquarters is walked onto and the turn ended, and the next turn
// must start as any other; taken in that turn, it ends the battle, and the
// mission's event clears the mission after the end.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CampaignBattle, TheRedHeadquartersWalkedOntoKeepsTheTurnsGoingAndTakenEndsTheBattleClearingTheMission)
{
    const std::string data = std::string(OSTREVAN_SOURCE_DIR) + "/tests/home/data/";
    const std::string walk = ReadWhole(data + "campaign_camp1.pad");
    const size_t turn3 = walk.find("# Turn 3");
    ASSERT_NE(turn3, std::string::npos) << "the walk's battle names its turn 3";
    const std::string path = testing::TempDir() + "/camp1_hold_" + std::to_string(getpid()) + ".pad";
    std::ofstream(path) << walk.substr(0, turn3) << ReadWhole(data + "camp1_hq_hold.pad");
    int status = -1;
    const std::string out =
        ov::test::RunBuiltTool("tacrun CAMP1.JQM --story --seed 1 --events --pad " + path, status);
    std::filesystem::remove(path);
    ASSERT_EQ(status, 0) << out;
    // "turn N" counts the turns begun after the first: turn 4 begins after
    // the walk onto the headquarters, before red's elimination (event 101),
    // the game's end (result 1) and the mission's clear (action 1, end 5).
    const std::vector<std::string> expected{"turn 3",           "event 101 0 1 trigger 11", "result 1",
                                            "action 1 0 0 0 0 0", "end 5",                  "side 0 words 0 4",
                                            "story screen"};
    EXPECT_EQ(ov::test::FirstLineMissingInOrder(out, expected), "") << out;
    EXPECT_EQ(out.find("watchdog"), std::string::npos) << out;
}

} // namespace
