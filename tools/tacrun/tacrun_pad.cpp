// tacrun's options for the windows over the map.
#include "tacrun_pad.h"

#include "battle3d/halvek_window.h"
#include "harness/rules/tool_map_setup.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"

#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/game_document.h"

#include <cstdio>
#include <cstdlib>

using namespace ov::battle3d;
using namespace ov::tactics;

namespace {

// The corps' funds and each hangar unit in use, as log lines.
void LogCorps(const char* when)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc) {
        TacEntryLog(std::string("corps ") + when + " none");
        return;
    }
    const ov::model::MyCorpsInfo_t& c = doc->corps().getCorpsInfo();
    TacEntryLog(std::string("corps ") + when + " funds " + std::to_string(c.funds) + " units " +
                std::to_string(c.CountUnits()));
    for (int n = 0; n < ov::model::kCorpsUnitCapacity; ++n) {
        const ov::model::CorpsUnitRecord* u = c.GetHangarUnit(n);
        // The number logged is the slot index, so free slots leave gaps: with slots 0 and 3 in use
        // the log shows unit 0 and unit 3.
        if (!u || !u->inUse)
            continue;
        TacEntryLog("unit " + std::to_string(n) + " key " + std::to_string(u->key) + " weapon " +
                    std::to_string(u->weaponNo) + " kind " + std::to_string(u->nameKind) + " members " +
                    std::to_string(u->CountMembers()) + " experience " + std::to_string(u->experience) +
                    " member " + std::to_string(u->GetCharacterIndex()));
    }
}

} // namespace

// Flags leave i where it is; an option with a value moves i onto that value, so the caller's own
// loop step then passes it.
int ParseTacrunWindowOption(int argc, char** argv, int& i, TacEntryRun& run, TacrunWindowOptions& o)
{
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--story") {
        run.story = true;
        run.demoHangar = true;
        return 1;
    }
    if (a == "--corps") {
        o.corps = true;
        return 1;
    }
    if (a == "--real-fight") {
        o.realFight = true;
        return 1;
    }
    if (a != "--root" && a != "--pad" && a != "--ui-dump")
        return 0;
    if (!hasValue)
        return -1;
    const std::string v = argv[++i];
    if (a == "--root") {
        o.root = v;
        return 1;
    }
    if (a == "--pad") {
        o.padPath = v;
        return 1;
    }
    // Splits at the first colon, so the path may hold colons itself: "30:a:b" gives frame 30 and
    // path "a:b". "30:" is malformed because no path follows.
    const size_t colon = v.find(':');
    long long frame = 0;
    if (colon == std::string::npos || colon + 1 >= v.size() ||
        !ov::rules::ParseToolInt(v.substr(0, colon).c_str(), 0, 1000000, frame))
        return -1;
    o.dumpFrame = int(frame);
    o.dumpPath = v.substr(colon + 1);
    return 1;
}

bool InstallTacrunWindowOptions(TacEntryRun& run, TacrunWindowOptions& o)
{
    if (o.realFight)
        RegisterBattleView(); // as the program does: fights a person takes part in show in 3D

    if (o.corps) {
        auto running = run.atRunning;
        run.atRunning = [running](GMainWinTactics& screen) {
            if (running)
                running(screen);
            LogCorps("start");
        };
        run.atEnd = [] { LogCorps("end"); };
    }
    if (!o.padPath.empty()) {
        std::string error;
        if (!o.pad.Load(o.padPath, &error)) {
            std::fprintf(stderr, "tacrun: %s\n", error.c_str());
            return false;
        }
        o.padLoaded = true;
        run.logChildren = true;
    }
    // dumpFrame is -1 unless --ui-dump set it, so with no script either there is nothing to hook
    // into the frames.
    if (!o.padLoaded && o.dumpFrame < 0)
        return true;
    auto previous = run.eachFrame;
    // Held through a shared pointer so that copies of the hook count together, and so the
    // non-mutable lambda can change it.
    auto runningFrames = std::make_shared<int>(0);
    run.eachFrame = [&o, previous, runningFrames](GMainWinTactics& screen) {
        bool end = previous && previous(screen);
        // Counts this hook's calls from 0, so --ui-dump 0:FILE writes on the first one. The dump
        // comes before the script's step and shows the screen as it was before that step.
        if (o.dumpFrame >= 0 && *runningFrames == o.dumpFrame) {
            if (WriteUiDump(o.dumpPath))
                TacEntryLog("dump " + o.dumpPath + " frame " + std::to_string(TacEntryFrame()));
            else
                std::fprintf(stderr, "tacrun: cannot write %s\n", o.dumpPath.c_str());
        }
        ++*runningFrames;
        // The script can only add a request to end; it never cancels one made by the previous
        // hook.
        if (o.padLoaded && o.pad.Frame(screen))
            end = true;
        return end;
    };
    return true;
}
