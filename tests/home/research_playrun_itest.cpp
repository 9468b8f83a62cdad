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

// The research page by mouse: a click on the shown class tab goes to the
// next class that has a weapon (the fighter's air, then the tank's ground), a
// click on the shown armament set to the next set, whose values the detail
// shows (the fighter's second set moves 14 and carries 2 missiles).
TEST(ResearchPlayrun, TheClassTabAndTheArmamentSetStepByClick)
{
    int status = -1;
    const std::string out = ov::test::RunBuiltTool("playrun " + std::string(OSTREVAN_SOURCE_DIR) +
                                                       "/tests/home/data/research_clicks.play",
                                                   status, false);
    ASSERT_EQ(status, 0) << out;
    const std::string t = "text layer=8 name=";
    EXPECT_EQ(
        ov::test::FirstLineMissingInOrder(
            out, {t + "KYO_TAB_MARK_0 value=［全て］", t + "STUDY_NAME_TXT value=戦闘機",
                  t + "STUDY_NAME_TXT value=主力戦車", t + "STUDY_MOVE value=12",
                  // the tab clicked: air
                  "sound 5", t + "KYO_TAB_MARK_1 value=［航空］", t + "STUDY_WEAPON_NAME value=戦闘機",
                  t + "STUDY_MOVE value=12", t + "STUDY_SLOT_AMMO value=4",
                  // the set clicked: the second
                  "sound 5", t + "KYO_TAB_MARK_1 value=［航空］", t + "STUDY_MOVE value=14",
                  t + "STUDY_SLOT_AMMO value=2",
                  // the tab clicked again: ground
                  "sound 5", t + "KYO_TAB_MARK_2 value=［車両］", t + "STUDY_WEAPON_NAME value=主力戦車"}),
        "")
        << out;
    // The air tab lists the fighter alone.
    const size_t air = out.find(t + "KYO_TAB_MARK_1");
    const size_t ground = out.find(t + "KYO_TAB_MARK_2");
    ASSERT_NE(air, std::string::npos);
    ASSERT_NE(ground, std::string::npos);
    EXPECT_EQ(out.substr(air, ground - air).find("value=主力戦車"), std::string::npos) << out;
}

} // namespace
