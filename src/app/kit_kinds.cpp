/*
 * Fills the window factory with a creator for each kind listed, so that code asking for a kind
 * number gets the right class without naming it. Two templates build the creators, one for windows
 * with a place and one for screens that take just a size. A kind already taken when Offer is
 * called stays as it is, so the earlier registration wins.
 */
#include "app/kit_kinds.h"

#include "app/back_log.h"
#include "app/cfg_message.h"
#include "app/invest_window.h"
#include "app/key_assign_frame.h"
#include "app/main_screens.h"
#include "app/prepare_screen.h"
#include "app/script_window.h"
#include "app/small_windows.h"
#include "app/warning_window.h"
#include "app/window_maker.h"

namespace ov::app {

namespace {

constexpr int KIND_BACK_LOG = 30;
constexpr int KIND_IMAGE = 45;
constexpr int KIND_LB_FRAME = 138;

template <class W> GWindow* MakeWindow(int, int width, int height, int x, int y)
{
    return new W(width, height, x, y);
}

// The position handed in by the factory is dropped, because a screen's constructor takes a size
// alone.
template <class S> GWindow* MakeScreen(int, int width, int height, int, int)
{
    return new S(width, height);
}

// Registers the creator unless another area registered the kind first.
void Offer(int kind, WindowCreator creator)
{
    if (!GWindowMaker::IsRegistered(kind))
        GWindowMaker::Register(kind, creator);
}

} // namespace

void RegisterKitWindowKinds()
{
    Offer(KIND_OPENING, MakeScreen<GMainWinOpening>);
    Offer(KIND_MAIN_MENU, MakeScreen<GMainWinMainMenu>);
    Offer(KIND_SAVE, MakeScreen<GMainWinSave>);
    Offer(KIND_LOAD, MakeScreen<GMainWinLoad>);
    Offer(KIND_STORY, MakeScreen<GMainWinAdv>);
    Offer(KIND_PREPARE, MakeScreen<GMainWinPrepare>);
    Offer(KIND_STAGE_DATA, MakeWindow<StandinStageDataWindow>);
    // Kinds 12 and 13 both get the plain base screen.
    Offer(12, MakeScreen<GMainWindowBase>);
    Offer(13, MakeScreen<GMainWindowBase>);
    Offer(KIND_VIEWER, MakeScreen<GMainWinUIDebugPlayer>);
    Offer(KIND_CFG_MESSAGE, MakeWindow<GWinCfgMessage>);
    Offer(KIND_BACK_LOG, MakeWindow<GWinBackLog>);
    Offer(KIND_SCRIPT_WINDOW, MakeWindow<StandinScriptWindow>);
    Offer(KIND_IMAGE, MakeWindow<GWinImage>);
    Offer(KIND_LB_FRAME, MakeWindow<GWinLBFrame>);
    Offer(145, MakeWindow<GWinExtend>);
    RegisterWarningWindowKind();
}

}  // namespace ov::app
