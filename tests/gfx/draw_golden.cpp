// Golden screenshots: reference scenes drawn through the real device (OpenGL,
// llvmpipe under SDL_VIDEODRIVER=offscreen) into the 1920x1080 back buffer,
// read back and compared at full resolution with tests/golden/<scene>.png
// (tolerances in support/golden.h). A failure writes the actual
// and the difference image into the build folder. OSTREVAN_UPDATE_GOLDEN=1
// rewrites the goldens.
#include "gfx/draw_fixture.h"

#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_vbuffer.h"
#include "platform/draw/draw_array.h"

#include <gtest/gtest.h>

#include "support/golden.h"

#include <cmath>
#include <cstdlib>
#include <thread>

using namespace ov::platform;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// One scene against its golden (tests/support/golden.h).
void Compare(const std::string& scene)
{
    const std::string problem = GoldenCompare(scene);
    EXPECT_TRUE(problem.empty()) << problem;
}

// A 32-bit top-down BMP, as the game builds from raw pixels: a 64x64 checker.
std::vector<uint8_t> CheckerBmp()
{
    const int n = 64;
    std::vector<uint8_t> b(54 + n * n * 4, 0);
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<int32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, n);
    put32(22, -n);
    b[26] = 1, b[28] = 32;
    put32(34, n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &b[54 + (size_t(y) * n + x) * 4];
            bool on = ((x / 8) + (y / 8)) & 1;
            p[0] = on ? 255 : 40, p[1] = on ? 200 : 40, p[2] = y < 8 ? 255 : 60; // top rows red-tinted
        }
    return b;
}

// A PNG with an alpha ramp left to right and a transparent right quarter.
std::vector<uint8_t> RampPng(int w, int h)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(y * 255 / h), p[2] = 200;
            p[3] = x >= w * 3 / 4 ? 0 : static_cast<uint8_t>(64 + x * 191 / w);
        }
    return HostEncodePngRgba(w, h, rgba.data());
}

class DrawGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        dev = scope.device;
        BeginGoldenFrame(dev, DrawColorFromBytes(30, 40, 60, 255));
    }
    void TearDown() override
    {
        if (!dev)
            return;
        dev->EndScene(0);
        dev->Present();
    }
    CDrawSurface* Png(const char* name, const std::vector<uint8_t>& data)
    {
        CDrawSurface* t = nullptr;
        dev->LoadTextureMemory(name, data.data(), static_cast<int>(data.size()), &t, 0);
        return t;
    }
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    CDrawDevice* dev = nullptr;
};

const PackedColor WHITE = DrawColorFromBytes(255, 255, 255, 255);

TEST_F(DrawGolden, Sprites2D)
{
    // Textured sprites: the BMP checker at twice its size, the padded ramp.
    auto bmp = CheckerBmp();
    CDrawSurface* checker = nullptr;
    dev->CreateTexture(64, 64, &checker, bmp.data(), 0);
    DrawTransform2D m;
    m.a = m.d = 2.0f;
    m.tx = 40, m.ty = 40;
    dev->DrawSprite(checker, m, WHITE, 1, 0);
    // Loaded on a worker thread, as layouts load: the image decodes there and
    // reaches GL on this thread at its first draw.
    CDrawSurface* ramp = nullptr;
    std::thread loader([&] { ramp = Png("ramp.png", RampPng(300, 200)); });
    loader.join();
    DrawTransform2D m2;
    m2.tx = 240, m2.ty = 40;
    dev->DrawSprite(ramp, m2, WHITE, 1, 0);
    // The three blend modes over a grey bar, through the quad queue.
    DrawTransform2D id;
    dev->DrawQuad(nullptr, 0, 0, 1, 1, 600, 40, 1500, 240, id, DrawColorFromBytes(128, 128, 128, 255), 0, 0);
    for (int mode = 0; mode < 3; ++mode) {
        float x = 620.0f + mode * 300.0f;
        dev->QueueQuad(nullptr, 0, 0, 1, 1, x, 60, x + 260, 220, id, DrawColorFromBytes(200, 60, 20, 160),
                       mode);
    }
    dev->FlushQueue();
    // Lines of width 0 and 5, a polygon.
    dev->DrawLine(40, 400, 900, 460, DrawColorFromBytes(255, 255, 0, 255), 0);
    dev->DrawLine(40, 500, 900, 560, DrawColorFromBytes(0, 255, 255, 255), 5);
    DrawVec4 pts[8];
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i / 2) * 1.2f;
        float r = (i & 1) ? 150.0f : 60.0f;
        pts[i] = {1300 + r * std::cos(a), 500 + r * std::sin(a), 0, 0};
    }
    dev->DrawPolygon(pts, DrawColorFromBytes(120, 255, 120, 255), 6);
    // A fade over the lower part: a strip of four vertices.
    PackedColor fade = DrawColorFromBytes(0, 0, 0, 128);
    Strip2DVertex v[4] = {{0, 700, 0, 0, 0, fade},
                          {1920, 700, 0, 1, 0, fade},
                          {0, 1080, 0, 0, 1, fade},
                          {1920, 1080, 0, 1, 1, fade}};
    dev->SetTexture(nullptr, 0);
    dev->SetRenderMode(260, 0);
    dev->DrawStrip2D(104, v, 4);
    Compare("sprites_2d");
}

TEST_F(DrawGolden, StencilMaskWithAlphaTest)
{
    CDrawSurface* ramp = Png("ramp_stencil.png", RampPng(256, 256));
    // Mark a rectangle in the stencil, then draw only inside it.
    dev->SetStencil(519, 1, 1);
    dev->DrawSpriteRect(nullptr, CVRect().Set(0, 0, 900, 500), 300, 200, 1.0f, 1.0f, PackedColor(), 1, 0);
    dev->SetStencil(514, 1, 0);
    DrawTransform2D m;
    m.a = 6.0f, m.d = 4.0f;
    dev->DrawSprite(ramp, m, WHITE, 1, 0);
    dev->SetStencil(519, 0, 0);
    Compare("stencil_alpha");
}

// A textured cube through pass 0 of the mesh effect, with distance fog.
TEST_F(DrawGolden, FoggedMesh)
{
    auto bmp = CheckerBmp();
    CDrawSurface* tex = nullptr;
    dev->CreateTexture(64, 64, &tex, bmp.data(), 0);
    VXVBuffer vb;
    const float P[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    ASSERT_TRUE(vb.CreateVertices(0, 36, 0, true, false));
    float* out = nullptr;
    ASSERT_TRUE(vb.LockVertices(reinterpret_cast<void**>(&out)));
    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    const int tri[6] = {0, 1, 2, 0, 2, 3};
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 6; ++k) {
            float* v = out + (f * 6 + k) * 9;
            const float* p = P[faces[f][tri[k]]];
            v[0] = p[0] * 100, v[1] = p[1] * 100, v[2] = p[2] * 100;
            v[3] = v[4] = v[5] = 0;
            v[6] = uv[k][0], v[7] = uv[k][1];
            uint32_t white = 0xFFFFFFFF;
            std::memcpy(&v[8], &white, 4);
        }
    vb.UnlockVertices();
    ASSERT_TRUE(vb.CreateIndices(36));
    uint16_t* idx = nullptr;
    ASSERT_TRUE(vb.LockIndices(reinterpret_cast<void**>(&idx), 0, 72));
    for (uint16_t i = 0; i < 36; ++i)
        idx[i] = i;
    vb.UnlockIndices();

    // Row-vector matrices: world rotation, a camera looking down -z, projection.
    float a = 0.6f, b = 0.5f;
    float world[16] = {std::cos(a),
                       0,
                       -std::sin(a),
                       0,
                       std::sin(a) * std::sin(b),
                       std::cos(b),
                       std::cos(a) * std::sin(b),
                       0,
                       std::sin(a) * std::cos(b),
                       -std::sin(b),
                       std::cos(a) * std::cos(b),
                       0,
                       0,
                       0,
                       0,
                       1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -400, 1};
    float f = 1.0f / std::tan(0.5f), n = 10.0f, fr = 2000.0f;
    // Direct3D right-handed perspective, depth 0..1.
    float proj[16] = {f * 1080.0f / 1920.0f, 0, 0, 0, 0, f, 0, 0, 0, 0, fr / (n - fr), -1, 0, 0,
                      n * fr / (n - fr),     0};
    SetMeshWorldMatrix(world);
    SetMeshViewMatrix(view);
    SetMeshProjMatrix(proj);
    dev->SetRenderMode(7, 1);
    dev->SetRenderMode(14, 1);
    dev->SetColorRGB(90, 110, 140);           // the fog colour
    dev->SetDrawParams(250.0f, 250.0f, 0.0f); // fog from 250 to 500 along w
    g_pDrawDeviceBody->SetMeshTexture(tex, 0);
    dev->DrawMeshB(&vb, 36, WHITE, 1, 0, 1, 0, 1);
    Compare("fogged_mesh");
}

TEST_F(DrawGolden, DrawArrayLayouts)
{
    CDrawSurface* ramp = Png("ramp_array.png", RampPng(512, 256));
    p_draw_set_texture(ramp, 1);
    // One strip quad of 64x32 console pixels per layout, side by side.
    for (int layout = 0; layout <= 4; ++layout) {
        struct V
        {
            float u, v;
            uint8_t rgba[4];
            float x, y, z;
        } q[4];
        float x0 = 8.0f + layout * 90.0f, y0 = 10.0f;
        const float cx[4] = {0, 64, 0, 64}, cy[4] = {0, 0, 32, 32};
        for (int i = 0; i < 4; ++i) {
            q[i] = {cx[i] * 4, cy[i] * 4, {255, 255, 255, 255}, x0 + cx[i], y0 + cy[i], 0};
        }
        p_psp_draw_array(4, 0x80019F, 4, 0, q, layout, 1);
    }
    Compare("draw_array_layouts");
}

} // namespace
