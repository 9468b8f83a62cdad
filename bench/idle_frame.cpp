// CPU cost of the idle loading screen: runs the program's real entry with its
// real draw device (offscreen video driver unless a display is set) on the demo
// data, lets the loading screen settle, then measures process CPU time over wall
// time for a few seconds, once with frame pacing and once without. Prints the
// share of one core, frames per second and CPU per frame of each run; the
// paced run's CPU per frame against the unpaced one shows what pacing costs.
//
//   bench/bench_idle_frame [seconds]
#include "engine/core/data_file.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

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
};

// Runs the entry; a watcher thread measures from `settle` seconds on for
// `seconds` seconds and then asks the loop to end.
Figures Measure(bool pacing, double settle, double seconds)
{
    ShellSetFramePacing(pacing);
    Figures f;
    std::thread watcher([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        PSystem* sys = GetPSystem();
        const int frames0 = sys ? sys->frameCounter : 0;
        const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const int frames1 = sys ? sys->frameCounter : 0;
        const double cpu = CpuSeconds() - cpu0, wall = WallSeconds() - wall0;
        f.cpuShare = cpu / wall;
        f.fps = (frames1 - frames0) / wall;
        f.cpuMsPerFrame = frames1 > frames0 ? 1000.0 * cpu / (frames1 - frames0) : 0.0;
        p_request_quit("bench");
    });
    WinMain(nullptr, nullptr, nullptr, 1);
    watcher.join();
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

    // The first run in the process also pays for loading the data and warming
    // the driver: it is the unpaced one, and each run settles before it measures.
    const Figures unpaced = Measure(false, 2.0, seconds);
    const Figures paced = Measure(true, 2.0, seconds);
    std::printf("idle loading screen, %.1f s each:\n", seconds);
    std::printf("  paced:   %5.1f%% of one core, %6.1f frames/s, %.3f ms CPU per frame\n",
                100 * paced.cpuShare, paced.fps, paced.cpuMsPerFrame);
    std::printf("  unpaced: %5.1f%% of one core, %6.1f frames/s, %.3f ms CPU per frame\n",
                100 * unpaced.cpuShare, unpaced.fps, unpaced.cpuMsPerFrame);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
