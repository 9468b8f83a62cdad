// The application object (see win_app.h).
#include "app/win_app.h"

#include "app/document_link.h"
#include "app/file_io.h"
#include "app/gdraw.h"
#include "app/main_window_base.h"
#include "app/mode_control.h"
#include "app/standin_main_window.h"
#include "app/standin_sound.h"
#include "engine/ui/ui_input.h"
#include "host/kernel/kernel.h"
#include "platform/p_pad.h"
#include "platform/p_stubs.h"
#include "system/p_message.h"

#include <atomic>
#include <cstring>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;

namespace ov::app {

namespace {

// The window procedure and the free functions below have no object to work on, so they find the
// application here.
std::atomic<AWinApp*> g_app{nullptr};

LRESULT AppWindowProc(int window, UINT message, WPARAM first, LPARAM second)
{
    AWinApp* app = g_app.load();
    return app ? app->WindowProc(window, message, first, second) : 0;
}

// A heap copy, since the destructor releases the title with delete[].
char* CopyTitle(const char* text)
{
    char* t = new char[std::strlen(text) + 1];
    std::strcpy(t, text);
    return t;
}

} // namespace

AWinApp* GetCurrentApp()
{
    return g_app.load();
}

int GetAppWindow()
{
    AWinApp* app = g_app.load();
    return app ? app->GetWindow() : 0;
}

AWinApp::AWinApp() : title_(CopyTitle("AppBase"))
{
    // The latest application constructed becomes the current one, even before a derived
    // constructor has run.
    g_app.store(this);
}

AWinApp::~AWinApp()
{
    // The timer is tied to the window, so it is stopped while the window still exists.
    if (window_)
        p_kill_timer(reinterpret_cast<void*>(static_cast<intptr_t>(window_)), 11);
    if (window_)
        p_destroy_window(window_);
    window_ = 0;
    AWinApp* self = this;
    // Clears the pointer only if it still names this object, so a newer application stays
    // registered. The exchange overwrites its first argument on failure, hence the local copy.
    g_app.compare_exchange_strong(self, nullptr);
    delete[] title_;
}

bool AWinApp::CreateAppWindow(int, int, int, uint32_t, int, int)
{
    // The size, position and style are not used, and the answer is true whatever handle comes
    // back; that is why other code tests window_ itself.
    window_ = p_create_window(AppWindowProc);
    return true;
}

// Draws one frame, then empties the message queue. A quit message ends the loop at once and its
// first parameter becomes the answer.
int AWinApp::RunFrame()
{
    OnFrame(GetTickCount());
    PMessage m;
    while (p_peek_message(&m, window_, 0, 0, PM_REMOVE)) {
        if (m.message == APP_WM_QUIT)
            return static_cast<int>(m.first);
        p_translate_message(&m);
        p_dispatch_message(&m);
    }
    return 0;
}

// Also answers while ~AWinApp runs, because the derived part of the object is gone by then.
intptr_t AWinApp::WindowProc(int, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

AGMain::AGMain(GDrawBackend* drawBackend) : backend_(drawBackend)
{
    width_ = 480;
    height_ = 272;
}

AGMain::~AGMain()
{
    // Done here and not in the base destructor, so the drawing object goes while the window still
    // exists.
    ExitInstance();
}

bool AGMain::InitInstance(int a, int b, int c)
{
    const GameOptions* options = GetGameOptions();
    if (options->windowMode == 1) {
        windowed_ = 1;
        CreateAppWindow(a, b, c, APP_WS_OVERLAPPEDWINDOW, options->winPosX, options->winPosY);
    } else {
        windowed_ = 0;
        CreateAppWindow(a, b, c, APP_WS_POPUP, 0, 0);
    }
    AIniFile ini("Kerno.ini");
    ini.SetSection("System");
    // The fallback is 1, so software emulation is on without an entry; a value other than 1 turns
    // it off.
    softEmu_ = ini.GetInt("SoftEmu", 1) == 1;

    draw_ = new GDraw(window_, backend_);
    draw_->Setup(480, 272, 16, windowed_, softEmu_);
    sound_ = new GSound();
    modes_ = new AModeControl();
    // Published before the modes are built and the first is entered, so that code they run can
    // already reach both.
    SetGDraw(draw_);
    SetModeControl(modes_);
    for (int i = 0; i < APP_MODE_COUNT; ++i)
        modes_->RegisterMode(i, new GMode(i + 1));
    modes_->ChangeMode(0);
    // Until this is set UpdateFrame does nothing, so no frame runs on a half-built object.
    initialised_ = 1;
    if (window_)
        p_set_timer(reinterpret_cast<void*>(static_cast<intptr_t>(window_)), 11, 1000, nullptr);
    return true;
}

bool AGMain::OnFrame(uint32_t time)
{
    if (!HasGameDocument())
        return true;
    // AfterFrame follows only a frame whose scene was opened and closed successfully.
    if (UpdateFrame(time))
        AfterFrame(time);
    return true;
}

bool AGMain::UpdateFrame(uint32_t time)
{
    if (!initialised_)
        return false;
    // Without a pad record the UI keeps the input of the frame before.
    if (const PadRecord* pad = p_pad_get_state(0))
        SetUIInputState(pad->triggered, pad->held, pad->repeat, static_cast<int>(pad->mousePressed[0]),
                        static_cast<int>(pad->mousePressed[1]), static_cast<int>(pad->mousePressed[2]),
                        static_cast<int>(pad->mousePressed[3]), static_cast<int>(pad->mousePressed[4]),
                        pad->wheel, static_cast<int>(pad->mouseDown[0]));
    const uint32_t period = static_cast<uint32_t>(framePeriod_);
    if (modes_)
        modes_->Update(time, frameCorrection_ > period ? 0 : period - frameCorrection_);
    if (!draw_ || !draw_->BeginScene())
        return false;
    bool result = false;
    // With drawing switched off the scene is still opened and closed, and the answer comes from
    // EndScene.
    if (drawEnabled_ && modes_) {
        modes_->Draw(time);
        result = true;
    }
    (void)result;
    return draw_->EndScene();
}

void AGMain::DrawSecondPass(uint32_t time)
{
    if (!secondPass_ || !draw_ || !draw_->BeginScene())
        return;
    if (drawEnabled_ && modes_)
        modes_->DrawSecondPass(time);
    draw_->EndScene();
}

intptr_t AGMain::WindowProc(int window, uint32_t message, uintptr_t first, intptr_t second)
{
    // The engine's window is asked first; a non-zero answer ends the routing and 0 passes the
    // message on to the modes.
    if (KVORMainWindow* engine = GetAppMainWin())
        if (intptr_t answer = engine->routeMessage(window, message, first, second))
            return answer;
    return modes_ ? modes_->OnMessage(window, message, first, second) : 0;
}

void AGMain::ExitInstance()
{
    if (draw_) {
        // The global pointer is dropped before the delete, and only if it is this object's, so it
        // never points at freed memory.
        if (GetGDraw() == draw_)
            SetGDraw(nullptr);
        delete draw_;
        draw_ = nullptr;
    }
    delete sound_;
    sound_ = nullptr;
    if (modes_) {
        if (ov::app::GetModeControl() == modes_)
            SetModeControl(nullptr);
        delete modes_;
        modes_ = nullptr;
    }
    // With the pointers nulled and this flag cleared, a second call, such as the destructor's
    // after an explicit one, skips the wait.
    if (initialised_) {
        p_sleep(500);
        initialised_ = 0;
    }
    DeleteGameSingletons();
}

}  // namespace ov::app
