// Golden pictures of the command menu (both captions of its first entry),
// the system menu with its save dialog, the victory and defeat banners while
// they wait for the first press and with their dialog, the results' evaluation page, the destroyed-members chart,
// the destruction details, the leave dialog, the level-up text and the
// game-over screen.
#include "gfx/draw_fixture.h"

#include "app/game_options.h"
#include "app/gdraw.h"
#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/battle_small_windows.h"
#include "model/side_record.h"
#include "model/sides_troops.h"
#include "platform/shell_fixture.h"
#include "rules/rules_fixtures.h"
#include "support/demo_ui.h"
#include "support/golden.h"
#include "app/window_maker.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/window_frame.h"
#include "tactical_windows/game_over_screen.h"
#include "tactical_windows/result_window.h"
#include "tactical_windows/scenario_end.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tac_end_ports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactical_windows;
using namespace ov::host;

namespace {

class EndGolden : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        RulesWorld::SetUp();
        // The settings the windows show (the real-fight switch among them)
        // are the defaults, whatever an earlier test left in them.
        options = *GetGameOptions();
        *GetGameOptions() = GameOptions{};
        PrepareDemoScreen();
        ov::model::SetGameDocument(&doc());
        const char* names[4] = {"青軍", "赤軍", "緑軍", "黄軍"};
        for (int s = 0; s < 4; ++s) {
            auto& side = doc().sides().getSide(s);
            side.name = {};
            const std::string n = tacdlg::Sjis(names[s]);
            std::snprintf(side.name.data(), side.name.size(), "%s", n.c_str());
        }
        doc().sides().getSide(0).inPlay = 1;
        doc().sides().getSide(0).funds = 5000;
        doc().sides().getSide(0).result = 0;
        Put(0, 0, 3, 3).weaponNo = 3854;
        Put(0, 1, 3, 4).weaponNo = 3801;
        Put(1, 0, 5, 5).weaponNo = 3801;
        doc().sides().getTroop(1, 0).members = {};
        ov::model::SideLogEntry& kill = doc().sides().sideLogEntry(1, 0);
        kill.turn = 2, kill.weaponNo = 3854, kill.kind1 = 1;
        doc().turn().phase().SetTurn(6);
        doc().turn().phase().SetCurrentSide(0);
        // Six turns of destroyed enemy members, one side pulling ahead.
        auto& records = doc().sides().lists().situations;
        records.assign(6, {});
        for (int t = 0; t < 6; ++t)
            for (int s = 0; s < 4; ++s)
                records[size_t(t)].values[size_t(s)][2] = 10 + s * 5 + (s == 0 ? t * 12 : t * 2);
        parent.SetVisible(true);
    }
    void TearDown() override
    {
        doc().sides().lists().situations.clear();
        doc().sides().sideLogEntry(1, 0) = {};
        ov::model::SetGameDocument(nullptr);
        DestroyUIPlayerMgr();
        *GetGameOptions() = options;
        RulesWorld::TearDown();
    }
    template <class W> W* Attach(W* w, int id)
    {
        parent.SetChild(w, id);
        w->SetParent(&parent, id);
        w->OnCreate();
        return w;
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            GetUIPlayerMgr()->Update(1.0f);
    }
    void Shoot(const std::string& scene, int frames = 40)
    {
        Run(frames);
        CDrawDevice* dev = scope.device;
        DrawOn(PackedColor(255, 16, 24, 40));
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
        dev->EndScene(0);
        dev->Present();
    }
    void DrawOn(PackedColor background) { ov::test::DrawWindowsOver(scope.device, draw, parent, background); }
    // The screen as drawn over a plain background of the given colour.
    std::vector<uint8_t> ReadOver(PackedColor background)
    {
        return ov::test::ReadWindowsOver(scope.device, draw, parent, background);
    }
    // The plain backgrounds a panel is drawn over to find the map through it.
    const PackedColor kDark{255, 0, 0, 0}, kBright{255, 255, 240, 60};
    GameOptions options;
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    shelltest::TempProgramDir dir;
    GDraw draw{0};
    GWindow parent{1920, 1080, 0, 0};
};

TEST_F(EndGolden, CommandMenuWithBothCaptionsAndTheSystemMenuWithItsSaveDialog)
{
    auto* menu = Attach(new GWinTacStartMenu(0, 0, 0, 0), 59);
    menu->SetMenuMode(0);
    menu->Open(0);
    Shoot("end_command_menu_plain");
    menu->ShowCaption(false);
    Shoot("end_command_menu_action", 2);
    menu->OnCommandListEvent(21, 0, 0); // to the system menu
    menu->ProcessPad();
    Run(30);
    menu->OnLayoutEvent(9);
    Shoot("end_system_menu");
    menu->OnSystemListEvent(2, 0, 0); // save: the menu's own dialog
    Shoot("end_save_dialog");
}

TEST_F(EndGolden, VictoryAndDefeatBannersWithTheirDialog)
{
    for (int outcome : {0, 2}) {
        auto* banner = Attach(new GWinSlgOver(0, 0, 0, 0), 13);
        banner->Open(0);
        banner->SetOutcome(outcome);
        banner->Decide();
        banner->FrameWork(0);
        banner->Decide();
        Shoot(outcome == 0 ? "end_banner_victory" : "end_banner_defeat");
        parent.RemoveChild(banner);
        delete banner;
        Run(2);
    }
}

TEST_F(EndGolden, VictoryAndDefeatBannersShowBeforeTheFirstPress)
{
    for (int outcome : {1, 3}) {
        auto* banner = Attach(new GWinSlgOver(0, 0, 0, 0), 13);
        banner->Open(0);
        banner->SetOutcome(outcome);
        for (int f = 0; f < 30; ++f) {
            Run(1);
            banner->FrameWork(0);
        }
        UIPlayer* layout = banner->Layout(banner->ShownLayout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(banner->GetState(), GWinSlgOver::kWaiting);
        EXPECT_TRUE(layout->IsPaused()) << "the faded-in banner waits for the press";
        Shoot(outcome == 1 ? "end_banner_victory_waiting" : "end_banner_defeat_waiting", 0);
        banner->Decide();
        EXPECT_FALSE(layout->IsPaused()) << "the press runs it again";
        parent.RemoveChild(banner);
        delete banner;
        Run(2);
    }
}

TEST_F(EndGolden, ResultPagesChartDetailsAndLeaveDialog)
{
    auto* results = Attach(new GWinResult(1920, 1080, 0, 0), 49);
    results->SetVisible(false);
    results->Open(0);
    Shoot("end_result_evaluation");
    results->SetPage(GWinResult::kCharts);
    Shoot("end_result_chart_destroyed");
    // A click on an arrow steps the charts by the pointer's place, wherever
    // the stick stands; a click elsewhere changes nothing.
    PadRecord* pad = p_pad_get_state(0);
    ASSERT_NE(pad, nullptr);
    const PadRecord saved = *pad;
    struct ArrowClick { int x, y, kind; };
    for (const ArrowClick c : {ArrowClick{1304, 580, 4}, ArrowClick{960, 300, 4}, ArrowClick{184, 580, 3}}) {
        pad->triggered = 4;
        pad->pointerX = c.x, pad->pointerY = c.y;
        pad->axes[0] = 184, pad->axes[1] = 580; // the stick stands on the other arrow
        results->ProcessPad();
        EXPECT_EQ(results->GetChartKind(), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(results->GetPage(), int(GWinResult::kCharts)) << "a click on the page never opens the dialog";
    }
    *pad = saved;
    results->SetPage(GWinResult::kDetails);
    results->BuildDetailTab(1);
    Shoot("end_result_details_destruction");
    results->SetPage(GWinResult::kLeaveDialog);
    Shoot("end_result_leave_dialog");
}

// Each results page stands on an opaque panel: drawn over a dark and over a
// bright map, every pixel inside its panel is the same.
TEST_F(EndGolden, ResultPagesHideTheMapUnderTheirPanels)
{
    auto* results = Attach(new GWinResult(1920, 1080, 0, 0), 49);
    results->SetVisible(false);
    results->Open(0);
    struct Page
    {
        int page;
        int x0, y0, x1, y1;
        const char* name;
    };
    // The panels' insides (their frames left out; the charts page without its
    // chart, which grows from one drawing to the next), and the header's tabs.
    const Page pages[] = {
        {GWinResult::kEvaluation, 330, 180, 1630, 940, "evaluation"},
        {GWinResult::kCharts, 330, 180, 1720, 970, "charts"},
        {GWinResult::kDetails, 190, 180, 1800, 970, "details"},
        {GWinResult::kLeaveDialog, 590, 350, 1330, 730, "leave dialog"},
        {GWinResult::kEvaluation, 710, 24, 920, 80, "charts tab"},
    };
    for (const Page& p : pages) {
        results->SetPage(p.page);
        if (p.page == GWinResult::kDetails)
            results->BuildDetailTab(1);
        Run(40);
        const std::vector<uint8_t> dark = ReadOver(kDark);
        const std::vector<uint8_t> bright = ReadOver(kBright);
        EXPECT_EQ(ov::test::CountDifferingPixels(dark, bright, {p.x0, p.y0, p.x1, p.y1}), 0)
            << "the map shows through the " << p.name << " page's panel";
    }
}

// The command and system menus over the battle map: their panels hide the
// map under them, and both stand below the HQ overview map (1590-1886,
// 50-396), drawing nothing over it. Everything a menu shows stands on its
// panel: the command menu's panel holds its real-fight line (rows 836-854)
// below the entries, and nothing is drawn between a panel and the footer.
TEST_F(EndGolden, TheBattleMenusHideTheMapAndLeaveTheHQMapClear)
{
    struct Menu
    {
        int mode;
        ov::test::FrameRect panel; // the panel's inside, its frame left out
        int bottom;                // the first row below the panel's frame
        const char* name;
    };
    const ov::test::FrameRect hqMap{1590, 50, 1886, 396};
    for (const Menu& m : {Menu{GWinTacStartMenu::kCommand, {1415, 425, 1795, 865}, 880, "command menu"},
                          Menu{GWinTacStartMenu::kSystem, {1415, 425, 1795, 730}, 744, "system menu"}}) {
        auto* menu = Attach(new GWinTacStartMenu(0, 0, 0, 0), 59);
        menu->SetMenuMode(m.mode);
        menu->Open(0);
        Run(40);
        const std::vector<uint8_t> dark = ReadOver(kDark);
        const std::vector<uint8_t> bright = ReadOver(kBright);
        EXPECT_EQ(ov::test::CountDifferingPixels(dark, bright, m.panel), 0)
            << "the map shows through the " << m.name << "'s panel";
        EXPECT_EQ(ov::test::CountDrawnPixels(dark, kDark, hqMap), 0) << "the " << m.name << " covers the HQ map";
        EXPECT_GT(ov::test::CountDrawnPixels(dark, kDark, m.panel), 0) << "the " << m.name << " is not drawn";
        EXPECT_EQ(ov::test::CountDrawnPixels(dark, kDark, {1300, m.bottom, 1920, 990}), 0)
            << "the " << m.name << " draws over the map below its panel";
        if (m.mode == GWinTacStartMenu::kSystem) {
            // Its entries take the pointer where they are drawn: the last
            // one (メインメニューへ戻る) in the panel's lower part.
            UIBaseObject* last = tacdlg::RootNamed(menu->Layout(m.mode), "SM_ROOT_BAR_3");
            ASSERT_NE(last, nullptr);
            EXPECT_TRUE(last->HitTest(1605.0f, 692.0f, true, nullptr));
            EXPECT_FALSE(last->HitTest(1605.0f, 482.0f, true, nullptr));
        }
        parent.RemoveChild(menu);
        delete menu;
        Run(2);
    }
}

TEST_F(EndGolden, LevelUpText)
{
    auto* effect = Attach(new SLGLevelUpEffect(0, 0, 0, 0), 74);
    effect->Play();
    if (UIPlayer* l = effect->Layout())
        l->SetOffset(900, 500);
    Shoot("end_level_up", 12);
}

TEST_F(EndGolden, GameOverScreenWithItsNotice)
{
    GWindowMaker::Register(KIND_RESULT_GAME_OVER, [](int, int w, int h, int x, int y) -> GWindow* {
        return new GWinResultGameOver(w, h, x, y);
    });
    ov::tactics::SetGameOverFlag(true);
    auto* over = Attach(new GMainWinTacticsResult(1920, 1080), 0);
    EXPECT_NE(over->Window(), nullptr);
    Shoot("end_game_over");
    // Its notice stands on an opaque panel: the map does not show through.
    EXPECT_EQ(ov::test::CountDifferingPixels(ReadOver(kDark), ReadOver(kBright), {575, 395, 1345, 608}), 0)
        << "the map shows through the game-over notice's panel";
    ov::tactics::SetGameOverFlag(false);
    GWindowMaker::Register(KIND_RESULT_GAME_OVER, nullptr);
}

} // namespace
