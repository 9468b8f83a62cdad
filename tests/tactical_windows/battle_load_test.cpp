// A save loaded from the battle's system menu (the load window, child 70):
// the save/load window's worker only reads and checks the slot, the window
// closes on the screen's next frame, and the battle hands over to the load
// screen, which applies the save on the main thread once the battle has
// gone. The running battle's document is never written meanwhile.
#include "app/main_screens.h"
#include "app/save_load_window.h"
#include "app/system_data_service.h"
#include "info_windows/battle_small_windows.h"
#include "info_windows/info_windows.h"
#include "model/game_document.h"
#include "model/turn_state.h"
#include "platform/shell_services.h"

#include "platform/shell_fixture.h"
#include "tactics/tac_screen_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::platform;

namespace {

struct BattleLoad : tactest::TacScreenFixture
{
    shelltest::TempProgramDir dir;
    void BeforeScreen() override
    {
        RegisterBattleInfoKinds();
        RegisterSystemSaveHooks();
    }
    ov::model::KVORDocument& Doc() { return *ov::model::GetGameDocument(); }
    // A save of the document as it stands, in the slot.
    void SaveInto(int slot)
    {
        SaveDataRequest save;
        ASSERT_TRUE(save.StartGameSave(slot, SaveSystemData(1700000000)));
        while (save.Poll() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        save.End();
    }
    // Opens the load window and chooses the slot; returns once its worker is done.
    SLGLoadWindow* LoadFrom(int slot)
    {
        auto* load = Child<SLGLoadWindow>(70);
        if (!load)
            return nullptr;
        load->Open(0);
        GWinSaveLoad* window = load->SaveLoad();
        window->MoveCursor(slot);
        window->Choose();
        window->JoinWorker();
        return load;
    }
};

TEST_F(BattleLoad, TheLoadedSaveReplacesTheBattleThroughTheLoadScreenOnTheMainThread)
{
    Doc().turn().phase().SetTurn(17);
    SaveInto(1);
    Doc().turn().phase().SetTurn(3); // the battle as it runs

    SLGLoadWindow* load = LoadFrom(1);
    ASSERT_NE(load, nullptr);
    // The worker has answered: nothing of the save is in the battle's
    // document, and the window is still open until the screen's frame.
    EXPECT_EQ(Doc().turn().phase().GetTurn(), 3);
    EXPECT_TRUE(load->IsVisible());
    EXPECT_FALSE(screen->HasSwitchRequest());

    screen->FrameWork(0);
    EXPECT_FALSE(load->IsVisible());
    EXPECT_EQ(load->LastResult(), KIND_LOAD);
    EXPECT_EQ(Doc().turn().phase().GetTurn(), 3) << "still the battle's";
    ASSERT_EQ(screen->TakeSwitchRequest(), KIND_LOAD) << "the battle hands over to the load screen";
    screen->FrameWork(0);
    EXPECT_EQ(load->SaveLoad(), nullptr) << "the save/load window went on the next frame";

    // The mode control's part: the battle goes, the load screen comes and
    // applies the save it reads from the same slot.
    screen.reset();
    tactest::g_screen = nullptr;
    GMainWinLoad loading(0, 0);
    loading.OnCreate();
    for (int f = 0; f < 20000 && !loading.HasSwitchRequest(); ++f) {
        loading.FrameWork(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(loading.TakeSwitchRequest(), 0) << "on to the screen the save names";
    EXPECT_EQ(Doc().turn().phase().GetTurn(), 17) << "the loaded game";
}

TEST_F(BattleLoad, ADamagedSaveIsShownAndTheBattleStays)
{
    SaveInto(2);
    std::filesystem::resize_file(dir.Save("GAMEDATA02.SAV"), 1000);
    static std::vector<std::string> boxes;
    boxes.clear();
    ShellSetMessageBoxHook([](HWND, const char*, const char* caption, UINT) {
        boxes.push_back(caption);
        return 1;
    });
    SLGLoadWindow* load = LoadFrom(2);
    ASSERT_NE(load, nullptr);
    screen->FrameWork(0);
    ShellSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ロードエラー");
    EXPECT_TRUE(load->IsVisible()) << "the slots stay";
    EXPECT_FALSE(screen->HasSwitchRequest());
}

} // namespace
