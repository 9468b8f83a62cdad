// Program entry and frame loop.
#include "platform/winmain.h"

#include "engine/core/p_mem.h"
#include "host/base/log.h"
#include "host/kernel/kernel.h"
#include "host/window/dialogs.h"
#include "host/window/win32_window.h"
#include "platform/data_root_check.h"
#include "platform/frame_hooks.h"
#include "platform/frame_pacer.h"
#include "platform/main_window.h"
#include "platform/p_achievement.h"
#include "platform/p_capture.h"
#include "platform/p_fade.h"
#include "platform/p_gl_calls.h"
#include "platform/p_pad.h"
#include "platform/p_savedata_status.h"
#include "platform/p_sound_front.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

using namespace ov::system;
using namespace ov::core;
using namespace ov::host;

namespace ov::platform {

namespace {

std::atomic<bool> g_pacing{true};
bool g_heapReport = false;
HINSTANCE g_instance = nullptr;
HICON g_icon = nullptr;
bool g_pspInitialised = false;
ShellDrawDevice g_nullDevice;
ShellDrawDevice* g_device = &g_nullDevice;
bool g_deviceOwned = false; // made by the registered factory
WindowSize g_windowSize = {1920, 1080};

constexpr const char* kNoDisplayText =
    "The game's window could not be made ready for drawing (no OpenGL 3.3 context).\n"
    "Check that a graphics driver with OpenGL 3.3 is installed and that enough memory is free.";

void UiSoundCue(int event, int value)
{
    p_ui_sound_cue(event, value);
}

void RunFrame(PSystem* sys)
{
    p_set_ortho_projection();
    p_pad_update();
    p_update_mode();

    PadRecord* pad = p_pad_get_state(0);
    ShellLock(ShellLockId::MemSema);
    if ((pad->triggered & PAD_DEBUG_A) && (pad->triggered & PAD_DEBUG_B))
        g_heapReport = true;
    if (g_heapReport) {
        p_mem_debug_hook();
        g_heapReport = false;
    }
    ShellUnlock(ShellLockId::MemSema);

    ClearFrameInputLatches();
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // WM_QUIT asks the loop to end, which it does once no save is being written.
        // WM_CLOSE ends it only when the close was accepted (the window is gone).
        if (msg.message == WM_QUIT || msg.message == WM_DESTROY ||
            (msg.message == WM_CLOSE && !GetMainWindow()))
            p_request_quit("window closed");
    }

    ShellDrawDevice* device = GetShellDrawDevice();
    device->BeginFrame(0);
    ShellLock(ShellLockId::Update);
    sys->RunFrameCallbacks();
    ShellDrawDeferredPrimitives(2);
    ShellDrawDeferredPrimitives(0);
    device->FlushQueue();
    device->SetRenderMode(7, 0);
    device->SetRenderMode(14, 0);
    if (UiHooks().update)
        UiHooks().update(1.0f);
    if (UiHooks().draw)
        UiHooks().draw();
    ShellDrawDeferredPrimitives(1);
    DrawScreenFade();
    ShellUnlock(ShellLockId::Update);
    device->EndScene(0);
    device->Present();
    device->ReleaseDeferredTextures();
    p_sound_update();
    p_end_frame();
    p_savedata_poll();
    sys->frameCounter += 1;
    sys->oddFrame ^= 1;
}

} // namespace

ShellDrawDevice* GetShellDrawDevice()
{
    return g_device;
}

void SetShellDrawDevice(ShellDrawDevice* device)
{
    if (g_device != &g_nullDevice && g_device != device && g_deviceOwned)
        delete g_device;
    g_device = device ? device : &g_nullDevice;
    g_deviceOwned = false;
}

void ShellSetFramePacing(bool on)
{
    g_pacing = on;
}
bool ShellFramePacing()
{
    return g_pacing;
}

bool p_psp_init()
{
    SetShellDrawDevice(nullptr); // a device of an earlier run in this process (tests)
    if (ShellDrawDeviceFactory factory = DrawDeviceFactoryForInit()) {
        ShellDrawDevice* made = factory(g_windowSize.width, g_windowSize.height);
        if (!made)
            return false; // the reason is logged where it failed
        g_device = made;
        g_deviceOwned = true;
    }
    // The device makes the main window; without a device of its own the shell does.
    if (!GetMainWindow())
        CreateMainWindow(g_instance, g_windowSize.width, g_windowSize.height);
    g_device->StubH();
    p_sound_init();
    g_pspInitialised = true;
    p_pad_reset();
    if (UiHooks().createManager)
        UiHooks().createManager(UiSoundCue);
    if (UiHooks().createMessageTextList)
        UiHooks().createMessageTextList();
    p_gl_viewport(0, 0, 1920, 1080);
    p_gl_scissor(0, 0, 1920, 1080);
    p_gl_clear_color(0.f, 0.f, 0.f, 1.f);
    p_gl_enable(0x0B71);
    return true;
}

void p_psp_exit()
{
    ov::Log(ov::LogLevel::Debug, "platform", "p_psp_exit()---Start");
    if (g_pspInitialised) {
        g_pspInitialised = false;
        if (UiHooks().clearMessageTextList)
            UiHooks().clearMessageTextList();
        if (UiHooks().releaseManager)
            UiHooks().releaseManager();
        p_sound_shutdown();
    }
    ov::Log(ov::LogLevel::Debug, "platform", "p_psp_exit()---End");
    std::fflush(stdout);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ShellDebugOut("*** MAIN THREAD ID = %d", static_cast<int>(GetCurrentThreadId()));
    g_instance = instance;
    g_icon = LoadIconA(instance, "VORKEL_ICON");
    SetMainWindowIcon(g_icon);
    p_reset_quit();
    SetShellDrawDevice(nullptr); // an earlier run's device goes before its window
    HostWindowReset();
    ResetMainWindow();

    RegisterDefaultDrawLink();
    RegisterDefaultSoundLink();
    RegisterDefaultUiLink();
    RegisterDefaultMovieDrawLink();
    ShellInstallDisplayMessageBox();
    if (!ShellAcquireInstanceLock(INSTANCE_LOCK_NAME)) {
        ShellMessageBox(nullptr, "既に起動しています", "二重起動", HOST_MB_OK);
        return 0;
    }
    // Without its data the program has nothing to show: say so once and end,
    // rather than report every missing file under an empty loading screen.
    std::string missingData;
    if (!ShellCheckDataRoot(&missingData)) {
        ShellMessageBox(nullptr, missingData.c_str(), "Ostrevan", HOST_MB_OK | MB_ICONERROR);
        ShellReleaseInstanceLock();
        return EXIT_CODE_NO_DATA;
    }

    if (!ShellCreateSaveFolder())
        OV_LOG_ERROR("platform",
                     "the save folder %s cannot be created or written: settings and games will not be saved",
                     ShellSaveFolder().c_str());
    WindowSize stored = ReadWindowSize();
    WindowSize chosen = stored;
    ShowWindowSizeDialog(instance, stored, &chosen);
    if (chosen.width != stored.width || chosen.height != stored.height)
        WriteWindowSize(chosen.width, chosen.height);
    g_windowSize = chosen;
    ShellSetWindowSize(chosen.width, chosen.height);

    ShellClearDeferredPrimitives();
    ShellRegisterPack("PK/P000.DAT");
    ShellRegisterPack("PK/P001.DAT");

    CreateAchievementControl();
    PSystem* sys = new PSystem();
    delete GetPSystem(); // an earlier run's object (tests run the entry more than once)
    SetPSystem(sys);
    sys->frameRate = 30;
    sys->currentMode = -1;
    sys->requestedMode = 1;
    sys->switchPhase = 0;

    // Without a draw device (no OpenGL 3.3 context: no driver, or too little
    // memory for it) the program would run on with nothing on screen: say so
    // once and end, as without data.
    if (!p_psp_init()) {
        ShellMessageBox(nullptr, kNoDisplayText, "Ostrevan", HOST_MB_OK | MB_ICONERROR);
        ShellReleaseInstanceLock();
        DeleteAchievementControl();
        return EXIT_CODE_NO_DISPLAY;
    }
    p_set_frame_rate(30);
    InitScreenFade();
    GetShellDrawDevice()->CreateRenderTarget(1920, 1080, 1, 1);
    GetShellDrawDevice()->CreateRenderTarget(1280, 720, 1, 1);
    p_pad_set_merge(0);
    ShellMessageInit();

    // Each pass lasts one slot of the system frame rate, whatever the display's
    // refresh: everything counted in frames (pad repeat, fades, animations) runs
    // at its speed, and an idle screen does not spin.
    ShellFramePacer pacer;
    pacer.Start();
    for (;;) {
        RunFrame(sys);
        if (p_is_quit_requested() && !p_is_keep_running())
            break;
        pacer.WaitFrame(g_pacing ? sys->frameRate : 0);
    }

    if (AppHooks().shutdownGame)
        AppHooks().shutdownGame();
    p_psp_exit();
    ShellReleaseInstanceLock();
    DeleteAchievementControl();
    return 0;
}

}  // namespace ov::platform
