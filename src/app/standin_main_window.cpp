/*
 * Keeps one process-wide window pointer, null until SetAppMainWin stores one, and never deletes
 * it.
 */
#include "app/standin_main_window.h"

namespace ov::app {

namespace {
KVORMainWindow* g_mainWin = nullptr;
}

KVORMainWindow* GetAppMainWin()
{
    return g_mainWin;
}

void SetAppMainWin(KVORMainWindow* window)
{
    g_mainWin = window;
}

}  // namespace ov::app
