// The map window and the stack popup on the real screen: MAP6 from the
// program's entry, input played through the real pad path.
#include "tactical_windows/map_window.h"
#include "tactical_windows/stack_popup.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/tac_pad_script.h"

#include "tactics/tac_entry_fixture.h"

#include <algorithm>
#include <fstream>

namespace {

struct MapWindowEntry : tacentry::TacEntry
{
    // Runs MAP6 with the script; the run's log lines.
    int RunScript(const std::string& script, TacEntryRun& run, PadScript& pad)
    {
        const std::string path = (dir.path / "pad.txt").string();
        std::ofstream(path) << script;
        std::string error;
        EXPECT_TRUE(pad.Load(path, &error)) << error;
        run.map = "MAP6.JQM";
        run.seed = 1;
        run.logChildren = true;
        run.eachFrame = [&pad](GMainWinTactics& screen) { return pad.Frame(screen); };
        RegisterTacticalWindowKinds();
        return Run(run);
    }
    static int Count(const TacEntryRun& run, const std::string& prefix)
    {
        return int(std::count_if(run.lines.begin(), run.lines.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(MapWindowEntry, TheTransportsHexAsksTheStackPopupAndCancelAnswersOnce)
{
    TacEntryRun run;
    PadScript pad;
    const int status = RunScript("wait phase 0 5\n"
                                 "hex 4 4\n"
                                 "frames 5\n"
                                 "click left\n"
                                 "wait open 5\n"
                                 "frames 3\n"
                                 "click right\n"
                                 "wait answer 1187\n"
                                 "frames 5\n"
                                 "quit\n",
                                 run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count(run, "answer 1187 word 8 signals 1"), 1) << log;
    EXPECT_GE(Count(run, "open 5 "), 1) << log;
    EXPECT_GE(Count(run, "closed 5 "), 1) << log;
}

TEST_F(MapWindowEntry, ALoadedTroopDecidedAtTheSecondLevelAnswersItsWord)
{
    TacEntryRun run;
    PadScript pad;
    const int status = RunScript("wait phase 0 5\n"
                                 "hex 4 4\n"
                                 "frames 5\n"
                                 "click left\n"
                                 "wait open 5\n"
                                 "move 5 5\n" // off the popup: its rows follow the pointer
                                 "frames 3\n"
                                 "pad 1024\n" // right: into the carrier's cargo
                                 "frames 3\n"
                                 "row 1\n"
                                 "wait answer 1187\n"
                                 "frames 5\n"
                                 "quit\n",
                                 run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // The carrier's second passenger: troop 4 of side 0.
    EXPECT_EQ(Count(run, "answer 1187 word " + std::to_string(4 * 65536) + " signals 1"), 1) << log;
}

TEST_F(MapWindowEntry, CancelBelowTheTopAscendsAndAtTheTopAnswersEightOnce)
{
    TacEntryRun run;
    PadScript pad;
    const int status = RunScript("wait phase 0 5\n"
                                 "hex 4 4\n"
                                 "frames 5\n"
                                 "click left\n"
                                 "wait open 5\n"
                                 "move 5 5\n" // off the popup: its rows follow the pointer
                                 "frames 3\n"
                                 "pad 1024\n"
                                 "frames 3\n"
                                 "click right\n" // up a level: still open
                                 "frames 5\n"
                                 "wait open 5\n"
                                 "click right\n"
                                 "wait answer 1187\n"
                                 "frames 5\n"
                                 "quit\n",
                                 run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count(run, "answer 1187 "), 1) << log;
    EXPECT_EQ(Count(run, "answer 1187 word 8 signals 1"), 1) << log;
    EXPECT_EQ(Count(run, "closed 5 "), 1) << log;
}

TEST_F(MapWindowEntry, RightClicksOnTheMapAskForTheMenuOnce)
{
    TacEntryRun run;
    PadScript pad;
    const int status = RunScript("wait phase 0 5\n"
                                 "hex 6 6\n"
                                 "wheel 1\n"
                                 "frames 3\n"
                                 "click right\n"
                                 "frames 3\n"
                                 "click right\n"
                                 "frames 10\n"
                                 "quit\n",
                                 run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(Count(run, "open 59 "), 1) << log;
}

TEST_F(MapWindowEntry, ARequestLeftOpenAtTheEndIsUnsignalled)
{
    TacEntryRun run;
    PadScript pad;
    RunScript("wait phase 0 5\n"
              "hex 4 4\n"
              "frames 5\n"
              "click left\n"
              "wait open 5\n"
              "quit\n",
              run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(run.unanswered, 1) << log;
    EXPECT_EQ(Count(run, "unsignalled 1187"), 1) << log;
}

} // namespace
