// Runs the program's real entry headless for a few dozen frames on the demo data,
// with recording stand-ins for the draw device, the UI layers, the 3D queues and
// the sound manager, injects input through SDL, saves and reloads the system data,
// and closes the window; then checks what each frame did.
#include "engine/core/data_file.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"
#include "platform/p_savedata.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace {

using shelltest::InjectKey;
using shelltest::InjectMouseButton;

std::vector<std::string> g_log; // every stand-in's calls, "frame N" marking each frame's start
int Frame()
{
    return GetPSystem() ? GetPSystem()->frameCounter + 1 : 0;
}

class HarnessDevice : public ShellDrawDevice
{
public:
    void BeginFrame(uint32_t) override { g_log.push_back("frame " + std::to_string(Frame())); }
    void FlushQueue() override { g_log.push_back("FlushQueue"); }
    void SetRenderMode(int m, int v) override
    {
        if (m == 7 || m == 14)
            g_log.push_back("SetRenderMode " + std::to_string(m) + "," + std::to_string(v));
    }
    void EndScene(int) override { g_log.push_back("EndScene"); }
    void Present() override { g_log.push_back("Present"); }
    void ReleaseDeferredTextures() override { g_log.push_back("ReleaseTextures"); }
    void* CreateRenderTarget(int w, int h, int, int) override
    {
        g_log.push_back("CreateRenderTarget " + std::to_string(w) + "x" + std::to_string(h));
        return nullptr;
    }
    void DrawStrip2D(int, const ShellVertex2D*, int) override { g_log.push_back("Fade"); }
};

class HarnessSound : public ShellSoundManager
{
public:
    void LoadEffects(const char* name) override { g_log.push_back(std::string("LoadEffects ") + name); }
    void Update() override { g_log.push_back("SoundUpdate"); }
};

// What the scenario saw, frame by frame.
struct Seen
{
    int modeAfterFrame1 = 0;
    int startedOnFrame = 0;
    std::vector<int> loaderPolls;
    int firstAppFrame = 0;
    std::map<int, PadRecord> pad;
    std::map<int, int> fadeOpacity, fadeState;
    std::map<int, UINT> lastInput;
    bool secondInstanceRefused = false;
    std::string secondInstanceOutput;
    int saveResult = 0, loadResult = 0;
    bool reloadedEqual = false;
    bool keepRunningDuringSave = false;
    int quitFrame = 0;
    int releaseFrame = 0;
    int lastFrame = 0;
} g_seen;

// The worker of the last save waits here until the scenario lets it go.
std::mutex g_gateLock;
std::condition_variable g_gateCv;
bool g_gateClosed = false, g_gateOpen = false;
void Gate(const char*, const char*)
{
    std::unique_lock<std::mutex> hold(g_gateLock);
    if (!g_gateClosed)
        return;
    g_gateCv.wait(hold, [] { return g_gateOpen; });
}

void FillSystemBlocks(uint8_t seed)
{
    for (int i = 0; i < SYSTEM_SAVE_DATA_SIZE; ++i)
        ShellSystemSaveData()[i] = static_cast<uint8_t>(seed + i * 5);
    for (int i = 0; i < GAME_OPTIONS_SIZE; ++i)
        ShellGameOptions()[i] = static_cast<uint8_t>(seed ^ (i * 3));
}

std::string RunSecondInstance()
{
    std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/ostrevan 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "exit " + std::to_string(status);
}

int g_saveStage = 0;
std::vector<uint8_t> g_savedSystem, g_savedOptions;

// The application's per-frame step: the scenario.
int Scenario()
{
    int f = Frame();
    if (!g_seen.firstAppFrame)
        g_seen.firstAppFrame = f;
    g_seen.pad[f] = *p_pad_get_state(0);
    g_seen.fadeOpacity[f] = CurrentScreenFade().opacity;
    g_seen.fadeState[f] = CurrentScreenFade().state;
    g_seen.lastInput[f] = GetLastInputMessage();
    g_log.push_back("AppStep");

    if (f == 4)
        InjectMouseButton(SDL_BUTTON_LEFT, true);
    if (f == 7)
        InjectMouseButton(SDL_BUTTON_LEFT, false);
    if (f == 10)
        StartScreenFade(3, 20, 0);
    if (f == 12)
        InjectMouseButton(SDL_BUTTON_RIGHT, true);
    if (f == 31)
        InjectMouseButton(SDL_BUTTON_RIGHT, false);
    if (f == 22)
        for (SDL_Keycode k : {SDLK_a, SDLK_b, SDLK_c})
            InjectKey(k, true);
    if (f == 32) {
        std::string out = RunSecondInstance();
        g_seen.secondInstanceOutput = out;
        g_seen.secondInstanceRefused = out.find("二重起動") != std::string::npos;
    }

    // The system save, its reload, then a save that is still being written when the
    // quit comes.
    switch (g_saveStage) {
    case 0:
        if (f == 35) {
            FillSystemBlocks(11);
            g_savedSystem.assign(ShellSystemSaveData(), ShellSystemSaveData() + SYSTEM_SAVE_DATA_SIZE);
            g_savedOptions.assign(ShellGameOptions(), ShellGameOptions() + GAME_OPTIONS_SIZE);
            p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM);
            g_saveStage = 1;
        }
        break;
    case 1:
        if (p_is_keep_running())
            g_seen.keepRunningDuringSave = true;
        if ((g_seen.saveResult = p_savedata_update()) != 0) {
            p_savedata_end();
            FillSystemBlocks(200);
            p_savedata_init_load(SAVE_MODE_STARTUP_LOAD, SAVE_KIND_SYSTEM);
            g_saveStage = 2;
        }
        break;
    case 2:
        if ((g_seen.loadResult = p_savedata_update()) != 0) {
            p_savedata_end();
            g_seen.reloadedEqual =
                std::memcmp(ShellSystemSaveData(), g_savedSystem.data(), g_savedSystem.size()) == 0 &&
                std::memcmp(ShellGameOptions(), g_savedOptions.data(), g_savedOptions.size()) == 0;
            {
                std::lock_guard<std::mutex> hold(g_gateLock);
                g_gateClosed = true;
            }
            p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM);
            g_saveStage = 3;
        }
        break;
    case 3:
        p_savedata_update();
        if (p_is_keep_running() && !g_seen.quitFrame) {
            g_seen.quitFrame = f;
            p_request_quit("harness");
        }
        if (g_seen.quitFrame && f == g_seen.quitFrame + 5) {
            g_seen.releaseFrame = f;
            std::lock_guard<std::mutex> hold(g_gateLock);
            g_gateOpen = true;
            g_gateCv.notify_all();
        }
        break;
    default:
        break;
    }
    g_seen.lastFrame = f;
    // The loop never waits, so the workers' disk time is many frames; only a run
    // that has clearly stalled is cut short.
    if (f > 2000000)
        p_request_quit("harness: too many frames");
    return 0;
}

struct ShellRun : ::testing::Test
{
    shelltest::TempProgramDir dir;
    std::string runtime;
    void SetUp() override
    {
        HostWindowUseOpenGL(false); // recording stand-ins: no GL driver in the process
        ShellSetFramePacing(false); // frames back to back: the test counts frames, not time
        g_log.clear();
        g_seen = Seen{};
        g_saveStage = 0;
        g_gateClosed = g_gateOpen = false;
        // The single-instance lock lives in the runtime folder: a private one, so a
        // game running on this machine does not refuse the test (and the reverse).
        runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        RegisterDrawDeviceFactory([](int, int) -> ShellDrawDevice* { return new HarnessDevice; });
        RegisterSoundManagerFactory([]() -> ShellSoundManager* { return new HarnessSound; });
        ShellGraphicsHooks g;
        g.drawDeferredPrimitives = [](int kind) { g_log.push_back("Deferred " + std::to_string(kind)); };
        RegisterGraphicsHooks(g);
        ShellUiHooks ui;
        ui.createManager = [](ShellUiEventCallback cb) {
            g_log.push_back(cb ? "UiCreate" : "UiCreate null");
        };
        ui.update = [](float step) { g_log.push_back(step == 1.0f ? "UiUpdate" : "UiUpdate ?"); };
        ui.draw = [] { g_log.push_back("UiDraw"); };
        ui.releaseManager = [] { g_log.push_back("UiRelease"); };
        RegisterUiHooks(ui);
        ShellSetMessageBoxHook([](HWND, const char* text, const char* caption, UINT) {
            g_log.push_back(std::string("Box ") + caption + " " + text);
            return 1;
        });
    }
    void TearDown() override
    {
        SetSaveWriteHook(nullptr);
        ShellSetMessageBoxHook(nullptr);
        SetShellDrawDevice(nullptr);
        ResetShellHooks();
    }
    static std::vector<std::string> FrameLog(int frame)
    {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& s : g_log) {
            if (s.rfind("frame ", 0) == 0)
                in = s == "frame " + std::to_string(frame);
            else if (in)
                out.push_back(s);
        }
        return out;
    }
};

TEST_F(ShellRun, FramesInputFadeSavesAndAQuitThatWaitsForTheSave)
{
    ShellAppHooks app;
    app.startGame = [] {
        g_seen.startedOnFrame = Frame();
        return DefaultStartGame();
    };
    app.loaderDone = [] {
        g_seen.loaderPolls.push_back(Frame());
        g_log.push_back("LoaderPoll");
        return Frame() >= 4;
    };
    app.appStep = Scenario;
    RegisterAppHooks(app);
    ShellGraphicsHooks g;
    g.drawDeferredPrimitives = [](int kind) {
        if (Frame() == 1 && kind == 2)
            g_seen.modeAfterFrame1 = GetPSystem()->currentMode;
        g_log.push_back("Deferred " + std::to_string(kind));
    };
    RegisterGraphicsHooks(g);
    SetSaveWriteHook(Gate);

    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);

    // Start-up, then the mode switch: mode 1 adopted on frame 1, the game started on
    // frame 2, the loader polled in slot 10 until it is done, the application's step
    // in slot 31 from the same pass on.
    std::vector<std::string> start(g_log.begin(), g_log.begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"LoadEffects /SOUND/SESET.bnk", "UiCreate",
                                               "CreateRenderTarget 1920x1080", "CreateRenderTarget 1280x720",
                                               "frame 1"}));
    EXPECT_EQ(g_seen.modeAfterFrame1, 1);
    EXPECT_EQ(g_seen.startedOnFrame, 2);
    EXPECT_EQ(g_seen.loaderPolls, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(g_seen.firstAppFrame, 4);

    // One frame, in order.
    EXPECT_EQ(FrameLog(1),
              (std::vector<std::string>{"Deferred 2", "Deferred 0", "FlushQueue", "SetRenderMode 7,0",
                                        "SetRenderMode 14,0", "UiUpdate", "UiDraw", "Deferred 1", "EndScene",
                                        "Present", "ReleaseTextures", "SoundUpdate"}));
    EXPECT_EQ(FrameLog(4).front(), "LoaderPoll");
    EXPECT_EQ(FrameLog(4)[1], "AppStep");
    EXPECT_EQ(FrameLog(12)[1], "Deferred 2");

    // A click held three frames: injected before frame 5, let go before frame 8.
    for (int f = 5; f <= 8; ++f) {
        const PadRecord& p = g_seen.pad[f];
        EXPECT_EQ(p.triggered & PAD_LEFT, f == 5 ? PAD_LEFT : 0u) << "frame " << f;
        EXPECT_EQ(p.held & PAD_LEFT, f <= 7 ? PAD_LEFT : 0u) << "frame " << f;
        EXPECT_EQ(p.mousePressed[0], f == 5 ? 1u : 0u) << "frame " << f;
    }
    EXPECT_EQ(g_seen.pad[5].pointerX, 100); // 1920-wide window: pixels map one to one
    EXPECT_EQ(g_seen.pad[5].pointerY, 50);
    // Repeat of the right button at 30 frames a second: held from frame 13 (seen by
    // the repeat step from 14), pulses on 14, 24, 27, 30.
    std::vector<int> repeats;
    for (int f = 13; f <= 31; ++f)
        if (g_seen.pad[f].repeat & PAD_RIGHT)
            repeats.push_back(f);
    EXPECT_EQ(repeats, (std::vector<int>{14, 24, 27, 30}));

    // The fade started in frame 10, seen by the next frame's step.
    std::vector<int> opacity;
    for (int f = 11; f <= 20; ++f)
        opacity.push_back(g_seen.fadeOpacity[f]);
    EXPECT_EQ(opacity, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    EXPECT_EQ(g_seen.fadeState[20], FADE_OUT_TO_BLACK);
    EXPECT_EQ(g_seen.fadeState[21], FADE_OUT_DONE);
    EXPECT_EQ(FrameLog(11).back(), "SoundUpdate");
    EXPECT_NE(std::find(FrameLog(11).begin(), FrameLog(11).end(), "Fade"), FrameLog(11).end());

    // Three key presses arrive together and are pumped one message a frame.
    EXPECT_EQ(g_seen.lastInput[23], WM_KEYDOWN);
    EXPECT_EQ(g_seen.lastInput[24], WM_KEYDOWN);
    EXPECT_EQ(g_seen.lastInput[25], WM_KEYDOWN);
    EXPECT_EQ(g_seen.lastInput[26], 0u);
    EXPECT_EQ(g_seen.lastInput[13], WM_RBUTTONDOWN);

    EXPECT_TRUE(g_seen.secondInstanceRefused) << g_seen.secondInstanceOutput;

    EXPECT_EQ(g_seen.saveResult, SAVE_RESULT_DONE);
    EXPECT_TRUE(g_seen.keepRunningDuringSave);
    EXPECT_EQ(g_seen.loadResult, 1);
    EXPECT_TRUE(g_seen.reloadedEqual);
    EXPECT_EQ(std::filesystem::file_size(dir.Save("SYSTEM.SAV")), 9312u);

    // The quit came while the last save was held before its rename: the loop ran on
    // until the worker was let go, then ended by itself.
    ASSERT_GT(g_seen.quitFrame, 0) << "last frame " << g_seen.lastFrame << " stage " << g_saveStage;
    EXPECT_GE(g_seen.lastFrame, g_seen.releaseFrame);
    EXPECT_LT(g_seen.lastFrame, 2000000);
    EXPECT_EQ(g_log.back(), "UiRelease");
}

int g_closeAt = 0;
TEST_F(ShellRun, ClosingTheWindowAsksAndEndsTheProgram)
{
    ShellAppHooks app;
    app.appStep = [] {
        if (Frame() == g_closeAt)
            shelltest::InjectWindowEvent(SDL_WINDOWEVENT_CLOSE);
        if (Frame() > 100)
            p_request_quit("harness: the close did not end the program");
        return 0;
    };
    RegisterAppHooks(app);
    g_closeAt = 5;
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Box 終了確認 ゲームを終了しますか？"), g_log.end());
    // The close is pumped and accepted in frame 6, which is the last.
    EXPECT_EQ(GetPSystem()->frameCounter, 6);
    EXPECT_FALSE(std::filesystem::exists(dir.Save("SCREENSIZE.DAT"))); // no choice made headless

    // Escape closes it the same way.
    g_log.clear();
    app.appStep = [] {
        if (Frame() == 3)
            InjectKey(SDLK_ESCAPE, true);
        if (Frame() > 100)
            p_request_quit("harness: Escape did not end the program");
        return 0;
    };
    RegisterAppHooks(app);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_LT(GetPSystem()->frameCounter, 10);
}

} // namespace

namespace {

TEST_F(ShellRun, WindowSizeFileIsWrittenOnlyWhenTheChoiceChanges)
{
    ShellAppHooks app;
    app.appStep = [] { return p_request_quit("harness"), 0; };
    RegisterAppHooks(app);
    SetWindowSizeChooser([](const bool*, int) { return 5; });
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    auto file = dir.Save("SCREENSIZE.DAT");
    EXPECT_EQ(shelltest::ReadAll(file),
              (std::vector<uint8_t>{0x20, 0x03, 0x00, 0x00, 0xC2, 0x01, 0x00, 0x00}));

    // The same choice again: the file is left as it is.
    auto old = std::filesystem::last_write_time(file) - std::chrono::hours(1);
    std::filesystem::last_write_time(file, old);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(std::filesystem::last_write_time(file), old);
    SetWindowSizeChooser(nullptr);
}

} // namespace
