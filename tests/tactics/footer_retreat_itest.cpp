// The battle screen's footer and the withdrawal, on the real tactical screen:
// MAP6 from the program's entry, played with a pad script. Side 0's footer
// opens the system menu ("システムメニュー", button 0) and the command menu
// ("メニュー", button 2); the command menu's "撤退" asks its question, and a
// yes ends the battle as a withdrawal: the banner, the results, then the
// screen after the battle.
#include "tactical_windows/pad_entry.h"

#include "model/game_document.h"
#include "model/sides_troops.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::tactical_windows;

namespace {

struct FooterEntry : tacentry::PadEntry
{
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
    }
};

// The start menu's face each time it shows anew, and side 0's result words
// once the game has ended.
struct Watch
{
    std::string faces;
    bool shown = false;
    int words = -1;
    void Frame(ov::tactics::GMainWinTactics& screen)
    {
        auto* menu = dynamic_cast<GWinTacStartMenu*>(screen.FindChild(59));
        const bool now = menu && menu->IsVisible();
        if (now && !shown)
            faces += menu->GetMode() == 1 ? "system " : menu->GetMode() == 0 ? "command " : "other ";
        shown = now;
        if (ov::model::KVORDocument* doc = ov::model::GetGameDocument())
            words = doc->sides().getSide(0).result;
    }
};

TEST_F(FooterEntry, TheFooterOpensBothMenusAndAWithdrawalEndsTheBattle)
{
    Watch watch;
    run.story = true;
    const std::string script = "wait phase 0 5\n"
                               "frames 40\n"
                               // システムメニュー, then cancelled.
                               "footer 0\n"
                               "wait open 59\n"
                               "frames 30\n"
                               "click right\n"
                               "wait closed 59\n"
                               "frames 10\n"
                               // メニュー: its fifth row, 撤退, asks first.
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
                               // The withdrawal's banner and the results.
                               "wait open 13\n"
                               "frames 30\n"
                               "click left\n"
                               "frames 30\n"
                               "click left\n"
                               "frames 30\n"
                               "click left\n"
                               "wait open 49\n"
                               "frames 60\n"
                               "click left 150 1012\n"
                               "frames 20\n"
                               "click left\n"
                               "wait left\n";
    const int status = Play(script, [&](ov::tactics::GMainWinTactics& s) { watch.Frame(s); });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(watch.faces, "system command ") << log;
    // Side 0 withdrew: its result words say so, and the game over request
    // reported the withdrawal.
    EXPECT_EQ(watch.words, 3) << log;
    EXPECT_NE(log.find("result 4"), std::string::npos) << log;
    EXPECT_EQ(Count("open 38 "), 0) << "the phase end was not asked\n" << log;
}

} // namespace
