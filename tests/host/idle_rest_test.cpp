// The GL device rests on a frame that asks for exactly what the shown frame
// asked for: it draws nothing and keeps the picture. Every frame, rested or
// not, must show what drawing it at once would show: a change of a vertex,
// a state or a texture's pixels draws the frame again, and frames whose
// picture hangs on more than their own draws (no clear first, depth tested
// without a clear, a read-back in between) are drawn every time. A frame
// that differs from the shown one in a few primitives is drawn only where
// they were and are, and must still show exactly what a whole draw shows.
// Textures across threads: one the game releases while set, or on a loader
// thread while the frame still names it, is drawn as it was; a loader's lock
// of a texture only GL holds reads its pixels through the main thread.
#include "host/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace ov::host;

namespace {

constexpr int REST_SIZE = 32;

struct ColorVertex
{
    float x, y, z, rhw;
    DWORD color;
};

struct TexVertex
{
    float x, y, z, rhw;
    float u, v;
};

class IdleRest : public ::testing::Test
{
public:
    void SetUp() override
    {
        HostD3DSetBackend(HostD3DBackend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = REST_SIZE;
        pp.BackBufferHeight = REST_SIZE;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        Fill(0xFF00FF00);
    }
    void TearDown() override
    {
        if (texture)
            texture->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }

    void Fill(DWORD argb)
    {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
        texture->UnlockRect(0);
    }

    void Quad(int x0, int y0, int x1, int y1, float z, DWORD color)
    {
        const float l = float(x0), t = float(y0), r = float(x1), b = float(y1);
        const ColorVertex v[4] = {
            {l, t, z, 1, color}, {r, t, z, 1, color}, {l, b, z, 1, color}, {r, b, z, 1, color}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTexture(0, nullptr);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }

    void TexturedQuad(int x0, int y0, int x1, int y1)
    {
        device->SetTexture(0, texture);
        BoundTextureQuad(x0, y0, x1, y1);
        device->SetTexture(0, nullptr);
    }

    // A quad with whatever texture stage 0 holds.
    void BoundTextureQuad(int x0, int y0, int x1, int y1)
    {
        const float l = float(x0), t = float(y0), r = float(x1), b = float(y1);
        const TexVertex v[4] = {{l, t, 0, 1, 0, 0}, {r, t, 0, 1, 1, 0}, {l, b, 0, 1, 0, 1}, {r, b, 0, 1, 1, 1}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }

    // A 2 x 2 texture of one colour, and its first texel as a lock reads it.
    IDirect3DTexture9* MakeTexture(DWORD argb)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &argb, 4);
        t->UnlockRect(0);
        return t;
    }
    static HRESULT FirstTexel(IDirect3DTexture9* t, DWORD* argb)
    {
        D3DLOCKED_RECT lr{};
        const HRESULT r = t->LockRect(0, &lr, nullptr, 0);
        if (r == D3D_OK) {
            std::memcpy(argb, lr.pBits, 4);
            t->UnlockRect(0);
        }
        return r;
    }

    // The back buffer read back, 0xRRGGBB per pixel, top row first.
    std::vector<uint32_t> BackBuffer()
    {
        IDirect3DSurface9* bb = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, 0, &bb), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> out(size_t(REST_SIZE) * REST_SIZE);
        for (int y = 0; y < REST_SIZE; ++y)
            std::memcpy(&out[size_t(y) * REST_SIZE], static_cast<const uint8_t*>(lr.pBits) + ptrdiff_t(y) * lr.Pitch,
                        REST_SIZE * 4);
        bb->UnlockRect();
        bb->Release();
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        return out;
    }

    struct Shown
    {
        uint64_t drawCalls;          // GL draws the frame made
        std::vector<uint32_t> window; // what the present showed, 0xRRGGBB
    };

    // One frame: `draw` between BeginScene and EndScene, then the present,
    // whose picture is captured when `capture` is set.
    Shown Frame(const std::function<void()>& draw, bool capture = true)
    {
        const uint64_t before = HostD3DDrawCallCount();
        device->BeginScene();
        draw();
        device->EndScene();
        if (capture)
            HostD3DCaptureNextPresent();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        Shown s{HostD3DDrawCallCount() - before, {}};
        if (capture)
            s.window = Window();
        return s;
    }

    // The last present's capture at the centre of each back-buffer pixel's
    // place in the window (the window may be larger: the picture is stretched).
    static std::vector<uint32_t> Window()
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(HostD3DPresentedPixels(&rgba, &w, &h));
        std::vector<uint32_t> out(size_t(REST_SIZE) * REST_SIZE);
        for (int y = 0; y < REST_SIZE; ++y)
            for (int x = 0; x < REST_SIZE; ++x) {
                const size_t i = (size_t((2 * y + 1) * h / (2 * REST_SIZE)) * size_t(w) +
                                  size_t((2 * x + 1) * w / (2 * REST_SIZE))) *
                                 4;
                out[size_t(y) * REST_SIZE + x] = uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
            }
        return out;
    }

    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * REST_SIZE + x]; }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(IdleRest, AnUnchangedFrameDrawsNothingAndKeepsItsPicture)
{
    DWORD quadColor = 0xFFFF0000;
    auto scene = [&] {
        device->SetRenderState(D3DRS_ZENABLE, 1);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000040, 1.0f, 0);
        Quad(0, 0, 16, 16, 0.5f, quadColor);
        Quad(8, 8, 24, 24, 0.7f, 0xFFFFFFFF); // behind the first where they overlap
        device->SetRenderState(D3DRS_ZENABLE, 0);
        TexturedQuad(20, 20, 32, 32);
    };
    // The texture's fill before it counts as part of the first frame, which
    // therefore cannot rest nor be rested against: the second is drawn too.
    EXPECT_GT(Frame(scene, false).drawCalls, 0u);
    const Shown first = Frame(scene);
    EXPECT_GT(first.drawCalls, 0u);
    EXPECT_EQ(At(first.window, 4, 4), 0xFF0000u);
    EXPECT_EQ(At(first.window, 12, 12), 0xFF0000u);
    EXPECT_EQ(At(first.window, 18, 18), 0xFFFFFFu);
    EXPECT_EQ(At(first.window, 28, 28), 0x00FF00u);
    EXPECT_EQ(At(first.window, 28, 2), 0x000040u);

    // The same frame again, shown and not: no GL draw, the same picture.
    const Shown again = Frame(scene);
    EXPECT_EQ(again.drawCalls, 0u);
    EXPECT_EQ(again.window, first.window);
    EXPECT_EQ(Frame(scene, false).drawCalls, 0u);

    // A change of one vertex colour draws again.
    quadColor = 0xFF0000FF;
    const Shown changed = Frame(scene);
    EXPECT_GT(changed.drawCalls, 0u);
    EXPECT_EQ(At(changed.window, 4, 4), 0x0000FFu);
    EXPECT_EQ(At(changed.window, 18, 18), 0xFFFFFFu);

    // A changed state (only red written) over the same vertices: drawn again.
    EXPECT_EQ(Frame(scene).drawCalls, 0u);
    const Shown masked = Frame([&] {
        scene();
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1);
        Quad(0, 24, 8, 32, 0.5f, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    });
    EXPECT_GT(masked.drawCalls, 0u);
    EXPECT_EQ(At(masked.window, 4, 28), 0xFF0040u);

    // A rested frame leaves the back buffer as drawing it would: its picture,
    // with no clear still owed that a read-back would do.
    Frame(scene);
    EXPECT_EQ(Frame(scene, false).drawCalls, 0u);
    const std::vector<uint32_t> kept = BackBuffer();
    EXPECT_EQ(At(kept, 4, 4), 0x0000FFu);
    EXPECT_EQ(At(kept, 12, 12), 0x0000FFu);
    EXPECT_EQ(At(kept, 18, 18), 0xFFFFFFu);
    EXPECT_EQ(At(kept, 28, 28), 0x00FF00u);
    EXPECT_EQ(At(kept, 28, 2), 0x000040u);

    // New pixels in the texture, the draws all alike: drawn again.
    Frame(scene);
    Fill(0xFFFF00FF);
    const Shown refilled = Frame(scene);
    EXPECT_GT(refilled.drawCalls, 0u);
    EXPECT_EQ(At(refilled.window, 28, 28), 0xFF00FFu);
}

TEST_F(IdleRest, FramesThatHangOnMoreThanTheirOwnDrawsAreDrawnEveryTime)
{
    struct Case
    {
        const char* name;
        std::function<void(IdleRest&)> draw;
    };
    const Case cases[] = {
        {"no clear first: each frame blends over the last",
         [](IdleRest& t) {
             t.device->SetRenderState(D3DRS_ZENABLE, 0);
             t.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
             t.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             t.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
             t.Quad(0, 0, REST_SIZE, REST_SIZE, 0.5f, 0xFF101010);
             t.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
         }},
        {"depth tested without its clear",
         [](IdleRest& t) {
             t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
             t.device->SetRenderState(D3DRS_ZENABLE, 1);
             t.Quad(0, 0, REST_SIZE, REST_SIZE, 0.5f, 0xFFFFFFFF);
         }},
        {"a partial clear",
         [](IdleRest& t) {
             t.device->SetRenderState(D3DRS_ZENABLE, 0);
             t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
             D3DVIEWPORT9 part{4, 4, 8, 8, 0.0f, 1.0f};
             t.device->SetViewport(&part);
             t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
             D3DVIEWPORT9 full{0, 0, REST_SIZE, REST_SIZE, 0.0f, 1.0f};
             t.device->SetViewport(&full);
             t.Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFF);
         }},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(Frame([&] { c.draw(*this); }, false).drawCalls, 0u) << c.name << ", frame " << i;
    // The blending frames really add up, each over the last.
    Frame([&] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); });
    for (int i = 0; i < 3; ++i)
        Frame([&] { cases[0].draw(*this); }, false);
    EXPECT_EQ(At(BackBuffer(), 5, 5), 0x303030u);
}

TEST_F(IdleRest, AReadBackInsideAFrameSeesItsDrawsAndTheFrameStillShows)
{
    auto scene = [&] {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
        Quad(0, 0, 8, 8, 0.5f, 0xFFFFFF00);
    };
    Frame(scene);
    Frame(scene);
    device->BeginScene();
    scene();
    EXPECT_EQ(At(BackBuffer(), 2, 2), 0xFFFF00u); // drawn for the read-back
    Quad(8, 8, 16, 16, 0.5f, 0xFF00FFFF);
    device->EndScene();
    HostD3DCaptureNextPresent();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const std::vector<uint32_t> shown = Window();
    EXPECT_EQ(At(shown, 2, 2), 0xFFFF00u);
    EXPECT_EQ(At(shown, 12, 12), 0x00FFFFu);
    // A frame after one with a read-back is drawn, then rests again.
    EXPECT_GT(Frame(scene).drawCalls, 0u);
    EXPECT_EQ(Frame(scene).drawCalls, 0u);
}

// A loader thread locking a texture while the main thread builds its batch
// leaves the batch and GL alone (the lock used to draw the main thread's
// batch from the loader's thread, which has no GL context); the frame then
// draws at its present, with every quad in place.
TEST_F(IdleRest, ATextureLockedOffTheMainThreadLeavesTheBatchToTheMainThread)
{
    IDirect3DTexture9* loaded = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &loaded, nullptr), D3D_OK);
    auto scene = [&](bool lockElsewhere) {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Quad(0, 0, 8, 8, 0.5f, 0xFFFF0000);
        Quad(8, 8, 16, 16, 0.5f, 0xFF0000FF); // the batch still being built
        if (!lockElsewhere)
            return;
        uint64_t drawsThere = 0;
        std::thread loader([&] {
            const uint64_t before = HostD3DDrawCallCount();
            D3DLOCKED_RECT lr{};
            if (loaded->LockRect(0, &lr, nullptr, 0) == D3D_OK)
                loaded->UnlockRect(0);
            drawsThere = HostD3DDrawCallCount() - before;
        });
        loader.join();
        EXPECT_EQ(drawsThere, 0u) << "no draw from the loader's thread";
        Quad(16, 16, 24, 24, 0.5f, 0xFF0000FF); // joins the batch being built
    };
    Frame([&] { scene(false); }); // the set-up's texture fill: drawn twice
    Frame([&] { scene(false); });
    ASSERT_EQ(Frame([&] { scene(false); }).drawCalls, 0u);
    const Shown locked = Frame([&] { scene(true); });
    EXPECT_GT(locked.drawCalls, 0u) << "touched from elsewhere: drawn";
    EXPECT_EQ(At(locked.window, 4, 4), 0xFF0000u);
    EXPECT_EQ(At(locked.window, 12, 12), 0x0000FFu);
    EXPECT_EQ(At(locked.window, 20, 20), 0x0000FFu);
    loaded->Release();
}

// A frame that draws into a render-target texture (the tactical map's
// terrain picture) sends those draws to GL at once and keeps its back-buffer
// draws held for the present, so GL works on the texture while the frame is
// built further. The picture is what drawing everything at once shows, also
// when a held draw reads the texture before it is drawn into again.
TEST_F(IdleRest, DrawsIntoATextureGoAheadWhileTheBackBufferStaysHeld)
{
    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(device->CreateTexture(REST_SIZE, REST_SIZE, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &picture, nullptr),
              D3D_OK);
    IDirect3DSurface9 *level = nullptr, *back = nullptr, *depth = nullptr;
    ASSERT_EQ(picture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    // The texture cleared to `ground` with a quad of `mark` at (0,0)-(8,8).
    auto paint = [&](DWORD ground, DWORD mark) {
        device->SetRenderTarget(0, level);
        device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, ground, 1.0f, 0);
        Quad(0, 0, 8, 8, 0.5f, mark);
        device->SetRenderTarget(0, back);
        device->SetDepthStencilSurface(depth);
    };
    device->SetRenderState(D3DRS_ZENABLE, 0);
    Frame([&] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0); }, false); // after the set-up's fill
    uint64_t beforePresent = 0;
    const Shown copied = Frame([&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
        const uint64_t start = HostD3DDrawCallCount();
        paint(0xFFFF0000, 0xFF00FF00);
        const RECT part{0, 0, 16, 16};
        EXPECT_EQ(device->StretchRect(level, &part, back, &part, D3DTEXF_POINT), D3D_OK);
        Quad(4, 4, 12, 12, 0.5f, 0xFFFFFFFF);
        device->EndScene(); // the quad's batch ends
        beforePresent = HostD3DDrawCallCount() - start;
        device->BeginScene();
    });
    EXPECT_EQ(beforePresent, 1u) << "the texture's quad alone: the back buffer's copy and quad wait for the present";
    EXPECT_EQ(At(copied.window, 2, 2), 0x00FF00u);
    EXPECT_EQ(At(copied.window, 6, 6), 0xFFFFFFu);
    EXPECT_EQ(At(copied.window, 14, 14), 0xFF0000u);
    EXPECT_EQ(At(copied.window, 20, 20), 0x000040u);

    // A held draw reads the texture, which is then drawn into again: the
    // held draw shows the texture as it was when it was drawn.
    const Shown redrawn = Frame([&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
        paint(0xFFFF0000, 0xFF00FF00);
        device->SetTexture(0, picture);
        BoundTextureQuad(0, 0, 16, 16);
        device->SetTexture(0, nullptr);
        paint(0xFF0000FF, 0xFFFFFF00);
        device->SetTexture(0, picture);
        BoundTextureQuad(16, 16, 32, 32);
        device->SetTexture(0, nullptr);
    });
    EXPECT_EQ(At(redrawn.window, 1, 1), 0x00FF00u);
    EXPECT_EQ(At(redrawn.window, 12, 12), 0xFF0000u);
    EXPECT_EQ(At(redrawn.window, 17, 17), 0xFFFF00u);
    EXPECT_EQ(At(redrawn.window, 28, 28), 0x0000FFu);
    depth->Release();
    back->Release();
    level->Release();
    picture->Release();
}

// A sprite that moves a step among others (a waiting troop bobbing on the
// map): the frame is drawn only around the primitives that changed, and its
// picture is the one a whole draw of it gives. Frames that cannot be told
// apart primitive by primitive are drawn whole.
TEST_F(IdleRest, AFrameThatMovesAFewSpritesIsDrawnOnlyWhereTheyWereAndAre)
{
    struct Scene
    {
        int bob = 0;           // rows the middle sprite is moved down
        DWORD clear = 0xFF000040;
        bool extraSprite = false; // one more in the sprites' batch
        bool extraBatch = false;
        bool depthTested = false;
        int farBob = 0; // rows a sprite in the far corner is moved up
    };
    auto draw = [&](const Scene& sc) {
        device->SetRenderState(D3DRS_ZENABLE, sc.depthTested ? 1 : 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, sc.clear, 1.0f, 0);
        TexturedQuad(0, 0, REST_SIZE, REST_SIZE / 2); // a batch of its own under the sprites
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // One batch: the moving sprite overlaps those drawn before and after it.
        Quad(2, 10, 10, 18, 0.5f, 0x80FF0000);
        Quad(8, 12 + sc.bob, 16, 20 + sc.bob, 0.5f, 0x8000FFFF);
        Quad(14, 14, 22, 22, 0.5f, 0x80FFFF00);
        Quad(26, 26 - sc.farBob, 30, 30 - sc.farBob, 0.5f, 0xC000FF00);
        if (sc.extraSprite)
            Quad(24, 24, 28, 28, 0.5f, 0xC0FFFFFF);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        if (sc.extraBatch)
            Quad(24, 2, 28, 6, 0.5f, 0xFFFFFFFF);
    };
    // The picture a whole draw gives, from any back buffer.
    auto whole = [&](const Scene& sc) {
        HostD3DSetResting(false);
        const Shown s = Frame([&] { draw(sc); });
        HostD3DSetResting(true);
        return s.window;
    };
    const Scene up{}, down{6}; // farther than the margin drawn around a change
    const std::vector<uint32_t> upPicture = whole(up), upBackBuffer = BackBuffer();
    const std::vector<uint32_t> downPicture = whole(down);
    ASSERT_NE(upPicture, downPicture);

    Frame([&] { draw(up); });
    for (int i = 0; i < 4; ++i) {
        const Scene& sc = i % 2 ? up : down;
        const uint64_t parts = HostD3DPartFrameCount();
        const Shown s = Frame([&] { draw(sc); });
        EXPECT_EQ(HostD3DPartFrameCount(), parts + 1) << "step " << i;
        EXPECT_GT(s.drawCalls, 0u);
        EXPECT_EQ(s.window, i % 2 ? upPicture : downPicture) << "step " << i;
    }
    // The back buffer itself, pixel for pixel, holds the whole picture too.
    EXPECT_EQ(BackBuffer(), upBackBuffer);

    struct Case
    {
        const char* name;
        Scene scene;
        bool inPart;
    };
    const Case cases[] = {
        {"one more sprite in a batch: drawn around that batch", {0, 0xFF000040, true}, true},
        {"two sprites far apart", {6, 0xFF000040, false, false, false, 6}, true},
        {"a sprite moved less than its size: where it was and is overlap", {2}, true},
        {"another clear colour", {2, 0xFF400000}, false},
        {"another number of batches", {0, 0xFF000040, false, true}, false},
        {"depth tested", {2, 0xFF000040, false, false, true}, false},
    };
    for (const Case& c : cases) {
        Frame([&] { draw(up); });
        const std::vector<uint32_t> expected = whole(c.scene);
        ASSERT_NE(expected, upPicture) << c.name;
        Frame([&] { draw(up); });
        const uint64_t parts = HostD3DPartFrameCount();
        const Shown s = Frame([&] { draw(c.scene); });
        EXPECT_EQ(HostD3DPartFrameCount(), parts + (c.inPart ? 1 : 0)) << c.name;
        EXPECT_EQ(s.window, expected) << c.name;
    }
}

using TextureThreads = IdleRest;

// The device keeps a texture that is set: the game may release it and still
// draw with it until another texture takes its stage.
TEST_F(TextureThreads, ATextureReleasedWhileSetIsDrawnUntilItsStageIsTaken)
{
    IDirect3DTexture9* red = MakeTexture(0xFFFF0000);
    device->SetTexture(0, red);
    red->Release(); // the game's reference
    const Shown shown = Frame([&] {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        BoundTextureQuad(0, 0, 16, 16);
    });
    EXPECT_EQ(At(shown.window, 4, 4), 0xFF0000u);
    device->SetTexture(0, nullptr); // now it ends
    EXPECT_EQ(At(Frame([&] { BoundTextureQuad(0, 0, 16, 16); }).window, 4, 4), 0xFFFFFFu) << "untextured";
}

// A loader thread lets go of the last reference of a texture whose quad the
// frame holds for its present: the texture ends after the present, which
// draws the quad with it.
TEST_F(TextureThreads, ATextureReleasedOnALoaderThreadEndsAfterThePresent)
{
    IDirect3DTexture9* red = MakeTexture(0xFFFF0000);
    Frame([] {}, false); // the fill drew this frame at once: the next one holds its draws
    const Shown shown = Frame([&] {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, red);
        BoundTextureQuad(0, 0, 16, 16);
        device->SetTexture(0, nullptr);
        Quad(16, 16, 24, 24, 0.5f, 0xFF0000FF);
        std::thread loader([&] { red->Release(); });
        loader.join();
    });
    EXPECT_EQ(At(shown.window, 4, 4), 0xFF0000u);
    EXPECT_EQ(At(shown.window, 20, 20), 0x0000FFu);
}

// A texture whose pixels only GL holds (drawn once), locked on a loader
// thread: the main thread reads them back at its present and the loader gets
// them; without a present in time the lock fails and changes nothing.
TEST_F(TextureThreads, ALoaderLocksATextureOnlyGlHoldsThroughTheMainThread)
{
    IDirect3DTexture9* blue = MakeTexture(0xFF0000FF);
    auto scene = [&] {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, blue);
        BoundTextureQuad(0, 0, 16, 16);
        device->SetTexture(0, nullptr);
    };
    Frame(scene); // uploaded: the texture keeps no copy

    // No present while the loader waits.
    HRESULT late = D3D_OK;
    std::thread waiting([&] {
        DWORD texel = 0;
        late = FirstTexel(blue, &texel);
    });
    waiting.join();
    EXPECT_EQ(late, D3DERR_INVALIDCALL);
    EXPECT_EQ(At(Frame(scene).window, 4, 4), 0x0000FFu) << "the failed lock left the texture as it was";

    std::atomic<bool> done{false};
    HRESULT result = D3DERR_INVALIDCALL;
    DWORD texel = 0;
    std::thread loader([&] {
        result = FirstTexel(blue, &texel);
        done = true;
    });
    // Frames that leave the texture alone while the loader has it locked.
    for (int frames = 0; !done && frames < 10000; ++frames)
        Frame([] {}, false);
    loader.join();
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(texel, 0xFF0000FFu);
    EXPECT_EQ(At(Frame(scene).window, 4, 4), 0x0000FFu);
    blue->Release();
}

} // namespace
