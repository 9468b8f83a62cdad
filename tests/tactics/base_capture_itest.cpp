// A base that changes hands while the battle runs, on the real screen from
// the program's entry with the real map window and HQ map: the flag over it
// on the map takes its new owner's colour and the HQ map draws its minimap
// again, once; nothing is redrawn while no base changes hands.
#include "tactics/tac_entry_fixture.h"

#include "tactical_windows/hq_map.h"
#include "tactical_windows/info_panel.h"
#include "tactical_windows/map_window.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/static_objects.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"
#include "tactics/unit_images.h"

#include <gtest/gtest.h>

#include <string>

using namespace ov::tactics;
using namespace ov::tactical_windows;

namespace {

using BaseCapture = tacentry::TacEntry;

// The flag of the base's hex: its owner and the colour it draws in.
struct Flag
{
    int owner = -1;
    uint32_t colour = 0;
};

Flag FlagAt(GWinMap& map, int col, int row)
{
    Flag f;
    if (GTacObject* o = map.Scene() ? map.Scene()->objects.FindAt(col, row) : nullptr) {
        f.owner = o->GetOwner();
        if (const ov::app::DrawPacket* p = o->GetOwnerPacket())
            f.colour = p->colour;
    }
    return f;
}

} // namespace

TEST_F(BaseCapture, ATakenBaseShowsItsNewOwnersColourOnTheMapAndTheHqMap)
{
    TacEntryRun run;
    run.map = "MAP2.JQM";
    run.seed = 3;
    run.trace = false;
    run.watchdogS = 30;
    int stage = 0, frames = 0, settle = 0;
    int col = -1, row = -1, base = -1, oldOwner = -1, hqBuffer = -1;
    bool hidden = false; // the base's hex lies in side 0's fog: its flag draws dark
    Flag before, after;
    int buffersWhileStill = -1, buffersAfter = -1, buffersLater = -1;
    std::string failure;
    run.eachFrame = [&](GMainWinTactics& screen) {
        if (++frames > 3000) {
            failure = "stage " + std::to_string(stage);
            return true;
        }
        auto* map = dynamic_cast<GWinMap*>(screen.FindChild(tacchild::MAP));
        auto* panel = dynamic_cast<GWinTacInfoPanel*>(screen.FindChild(tacchild::PANEL));
        GWinTacHQMap* hq = panel ? panel->HqMap() : nullptr;
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        if (!map || !map->Scene() || !hq || !doc)
            return false;
        switch (stage) {
        case 0: { // side 0's command phase, the screen left to settle
            if (!tacdoc::isWaitingForUi() || doc->turn().phase().GetCurrentSide() != 0 ||
                doc->turn().phase().GetPhase() != 5 || ++settle < 30)
                return false;
            // A flagged base of another side (or of none) for side 0 to take,
            // one in sight when there is one.
            GTacObjectGroup& objects = map->Scene()->objects;
            auto rank = [&](int owner, bool fogged) { return (owner != 8 ? 2 : 0) + (fogged ? 0 : 1); };
            for (int i = 0; i < objects.GetCount(); ++i) {
                GTacObject* o = objects.At(i);
                const HexPos p = o->GetHexPos();
                const int b = tacdoc::HexBase(p.col, p.row);
                if (b < 0 || !o->GetOwnerPacket() || tacdoc::BaseOwner(b) == 0)
                    continue;
                const bool fogged = map->IsHexHidden(p.col, p.row);
                if (base < 0 || rank(tacdoc::BaseOwner(b), fogged) > rank(oldOwner, hidden))
                    base = b, col = p.col, row = p.row, oldOwner = tacdoc::BaseOwner(b), hidden = fogged;
            }
            if (base < 0) {
                failure = "no flagged base of another side";
                return true;
            }
            hqBuffer = hq->BufferIndex();
            before = FlagAt(*map, col, row);
            stage = 1;
            settle = 0;
            return false;
        }
        case 1: // some frames with nothing changing hands
            if (++settle < 10)
                return false;
            buffersWhileStill = hq->BufferIndex();
            doc->bases().getBase(base).owner1 = 1; // side 0 takes it
            stage = 2;
            settle = 0;
            return false;
        case 2:
            if (++settle < 5)
                return false;
            after = FlagAt(*map, col, row);
            buffersAfter = hq->BufferIndex();
            stage = 3;
            settle = 0;
            return false;
        default:
            if (++settle < 10)
                return false;
            buffersLater = hq->BufferIndex();
            return true;
        }
    };
    RegisterTacticalWindowKinds();
    Run(run);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(stage, 3);
    EXPECT_EQ(before.owner, oldOwner) << "base at " << col << ", " << row;
    auto shade = [&](int side) { return hidden ? SideColourDark(side) : SideColour(side); };
    EXPECT_EQ(before.colour, oldOwner == 8 ? 0u : shade(oldOwner)) << "hidden " << hidden;
    EXPECT_EQ(buffersWhileStill, hqBuffer) << "the minimap was drawn again with no base changing hands";
    EXPECT_EQ(after.owner, 0) << "base at " << col << ", " << row;
    EXPECT_EQ(after.colour, shade(0)) << "hidden " << hidden;
    EXPECT_NE(after.colour, before.colour);
    EXPECT_NE(buffersAfter, hqBuffer) << "the HQ map kept the old minimap";
    EXPECT_EQ(buffersLater, buffersAfter) << "the minimap is drawn again once";
}
