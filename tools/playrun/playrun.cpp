// playrun: runs the program's real entry headless and unpaced, from the
// title on, and plays a script against its screens: the player's input
// (pad bits, clicks, footer buttons, messages advanced, choices answered),
// waits for what the screens do, a corps fixture, pictures and prints.
//
//   playrun [--root DIR] [--shots DIR] SCRIPT
//
// What the screens do is printed as it happens, one line each: "screen
// KIND" when the screen changes; "window KIND ID" when a window made by kind
// shows under the screen (or under one of its windows); "notice 8 CODE" for
// each notice of the home base to the story; "enter REASON VALUE" each time
// the home base is entered (the reason it was given, 0 0 for none); "sound
// N" and "voice NAME" for each effect and voice played; "message 1196" and
// "message 1211" each time the battle screen handles the 3D battle request
// or the turn thread's start request; "achievement N" for each achievement
// the game reports, in order. The script's print steps add theirs.
//
// Exit 0 when the whole script ran; 1 when a step failed (an until not met
// within 1,800 frames or the number a `limit` step set, not counting those
// in which the screen waits for a worker of its own, a footer button not
// offered, …: stderr names the line) or the program ended first; 2 for bad
// arguments or an unreadable script. The data root is the windowsroot
// folder next to the program's folder unless --root names one; saves go to
// a temporary folder that is removed afterwards.
#include "play_script.h"

#include "ai/computer_player.h"
#include "app/app_link.h"
#include "battle3d/halvek_window.h"
#include "engine/core/data_file.h"
#include "home/home_screen.h"
#include "host/d3d9/d3d9.h"
#include "info_windows/info_windows.h"
#include "model/data_access.h"
#include "model/document_lock.h"
#include "model/game_messages.h"
#include "platform/frame_hooks.h"
#include "platform/p_achievement.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"
#include "platform/winmain.h"
#include "harness/rules/tool_map_setup.h"
#include "script/story_window.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "tactics/screen/tactics_screen.h"

#include "tool_args.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::app;
using namespace ov::battle3d;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::host;
using namespace ov::tactics;

namespace {

constexpr char kToolUsage[] =
    "usage: playrun [--root DIR] [--shots DIR] SCRIPT\n"
    "  runs the program from its title, headless and unpaced, and plays SCRIPT: one step a line\n"
    "  ('#' starts a comment):\n";

PlayRun g_run;
int (*g_previousStep)() = nullptr;
bool g_quitAsked = false;

int PlayAppStep()
{
    const int r = g_previousStep ? g_previousStep() : 0;
    if (g_quitAsked)
        return r;
    {
        // The watch reads the screens' windows and the steps drive them and
        // change the document, which the map command thread and the turn
        // thread change under the document lock: the frame of the script
        // holds it as the screens' own frame does. The previous step set the
        // wait pump, so the main thread answers the other threads' sends while
        // it waits for the lock; no step waits on another thread.
        ov::model::DocumentHold hold;
        g_run.Frame();
    }
    if (g_run.Failed() || g_run.Finished()) {
        g_quitAsked = true;
        p_request_quit(g_run.Failed() ? "playrun: a step failed" : "playrun: the script is done");
    }
    return r;
}

// The sounds and voices the screens play, as lines.
class PlaySoundRecorder : public ShellSoundManager
{
public:
    void PlayEffect(int, int effect, int, int, int) override { g_run.Print("sound " + std::to_string(effect)); }
    void PlayVoice(const char* name, int) override { g_run.Print(std::string("voice ") + (name ? name : "")); }
};

ShellSoundManager* MakeSoundRecorder()
{
    return new PlaySoundRecorder;
}

// The battle screen's 3D battle and start requests, and the random table
// of a battle started after `seed N`.
class PlayBattleWatch : public TacScreenObserver
{
public:
    void OnBattleStart(ov::model::KVORDocument& doc) override
    {
        if (g_run.battleSeed >= 0)
            ov::rules::FillRulesRandom(doc, uint64_t(g_run.battleSeed));
    }
    void OnMessageDone(uint32_t message, uintptr_t, intptr_t, int, int) override
    {
        if (message == ov::REQ_BATTLE_3D || message == ov::REQ_SYNC)
            g_run.Print("message " + std::to_string(message));
    }
} g_battleWatch;

void PrintAchievement(int number)
{
    g_run.Print("achievement " + std::to_string(number));
}

bool TypeCorpsName(const std::string&, std::string* typed)
{
    *typed = "Kestrel";
    return true;
}

int PrHelp()
{
    std::string usage = kToolUsage;
    for (const PlayVerb& v : PlayVerbs())
        usage += std::string("    ") + v.usage + "\n";
    return ToolShowHelp(usage.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return PrHelp();
    std::string rootArg, shots, scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--root" || a == "--shots") && i + 1 < argc) {
            (a == "--root" ? rootArg : shots) = argv[++i];
        } else if (a.rfind("--", 0) != 0 && scriptPath.empty()) {
            scriptPath = a;
        } else {
            std::fprintf(stderr, "playrun: unknown or incomplete argument %s\n", a.c_str());
            return ToolUsageError(kToolUsage);
        }
    }
    if (scriptPath.empty())
        return ToolUsageError(kToolUsage);
    // Every frame is drawn: an unpaced frame that rests would take well under
    // a millisecond, and the screens that show themselves for a time (the
    // turn-start banner, the fades) count milliseconds, not frames, so a
    // script's frame counts would no longer cover them.
    HostD3DSetResting(false);
    std::string error;
    if (!g_run.Load(scriptPath, &error)) {
        std::fprintf(stderr, "playrun: %s\n", error.c_str());
        return 2;
    }
    namespace fs = std::filesystem;
    if (!shots.empty()) {
        std::error_code ec;
        fs::create_directories(shots, ec);
        if (!fs::is_directory(shots)) {
            std::fprintf(stderr, "playrun: cannot make the folder %s\n", shots.c_str());
            return 2;
        }
        g_run.SetShotsDir(shots);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path self = fs::weakly_canonical(fs::path(argv[0]));
    const fs::path root = rootArg.empty() ? self.parent_path().parent_path() / "windowsroot" : fs::absolute(rootArg);
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "playrun: no data root at %s\n", root.c_str());
        return 1;
    }
    char templ[] = "/tmp/playrun-XXXXXX";
    if (!mkdtemp(templ)) {
        std::fprintf(stderr, "playrun: no temporary folder\n");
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
    ShellSetFramePacing(false);
    SetNameEntryProvider(TypeCorpsName);
    RegisterSoundManagerFactory(MakeSoundRecorder);

    // The program's own windows, as its entry registers them.
    ov::script::RegisterScriptWindowKinds();
    ov::home::RegisterHomeWindowKinds();
    RegisterTacticsWindowKinds();
    RegisterTacticalWindowKinds();
    RegisterCommandMenuKinds();
    RegisterInfoWindowKinds();
    RegisterAppLink();
    RegisterBattleView();
    ov::ai::RegisterComputerPlayer();
    ShellAppHooks hooks = AppHooks();
    g_previousStep = hooks.appStep;
    hooks.appStep = PlayAppStep;
    RegisterAppHooks(hooks);
    SetTacScreenObserver(&g_battleWatch);
    SetAchievementWatch(PrintAchievement);

    const int status = WinMain(nullptr, nullptr, nullptr, 1);
    SetAchievementWatch(nullptr);
    SetTacScreenObserver(nullptr);
    std::error_code ec;
    fs::remove_all(home, ec);
    if (status != 0) {
        std::fprintf(stderr, "playrun: the program ended with %d\n", status);
        return 1;
    }
    if (g_run.Failed())
        return 1;
    if (!g_run.Finished()) {
        const PlayStep* s = g_run.Current();
        std::fprintf(stderr, "playrun: the program ended before line %d (%s)\n", s ? s->line : 0,
                     s ? s->text.c_str() : "");
        return 1;
    }
    return 0;
}
