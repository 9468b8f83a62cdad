// Shared pieces of the application tests: a draw backend that counts scenes and
// batches, and an engine window that records and may answer messages.
#pragma once

#include "app/app_link.h"
#include "app/gdraw.h"
#include "app/standin_main_window.h"

#include "platform/frame_hooks.h"
#include "platform/winmain.h"

#include <cstdint>
#include <vector>

namespace apptest {

class CountingBackend : public ov::app::GDrawBackend
{
public:
    std::vector<uint8_t> buffer = std::vector<uint8_t>(ov::app::DRAW_VERTEX_BUFFER_BYTES);
    int scenes = 0, batches = 0;
    void* GetWorkBuffer(size_t) override { return ++scenes, buffer.data(); }
    void SetTexturing(bool) override {}
    void BindTexture(ov::gfx::CDrawSurface*) override {}
    void DrawArray(int, uint32_t, int, const void*, int) override { ++batches; }
    void State(ov::app::GDrawState, int, int) override {}
};

class EngineWindow : public ov::app::KVORMainWindow
{
public:
    std::vector<uint32_t>* seen = nullptr;
    uint32_t answered = 0; // the message this window answers itself
    intptr_t routeMessage(int, uint32_t message, uintptr_t, intptr_t) override
    {
        if (seen)
            seen->push_back(message);
        return message == answered ? 1 : 0;
    }
};

// Runs the real entry with `drive` called each frame in place of the
// application's step, which `*appStep` receives so the drive can run it.
inline int RunRealEntry(int (**appStep)(), int (*drive)())
{
    ov::app::RegisterAppLink();
    ov::platform::ShellAppHooks hooks = ov::platform::AppHooks();
    *appStep = hooks.appStep;
    hooks.appStep = drive;
    ov::platform::RegisterAppHooks(hooks);
    return ov::platform::WinMain(nullptr, nullptr, nullptr, 1);
}

} // namespace apptest
