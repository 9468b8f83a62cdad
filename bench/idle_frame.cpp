// CPU cost of an idle screen: runs the program's real entry with its real
// draw device (offscreen video driver unless a display is set) on the demo
// data, waits for the screen, lets it settle, then measures process CPU time
// over wall time for a few seconds. Prints the share of one core, frames per
// second and CPU per frame.
// - loading: the loading screen, once without frame pacing and once with it;
//   the paced run's CPU per frame against the unpaced one shows what pacing
//   costs.
// - title: the title screen with its prompt, paced, once with frames that
//   rest (the device draws nothing for a frame equal to the shown one) and
//   once drawing every frame.
// - tactical: the tactical screen on MAP3 (or the map named after it, e.g.
//   TRAIN1, the 16x12 training map) in the command phase of its human side
//   (nobody gives orders, so the screen waits), paced, resting and then
//   drawing every frame, each in a run of its own from the program's start.
//   The screen counts as idle once the phase's turn-start banner has faded
//   out and closed. The troops still waiting for orders then bob (a sprite
//   moves a pixel on every fourth frame for foot troops, every eighth for
//   vehicles, all troops on the same frames) and the zones shown blink once
//   a second: only the frames in which one of these changes are drawn, and
//   only around what changed.
//
//   bench/bench_idle_frame [seconds] [loading|title|tactical [MAP]]
#include "ai/computer_player.h"
#include "app/app_link.h"
#include "app/main_screens.h"
#include "app/mode_control.h"
#include "engine/core/data_file.h"
#include "host/d3d9/d3d9.h"
#include "info_windows/info_windows.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "script/story_window.h"
#include "tactical_windows/start_menu.h"
#include "tactical_windows/tactical_windows.h"
#include "harness/tactics/tactics_entry.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::app;
using namespace ov::info_windows;
using namespace ov::core;
using namespace ov::tactical_windows;
using namespace ov::host;
using namespace ov::tactics;

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures
{
    double cpuShare = 0, fps = 0, cpuMsPerFrame = 0;
    double restedShare = 0; // of the frames measured, those that rested
    double partShare = 0;   // and those drawn only where they differed from the shown one
};

// Set on the first frame the screen to measure is up.
std::atomic<bool> g_ready{false};
int (*g_appStep)() = nullptr;

int TitleStep()
{
    const int r = g_appStep ? g_appStep() : 0;
    AModeControl* c = GetModeControl();
    auto* mode = c ? dynamic_cast<GMode*>(c->GetCurrentMode()) : nullptr;
    auto* menu = mode ? dynamic_cast<GMainWinMainMenu*>(mode->GetScreen()) : nullptr;
    if (menu && menu->GetState() == 7)
        g_ready = true;
    return r;
}

// Runs the entry; a watcher thread waits for the screen, measures from
// `settle` seconds on for `seconds` seconds and then asks the loop to end.
Figures Measure(bool pacing, double settle, double seconds)
{
    ShellSetFramePacing(pacing);
    Figures f;
    std::thread watcher([&] {
        for (int i = 0; i < 12000 && !g_ready; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!g_ready) {
            std::fprintf(stderr, "bench_idle_frame: the screen never came\n");
            p_request_quit("bench");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        PSystem* sys = GetPSystem();
        const int frames0 = sys ? sys->frameCounter : 0;
        const uint64_t rested0 = HostD3DRestedFrameCount();
        const uint64_t part0 = HostD3DPartFrameCount();
        const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const int frames1 = sys ? sys->frameCounter : 0;
        const double cpu = CpuSeconds() - cpu0, wall = WallSeconds() - wall0;
        f.cpuShare = cpu / wall;
        f.fps = (frames1 - frames0) / wall;
        f.cpuMsPerFrame = frames1 > frames0 ? 1000.0 * cpu / (frames1 - frames0) : 0.0;
        f.restedShare =
            frames1 > frames0 ? double(HostD3DRestedFrameCount() - rested0) / (frames1 - frames0) : 0.0;
        f.partShare = frames1 > frames0 ? double(HostD3DPartFrameCount() - part0) / (frames1 - frames0) : 0.0;
        p_request_quit("bench");
    });
    WinMain(nullptr, nullptr, nullptr, 1);
    watcher.join();
    return f;
}

void Print(const char* name, const Figures& f)
{
    std::printf("  %s: %5.1f%% of one core, %6.1f frames/s, %.3f ms CPU per frame, %.0f%% of frames rested, "
                "%.0f%% drawn in part\n",
                name, 100 * f.cpuShare, f.fps, f.cpuMsPerFrame, 100 * f.restedShare, 100 * f.partShare);
}

// The tactical screen: the entry runs MAP3 with one human side, every other
// side played by the computer player; the screen is ready once the human
// side's command phase has come (its orders are never given).
constexpr int TACTICAL_HUMAN_SIDE = 0;

Figures MeasureTactical(const std::string& map, bool resting, double seconds)
{
    g_ready = false;
    HostD3DSetResting(resting);
    TacEntryRun run;
    run.map = map + ".JQM";
    run.seed = 1;
    run.trace = false;
    run.humanSide = TACTICAL_HUMAN_SIDE;
    run.watchdogS = 86400; // the human side's orders never come
    // Idle from the frame the phase's turn-start banner is gone: it opens a
    // few frames into the phase, fades in, stays and fades out over the map.
    static bool bannerSeen;
    bannerSeen = false;
    run.eachFrame = [](GMainWinTactics& screen) {
        if (screen.GetCurrentSide() != TACTICAL_HUMAN_SIDE)
            return false;
        AWindow* banner = screen.FindChild(tacchild::TURN_START);
        const bool shown = banner && banner->IsVisible();
        bannerSeen = bannerSeen || shown;
        if (bannerSeen && !shown)
            g_ready = true;
        return false;
    };
    InstallTacticsEntry(&run);
    const Figures f = Measure(true, 2.0, seconds);
    RemoveTacticsEntry();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A private program folder and runtime folder: saves and the single-instance
    // lock of a game running on this machine are left alone.
    char templ[] = "/tmp/ostrevan-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(templ);
    std::filesystem::create_directories(dir / "run");
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ShellSetProgramDir(dir.string());
    SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());

    const std::string screen = argc > 2 ? argv[2] : "loading";
    if (screen == "tactical") {
        ov::script::RegisterScriptWindowKinds();
        RegisterTacticsWindowKinds();
        RegisterTacticalWindowKinds();
        RegisterCommandMenuKinds();
        RegisterInfoWindowKinds();
        RegisterAppLink();
        ov::ai::RegisterComputerPlayer();
        const std::string map = argc > 3 ? argv[3] : "MAP3";
        if (!std::filesystem::exists(std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/Map/" + map + ".JQM")) {
            std::fprintf(stderr, "bench_idle_frame: no map %s in the demo data\n", map.c_str());
            return 2;
        }
        const Figures rests = MeasureTactical(map, true, seconds);
        const Figures drawn = MeasureTactical(map, false, seconds);
        std::printf("idle tactical screen (%s, the human side's command phase), %.1f s each, paced:\n", map.c_str(),
                    seconds);
        Print("resting", rests);
        Print("drawing every frame", drawn);
    } else if (screen == "title") {
        RegisterAppLink();
        ShellAppHooks hooks = AppHooks();
        g_appStep = hooks.appStep;
        hooks.appStep = TitleStep;
        RegisterAppHooks(hooks);
        const Figures rests = Measure(true, 2.0, seconds);
        g_ready = false;
        HostD3DSetResting(false);
        const Figures drawn = Measure(true, 2.0, seconds);
        std::printf("idle title screen, %.1f s each, paced:\n", seconds);
        Print("resting", rests);
        Print("drawing every frame", drawn);
    } else {
        // The first run in the process also pays for loading the data and
        // warming the driver: it is the unpaced one, and each run settles
        // before it measures.
        g_ready = true;
        const Figures unpaced = Measure(false, 2.0, seconds);
        const Figures paced = Measure(true, 2.0, seconds);
        std::printf("idle loading screen, %.1f s each:\n", seconds);
        Print("paced", paced);
        Print("unpaced", unpaced);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
