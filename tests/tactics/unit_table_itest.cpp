// The information panel's unit table follows the map cursor, on the real
// tactical screen: MAP6 from the program's entry, the pointer led over side
// 0's troops and over empty ground. On a hex with one of the side's troops
// the table selects that troop; on an empty hex it selects none.
#include "tactical_windows/pad_entry.h"

#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/troop_record.h"
#include "tactical_windows/info_panel.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::tactical_windows;

namespace {

struct UnitTableEntry : tacentry::PadEntry
{
};

// Whether side 0's troop (index) stands on the hex; with index -1, whether
// none of side 0's troops does.
bool Side0TroopOn(int index, int col, int row)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return false;
    auto on = [&](int i) {
        const ov::model::TroopRecord& t = doc->sides().getTroop(0, i);
        return t.IsActive() && t.col == col && t.row == row;
    };
    if (index >= 0)
        return index < doc->sides().getTroopCount(0) && on(index);
    for (int i = 0; i < doc->sides().getTroopCount(0); ++i)
        if (on(i))
            return false;
    return true;
}

TEST_F(UnitTableEntry, TheTableSelectsTheTroopUnderTheCursor)
{
    run.story = true;
    // The cursor hex, the table's selected troop and whether it fits the
    // hex, on the frames at which the script has rested on a hex.
    std::string seen, expected;
    int restFrames = 0, lastCol = -2, lastRow = -2;
    const int status = Play("wait phase 0 5\n"
                            "frames 20\n"
                            // The helicopter and tank of (3,3), open ground, again.
                            "hex 3 3\nframes 20\n"
                            "hex 9 7\nframes 20\n"
                            "hex 3 3\nframes 20\n"
                            "hex 6 6\nframes 20\n"
                            "quit\n",
                            [&](ov::tactics::GMainWinTactics& screen) {
                                auto* panel = dynamic_cast<GWinTacInfoPanel*>(screen.FindChild(1));
                                int col = -1, row = -1;
                                if (!panel || !panel->Table() || !screen.GetCursorHex(&col, &row) ||
                                    screen.GetLoadState() < ov::tactics::TAC_LOAD_RUNNING)
                                    return;
                                restFrames = col == lastCol && row == lastRow ? restFrames + 1 : 0;
                                lastCol = col, lastRow = row;
                                if (restFrames != 10)
                                    return;
                                int side = -1, index = -1;
                                panel->Table()->GetSelectedKey(&side, &index);
                                const std::string hex = std::to_string(col) + "," + std::to_string(row) + " ";
                                const bool fits = side <= 0 && Side0TroopOn(index, col, row);
                                seen += hex + std::to_string(index) + (fits ? "\n" : " does not fit\n");
                                expected += hex + std::to_string(index) + "\n";
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(seen, expected);
    // The walk met troops and empty ground both.
    EXPECT_NE(seen.find("3,3 "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("3,3 -1"), std::string::npos) << seen;
    EXPECT_NE(seen.find("9,7 -1"), std::string::npos) << seen;
}

} // namespace
