// A research level bought through playrun from the real entry: the tank the
// story adds is listed, the purchase pays from the funds and gives the tank
// and its transform target the points of level 1.
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ResearchPlayrun, ALevelBoughtFromTheLaboratoryPaysAndGivesBothTypesThePoints)
{
    int status = -1;
    const std::string out = ov::test::RunBuiltTool(
        "playrun " + std::string(OSTREVAN_SOURCE_DIR) + "/tests/home/data/research_buy.play", status, false);
    ASSERT_EQ(status, 0) << out;
    const size_t before = out.find("research weapon=3854 points=0 level=0");
    const size_t after = out.find("research weapon=3854 points=200 level=1");
    ASSERT_NE(before, std::string::npos) << out;
    ASSERT_NE(after, std::string::npos) << out;
    EXPECT_LT(before, after);
    EXPECT_NE(out.find("research weapon=3855 points=200 level=1", after), std::string::npos) << out;
    // The funds before and after: the cost is the research rate times 200 / 100.
    const size_t fundsBefore = out.find("funds 100000");
    ASSERT_NE(fundsBefore, std::string::npos) << out;
    const size_t fundsAfter = out.find("funds ", after);
    ASSERT_NE(fundsAfter, std::string::npos) << out;
    EXPECT_LT(std::stoi(out.substr(fundsAfter + 6)), 100000) << out;
}

} // namespace
