// Golden screenshots of the window kit and the main screens' layouts drawn
// through the real device: the title with its menu (and with the pointer
// over an item), the save/load window's slots (and one under the pointer), the options window, a question dialog and the investment window
// asking to confirm its steps. Compared within 2 per
// channel at full resolution; OSTREVAN_UPDATE_GOLDEN=1 rewrites the goldens.
#include "gfx/draw_fixture.h"

#include "app/config_window.h"
#include "app/gdialog.h"
#include "app/invest_table.h"
#include "app/invest_window.h"
#include "app/layout_link.h"
#include "app/save_load_window.h"
#include "app/system_data_service.h"
#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

#include "platform/shell_fixture.h"
#include "support/demo_ui.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

class KitGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        PrepareDemoScreen();
        RegisterSystemSaveHooks();
    }
    void TearDown() override { DestroyUIPlayerMgr(); }
    // Runs the layouts for some frames, draws them and compares.
    void Shoot(const std::string& scene, int frames = 40)
    {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        for (int i = 0; i < frames; ++i)
            mgr->Update(1.0f);
        CDrawDevice* dev = scope.device;
        BeginGoldenFrame(dev, PackedColor(255, 16, 24, 40));
        mgr->Draw();
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
        dev->EndScene(0);
        dev->Present();
    }
    static void Open(UIPlayer* p)
    {
        ASSERT_NE(p, nullptr);
        p->SetShown(true);
        p->SetAnimState(0);
        SetLayoutAsleep(p, false);
    }
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    shelltest::TempProgramDir dir;
};

TEST_F(KitGolden, TitleAndMenu)
{
    UIPlayer* title = CreateLayoutOnLayer("UI/TITLE.MNU", 8);
    UIPlayer* menu = CreateLayoutOnLayer("UI/TITLE_MAINMENU.MNU", 9);
    Open(title);
    Open(menu);
    Shoot("kit_title_menu");
}

TEST_F(KitGolden, SaveSlotsOfANewGame)
{
    // Slot 1 holds a save; the others are empty.
    SystemDataRecord& record = GetSystemDataRecord();
    record.Clear();
    SaveDescription d;
    d.time = 1700000000;
    std::memcpy(d.corpsName.data(), "Kestrel", 7);
    const auto info = WriteSaveDescription(d);
    shelltest::WriteAll(dir.Save("GAMEDATA01.SAV.info"), info);
    shelltest::WriteAll(dir.Save("GAMEDATA01.SAV"), std::vector<uint8_t>(16, 0));
    GWinSaveLoad window(SAVELOAD_MODE_NEW_GAME);
    window.OnCreate();
    window.MoveCursor(1);
    Shoot("kit_save_slots");
}

namespace {

// The pointer moved to a point of the virtual screen (the test window is
// the virtual screen's size).
void PointAt(int x, int y)
{
    constexpr uint32_t kMouseMove = 0x200;
    UIRecordMouseMessage(kMouseMove, x, y);
}

} // namespace

TEST_F(KitGolden, TitleMenuItemUnderThePointer)
{
    // The first item is the chosen one; the pointer then rests on the third,
    // which lights while the others dim.
    UIPlayer* title = CreateLayoutOnLayer("UI/TITLE.MNU", 8);
    UIPlayer* menu = CreateLayoutOnLayer("UI/TITLE_MAINMENU.MNU", 9);
    Open(title);
    Open(menu);
    auto* list = dynamic_cast<UIListObject*>(menu->GetListObject(0));
    ASSERT_NE(list, nullptr);
    list->SetHoverTracking(1);
    list->SetPointerInput(1);
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    PointAt(900, 600 + 128 + 24);
    Shoot("kit_title_menu_pointer", 4);
    EXPECT_EQ(list->GetHoverIndex(1), 2);
    UIClearMouseMessages();
}

TEST_F(KitGolden, SaveSlotUnderThePointer)
{
    // Two used slots; the pointer on the second lights it and shows its details.
    SystemDataRecord& record = GetSystemDataRecord();
    record.Clear();
    for (int slot : {0, 2}) {
        SaveDescription d;
        d.time = 1700000000 + slot * 86400;
        std::memcpy(d.corpsName.data(), slot ? "Osprey" : "Kestrel", slot ? 6 : 7);
        d.investPercent = static_cast<uint8_t>(slot ? 44 : 11);
        d.funds = 12000 + slot;
        d.classCounts = {3, 5, 2};
        d.classFactors = {1, 1, 2};
        d.characters = 9;
        const std::string file = "GAMEDATA0" + std::to_string(slot) + ".SAV";
        shelltest::WriteAll(dir.Save(file + ".info"), WriteSaveDescription(d));
        shelltest::WriteAll(dir.Save(file), std::vector<uint8_t>(16, 0));
    }
    GWinSaveLoad window(SAVELOAD_MODE_CONTINUE);
    window.OnCreate();
    for (int i = 0; i < 40; ++i)
        GetUIPlayerMgr()->Update(1.0f);
    PointAt(700, 280 + 128 + 24);
    Shoot("kit_save_slots_pointer", 4);
    UIClearMouseMessages();
}

TEST_F(KitGolden, OptionsSystemTab)
{
    GWinConfig config;
    config.OnCreate();
    config.Open(0);
    config.SelectTab(CONFIG_SYSTEM_TAB);
    Shoot("kit_options_system");
}

TEST_F(KitGolden, QuestionDialog)
{
    GDialog dialog(3, -1, -1);
    dialog.Open(0);
    for (int i = 0; i < 6; ++i)
        dialog.Animate();
    Shoot("kit_dialog");
}

TEST_F(KitGolden, InvestmentConfirmation)
{
    // The demo's investment rows; one step of the first is bought, then START asks.
    ASSERT_TRUE(LoadInvestTable());
    SetCorpsFunds(5000);
    GWindow parent(1920, 1080, 0, 0);
    parent.SetVisible(true);
    auto* window = new GWinExtend(0, 0, 0, 0);
    parent.SetChild(window, 4);
    window->OnCreate();
    window->Open(0);
    for (int i = 0; i < 12; ++i)
        window->FrameWork(0);
    ASSERT_EQ(window->GetState(), GWinExtend::Input);
    ASSERT_EQ(window->RaiseCurrent(), 1);
    window->Handle(0x1000, 0);
    auto* dialog = dynamic_cast<GDialog*>(window->FindChild(2));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsVisible());
    for (int i = 0; i < 6; ++i)
        dialog->Animate();
    Shoot("kit_investment");
    FreeInvestTable();
}

} // namespace
