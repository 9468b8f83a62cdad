// The barracks, medical, renovation and adjutant pages on screen (offscreen
// GL) on the demo data: the hiring list and its check, the medical list and
// its check, the renovation dialog and its building animation, the adjutant
// list and its confirmation, each compared with its golden picture.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/script_window.h"
#include "engine/gfx/readback.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/facility_officer.h"
#include "home/facility_renovation.h"
#include "home/home_screen.h"
#include "home/soldier_pages.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/draw/draw_device_body.h"
#include "platform/p_fade.h"
#include "harness/script/story_window_run.h"
#include "support/golden.h"

#include <gtest/gtest.h>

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

// Walks one home window through four pages in a fixed order, with a stub script for its variables
// and a corps filled in by hand. ExecuteCommand opens a page, and list and key events then go
// straight to the page object in place of a player's input. PersonnelScreen advances the window's
// logic and its drawing together, so animations progress between events and each picture depends
// on the frame counts given. The pages share the same corps and window, so each one is cancelled
// and run until no page is current before the next opens.
class PersonnelGoldenScript : public GWinScriptBase
{
public:
    PersonnelGoldenScript() : GWinScriptBase(1920, 1080, 0, 0) {}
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
        // A write to a name outside the map is dropped, so the set of variables stays at the four
        // listed below.
        if (vars.count(name))
            vars[name] = value;
    }
    std::map<std::string, int> vars{{"COMMAND_ID", 0}, {"Select_Stage_ID", -1}, {"Rank", 0}, {"tutorial_status", 0}};
};

struct PersonnelScreen
{
    script::StoryScreenScope& screen;
    GMainWinHome& home;

    void Frames(int n)
    {
        // The fade is drawn last, over the finished screen, and pending textures are released
        // after the present. The frame number restarts at 0 on each call.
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
    std::string Shot(const char* scene)
    {
        // Advances one more frame but neither draws the fade nor ends the scene, so the comparison
        // sees the page as just drawn. An empty string means that the picture matches.
        home.FrameWork(0);
        screen.DrawFrame();
        return GoldenCompare(scene);
    }
};

TEST(PersonnelGolden, BarracksMedicalRenovationAndAdjutantPages)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    CreateGameSingletons();
    model::KVORDocument& doc = *model::GetGameDocument();
    doc.resetCorpsCharacters();
    model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    corps.ClearUnits();
    doc.turn().ruleOptions().fill(0);
    // With the other options at 0, these two set the barracks to level 5 and medical to level 3.
    // The renovation step below counts on that 3 when it expects 3 -> 4.
    doc.turn().setRuleOption(69, 5);
    doc.turn().setRuleOption(70, 3);
    corps.SetFunds(250000);
    corps.stageNumbers = {1, 2}; // officer 2 is already chosen: its mark shows
    // Members 1, 2 and 5 (2 injured and treated, 5 injured), candidates 3, 4, 6.
    for (int n : {1, 2, 5})
        corps.SetCharacterFlag(n);
    corps.characters[2].conditionValue = 40;
    corps.characters[2].treatment = 1;
    corps.characters[2].experience = 9000;
    corps.characters[5].conditionValue = 120;
    // 0xFFFF is an empty slot, so ten slots hold three candidates.
    corps.selections = {3, 4, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    corps.value668724 |= 1;
    const int slot = corps.AddUnit(doc, 3854, -1, -1);
    ASSERT_GE(slot, 0);
    // Crew indices are the character number plus one, since 0 stands for no crew: 2 means
    // character 1.
    corps.units[size_t(slot)].characterIndex1 = 2; // member 1 crews it
    model::GetHomeEntryState().pendingCommand = 0;
    model::GetHomeEntryState().reason = model::HOME_ENTRY_NONE;

    auto script = std::make_unique<PersonnelGoldenScript>();
    auto* home = new GMainWinHome(1920, 1080);
    home->SetParent(script.get(), HOME_CHILD_ID);
    script->SetChild(home, HOME_CHILD_ID);
    home->Enter();
    PersonnelScreen s{screen, *home};
    // The entry is left to finish by itself here, so the count must be long enough for the window
    // to report ready.
    s.Frames(60);
    ASSERT_TRUE(home->Ready());

    home->ExecuteCommand(HOME_GROUP_SOLDIERS, 2, false);
    auto* hire = dynamic_cast<GHomeSoldierEmployment*>(home->CurrentPage());
    ASSERT_NE(hire, nullptr);
    s.Frames(40);
    EXPECT_EQ(s.Shot("home_barracks_list"), "");
    hire->OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    s.Frames(40);
    EXPECT_EQ(s.Shot("home_barracks_check"), "");
    // Cancelling goes from the inside out: key 0x2 closes the check, then the list's cancel closes
    // the page, and the frames after it let the closing finish.
    hire->OnCheckEvent(UI_EVENT_INPUT, 0x2);
    hire->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    s.Frames(40);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    home->ExecuteCommand(HOME_GROUP_SOLDIERS, 3, false);
    auto* medical = dynamic_cast<GHomeSoldierMedical*>(home->CurrentPage());
    ASSERT_NE(medical, nullptr);
    s.Frames(40);
    EXPECT_EQ(s.Shot("home_medical_list"), "");
    // The selection is moved before the decide, so that the selected row and the row in the event
    // agree.
    medical->SelectRow(1);
    medical->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    s.Frames(40);
    EXPECT_EQ(s.Shot("home_medical_check"), "");
    medical->OnCheckEvent(UI_EVENT_INPUT, 0x2);
    medical->OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    s.Frames(40);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    home->ExecuteCommand(HOME_GROUP_FACILITY, 4, false);
    auto* renovation = dynamic_cast<GHomeFacilityRenovation*>(home->CurrentPage());
    ASSERT_NE(renovation, nullptr);
    s.Frames(30);
    renovation->OnBaseMenuEvent(UI_LIST_EVENT_DECIDE, 3);
    s.Frames(30);
    EXPECT_EQ(s.Shot("home_renovation_dialog"), "");
    renovation->OnDialogEvent(UI_EVENT_INPUT, 0x4);
    ASSERT_TRUE(renovation->BuildingRunning()) << "medical 3 -> 4";
    // The picture catches the animation partway. It must still be running after these 20 frames
    // and be over after the 40 that follow, so a change to its length needs both counts looked at
    // again.
    s.Frames(20);
    EXPECT_EQ(s.Shot("home_renovation_building"), "");
    s.Frames(40);
    EXPECT_FALSE(renovation->BuildingRunning());
    renovation->OnDialogEvent(UI_EVENT_INPUT, 0x2);
    s.Frames(30);
    renovation->OnBaseMenuEvent(UI_LIST_EVENT_CANCEL, 0);
    s.Frames(30);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    home->ExecuteCommand(HOME_GROUP_FACILITY, 3, false);
    auto* officers = dynamic_cast<GHomeFacilityOfficer*>(home->CurrentPage());
    ASSERT_NE(officers, nullptr);
    s.Frames(40);
    // Column 1 holds officer 2, the one already chosen for the next change. Deciding on it must
    // still open the confirmation.
    officers->SelectColumn(1);
    s.Frames(2);
    EXPECT_EQ(s.Shot("home_adjutant_list"), "");
    officers->OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    ASSERT_TRUE(officers->DialogOpen());
    s.Frames(40);
    EXPECT_EQ(s.Shot("home_adjutant_dialog"), "");
    script.reset();
}

} // namespace
