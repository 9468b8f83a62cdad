// Presentation into a real window of the program shell's kind: an SDL window
// made with SDL_WINDOW_OPENGL, reached through the window resolver. The
// 1920x1080 back buffer must fill the 1280x720 client area, upright, with no
// letterbox. Runs with the offscreen driver in CI; for a real X window:
//   xvfb-run -a env SDL_VIDEODRIVER=x11 build/release/tests/test_gfx_golden --gtest_filter='DrawWindow*'
#include "gfx/draw_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

SDL_Window* g_window = nullptr;
SDL_Window* resolve(HWND)
{
    return g_window;
}
HWND makeWindow()
{
    return reinterpret_cast<HWND>(g_window);
}

TEST(DrawWindow, BackBufferFillsTheWindowUpright)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    g_window = SDL_CreateWindow("Ostrevan smoke", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(g_window, nullptr) << SDL_GetError();
    HostD3DSetWindowResolver(resolve);
    SetDrawMainWindowHook(makeWindow);
    {
        DrawDeviceScope scope(HostD3DBackend::OpenGL, 1280, 720);
        ASSERT_TRUE(scope.ok);
        int w = 0, h = 0;
        HostD3DGetPresentSize(&w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        CDrawDevice* dev = scope.device;
        for (int frame = 0; frame < 3; ++frame) {
            dev->SetClearColor(DrawColorFromBytes(0, 0, 255, 255));
            dev->BeginFrame(PackedColor());
            // The top half green, the lower right corner red.
            DrawTransform2D m;
            dev->DrawQuad(nullptr, 0, 0, 1, 1, 0, 0, 1920, 540, m, DrawColorFromBytes(0, 255, 0, 255), 0, 0);
            dev->DrawQuad(nullptr, 0, 0, 1, 1, 1800, 1000, 1920, 1080, m, DrawColorFromBytes(255, 0, 0, 255),
                          0, 0);
            dev->EndScene(0);
            if (frame == 2)
                HostD3DCaptureNextPresent();
            EXPECT_TRUE(dev->Present());
            SDL_PumpEvents();
        }
        std::vector<uint8_t> px;
        ASSERT_TRUE(HostD3DPresentedPixels(&px, &w, &h));
        ASSERT_EQ(w, 1280);
        auto at = [&](int x, int y) {
            const uint8_t* p = &px[(size_t(y) * w + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(at(10, 10), (std::vector<int>{0, 255, 0}));    // top: green
        EXPECT_EQ(at(10, 700), (std::vector<int>{0, 0, 255}));   // bottom: the clear colour
        EXPECT_EQ(at(1275, 715), (std::vector<int>{255, 0, 0})); // the corner quad, scaled by 2/3
        EXPECT_EQ(at(1180, 715), (std::vector<int>{0, 0, 255}));
    }
    HostD3DSetWindowResolver(nullptr);
    SetDrawMainWindowHook(nullptr);
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

} // namespace
