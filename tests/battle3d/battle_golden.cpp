// The demo battles through the real device (offscreen), on b3drun's fixed
// clock: the land battle after the fade-in, its muzzle flashes, the
// defenders after the focus moved on (the destroyed tank on its "_d" node,
// smoking), the same battle at night, and the missiles over the sea.
#include "host/base/image_codec.h"
#include "support/golden.h"
#include "support/pack_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::host;

namespace {

std::string Record(const char* name)
{
    return std::string(OSTREVAN_SOURCE_DIR) + "/data/battle3d/records/" + name;
}

// Runs b3drun to `frame` and compares the picture after it with the golden.
void ExpectShot(const std::string& golden, const std::string& record, int frame, const std::string& extra = "")
{
    ovtest::TempDataRoot out;
    const std::string png = out.Path() + golden + ".png";
    int status = -1;
    const std::string log = ov::test::RunBuiltTool("b3drun --root " + std::string(OSTREVAN_BINARY_DIR) +
                                                       "/windowsroot " + record + " " + extra + " --frames " +
                                                       std::to_string(frame) + " --shot " + std::to_string(frame) +
                                                       ":" + png,
                                                   status);
    ASSERT_EQ(status, 3) << log; // stopped at the frame limit, the battle still running
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(HostReadPngRgba(png, &w, &h, &rgba)) << log;
    const std::string problem = GoldenCompareImage(golden, rgba);
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST(BattleGolden, LandAfterTheFadeIn)
{
    ExpectShot("battle_land_40", Record("land.bin"), 40, "--date 0 --day-length 3");
}

TEST(BattleGolden, LandMuzzleFlashes)
{
    ExpectShot("battle_land_flash", Record("land.bin"), 100, "--date 0 --day-length 3");
}

TEST(BattleGolden, LandFocusOnTheDefenders)
{
    ExpectShot("battle_land_focus", Record("land.bin"), 360, "--date 0 --day-length 3");
}

TEST(BattleGolden, LandAtNight)
{
    ExpectShot("battle_land_night", Record("land.bin"), 60, "--date 1 --day-length 0");
}

TEST(BattleGolden, SeaMissiles)
{
    ExpectShot("battle_sea_missile", Record("sea.bin"), 150, "--date 0 --day-length 3");
}

} // namespace

namespace {

// A scene of each other kind: both flights of the air battle with the
// missiles between them, and the destroyers over the submarines.
TEST(BattleGolden, AirAgainstAir)
{
    ExpectShot("battle_air_air_b3d", Record("air_air.bin"), 150, "--date 0 --day-length 3");
}

// Weather 2 (two presses of the weather key): the rain falls over the
// land battle under the cloudy sky.
TEST(BattleGolden, LandInTheRain)
{
    ExpectShot("battle_land_rain_b3d", Record("land.bin"), 60, "--date 0 --day-length 3 --key 3:6 --key 5:6");
}

TEST(BattleGolden, SeaAgainstUnderwater)
{
    ExpectShot("battle_sea_under_b3d", Record("sea_under.bin"), 130, "--date 0 --day-length 3");
}

} // namespace
