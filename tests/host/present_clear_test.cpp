// Whole-target clears are done lazily by the GL device: a frame that only
// clears presents the colour without touching the back buffer. What the window,
// the present capture and a back-buffer read-back show must not change: draws
// over a clear, depth tests against a cleared depth buffer and partial clears
// after a whole one all see the cleared values.
#include "host/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace ov::host;

namespace {

constexpr int SIZE = 64;

struct Vertex
{
    float x, y, z, rhw;
    DWORD color;
};

class PresentClear : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = SIZE;
        pp.BackBufferHeight = SIZE;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }

    // A quad in screen pixels, drawn untextured at depth z.
    void Quad(int x0, int y0, int x1, int y1, float z, DWORD color)
    {
        const float l = float(x0), t = float(y0), r = float(x1), b = float(y1);
        const Vertex v[4] = {
            {l, t, z, 1, color}, {r, t, z, 1, color}, {l, b, z, 1, color}, {r, b, z, 1, color}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTexture(0, nullptr);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }

    // Presents the frame and answers what the window shows, as 0xRRGGBB per
    // pixel, top row first.
    std::vector<uint32_t> Presented()
    {
        HostD3DCaptureNextPresent();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(HostD3DPresentedPixels(&rgba, &w, &h));
        std::vector<uint32_t> out(size_t(w) * h);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
        device->BeginScene();
        return out;
    }

    // The back buffer read back, as 0xAARRGGBB per pixel, top row first.
    std::vector<uint32_t> BackBuffer()
    {
        IDirect3DSurface9* bb = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, 0, &bb), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> out(size_t(SIZE) * SIZE);
        for (int y = 0; y < SIZE; ++y)
            std::memcpy(&out[size_t(y) * SIZE],
                        static_cast<const uint8_t*>(lr.pBits) + ptrdiff_t(y) * lr.Pitch, SIZE * 4);
        bb->UnlockRect();
        bb->Release();
        return out;
    }

    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * SIZE + x]; }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(PresentClear, AClearOnlyFrameShowsTheColourInTheWindowAndTheBackBuffer)
{
    device->BeginScene();
    // Colours change from frame to frame: each present shows its own frame's.
    for (DWORD color : {0xFF102030u, 0x00A0B0C0u}) {
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0),
            D3D_OK);
        const std::vector<uint32_t> shown = Presented();
        ASSERT_EQ(shown.size(), size_t(SIZE) * SIZE);
        for (uint32_t p : shown)
            ASSERT_EQ(p, color & 0xFFFFFF);
        // The back buffer still holds the cleared colour after the present.
        for (uint32_t p : BackBuffer())
            ASSERT_EQ(p, (color & 0xFFFFFF) | 0xFF000000u);
    }
    device->EndScene();
}

TEST_F(PresentClear, DrawsAndPartialClearsLandOnTheClearedBackBuffer)
{
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    Quad(0, 0, 16, 16, 0.5f, 0xFF00FF00);
    D3DVIEWPORT9 part{40, 40, 16, 16, 0.0f, 1.0f};
    device->SetViewport(&part);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    D3DVIEWPORT9 full{0, 0, SIZE, SIZE, 0.0f, 1.0f};
    device->SetViewport(&full);
    for (const std::vector<uint32_t>& px : {BackBuffer(), Presented()}) {
        EXPECT_EQ(At(px, 4, 4) & 0xFFFFFF, 0x00FF00u);  // the quad, top left
        EXPECT_EQ(At(px, 4, 60) & 0xFFFFFF, 0x0000FFu); // the whole clear
        EXPECT_EQ(At(px, 60, 4) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(At(px, 48, 48) & 0xFFFFFF, 0xFF0000u); // the partial clear
        EXPECT_EQ(At(px, 30, 30) & 0xFFFFFF, 0x0000FFu);
    }
    // A whole clear after a partial one covers it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    EXPECT_EQ(At(Presented(), 48, 48), 0x123456u);
    device->EndScene();
}

TEST_F(PresentClear, DepthAndStencilClearsHoldForTheNextDraws)
{
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, 1);
    // Depth cleared to the near plane: a quad behind it is hidden.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    Quad(0, 0, SIZE, SIZE, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(BackBuffer(), 20, 20), 0xFF000000u);
    // Draws that leave depth alone do not end the owed clear.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    Quad(0, 0, 8, 8, 0.5f, 0xFF0000FF);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    Quad(0, 0, SIZE, SIZE, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(BackBuffer(), 4, 4), 0xFF0000FFu);
    EXPECT_EQ(At(BackBuffer(), 20, 20), 0xFF000000u);
    // Cleared to the far plane: the same quad shows.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Quad(0, 0, SIZE, SIZE, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(At(Presented(), 20, 20), 0xFFFFFFu);
    // A stencil clear to 1 lets only an EQUAL-1 test pass.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, 1);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    for (DWORD value : {0u, 1u}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, value);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        Quad(0, 0, SIZE, SIZE, 0.5f, 0xFF00FF00);
        EXPECT_EQ(At(BackBuffer(), 20, 20), value == 1 ? 0xFF00FF00u : 0xFF000000u) << value;
    }
    device->EndScene();
}

} // namespace
