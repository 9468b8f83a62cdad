/*
 * Creates two text panels as children, then looks them up by child id when a new text arrives. The
 * show methods format and store a string, which reaches the debug print when the panel draws
 * itself. If the lookup gives no panel, the text is dropped.
 */
#include "script/story_window_debug.h"

#include "platform/draw/draw_array.h"

#include <cstdio>

using namespace ov::platform;
using namespace ov::app;

namespace ov::script {

void GWinScriptDebugText::DrawContents(uint32_t)
{
    int x = 0, y = 0;
    GetScreenPos(&x, &y);
    if (!text_.empty())
        p_debug_print(x, y, 0xFFFFFFFFu, text_.c_str(), 1.0f);
}

void GWinScriptDebug::OnCreate()
{
    GWindow::OnCreate();
    for (int id : {COMMAND_CHILD, VRAM_CHILD}) {
        auto* panel = new GWinScriptDebugText(256, 32, 16, 16, FONT);
        panel->SetParent(this, id);
        panel->OnCreate();
        SetChild(panel, id);
    }
}

GWinScriptDebugText* GWinScriptDebug::Panel(int child)
{
    // Null too when the child is of another type, so callers test the result.
    return dynamic_cast<GWinScriptDebugText*>(FindChild(child));
}

void GWinScriptDebug::ShowCommand(const char* name)
{
    // A null name leaves nothing after the colon.
    char text[300];
    // "コマンド: %s"
    std::snprintf(text, sizeof text, "\x83\x52\x83\x7d\x83\x93\x83\x68: %s", name ? name : "");
    if (GWinScriptDebugText* p = Panel(COMMAND_CHILD))
        p->SetText(text);
}

void GWinScriptDebug::ShowVideoMemory(int megabytes)
{
    char text[64];
    // "使用VRAM: %3d M"
    std::snprintf(text, sizeof text, "\x8e\x67\x97\x70VRAM: %3d M", megabytes);
    if (GWinScriptDebugText* p = Panel(VRAM_CHILD))
        p->SetText(text);
}

} // namespace ov::script
