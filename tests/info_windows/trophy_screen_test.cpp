// The trophy screen: the restart flag sends it on to the story; otherwise
// its worker resets the game, the title fades in and waits for a key, which
// opens the menu; a decided item leaves the menu usable and the menu's
// closing brings the "push start" prompt back. The worker ends before the
// screen goes, however early it is deleted.
#include "info_windows/trophy_screen.h"

#include "app/main_screens.h"
#include "app/screen_flags.h"
#include "engine/core/data_file.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;

namespace {

constexpr uint32_t kPrompt = 0xC8FDE1C3u;

struct TrophyScreen : ::testing::Test
{
    void SetUp() override
    {
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        CreateUIPlayerMgr();
        GetScreenFlags().toStory = false;
        InitScreenFade();
    }
    void TearDown() override
    {
        DestroyUIPlayerMgr();
        InitScreenFade();
        p_pad_reset();
    }
    static bool WaitForWorker(const GMainWinTrophy& s)
    {
        for (int i = 0; i < 5000 && !s.WorkerDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return s.WorkerDone();
    }
    static bool PromptShown(GMainWinTrophy& s)
    {
        UIBaseObject* o = s.Layout(0) ? s.Layout(0)->FindObject(kPrompt) : nullptr;
        return o && o->IsVisible();
    }
};

TEST_F(TrophyScreen, TheRestartFlagGoesStraightToTheStory)
{
    GetScreenFlags().toStory = true;
    GMainWinTrophy screen(1920, 1080);
    screen.OnCreate();
    EXPECT_EQ(screen.TakeSwitchRequest(), KIND_STORY);
    EXPECT_FALSE(GetScreenFlags().toStory);
    EXPECT_EQ(screen.Layout(0), nullptr);
    EXPECT_FALSE(screen.WorkerDone()) << "no reset was started";
}

TEST_F(TrophyScreen, TheTitleFadesInWaitsForAKeyAndOpensItsMenu)
{
    GMainWinTrophy screen(1920, 1080);
    screen.OnCreate();
    ASSERT_NE(screen.Layout(0), nullptr);
    ASSERT_NE(screen.Layout(1), nullptr);
    // Nothing moves until the worker has reset the game.
    EXPECT_FALSE(screen.IsVisible());
    ASSERT_TRUE(WaitForWorker(screen));
    screen.FrameWork(0);
    EXPECT_TRUE(screen.IsVisible());
    EXPECT_EQ(screen.GetState(), -1) << "the worker's fade out still runs";
    InitScreenFade(); // the fade has ended
    for (int i = 0; i < 10 && screen.GetState() != 6; ++i)
        screen.FrameWork(0);
    ASSERT_EQ(screen.GetState(), 6);
    EXPECT_EQ(CurrentScreenFade().state, FADE_IN_FROM_BLACK);
    EXPECT_FALSE(screen.Layout(0)->IsInputBlocked()) << "the title is open";
    InitScreenFade();
    screen.FrameWork(0);
    ASSERT_EQ(screen.GetState(), 7);

    // A key opens the menu once its input is off; the prompt goes.
    EXPECT_TRUE(screen.Layout(1)->IsInputBlocked());
    p_pad_get_state(0)->triggered = 0x1000;
    EXPECT_EQ(screen.ProcessPad(), screen.GetId());
    p_pad_get_state(0)->triggered = 0;
    EXPECT_FALSE(screen.Layout(1)->IsInputBlocked());
    EXPECT_TRUE(screen.IsMenuOpen());
    EXPECT_FALSE(PromptShown(screen));

    // A decided item leaves the menu usable; other list events do nothing.
    screen.DisableMenu();
    screen.OnMenuListEvent(1, 0, 0);
    EXPECT_FALSE(screen.IsMenuOpen());
    screen.OnMenuListEvent(2, 2, 0);
    EXPECT_TRUE(screen.IsMenuOpen());
    EXPECT_FALSE(screen.Layout(1)->IsInputBlocked());
    // The menu's closing animation ended: the prompt is back.
    screen.OnMenuLayoutEvent(9);
    EXPECT_TRUE(PromptShown(screen));
}

// New game and continue go through the slot window as on the title: its
// answer leads to state 8 (a new game saved: on to the story) or 9 (a game
// loaded: on to the screen the save names, the story when it names none); a
// cancel takes the window down and gives the menu back.
TEST_F(TrophyScreen, NewGameAndContinueLeaveThroughTheSlotWindowsAnswer)
{
    const std::filesystem::path saves =
        std::filesystem::temp_directory_path() / ("trophy-" + std::to_string(getpid()));
    std::filesystem::create_directories(saves);
    setenv("OSTREVAN_SAVE_DIR", saves.c_str(), 1);
    struct Case
    {
        int item, answer, state, kind;
        bool loaded;
    };
    for (const Case c : {Case{MENU_NEW_GAME, 1, 8, KIND_STORY, false}, Case{MENU_CONTINUE, 3, 9, KIND_STORY, true},
                         Case{MENU_NEW_GAME, 0, 6, -1, false}}) {
        SetStoryLoadFlag(false);
        GMainWinTrophy screen(1920, 1080);
        screen.OnCreate();
        ASSERT_TRUE(WaitForWorker(screen));
        InitScreenFade();
        for (int i = 0; i < 20 && screen.GetState() != 7; ++i) {
            screen.FrameWork(0);
            InitScreenFade();
        }
        ASSERT_EQ(screen.GetState(), 7);
        p_pad_get_state(0)->triggered = 0x1000;
        screen.ProcessPad();
        p_pad_get_state(0)->triggered = 0;

        screen.OnMenuListEvent(2, c.item, 0);
        ASSERT_NE(screen.GetSaveLoad(), nullptr) << c.item;
        EXPECT_FALSE(screen.IsMenuOpen()) << "the menu waits for the slot window";
        EXPECT_EQ(screen.ProcessPad(), -1) << "the slot window has the pad";
        GMainWinTrophy::OnSaveLoadResult(c.answer, &screen); // as its worker answers
        EXPECT_EQ(screen.GetState(), c.state) << c.answer;
        screen.FrameWork(0);
        InitScreenFade();
        screen.FrameWork(0);
        EXPECT_EQ(screen.GetSaveLoad(), nullptr) << c.answer;
        if (c.answer == 0) {
            EXPECT_EQ(screen.GetState(), 7);
            EXPECT_TRUE(screen.IsMenuOpen());
            EXPECT_FALSE(screen.Layout(1)->IsInputBlocked());
        } else {
            EXPECT_EQ(screen.GetState(), 10) << "the way out is taken once";
        }
        EXPECT_EQ(screen.TakeSwitchRequest(), c.kind) << c.answer;
        EXPECT_EQ(GetStoryLoadFlag(), c.loaded) << c.answer;
    }
    SetStoryLoadFlag(false);
    unsetenv("OSTREVAN_SAVE_DIR");
    std::filesystem::remove_all(saves);
}

TEST_F(TrophyScreen, DeletedAtOnceItWaitsForItsWorker)
{
    for (int i = 0; i < 5; ++i) {
        auto screen = std::make_unique<GMainWinTrophy>(1920, 1080);
        screen->OnCreate();
        screen.reset(); // the worker may still be resetting the game
    }
    SUCCEED();
}

} // namespace
