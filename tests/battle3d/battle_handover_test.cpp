// The real-fight hand-over on the tactical screen of the demo map: message
// 1196 from a turn thread (a std::thread of the fixture), the forecast's
// result display, the 3D battle window started once the map is idle, and the
// turn thread held until the window closes.
#include "battle3d/halvek_window.h"
#include "battle3d/scene_main.h"
#include "tactics/tac_screen_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/gfx/cv_actor.h"
#include "model/game_messages.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tactical_map.h"
#include "tactical_windows/hq_map.h"
#include "tactical_windows/hud_kinds.h"
#include "tactical_windows/info_panel.h"
#include "app/footer_util.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/command_panel.h"

#include <algorithm>
#include <vector>

#include <atomic>
#include <cstring>
#include <thread>

using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactics;


namespace {

using ov::model::zqCEvent;
using ov::rules::ZezoZovevRecord;

ZezoZovevRecord HandedFight()
{
    ZezoZovevRecord r;
    for (int s = 0; s < 2; ++s) {
        auto& side = r.side[size_t(s)];
        side.weapon = s ? 3801 : 3854;
        side.slot = 0;
        side.membersBefore = 3;
        side.membersAfter = 2;
        side.sideCode = s;
        side.troop = 4 + s;
        side.land = 2;
        for (int i = 0; i < 3; ++i)
            side.before[size_t(i)] = side.after[size_t(i)] = side.shown[size_t(i)] = 10;
        side.after[0] = side.shown[0] = 0;
    }
    return r;
}

struct BattleHandover : tactest::TacScreenFixture
{
    void BeforeScreen() override
    {
        RegisterBattleViewWindow();
        // The battle steps one frame per drawn frame.
        SetFrameClockOverride(&kStep);
    }
    void TearDown() override
    {
        tactest::TacScreenFixture::TearDown();
        SetFrameClockOverride(nullptr);
        // The window pointed the engine's files at the game's file object.
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath("");
    }
    GWinHalvekRF* View() { return Child<GWinHalvekRF>(tacchild::VIEW_3D); }
    FakeTacForecast* Forecast() { return Child<FakeTacForecast>(tacchild::FORECAST); }
    static constexpr CVFrameClock kStep{1.0f, 60.0f, 24.0f};
    // Draws the 3D window's frames until it closes; the frames drawn, or 0.
    // The demo's land battle plays its scene once (450 frames).
    int DrawView(int limit = 1000)
    {
        for (int f = 1; f <= limit; ++f) {
            View()->DrawContents(0);
            if (!View()->IsVisible())
                return f;
        }
        return 0;
    }
};

TEST_F(BattleHandover, TheTurnThreadWaitsUntilTheWindowHasClosed)
{
    ASSERT_NE(View(), nullptr);
    ZezoZovevRecord record = HandedFight();
    zqCEvent ev;
    int result = -9;
    OnWorker([&] { result = Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&ev)); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ev.signalCount(), 0);
    EXPECT_TRUE(screen->HasPendingRealFight());
    // The forecast shows the result of this fight.
    ASSERT_NE(Forecast(), nullptr);
    EXPECT_EQ(Forecast()->ResultMode(), 1);
    ASSERT_EQ(Forecast()->BattleRecords().size(), 1u);
    EXPECT_EQ(Forecast()->BattleRecords()[0].side[1].troop, 5);

    std::atomic<bool> released{false};
    std::thread turn([&] {
        while (ev.wait(34) != 0) {
        }
        released = true;
    });
    screen->RunBattleViewStep();
    EXPECT_FALSE(screen->HasPendingRealFight());
    EXPECT_TRUE(View()->IsVisible());
    EXPECT_FALSE(GWindow::IsMapUpdateEnabled());
    // Nothing reads the record once the window has it.
    std::memset(static_cast<void*>(&record), 0xCD, sizeof record);
    const ZezoZovevSetup& setup = CSceneMain::GetInstance().Setup();
    EXPECT_EQ(setup.gameWeapon[0], 3854);
    EXPECT_EQ(setup.destroyedCount[1], 1);
    EXPECT_EQ(setup.terrain[0], 1);
    EXPECT_FALSE(released.load());
    EXPECT_GT(DrawView(), 400);
    turn.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_TRUE(GWindow::IsMapUpdateEnabled());
    // The screen's step has nothing more to hand on.
    screen->RunBattleViewStep();
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(BattleHandover, TheFightWaitsForTheMapsEffects)
{
    ZezoZovevRecord record = HandedFight();
    zqCEvent ev;
    OnWorker([&] { Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&ev)); });
    TacticalMapScene* scene = screen->Scene();
    ASSERT_NE(scene, nullptr);
    // An effect of the demo table that lasts beyond its first update.
    for (int kind = 0; kind < 8 && scene->map.AreEffectsIdle(); ++kind) {
        scene->map.StartEffect(3, 3, kind);
        scene->map.UpdateEffects();
    }
    if (scene->map.AreEffectsIdle()) {
        screen->RunBattleViewStep(); // nothing to wait for: the window takes it now
        EXPECT_GT(DrawView(), 0);
        GTEST_FAIL() << "no lasting map effect in the demo effect table";
    }
    screen->RunBattleViewStep();
    EXPECT_TRUE(screen->HasPendingRealFight());
    EXPECT_FALSE(View()->IsVisible());
    for (int i = 0; i < 1000 && !scene->map.AreEffectsIdle(); ++i)
        scene->map.UpdateEffects();
    ASSERT_TRUE(scene->map.AreEffectsIdle());
    screen->RunBattleViewStep();
    EXPECT_TRUE(View()->IsVisible());
    EXPECT_GT(DrawView(), 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(BattleHandover, TheScreenGoingLetsAShownFightGo)
{
    ZezoZovevRecord record = HandedFight();
    zqCEvent shown;
    OnWorker([&] { Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&shown)); });
    screen->RunBattleViewStep();
    View()->DrawContents(0);
    EXPECT_EQ(shown.signalCount(), 0);
    screen.reset();
    EXPECT_EQ(shown.signalCount(), 1);
}

// With the real information panel: the fight hides the heads-up windows,
// and the screen's frames do not bring the HQ map back over it; the end of
// the action shows them again.
struct BattleHandoverWithPanel : BattleHandover
{
    void BeforeScreen() override
    {
        BattleHandover::BeforeScreen();
        ov::tactical_windows::RegisterHudWindowKinds();
    }
    ov::tactical_windows::GWinTacHQMap* HqMap()
    {
        auto* panel = Child<ov::tactical_windows::GWinTacInfoPanel>(tacchild::PANEL);
        return panel ? panel->HqMap() : nullptr;
    }
};

TEST_F(BattleHandoverWithPanel, TheHeadsUpWindowsStayHiddenWhileTheFightIsShown)
{
    ASSERT_NE(HqMap(), nullptr);
    screen->RunHudStep(); // a person's side on the move: the HQ map is up
    ASSERT_FALSE(HqMap()->IsClosed());
    ZezoZovevRecord record = HandedFight();
    zqCEvent ev;
    OnWorker([&] { Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&ev)); });
    screen->RunBattleViewStep();
    ASSERT_TRUE(View()->IsVisible());
    EXPECT_TRUE(screen->HudHidden());
    for (int f = 0; f < 30; ++f) {
        screen->RunHudStep();
        View()->DrawContents(0);
        ASSERT_TRUE(HqMap()->IsClosed()) << "frame " << f;
    }
    EXPECT_GT(DrawView(), 0);
    // The window's close leaves them hidden; the action's end brings them back.
    screen->RunHudStep();
    EXPECT_TRUE(HqMap()->IsClosed());
    OnWorker([&] { Send(ov::MSG_ACTION_OVER, 0, 0); });
    screen->RunHudStep();
    EXPECT_FALSE(screen->HudHidden());
    EXPECT_FALSE(HqMap()->IsClosed());
}

// With the command strip still open (the attack it gave is being carried
// out) and the footer shown: the strip, the land panel and the footer draw
// their layouts apart from their windows, so the fight hides them itself,
// and shows again exactly the ones that showed before once it closes.
struct BattleHandoverWithStrip : BattleHandover
{
    void BeforeScreen() override
    {
        BattleHandover::BeforeScreen();
        ov::ui::CreateUIPlayerMgr();
        SetTacticsChildCreator(tacchild::COMMAND_MENU, [](int) -> GWindow* {
            return new ov::info_windows::DrawMnuParts(0, 0, 0, 0);
        });
    }
    void TearDown() override
    {
        BattleHandover::TearDown();
        ov::ui::DestroyUIPlayerMgr();
    }
    std::vector<ov::ui::UIPlayer*> ShownLayouts()
    {
        std::vector<ov::ui::UIPlayer*> shown;
        for (ov::ui::UIPlayer* l : screen->StripAndFooterLayouts())
            if (l->IsShown())
                shown.push_back(l);
        return shown;
    }
};

TEST_F(BattleHandoverWithStrip, TheFightDrawsOverNoStripLandPanelOrFooterAndTheyComeBackAfter)
{
    auto* strip = Child<ov::info_windows::DrawMnuParts>(tacchild::COMMAND_MENU);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->StripLayout(), nullptr);
    ASSERT_NE(strip->LandLayout(), nullptr);
    ASSERT_NE(screen->Footer(), nullptr);
    strip->Open(0);
    for (const bool landShown : {true, false}) {
        SCOPED_TRACE(landShown ? "land panel shown" : "land panel hidden");
        strip->LandLayout()->SetShown(landShown);
        const std::vector<ov::ui::UIPlayer*> before = ShownLayouts();
        auto shownBefore = [&](ov::ui::UIPlayer* l) { return std::find(before.begin(), before.end(), l) != before.end(); };
        ASSERT_TRUE(shownBefore(strip->StripLayout()));
        EXPECT_EQ(shownBefore(strip->LandLayout()), landShown);
        // The footer's current layout draws, paused, under the open strip.
        ASSERT_EQ(before.size(), landShown ? 3u : 2u);

        ZezoZovevRecord record = HandedFight();
        zqCEvent ev;
        OnWorker([&] { Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&ev)); });
        screen->RunBattleViewStep();
        ASSERT_TRUE(View()->IsVisible());
        // The strip stays open (its frames keep the footer suspended), and
        // nothing of it or of the footer draws over the scene.
        for (int f = 0; f < 30; ++f) {
            strip->FrameWork(0);
            screen->RunHudStep();
            View()->DrawContents(0);
            ASSERT_TRUE(ShownLayouts().empty()) << "frame " << f;
        }
        EXPECT_TRUE(strip->IsVisible());
        EXPECT_TRUE(screen->StripAndFooterHidden());
        EXPECT_GT(DrawView(), 0);
        EXPECT_EQ(ev.signalCount(), 1);
        EXPECT_FALSE(screen->StripAndFooterHidden());
        EXPECT_EQ(ShownLayouts(), before);
        EXPECT_TRUE(strip->IsVisible());
    }
}

struct BattleHandoverWithout3D : BattleHandover
{
    std::vector<int> MissingChildren() const override { return {tacchild::VIEW_3D}; }
};

TEST_F(BattleHandoverWithout3D, TheScreenSignalsItself)
{
    EXPECT_EQ(View(), nullptr);
    ZezoZovevRecord record = HandedFight();
    zqCEvent ev, none;
    OnWorker([&] {
        Send(ov::REQ_BATTLE_3D, uintptr_t(&record), intptr_t(&ev));
        Send(ov::REQ_BATTLE_3D, 0, intptr_t(&none)); // without a record: at once
    });
    EXPECT_EQ(none.signalCount(), 1);
    EXPECT_EQ(ev.signalCount(), 0);
    EXPECT_EQ(Forecast()->BattleRecords().size(), 1u);
    screen->RunBattleViewStep();
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_TRUE(GWindow::IsMapUpdateEnabled());
}

} // namespace
