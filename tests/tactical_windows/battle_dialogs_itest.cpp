// The battle screen's dialogs on the real screen: MAP6 from the program's
// entry with the real turn-start banner, which holds the turn thread's 1208
// until it has gone, 1.5 s or more after it opened.
#include "tactical_windows/battle_dialog_kinds.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/tac_pad_script.h"

#include "tactics/tac_entry_fixture.h"

#include <fstream>
#include <string>

namespace {

struct BattleDialogEntry : tacentry::TacEntry
{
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
        RegisterBattleDialogKinds();
        return Run(run);
    }
    // The "ms" of the first log line that starts with the prefix, -1 none.
    static long long MsOf(const TacEntryRun& run, const std::string& prefix)
    {
        for (const std::string& l : run.lines)
            if (l.rfind(prefix, 0) == 0)
                if (const size_t at = l.find(" ms "); at != std::string::npos)
                    return std::stoll(l.substr(at + 4));
        return -1;
    }
    static int Count(const TacEntryRun& run, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& l : run.lines)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(BattleDialogEntry, TheTurnStartBannerAnswers1208OnceAfterItsDisplayTime)
{
    TacEntryRun run;
    PadScript pad;
    const int status = RunScript("wait answer 1208\nframes 5\nquit\n", run, pad);
    std::string log;
    for (const std::string& l : run.lines)
        log += l + "\n";
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(Count(run, "answer 1208 word 0 signals 1"), 1) << log;
    const long long opened = MsOf(run, "open 14 "), answered = MsOf(run, "answer 1208 ");
    ASSERT_GE(opened, 0) << log;
    ASSERT_GE(answered, 0) << log;
    EXPECT_GE(answered - opened, 1500) << log;
}

} // namespace
