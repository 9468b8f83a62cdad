// The pieces of the home pages that need no screen: the slide of a long
// name, the array of table entries, the facility pictures' levels and the
// home answers of the script runner.
#include "engine/core/array16.h"
#include "home/home_page.h"
#include "home/home_screen.h"
#include "script/script_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ov::core;

namespace {

using namespace ov::home;

// One cycle of the slide (301 frames) of a name of that width.
std::vector<float> MarqueeCycle(float width, int& counter)
{
    std::vector<float> cycle;
    for (int f = 0; f < 301; ++f)
        cycle.push_back(MarqueeStep(counter, width));
    return cycle;
}

TEST(HomeMarquee, ALongNameRestsSlidesAndRestsAgainBeforeItStartsOver)
{
    // A name at most 216 wide never moves.
    for (float width : {200.0f, 216.0f}) {
        int counter = 0;
        for (float s : MarqueeCycle(width, counter))
            ASSERT_EQ(s, 0.0f) << width;
    }
    // Wider: at the base for frames 0-29, then from frame 30 it moves
    // width + 30 to the left in 230 frames and rests there 41 frames
    // (300 px: rests 30, 330 px in 230 frames, rests 41).
    for (float width : {300.0f, 500.0f}) {
        int counter = 0;
        const std::vector<float> cycle = MarqueeCycle(width, counter);
        const float far = width + 30;
        for (int f = 0; f <= 30; ++f)
            EXPECT_EQ(cycle[size_t(f)], 0.0f) << width << " frame " << f;
        for (int f = 31; f < 260; ++f) {
            EXPECT_GT(cycle[size_t(f)], cycle[size_t(f - 1)]) << width << " frame " << f;
            EXPECT_LT(cycle[size_t(f)], far) << width << " frame " << f;
        }
        for (int f = 260; f <= 300; ++f)
            EXPECT_EQ(cycle[size_t(f)], far) << width << " frame " << f;
        EXPECT_NEAR(cycle[145], far * 115 / 230, 1e-3);
        // Then it starts over at the base.
        EXPECT_EQ(MarqueeStep(counter, width), 0.0f);
        EXPECT_EQ(counter, 1);
    }
}

TEST(HomeArray16, GrowsByEightAndKeepsItsEntries)
{
    Array16 a;
    EXPECT_EQ(a.GetCapacity(), 8);
    int records[20];
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a.Add(&records[i]), 1);
    EXPECT_EQ(a.GetCount(), 20);
    EXPECT_EQ(a.GetCapacity(), 24);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.At(i)->record, &records[i]);
    EXPECT_EQ(a.At(-1), nullptr);
    EXPECT_EQ(a.At(20), nullptr);
    a.Free();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.Add(&records[0]), 1) << "a freed array grows again";
    EXPECT_EQ(a.At(0)->record, &records[0]);
}

TEST(HomeFacilityPictures, LevelsMapToThreePicturesNamedByFacility)
{
    const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2};
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(FacilityPictureLevel(level), expected[level]) << level;
    EXPECT_EQ(MakeFacilityPicturePath(0, 1), "/UI/KYOTEN/HOMELV/KYO_BG_07_KKN_AIR_LV1.QVA");
    EXPECT_EQ(MakeFacilityPicturePath(8, 3), "/UI/KYOTEN/HOMELV/KYO_BG_04_KENKYU_LV3.QVA");
    EXPECT_EQ(MakeFacilityPicturePath(9, 1), "");
}

TEST(HomeAnswers, AListOfCommandsWithOptionalStages)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<std::pair<int, int>> answers;
    };
    const Case cases[] = {
        {"1", true, {{1, -1}}},
        {"1,1:1", true, {{1, -1}, {1, 1}}},
        {"2:11,0", true, {{2, 11}, {0, -1}}},
        {"", true, {}},
        {"x", false, {}},
        {"1:", false, {}},
        {"1:2:3", false, {}},
        {"1,,2", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<ov::script::HomeAnswer> out;
        EXPECT_EQ(ov::script::ParseHomeAnswers(c.text, out), c.ok) << c.text;
        if (!c.ok)
            continue;
        ASSERT_EQ(out.size(), c.answers.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].command, c.answers[i].first) << c.text;
            EXPECT_EQ(out[i].stage, c.answers[i].second) << c.text;
        }
    }
}

} // namespace
