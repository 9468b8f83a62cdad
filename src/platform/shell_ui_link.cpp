// Links the frame loop to the UI layer manager: the manager is made at start-up,
// its 20 layers are updated and drawn each frame after the 3D queues, and it
// reads the main window's mouse records. The start of the game shows the loading
// layout on layer 8 until the start-up loading is done. Tests that register
// their own UI hooks first keep theirs.
#include "platform/frame_hooks.h"

#include "engine/core/name_hash.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/log.h"
#include "platform/main_window.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"

#include <cstdio>

using namespace ov::ui;
using namespace ov::core;

namespace ov::platform {

namespace {

constexpr int LOADING_LAYER = 8;
constexpr const char* LOADING_LAYOUT = "UI/600_LOADING.MNU";

UIPlayer* g_loading = nullptr;
// The application's own start and finishing step, run after the layout is shown
// and after it goes.
int (*g_appStart)() = nullptr;
void (*g_appFinish)() = nullptr;

void ShowLoadingLayout()
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    if (!mgr || g_loading)
        return;
    void* data = nullptr;
    long size = PSystem::LoadFileEx(LOADING_LAYOUT, &data);
    if (size <= 0 || !data) {
        ov::Log(ov::LogLevel::Error, "ui", "loading layout %s could not be read", LOADING_LAYOUT);
        return;
    }
    g_loading =
        mgr->CreatePlayer(static_cast<const uint8_t*>(data), static_cast<size_t>(size), LOADING_LAYER);
    ShellFree(data);
    if (!g_loading)
        return;
    // The push prompt waits until loading is done: hide it with its children.
    if (UIBaseObject* push = g_loading->FindObject(CalcNameHash("LOAD_CNT_PUSH")))
        SetUITreeVisible(push, false, true);
    // Open animation, then shown and taking input, and running.
    g_loading->SetAnimState(0);
    g_loading->SetShown(true);
    g_loading->SetInputBlocked(false);
    g_loading->Resume();
}

void DropLoadingLayout()
{
    if (g_loading)
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->DeletePlayer(g_loading);
    g_loading = nullptr;
}

int StartGameWithLoadingLayout()
{
    ShowLoadingLayout();
    return g_appStart ? g_appStart() : DefaultStartGame();
}

void FinishAfterLoading()
{
    DropLoadingLayout();
    if (g_appFinish)
        g_appFinish();
}

bool MouseMessage(uint32_t message)
{
    return IsMouseMessage(static_cast<UINT>(message));
}

uint32_t MousePosition()
{
    return static_cast<uint32_t>(GetPointerPosition());
}

// The cursor now, in the main window's client area (x low, y high 16 bits).
uint32_t CursorPosition()
{
    POINT pt{0, 0};
    if (!GetCursorPos(&pt))
        return MousePosition();
    ScreenToClient(GetMainWindow(), &pt);
    return (static_cast<uint32_t>(pt.x) & 0xFFFFu) | (static_cast<uint32_t>(pt.y) << 16);
}

// The manager and the fonts its text objects draw with (their textures
// belong to this run's draw device, so they go with the manager).
void CreateManager(UIFrameEventCallback callback)
{
    UIFrameCreateManager(callback);
    ReleaseUIFonts(); // an earlier run's, when its manager was not released
    RegisterUIFonts();
}

void ReleaseManager()
{
    g_loading = nullptr; // goes with the manager
    UIFrameReleaseManager();
    ReleaseUIFonts();
}

} // namespace

void RegisterDefaultUiLink()
{
    if (!UiHooks().update && !UiHooks().draw) {
        ShellUiHooks hooks = UiHooks();
        hooks.createManager = CreateManager;
        hooks.update = UIFrameUpdate;
        hooks.draw = UIFrameDraw;
        hooks.releaseManager = ReleaseManager;
        RegisterUiHooks(hooks);
        UIMouseSource source;
        source.isMouseMessage = MouseMessage;
        source.lastMessagePosition = MousePosition;
        source.cursorPosition = CursorPosition;
        SetUIMouseSource(source);
    }
    // The loading layout is shown when the game starts, before the start the
    // application registered (or the shell's default one), and removed once the
    // loader reports done.
    ShellAppHooks app = AppHooks();
    if (app.startGame != StartGameWithLoadingLayout) {
        g_loading = nullptr;
        g_appStart = app.startGame;
        g_appFinish = app.finishGameStart == FinishAfterLoading ? g_appFinish : app.finishGameStart;
        app.startGame = StartGameWithLoadingLayout;
        app.finishGameStart = FinishAfterLoading;
        RegisterAppHooks(app);
    }
}

UIPlayer* ShellLoadingLayout()
{
    return g_loading;
}

}  // namespace ov::platform
