// The mapsearch tool on the demo maps against its stored outputs, and its
// refusals. Set OSTREVAN_UPDATE_GOLDENS=1 to write the outputs anew.
#include "model/map_fixtures.h"
#include "support/tool_run.h"
#include "tool_goldens.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the mapsearch tool as a whole, with a demo map and a command line, and judges it by its
// exit status and its output. Each golden entry names the stored output file, the map and the
// arguments; the run must end with status 0 before its text is compared. The refusal test looks at
// the status alone, which separates two kinds of failure.
struct Golden
{
    const char* file;
    const char* map;
    const char* args;
};

TEST(MapSearchTool, DemoMapOutputsMatchTheGoldens)
{
    // Options may stand before the command word, as in "--option 32=1 layers 0", or after its
    // numbers, as in "cost 0 0 --plain --limit 6"; both forms are covered.
    const Golden goldens[] = {
        {"map1_cost.txt", "MAP1.JQM", "cost 0 0"},
        {"map1_cost_plain.txt", "MAP1.JQM", "cost 0 0 --plain --limit 6"},
        {"map1_marks.txt", "MAP1.JQM", "marks 0 0"},
        {"map1_route.txt", "MAP1.JQM", "route 0 0 4 2"},
        {"map1_ring.txt", "MAP1.JQM", "ring 0 0 2"},
        {"map1_ring_min.txt", "MAP1.JQM", "ring 3 3 2 --min 2"},
        {"map1_layers.txt", "MAP1.JQM", "layers 1"},
        {"map1_capital.txt", "MAP1.JQM", "capital 1 3"},
        {"map1_options.txt", "MAP1.JQM", "--option 8=1 --option 39=3 options"},
        {"map2_cost.txt", "MAP2.JQM", "cost 0 0"},
        {"map2_layers.txt", "MAP2.JQM", "--option 32=1 layers 0"},
        {"map2_capital.txt", "MAP2.JQM", "capital 0 9"},
        {"map3_cost.txt", "MAP3.JQM", "cost 1 2 --limit 12"},
        {"map3_capital.txt", "MAP3.JQM", "capital 1 3"},
    };
    for (const Golden& g : goldens) {
        int status = 0;
        std::string out = ov::rules::test::RunRulesTool(
            "mapsearch", ov::rules::test::DemoMapPath(g.map) + " " + g.args, status);
        // EXPECT rather than ASSERT, so one failing entry does not hide the results of the entries
        // after it.
        EXPECT_EQ(status, 0) << g.file;
        ov::rules::test::ExpectToolGolden(g.file, out);
    }
}

TEST(MapSearchTool, RefusesBadInput)
{
    // Status 2 answers a command line that is wrong in itself: a missing number, option 99, the
    // unknown command "fly". Status 1 answers a well-formed one that cannot be carried out, such
    // as hex 0 99 or a map that is not there.
    int status = 0;
    ov::rules::test::RunRulesTool("mapsearch", ov::rules::test::DemoMapPath("MAP1.JQM") + " cost 0", status);
    EXPECT_EQ(status, 2);
    ov::rules::test::RunRulesTool(
        "mapsearch", ov::rules::test::DemoMapPath("MAP1.JQM") + " --option 99=1 options", status);
    EXPECT_EQ(status, 2);
    ov::rules::test::RunRulesTool("mapsearch", ov::rules::test::DemoMapPath("MAP1.JQM") + " cost 0 99",
                                  status);
    EXPECT_EQ(status, 1);
    ov::rules::test::RunRulesTool("mapsearch", ov::rules::test::DemoMapPath("NOPE.JQM") + " options", status);
    EXPECT_EQ(status, 1);
    ov::rules::test::RunRulesTool("mapsearch", ov::rules::test::DemoMapPath("MAP1.JQM") + " fly 1", status);
    EXPECT_EQ(status, 2);
}

} // namespace
