// A whole story scenario from the program's entry: MAP6 played by a pad
// script that moves a side-0 troop, attacks through the battle forecast and
// ends side 0's phases through the command menu while the computer plays
// side 1, goes through the banner and the results, and ends at the story
// screen with the battle written back into the corps.
#include "app/footer_util.h"
#include "engine/ui/ui_player.h"
#include "info_windows/info_windows.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/sides_troops.h"
#include "model/weapon_info.h"
#include "tactical_windows/scenario_end.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "harness/tactics/tac_pad_script.h"

#include "tactics/tac_entry_fixture.h"
#include "support/tool_run.h"

#include <algorithm>
#include <string>

using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct ScenarioEnd : tacentry::TacEntry
{
};

int CountLines(const TacEntryRun& run, const std::string& prefix)
{
    return int(std::count_if(run.lines.begin(), run.lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

int FrameOf(const TacEntryRun& run, const std::string& prefix)
{
    for (const std::string& l : run.lines)
        if (l.rfind(prefix, 0) == 0)
            if (const size_t at = l.find(" frame "); at != std::string::npos)
                return std::stoi(l.substr(at + 7));
    return -1;
}

TEST_F(ScenarioEnd, MapSixFromItsStartToTheStoryScreenWritesTheBattleIntoTheCorps)
{
    PadScript pad;
    std::string error;
    ASSERT_TRUE(pad.Load(std::string(OSTREVAN_SOURCE_DIR) + "/tests/tactical_windows/data/map6_whole.pad", &error))
        << error;
    TacEntryRun run;
    run.map = "MAP6.JQM";
    run.seed = 1;
    run.story = true;
    // The corps' funds and first units: side 0 can pay the resupply that
    // turn 2 opens with.
    run.demoHangar = true;
    run.logChildren = true;
    // The results pages step by frames with no message between them; under
    // the thread checker a frame there can take a third of a second.
    if (ov::test::kThreadChecked)
        run.watchdogS = 180;
    // What side 0 fields when the battle runs, and the frame the corps was written.
    int expectedUnits = 0, startUnits = -1;
    int writtenFrame = -1;
    // The members of the red infantry that side 0 attacks, before and after.
    auto infantryAt = [](ov::model::KVORDocument* doc, int col, int row) {
        for (int i = 0; i < doc->sides().getTroopCount(1); ++i) {
            const ov::model::TroopRecord& t = doc->sides().getTroop(1, i);
            if (t.IsActive() && t.col == col && t.row == row)
                return t.CountMembers();
        }
        return 0;
    };
    int targetBefore = -1, targetAfter = -1;
    run.atRunning = [&](GMainWinTactics&) {
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        targetBefore = infantryAt(doc, 6, 3);
        startUnits = doc->corps().getCorpsInfo().CountUnits();
        for (int i = 0; i < doc->sides().getTroopCount(0); ++i) {
            const ov::model::TroopRecord& t = doc->sides().getTroop(0, i);
            if (t.IsActive() && doc->tables().getWeaponInfo(t.weaponNo).unitType != ov::model::UNIT_HQ)
                ++expectedUnits;
        }
    };
    // While the results show, the battle's footer bar is gone: only the
    // results' own button (leave) can be seen and clicked.
    int resultFrames = 0, battleFooterFrames = 0;
    // Before its first press the banner's layout stands faded in and held.
    int heldFrames = 0, heldLayout = -1;
    run.eachFrame = [&](GMainWinTactics& screen) {
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        if (auto* banner = dynamic_cast<GWinSlgOver*>(screen.FindChild(13));
            banner && banner->IsVisible() && banner->GetState() == GWinSlgOver::kWaiting &&
            banner->ShownLayout() >= 0)
            if (const ov::ui::UIPlayer* l = banner->Layout(banner->ShownLayout()); l && l->IsShown() && l->IsPaused()) {
                ++heldFrames;
                heldLayout = banner->ShownLayout();
            }
        if (ov::app::AWindow* results = screen.FindChild(49); results && results->IsVisible()) {
            ++resultFrames;
            if (ov::app::CFooterUtil* footer = screen.Footer())
                for (int slot = 0; slot < footer->GetLayoutCount(); ++slot)
                    if (const ov::ui::UIPlayer* l = footer->GetLayout(slot); l && l->IsShown()) {
                        ++battleFooterFrames;
                        break;
                    }
        }
        if (writtenFrame < 0 && startUnits >= 0 && doc && doc->corps().getCorpsInfo().CountUnits() > startUnits)
            writtenFrame = TacEntryFrame();
        return pad.Frame(screen);
    };
    int funds = -1, units = -1, sideFunds = -2;
    std::vector<ov::model::CorpsUnitRecord> hangar;
    run.atEnd = [&] {
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        const ov::model::MyCorpsInfo_t& c = doc->corps().getCorpsInfo();
        funds = c.funds;
        units = c.CountUnits();
        targetAfter = infantryAt(doc, 6, 3);
        sideFunds = doc->sides().getSide(0).funds;
        for (int n = startUnits; n < ov::model::kCorpsUnitCapacity; ++n)
            if (c.GetHangarUnit(n)->inUse)
                hangar.push_back(*c.GetHangarUnit(n));
    };
    RegisterTacticalWindowKinds();
    RegisterCommandMenuKinds();
    // The command strip and the heads-up panels too: the attack is chosen on the strip.
    RegisterInfoWindowKinds();
    const int status = Run(run);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // Side 0's attack was decided in the forecast, shown on the map, and
    // cost the infantry members.
    EXPECT_GE(CountLines(run, "answer 1190 word 1 "), 1) << log;
    EXPECT_GE(CountLines(run, "message 1226 a 0x30005 b 0x30006 "), 1) << log;
    EXPECT_GT(targetBefore, 0);
    EXPECT_LT(targetAfter, targetBefore) << log;
    // The end answered once, after the corps was written, then the story screen.
    EXPECT_EQ(CountLines(run, "answer 1194 ") + CountLines(run, "answer 1195 "), 1) << log;
    const int answered = std::max(FrameOf(run, "answer 1194 "), FrameOf(run, "answer 1195 "));
    EXPECT_GE(writtenFrame, 0) << log;
    EXPECT_LE(writtenFrame, answered) << log;
    EXPECT_EQ(CountLines(run, "open 13 "), 1) << log;
    EXPECT_GT(heldFrames, 0) << log;
    EXPECT_EQ(heldLayout, 1) << "the defeat's layout: side 0 does not win this battle";
    EXPECT_EQ(CountLines(run, "closed 49 "), 1) << log;
    EXPECT_GT(resultFrames, 0);
    EXPECT_EQ(battleFooterFrames, 0);
    EXPECT_EQ(CountLines(run, "story screen"), 1) << log;
    EXPECT_EQ(CountLines(run, "main menu"), 0) << log;
    // A hangar unit for every active side-0 troop but the headquarters, named by the troop.
    EXPECT_GT(expectedUnits, 0);
    EXPECT_EQ(units, startUnits + expectedUnits) << log;
    for (const ov::model::CorpsUnitRecord& u : hangar) {
        EXPECT_EQ(u.nameKind, 2);
        EXPECT_GT(u.CountMembers(), 0);
    }
    EXPECT_EQ(funds, sideFunds);
}

} // namespace
