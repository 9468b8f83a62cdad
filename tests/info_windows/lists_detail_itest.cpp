// The lists window and the unit detail window on the real tactical screen:
// MAP6 as a story game from the program's entry, played with a pad script.
// Command menu entry 2 asks for the lists (1268) and the lists window opens;
// the sub button over side 0's two troops on (3, 3) opens the detail window
// with both listed, and its cancel closes it again. The troops tab's decide
// moves the map's cursor to the troop and closes the lists; the stack
// popup's detail request opens the detail window with the hex's troops.
#include "tactical_windows/pad_entry.h"

#include "info_windows/battle_small_windows.h"
#include "info_windows/info_windows.h"
#include "info_windows/lists_window.h"
#include "info_windows/unit_detail.h"
#include "model/game_messages.h"
#include "model/troop_record.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

// Plays the tactical screen through pad scripts and checks the message, open and close lines that
// the run leaves in its log. A test hands Play a script and a callback; the script drives the
// windows, and the callback samples them on the live screen into locals captured by reference. The
// assertions read those locals after Play has returned, when the windows are closed again. Story
// mode is set in the constructor, so it stands before SetUp runs, and the window kinds are
// registered on top of the base set-up and before a script starts.
struct ListsEntry : tacentry::PadEntry
{
    ListsEntry() { run.story = true; }
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
        RegisterBattleInfoKinds();
        RegisterInfoWindowKinds();
    }
};

TEST_F(ListsEntry, MenuEntryTwoOpensTheListsAndTheSubButtonOpensTheDetailOfTheHexsTroops)
{
    // Both values are gathered while the detail window is up. The script closes it before
    // quitting, so asking the window after Play would come too late.
    size_t listed = 0;
    bool pageBuilt = false;
    // The script waits for a window's opening or closing before it sends the input that relies on
    // it. Window 72 has to be closed before the cursor goes to (3, 3), so that the pad press there
    // is meant for the map and not for the lists.
    const int status = Play("wait phase 0 5\n"
                            "hex 6 6\n"
                            "frames 5\n"
                            "click right\n"
                            "wait open 59\n"
                            "frames 10\n"
                            "click left 1600 628\n"
                            "wait open 72\n"
                            "frames 20\n"
                            "pad 2 1\n"
                            "wait closed 72\n"
                            "frames 20\n"
                            "hex 3 3\n"
                            "frames 5\n"
                            "pad 1 1\n"
                            "wait open 67\n"
                            "frames 30\n"
                            "pad 2 1\n"
                            "wait closed 67\n"
                            "frames 5\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                auto* detail = dynamic_cast<SLGUnitDetailWindow*>(screen.FindChild(67));
                                // Detail() is tested as well as visibility, because the window has
                                // no detail object while it is closed. A failed cast gives null
                                // and skips the sample.
                                if (detail && detail->IsVisible() && detail->Detail()) {
                                    // Keeps the largest count seen, so a sample taken before the
                                    // list is filled or after it is emptied can't lower the
                                    // result.
                                    listed = std::max(listed, detail->Detail()->Shown().size());
                                    // Latched: one sample with a weapon number above 0 is enough,
                                    // whatever later samples show.
                                    pageBuilt = pageBuilt || detail->Detail()->PageWeapon() > 0;
                                }
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // Exactly one request is expected. A count of 2 would mean that the menu entry was acted on
    // twice, even if the window opened once.
    EXPECT_EQ(Count("message " + N(ov::MSG_LISTS_WINDOW) + " "), 1) << log;
    EXPECT_EQ(Count("open 72 "), 1) << log;
    EXPECT_EQ(Count("closed 72 "), 1) << log;
    // The tank and the helicopter on (3, 3), each a row of the list.
    EXPECT_EQ(listed, 2u) << log;
    EXPECT_TRUE(pageBuilt) << log;
    EXPECT_EQ(Count("open 67 "), 1) << log;
    EXPECT_EQ(Count("closed 67 "), 1) << log;
}

// Side 0's command phase, command menu entry 2: the lists window is open.
const std::string OPEN_LISTS = "wait phase 0 5\n"
                               "hex 6 6\n"
                               "frames 5\n"
                               "click right\n"
                               "wait open 59\n"
                               "frames 10\n"
                               "click left 1600 628\n"
                               "wait open 72\n"
                               "frames 20\n";

TEST_F(ListsEntry, TheTroopsTabsDecideMovesTheMapCursorToTheTroopAndCloses)
{
    // -1 stands for "not seen yet". If the lists window never shows two troops, wantCol keeps it,
    // and the test can tell a missing troop from a wrong cursor.
    int wantCol = -1, wantRow = -1, tab = -1;
    int col = -1, row = -1;
    bool closedAtTroop = false;
    // The troops tab's bar, hovered, then clicked.
    const int status = Play(OPEN_LISTS + "move 790 127\n"
                                         "frames 5\n"
                                         "click left 790 127\n"
                                         "frames 20\n"
                                         "row 1\n"
                                         "wait closed 72\n"
                                         "frames 5\n"
                                         "quit\n",
                            [&](GMainWinTactics& screen) {
                                auto* lists = dynamic_cast<SLGListsInfo*>(screen.FindChild(72));
                                if (lists && lists->IsVisible()) {
                                    tab = lists->CurrentTab();
                                    // The script decides row 1, counted from 0, so the expected
                                    // hex is that of Troops()[1] and at least two troops are
                                    // needed.
                                    if (lists->Troops().size() > 1) {
                                        // Copied on every sample while the window is visible. The
                                        // last values outlive the closing, when the cursor is
                                        // compared with them.
                                        wantCol = lists->Troops()[1]->col;
                                        wantRow = lists->Troops()[1]->row;
                                    }
                                }
                                // Read before the comparison below, so the cursor and the window's
                                // closed state belong to the same sample.
                                if (auto* map = dynamic_cast<TacMapWindowPort*>(screen.FindChild(0)))
                                    map->GetCursorHex(&col, &row);
                                // The window is also hidden before the script opens it. Without
                                // wantCol >= 0, a cursor still at its starting (-1, -1) would
                                // equal the unset target (-1, -1) and pass the test with no troop
                                // chosen.
                                if (lists && !lists->IsVisible() && wantCol >= 0)
                                    closedAtTroop = closedAtTroop || (col == wantCol && row == wantRow);
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    // The last tab seen while the window was visible. It shows that the click at (790, 127)
    // reached the troops tab, number 3, and that row 1 was therefore a troop.
    EXPECT_EQ(tab, 3) << log;
    // Stops here when no second troop was listed: closedAtTroop can't be true then, and its
    // message would blame the cursor.
    ASSERT_GE(wantCol, 0) << "side 0 lists at least two troops\n" << log;
    EXPECT_TRUE(closedAtTroop) << "the cursor stands on the second troop (" << wantCol << ", " << wantRow
                               << ") once the window is closed\n"
                               << log;
    EXPECT_EQ(Count("open 72 "), 1) << log;
    EXPECT_EQ(Count("closed 72 "), 1) << log;
}

TEST_F(ListsEntry, TheStackPopupsDetailRequestOpensTheDetailWindow)
{
    size_t listed = 0;
    // The left click on the hex brings up the popup, window 5. The script waits for that popup to
    // close and then for window 67, so the test covers the handover from one to the other as well
    // as the final cancel.
    const int status = Play("wait phase 0 5\n"
                            "hex 3 3\n"
                            "frames 5\n"
                            "click left\n"
                            "wait open 5\n"
                            "frames 3\n"
                            "move 5 5\n"
                            "frames 3\n"
                            "pad 8\n" // the detail request
                            "wait closed 5\n"
                            "wait open 67\n"
                            "frames 20\n"
                            "pad 2 1\n"
                            "wait closed 67\n"
                            "frames 5\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                auto* detail = dynamic_cast<SLGUnitDetailWindow*>(screen.FindChild(67));
                                if (detail && detail->IsVisible() && detail->Detail())
                                    listed = std::max(listed, detail->Detail()->Shown().size());
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // The space after the number keeps window 5 apart from ids that begin with the same digit,
    // such as 59.
    EXPECT_EQ(Count("open 5 "), 1) << log;
    // The tank and the helicopter on (3, 3).
    EXPECT_EQ(listed, 2u) << log;
    EXPECT_EQ(Count("open 67 "), 1) << log;
    EXPECT_EQ(Count("closed 67 "), 1) << log;
}

} // namespace
