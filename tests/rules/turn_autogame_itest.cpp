// The all-computer game tool end to end on a demo map: the same seed gives
// the same game, another seed another save, and an unanswered screen request
// neither hangs a stopped game nor goes unnamed when the watchdog fires.
#include "tool_goldens.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string AutogameRun(const std::string& args, int& status)
{
    return ov::rules::test::RunRulesTool("autogame", ov::rules::test::DemoMapPath("MAP2.JQM") + " " + args,
                                         status);
}

// The output without its timing lines.
std::string WithoutTiming(const std::string& out)
{
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("#", 0) != 0)
            kept += line + "\n";
    return kept;
}

std::string HashOf(const std::string& out)
{
    auto at = out.find(" hash ");
    return at == std::string::npos ? "" : out.substr(at + 6, 16);
}

TEST(AutogameTool, OneSeedOneGameAnotherSeedAnotherSave)
{
    int status = 0;
    std::string a = AutogameRun("--seed 7 --turns 3", status);
    EXPECT_EQ(status, 0);
    std::string b = AutogameRun("--seed 7 --turns 3", status);
    EXPECT_EQ(status, 0);
    std::string c = AutogameRun("--seed 8 --turns 3", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(WithoutTiming(a), WithoutTiming(b));
    ASSERT_FALSE(HashOf(a).empty()) << a;
    EXPECT_EQ(HashOf(a), HashOf(b));
    EXPECT_NE(HashOf(a), HashOf(c));
    EXPECT_NE(a.find("turn 3\n"), std::string::npos);
    EXPECT_EQ(a.find("turn 4\n"), std::string::npos);
    EXPECT_NE(a.find("game over: message 1195 result 3 end 5"), std::string::npos) << a;
    // The line names who won and why the game ended.
    EXPECT_NE(a.find(" winner "), std::string::npos) << a;
    EXPECT_NE(a.find(" reason turn-limit\n"), std::string::npos) << a;
}

TEST(AutogameTool, UnansweredRequestStopsCleanlyOrNamesTheWait)
{
    int status = 0;
    std::string out = AutogameRun("--seed 1 --mute 1208 --stop-after 2", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("game stopped"), std::string::npos) << out;
    out = AutogameRun("--seed 1 --mute 1208 --timeout 1", status);
    EXPECT_EQ(status, 3) << out;
    EXPECT_NE(out.find("open wait on message 1208"), std::string::npos) << out;
    AutogameRun("--turns 3", status); // no seed
    EXPECT_EQ(status, 2);
}

} // namespace
