// Golden pictures of the battle screen's heads-up windows over the rules'
// demo world, drawn through the real device: the HQ map with its view
// rectangle and a thinking gauge, the land panel's base and facility pages,
// the operator with a message, the selection panel's single and list pages,
// the command result and the real-fight overlay with a critical text.
#include "gfx/draw_fixture.h"

#include "app/gdraw.h"
#include "app/gimage.h"
#include "app/small_windows.h"
#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/command_result_window.h"
#include "info_windows/land_info_window.h"
#include "info_windows/operator_window.h"
#include "info_windows/real_fight_overlay.h"
#include "info_windows/selecting_window.h"
#include "model/map_layers.h"
#include "model/rule_options.h"
#include "platform/shell_fixture.h"
#include "rules/battle/battle_record.h"
#include "rules/rules_fixtures.h"
#include "support/demo_ui.h"
#include "support/golden.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hq_map.h"
#include "tactical_windows/land_panel.h"
#include "tactical_windows/map_window_view.h"
#include "tactical_windows/thinking_window.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::tactical_windows;
using namespace ov::host;

namespace {

// Fixture that draws one frame from two sources: windows attached to parent are painted through
// GDraw, and layouts through the UI player manager. A test puts records into the rules document,
// attaches a window, feeds it and calls Shoot, which compares the frame with the named golden
// picture.
class HudGolden : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        // The device was already opened by the scope member, so this only checks the result. A
        // failed assert skips the test body, but TearDown still runs.
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        RulesWorld::SetUp();
        PrepareDemoScreen();
        ov::model::SetGameDocument(&doc());
        // Kept in the fixture rather than in locals, so the c_str() pointers taken below stay
        // valid through the test body.
        names[0] = tacdlg::Sjis("第一戦車中隊");
        names[1] = tacdlg::Sjis("第二歩兵中隊");
        names[2] = tacdlg::Sjis("八九式中戦車");
        names[3] = tacdlg::Sjis("主砲");
        gun.name = names[2].c_str();
        gun.members = 5;
        gun.strengthPerMember = 10;
        gun.sets[0].fuel = 120;
        ov::model::TroopRecord& a = Put(0, 0, 3, 3);
        a.displayName = names[0].c_str();
        // Strength per member, out of 10 each with five members to a full troop: this one stands
        // at 10 + 10 + 7 + 4 = 31 of 50, troop b at 16 and the enemy at 15.
        a.members = {10, 10, 7, 4, 0, 0, 0, 0, 0, 0};
        a.fuel = 70;
        a.experience = 2250;
        ov::model::TroopRecord& b = Put(0, 1, 3, 3);
        b.displayName = names[1].c_str();
        b.members = {10, 6, 0, 0, 0, 0, 0, 0, 0, 0};
        ov::model::TroopRecord& e = Put(1, 0, 5, 4);
        e.displayName = names[1].c_str();
        e.members = {10, 5, 0, 0, 0, 0, 0, 0, 0, 0};
        doc().turn().phase().SetCurrentSide(0);
        doc().turn().phase().SetTurn(4);
        doc().turn().phase().SetPhase(5);
        doc().sides().getSide(0).funds = 5200;
        for (int l = 0; l < 6; ++l)
            doc().mapLayers().scouted.fillLayer(l);
        parent.SetVisible(true);
    }
    void TearDown() override
    {
        // The global pointer refers to the document of RulesWorld, so it is cleared before that
        // world is torn down.
        ov::model::SetGameDocument(nullptr);
        DestroyUIPlayerMgr();
        RulesWorld::TearDown();
    }
    // A base on the hex: owner side + 1, durability and occupation values.
    ov::model::BaseRecord& Base(int col, int row, int land, int owner1)
    {
        // There is a single base record, so a second call would overwrite the first base while its
        // old hex stayed marked. Call this once per test.
        doc().bases().setBaseCount(1);
        ov::model::BaseRecord& base = doc().bases().getBase(0);
        base = ov::model::BaseRecord();
        base.col = col;
        base.row = row;
        base.land = uint8_t(land);
        base.owner1 = uint8_t(owner1);
        base.count = 20;
        base.landValue1 = 30;
        base.landValue3 = 8;
        doc().map().getHex(col, row).land = uint8_t(land);
        // Base numbers on a hex count from 1, so 1 means record 0.
        doc().getHexOccupancy(col, row).base1 = 1;
        return base;
    }
    // Advances the layouts by the given number of updates, then draws and compares. It does not
    // call FrameWork on the windows, so a test that needs a window's frame pass must run it first.
    void Shoot(const std::string& scene, int frames = 40, PackedColor background = PackedColor(255, 16, 24, 40))
    {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        for (int i = 0; i < frames; ++i)
            mgr->Update(1.0f);
        CDrawDevice* dev = scope.device;
        BeginGoldenFrame(dev, background);
        SetGDraw(&draw);
        draw.BeginScene();
        parent.Draw(0);
        draw.EndScene();
        SetGDraw(nullptr);
        // Layouts are drawn after the plain windows and so lie on top of them.
        mgr->Draw();
        // Compared before Present, since the back buffer's content is not guaranteed afterwards.
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
        dev->EndScene(0);
        dev->Present();
    }
    // Links parent and child both ways before OnCreate, so the window already has its parent and
    // id while it builds itself.
    template <class W> W* Attach(W* w, int id)
    {
        parent.SetChild(w, id);
        w->SetParent(&parent, id);
        w->OnCreate();
        return w;
    }
    // Declared first among these members, so it is built before draw and parent and destroyed
    // after them; they never outlive the device.
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    shelltest::TempProgramDir dir;
    GDraw draw{0};
    GWindow parent{1920, 1080, 0, 0};
    std::string names[4];
};

TEST_F(HudGolden, HqMapWithViewRectangleAndThinkingGauge)
{
    // A map larger than the view: sea down the left, forest bands, a capital of side 1.
    Map(48, 36);
    // Columns 0 to 5 become sea. Elsewhere the diagonals where (c + r) % 7 is 0 or 1 become
    // forest: (6, 1) gives 0 and is forest, (6, 3) gives 2 and stays plain 0.
    for (int r = 0; r < 36; ++r)
        for (int c = 0; c < 48; ++c)
            doc().map().getHex(c, r).land = uint8_t(c < 6 ? 6 : (c + r) % 7 < 2 ? 2 : 0);
    // Placed after the fill, which would otherwise overwrite the terrain of the base's hex.
    Base(30, 12, 31, 2);
    auto* hq = Attach(new GWinTacHQMap(0, 0, 0, 0), 1);
    hq->SetVisible(true);
    // A local whose address goes to the window, so the picture must be taken before the test body
    // ends.
    MapWindowView view;
    view.SetMapSize(48, 36);
    view.RecomputeVisibleCounts();
    view.CenterOnHex(20, 16);
    hq->SetMapView(&view);
    hq->DrawContents(0);
    hq->ShowThinking(1, 60);
    Shoot("hud_hqmap");
}

TEST_F(HudGolden, LandPanelPages)
{
    auto* land = Attach(new SLGLandInfo, 63);
    ov::model::BaseRecord& base = Base(3, 3, 31, 1);
    // Slots 1 and 4 are filled and the others left empty, so the page is drawn with gaps between
    // occupants.
    base.occupants[1] = {1, 0};
    base.occupants[4] = {1, 1};
    land->Open(0);
    land->ShowHex(3, 3);
    Shoot("hud_land_base");
    // base refers to the document's own record, so this empties it in place. The same window then
    // moves to a hex without a base, and the second picture would show anything left over from the
    // first page.
    base.occupants = {};
    doc().map().addPillbox(ov::model::PillboxRecord{5, 5, 6, 9});
    doc().map().getHex(5, 5).land = 48; // a pillbox
    land->ShowHex(5, 5);
    Shoot("hud_land_facility");
}

TEST_F(HudGolden, OperatorWithAMessage)
{
    auto* op = Attach(new SLGOperatorInfo, 64);
    op->SetOperator(tacdlg::Sjis("参謀ハヴェル").c_str(), 0);
    op->ShowMessage(tacdlg::Sjis("生産フェイズ終了。次のターンに備えてください。").c_str());
    // One frame pass by hand, because Shoot updates only the layouts.
    op->FrameWork(0);
    Shoot("hud_operator");
}

TEST_F(HudGolden, SelectionPanelSingleAndListPages)
{
    auto* sel = Attach(new SLGSelectingInfo, 65);
    doc().turn().setRuleOption(ov::model::kOption28Stacking, 1);
    doc().turn().setRuleOption(ov::model::kOption32LayeredScouting, 1);
    doc().setHexTroop(3, 3, 3, 1, 0);
    ASSERT_TRUE(sel->ShowForHex(3, 3));
    Shoot("hud_select_single");
    // A second troop on the same hex in another layer, 1 beside 3, turns the single page into the
    // list.
    doc().setHexTroop(3, 3, 1, 1, 1);
    ASSERT_TRUE(sel->ShowForHex(3, 3));
    Shoot("hud_select_list");
}

TEST_F(HudGolden, CommandResult)
{
    auto* dlg = Attach(new SLGCommandDialog, 66);
    Base(4, 4, 31, 1);
    // The land is remembered before the command is shown, as in play, where an order such as
    // occupation (107) can change the hex.
    dlg->RememberHexLand(4, 4);
    dlg->ShowHexCommand(107, 0, 0, 4, 4);
    dlg->FrameWithPad(0);
    ASSERT_TRUE(dlg->IsShown());
    Shoot("hud_command");
}

TEST_F(HudGolden, RealFightOverlayWithACriticalText)
{
    auto* overlay = Attach(new SLGZezoZovevUI, 73);
    ov::rules::ZezoZovevRecord rec;
    for (int h = 0; h < 2; ++h) {
        rec.side[size_t(h)].sideCode = h;
        rec.side[size_t(h)].troop = 0;
        rec.side[size_t(h)].strengthPerMember = 10;
        rec.side[size_t(h)].fullMembers = 5;
        ov::rules::CopySjisName(rec.side[size_t(h)].weaponName, names[2].c_str());
    }
    // Only side 0 gets a slot and an arms name; side 1 keeps the record's defaults for both.
    rec.side[0].slot = 0;
    ov::rules::CopySjisName(rec.side[0].armsName, names[3].c_str());
    overlay->SetFight(rec, true, false);
    overlay->Open(0);
    Shoot("hud_real_fight");
}

// The plain-window pieces: the state panel's four black labels, the land
// panel of a base hex (name with owner, income, layer and base bars) and
// the zoom slider's two pictures, on a grey ground where black and white show.
TEST_F(HudGolden, StatePanelLandPanelAndZoomSlider)
{
    doc().turn().setRuleOption(16, 1);
    doc().turn().setRuleOption(31, 1);
    doc().turn().setRuleOption(32, 1);
    doc().turn().setRuleOption(20, 1);
    doc().turn().setRuleOption(21, 1);
    auto* state = Attach(new GWinTacStatePanel(160, 90, 100, 100), 1);
    state->SetVisible(true);
    state->Refresh();
    ASSERT_NE(state->Label(2), nullptr);
    // The funds from SetUp, right-aligned to eight characters: four spaces and four digits.
    EXPECT_EQ(state->Label(0)->Text(), "    5200");
    ov::model::BaseRecord& base = Base(3, 3, 31, 1);
    base.landValue3 = 4;
    auto* land = Attach(new GWinTacLandInfo(200, 110, 400, 100), 2);
    land->SetVisible(true);
    land->SetHex(3, 3);
    ASSERT_TRUE(land->Label(1)->IsVisible());
    auto* slider = Attach(new GWinTacSliderCtrl(20, 90, 700, 100), 3);
    slider->SetVisible(true);
    auto* zoom = dynamic_cast<GWinImage*>(slider->FindChild(2));
    ASSERT_NE(zoom, nullptr);
    // Checked apart from the golden picture, so a picture that failed to load is reported by name
    // rather than as a mere difference.
    EXPECT_TRUE(zoom->IsVisible()) << "the slider picture loaded";
    // One update instead of 40, as these plain windows are painted by parent.Draw and have no
    // layout opening to wait for.
    Shoot("hud_state_land_slider", 1, PackedColor(255, 120, 130, 140));
}

} // namespace
