// The orderscript tool on the demo map: scripted orders give the stored output.
#include "tool_goldens.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::rules {
namespace {

std::string Script(const char* name)
{
    return std::string(OSTREVAN_SOURCE_DIR) + "/tests/rules/orderscripts/" + name;
}

TEST(OrderScriptTool, DemoMapScriptsMatchTheGoldens)
{
    struct Case
    {
        const char* name;
        const char* args;
    };
    // The game runs on the real turn thread; "turns" ends three turns
    // through the engine window, walking a troop up to the enemy's line.
    const Case cases[] = {{"move", ""}, {"cancel", ""}, {"stop", ""}, {"turns", " --option 37=0 --seed 3"}};
    for (const Case& c : cases) {
        int status = 0;
        const std::string script = Script(("map2_" + std::string(c.name) + ".txt").c_str());
        std::string out =
            test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM") + " " + script + c.args, status);
        EXPECT_EQ(status, 0) << c.name;
        test::ExpectToolGolden("map2_orders_" + std::string(c.name) + ".txt", out);
    }
}

TEST(OrderScriptTool, RefusesBadInput)
{
    int status = 0;
    test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM"), status);
    EXPECT_EQ(status, 2) << "no script";
    test::RunRulesTool("orderscript",
                       test::DemoMapPath("MAP2.JQM") + " " + Script("map2_move.txt") + " --human 9", status);
    EXPECT_EQ(status, 2) << "no such side";
    test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM") + " /nonexistent/script.txt", status);
    EXPECT_EQ(status, 1);
    test::RunRulesTool("orderscript", test::DemoMapPath("NOSUCH.JQM") + " " + Script("map2_move.txt"),
                       status);
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace ov::rules
