// Golden picture of the trophy screen driven through its states: the game
// reset on its worker, the title faded in, then a key pressed, which puts
// the "push start" prompt away and opens the title menu.
#include "gfx/draw_fixture.h"

#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"
#include "info_windows/trophy_screen.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/shell_fixture.h"
#include "support/demo_ui.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

TEST(TrophyGolden, TheMenuAfterTheKey)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    shelltest::TempProgramDir dir;
    PrepareDemoScreen();
    InitScreenFade();
    {
        GMainWinTrophy screen(1920, 1080);
        screen.OnCreate();
        for (int i = 0; i < 5000 && !screen.WorkerDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(screen.WorkerDone());
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        for (int i = 0; i < 60 && screen.GetState() != 7; ++i) {
            InitScreenFade(); // the fades end at once: the picture is the layouts'
            screen.FrameWork(0);
            mgr->Update(1.0f);
        }
        ASSERT_EQ(screen.GetState(), 7);
        p_pad_get_state(0)->triggered = 0x1000;
        screen.ProcessPad();
        p_pad_reset();
        for (int i = 0; i < 40; ++i)
            mgr->Update(1.0f);
        CDrawDevice* dev = scope.device;
        BeginGoldenFrame(dev, PackedColor(255, 16, 24, 40));
        mgr->Draw();
        const std::string problem = GoldenCompare("info_trophy_menu");
        EXPECT_TRUE(problem.empty()) << problem;
        dev->EndScene(0);
        dev->Present();
    }
    InitScreenFade();
    DestroyUIPlayerMgr();
}

} // namespace
