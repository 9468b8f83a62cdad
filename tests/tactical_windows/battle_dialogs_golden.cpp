// Golden pictures of the battle screen's dialogs over the rules' demo world,
// drawn through the real device: the forecast with its weapon list and an
// armed skill, the result shown again, the pack, merge, supply and repair
// dialogs, the income notice and the warning mid-slide and open, a two-line
// spoils notice with its decide button, both turn banners and the occupation
// gauge.
#include "gfx/draw_fixture.h"

#include "app/game_options.h"
#include "app/gdraw.h"
#include "app/layout_link.h"
#include "app/warning_window.h"
#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/command_panel.h"
#include "info_windows/turn_start_window.h"
#include "model/base_record.h"
#include "model/corps_state.h"
#include "model/document_event.h"
#include "model/side_record.h"
#include "platform/shell_fixture.h"
#include "rules/battle/action_executor.h"
#include "rules/battle/battle_calc.h"
#include "rules/rules_fixtures.h"
#include "rules/framework/screen_waits.h"
#include "rules/framework/user_options.h"
#include "support/demo_ui.h"
#include "support/golden.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/window_frame.h"
#include "tactical_windows/forecast_window.h"
#include "tactical_windows/merge_window.h"
#include "tactical_windows/notice_windows.h"
#include "tactical_windows/supply_window.h"
#include "tactical_windows/weapon_change_window.h"
#include "tactics/screen/tac_requests.h"

#include "model/game_messages.h"
#include <gtest/gtest.h>

#include <cstdio>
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
using namespace ov::tactics;

namespace {

using ov::rules::BattleForecastRecord;

class DialogGolden : public ov::rules::test::RulesWorld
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
        names[0] = tacdlg::Sjis("八九式中戦車");
        names[1] = tacdlg::Sjis("第一戦車中隊");
        names[2] = tacdlg::Sjis("第二戦車中隊");
        names[3] = tacdlg::Sjis("主砲");
        names[4] = tacdlg::Sjis("機銃");
        // The demo document outlives each test: the commander starts without
        // the skill a test may give him, whichever test ran before.
        doc().corps().getCharacterRecord(0).skillEntry[1] = 0;
        doc().corps().getCharacterRecord(0).specialNumber = 1; // his face
        doc().corps().getCharacterRecord(0).name = {};
        std::snprintf(doc().corps().getCharacterRecord(0).name.data(), 64, "%s",
                      tacdlg::Sjis("ミハイル・オルロフ").c_str());
        gun.name = names[0].c_str();
        gun.members = 5;
        gun.strengthPerMember = 10;
        gun.number = 7;
        gun.pictureNumber = 3854; // the member pictures of the merge and repair dialogs
        gun.sets[0].fuel = 120;
        gun.sets[0].ammo[0] = 20;
        gun.sets[0].ammo[1] = 40;
        gun.sets[1].ammo[0] = 10;
        gun.sets[1].fuel = 160;
        gun.slots[1].armsNumber = 1;
        gun.slots[0].armsName = names[3].c_str();
        gun.slots[1].armsName = names[4].c_str();
        gun.entries[1] = gun.entries[0];
        ov::model::TroopRecord& a = Put(0, 0, 3, 3);
        a.displayName = names[1].c_str();
        a.members = {10, 10, 7, 4, 0, 0, 0, 0, 0, 0};
        a.ammo = {12, 30, 0, 0, 0};
        a.fuel = 70;
        a.experience = 2250;
        ov::model::TroopRecord& d = Put(1, 0, 4, 3);
        d.displayName = names[2].c_str();
        d.members = {10, 9, 0, 0, 0, 0, 0, 0, 0, 0};
        ov::model::TroopRecord& r = Put(0, 1, 3, 4);
        r.displayName = names[2].c_str();
        r.members = {10, 6, 10, 0, 0, 0, 0, 0, 0, 0};
        r.fuel = 100;
        r.experience = 2875;
        doc().turn().phase().SetCurrentSide(0);
        doc().sides().getSide(0).funds = 500;
        parent.SetVisible(true);
    }
    void TearDown() override
    {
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
    // Runs the layouts for some frames, draws them (and the 2D packets) and compares.
    void Shoot(const std::string& scene, int frames = 40)
    {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        for (int i = 0; i < frames; ++i)
            mgr->Update(1.0f);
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
    GWinTacForecast* Forecast(int viewHalf, int mode)
    {
        gun.number = 3854; // a weapon with a picture of its own
        auto* f = Attach(new GWinTacForecast(0, 0, 0, 0), 15);
        record = BattleForecastRecord();
        ov::rules::SetAttacker(doc(), record, 0, 0, 3, 3, false);
        ov::rules::SetDefender(doc(), record, 1, 0);
        record.half[0].slot = 0;
        record.half[1].slot = 0;
        ov::rules::Calculate(doc(), record);
        // Battle values the demo world's weapons leave at 0, so that each panel value shows.
        for (int h = 0; h < 2; ++h) {
            record.half[size_t(h)].evasion = int16_t(12 + h);
            for (int k = 0; k < 8; ++k)
                record.half[size_t(h)].modifiers[size_t(k)] = 10 * (k + 1) + h;
        }
        request = {&record, viewHalf, mode};
        f->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, mode}, nullptr);
        f->FrameWork(0);
        return f;
    }
    GameOptions options;
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    shelltest::TempProgramDir dir;
    GDraw draw{0};
    GWindow parent{1920, 1080, 0, 0};
    std::string names[5];
    BattleForecastRecord record;
    TacForecastRequest request;
};

TEST_F(DialogGolden, ForecastWithTheWeaponListAndAnArmedSkill)
{
    doc().corps().getCharacterRecord(0).skillEntry[1] = 23;
    GWinTacForecast* f = Forecast(0, 0);
    f->HandlePad(0x1, 0); // the skill on (and the display switched)
    Shoot("dialog_forecast");
}

// After the fight the panels show what the members kept (the defender's
// losses), not the forecast's strengths before it.
TEST_F(DialogGolden, ForecastResultShownAgain)
{
    doc().corps().getCharacterRecord(0).skillEntry[1] = 23; // the attacker's skill label shows again
    GWinTacForecast* f = Forecast(0, 0);
    f->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    GetUIPlayerMgr()->Update(1.0f);
    const int beforeSum = record.half[1].before[0] + record.half[1].before[1];
    // A sure and heavy volley, so that the fight leaves its mark.
    record.half[0].hit = 99;
    record.half[0].damage = 400;
    record.half[0].shots = 4;
    ov::rules::ActionState state;
    ov::rules::RecordingScreenLink link;
    // The confirmed forecast keeps the rules' wait after the battle until its
    // result has shown again; here the battle runs on this thread and the
    // re-show is opened by hand after it, so nothing is left to wait for.
    ov::rules::SetForecastUp(false);
    ov::rules::executeAction(doc(), record, state, link, ov::rules::ActionSettings{});
    ASSERT_TRUE(f->ShowResult());
    const ov::rules::ForecastHalf& shown = ShownBattleRecord().half[1];
    EXPECT_LT(shown.after[0] + shown.after[1], beforeSum) << "the fight cost the defender nothing";
    for (int i = 0; i < 40; ++i) {
        GetUIPlayerMgr()->Update(1.0f);
        f->FrameWork(0);
    }
    Shoot("dialog_forecast_result");
}

// A target that is no troop (a hex) has no troop fields to show: the panels
// skip them instead of reading a zeroed troop (and dividing by its zero
// strength), and the forecast still answers.
TEST_F(DialogGolden, AHexTargetShowsNoTroopAndStillAnswers)
{
    auto* f = Attach(new GWinTacForecast(0, 0, 0, 0), 15);
    record = BattleForecastRecord();
    ov::rules::SetAttacker(doc(), record, 0, 0, 3, 3, false);
    ov::rules::SetDefender(doc(), record, ov::rules::kHexTargetCode, 5 | (3 << 8));
    ASSERT_FALSE(record.HasTroop(1));
    record.half[0].slot = 0;
    ov::rules::Calculate(doc(), record);
    for (int viewHalf : {0, 1}) {
        ov::model::zqCEvent ev;
        ev.setAnswer(7);
        request = {&record, viewHalf, 0};
        f->TakeRequest({ov::REQ_FORECAST, uintptr_t(&request), 0, 0}, &ev);
        ASSERT_NE(f->Layout(1), nullptr);
        for (int i = 0; i < 20; ++i) {
            GetUIPlayerMgr()->Update(1.0f);
            f->FrameWork(0);
        }
        BeginGoldenFrame(scope.device, PackedColor(255, 16, 24, 40));
        SetGDraw(&draw);
        draw.BeginScene();
        parent.Draw(0);
        draw.EndScene();
        SetGDraw(nullptr);
        GetUIPlayerMgr()->Draw();
        scope.device->EndScene(0);
        scope.device->Present();
        f->FinishCancelled();
        EXPECT_EQ(ev.answer(), -1) << viewHalf;
        EXPECT_EQ(ev.signalCount(), 1) << viewHalf;
    }
}

TEST_F(DialogGolden, PackMergeSupplyAndRepair)
{
    ov::model::TroopRecord& t = doc().sides().getTroop(0, 0);
    {
        auto* pack = Attach(new GWinWeaponChange(0, 0, 0, 0), 11);
        pack->TakeRequest({ov::REQ_ARMAMENT, 0, 0, 0}, nullptr);
        pack->OnPCFooterCallback(nullptr, 0, 8, 0, 0);
        Shoot("dialog_pack");
        pack->Close(0);
        GetUIPlayerMgr()->Update(1.0f);
    }
    {
        auto* merge = Attach(new GWinMerge(0, 0, 0, 0), 45);
        const int16_t rec[4] = {0, 0, 0, 1};
        merge->TakeRequest({ov::REQ_MERGE_DIALOG, uintptr_t(rec), 0, 0}, nullptr);
        Shoot("dialog_merge");
        merge->Close(0);
        for (int i = 0; i < 40; ++i)
            GetUIPlayerMgr()->Update(1.0f);
    }
    auto* supply = Attach(new GWinSupply(0, 0, 0, 0), 7);
    ov::rules::SupplyDialogRecord srec;
    srec.entries[0] = {1, 40, 1, 1};
    srec.entries[1] = {1, 80, 1, 1};
    supply->TakeRequest({ov::MSG_RESUPPLY_DIALOG, uintptr_t(&srec), 0, 0}, nullptr);
    Shoot("dialog_supply");
    supply->Close(0);
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    ov::rules::SupplyRecord rrec;
    rrec.repair = 9;
    rrec.replenish = 1;
    t.members[3] = 1;
    supply->TakeRequest({ov::MSG_SUPPLY_DIALOG, uintptr_t(&rrec), 0, 0}, nullptr);
    Shoot("dialog_repair");
}

TEST_F(DialogGolden, IncomeAndWarningMidSlideAndOpen)
{
    ov::rules::SetShownIncome(1250);
    auto* income = Attach(new GWinIncome(0, 0, 0, 0), 16);
    income->TakeRequest({ov::MSG_INCOME, 0, 0, 0}, nullptr);
    income->Update(0);
    income->Update(0); // two frames in: 60 px and a quarter of the way
    auto* warning = Attach(new GWinWarning(0, 0, 0, 0), 50);
    warning->Show(0, 24, 0);
    warning->Animate();
    warning->Animate();
    warning->Animate();
    Shoot("dialog_notices_sliding");
    for (int i = 0; i < 4; ++i) {
        income->Update(0);
        warning->Animate();
    }
    Shoot("dialog_notices_open");
}

TEST_F(DialogGolden, SpoilsOfTwoLines)
{
    auto* spoil = Attach(new GWinSpoil, 44);
    spoil->Open(0);
    spoil->AddLine(gun.number);
    spoil->AddLine(gun.number);
    for (int i = 0; i < 3; ++i)
        spoil->FrameWork(0); // the decide button has appeared
    Shoot("dialog_spoils");
}

TEST_F(DialogGolden, BothTurnBanners)
{
    auto* banner = Attach(new SLGTurnStart(0, 0, 0, 0), 14);
    banner->SetVariant(0);
    banner->Open(1);
    Shoot("dialog_banner_turn");
    banner->Close(0);
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    banner->OnCreate();
    banner->SetVariant(1);
    banner->Open(1);
    Shoot("dialog_banner_handover");
}

TEST_F(DialogGolden, OccupationGauge)
{
    doc().map().getHex(2, 2).land = 34; // a small city of the demo land table
    auto* occupy = Attach(new GWinOccupy(0, 0, 0, 0), 6);
    occupy->Setup(0, 2, 2, 1, 3); // three of the city's four points
    ASSERT_EQ(occupy->Kind(), 0);
    occupy->Open(0);
    for (int i = 0; i < 6; ++i)
        occupy->Update(0);
    occupy->GaugeAt(0xFFFFFFFFu); // long past the second of the gauge
    Shoot("dialog_occupation");
}

// The command strip of troop (0, 0) with its cursor on a command the rules
// allow, and the land panel of the side's city under the map cursor.
class StripOverCity : public DrawMnuParts
{
public:
    StripOverCity() : DrawMnuParts(0, 0, 0, 0) {}

protected:
    bool GetSubject(Subject* s) const override
    {
        *s = Subject{0, 0, 3, 3, false};
        return true;
    }
    bool GetCursorHex(int* col, int* row) const override
    {
        *col = 3, *row = 3;
        return true;
    }
    bool IsControllerIdle() const override { return false; }
};

// Every third cell: 100, 103, the resupply cell (asked as 123), 109, ...
bool EveryThirdCommand(int, int, int, int, int code, bool, int)
{
    return code % 3 == 1 || code == 123;
}

TEST_F(DialogGolden, CommandStripAndLandPanelOverACity)
{
    const int n = doc().bases().getBaseCount();
    doc().bases().setBaseCount(n + 1);
    ov::model::BaseRecord& city = doc().bases().getBase(n);
    city = ov::model::BaseRecord();
    city.land = 31; // a city of the demo land table
    city.owner1 = 1;
    city.stateFlags = 1;
    city.col = city.row = 3;
    doc().getHexOccupancy(3, 3).base1 = uint16_t(n + 1);
    doc().map().getHex(3, 3).land = 31;
    DrawMnuParts::SetCommandCheck(EveryThirdCommand);
    auto* strip = Attach(new StripOverCity, 2);
    strip->Open(0);
    strip->StepInput(0x10, 0); // forward: 100 -> 103
    strip->StepInput(0x10, 0); // 103 -> 106
    EXPECT_EQ(strip->CurrentCommand(), 106);
    Shoot("info_command_strip_city");
    DrawMnuParts::SetCommandCheck(nullptr);
}

// The forecast over the open command strip and its land panel: the strip
// stays open under it for the weapon choice, but neither it nor the map
// shows. The screen with the strip open over a dark map is the screen with
// the strip closed over a bright one.
TEST_F(DialogGolden, TheForecastHidesTheCommandStripAndTheMapUnderIt)
{
    DrawMnuParts::SetCommandCheck(EveryThirdCommand);
    auto* strip = Attach(new StripOverCity, 2);
    strip->Open(0);
    Forecast(0, 0);
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    const std::vector<uint8_t> withStrip = ReadOver(PackedColor(255, 0, 0, 0));
    strip->Close(0);
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    const std::vector<uint8_t> bare = ReadOver(PackedColor(255, 255, 240, 60));
    const GoldenResult same = GoldenMatch(withStrip, bare, GOLDEN_WIDTH, GOLDEN_HEIGHT);
    EXPECT_TRUE(same.ok) << same.noisyPixels << " pixels differ (by up to " << same.maxDelta
                         << "): the strip or the map shows under the forecast";
    DrawMnuParts::SetCommandCheck(nullptr);
}

} // namespace
