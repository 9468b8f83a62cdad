// tacrun: runs the program's real entry headless into the tactical screen
// on a scenario map and plays it to its end.
//
//   tacrun MAP [--seed N] [--human SIDE] [--png FILE --at N] [--snapshot FILE]
//              [--timeout S] [--quiet] [--stop-at-state N]
//              [--root DIR] [--story] [--ui-dump F:FILE] [--pad SCRIPT] [--show-fights]
//              [--advance N] [--events] [--corps] [--no-think] [--fights N] [--real-fight]
//
// --real-fight: the program's 3D battle window, shown as the program shows
// it (fights a person's side takes part in, by the battle display choice).
// The computer sides think with the computer player, as in the program
// (their steps then report to the thinking indicator: 1135, 1137 with the
// progress, 1136); --no-think leaves them passive, so that a run depends on
// the screen alone (--think, the default, is still accepted).
// --root: the data root (default: the windowsroot folder next to the
// program's folder). --story: a story game with a new game's corps and the
// demo hangar (two infantry units whose members are below 100 %, the second
// under treatment); its run ends at the story screen ("story screen") as
// others end at the main menu.
// --corps: the corps' funds and each hangar unit in use (slot, key, weapon,
// name kind, members, experience, member index) when the battle starts and
// at the end.
// --ui-dump: at frame F of the running battle, the shown layouts' visible
// objects by name key (text, fill rate, picture) go to FILE. --pad: plays
// the script's input through the real pad path (tac_pad_script.h gives the
// format) and logs the screen's children as they open and close; a pad
// run ends with the script (exit 0 when no request is left open, 3 when a
// wait lasted too long or a request stayed unanswered).
//
// Requests handed to a window are answered when the window closes: such a
// late answer is logged "answer M word W signals N frame F ms T"; a request
// still open at the end is logged "unsignalled M" and fails the run.
//
// Prints each load state of the screen, each message the screen answered
// (number, values, result and how often its event had been signalled when
// the screen returned), each turn and the game result. The data root is the
// windowsroot folder next to the program's folder; saves go to a temporary
// folder that is removed afterwards. Every side taking part is played by
// the computer unless --human names the side a person plays (nobody clicks
// here without --pad: a human side waits until the watchdog stops the run);
// with --pad the map's own human sides stay human unless --human is given.
// --png writes a picture of the screen taken N frames after the battle
// started running; --snapshot writes the screen's resume snapshot (the
// battle's turn, scenario, weather and campaign state) as it stands when the
// battle ends or the run is stopped. --show-fights shows every fight as a 3D
// battle (display mode 1, all fights shown) and prints "fight open" and
// "fight closed signals S" for each. --fights N (with --show-fights) ends the
// run once N fights have closed, logs the screen's children as they open and
// close, and prints "stopped after N fights"; a game that ends sooner ends as
// usual.
//
// Without --pad the tool ends each turn of the --human side at once. --advance N
// advances a shown message N frames after it opened. --events adds a line for each scenario event change
// ("event SLOT OLD NEW CAUSE"), each event step's result ("process R"), each
// event script ("script PATH") and action ("action KIND X1 ... X5"), each
// start request kept and signalled ("kept 1211", "signalled 1211"), and at
// the end "end STATE" and "side S words W1 W2" for each side in play.
//
// Exit 0 when the game ran from its start to the main menu with every
// request answered once; 3 when a request stayed unanswered or nothing
// moved for the watchdog's time (60 s unless --timeout; the line names the
// request left open); 2 for bad arguments; 1 when the program did not run.
#include "ai/computer_player.h"
#include "app/app_link.h"
#include "battle3d/halvek_window.h"
#include "engine/core/data_file.h"
#include "info_windows/info_windows.h"
#include "model/data_access.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "rules/battle/fight_display.h"
#include "harness/rules/tool_map_setup.h"
#include "script/message_window.h"
#include "script/story_window.h"
#include "tacrun_pad.h"
#include "platform/p_pad.h"
#include "tactical_windows/result_window.h"
#include "tactical_windows/scenario_end.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "model/document_event.h"
#include "model/map_file.h"

#include "tool_args.h"
#include "tool_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

constexpr char kToolUsage[] =
    "usage: tacrun MAP [--seed N] [--human SIDE] [--png FILE --at N] [--snapshot FILE] [--timeout S]\n"
    "              [--quiet] [--stop-at-state N] [--root DIR] [--story] [--ui-dump F:FILE] [--pad SCRIPT]\n"
    "              [--show-fights] [--advance N] [--events] [--corps] [--no-think] [--fights N]\n"
    "              [--real-fight]\n"
    "  MAP is a map name of the data root's Map folder (MAP1 or MAP1.JQM); every side is played\n"
    "  by the computer unless --human SIDE (0-7) names the side a person plays (with --pad the\n"
    "  map's own human sides stay human).\n";

int TrUsage()
{
    return ToolUsageError(kToolUsage);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

TacEntryRun* g_fightRun = nullptr;
int g_fightsClosed = 0;

// The 3D battle window, reporting each fight it shows and closes.
class TacrunBattleWindow : public GWinHalvekRF
{
public:
    void StartZezoZovev(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* event) override
    {
        g_fightRun->lines.push_back("fight open");
        event_ = event;
        GWinHalvekRF::StartZezoZovev(record, event);
    }
    void Close(int mode) override
    {
        if (!event_) {
            GWinHalvekRF::Close(mode);
            return;
        }
        // The waiting thread may drop the event once it is signalled: its
        // count is read before, the close's own signal added after.
        const int before = event_->signalCount();
        GWinHalvekRF::Close(mode);
        const int signals = before + (HoldsEvent() ? 0 : 1);
        event_ = nullptr;
        ++g_fightsClosed;
        g_fightRun->lines.push_back("fight closed signals " + std::to_string(signals));
    }

private:
    ov::model::zqCEvent* event_ = nullptr;
};

GWindow* MakeTacrunBattleWindow(int)
{
    return new TacrunBattleWindow();
}

int ShowEveryFight()
{
    return 1;
}

// Advances the script window's message once it has shown for `frames` frames.
struct TrAdvancer
{
    int frames = -1;
    int shownFor = 0;
    std::string text;
    bool press = false;

    void Step(GMainWinTactics& screen)
    {
        auto* script = dynamic_cast<ov::script::GWinScript*>(screen.FindChild(12));
        ov::script::GWinMessage* message = script ? script->Message() : nullptr;
        if (!message)
            return;
        message->SetButtonSource([this] { return press; });
        press = false;
        if (!message->IsShown() || !script->IsVisible()) {
            shownFor = 0;
            return;
        }
        if (message->Text() != text) {
            text = message->Text();
            shownFor = 0;
        }
        if (++shownFor == frames)
            press = true;
    }
};

// Without a pad script nobody clicks: the end of the scenario is confirmed
// as a player would, the banner three times, then the results' leave.
void ConfirmScenarioEnd(GMainWinTactics& screen)
{
    static int tick = 0;
    if (++tick % 5 != 0)
        return;
    if (auto* banner = dynamic_cast<GWinSlgOver*>(screen.FindChild(tacchild::BANNER)); banner && banner->IsVisible()) {
        banner->Decide();
    } else if (auto* results = dynamic_cast<GWinResult*>(screen.FindChild(tacchild::RESULTS));
               results && results->IsVisible()) {
        PadRecord decide{};
        decide.triggered = 0x4;
        results->HandleInput(decide);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2 || argv[1][0] == '-')
        return TrUsage();
    TacEntryRun run;
    bool humanGiven = false;
    std::string snapshotPath;
    TrAdvancer advancer;
    bool showFights = false;
    bool think = true;
    int fightLimit = 0;
    run.map = argv[1];
    if (run.map.find('.') == std::string::npos)
        run.map += ".JQM";
    if (run.map.find('/') != std::string::npos || run.map.find('\\') != std::string::npos)
        return TrUsage(); // a map name, never a path
    TacrunWindowOptions windows;
    for (int i = 2; i < argc; ++i) {
        if (const int taken = ParseTacrunWindowOption(argc, argv, i, run, windows); taken != 0) {
            if (taken < 0)
                return TrUsage();
            continue;
        }
        const std::string a = argv[i];
        long long v = 0;
        const bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 0, INT64_MAX, v)) {
            run.seed = v, ++i;
        } else if (a == "--timeout" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 1, 86400, v)) {
            run.watchdogS = int(v), ++i;
        } else if (a == "--stop-at-state" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 0, 5, v)) {
            run.quitAtLoadState = int(v), ++i;
        } else if (a == "--human" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 0, 7, v)) {
            run.humanSide = int(v), humanGiven = true, ++i;
        } else if (a == "--snapshot" && hasValue) {
            snapshotPath = argv[++i];
            run.takeSnapshot = true;
        } else if (a == "--png" && hasValue) {
            run.pngPath = argv[++i];
        } else if (a == "--at" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 0, 100000, v)) {
            run.pngAt = int(v), ++i;
        } else if (a == "--quiet") {
            run.trace = false;
        } else if (a == "--advance" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 1, 100000, v)) {
            advancer.frames = int(v), ++i;
        } else if (a == "--events") {
            run.events = true;
        } else if (a == "--show-fights") {
            showFights = true;
        } else if (a == "--think" || a == "--no-think") {
            think = a == "--think";
        } else if (a == "--fights" && hasValue && ov::rules::ParseToolInt(argv[i + 1], 1, 100000, v)) {
            fightLimit = int(v), ++i;
        } else {
            std::fprintf(stderr, "tacrun: unknown or incomplete argument %s\n", a.c_str());
            return TrUsage();
        }
    }
    if (showFights && windows.realFight) {
        std::fprintf(stderr, "tacrun: --real-fight and --show-fights exclude each other\n");
        return TrUsage();
    }
    if (fightLimit > 0 && !showFights) {
        std::fprintf(stderr, "tacrun: --fights needs --show-fights\n");
        return TrUsage();
    }
    // Nobody plays here unless a pad script does: the computer takes every side.
    if (!humanGiven && windows.padPath.empty())
        run.humanSide = TacEntryRun::kAllComputer;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    namespace fs = std::filesystem;
    const fs::path self = fs::weakly_canonical(fs::path(argv[0]));
    const fs::path root =
        windows.root.empty() ? self.parent_path().parent_path() / "windowsroot" : fs::absolute(windows.root);
    if (!fs::exists(root / "Map" / run.map)) {
        std::fprintf(stderr, "tacrun: %s not found under %s\n", run.map.c_str(), (root / "Map").c_str());
        return 1;
    }
    {
        // A map the program would refuse is named here, before the program runs.
        const std::string mapPath = (root / "Map" / run.map).string();
        std::vector<uint8_t> mapBytes;
        if (!ToolReadFile("tacrun", mapPath, mapBytes))
            return 1;
        ov::model::MapFile parsed;
        std::string why, imageWhy;
        if (!ov::model::ParseMapFile(mapBytes.data(), mapBytes.size(), ov::model::MapForm::File, parsed, &why) &&
            !ov::model::ParseMapFile(mapBytes.data(), mapBytes.size(), ov::model::MapForm::Image, parsed,
                                     &imageWhy)) {
            std::fprintf(stderr, "tacrun: %s: %s\n", mapPath.c_str(), why.c_str());
            return 1;
        }
    }
    if (!InstallTacrunWindowOptions(run, windows))
        return 2;
    char templ[] = "/tmp/tacrun-XXXXXX";
    if (!mkdtemp(templ)) {
        std::fprintf(stderr, "tacrun: no temporary folder\n");
        return 1;
    }
    const fs::path home = templ;
    // The single-instance lock lives in the runtime folder: one of our own,
    // so that runs may go side by side.
    fs::create_directories(home / "run");
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ShellSetProgramDir(home.string());
    ShellCreateSaveFolder();
    SetDataRoot(root.string().c_str());
    ov::model::SetModelDataRoot(root.string());

    // The human side ends each of its turns as soon as it may; a shown
    // message is advanced after the frames asked for.
    const int human = windows.padPath.empty() ? run.humanSide : -1;
    const bool padGiven = !windows.padPath.empty();
    run.eachFrame = [human, padGiven, fightLimit, &advancer, previous = run.eachFrame](GMainWinTactics& screen) {
        if (fightLimit > 0 && g_fightsClosed >= fightLimit)
            return true; // the fights asked for have been shown
        if (advancer.frames > 0)
            advancer.Step(screen);
        if (human >= 0 && screen.GetCurrentSide() == human)
            screen.RequestTurnEnd();
        if (!padGiven)
            ConfirmScenarioEnd(screen);
        return previous && previous(screen);
    };
    ov::script::RegisterScriptWindowKinds();
    RegisterTacticsWindowKinds();
    RegisterTacticalWindowKinds();
    RegisterCommandMenuKinds();
    RegisterInfoWindowKinds();
    RegisterAppLink();
    if (think)
        ov::ai::RegisterComputerPlayer();
    if (showFights) {
        g_fightRun = &run;
        SetTacticsChildCreator(tacchild::VIEW_3D, MakeTacrunBattleWindow);
        ov::rules::SetFightDisplaySource(ShowEveryFight, true);
        if (fightLimit > 0)
            run.logChildren = true;
    }
    InstallTacticsEntry(&run);
    const int status = WinMain(nullptr, nullptr, nullptr, 1);
    RemoveTacticsEntry();
    std::error_code ec;
    fs::remove_all(home, ec);

    const bool fightsDone = fightLimit > 0 && g_fightsClosed >= fightLimit;
    if (fightsDone)
        run.lines.push_back("stopped after " + std::to_string(g_fightsClosed) + " fights");
    for (const std::string& line : run.lines)
        std::printf("%s\n", line.c_str());
    std::printf("frames %d messages %d turns %d starts %d result %d thread %s\n", run.frames, run.messages,
                run.turns, run.battleStarts, run.result, run.threadEnded ? "ended" : "running");
    bool snapshotWritten = true;
    if (!snapshotPath.empty()) {
        snapshotWritten = !run.snapshot.empty() && WriteWholeFile(snapshotPath, run.snapshot);
        if (!snapshotWritten)
            std::fprintf(stderr, "tacrun: %s: %s\n", snapshotPath.c_str(),
                         run.snapshot.empty() ? "the battle never ran, no snapshot" : "cannot write");
    }
    if (status != 0) {
        std::fprintf(stderr, "tacrun: the program ended with %d\n", status);
        return 1;
    }
    if (run.unanswered > 0 || run.watchdogFired) {
        std::fprintf(stderr, "tacrun: %d requests unanswered\n", run.unanswered);
        for (const std::string& line : run.lines)
            if (line.rfind("watchdog:", 0) == 0)
                std::fprintf(stderr, "tacrun: %s\n", line.c_str()); // names what was left open
        return 3;
    }
    if (!snapshotWritten)
        return 1;
    if (windows.padLoaded && windows.pad.Failed())
        return 3;
    if (run.battleStarts == 0 && run.turns == 0 && run.quitAtLoadState < 0 && !windows.padLoaded &&
        !fightsDone) {
        std::fprintf(stderr, "tacrun: the battle on %s never started (the program refused the map)\n",
                     run.map.c_str());
        return 1;
    }
    const bool complete = run.reachedMenu || run.quitAtLoadState >= 0 || windows.padLoaded || fightsDone;
    return complete ? 0 : 3;
}
