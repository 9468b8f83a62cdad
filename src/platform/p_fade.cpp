// The screen fade.
#include "platform/p_fade.h"

#include "platform/frame_hooks.h"
#include "platform/p_system.h"

#include <atomic>
#include <mutex>

namespace ov::platform {

namespace {
ScreenFade g_fade = {FADE_IN_DONE, 0, 0, 0, 0, 0, 0};
// Screens' workers start fades while the main thread steps and draws them.
std::mutex g_fadeLock;
// Workers wait for a fade-out through GetScreenFadeState: the state is atomic.
std::atomic<int32_t> g_fadeState{FADE_IN_DONE};

// The caller holds g_fadeLock. Both copies change together, so the switch in DrawScreenFade and
// the waiting workers see the same state.
void SetState(int32_t s)
{
    g_fade.state = s;
    g_fadeState.store(s);
}
} // namespace

void InitScreenFade()
{
    std::lock_guard<std::mutex> hold(g_fadeLock);
    g_fade = {FADE_IN_DONE, 0, 0, 0, 0, 0, 0};
    g_fadeState.store(FADE_IN_DONE);
}

void StartScreenFade(int type, int duration, uint8_t restart)
{
    std::lock_guard<std::mutex> hold(g_fadeLock);
    // Starting from the opacity on screen lets a fade that interrupts another go on without a
    // jump; restart overrides this below.
    g_fade.startOpacity = g_fade.opacity;
    g_fade.duration = duration;
    g_fade.elapsed = 0;
    struct Kind
    {
        int type, target, colour, state, restartOpacity;
    };
    static const Kind kinds[] = {
        {1, 0, 0x000000, FADE_IN_FROM_BLACK, 255},
        {3, 255, 0x000000, FADE_OUT_TO_BLACK, 0},
        {7, 0, 0xFFFFFF, FADE_IN_FROM_WHITE, 255},
        {9, 255, 0xFFFFFF, FADE_OUT_TO_WHITE, 0},
    };
    for (const Kind& k : kinds) {
        if (k.type != type)
            continue;
        if (restart)
            g_fade.startOpacity = k.restartOpacity;
        g_fade.targetOpacity = k.target;
        g_fade.colour = k.colour;
        SetState(k.state);
    }
}

int GetScreenFadeState(int state)
{
    int32_t now = g_fadeState.load();
    // No fade state has the value 0, so 0 can stand for a match.
    return now == state ? 0 : now;
}

const ScreenFade& CurrentScreenFade()
{
    return g_fade;
}

void DrawScreenFade()
{
    std::unique_lock<std::mutex> hold(g_fadeLock);
    // The done state comes one call after the last step. A 30-tick fade at 30 frames a second
    // reaches its target in call 15, which still draws it, and call 16 reports it done, so a
    // waiting worker does not go on before the final opacity has been drawn.
    if (g_fade.elapsed == g_fade.duration) {
        switch (g_fade.state) {
        case FADE_IN_FROM_BLACK:
            SetState(FADE_IN_DONE);
            break;
        case FADE_OUT_TO_BLACK:
            SetState(FADE_OUT_DONE);
            break;
        case FADE_IN_FROM_WHITE:
            SetState(FADE_WHITE_IN_DONE);
            break;
        case FADE_OUT_TO_WHITE:
            SetState(FADE_WHITE_OUT_DONE);
            break;
        default:
            break;
        }
    } else {
        PSystem* s = GetPSystem();
        int rate = s && s->frameRate > 0 ? s->frameRate : 30;
        // Durations count 1/60 s ticks, so a frame adds 2 at 30 frames a second and 1 at 60.
        g_fade.elapsed += 60 / rate;
        // Without this cap an odd duration would be stepped over: 15 at two ticks a frame goes
        // from 14 to 16, and the equality test above would never hold.
        if (g_fade.elapsed > g_fade.duration)
            g_fade.elapsed = g_fade.duration;
        // Linear in whole numbers: from 255 to 0 over 30 ticks, tick 10 gives -255 * 10 / 30 + 255
        // = 170.
        if (g_fade.duration > 0)
            g_fade.opacity = (g_fade.targetOpacity - g_fade.startOpacity) * g_fade.elapsed / g_fade.duration +
                             g_fade.startOpacity;
    }
    if (g_fade.opacity == 0)
        return;
    uint8_t r = static_cast<uint8_t>(g_fade.colour >> 16), g = static_cast<uint8_t>(g_fade.colour >> 8),
            b = static_cast<uint8_t>(g_fade.colour);
    uint8_t a = static_cast<uint8_t>(g_fade.opacity > 255 ? 255 : g_fade.opacity);
    // Colour and opacity are already copied, so workers can start a fade while the device draws.
    hold.unlock();
    ShellVertex2D quad[4] = {
        {0, 0, 10, 0, 0.f, 0.f, r, g, b, a},
        {1920, 0, 10, 0, 1.f, 0.f, r, g, b, a},
        {0, 1080, 10, 0, 0.f, 1.f, r, g, b, a},
        {1920, 1080, 10, 0, 1.f, 1.f, r, g, b, a},
    };
    ShellDrawDevice* device = GetShellDrawDevice();
    device->SetTexture(nullptr);
    device->SetRenderMode(260, 0);
    device->SetRenderMode(261, 64);
    device->DrawStrip2D(104, quad, 4);
}

}  // namespace ov::platform
