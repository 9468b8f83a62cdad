// The troop organisation page on screen (offscreen GL) on a small corps: the
// crew mode with the character list open, the armament mode with a pending
// change and its cost, and the apply dialog, each compared with its golden
// picture.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/script_window.h"
#include "engine/ui/list_object.h"
#include "home/home_screen.h"
#include "home/organise_page.h"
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

#include <cstring>
#include <memory>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;

namespace {

using namespace ov;
using namespace ov::home;

class OrganiseScript : public GWinScriptBase
{
public:
    OrganiseScript() : GWinScriptBase(1920, 1080, 0, 0) {}
    bool RunScript(const char*, int, int) override { return true; }
    bool IsStopped() const override { return false; }
};

// Runs complete frames: the step, the drawing, the fade, then the end of the scene and its
// presentation. Pending textures are released only after that, when the frame that may use them is
// done; the device body can be null and is then skipped.
void OrganiseFrames(script::StoryScreenScope& screen, GMainWinHome& home, int n)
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

// Steps and draws once more but neither ends nor presents the scene, so the comparison is made on
// the frame just drawn. An empty string means that the picture matches; the callers expect "".
std::string OrganiseShot(script::StoryScreenScope& screen, GMainWinHome& home, const char* scene)
{
    home.FrameWork(0);
    screen.DrawFrame();
    return GoldenCompare(scene);
}

TEST(OrganiseGolden, CrewArmamentAndApplyDialog)
{
    // This root has no trailing slash, so one is added for the model's data root below.
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    CreateGameSingletons();
    model::KVORDocument& doc = *model::GetGameDocument();
    model::GetCampaignVariables().Clear();
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    corps.Init();
    corps.ClearUnits();
    // No research: a test run before this one in the same program may have bought some.
    for (model::CorpsDevelopEntry& e : corps.develop)
        e = model::CorpsDevelopEntry();
    corps.stageNumbers = {0xFFFF, 0xFFFF};
    doc.turn().ruleOptions().fill(0);
    corps.SetFunds(250000);
    const char* names[3] = {"Aoki", "Baba", "Chiba"};
    // Each character's number equals its slot, 1 to 3. The experience rises as 2000, 4000 and
    // 6000, which keeps the rows of the list distinguishable. strcpy also writes the terminator,
    // so a name must be shorter than the record's field.
    for (int i = 0; i < 3; ++i) {
        model::CharacterRecord& c = corps.characters[size_t(i + 1)];
        c.number = uint16_t(i + 1);
        std::strcpy(c.name.data(), names[i]);
        c.useByte = 1;
        c.joined = 1;
        c.experience = uint32_t(2000 * (i + 1));
        c.layerValueB = {40, 60, 50, 70, 30, 20};
    }
    corps.AddUnit(doc, 3854, -1, 1);
    // AddUnit returns the unit's index in corps.units. It is kept because the armament is checked
    // on this record at the end.
    const int fighter = corps.AddUnit(doc, 2001, -1, 2);
    corps.AddUnit(doc, 4001, -1, -1);
    corps.units[size_t(fighter)].members[3] = 0;
    model::GetHomeEntryState().pendingCommand = 0;

    auto script = std::make_unique<OrganiseScript>();
    auto* home = new GMainWinHome(1920, 1080);
    home->SetParent(script.get(), HOME_CHILD_ID);
    script->SetChild(home, HOME_CHILD_ID);
    home->Enter();
    // The frames between the steps let opening and closing movements settle, so that a picture
    // does not catch a window halfway.
    OrganiseFrames(screen, *home, 60);

    home->ExecuteCommand(HOME_GROUP_FACILITY, 2, false);
    auto* page = dynamic_cast<GHomeFacilityOrganize*>(home->CurrentPage());
    ASSERT_NE(page, nullptr);
    OrganiseFrames(screen, *home, 40);
    ASSERT_EQ(page->Units().size(), 3u);
    // The fighter's row, decided twice: the character list.
    page->SetUnitCursor(1);
    page->OnUnitListEvent(UI_LIST_EVENT_DECIDE, 1);
    OrganiseFrames(screen, *home, 20);
    ASSERT_EQ(page->Mode(), ORGANISE_CHARACTERS);
    page->SetCharacterCursor(2);
    OrganiseFrames(screen, *home, 10);
    EXPECT_EQ(OrganiseShot(screen, *home, "home_organise_crew"), "");

    // The character list has to be left first, since the mode menu is opened by a key of the unit
    // list.
    page->OnCharacterListEvent(UI_LIST_EVENT_CANCEL, 0);
    OrganiseFrames(screen, *home, 10);
    page->OnUnitKeys(kOrganiseModeMenu);
    OrganiseFrames(screen, *home, 20);
    ASSERT_TRUE(page->ModeMenuOpen());
    EXPECT_EQ(OrganiseShot(screen, *home, "home_organise_modes"), "");
    page->OnModeMenuEvent(UI_LIST_EVENT_DECIDE, 1);
    OrganiseFrames(screen, *home, 20);
    ASSERT_EQ(page->Mode(), ORGANISE_ARMAMENT);
    page->SetUnitCursor(1);
    // The step changes only the pending set and its total of 60. The unit and the funds keep their
    // values until the dialog is accepted.
    ASSERT_TRUE(page->StepPendingSet(+1));
    OrganiseFrames(screen, *home, 10);
    EXPECT_EQ(page->PendingTotal(), 60);
    EXPECT_EQ(OrganiseShot(screen, *home, "home_organise_arms"), "");

    page->OpenCheck(GHomeFacilityOrganize::CHECK_APPLY);
    OrganiseFrames(screen, *home, 40);
    EXPECT_EQ(OrganiseShot(screen, *home, "home_organise_apply"), "");
    // Accepting applies the pending change: the fighter's record gets armament set 1 and the corps
    // pays the 60, leaving 249940 of its 250000.
    page->OnCheckKeys(kOrganiseAccept);
    OrganiseFrames(screen, *home, 10);
    EXPECT_EQ(corps.units[size_t(fighter)].armamentSet, 1);
    EXPECT_EQ(corps.funds, 250000 - 60);
    script.reset();
}

} // namespace
