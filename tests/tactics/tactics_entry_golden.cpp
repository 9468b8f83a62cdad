// Golden pictures of the tactical screen from the program's real entry, with
// the clock of the map's animations pinned and the rules' random numbers
// seeded: the entry into side 0's first command phase; a unit that has moved
// one hex of its route, with the move marks of the map command thread; the
// unit after the confirmed move.
#include "tactics/tac_entry_fixture.h"
#include "tactics/tac_entry_shot.h"

#include "model/map_images.h"
#include "platform/p_capture.h"
#include "tactics/static_objects.h"
#include "tactics/tac_shared.h"
#include "tactics/tactical_map.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace ov::platform;
using namespace ov::tactics;

namespace {

using tacentry::MoveStep;
using tacentry::TacEntry;

using tacentry::HoldPiecesStill;
using tacentry::Shot;

struct TacEntryGolden : TacEntry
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
    TacEntryRun NewRun()
    {
        TacEntryRun run;
        run.map = "MAP2.JQM";
        run.seed = 3;
        run.trace = false;
        run.watchdogS = 30;
        return run;
    }
};

TEST_F(TacEntryGolden, AHumanMoveStepByStep)
{
    TacEntryRun run = NewRun();
    tacentry::HumanMove move;
    move.settleFrames = 20;
    Shot shot;
    move.atStep = [&](MoveStep step) {
        switch (step) {
        case MoveStep::Idle:
            return shot.Take("tactics_entry");
        case MoveStep::Routed:
            return shot.Take("tactics_move_route");
        case MoveStep::Arrived:
            return shot.Take("tactics_move_done");
        }
        return true;
    };
    run.eachFrame = [&](GMainWinTactics& screen) {
        HoldPiecesStill(screen);
        return move.Frame(screen);
    };
    Run(run);
    EXPECT_TRUE(move.finished) << move.failure << " " << move.last;
    ASSERT_EQ(shot.problems.size(), 3u);
    for (const auto& [golden, problem] : shot.problems)
        EXPECT_EQ(problem, "") << golden;
}

// The same entry by night: the terrain and the object pictures of the night
// set, the pieces with their shadows and digits as by day.
TEST_F(TacEntryGolden, TheEntryByNight)
{
    TacEntryRun run = NewRun();
    ov::model::SetTerrainClockSource([](ov::model::TerrainClock& c) {
        c.time = 3;
        c.timeStep = 3;
        return true;
    });
    run.atRunning = [](GMainWinTactics& screen) {
        // Night falls before the first picture: the objects take the night
        // set's pictures as the map window places them again.
        const int day = ov::model::GetGameDocument()->map().mapHeader().GetDayLength();
        SetObjectClock(day > 0 ? day : 1, day);
        if (TacticalMapScene* scene = screen.Scene())
            scene->objects.RelocateAll();
    };
    tacentry::HumanMove move;
    move.settleFrames = 20;
    Shot shot;
    bool taken = false;
    move.atStep = [&](MoveStep) { return taken = shot.Take("tactics_night"); };
    run.eachFrame = [&](GMainWinTactics& screen) {
        HoldPiecesStill(screen);
        move.Frame(screen);
        return taken;
    };
    Run(run);
    ov::model::SetTerrainClockSource(nullptr);
    SetObjectClock(0, 1);
    ASSERT_EQ(shot.problems.size(), 1u) << move.failure << " " << move.last;
    EXPECT_EQ(shot.problems["tactics_night"], "");
}

} // namespace
