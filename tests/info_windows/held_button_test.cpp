// A button held down acts once. A layout's input bits carry the keys that are
// down and the pad's auto-repeat pulses as well as the ones just pressed;
// the battle screen's windows that read them act on the press only. Each row
// presses a button, keeps it down for 30 frames (past the window's own
// ten-frame lock and the pad's first repeat pulses) and counts what the
// window did.
#include "info_windows/info_windows.h"
#include "info_windows/lists_window.h"

#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "model/game_variables.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/tac_screen_fixture.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::tactical_windows;

namespace {

constexpr uint32_t kHeldSub = 0x1, kHeldLeft = 0x100, kHeldRight = 0x400;

struct HeldButtonFixture : tactest::TacScreenFixture
{
    void BeforeScreen() override
    {
        RegisterTacticalWindowKinds();
        RegisterInfoWindowKinds();
        CreateUIPlayerMgr();
        LoadDemoSystemTexts();
        ov::model::ClearGameVariables();
    }
    void TearDown() override
    {
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        tactest::TacScreenFixture::TearDown();
        DestroyUIPlayerMgr();
        ov::model::ClearGameVariables();
    }
    // Frame `f` of a hold of `down` (f < 0: nothing held): pressed on the
    // first frame, with the auto-repeat pulses of a pad at 60 frames a
    // second (after 20 frames, then every 6).
    void Frame(uint32_t down, int f)
    {
        if (f < 0)
            down = 0;
        const bool pulse = f == 0 || (f >= 20 && (f - 20) % 6 == 0);
        SetUIInputState(f == 0 ? down : 0, down, pulse ? down : 0, 0, 0, 0, 0, 0, 0, 0);
        if (SLGListsInfo* lists = Lists())
            lists->FrameWork(0);
        GetUIPlayerMgr()->Update(1.0f);
    }
    // Frames without a key until the layout's opening has ended (it takes
    // input from then on).
    void Settle(UIPlayer* layout)
    {
        for (int n = 0; n < 120 && layout && layout->GetAnimState() == 0; ++n)
            Frame(0, -1);
        for (int n = 0; n < 12; ++n)
            Frame(0, -1);
    }
    SLGListsInfo* Lists() { return Child<SLGListsInfo>(72); }
};

TEST_F(HeldButtonFixture, AButtonHeldThirtyFramesActsOnce)
{
    struct Row
    {
        const char* screen;
        uint32_t button;
        std::function<void()> open; // the window up and taking input
        std::function<int()> actions;
    };
    const auto openLists = [&] {
        Lists()->Open(0);
        Settle(Lists()->Layout(0));
    };
    const auto subPage = [&] { return Lists()->SubPage(0); };
    const auto back = [&] { return (4 - Lists()->SubPage(0)) % 4; }; // steps taken back from 0
    const Row rows[] = {
        {"lists window, right steps the terrain sub-page", kHeldRight, openLists, subPage},
        {"lists window, the sub button steps it too", kHeldSub, openLists, subPage},
        {"lists window, left steps it back (0 to 3)", kHeldLeft, openLists, back},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        row.open();
        for (int f = 0; f < 30; ++f)
            Frame(row.button, f);
        EXPECT_EQ(row.actions(), 1);
        Frame(0, -1);
    }
}

} // namespace
