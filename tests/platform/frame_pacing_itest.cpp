// Runs the program's real entry with its real draw device on the offscreen video
// driver, with frame pacing on, and counts the frames of the loading screen:
// never more in any second than the system frame rate allows, at 30 and after
// the rate is lowered to 15.
#include "engine/core/data_file.h"
#include "host/d3d9/d3d9.h"
#include "host/dsound/dsound.h"
#include "host/window/host_window.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Clock::time_point> g_pacedFrames; // the start of every frame, seen by the loading watcher
int g_rate = 30;
constexpr size_t kSettled = 2; // frames before the count starts

class PacedRun : public ::testing::TestWithParam<int>
{
protected:
    shelltest::TempProgramDir dir;

    void SetUp() override
    {
        HostWindowUseOpenGL(true);
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        DsSetOutput(DsOutput::Null);
        std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
        ShellSetFramePacing(true);
        g_pacedFrames.clear();
    }
    void TearDown() override
    {
        ShellSetMessageBoxHook(nullptr);
        ResetShellHooks();
    }
};

TEST_P(PacedRun, NoSecondHoldsMoreFramesThanTheRate)
{
    g_rate = GetParam();
    ShellAppHooks app;
    // Loading never ends: the loading screen stays up, as it does while the data loads.
    // The first frames set up the device and may take long on a slow or busy
    // machine: two seconds are counted from the third frame on.
    app.loaderDone = [] {
        g_pacedFrames.push_back(Clock::now());
        if (g_pacedFrames.size() == 1)
            p_set_frame_rate(g_rate); // seen from the next frame on
        if (g_pacedFrames.size() > kSettled && g_pacedFrames.back() - g_pacedFrames[kSettled] >= std::chrono::seconds(2))
            p_request_quit("harness");
        return false;
    };
    RegisterAppHooks(app);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    ASSERT_GT(g_pacedFrames.size(), kSettled + 1);

    // Every window of one second starting at a frame, once settled at the
    // rate asked for.
    size_t most = 0;
    for (size_t i = kSettled; i < g_pacedFrames.size(); ++i) {
        size_t n = 0;
        for (size_t j = i; j < g_pacedFrames.size() && g_pacedFrames[j] - g_pacedFrames[i] < std::chrono::seconds(1); ++j)
            ++n;
        most = std::max(most, n);
    }
    EXPECT_LE(most, static_cast<size_t>(g_rate + 1)) << g_pacedFrames.size() << " frames in 2 s";
}

INSTANTIATE_TEST_SUITE_P(Rates, PacedRun, ::testing::Values(30, 15));

} // namespace
