#include "app/script_window.h"

#include "app/app_log.h"

GWinScriptBase* AsScriptWindow(AWindow* window)
{
    return dynamic_cast<GWinScriptBase*>(window);
}

bool StandinScriptWindow::RunScript(const char* name, int, int)
{
    script_ = name ? name : "";
    framesLeft_ = RUN_FRAMES;
    AppLog("script %s: no script interpreter yet; it ends at once", script_.c_str());
    return true;
}

void StandinScriptWindow::FrameWork(uint32_t time)
{
    if (framesLeft_ > 0)
        --framesLeft_;
    FrameWorkChildren(time);
}
