// One fight shown as a 3D battle in a whole computer game of the tool
// tacrun: the turn thread hands the fight record over with 1196, the
// tactical screen opens its child 146, which shows the battle, closes and
// signals the waiting thread once; the run then ends on its own
// (--fights 1) with nothing left open.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Where the first line starting with `head` stands, or -1.
int Find(const std::vector<std::string>& lines, const std::string& head)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return int(i);
    return -1;
}

TEST(TacrunFights, OneFightOpensTheBattleWindowAnswersTheTurnThreadAndEndsTheRun)
{
    int status = -1;
    const std::string out =
        ov::test::RunBuiltTool("tacrun MAP20 --seed 7 --show-fights --think --fights 1 --timeout 100", status,
                               false);
    const std::vector<std::string> lines = Lines(out);
    EXPECT_EQ(status, 0) << out;

    // 1196 carried the record: its first value is the record's address, never 0.
    const int handed = Find(lines, "message 1196 a ");
    ASSERT_GE(handed, 0) << out;
    const std::string& line = lines[size_t(handed)];
    const size_t at = line.find(" a ") + 3;
    EXPECT_NE(std::strtoull(line.c_str() + at, nullptr, 16), 0u) << line;
    EXPECT_NE(line.find(" b E "), std::string::npos) << line;

    // The battle window is the screen's child 146: shown, then hidden, and
    // its close signals the waiting turn thread exactly once.
    const int open = Find(lines, "fight open");
    const int shown = Find(lines, "open 146 ");
    const int hidden = Find(lines, "closed 146 ");
    const int closed = Find(lines, "fight closed signals ");
    ASSERT_GE(open, 0) << out;
    ASSERT_GE(shown, 0) << out;
    ASSERT_GE(hidden, 0) << out;
    ASSERT_GE(closed, 0) << out;
    EXPECT_LT(shown, hidden);
    EXPECT_LT(open, closed);
    EXPECT_EQ(lines[size_t(closed)], "fight closed signals 1");

    // Exactly one fight, then the run stopped by itself with nothing open.
    int fights = 0, problems = 0;
    for (const std::string& l : lines) {
        fights += l == "fight open";
        problems += l.rfind("unanswered", 0) == 0 || l.rfind("unsignalled", 0) == 0 ||
                    l.rfind("signalled twice", 0) == 0 || l.rfind("watchdog", 0) == 0;
    }
    EXPECT_EQ(fights, 1);
    EXPECT_EQ(problems, 0) << out;
    EXPECT_GE(Find(lines, "stopped after 1 fights"), 0) << out;
}

// --fights asks for --show-fights and a count of at least 1.
TEST(TacrunFights, FightsWithoutShowFightsOrACountIsRefused)
{
    for (const char* args : {"MAP20 --fights 1", "MAP20 --show-fights --fights 0", "MAP20 --show-fights --fights"}) {
        int status = -1;
        ov::test::RunBuiltTool(std::string("tacrun ") + args, status);
        EXPECT_EQ(status, 2) << args;
    }
}

} // namespace
