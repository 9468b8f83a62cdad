// The application's part of the frame loop (see app_link.h).
#include "app/app_link.h"

#include "app/awindow.h"
#include "app/kit_kinds.h"
#include "app/loading_screen.h"
#include "app/main_window_base.h"
#include "app/system_data_service.h"
#include "app/win_app.h"
#include "model/document_lock.h"
#include "model/startup_loader.h"
#include "platform/frame_hooks.h"
#include "platform/p_stubs.h"
#include "platform/p_system.h"
#include "platform/winmain.h"
#include "system/p_message.h"

using namespace ov::platform;
using namespace ov::system;

namespace ov::app {

namespace {

AGMain* g_main = nullptr;
GDrawBackend* g_backend = nullptr;
LoadingScreen* g_loadingScreen = nullptr;
GMainWindowBase* g_firstScreen = nullptr;

void ReleaseStartObjects()
{
    delete g_firstScreen;
    g_firstScreen = nullptr;
    delete g_loadingScreen;
    g_loadingScreen = nullptr;
}

int StartGame()
{
    if (p_is_quit_requested())
        p_request_quit("palvex_Main");
    ClearWindowNodePool();
    p_srand_time();
    delete g_main;
    ReleaseStartObjects();
    g_main = new AGMain(g_backend);
    ov::model::StartGameDataLoading();
    return DefaultStartGame(); // the loader is watched in slot 10
}

} // namespace

LoadingScreen* GetLoadingScreen()
{
    return g_loadingScreen;
}

namespace {

bool LoaderDone()
{
    return ov::model::IsGameDataLoaded();
}

// Runs once the tables are in the cache: the first screen creates the game
// document from them, then the application enters its first mode.
void MakeFirstScreen()
{
    g_loadingScreen = new LoadingScreen();
    g_firstScreen = new GMainWindowBase(0, 0);
    if (g_main)
        g_main->InitInstance(0, 0, 0);
}

void FinishGameStart()
{
    ov::model::WatchGameLoading(MakeFirstScreen);
}

// Answers the other threads' sends while the frame waits for the document.
void AnswerSends()
{
    PMessage m;
    while (p_peek_message(&m, -1, 0, 0, PM_REMOVE))
        p_dispatch_message(&m);
}

int AppStep()
{
    if (g_main) {
        // The screens read the document while they handle messages and draw;
        // the turn thread and the map command thread change it between.
        ov::model::SetDocumentWaitPump(AnswerSends);
        ov::model::DocumentHold hold;
        g_main->RunFrame();
    }
    return g_loadingScreen ? g_loadingScreen->PollKey() : 0;
}

void ShutdownGame()
{
    delete g_main;
    g_main = nullptr;
    ReleaseStartObjects();
}

} // namespace

void RegisterAppLink()
{
    RegisterKitWindowKinds();
    RegisterSystemSaveHooks();
    ShellAppHooks hooks = AppHooks();
    hooks.startGame = StartGame;
    hooks.loaderDone = LoaderDone;
    hooks.finishGameStart = FinishGameStart;
    hooks.appStep = AppStep;
    hooks.shutdownGame = ShutdownGame;
    RegisterAppHooks(hooks);
}

AGMain* GetAGMain()
{
    return g_main;
}

void SetAppDrawBackend(GDrawBackend* backend)
{
    g_backend = backend;
}

}  // namespace ov::app
