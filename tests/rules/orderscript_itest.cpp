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
    for (const char* name : {"move", "cancel", "stop"}) {
        int status = 0;
        const std::string script = Script(("map2_" + std::string(name) + ".txt").c_str());
        std::string out =
            test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM") + " " + script, status);
        EXPECT_EQ(status, 0) << name;
        test::ExpectToolGolden("map2_orders_" + std::string(name) + ".txt", out);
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
