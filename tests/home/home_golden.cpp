// The home base on screen (offscreen GL), headless under a script window that
// records its notices: the facility menu with its footer bar, the system menu
// its button opens, the hangar group (and with the pointer over another tab
// and over a menu button), a refusal in the message box, the mission request
// page with its link line and the training page with its mini-map, each
// compared with its golden picture.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/footer_util.h"
#include "app/script_window.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/readback.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "home/home_screen.h"
#include "home/request_list.h"
#include "home/research_page.h"
#include "home/training_list.h"
#include "home/weapon_catalogue.h"
#include "host/base/text_code.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/draw/draw_device_body.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "harness/script/story_window_run.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;

namespace {

using namespace ov;
using namespace ov::home;

class GoldenScript : public GWinScriptBase
{
public:
    GoldenScript() : GWinScriptBase(1920, 1080, 0, 0) {}
    bool RunScript(const char*, int, int) override { return true; }
    bool IsStopped() const override { return false; }
    bool GetScriptVariable(const char* name, int* value) const override
    {
        auto it = vars.find(name);
        if (it == vars.end())
            return false;
        *value = it->second;
        return true;
    }
    void SetScriptVariable(const char* name, int value) override
    {
        if (vars.count(name))
            vars[name] = value;
    }
    void OnChildNotify(int, int code) override { notices.push_back(code); }
    std::map<std::string, int> vars{{"COMMAND_ID", 0},       {"Select_Stage_ID", -1}, {"Rank", 0},
                                    {"tutorial_status", 0},  {"m001_select_flag", 1}, {"m001_clear_flag", 0},
                                    {"m002_select_flag", 1}, {"m002_clear_flag", 1},  {"m011_select_flag", 0}};
    std::vector<int> notices;
};

void Frames(script::StoryScreenScope& screen, GMainWinHome& home, int n)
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

// The pointer moved to a point of the virtual screen (the test window is
// the virtual screen's size).
void PointAt(int x, int y)
{
    constexpr uint32_t kMouseMove = 0x200;
    UIRecordMouseMessage(kMouseMove, x, y);
}

std::string HomeSjis(const char* utf8)
{
    std::string sjis;
    ov::Utf8ToCp932(utf8, sjis);
    return sjis;
}

// Draws one more frame and compares it with the golden.
std::string Shot(script::StoryScreenScope& screen, GMainWinHome& home, const char* scene)
{
    home.FrameWork(0);
    screen.DrawFrame();
    return GoldenCompare(scene);
}

// A fresh corps of 250,000 in funds holding `units`, every rule option off.
model::KVORDocument& FreshCorps(std::initializer_list<int> units)
{
    CreateGameSingletons();
    model::KVORDocument& doc = *model::GetGameDocument();
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    corps.Init();
    corps.ClearUnits();
    doc.turn().ruleOptions().fill(0);
    corps.SetFunds(250000);
    for (int n : units)
        corps.AddUnit(doc, n, -1, -1);
    return doc;
}

// The home screen as the script's child, entered with the pending page
// command and run for 60 frames.
GMainWinHome* EnterHome(script::StoryScreenScope& screen, GoldenScript& script, int pendingCommand)
{
    model::GetHomeEntryState().pendingCommand = pendingCommand;
    auto* home = new GMainWinHome(1920, 1080);
    home->SetParent(&script, HOME_CHILD_ID);
    script.SetChild(home, HOME_CHILD_ID);
    home->Enter();
    Frames(screen, *home, 60);
    return home;
}

TEST(HomeGolden, TheHomeBaseAndItsListPages)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    FreshCorps({3854});
    auto script = std::make_unique<GoldenScript>();
    GMainWinHome* home = EnterHome(screen, *script, 0);
    ASSERT_TRUE(home->Ready()) << "the layouts opened";
    EXPECT_EQ(Shot(screen, *home, "home_menu_facility"), "");

    // The footer bar's one button, clicked, opens the system menu; the bar
    // waits meanwhile and takes clicks again once the menu is backed out of.
    ASSERT_EQ(CFooterUtil::ClickableFooter(), home->Footer()) << "the home's footer bar takes clicks";
    ASSERT_EQ(home->Footer()->CurrentTexts().size(), 1u);
    EXPECT_STREQ(home->Footer()->CurrentTexts()[0], HomeSjis("システムメニュー").c_str());
    ASSERT_TRUE(home->Footer()->PressButton(kHomeFooterSystemMenuButton));
    Frames(screen, *home, 30);
    ASSERT_TRUE(home->SystemMenuOpen());
    EXPECT_NE(CFooterUtil::ClickableFooter(), home->Footer());
    EXPECT_EQ(Shot(screen, *home, "home_system_menu"), "");
    home->CancelSystemMenu();
    Frames(screen, *home, 30);
    EXPECT_EQ(CFooterUtil::ClickableFooter(), home->Footer());

    Frames(screen, *home, 10);
    home->SelectGroup(HOME_GROUP_HANGAR);
    Frames(screen, *home, 30);
    EXPECT_EQ(Shot(screen, *home, "home_menu_hangar"), "");

    // The tab of the group shown stays lit while the pointer frames another
    // tab; the menu button under the pointer lights while the cursor's
    // button keeps its mark.
    PointAt(710, 46);
    Frames(screen, *home, 4);
    EXPECT_EQ(Shot(screen, *home, "home_pointer_tab"), "");
    EXPECT_EQ(home->Group(), HOME_GROUP_HANGAR);
    PointAt(220, 416);
    Frames(screen, *home, 4);
    EXPECT_EQ(Shot(screen, *home, "home_pointer_menu"), "");
    PointAt(1700, 1060);
    Frames(screen, *home, 2);
    UIClearMouseMessages();

    home->SelectGroup(HOME_GROUP_SOLDIERS);
    home->ExecuteCommand(HOME_GROUP_SOLDIERS, 0, false);
    Frames(screen, *home, 30);
    ASSERT_TRUE(home->MessageOpen());
    EXPECT_EQ(Shot(screen, *home, "home_message"), "");
    home->HandlePad(HOME_PAD_CONFIRM, 0);
    Frames(screen, *home, 30);

    model::GetHomeEntryState().pendingCommand = 1;
    home->Enter();
    Frames(screen, *home, 60);
    ASSERT_NE(dynamic_cast<GHomeFacilityRequestList*>(home->CurrentPage()), nullptr);
    EXPECT_NE(CFooterUtil::ClickableFooter(), home->Footer()) << "the bar waits while a page is open";
    EXPECT_TRUE(home->PageBackdropShown()) << "the facilities are covered";
    auto* requests = dynamic_cast<GHomeFacilityRequestList*>(home->CurrentPage());
    // The link line runs from the cursor row's mark to the area picture.
    ASSERT_TRUE(requests->LinkLineShown());
    EXPECT_EQ(requests->LinkTo().x, float(requests->PictureX() + 520 + 8));
    EXPECT_EQ(requests->LinkTo().y, float(requests->PictureY() + 120 + 8));
    EXPECT_LT(requests->LinkFrom().x, requests->LinkTo().x);
    EXPECT_EQ(Shot(screen, *home, "home_requests"), "");
    // One move down: the cursor stays on the second request (the rows are
    // refreshed after each move, which once put it back on the first).
    ASSERT_EQ(requests->Cursor(), 0);
    const std::string firstTitle = requests->PanelTitle();
    SetUIInputState(UI_PAD_DOWN, UI_PAD_DOWN, UI_PAD_DOWN, 0, 0, 0, 0, 0, 0, 0);
    Frames(screen, *home, 1);
    SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    Frames(screen, *home, 10);
    EXPECT_EQ(requests->Cursor(), 1);
    EXPECT_NE(requests->PanelTitle(), firstTitle);
    EXPECT_TRUE(requests->LinkLineShown()) << "the line follows the cursor row";
    requests->OnListEvent(4, 0);
    EXPECT_FALSE(requests->LinkLineShown()) << "the way back clears the line";
    Frames(screen, *home, 40);
    ASSERT_EQ(home->CurrentPage(), nullptr);
    EXPECT_FALSE(home->PageBackdropShown());

    model::GetHomeEntryState().pendingCommand = 2;
    home->Enter();
    Frames(screen, *home, 60);
    ASSERT_NE(dynamic_cast<GHomeFacilityTrainingList*>(home->CurrentPage()), nullptr);
    EXPECT_EQ(Shot(screen, *home, "home_training"), "");
    script.reset();
}

// The laboratory's weapon catalogue: the list (some weapons not seen yet),
// the filter window, the three detail pages and the description window with
// the weapon's model at two angles.
TEST(HomeGolden, TheWeaponCatalogue)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    model::KVORDocument& doc = FreshCorps({3854});
    for (int n : {3801, 3840, 3867, 3877, 3882, 2001, 2005, 4001, 4003})
        doc.corps().markWeaponSeen(doc.tables().getWeaponIndexEntry(n) - 1, false);
    auto script = std::make_unique<GoldenScript>();
    GMainWinHome* home = EnterHome(screen, *script, 0);
    ASSERT_TRUE(home->Ready());
    home->SelectGroup(HOME_GROUP_LABORATORY);
    Frames(screen, *home, 20);
    home->ExecuteCommand(HOME_GROUP_LABORATORY, 1, false);
    Frames(screen, *home, 40);
    GDatabase* db = home->LaboPage()->Catalogue();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->DetailAvailable());
    EXPECT_EQ(Shot(screen, *home, "home_catalogue_list"), "");

    // The filter window on the height row, stepped to the ground.
    db->OpenFilter();
    Frames(screen, *home, 20);
    auto* rows = dynamic_cast<UIListObject*>(db->Layout(CATALOGUE_FILTER)->GetListObject(0));
    ASSERT_NE(rows, nullptr);
    rows->SetCursor(0, 0, 0, 1, true);
    db->StepFilterValue(FILTER_HEIGHT, +1);
    db->StepFilterValue(FILTER_HEIGHT, +1);
    db->StepFilterValue(FILTER_HEIGHT, +1);
    db->ShowFilterLabels();
    Frames(screen, *home, 10);
    EXPECT_EQ(Shot(screen, *home, "home_catalogue_filter"), "");
    db->OnFooterCallback(1, 1, FOOTER_LIST_CHOSEN, 1, 0);
    Frames(screen, *home, 20);
    ASSERT_EQ(db->Applied().value[FILTER_HEIGHT], 3);

    // The tank's detail pages.
    auto* list = dynamic_cast<UIListObject*>(db->Layout(CATALOGUE_MAIN)->GetListObject(0));
    for (int row = 0; row < int(db->Display().size()); ++row)
        if (db->Display()[size_t(row)]->number == 3854) {
            list->SetCursor(0, 0, 0, row, true);
            db->ShowList();
        }
    ASSERT_EQ(db->Selected()->number, 3854);
    for (int page = 0; page < 3; ++page) {
        Frames(screen, *home, 5);
        EXPECT_EQ(db->Page(), page);
        EXPECT_EQ(Shot(screen, *home, ("home_catalogue_page" + std::to_string(page)).c_str()), "");
        PadRecord right{};
        right.triggered = kCatalogueRight;
        db->HandleMainInput(right);
    }

    // The description window, its model turning: drawn into the mesh queue's
    // overlay list, which the frame draws after the layouts.
    PadRecord model{};
    model.triggered = kCatalogueCycle;
    db->HandleMainInput(model);
    auto modelFrames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            home->FrameWork(uint32_t(f));
            screen.DrawFrame();
            FlushMeshQueue(MESH_LIST_OVERLAY);
            g_pDrawDevice->EndScene(0);
            g_pDrawDevice->Present();
        }
        home->FrameWork(0);
        screen.DrawFrame();
        FlushMeshQueue(MESH_LIST_OVERLAY);
    };
    modelFrames(20);
    ASSERT_TRUE(db->DescriptionOpen());
    ASSERT_TRUE(db->HasPreview());
    EXPECT_EQ(GoldenCompare("home_catalogue_model_a"), "");
    modelFrames(40);
    EXPECT_EQ(GoldenCompare("home_catalogue_model_b"), "");
    p_pad_get_state(0)->triggered = kCatalogueCancel;
    db->OnDescriptionEvent(UI_EVENT_INPUT);
    p_pad_get_state(0)->triggered = 0;
    EXPECT_FALSE(db->HasPreview());
    script.reset();
}

// The research page: the weapon types of the corps with their levels, and
// the dialog of the tank's next level, then bought.
TEST(HomeGolden, TheResearchPage)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    model::KVORDocument& doc = FreshCorps({3854, 3801, 2001, 4001});
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    doc.setDevelopPoints(3801, 350); // level 1 of 3
    doc.setDevelopPoints(2001, 100000); // all three levels
    auto script = std::make_unique<GoldenScript>();
    GMainWinHome* home = EnterHome(screen, *script, 0);
    ASSERT_TRUE(home->Ready());
    home->SelectGroup(HOME_GROUP_LABORATORY);
    Frames(screen, *home, 20);
    home->ExecuteCommand(HOME_GROUP_LABORATORY, 0, false);
    Frames(screen, *home, 40);
    auto* page = dynamic_cast<GHomeLaboResearch*>(home->CurrentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Weapons().size(), 4u);
    auto* list = dynamic_cast<UIListObject*>(page->Layout(0)->GetListObject(0));
    for (int row = 0; row < 4; ++row)
        if (page->Weapons()[size_t(row)] == 3854) {
            list->SetCursor(0, 0, 0, row, true);
            page->OnListEvent(UI_LIST_EVENT_ROW_MOVED);
        }
    Frames(screen, *home, 5);
    EXPECT_EQ(Shot(screen, *home, "home_research_list"), "");

    page->OnListEvent(UI_LIST_EVENT_DECIDE);
    Frames(screen, *home, 20);
    ASSERT_TRUE(page->DialogOpen());
    EXPECT_EQ(Shot(screen, *home, "home_research_dialog"), "");
    page->OnResearchDialogEvent(UI_EVENT_INPUT, kResearchAccept);
    EXPECT_LT(corps.funds, 250000);
    EXPECT_EQ(doc.getDevelopPoints(3854), 200u);
    script.reset();
}

// A request title wider than its row slides inside the row's frame: no
// glyph is drawn right of the title's mask (x 20 to 290 of the row, the
// list standing at 60, 200), while the part inside it shows.
TEST(HomeGolden, ALongRequestTitleStaysInsideItsRow)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    model::KVORDocument& doc = FreshCorps({3854});
    std::vector<model::ScenarioInfoRecord> missions;
    for (int i = 0; i < doc.tables().getScenarioInfoCount(); ++i)
        missions.push_back(doc.tables().getScenarioInfo(i));
    ASSERT_FALSE(missions.empty());
    const std::vector<model::ScenarioInfoRecord> kept = missions;
    // Twenty full-width characters: 480 pixels at the row's 24.
    const std::string title = HomeSjis("国境の町を守り東から迫る敵部隊を撃退する作戦");
    ASSERT_EQ(title.size(), 44u);
    std::memcpy(&missions[0].bytes[2], title.data(), 40);
    missions[0].bytes[42] = 0;
    doc.tables().setScenarioInfo(missions);
    auto script = std::make_unique<GoldenScript>();
    GMainWinHome* home = EnterHome(screen, *script, 1);
    auto* requests = dynamic_cast<GHomeFacilityRequestList*>(home->CurrentPage());
    ASSERT_NE(requests, nullptr);
    ASSERT_EQ(requests->Cursor(), 0);
    // Bright pixels in a box of the first row (glyphs are white; the row's
    // fill is dark and its frame lies outside both boxes).
    auto brightIn = [](const std::vector<uint8_t>& img, int x0, int x1) {
        int n = 0;
        for (int y = 216; y < 256; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &img[(size_t(y) * GOLDEN_WIDTH + size_t(x)) * 4];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    // At rest and then while it slides.
    for (int frames : {0, 150}) {
        Frames(screen, *home, frames);
        home->FrameWork(0);
        screen.DrawFrame();
        const std::vector<uint8_t> img = GoldenReadBack();
        EXPECT_EQ(brightIn(img, 354, 474), 0) << "glyphs right of the mask after " << frames << " frames";
        EXPECT_GT(brightIn(img, 84, 346), 0) << "the title shows inside the mask after " << frames << " frames";
    }
    EXPECT_GT(requests->TitleShift(), 0.0f) << "the title was sliding";
    doc.tables().setScenarioInfo(kept);
    script.reset();
}

} // namespace
