// Golden pictures of the windows over the tactical map, from the program's
// real entry on MAP6 with the map's clock pinned and the rules seeded: the
// map at zoom 100 and 45, the simple unit list, and the stack popup of the
// loaded carrier's hex at its first and second level.
#include "tactics/tac_entry_fixture.h"
#include "tactics/tac_entry_shot.h"

#include "host/window/host_window.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_capture.h"
#include "platform/p_pad.h"
#include "tactical_windows/map_window.h"
#include "tactical_windows/stack_popup.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_shared.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::tactical_windows;
using namespace ov::host;
using namespace ov::tactics;

namespace {

// The frames of the walk: each step waits, settles, then takes its picture.
struct Walk
{
    int stage = 0, settle = 0, frames = 0;
    tacentry::Shot shot;
    std::string failure;

    bool Shoot(const std::string& golden) { return shot.Take(golden); }
    bool Settled(int n) { return ++settle >= n; }
    void Next()
    {
        ++stage;
        settle = 0;
    }
    // Each frame: false (with the failure noted) past the frame budget;
    // nothing moves in these walks, so the idle animation starts again.
    bool Frame(GMainWinTactics& screen)
    {
        if (++frames > 4000) {
            failure = "stage " + std::to_string(stage);
            return false;
        }
        for (int i = 0; screen.UnitGroup() && i < screen.UnitGroup()->GetCount(); ++i)
            if (GOUnit* piece = screen.UnitGroup()->At(i))
                piece->RestartAnimation();
        return true;
    }
    // The first stage: side 0's command phase, the pointer off the map, the
    // cursor on (3, 3).
    void StartInSideZerosCommands(GWinMap& map);
};

void PointAt(int vx, int vy)
{
    HostInjectMouseMotion(GetMainWindow(), vx * ShellWindowWidth() / 1920, vy * ShellWindowHeight() / 1080);
}

void Walk::StartInSideZerosCommands(GWinMap& map)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc || !tacdoc::isWaitingForUi() || doc->turn().phase().GetCurrentSide() != 0 ||
        doc->turn().phase().GetPhase() != 5)
        return;
    PointAt(1800, 80);
    map.SetCursorHex(3, 3, 1);
    Next();
}

struct MapWindowGolden : tacentry::TacEntry
{
    void SetUp() override
    {
        TacEntry::SetUp();
        SetTacTickSource([] { return 12345u; });
    }
    void TearDown() override
    {
        SetTacTickSource(nullptr);
        TacEntry::TearDown();
    }
    // Plays MAP6 (seed 2) from the program's entry with the real windows,
    // `step` taking each frame of the walk once the map window and the stack
    // popup are there; the run ends when it answers true. The run, for what
    // it counted.
    TacEntryRun WalkMap6(Walk& walk, const std::function<bool(GWinMap&, GWinStackPopup&)>& step)
    {
        TacEntryRun run;
        run.map = "MAP6.JQM";
        run.seed = 2;
        run.trace = false;
        run.watchdogS = 60;
        run.eachFrame = [&](GMainWinTactics& screen) {
            auto* map = dynamic_cast<GWinMap*>(screen.FindChild(tacchild::MAP));
            auto* popup = dynamic_cast<GWinStackPopup*>(screen.FindChild(tacchild::STACK_POPUP));
            if (!map || !popup) {
                walk.failure = "the real windows are missing";
                return true;
            }
            return !walk.Frame(screen) || step(*map, *popup);
        };
        RegisterTacticalWindowKinds();
        Run(run);
        return run;
    }
};

TEST_F(MapWindowGolden, MapUnitListAndStackPopup)
{
    Walk walk;
    const TacEntryRun run = WalkMap6(walk, [&](GWinMap& map, GWinStackPopup& popup) {
        switch (walk.stage) {
        case 0: // side 0's command phase, the pointer off the map
            walk.StartInSideZerosCommands(map);
            return false;
        case 1:
            if (walk.Settled(20) && walk.Shoot("tacwin_map6"))
                walk.Next();
            return false;
        case 2:
            map.View().SetZoom(45, true);
            walk.Next();
            return false;
        case 3:
            if (walk.Settled(10) && walk.Shoot("tacwin_map6_zoom45"))
                walk.Next();
            return false;
        case 4:
            map.View().SetZoom(100, true);
            map.OpenUnitList();
            walk.Next();
            return false;
        case 5:
            if (walk.Settled(25) && walk.Shoot("tacwin_unit_list"))
                walk.Next();
            return false;
        case 6:
            map.CloseUnitList();
            walk.Next();
            return false;
        case 7: { // the carrier's hex: the map command thread asks for the popup
            if (!walk.Settled(20))
                return false;
            int x = 0, y = 0;
            map.HexScreenPoint(4, 4, &x, &y);
            PointAt(x, y);
            walk.Next();
            return false;
        }
        case 8:
            if (walk.Settled(3)) {
                HostInjectMouseButton(GetMainWindow(), 1, true, 0, 0);
                walk.Next();
            }
            return false;
        case 9:
            HostInjectMouseButton(GetMainWindow(), 1, false, 0, 0);
            walk.Next();
            return false;
        case 10:
            if (!popup.IsVisible())
                return false;
            if (walk.Settled(25) && walk.Shoot("tacwin_popup_level1"))
                walk.Next();
            return false;
        case 11:
            popup.HandleInput(0x400); // down into the carrier's cargo
            walk.Next();
            return false;
        case 12:
            if (walk.Settled(10) && walk.Shoot("tacwin_popup_level2"))
                walk.Next();
            return false;
        case 13:
            p_pad_inject(0x2, 1); // cancel: up a level
            walk.Next();
            return false;
        case 14:
            if (walk.Settled(4)) {
                p_pad_inject(0x2, 1); // cancel: closed, answered
                walk.Next();
            }
            return false;
        default:
            return !popup.IsVisible() && walk.Settled(10);
        }
    });
    EXPECT_EQ(walk.failure, "");
    EXPECT_EQ(run.unanswered, 0);
    ASSERT_EQ(walk.shot.problems.size(), 5u);
    for (const auto& [golden, problem] : walk.shot.problems)
        EXPECT_EQ(problem, "") << golden;
}

// A busy battle screen: the carrier picked through the stack popup (the
// command strip and its land panel open for it), the cursor on the tank and
// helicopter's hex (the land and selection panels fill), the unit list open
// beside the HQ map. No window may cover another or run off the screen.
TEST_F(MapWindowGolden, ABusyBattleScreenKeepsEveryWindowApart)
{
    Walk walk;
    const TacEntryRun run = WalkMap6(walk, [&](GWinMap& map, GWinStackPopup& popup) {
        switch (walk.stage) {
        case 0:
            walk.StartInSideZerosCommands(map);
            return false;
        case 1: { // the carrier's hex: the popup
            if (!walk.Settled(20))
                return false;
            int x = 0, y = 0;
            map.HexScreenPoint(4, 4, &x, &y);
            PointAt(x, y);
            walk.Next();
            return false;
        }
        case 2:
            if (walk.Settled(3)) {
                HostInjectMouseButton(GetMainWindow(), 1, true, 0, 0);
                walk.Next();
            }
            return false;
        case 3:
            HostInjectMouseButton(GetMainWindow(), 1, false, 0, 0);
            walk.Next();
            return false;
        case 4: // the carrier decided: it is the selected unit
            if (!popup.IsVisible() || !walk.Settled(20))
                return false;
            PointAt(1800, 80);
            p_pad_inject(0x4, 1);
            walk.Next();
            return false;
        case 5: { // the cursor onto the tank and the helicopter
            if (popup.IsVisible() || !walk.Settled(20))
                return false;
            int x = 0, y = 0;
            map.HexScreenPoint(3, 3, &x, &y);
            PointAt(x, y);
            walk.Next();
            return false;
        }
        case 6:
            if (walk.Settled(10)) {
                map.OpenUnitList();
                walk.Next();
            }
            return false;
        case 7:
            if (walk.Settled(30) && walk.Shoot("tacwin_busy_screen"))
                walk.Next();
            return false;
        default:
            map.CloseUnitList();
            return walk.Settled(2);
        }
    });
    EXPECT_EQ(walk.failure, "");
    ASSERT_EQ(walk.shot.problems.size(), 1u);
    for (const auto& [golden, problem] : walk.shot.problems)
        EXPECT_EQ(problem, "") << golden;
}

// A story game: the painted map's six tiles under the hexes, which then show
// only their top tile layer: MAP6's generic painting, and the campaign's
// CAMP1 (map number 901) painted from its own hexes, so each painted hex
// lies under its hexagon.
// Plays `mapName` as a story game and shoots the map in side 0's commands.
void ShootPaintedMap(MapWindowGolden& entry, const char* mapName, const char* golden)
{
    TacEntryRun run;
    run.map = mapName;
    run.seed = 2;
    run.trace = false;
    run.watchdogS = 60;
    run.story = true;
    Walk walk;
    run.eachFrame = [&](GMainWinTactics& screen) {
        auto* map = dynamic_cast<GWinMap*>(screen.FindChild(tacchild::MAP));
        if (!map || !screen.FindChild(tacchild::VISUAL_MAP)) {
            walk.failure = "the map window or the painted map is missing";
            return true;
        }
        if (!walk.Frame(screen))
            return true;
        switch (walk.stage) {
        case 0:
            walk.StartInSideZerosCommands(*map);
            return false;
        case 1:
            if (walk.Settled(20) && walk.Shoot(golden))
                walk.Next();
            return false;
        default:
            return walk.Settled(2);
        }
    };
    RegisterTacticalWindowKinds();
    entry.Run(run);
    EXPECT_EQ(walk.failure, "");
    ASSERT_EQ(walk.shot.problems.size(), 1u);
    for (const auto& [name, problem] : walk.shot.problems)
        EXPECT_EQ(problem, "") << name;
}

TEST_F(MapWindowGolden, PaintedMapUnderTheHexesOfAStoryGame)
{
    ShootPaintedMap(*this, "MAP6.JQM", "tacwin_map6_painted");
}

TEST_F(MapWindowGolden, TheCampaignMapIsPaintedFromItsOwnHexes)
{
    ShootPaintedMap(*this, "CAMP1.JQM", "tacwin_camp1_painted");
}

} // namespace
