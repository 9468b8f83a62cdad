// Pictures of the campaign walk (playrun's shot steps) where the walk shows
// what the screens' own goldens do not: the briefing in the real stage
// preparation (the texts and mini-map of the map it loaded, its footer), and
// the mission requests after the won battle with stage 1 marked cleared.
#include "host/base/image_codec.h"
#include "support/golden.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ov::host;

namespace {

TEST(PlayrunGolden, TheCampaignWalksBriefingAndItsRequestsAfterTheBattle)
{
    const std::string shots = testing::TempDir() + "/playrun_shots_" + std::to_string(getpid());
    int status = -1;
    const std::string out = ov::test::RunBuiltTool("playrun --shots " + shots + " " + std::string(OSTREVAN_SOURCE_DIR) +
                                                       "/tests/home/data/campaign_walk.play",
                                                   status, false);
    ASSERT_EQ(status, 0) << out;
    for (const char* scene : {"walk_briefing", "walk_requests_cleared"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(HostReadPngRgba(shots + "/" + scene + ".png", &w, &h, &rgba)) << scene;
        ASSERT_EQ(w, GOLDEN_WIDTH);
        ASSERT_EQ(h, GOLDEN_HEIGHT);
        EXPECT_EQ(GoldenCompareImage(scene, rgba), "") << scene;
    }
    std::filesystem::remove_all(shots);
}

} // namespace
