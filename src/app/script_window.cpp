#include "app/script_window.h"

#include "app/app_log.h"

#include <cstdint>

namespace ov::app {

GWinScriptBase* AsScriptWindow(AWindow* window)
{
    return dynamic_cast<GWinScriptBase*>(window);
}

bool GWinScriptBase::SetVariableText(const char* name, int value)
{
    const std::string text = name ? name : "";
    const size_t blank = text.find(' ');
    const std::string key = text.substr(0, blank);
    const std::string mode = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    int current = 0;
    // This lookup also detects an undeclared name, so it runs even for a plain store that ignores
    // current.
    if (!GetScriptVariable(key.c_str(), &current))
        return false;
    // Wrapping sums stay defined: the table holds 32-bit words.
    if (mode == "inc")
        value = int(uint32_t(current) + uint32_t(value));
    else if (mode == "dec")
        value = int(uint32_t(current) - uint32_t(value));
    SetScriptVariable(key.c_str(), value);
    return true;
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

}  // namespace ov::app
