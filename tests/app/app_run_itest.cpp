// Runs the program's real entry headless with the application linked in, on
// the demo data: the start-up loader runs, mode 0 is entered once loading has
// ended, AGMain's frame runs every frame with the pad in the UI's input state,
// a message posted by a worker thread is handled on the main thread, and test
// screens' push, finished and switch requests change modes until the quit.
#include "app/app_link.h"
#include "app/app_log.h"
#include "app/main_window_base.h"
#include "app/mode_control.h"
#include "app/win_app.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/ui/ui_input.h"
#include "model/startup_loader.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_pad.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "system/p_message.h"

#include "app_fixture.h"
#include "platform/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::host;

namespace {

// Runs the real entry point to its end and checks what happened along the way. Three probe
// windows, registered as kinds 1, 2 and 3, act as the opening, save and menu screens. Each drives
// the run by counting its own frames and writes what it sees into g_seen. The opening screen
// pushes the save screen, which finishes after two frames; the opening screen then resumes and
// switches to the menu, which asks to quit. The test makes its checks on g_seen and the captured
// log once WinMain has returned.
constexpr uint32_t WORKER_MESSAGE = 0x8123;

int Frame()
{
    return GetPSystem() ? GetPSystem()->frameCounter : -1;
}

// Kept at file scope because the window factories and the worker lambda capture nothing, and the
// checks run after WinMain has returned. SetUp replaces it with a fresh value.
struct Seen
{
    std::vector<std::string> log;
    std::vector<int> openingFrames;
    bool loadedAtFirstFrame = false;
    int padMismatches = 0, pressesSeen = 0;
    std::thread::id mainThread, handledOn;
    int workerMessages = 0;
    std::vector<int> resumedKinds;
    int saveFrames = 0;
    // Zero means the menu has not run yet, so this also guards the single quit request.
    int menuFrame = 0;
} g_seen;

// The opening screen of the test: checks each frame, then asks for the save
// screen, and on its return for the main menu.
class OpeningProbe : public GMainWindowBase
{
public:
    OpeningProbe(int w, int h) : GMainWindowBase(w, h) {}
    void FrameWork(uint32_t time) override
    {
        GMainWindowBase::FrameWork(time);
        const int f = Frame();
        if (g_seen.openingFrames.empty()) {
            g_seen.loadedAtFirstFrame = ov::model::IsGameDataLoaded();
            g_seen.mainThread = std::this_thread::get_id();
        }
        g_seen.openingFrames.push_back(f);
        const PadRecord* pad = p_pad_get_state(0);
        const UIInputState& ui = GetUIInputState();
        // Both sides are read in the same frame, so a UI state that lags the pad by one frame
        // counts as a mismatch when the input changes.
        if (ui.pressed != pad->triggered || ui.held != pad->held ||
            ui.mousePress[0] != static_cast<int>(pad->mousePressed[0]))
            ++g_seen.padMismatches;
        g_seen.pressesSeen += ui.mousePress[0];
        // The count includes this frame and goes on growing after the resume, so each step keyed
        // to an exact number runs once. The button goes down in frame 2 and up in frame 4; one
        // press in total shows that a held button is not counted again.
        const size_t n = g_seen.openingFrames.size();
        if (n == 2)
            shelltest::InjectMouseButton(SDL_BUTTON_LEFT, true);
        if (n == 4)
            shelltest::InjectMouseButton(SDL_BUTTON_LEFT, false);
        // The join stops the main thread until the post has returned, so posting must not wait for
        // the message to be handled there.
        if (n == 3)
            std::thread([] { p_post_message(GetAppWindow(), WORKER_MESSAGE, 5, 6); }).join();
        if (n == 8)
            RequestPush(3);
        // The flag keeps this to one request even if further frames run before the mode changes.
        if (resumed_ && !switched_) {
            switched_ = true;
            RequestSwitch(2);
        }
    }
    int OnMessage(int, uint32_t message, uintptr_t first, intptr_t second) override
    {
        // Both parameters must arrive intact for the message to count.
        if (message == WORKER_MESSAGE && first == 5 && second == 6) {
            ++g_seen.workerMessages;
            g_seen.handledOn = std::this_thread::get_id();
        }
        return 0;
    }
    void OnResume() override
    {
        g_seen.resumedKinds.push_back(GetWindowKind());
        // The first call is not a return from another screen. Only the second, after the save
        // screen, sets the flag that leads to the switch.
        resumed_ = g_seen.resumedKinds.size() > 1;
    }

private:
    bool resumed_ = false, switched_ = false;
};

class SaveProbe : public GMainWindowBase
{
public:
    SaveProbe(int w, int h) : GMainWindowBase(w, h) {}
    void FrameWork(uint32_t) override
    {
        // The test expects exactly 2 at the end, so a frame run after Finish would show as 3.
        if (++g_seen.saveFrames == 2)
            Finish();
    }
};

class MenuProbe : public GMainWindowBase
{
public:
    MenuProbe(int w, int h) : GMainWindowBase(w, h) {}
    void FrameWork(uint32_t) override
    {
        if (!g_seen.menuFrame) {
            g_seen.menuFrame = Frame();
            p_request_quit("test: main menu reached");
        }
    }
};

struct AppRun : ::testing::Test
{
    shelltest::TempProgramDir dir;
    apptest::CountingBackend backend;
    void SetUp() override
    {
        HostWindowUseOpenGL(false);
        ShellSetFramePacing(false); // counted frames, not timed ones
        g_seen = Seen{};
        const std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        RegisterDrawDeviceFactory(
            [](int, int) -> ShellDrawDevice* { return new shelltest::RecordingDevice; });
        RegisterSoundManagerFactory([]() -> ShellSoundManager* { return new ShellSoundManager; });
        ShellUiHooks ui; // no layers: the UI's own frame is not under test here
        ui.createManager = [](ShellUiEventCallback) {};
        ui.update = [](float) {};
        ui.draw = [] {};
        RegisterUiHooks(ui);
        // Answers every box at once with 1, so that none can hold up a run that nobody is
        // watching.
        ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
        SetAppLogSink([](const std::string& line) { g_seen.log.push_back(line); });
        SetAppDrawBackend(&backend);
        // The kind is the mode number plus one here: mode 0 opens kind 1, RequestSwitch(2) leads
        // to mode 1, and RequestPush(3) leads to mode 2.
        GWindowMaker::Register(
            1, [](int, int w, int h, int, int) -> GWindow* { return new OpeningProbe(w, h); });
        GWindowMaker::Register(2,
                               [](int, int w, int h, int, int) -> GWindow* { return new MenuProbe(w, h); });
        GWindowMaker::Register(3,
                               [](int, int w, int h, int, int) -> GWindow* { return new SaveProbe(w, h); });
    }
    void TearDown() override
    {
        GWindowMaker::ResetRegistrations();
        // The backend is a member of this fixture, so its pointer must be withdrawn before the
        // fixture is destroyed.
        SetAppDrawBackend(nullptr);
        SetAppLogSink(nullptr);
        ShellSetMessageBoxHook(nullptr);
        SetShellDrawDevice(nullptr);
        ResetShellHooks();
        ShellSetFramePacing(true);
    }
};

TEST_F(AppRun, LoadingThenModeZeroThenTheScreensRequestsUntilTheQuit)
{
    RegisterAppLink();
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(GetAGMain(), nullptr) << "deleted at exit";

    const auto count = [](const std::string& line) {
        return std::count(g_seen.log.begin(), g_seen.log.end(), line);
    };
    EXPECT_EQ(count("mode -1 -> 0 (window kind 1)"), 1);
    EXPECT_TRUE(g_seen.loadedAtFirstFrame);
    // Must stop the test on failure, because the loop below indexes the first eight frames.
    ASSERT_GE(g_seen.openingFrames.size(), 8u);
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(g_seen.openingFrames[i], g_seen.openingFrames[i - 1] + 1)
            << "one application frame a frame";
    EXPECT_EQ(g_seen.padMismatches, 0);
    EXPECT_EQ(g_seen.pressesSeen, 1) << "the click reached the UI's input state once";
    EXPECT_EQ(g_seen.workerMessages, 1);
    // The worker posted the message, so equal thread ids show that it was handed over and not
    // handled in place.
    EXPECT_EQ(g_seen.handledOn, g_seen.mainThread);

    EXPECT_EQ(count("mode 0 -> 2 (window kind 3)"), 1);
    EXPECT_EQ(count("mode 2 -> 0 (window kind 1)"), 1);
    EXPECT_EQ(count("mode 0 -> 1 (window kind 2)"), 1);
    EXPECT_EQ(g_seen.resumedKinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(g_seen.saveFrames, 2);
    EXPECT_GT(g_seen.menuFrame, 0);
    EXPECT_GT(backend.scenes, 10) << "every application frame draws a scene";
}

} // namespace
