// The 3D battle window: what StartZezoZovev writes into the scene's set-up,
// when the window closes, what it does to the screen that holds it, and the
// one signal per fight.
#include "battle3d/halvek_window.h"
#include "battle3d/scene_main.h"

#include "app/gwindow.h"
#include "engine/core/cv_file_mgr.h"
#include "model/document_event.h"
#include "support/pack_builder.h"
#include "rules/battle/battle_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::tactics;


namespace {

using ov::model::zqCEvent;
using ov::rules::ZezoZovevRecord;

// A screen that records what the window asks of it.
class FakeBattleScreen : public TacBattleViewScreen
{
public:
    FakeBattleScreen() : screen(0, 0, 0, 0), forecast(0, 0, 0, 0), info(0, 0, 0, 0), map(0, 0, 0, 0) {}
    int DateTime() override { return time; }
    int DayLength() override { return dayLength; }
    AWindow* Screen() override { return &screen; }
    // The ids the window may ask for are 15, 73 and 0; any other id gets null. The windows are
    // members of this fake, so the pointers stay good only while the fake lives.
    AWindow* Child(int id) override
    {
        switch (id) {
        case 15:
            return &forecast;
        case 73:
            return &info;
        case 0:
            return &map;
        default:
            return nullptr;
        }
    }
    void ShowHudWindows(bool show) override { calls.push_back(show ? "hud on" : "hud off"); }
    void ShowKeyAssignFrame(bool show) override { calls.push_back(show ? "keys on" : "keys off"); }
    void ShowStripAndFooter(bool show) override { calls.push_back(show ? "strip on" : "strip off"); }

    int time = 0, dayLength = 3;
    GWindow screen, forecast, info, map;
    // Kept in call order, so a test can check the order of the switches as well as their values.
    std::vector<std::string> calls;
};

class BattleHost : public ::testing::Test
{
protected:
    BattleHost()
    {
        // No battle data: the tables stay empty, so the scene finds no scene
        // for the pair and finishes in its first frame.
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath(root.Path().c_str());
        // Starts switched off, so a test that later finds map updates enabled knows that the
        // window's close turned them on.
        GWindow::SetMapUpdateFlag(false);
    }
    ~BattleHost() override
    {
        // Runs before the member root is destroyed, so the file manager, which outlives each test,
        // does not keep the path of a finished test's folder.
        CVFileMgr::GetInstance().SetRootPath("");
    }
    // Draws frames until the window closes (at most `limit`); the frame it closed in, or 0.
    int DrawUntilClosed(GWinHalvekRF& w, int limit = 50)
    {
        for (int f = 1; f <= limit; ++f) {
            w.DrawContents(0);
            if (!w.IsVisible())
                return f;
        }
        return 0;
    }
    ovtest::TempDataRoot root;
};

// Both sides are alike and lose nothing: four members, each at 10 before and 10 shown.
ZezoZovevRecord HostFight()
{
    ZezoZovevRecord r;
    for (auto& s : r.side) {
        s.weapon = 3854;
        s.slot = 1;
        s.membersBefore = 4;
        s.land = 5;
        for (int i = 0; i < 4; ++i)
            s.before[size_t(i)] = s.shown[size_t(i)] = 10;
    }
    return r;
}

TEST_F(BattleHost, SetUpWrittenFromTheRecord)
{
    struct Case
    {
        const char* what;
        int members, slot, land;
        std::vector<int> before, shown;
        int destroyed, damaged, part, terrain;
    };
    // Only the first members entries count: shown 0 is destroyed, a lower but nonzero value is
    // damaged. In the third case 0 to 0 and 9 to 0 give two destroyed, and 9 to 4 gives one
    // damaged. A negative slot becomes part -1, so -5 gives -1 while 4 stays 4. Terrain is land
    // less one, but land 0 stays 0.
    const Case cases[] = {
        {"no members: nothing counted", 0, 0, 0, {0, 5}, {0, 0}, 0, 0, 0, 0},
        {"unchanged counts as neither", 2, -1, 1, {8, 8}, {8, 8}, 0, 0, -1, 0},
        {"shown 0 is destroyed even from 0", 3, -5, 2, {0, 9, 9}, {0, 0, 4}, 2, 1, -1, 1},
        {"members beyond the count are not looked at", 1, 4, 7, {9, 9}, {9, 0}, 0, 0, 4, 6},
        {"a shown value above before is not damage", 1, 2, 3, {5}, {6}, 0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GWinHalvekRF w;
        ZezoZovevRecord r;
        for (auto& s : r.side) {
            s.weapon = 2001;
            s.membersBefore = c.members;
            s.slot = c.slot;
            s.land = c.land;
            // Runs over the length of before, so each case must give shown at least as many
            // values. The lists may be longer than the member count, which is how the uncounted
            // members get their values.
            for (size_t i = 0; i < c.before.size(); ++i) {
                s.before[i] = c.before[i];
                s.shown[i] = c.shown[i];
            }
        }
        w.StartZezoZovev(&r, nullptr);
        // The scene is one object shared by all windows, so this reads what the start above wrote
        // over the previous case.
        const ZezoZovevSetup& setup = CSceneMain::GetInstance().Setup();
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(setup.gameWeapon[s], 2001);
            EXPECT_EQ(setup.unitCount[s], c.members);
            EXPECT_EQ(setup.destroyedCount[s], c.destroyed);
            EXPECT_EQ(setup.damagedCount[s], c.damaged);
            EXPECT_EQ(setup.partIndex[s], c.part);
            EXPECT_EQ(setup.terrain[s], c.terrain);
        }
        // Without a screen it is neither day nor night.
        EXPECT_EQ(setup.timeOfDay, 0);
        EXPECT_EQ(setup.weather, 0);
        w.Close(0);
    }
}

TEST_F(BattleHost, DayOrNightFromTheScreensDateAndDayLength)
{
    struct Case
    {
        int time, dayLength, timeOfDay, weather;
    };
    // Day is time of day 1 with weather 0, night is 5 with 1. With a day length of 3, time 2 is
    // still day and time 3 is night. Time 0 is day even when the length is 0, and so is -1 with a
    // length of -4.
    const Case cases[] = {{0, 0, 1, 0}, {1, 0, 5, 1}, {2, 3, 1, 0}, {3, 3, 5, 1}, {-1, -4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " of " + std::to_string(c.dayLength));
        FakeBattleScreen screen;
        screen.time = c.time;
        screen.dayLength = c.dayLength;
        GWinHalvekRF w;
        // Must come before the start, because the set-up is checked straight after it. The screen
        // is declared before the window and so outlives it.
        w.SetBattleScreen(&screen);
        ZezoZovevRecord r = HostFight();
        w.StartZezoZovev(&r, nullptr);
        EXPECT_EQ(CSceneMain::GetInstance().Setup().timeOfDay, c.timeOfDay);
        EXPECT_EQ(CSceneMain::GetInstance().Setup().weather, c.weather);
        w.Close(0);
    }
}

TEST_F(BattleHost, ClosesOnTheSixthFrameThatFindsTheSceneFinishedAndSignalsOnce)
{
    {
        const int length = 1;
        GWinHalvekRF w;
        zqCEvent ev;
        ZezoZovevRecord r = HostFight();
        w.StartZezoZovev(&r, &ev);
        // Nothing reads the record once the start has returned.
        std::memset(static_cast<void*>(&r), 0xCD, sizeof r);
        EXPECT_TRUE(w.IsVisible());
        EXPECT_EQ(CSceneMain::GetInstance().Setup().endAtLoop, 1);
        // The scene finishes in its first frame; the window closes five frames later.
        EXPECT_EQ(DrawUntilClosed(w), length + 5);
        EXPECT_EQ(ev.signalCount(), 1);
        // A wait that returns 0 found the event signalled; the turn thread's loop in the hand-over
        // test ends on the same value.
        EXPECT_EQ(ev.wait(0), 0);
        EXPECT_TRUE(GWindow::IsMapUpdateEnabled());
        // The record is filled with 0xCD bytes by now, so a count of 4 can only come from the
        // scene's own copy, which the close leaves in place.
        EXPECT_EQ(CSceneMain::GetInstance().Setup().unitCount[0], 4);
        // A second close, and frames while hidden, signal nothing.
        w.Close(0);
        w.DrawContents(0);
        EXPECT_EQ(ev.signalCount(), 1);
        // The event is declared after the window and is destroyed first, so the window must have
        // let go of it by then.
        EXPECT_FALSE(w.HoldsEvent());
    }
}

TEST_F(BattleHost, HiddenWindowRunsNoFrames)
{
    GWinHalvekRF w;
    zqCEvent ev;
    ZezoZovevRecord r = HostFight();
    w.StartZezoZovev(&r, &ev);
    // Hidden only after the start, which makes the window visible.
    w.SetVisible(false);
    for (int i = 0; i < 20; ++i)
        w.DrawContents(0);
    EXPECT_EQ(w.FramesAfterFinish(), 0);
    EXPECT_EQ(ev.signalCount(), 0);
    w.SetVisible(true);
    // The 20 hidden frames counted for nothing: the full six are still needed, one to finish the
    // scene and five more to close.
    EXPECT_EQ(DrawUntilClosed(w), 6);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(BattleHost, OpenAndCloseTellTheScreen)
{
    FakeBattleScreen screen;
    // The forecast is opened and given the focus first, so the checks after the start show that
    // the window closed it and took the focus over.
    screen.forecast.Open(0);
    screen.screen.SetFocusChild(&screen.forecast);
    GWinHalvekRF w;
    w.SetBattleScreen(&screen);
    ZezoZovevRecord r = HostFight();
    w.StartZezoZovev(&r, nullptr);
    EXPECT_FALSE(screen.forecast.IsActive());
    EXPECT_TRUE(screen.info.IsVisible());
    EXPECT_EQ(screen.screen.GetFocusChild(), &w);
    EXPECT_EQ(DrawUntilClosed(w), 6);
    EXPECT_FALSE(screen.info.IsVisible());
    // The focus goes to the map, not back to the forecast that had it before the fight.
    EXPECT_EQ(screen.screen.GetFocusChild(), &screen.map);
    // The close sends no "hud on": the heads-up windows stay hidden until the action ends, which
    // is not the window's business.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"hud off", "keys off", "strip off", "keys on", "strip on"}));
}

TEST_F(BattleHost, DestroyedWhileShowingAFightLetsTheTurnThreadGo)
{
    // Declared outside the block so that it outlives the window, whose destructor has to signal
    // it. One frame is too few for the window to close by itself.
    zqCEvent ev;
    {
        GWinHalvekRF w;
        ZezoZovevRecord r = HostFight();
        w.StartZezoZovev(&r, &ev);
        w.DrawContents(0);
    }
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST(BattleScene, OneSceneKeptByTheListsThatHoldIt)
{
    CSceneMain& a = CSceneMain::GetInstance();
    CSceneMain& b = CSceneMain::GetInstance();
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.IsKept());
    CVSceneMgr::GetInstance().AddScene(0, &a);
    CVSceneMgr::GetInstance().ReleaseAll(); // releases it, does not delete it
    EXPECT_EQ(CVSceneMgr::GetInstance().FindScene(0), nullptr);
    EXPECT_EQ(&CSceneMain::GetInstance(), &a);
}

TEST(BattleDebugText, PlaceAndColour)
{
    // The last four arguments fill the colour from the lowest byte up: 255, 128, 1 and 64 give
    // 0x400180FF. Being all different, they would show a swapped pair. The x is 1280 * 450 / 1280
    // = 450, plus a margin of 7.
    const ZezoZovevTextPlace p = ZezoZovevTextPlacement(1280, 720, 255, 128, 1, 64);
    EXPECT_EQ(p.x, 457);
    EXPECT_EQ(p.y, 257);
    EXPECT_EQ(p.colour, 0x40018000u | 0xFFu);
    const ZezoZovevTextPlace q = ZezoZovevTextPlacement(3, 3, 0, 0, 0, 0);
    EXPECT_EQ(q.x, 8); // 3 * 450 / 1280 = 1 in whole numbers
    EXPECT_EQ(q.y, 16);
}

} // namespace
