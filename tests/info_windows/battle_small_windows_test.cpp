// The small children of the battle screen: the load window releases its
// save/load window a frame after closing, the settings host keeps one
// settings window, and the level-up text takes its hex from another thread
// and follows it for 15 frames.
#include "info_windows/battle_small_windows.h"
#include "info_windows/turn_start_window.h"
#include "model/troop_record.h"

#include "app/save_load_window.h"
#include "app/screen_flags.h"
#include "engine/core/data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;


namespace {

struct SmallWindows : ::testing::Test
{
    void SetUp() override
    {
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
        SetDataRoot(root.c_str());
    }
    GWindow parent{1920, 1080, 0, 0};
};

TEST_F(SmallWindows, TheLoadWindowReleasesItsSaveLoadWindowOnTheNextFrame)
{
    auto* load = new SLGLoadWindow(0, 0, 0, 0);
    parent.SetChild(load, 70);
    load->OnCreate();
    EXPECT_FALSE(load->IsVisible());
    load->Open(0);
    ASSERT_NE(load->SaveLoad(), nullptr);
    EXPECT_EQ(parent.GetFocusChild(), load);
    // As the save/load window's done function does: closing keeps it alive,
    // and the main menu's loaded-game flag goes.
    SetStoryLoadFlag(true);
    load->Close(0);
    EXPECT_FALSE(GetStoryLoadFlag());
    EXPECT_NE(load->SaveLoad(), nullptr);
    EXPECT_TRUE(load->ReleasePending());
    EXPECT_EQ(load->LastResult(), load->SaveLoad()->GetResult()); // even a cancel's result comes through
    load->FrameWork(0);
    EXPECT_EQ(load->SaveLoad(), nullptr);
    // Opened again, it makes a new one.
    load->Open(0);
    EXPECT_NE(load->SaveLoad(), nullptr);
}

TEST_F(SmallWindows, TheSettingsHostKeepsOneSettingsWindow)
{
    auto* config = new SLGConfig(0, 0, 0, 0);
    parent.SetChild(config, 69);
    config->OnCreate();
    config->Open(0);
    config->Open(0);
    EXPECT_EQ(config->ConfigsMade(), 1);
    EXPECT_NE(config->Config(), nullptr);
    config->Close(0);
    EXPECT_EQ(config->Config(), nullptr);
    EXPECT_FALSE(config->IsVisible());
}

TEST_F(SmallWindows, TheLevelUpTextTakesItsHexFromAnotherThreadAndPlaysFifteenFrames)
{
    auto effectOwner = std::make_unique<SLGLevelUpEffect>(0, 0, 0, 0);
    SLGLevelUpEffect& effect = *effectOwner;
    // The troop rules mark the hex of a troop whose level rose, on the rules' thread.
    std::thread rules([] { ov::model::GetTroopNotices().levelUpMark(7, 5); });
    rules.join();
    EXPECT_TRUE(effect.Pending());
    int col = -1, row = -1;
    effect.GetHex(&col, &row);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(row, 5);
    effect.Play();
    EXPECT_FALSE(effect.Pending());
    EXPECT_EQ(effect.Countdown(), SLGLevelUpEffect::kCountdown);
    int frames = 0;
    while (effect.Countdown() > 0 && frames < 100) {
        effect.FrameWork(0);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    // The offset follows the map's zoom: at 200 % it adds nothing.
    int x = 0, y = 0;
    SLGLevelUpEffect::OffsetFor(100, 50, 2.0f, 2.0f, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    SLGLevelUpEffect::OffsetFor(100, 50, 1.0f, 1.0f, &x, &y);
    EXPECT_EQ(x, 85);
    EXPECT_EQ(y, 35);
    // Once the effect is gone a level mark reaches nothing.
    effectOwner.reset();
    ov::model::GetTroopNotices().levelUpMark(1, 1);
}

} // namespace
