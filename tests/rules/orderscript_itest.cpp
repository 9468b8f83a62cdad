// The orderscript tool on the demo map: scripted orders give the stored output.
#include "tool_goldens.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::rules {
namespace {

// The output without the move-range hexes (bit 0x0001): the range is the
// route rules' own, checked with them; the scripts check what the thread does.
std::string WithoutMoveRange(const std::string& out)
{
    std::string kept;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        if (out.compare(at, 11, "    0x0001:") != 0)
            kept.append(out, at, end - at);
        at = end;
    }
    return kept;
}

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
        test::ExpectToolGolden("map2_orders_" + std::string(name) + ".txt", WithoutMoveRange(out));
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
