// Golden picture of the withdrawal banner on the real tactical screen: MAP6
// from the program's entry, side 0 withdraws through the command menu's
// "撤退" and its question, and the banner stands over the map while it
// waits for the first decide press.
#include "tactical_windows/pad_entry.h"
#include "engine/ui/ui_player.h"
#include "tactical_windows/scenario_end.h"
#include "tactical_windows/start_menu.h"
#include "tactics/map_unit.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_entry_shot.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_group.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

// Fixture for a picture that must come out the same on each run: on top of the pad-entry setup it
// makes the tactical tick constant.
struct BannerGolden : tacentry::PadEntry
{
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
        SetTacTickSource([] { return 12345u; });
    }
    void TearDown() override
    {
        // The source was set through a free function, not held by the fixture, so it is cleared
        // here before the next test.
        SetTacTickSource(nullptr);
        PadEntry::TearDown();
    }
};

TEST_F(BannerGolden, TheWithdrawalBannerShowsBeforeAnyPress)
{
    run.story = true;
    run.trace = false;
    // Nothing is pressed once child 13 opens, so the banner stays waiting; the 200 frames leave
    // room for the 60 visible ones counted below.
    const std::string script = "wait phase 0 5\n"
                               "frames 40\n"
                               "footer 2\n"
                               "wait open 59\n"
                               "frames 30\n"
                               "move 1520 760\n"
                               "frames 3\n"
                               "click left\n"
                               "wait open 37\n"
                               "frames 30\n"
                               "click left\n"
                               "wait closed 37\n"
                               "wait open 13\n"
                               "frames 200\n"
                               "quit\n";
    tacentry::Shot shot;
    int shown = 0, stateAtShot = -1;
    bool taken = false, heldAtShot = false;
    const int status = Play(script, [&](GMainWinTactics& screen) {
        // Restarting the pieces in every frame, the pictured one included, keeps their pose
        // independent of how many frames the run took.
        for (int i = 0; screen.UnitGroup() && i < screen.UnitGroup()->GetCount(); ++i)
            if (GOUnit* piece = screen.UnitGroup()->At(i))
                piece->RestartAnimation();
        // Null both when there is no such child and when it has another type.
        auto* banner = dynamic_cast<GWinSlgOver*>(screen.FindChild(tacchild::BANNER));
        if (taken || !banner || !banner->IsVisible())
            return;
        // The first try falls on the 60th visible frame; if Take returns false, taken stays false
        // and the 61st tries again, with state and layout read afresh.
        if (++shown >= 60) {
            stateAtShot = banner->GetState();
            // The withdrawal's layout, faded in and held.
            const ov::ui::UIPlayer* layout = banner->Layout(2);
            heldAtShot = banner->ShownLayout() == 2 && layout && layout->IsShown() && layout->IsPaused();
            taken = shot.Take("banner_withdrawal_waiting");
        }
    });
    EXPECT_EQ(status, 0) << log;
    // Without a picture the values below may still be their initial -1 and false, so the test
    // stops here.
    ASSERT_TRUE(taken) << log;
    EXPECT_EQ(stateAtShot, GWinSlgOver::kWaiting) << "the picture is of the banner before any press";
    EXPECT_TRUE(heldAtShot) << "the withdrawal's layout, faded in, waits paused";
    for (const auto& [golden, problem] : shot.problems)
        EXPECT_EQ(problem, "") << golden;
}

} // namespace
