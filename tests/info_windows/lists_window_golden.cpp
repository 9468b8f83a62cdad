// Golden pictures of the lists window's pages and the unit detail window over
// the rules' demo world, drawn through the real device: the terrain
// properties, the situation with its history chart, the troops with a lost
// troop, the operation text of the mandate, and a troop's detail page.
#include "gfx/draw_fixture.h"

#include "app/gdraw.h"
#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/lists_window.h"
#include "info_windows/unit_detail.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/scenario_state.h"
#include "platform/shell_fixture.h"
#include "rules/rules_fixtures.h"
#include "support/demo_ui.h"
#include "support/golden.h"
#include "tactical_windows/dialog_support.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Draws the lists window and the unit detail window into a real device frame and compares the
// result with stored pictures. SetUp fills the document with two troops and their weapon; a test
// adds its own data, attaches a window to the parent, opens it and calls Shoot for a scene. Shoot
// advances the layouts, draws the parent's windows and then the UI players, and compares the
// frame. The document is shared through a global pointer, so it must be set before a window opens
// and cleared before the world goes.
class ListsGolden : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, so nothing below runs without a device.
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        RulesWorld::SetUp();
        PrepareDemoScreen();
        ov::model::SetGameDocument(&doc());
        // The records take c_str() pointers into these strings. The strings are therefore members
        // of the fixture and must not be changed once a record points at them.
        names[0] = tacdlg::Sjis("第一戦車中隊");
        names[1] = tacdlg::Sjis("第二歩兵中隊");
        names[2] = tacdlg::Sjis("八九式中戦車");
        gun.name = names[2].c_str();
        gun.members = 5;
        gun.strengthPerMember = 10;
        gun.sets[0].fuel = 120;
        gun.carrierClass = 0x24;
        ov::model::TroopRecord& a = Put(0, 0, 3, 3);
        a.displayName = names[0].c_str();
        // The entries add up to 31, against a full strength of 5 members x 10 = 50, so the troop
        // is drawn as damaged.
        a.members = {10, 10, 7, 4, 0, 0, 0, 0, 0, 0};
        a.fuel = 70;
        a.experience = 2250;
        ov::model::TroopRecord& b = Put(0, 1, 5, 2);
        b.displayName = names[1].c_str();
        b.members = {10, 6, 0, 0, 0, 0, 0, 0, 0, 0};
        auto& order = doc().sides().getTroopOrderList(0);
        // The troop's index sits in the upper 16 bits: 0 is troop 0 and 1 << 16 is troop 1.
        order = {0u, 1u << 16};
        doc().turn().phase().SetTurn(7);
        doc().sides().getSide(0).funds = 5200;
        doc().sides().getSide(0).startingFunds = 4000;
        parent.SetVisible(true);
    }
    // The global pointer is cleared first, so it doesn't outlast the document that
    // RulesWorld::TearDown takes down.
    void TearDown() override
    {
        ov::model::SetGameDocument(nullptr);
        DestroyUIPlayerMgr();
        RulesWorld::TearDown();
    }
    // Runs the given number of frames before drawing, so that opening animations and delayed parts
    // have moved on to a repeatable state. The comparison comes before Present, after which a back
    // buffer's contents can't be relied on. It uses EXPECT, so the frame is ended even when the
    // picture differs.
    void Shoot(const std::string& scene, int frames = 40)
    {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        for (int i = 0; i < frames; ++i) {
            mgr->Update(1.0f);
            // Null in the unit detail test, which keeps its window in a local; there the UI
            // players alone are advanced.
            if (lists)
                lists->FrameWork(0);
        }
        CDrawDevice* dev = scope.device;
        BeginGoldenFrame(dev, PackedColor(255, 16, 24, 40));
        SetGDraw(&draw);
        draw.BeginScene();
        parent.Draw(0);
        draw.EndScene();
        SetGDraw(nullptr);
        mgr->Draw();
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
        dev->EndScene(0);
        dev->Present();
    }
    // The window is linked to its parent in both directions before OnCreate runs, so that OnCreate
    // can already reach the parent and its own id.
    template <class W> W* Attach(W* w, int id)
    {
        parent.SetChild(w, id);
        w->SetParent(&parent, id);
        w->OnCreate();
        return w;
    }
    // Moves the tab list's cursor and then sends the event by hand, since no input is running
    // here. The lists window must be attached first.
    void SelectTab(int tab)
    {
        if (auto* tabs = dynamic_cast<UIListObject*>(lists->Layout(0)->GetListObject(0)))
            tabs->SetCursor(0, tab, 0, 0, true);
        lists->OnTabEvent(2, tab);
    }
    // Declared ahead of the other members, so it is built first and destroyed last: the device is
    // there for as long as draw and parent exist.
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    shelltest::TempProgramDir dir;
    GDraw draw{0};
    GWindow parent{1920, 1080, 0, 0};
    std::string names[3];
    SLGListsInfo* lists = nullptr;
};

TEST_F(ListsGolden, TerrainSituationTroopsAndMandatePages)
{
    // Seven turns of side 0's bases, the highest 23.
    auto& situations = doc().sides().lists().situations;
    // Seven records with a peak of 23 give chart axes of 10 by 30, as X rounds up to fives and Y
    // to tens.
    const int bases[7] = {4, 9, 23, 12, 3, 15, 7};
    situations.assign(7, {});
    for (int i = 0; i < 7; ++i)
        situations[size_t(i)].values[0][0] = bases[i];
    // A lost troop in side 0's log.
    ov::model::SideLogEntry& lost = doc().sides().sideLogEntry(0, 0);
    lost.turn = 3;
    lost.weaponNo = gun.number;
    lost.col = 6, lost.row = 4;
    // The operation text.
    auto& block = doc().scenario().scenarioBlock;
    const std::string opera = tacdlg::Sjis("敵の補給線を断ち、三日以内に東の橋を確保せよ。"
                                           "港湾都市の守備隊は増援を待っている。");
    // No zero byte is copied. The text ends at the first zero already in the block behind it.
    std::memcpy(&block[4934], opera.data(), opera.size());

    lists = Attach(new SLGListsInfo, 72);
    // Open wraps the mandate texts, so the block has to be filled before this call.
    lists->Open(0);
    Shoot("lists_terrain");
    SelectTab(2);
    lists->DrawHistoryChart(); // the chart's labels are written as it draws
    // A tab change holds the chart back for 30 frames and it then grows by a segment per frame; 60
    // frames leave room for all seven.
    Shoot("lists_situation", 60);
    SelectTab(3);
    Shoot("lists_troops");
    SelectTab(4);
    // The footer's entry steps the mandate from its first sub-page to sub-page 1, the one pictured
    // here.
    lists->OnPCFooterCallback(nullptr, 0, 4, 0, 0);
    Shoot("lists_mandate");
}

TEST_F(ListsGolden, UnitDetailPage)
{
    // The first troop's commander with a portrait and a skill, half way
    // through level 2; the weapon with a picture, properties and two slots.
    ov::model::TroopRecord& troop = doc().sides().getTroop(0, 0);
    ov::model::CharacterRecord* chara = doc().corps().getCharacter(troop.GetCharacterIndex());
    ASSERT_NE(chara, nullptr);
    // A full copy, put back at the end, because the commander's record belongs to the document and
    // is edited in place.
    const ov::model::CharacterRecord saved = *chara;
    const std::string commander = tacdlg::Sjis("加藤 健一");
    // Cleared first, so that the shorter copy below is followed by zeros and no rest of an earlier
    // name shows.
    chara->name.fill(0);
    std::memcpy(chara->name.data(), commander.data(), commander.size());
    chara->experience = 9750;
    chara->skillEntry[1] = 1;
    chara->specialNumber = 1;
    troop.condition = 65;
    gun.number = 3854;
    gun.flags = 0x80 | 0x1000;
    gun.rating1 = 3;
    gun.serviceFlags = 0x2;
    gun.sets[0].moveRange = 5;
    // These locals must live until Shoot has drawn, as the armament records keep only pointers to
    // their text.
    const std::string cannon = tacdlg::Sjis("120mm滑腔砲"), mg = tacdlg::Sjis("機関銃");
    gun.slots[0].slotCount = 1;
    ov::model::ArmamentRecord& a = gun.entries[0];
    a.name = cannon.c_str();
    a.armsValue2 = 1;
    a.attack[3] = 40, a.attack[4] = 20;
    a.armsValue4 = 2;
    a.armsValue5 = 300;
    a.kind = 6;
    a.flags = 0x01 | 0x08 | 0x10 | 0x80;
    gun.slots[1].armsNumber = 2;
    gun.slots[1].slotCount = 2;
    ov::model::ArmamentRecord& b = gun.entries[1];
    b.name = mg.c_str();
    b.armsValue1 = 1;
    b.armsValue2 = 3;
    b.attack[2] = 8, b.attack[3] = 12;
    b.armsValue3 = 2;
    b.kind = 0;
    b.armsValue5 = 20;
    b.flags = 0x01 | 0x40 | 0x08;
    // The rounds the troop has left for slot 1, which the page shows in place of the pack's full
    // load.
    troop.ammo[1] = 30;

    auto* window = Attach(new SLGUnitDetailWindow, 67);
    window->Open(0);
    // Side and index pairs: (0, 0) and (0, 1). Both troops are listed, and the page shows the
    // first.
    ASSERT_TRUE(window->ShowTroops({0u, 0u, 0u, 1u}));
    Shoot("unit_detail");
    *chara = saved;
}

} // namespace
