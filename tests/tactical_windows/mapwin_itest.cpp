// The tool mapwin on the demo maps: the map window's counts, scroll range,
// clamped scroll, hexes under screen points and hex points, as the window
// computes them; refused arguments and files.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string MAP2 = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP2.JQM";
const std::string MAP6 = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/MAP6.JQM";

TEST(MapwinTool, MapTwoAtEachZoomAndPointsOffTheMap)
{
    int status = -1;
    // 16 x 12 at zoom 100: the scroll starts inside its range; hex (2, 3)
    // stands at (576, 367).
    EXPECT_EQ(ov::test::RunBuiltTool("mapwin " + MAP2 + " --hexpos 2 3", status),
              "visible 24 28\nrange -348 -128 -224 -128\nscroll -128 -144\nrect 0 0 15 11\npoint 576 367\n");
    EXPECT_EQ(status, 0);
    struct Case
    {
        const char* args;
        const char* last; // the last line printed
    } const cases[] = {
        {"--screen 10 400", "hex none\n"},  // left of the map
        {"--screen 700 5", "hex none\n"},   // above it
        {"--screen 700 400", "hex 3 3\n"},
    };
    for (const Case& c : cases) {
        const std::string out = ov::test::RunBuiltTool("mapwin " + MAP2 + " " + c.args, status);
        EXPECT_EQ(status, 0) << c.args;
        ASSERT_GE(out.size(), std::string(c.last).size()) << c.args;
        EXPECT_EQ(out.substr(out.size() - std::string(c.last).size()), c.last) << c.args << "\n" << out;
    }
    // A scroll asked outside the range is clamped into it.
    EXPECT_NE(ov::test::RunBuiltTool("mapwin " + MAP2 + " --zoom 200 --scroll -10000 50", status)
                  .find("range -64 96 -64 10\nscroll -64 10\n"),
              std::string::npos);
    const std::string far = ov::test::RunBuiltTool("mapwin " + MAP2 + " --zoom 45", status);
    EXPECT_EQ(far.substr(0, far.find('\n')), "visible 54 64");
}

TEST(MapwinTool, MapSixScrollsOnlyWhenZoomedIn)
{
    int status = -1;
    // 12 x 10 fits the window at zoom 100: any scroll asked comes back to the
    // middle. Zoomed in, the asked scroll is clamped to the range's ends.
    for (const char* asked : {"1000 1000", "-1000 -1000"})
        EXPECT_NE(ov::test::RunBuiltTool("mapwin " + MAP6 + " --scroll " + asked, status).find("scroll -192 -162\n"),
                  std::string::npos)
            << asked;
    EXPECT_NE(ov::test::RunBuiltTool("mapwin " + MAP6 + " --zoom 150 --scroll 1000 1000", status)
                  .find("range -189 -85 -113 -85\nscroll -85 -85\n"),
              std::string::npos);
    EXPECT_NE(ov::test::RunBuiltTool("mapwin " + MAP6 + " --zoom 150 --scroll -1000 -1000", status)
                  .find("scroll -189 -113\n"),
              std::string::npos);
}

TEST(MapwinTool, RefusesBadArgumentsAndMissingFiles)
{
    int status = -1;
    ov::test::RunBuiltTool("mapwin " + MAP2 + " --zoom", status);
    EXPECT_EQ(status, 2);
    ov::test::RunBuiltTool("mapwin " + MAP2 + " --hexpos 200 0", status);
    EXPECT_EQ(status, 2);
    const std::string out = ov::test::RunBuiltTool("mapwin /no/such/MAP.JQM", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
}

} // namespace
