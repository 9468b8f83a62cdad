// A pad script played on MAP6 from the program's real entry, with the real
// windows over the map and the screen's children logged as they open and
// close; what the run logged, counted by line prefix or timed by its "ms".
#pragma once

#include "model/game_messages.h"
#include "tactical_windows/tactical_windows.h"
#include "harness/tactics/tac_pad_script.h"

#include "tactics/tac_entry_fixture.h"

#include <fstream>
#include <functional>
#include <string>

namespace tacentry {

struct PadEntry : TacEntry
{
    ov::tactics::TacEntryRun run;
    ov::tactics::PadScript pad;
    std::string log; // every line of the run, for failure messages

    // Plays the script; the program's exit status. `eachFrame` runs before
    // the script's step of every frame.
    int Play(const std::string& script, const std::function<void(ov::tactics::GMainWinTactics&)>& eachFrame = nullptr)
    {
        const std::string path = (dir.path / "pad.txt").string();
        std::ofstream(path) << script;
        std::string error;
        EXPECT_TRUE(pad.Load(path, &error)) << error;
        run.map = "MAP6.JQM";
        run.seed = 1;
        run.logChildren = true;
        run.eachFrame = [this, eachFrame](ov::tactics::GMainWinTactics& screen) {
            if (eachFrame)
                eachFrame(screen);
            return pad.Frame(screen);
        };
        ov::tactical_windows::RegisterTacticalWindowKinds();
        const int status = Run(run);
        for (const std::string& l : run.lines)
            log += l + "\n";
        return status;
    }
    // A message number as the log and the scripts write it.
    static std::string N(uint32_t message) { return std::to_string(message); }
    // Lines that start with the prefix.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& l : run.lines)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Lines that start with the prefix before the first announcement that
    // an action is over. A window the action's end hides and shows again
    // (the forecast's result) can do both within one frame on a slow
    // machine, where the frame's look at the children finds it open
    // throughout: count what opened before the end, and let the script
    // wait for the window after it.
    int CountBeforeTheActionEnds(const std::string& prefix) const
    {
        const std::string over = "message " + N(ov::MSG_ACTION_OVER) + " ";
        int n = 0;
        for (const std::string& l : run.lines) {
            if (l.rfind(over, 0) == 0)
                break;
            n += l.rfind(prefix, 0) == 0;
        }
        return n;
    }
    // The "ms" of the first line that starts with the prefix, -1 none.
    long long MsOf(const std::string& prefix) const
    {
        for (const std::string& l : run.lines)
            if (l.rfind(prefix, 0) == 0)
                if (const size_t at = l.find(" ms "); at != std::string::npos)
                    return std::stoll(l.substr(at + 4));
        return -1;
    }
};

} // namespace tacentry
