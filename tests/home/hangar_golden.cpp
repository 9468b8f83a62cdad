// The hangar pages on screen (offscreen GL) on the demo broker file and a
// small corps: the broker selection, the weapon list with its detail, the
// quantity panel, the confirmation, the sale list with marked units and the
// maintenance list, each compared with its golden picture.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/script_window.h"
#include "engine/ui/list_object.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/home_screen.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/script_variables.h"
#include "platform/draw/draw_device_body.h"
#include "platform/p_fade.h"
#include "harness/script/story_window_run.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;

namespace {

using namespace ov;
using namespace ov::home;

// Walks the home screen through buying, selling and maintaining units and compares a picture at
// each stop. The test first sets up the shared document: invest records, broker variables, funds
// and a corps of six units. Then it opens one hangar page at a time with ExecuteCommand, calls the
// page's key and list handlers directly, runs frames through HangarFrames and takes the picture
// with HangarShot. Each page works on the corps the one before it left, so the order of the steps
// matters.
constexpr uint32_t kPadDecide = 0x0004, kPadCancel = 0x0002, kPadRight = 0x0400, kPadMark = 0x0010;

// The least parent window the home screen needs here: scripts count as run and it never reports
// itself stopped.
class HangarScript : public GWinScriptBase
{
public:
    HangarScript() : GWinScriptBase(1920, 1080, 0, 0) {}
    bool RunScript(const char*, int, int) override { return true; }
    bool IsStopped() const override { return false; }
};

// Runs n whole frames, from the page's work to Present. The number given to FrameWork starts at 0
// again on each call.
void HangarFrames(script::StoryScreenScope& screen, GMainWinHome& home, int n)
{
    for (int f = 0; f < n; ++f) {
        home.FrameWork(uint32_t(f));
        screen.DrawFrame();
        DrawScreenFade();
        g_pDrawDevice->EndScene(0);
        g_pDrawDevice->Present();
        if (g_pDrawDeviceBody)
            g_pDrawDeviceBody->ReleasePendingTextures();
    }
}

// Draws one more frame and compares it before any EndScene or Present here, and without
// DrawScreenFade, so the fade is not drawn over it. An empty result means the picture matches.
std::string HangarShot(script::StoryScreenScope& screen, GMainWinHome& home, const char* scene)
{
    home.FrameWork(0);
    screen.DrawFrame();
    return GoldenCompare(scene);
}

// Writes f as the factor of ten levels, at bytes 81, 85 and so on to 117. memcpy is needed because
// these offsets are not aligned for a float.
model::InvestRecord HangarFactors(float f)
{
    model::InvestRecord r;
    for (int level = 0; level < 10; ++level)
        std::memcpy(&r.bytes[size_t(81 + 4 * level)], &f, sizeof f);
    return r;
}

TEST(HangarGolden, PurchaseSaleAndMaintenancePages)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    CreateGameSingletons();
    model::KVORDocument& doc = *model::GetGameDocument();
    // The records belong to the shared document, so the nine originals are kept and put back at
    // the end of the test.
    std::array<model::InvestRecord, 9> kept;
    for (int i = 0; i < 9; ++i) {
        kept[size_t(i)] = doc.tables().getInvestRecord(i);
        doc.tables().setInvestRecord(i, HangarFactors(i < 3 ? 10.0f : 1.0f));
    }
    model::ScriptVariableTable& vars = model::GetCampaignVariables();
    vars.Clear();
    vars.Declare(0, "broker01", 100);
    vars.Declare(1, "broker02", 110);
    vars.Declare(2, "broker04", 120);
    vars.Declare(3, "m002_clear_flag", 1);
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    corps.Init();
    doc.resetCorpsCharacters();
    corps.ClearUnits();
    corps.stageNumbers = {0xFFFF, 0xFFFF};
    doc.turn().ruleOptions().fill(0);
    corps.SetFunds(250000);
    corps.AddUnit(doc, 3854, -1, -1);
    corps.AddUnit(doc, 2001, -1, -1);
    const int worn = corps.AddUnit(doc, 3867, -1, -1);
    corps.AddUnit(doc, 4001, -1, -1);
    // The worn tank's crew is a named character with a skill: the crew panel
    // shows its skill texts.
    corps.SetCharacterFlag(4);
    // The field holds the character's index plus one: 5 is character 4, whose flag was set just
    // above.
    corps.units[size_t(worn)].characterIndex1 = 5;
    // Two units as a battle gives them back: named after their troops, which
    // had no name, and the tank come back as its improved type with three
    // weapons.
    for (int weapon : {3801, 3855}) {
        model::CorpsUnitRecord& u = corps.units[size_t(corps.AddUnit(doc, weapon, -1, -1))];
        u.nameKind = 2;
        u.weaponName.fill(0);
    }
    model::GetHomeEntryState().pendingCommand = 0;

    auto script = std::make_unique<HangarScript>();
    auto* home = new GMainWinHome(1920, 1080);
    // Parent and child are linked in both directions before Enter, as the home screen runs inside
    // the script window from then on.
    home->SetParent(script.get(), HOME_CHILD_ID);
    script->SetChild(home, HOME_CHILD_ID);
    home->Enter();
    HangarFrames(screen, *home, 60);
    home->SelectGroup(HOME_GROUP_HANGAR);
    HangarFrames(screen, *home, 20);

    home->ExecuteCommand(HOME_GROUP_HANGAR, 0, false);
    // The cast also checks that the command opened the right page: command 0 buys, 1 sells and 2
    // maintains.
    auto* buy = dynamic_cast<GHomeHangarBuy*>(home->CurrentPage());
    ASSERT_NE(buy, nullptr);
    HangarFrames(screen, *home, 40);
    EXPECT_EQ(buy->Entry(2).CountOffered(), 0) << "the third broker offers nothing";
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_brokers"), "");

    buy->OnBrokerKey(kPadDecide);
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(buy->CurrentStep(), GHomeHangarBuy::STEP_WEAPONS);
    EXPECT_EQ(buy->SelectedWeapon(), 3854);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_weapons"), "");

    // Row 0 is decided and two presses to the right raise its quantity from 0 to 2.
    buy->OnWeaponListEvent(UI_LIST_EVENT_DECIDE, 0);
    buy->AdjustQuantity(0, kPadRight, 0, 0);
    buy->AdjustQuantity(0, kPadRight, 0, 0);
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(buy->CurrentStep(), GHomeHangarBuy::STEP_QUANTITY);
    EXPECT_EQ(buy->Quantity(0), 2);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_quantity"), "");

    buy->AdjustQuantity(kPadDecide, 0, 0, 0);
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(buy->CurrentStep(), GHomeHangarBuy::STEP_CONFIRM);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_confirm"), "");

    buy->OnConfirmKey(kPadDecide, 0);
    // Four units at first, two more as returned from a battle and the two just bought make 8.
    EXPECT_EQ(corps.CountUnits(), 8);
    HangarFrames(screen, *home, 20);
    buy->OnWeaponListEvent(UI_LIST_EVENT_CANCEL, 0);
    HangarFrames(screen, *home, 20);
    buy->OnBrokerKey(kPadCancel);
    // The page closes while these frames run; buy must not be used after them.
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    home->ExecuteCommand(HOME_GROUP_HANGAR, 1, false);
    auto* sell = dynamic_cast<GHomeHangarSell*>(home->CurrentPage());
    ASSERT_NE(sell, nullptr);
    HangarFrames(screen, *home, 40);
    EXPECT_GT(sell->RowBaseX(), 0.0f);
    // Marks the row under the cursor and then row 2, which gives the two marked units checked
    // below.
    sell->OnListKey(kPadMark);
    sell->SetListCursor(2);
    sell->OnListKey(kPadMark);
    HangarFrames(screen, *home, 10);
    ASSERT_EQ(sell->Marked().size(), 2u);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_sell"), "");
    // The improved tank returned from the battle: its three weapon rows.
    sell->SetListCursor(5);
    HangarFrames(screen, *home, 10);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_sell_returned"), "");
    sell->OpenConfirm();
    HangarFrames(screen, *home, 40);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_sell_confirm"), "");
    // Cancelling sells nothing, so the maintenance page still finds the whole corps.
    sell->OnConfirmKey(kPadCancel);
    HangarFrames(screen, *home, 20);
    sell->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    // Half its fuel and a first member count of 1 make this the one unit in need; the others are
    // complete and stay off the list.
    corps.units[size_t(worn)].fuel = uint16_t(corps.units[size_t(worn)].fuel / 2);
    corps.units[size_t(worn)].members[0] = 1;
    home->ExecuteCommand(HOME_GROUP_HANGAR, 2, false);
    auto* maintain = dynamic_cast<GHomeHangarMaintenance*>(home->CurrentPage());
    ASSERT_NE(maintain, nullptr);
    HangarFrames(screen, *home, 40);
    ASSERT_EQ(maintain->Units().size(), 1u);
    maintain->OnListKey(kPadMark);
    HangarFrames(screen, *home, 10);
    EXPECT_EQ(HangarShot(screen, *home, "home_hangar_maintain"), "");

    // The windows go first, while the document still holds the test's values; the tables are
    // restored after them.
    script.reset();
    for (int i = 0; i < 9; ++i)
        doc.tables().setInvestRecord(i, kept[size_t(i)]);
}

} // namespace
