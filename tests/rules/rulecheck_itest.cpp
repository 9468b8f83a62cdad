// The rulecheck tool: its pure formulas, and forecasts and seeded attacks on
// the demo map against stored outputs. Set OSTREVAN_UPDATE_GOLDENS=1 to write
// the outputs anew.
#include "model/map_fixtures.h"
#include "support/tool_run.h"
#include "tool_goldens.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the rulecheck tool with a command line and judges it by its exit status and printed text.
// The eval formulas are compared with fixed answers, the runs on the demo map with stored outputs,
// and bad input by the status alone. Random results are repeatable because the seed is part of the
// command line.
TEST(RuleCheckTool, EvalPrintsTheFormulas)
{
    struct Case
    {
        const char* args;
        const char* out;
    };
    // slotpower rises from 80 to 130 percent as the second value goes from 0 to 100, so 40 gives
    // exactly 100. Fractions are cut, 5.6 to 5, but 1 does not drop to 0. level adds 3 percent per
    // step to 70. reduce takes off at least one, 100 by 0 giving 99, yet 10 by 120 goes below
    // zero.
    const Case cases[] = {
        {"slotpower 100 0", "80\n"},    {"slotpower 100 40", "100\n"}, {"slotpower 100 50", "105\n"},
        {"slotpower 100 100", "130\n"}, {"slotpower 7 0", "5\n"},      {"slotpower 1 0", "1\n"},
        {"level 100 9", "97\n"},        {"level 100 0", "70\n"},       {"reduce 97 35", "63\n"},
        {"reduce 50 100", "1\n"},       {"reduce 10 120", "-2\n"},     {"reduce 100 0", "99\n"},
        {"night 2 0 2", "day\n"},       {"night 2 0 3", "night\n"},    {"night 2 1 1", "night\n"},
        {"night 2 1 3", "day\n"},       {"critical 9", "27\n"},        {"critical 0 5 100 10 50", "45\n"},
    };
    for (const Case& c : cases) {
        int status = 0;
        EXPECT_EQ(ov::rules::test::RunRulesTool("rulecheck", std::string("eval ") + c.args, status), c.out)
            << c.args;
        EXPECT_EQ(status, 0) << c.args;
    }
    int status = 0;
    std::istringstream rolls(
        ov::rules::test::RunRulesTool("rulecheck", "eval roll 10 --seed 4 --count 400", status));
    int v = 0, full = 0, n = 0;
    while (rolls >> v) {
        EXPECT_GE(v, 5);
        EXPECT_LE(v, 10);
        // A roll of 10 lies between 5 and 10, and about half the rolls give the full value, hence
        // 200 of 400 with a margin of 50.
        full += v == 10;
        ++n;
    }
    // The loop ends at the first word that is not a number, so the count also proves that the
    // output held nothing else before the 400th roll.
    EXPECT_EQ(n, 400);
    EXPECT_NEAR(full, 200, 50);
}

TEST(RuleCheckTool, DemoMapOutputsMatchTheGoldens)
{
    struct Golden
    {
        const char* file;
        const char* args;
    };
    // Options stand before the command they affect. The two attack runs differ in their seed
    // alone, 3 and 7.
    const Golden goldens[] = {
        {"map2_forecast.txt", "--option 37=0 forecast 0 1 1 2 --from 11 6 --slot 1"},
        {"map2_forecast_far.txt", "forecast 0 5 1 5"},
        {"map2_attack.txt", "--option 37=0 --option 38=1 --seed 3 attack 0 1 1 2 --from 11 6 --slot 1"},
        {"map2_commands.txt", "commands 0 0 2 4"},
        {"map2_commands_near.txt", "--option 37=0 commands 0 1 3 4"},
        {"map2_attack_seed7.txt", "--option 37=0 --option 38=1 --seed 7 attack 0 1 1 2 --from 11 6 --slot 1"},
        {"map2_move.txt", "--option 29=1 --option 41=1 move 0 1 7 5"},
        {"map2_move_board.txt", "move 0 1 3 4 --command 108"},
        {"map2_special_destroy_town.txt", "--option 21=1 special 0 3 4 2 103 --param1 65540 --param2 -1"},
        {"map2_special_ruin_capital.txt",
         "--option 21=1 --option 22=1 --option 25=1 special 0 2 13 6 103 --param1 393230 --param2 0"},
    };
    for (const Golden& g : goldens) {
        int status = 0;
        std::string out = ov::rules::test::RunRulesTool(
            "rulecheck", ov::rules::test::DemoMapPath("MAP2.JQM") + " " + g.args, status);
        EXPECT_EQ(status, 0) << g.file;
        ov::rules::test::ExpectToolGolden(g.file, out);
    }
}

// Status 2 means the command line itself is wrong: a missing value, an unknown formula or option
// number 99. Status 1 means it was understood but could not be carried out, as with troop 99 or a
// map file that does not exist.
TEST(RuleCheckTool, RefusesBadInput)
{
    int status = 0;
    ov::rules::test::RunRulesTool("rulecheck", "eval slotpower 100", status);
    EXPECT_EQ(status, 2);
    ov::rules::test::RunRulesTool("rulecheck", "eval fly 1 2", status);
    EXPECT_EQ(status, 2);
    ov::rules::test::RunRulesTool("rulecheck",
                                  ov::rules::test::DemoMapPath("MAP2.JQM") + " forecast 0 99 1 0", status);
    EXPECT_EQ(status, 1);
    ov::rules::test::RunRulesTool("rulecheck", ov::rules::test::DemoMapPath("NOPE.JQM") + " forecast 0 0 1 0",
                                  status);
    EXPECT_EQ(status, 1);
    ov::rules::test::RunRulesTool(
        "rulecheck", ov::rules::test::DemoMapPath("MAP2.JQM") + " --option 99=1 forecast 0 0 1 0", status);
    EXPECT_EQ(status, 2);
}

} // namespace
