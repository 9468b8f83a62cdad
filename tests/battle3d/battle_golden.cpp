// The demo battles through the real device (offscreen), on b3drun's fixed
// clock: the land battle after the fade-in, its muzzle flashes, the
// defenders after the focus moved on (the destroyed tank on its "_d" node,
// smoking), the same battle at night and in the rain, the missiles over the
// sea, and both stages of each scene that cuts from the attacker to the
// defender.
#include "host/base/image_codec.h"
#include "support/golden.h"
#include "support/pack_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// Runs b3drun once to the last of `shots` and compares the picture after
// each frame with its golden: the stages of a two-stage scene in one run.
void ExpectShots(const std::string& record, const std::vector<std::pair<int, std::string>>& shots,
                 const std::string& extra = "--date 0 --day-length 3")
{
    ovtest::TempDataRoot out;
    std::string args;
    int last = 0;
    for (const auto& [frame, golden] : shots) {
        args += " --shot " + std::to_string(frame) + ":" + out.Path() + golden + ".png";
        last = frame > last ? frame : last;
    }
    int status = -1;
    const std::string log = ov::test::RunBuiltTool("b3drun --root " + std::string(OSTREVAN_BINARY_DIR) +
                                                       "/windowsroot " + record + " " + extra + " --frames " +
                                                       std::to_string(last) + args,
                                                   status);
    ASSERT_EQ(status, 3) << log;
    for (const auto& [frame, golden] : shots) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(HostReadPngRgba(out.Path() + golden + ".png", &w, &h, &rgba)) << golden << "\n" << log;
        const std::string problem = GoldenCompareImage(golden, rgba);
        EXPECT_TRUE(problem.empty()) << problem;
    }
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
// missiles between them, and the destroyers, then the submarines below.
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
    // The ships' stage, then the submarines' under the surface, seen from
    // below with the ships' hulls on the surface above them.
    ExpectShots(Record("sea_under.bin"), {{130, "battle_sea_under_b3d"}, {330, "battle_sea_under_d_b3d"}});
}

} // namespace

namespace {

// The scenes that cut from the attacker's stage to the defender's (the
// focus moves on at frame 225 in each): a shot of each stage. Each stage
// shows both sides: the other side ahead in the attackers' stage, the
// attackers beyond the defenders in theirs; ground units and ships meet on
// the coast, the shore on one side and the water on the other.
TEST(BattleGolden, AirAgainstGroundBothStages)
{
    ExpectShots(Record("air_ground.bin"), {{150, "battle_air_ground_a_b3d"}, {330, "battle_air_ground_d_b3d"}});
}

TEST(BattleGolden, GroundAgainstAirBothStages)
{
    ExpectShots(Record("ground_air.bin"), {{150, "battle_ground_air_a_b3d"}, {330, "battle_ground_air_d_b3d"}});
}

TEST(BattleGolden, GroundAgainstSeaBothStages)
{
    ExpectShots(Record("ground_sea.bin"), {{150, "battle_ground_sea_a_b3d"}, {330, "battle_ground_sea_d_b3d"}});
}

TEST(BattleGolden, SeaAgainstGroundBothStages)
{
    ExpectShots(Record("sea_ground.bin"), {{150, "battle_sea_ground_a_b3d"}, {330, "battle_sea_ground_d_b3d"}});
}

TEST(BattleGolden, UnderwaterAgainstSeaBothStages)
{
    ExpectShots(Record("under_sea.bin"), {{150, "battle_under_sea_a_b3d"}, {330, "battle_under_sea_d_b3d"}});
}

TEST(BattleGolden, AirAgainstSeaBothStages)
{
    ExpectShots(Record("air_sea.bin"), {{150, "battle_air_sea_a_b3d"}, {330, "battle_air_sea_d_b3d"}});
}

// A patrol aircraft's depth charges at submarines caught near the surface,
// then the submarines' stage under the water (the aircraft above the
// surface cannot be seen from there).
TEST(BattleGolden, AirAgainstUnderwaterBothStages)
{
    ExpectShots(Record("air_under.bin"), {{150, "battle_air_under_a_b3d"}, {330, "battle_air_under_d_b3d"}});
}

// The ships' anti-aircraft missiles at the attackers overhead (a destroyer
// against aircraft: the pair the battles of MAP5 meet).
TEST(BattleGolden, SeaAgainstAirBothStages)
{
    ExpectShots(Record("sea_air.bin"), {{150, "battle_sea_air_a_b3d"}, {330, "battle_sea_air_d_b3d"}});
}

} // namespace
