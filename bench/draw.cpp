// Frame time of the draw device on the real GL backend (llvmpipe in CI):
// 2,000 textured alpha-blended sprites (32x32 and 64x64), and a tactical-screen-like frame
// (hex map tiles, unit icons, text glyph quads, lines, a fade, some meshes).
// Each iteration is one whole frame at 1920x1080, finished on the GPU.
// Run as: SDL_VIDEODRIVER=offscreen taskset -c 0,1 bench_draw
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/screen_size.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_device_body.h"
#include "platform/draw/texture_front.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ov::platform;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

struct Device
{
    Device()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        DrawTargetDesc d;
        d.width = 1920;
        d.height = 1080;
        d.depth = 1;
        ok = CreateDrawDevice(0, &dev, &d, 1);
        std::vector<uint32_t> px(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                int dx = x - 32, dy = y - 32;
                uint32_t a = dx * dx + dy * dy < 900 ? 0xFF000000u : 0x20000000u;
                px[size_t(y) * 64 + x] = a | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x80;
            }
        sprite = p_texture_from_pixels(64, 64, px.data());
        atlas = p_texture_from_pixels(64, 64, px.data());
    }
    ~Device() { ReleaseDrawDevice(); }
    bool ok = false;
    CDrawDevice* dev = nullptr;
    CDrawSurface* sprite = nullptr;
    CDrawSurface* atlas = nullptr;
};

Device& device()
{
    static Device d;
    return d;
}

void beginFrame(CDrawDevice* dev)
{
    dev->BeginFrame(PackedColor());
    dev->SetRenderMode(7, 0);
    dev->SetRenderMode(14, 0);
}

void endFrame(CDrawDevice* dev)
{
    dev->EndScene(0);
    dev->Present();
    HostD3DFinish();
}

// Clear and present only: the fixed cost of a frame.
void BM_EmptyFrame(benchmark::State& state)
{
    Device& d = device();
    if (!d.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        beginFrame(d.dev);
        endFrame(d.dev);
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Sprites2000(benchmark::State& state)
{
    Device& d = device();
    if (!d.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    PackedColor white;
    uint8_t w[4] = {255, 255, 255, 200};
    std::memcpy(&white, w, 4);
    int frame = 0;
    HostD3DResetDrawCallCount();
    for (auto _ : state) {
        beginFrame(d.dev);
        for (int i = 0; i < 2000; ++i) {
            DrawTransform2D m;
            m.tx = static_cast<float>((i * 37 + frame) % 1856);
            m.ty = static_cast<float>((i * 53) % 1016);
            m.a = m.d = static_cast<float>(state.range(0)) / 64.0f;
            d.dev->DrawSprite(d.sprite, m, white, 1, 0);
        }
        endFrame(d.dev);
        ++frame;
    }
    state.counters["gl_draws_per_frame"] = static_cast<double>(HostD3DDrawCallCount()) /
                                           static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
// Argument: sprite size in pixels (32: the screen covered once; 64: four times).
BENCHMARK(BM_Sprites2000)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TacticalScreen(benchmark::State& state)
{
    Device& d = device();
    if (!d.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // A few meshes through the effect pass (the 3D markers of the map).
    static VXVBuffer vb;
    static bool built = false;
    if (!built) {
        vb.CreateVertices(0, 36, 0, true, false);
        float* v = nullptr;
        vb.LockVertices(reinterpret_cast<void**>(&v));
        for (int i = 0; i < 36; ++i) {
            float* p = v + i * 9;
            p[0] = std::cos(i * 0.5f) * 50, p[1] = std::sin(i * 0.7f) * 50, p[2] = (i % 3) * 20.0f;
            p[3] = p[4] = p[5] = 0, p[6] = (i % 2), p[7] = (i % 3) * 0.5f;
            uint32_t c = 0xFFFFFFFFu;
            std::memcpy(&p[8], &c, 4);
        }
        vb.UnlockVertices();
        vb.CreateIndices(36);
        uint16_t* idx = nullptr;
        vb.LockIndices(reinterpret_cast<void**>(&idx), 0, 72);
        for (uint16_t i = 0; i < 36; ++i)
            idx[i] = i;
        vb.UnlockIndices();
        built = true;
    }
    float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -600, 1};
    float proj[16] = {1.0f, 0, 0, 0, 0, 1.8f, 0, 0, 0, 0, -1.0f, -1, 0, 0, -10, 0};
    PackedColor white, black, fade;
    uint8_t w[4] = {255, 255, 255, 255}, b[4] = {0, 0, 0, 255}, f[4] = {0, 0, 0, 96};
    std::memcpy(&white, w, 4), std::memcpy(&black, b, 4), std::memcpy(&fade, f, 4);
    HostD3DResetDrawCallCount();
    for (auto _ : state) {
        beginFrame(d.dev);
        // Hex map: 30 x 24 tiles of 64 x 48 with an offset every other row.
        DrawTransform2D m;
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 30; ++c) {
                float x = c * 64.0f + (r & 1) * 32.0f, y = r * 44.0f;
                d.dev->DrawQuad(d.atlas, 0, 0, 1, 1, x, y, x + 64, y + 48, m, white, 1, 0);
            }
        // Unit icons and their stacks.
        for (int i = 0; i < 150; ++i) {
            DrawTransform2D s;
            s.tx = static_cast<float>((i * 97) % 1860), s.ty = static_cast<float>((i * 61) % 1020);
            d.dev->DrawSprite(d.sprite, s, white, 1, 0);
        }
        // Hex outlines of the selection and move range.
        for (int i = 0; i < 60; ++i)
            d.dev->DrawLine(100.0f + i * 20, 200, 120.0f + i * 20, 240, white, 1);
        // Windows: panels and about 1,500 glyph quads of text.
        for (int p = 0; p < 6; ++p)
            d.dev->DrawQuad(nullptr, 0, 0, 1, 1, 1400, 100.0f + p * 150, 1900, 230.0f + p * 150, m, fade, 1,
                            0);
        for (int g = 0; g < 1500; ++g) {
            float x = 1410.0f + (g % 60) * 8, y = 110.0f + (g / 60) * 36;
            float c[16] = {x,     y,      0,      0,     x + 8, y,      0.125f, 0,
                           x + 8, y + 16, 0.125f, 0.25f, x,     y + 16, 0,      0.25f};
            d.dev->DrawTexturedStrip(d.atlas, c, black, 0, 0);
        }
        // A few 3D markers through the effect.
        SetMeshViewMatrix(view);
        SetMeshProjMatrix(proj);
        d.dev->SetRenderMode(7, 1);
        for (int k = 0; k < 20; ++k) {
            id[12] = -400.0f + k * 40;
            SetMeshWorldMatrix(id);
            g_pDrawDeviceBody->SetMeshTexture(d.sprite, 0);
            d.dev->DrawMeshB(&vb, 36, white, 1, 0, 0, 0, 1);
        }
        d.dev->SetRenderMode(7, 0);
        endFrame(d.dev);
    }
    state.counters["gl_draws_per_frame"] = static_cast<double>(HostD3DDrawCallCount()) /
                                           static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TacticalScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
