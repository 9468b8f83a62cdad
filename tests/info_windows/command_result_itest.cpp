// The hex command result dialog on the real tactical screen: MAP6 from the
// program's entry, played with a pad script. Side 0's infantry housed in its
// city (2, 2) is ordered to occupy the town of nobody's at (2, 1) through the
// command strip's occupy cell; the map command thread carries the order out
// and the result dialog (child 66) opens on the main thread, then closes on
// a decide press once its minimum time has passed.
#include "tactical_windows/pad_entry.h"

#include "info_windows/command_result_window.h"
#include "engine/ui/ui_object.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/land_table.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/start_menu.h"
#include "tactics/screen/tactics_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct CommandResultEntry : tacentry::PadEntry
{
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
    }
};

constexpr int TOWN_COL = 2, TOWN_ROW = 1;
constexpr int SMALL_TOWN = 34; // its terrain, occupation limit 4
constexpr uint32_t HEX_TIP_OBJECT = 0x30FE0188u;

// The owner (side + 1, 0 nobody) of the base on the town's hex, -1 when
// there is none.
int TownOwner(ov::model::KVORDocument& doc)
{
    const int b = doc.map().getHexBaseNo(TOWN_COL, TOWN_ROW);
    return b > 0 ? int(doc.bases().getBase(b - 1).owner1) : -1;
}

TEST_F(CommandResultEntry, OccupyingANeutralTownShowsTheResultAndTheTownChangesHands)
{
    int ownerBefore = -2, ownerShown = -2, ownerAfter = -2;
    bool seen = false;
    HexCommandResult shown;
    int rememberedLand = -1;
    int tipsHeldBefore = -1;
    const void* tipShown = nullptr;
    const void* tipHeld = nullptr;
    // The city's troops, then level two (its housed infantry, troop 5); the
    // town becomes the route's end and the strip's occupy cell (code 107,
    // its eighth cell) orders the occupation there.
    const int status = Play("wait phase 0 5\n"
                            "frames 20\n"
                            "hex 2 2\n"
                            "frames 5\n"
                            "click left\n"
                            "wait open 5\n"
                            "frames 3\n"
                            "move 5 5\n"
                            "frames 3\n"
                            "pad 1024\n"
                            "frames 3\n"
                            "row 0\n"
                            "wait open 2\n"
                            "frames 30\n"
                            "hex 2 1\n"
                            "frames 5\n"
                            "click left\n"
                            "frames 30\n"
                            "click left 730 950\n"
                            "wait open 66\n"
                            "frames 80\n"
                            "click left\n"
                            "wait closed 66\n"
                            "frames 5\n"
                            "quit\n",
                            [&](GMainWinTactics& screen) {
                                ov::model::KVORDocument* doc = ov::model::GetGameDocument();
                                auto* dlg = dynamic_cast<SLGCommandDialog*>(screen.FindChild(66));
                                if (!doc || !dlg)
                                    return;
                                if (ownerBefore == -2) {
                                    ownerBefore = TownOwner(*doc);
                                    tipsHeldBefore = 0;
                                    for (int n = 1; n <= SLGCommandDialog::HEX_TIPS; ++n)
                                        tipsHeldBefore += dlg->HexTip(n) != nullptr;
                                }
                                if (dlg->IsShown() && !seen) {
                                    seen = true;
                                    shown = dlg->Shown();
                                    rememberedLand = dlg->RememberedLand();
                                    ownerShown = TownOwner(*doc);
                                    const auto& land = doc->tables().getLandInfo(shown.terrain);
                                    tipHeld = dlg->HexTip(int(land.landValue7));
                                    if (auto* o = tacdlg::Root(dlg->Layout(), HEX_TIP_OBJECT))
                                        tipShown = o->GetTexture();
                                }
                                ownerAfter = TownOwner(*doc);
                            });
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("open 66 "), 1) << log;
    EXPECT_EQ(Count("closed 66 "), 1) << log;
    EXPECT_EQ(ownerBefore, 0) << "the town starts as nobody's";
    ASSERT_TRUE(seen) << log;
    EXPECT_EQ(shown.command, 107);
    EXPECT_EQ(shown.side, 0);
    EXPECT_EQ(shown.terrain, SMALL_TOWN);
    EXPECT_EQ(rememberedLand, SMALL_TOWN) << "remembered before the order";
    // Taken in one order: the occupation durability stands at its limit.
    EXPECT_EQ(shown.current, 4);
    EXPECT_EQ(shown.maximum, 4);
    EXPECT_EQ(ownerShown, 1) << "side 0's when the result shows";
    EXPECT_EQ(ownerAfter, 1);
    // The hex-tip pictures are loaded with the dialog, and the one shown is
    // the picture it has held since then.
    EXPECT_EQ(tipsHeldBefore, SLGCommandDialog::HEX_TIPS);
    ASSERT_NE(tipHeld, nullptr);
    EXPECT_EQ(tipShown, tipHeld);
}

} // namespace
