// The home base on screen (offscreen GL), headless under a script window that
// records its notices: the facility menu, the hangar group, a refusal in the
// message box, the mission request page and the training page with its
// mini-map, each compared with its golden picture.
#include "app/document_link.h"
#include "app/home_port.h"
#include "app/script_window.h"
#include "engine/gfx/readback.h"
#include "home/home_screen.h"
#include "home/request_list.h"
#include "home/training_list.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "platform/draw/draw_device_body.h"
#include "platform/p_fade.h"
#include "script/story_window_run.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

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

// Draws one more frame and compares it with the golden.
std::string Shot(script::StoryScreenScope& screen, GMainWinHome& home, const char* scene)
{
    home.FrameWork(0);
    screen.DrawFrame();
    return GoldenCompare(scene);
}

TEST(HomeGolden, TheHomeBaseAndItsListPages)
{
    const std::string root = OSTREVAN_BINARY_DIR "/windowsroot";
    script::StoryScreenScope screen(root);
    ASSERT_TRUE(screen.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    model::SetModelDataRoot(root + "/");
    CreateGameSingletons();
    model::MyCorpsInfo_t& corps = model::GetGameDocument()->corps().getCorpsInfo();
    corps.Init();
    corps.ClearUnits();
    model::GetGameDocument()->turn().ruleOptions().fill(0);
    corps.SetFunds(250000);
    corps.AddUnit(*model::GetGameDocument(), 3854, -1, -1);
    model::GetHomeEntryState().pendingCommand = 0;

    auto script = std::make_unique<GoldenScript>();
    auto* home = new GMainWinHome(1920, 1080);
    home->SetParent(script.get(), HOME_CHILD_ID);
    script->SetChild(home, HOME_CHILD_ID);
    home->Enter();
    Frames(screen, *home, 60);
    ASSERT_TRUE(home->Ready()) << "the layouts opened";
    EXPECT_EQ(Shot(screen, *home, "home_menu_facility"), "");

    Frames(screen, *home, 10);
    home->SelectGroup(HOME_GROUP_HANGAR);
    Frames(screen, *home, 30);
    EXPECT_EQ(Shot(screen, *home, "home_menu_hangar"), "");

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
    EXPECT_EQ(Shot(screen, *home, "home_requests"), "");
    dynamic_cast<GHomeFacilityRequestList*>(home->CurrentPage())->OnListEvent(4, 0);
    Frames(screen, *home, 40);
    ASSERT_EQ(home->CurrentPage(), nullptr);

    model::GetHomeEntryState().pendingCommand = 2;
    home->Enter();
    Frames(screen, *home, 60);
    ASSERT_NE(dynamic_cast<GHomeFacilityTrainingList*>(home->CurrentPage()), nullptr);
    EXPECT_EQ(Shot(screen, *home, "home_training"), "");
    script.reset();
}

} // namespace
