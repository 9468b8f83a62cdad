// The draw device over the recording backend: what it asks of Direct3D.
#include "gfx/draw_fixture.h"

#include "engine/core/data_file.h"

#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// Drives the draw device over the recording backend and checks the Direct3D calls and render
// states it leaves in the log. The log only grows until HostD3DClearLog, so tests clear it just
// before the step they measure. Calls go through dev(), while scope.body gives the counts and
// lists behind it, such as textures, queued quads and pending releases. The later tests load
// textures from memory and from a temporary data root, and follow their sharing and release.
class DrawDeviceTest : public ::testing::Test
{
protected:
    DrawDeviceScope scope{HostD3DBackend::Recording};
    CDrawDevice* dev() { return scope.device; }
};

TEST_F(DrawDeviceTest, CreatesWithDepthAndDefaultStates)
{
    ASSERT_TRUE(scope.ok);
    // Both globals must lead to the same device, whichever one a caller uses.
    EXPECT_EQ(g_pDrawDevice, g_pDrawDeviceBody);
    EXPECT_EQ(scope.body->GetTextureCount(), 3); // empty, back buffer, depth
    EXPECT_TRUE(scope.body->GetBackBufferEntry()->HasDepthSurface());
}

TEST_F(DrawDeviceTest, RenderTargetOfWidthZeroIsRefusedAndAddsNothing)
{
    CDrawSurface* rt = nullptr;
    DrawTargetDesc d;
    d.width = 0;
    d.height = 720;
    d.depth = 1;
    // The refusal comes before anything is registered: no surface is handed out and the texture
    // count stays at the device's own three.
    EXPECT_EQ(dev()->CreateRenderTarget(&d, &rt), 0);
    EXPECT_EQ(rt, nullptr);
    EXPECT_EQ(scope.body->GetTextureCount(), 3);

    d.width = 1280;
    ASSERT_EQ(dev()->CreateRenderTarget(&d, &rt), 1);
    ASSERT_NE(rt, nullptr);
    EXPECT_STREQ(rt->GetName(), "RenderTarget");
    ASSERT_TRUE(rt->HasDepthSurface());
    EXPECT_STREQ(rt->GetDepthSurface()->GetName(), "ZBuffer");
    // A target asked for with depth adds two entries, its colour surface and its depth surface: 3
    // + 2 = 5.
    EXPECT_EQ(scope.body->GetTextureCount(), 5);
    EXPECT_EQ(dev()->SetRenderTarget(rt), 1);
    EXPECT_EQ(dev()->SetRenderTarget(nullptr), 0); // back on the screen, answers 0 all the same
}

TEST_F(DrawDeviceTest, SecondBeginFrameClearsToBlackAndAnswersZero)
{
    dev()->SetClearColor(DrawColorFromBytes(10, 20, 30, 0));
    EXPECT_EQ(dev()->BeginFrame(PackedColor()), 1);
    auto first = CallsNamed("Clear");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].args[0], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // The clear colour was given with alpha 0, yet the clear is opaque: 10, 20, 30 becomes FF 0A
    // 14 1E.
    EXPECT_EQ(first[0].args[1], 0xFF0A141E);
    HostD3DClearLog();
    // The first frame is still open here. The call clears again, to black instead of the set
    // colour, and begins no second scene, which the emptied log shows.
    EXPECT_EQ(dev()->BeginFrame(PackedColor()), 0);
    auto second = CallsNamed("Clear");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].args[1], 0xFF000000);
    EXPECT_TRUE(CallsNamed("BeginScene").empty());
    // The scene opened by the first BeginFrame is still there to be ended.
    EXPECT_EQ(dev()->EndScene(0), 1);
    EXPECT_TRUE(dev()->Present());
}

TEST_F(DrawDeviceTest, ViewportOrdersCornersAndClampsToTheBackBuffer)
{
    // Rectangles include both corners, so a size is the difference plus one: rows 10 to 20 give a
    // height of 11.
    struct Case
    {
        CVRect rect;
        int64_t x, y, w, h;
    } cases[] = {
        {CVRect().Set(100, 10, 50, 20), 50, 10, 1, 11},       // x1 < x0: left = x1, width 1
        {CVRect().Set(-5, -5, 5000, 5000), 0, 0, 1920, 1080}, // clamped to the target
    };
    for (const auto& c : cases) {
        HostD3DClearLog();
        dev()->SetViewport(c.rect);
        auto vp = CallsNamed("SetViewport");
        ASSERT_EQ(vp.size(), 1u);
        EXPECT_EQ(vp[0].args, (std::vector<int64_t>{c.x, c.y, c.w, c.h}));
    }
}

// Uses its own scope instead of the fixture because the window size is fixed when the scope is
// made.
TEST(DrawDeviceWindow, SmallWindowKeepsTheFullBackBuffer)
{
    DrawDeviceScope scope(HostD3DBackend::Recording, 1280, 720);
    ASSERT_TRUE(scope.ok);
    // The entry reports the window's width, but the viewport below is not clamped to it: 0 to 1919
    // still gives 1920.
    EXPECT_EQ(scope.body->GetBackBufferEntry()->GetTextureWidth(), 1280);
    HostD3DClearLog();
    scope.device->SetViewport(CVRect().Set(0, 0, 1919, 1079));
    auto vp = CallsNamed("SetViewport");
    ASSERT_EQ(vp.size(), 1u);
    EXPECT_EQ(vp[0].args[2], 1920);
    EXPECT_EQ(vp[0].args[3], 1080);
}

TEST_F(DrawDeviceTest, BlendPresetsAndStencil)
{
    // Preset 0 is plain alpha blending, 1 adds the source to the target, and 2 subtracts the
    // source from the target.
    struct Case
    {
        int value;
        int64_t op, src, dst;
    } cases[] = {{0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                 {1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                 {2, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
    for (const auto& c : cases) {
        HostD3DClearLog();
        dev()->SetRenderMode(260, c.value);
        EXPECT_EQ(LastRenderState(D3DRS_ALPHABLENDENABLE), 1);
        EXPECT_EQ(LastRenderState(D3DRS_BLENDOP), c.op);
        EXPECT_EQ(LastRenderState(D3DRS_SRCBLEND), c.src);
        EXPECT_EQ(LastRenderState(D3DRS_DESTBLEND), c.dst);
    }
    // The three stencil calls share one log, so each check reads the latest value written so far.
    // The third argument chooses between replacing the stencil value (1) and keeping it (0).
    HostD3DClearLog();
    dev()->SetStencil(519, 1, 1);
    EXPECT_EQ(LastRenderState(D3DRS_STENCILFUNC), D3DCMP_ALWAYS);
    EXPECT_EQ(LastRenderState(D3DRS_STENCILPASS), D3DSTENCILOP_REPLACE);
    dev()->SetStencil(514, 1, 0);
    EXPECT_EQ(LastRenderState(D3DRS_STENCILFUNC), D3DCMP_EQUAL);
    EXPECT_EQ(LastRenderState(D3DRS_STENCILPASS), D3DSTENCILOP_KEEP);
    dev()->SetStencil(600, 0, 0); // unknown function keeps the last one
    EXPECT_EQ(LastRenderState(D3DRS_STENCILFUNC), D3DCMP_EQUAL);
    EXPECT_EQ(LastRenderState(D3DRS_STENCILENABLE), 1);
}

TEST_F(DrawDeviceTest, QueueDropsThe33rdQuadAndFlushDrawsAgain)
{
    DrawTransform2D m;
    // The queue holds 32 quads, and the 33rd is dropped without disturbing those already queued.
    for (int i = 0; i < 33; ++i)
        dev()->QueueQuad(nullptr, 0, 0, 1, 1, 0, 0, 10, 10, m, DrawColorFromBytes(255, 255, 255, 255), i % 3);
    EXPECT_EQ(scope.body->GetQueuedQuadCount(), 32);
    dev()->FlushQueue();
    EXPECT_EQ(CallsNamed("DrawPrimitiveUP").size(), 32u);
    // A flush leaves the queue full, so the same 32 quads are drawn again and the log reaches 64.
    // Only the next BeginFrame is seen to empty it.
    dev()->FlushQueue();
    EXPECT_EQ(CallsNamed("DrawPrimitiveUP").size(), 64u);
    dev()->BeginFrame(PackedColor());
    EXPECT_EQ(scope.body->GetQueuedQuadCount(), 0);
}

TEST_F(DrawDeviceTest, LineWidthAndPolygonCounts)
{
    // Thick lines are built from several thin ones in a single call. The second logged argument is
    // the primitive count, here the number of lines, and width 0 draws like width 1.
    struct Case
    {
        int width;
        int64_t lines;
    } cases[] = {{0, 1}, {1, 1}, {2, 4}, {5, 9}};
    for (const auto& c : cases) {
        HostD3DClearLog();
        dev()->DrawLine(0, 0, 100, 100, PackedColor(), c.width);
        auto draws = CallsNamed("DrawPrimitiveUP");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0], D3DPT_LINELIST);
        EXPECT_EQ(draws[0].args[1], c.lines) << "width " << c.width;
    }
    // The virtual screen's centre lands on clip (0, 0).
    HostD3DClearLog();
    // Clip x is x / 960 - 1 and clip y is 1 - y / 540, with y pointing up, so the top right corner
    // (1920, 0) lands on (1, 1).
    dev()->DrawLine(960, 540, 1920, 0, PackedColor(), 1);
    auto line = CallsNamed("DrawPrimitiveUP")[0];
    float xy[4];
    std::memcpy(xy, line.data.data(), 8);
    // Vertices are 16 bytes apart with x and y first, so the second point starts at byte 16.
    std::memcpy(xy + 2, line.data.data() + 16, 8);
    EXPECT_FLOAT_EQ(xy[0], 0.0f);
    EXPECT_FLOAT_EQ(xy[1], 0.0f);
    EXPECT_FLOAT_EQ(xy[2], 1.0f);
    EXPECT_FLOAT_EQ(xy[3], 1.0f);

    HostD3DClearLog();
    // The polygon is cut to 18 points. A strip of n vertices makes n - 2 triangles, hence 16
    // triangles and 18 * 16 bytes of data for the 20 points given.
    std::vector<DrawVec4> pts(20);
    dev()->DrawPolygon(pts.data(), PackedColor(), 20);
    auto poly = CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_EQ(poly[0].args[0], D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(poly[0].args[1], 16);
    EXPECT_EQ(poly[0].data.size(), 18u * 16u);
}

TEST_F(DrawDeviceTest, PaddedSpriteMapsOnlyTheImage)
{
    auto png = MakePng(300, 200, 255, 0, 0, 255);
    CDrawSurface* tex = nullptr;
    ASSERT_EQ(dev()->LoadTextureMemory("/ui/pic.png", png.data(), static_cast<int>(png.size()), &tex, 0), 1);
    ASSERT_NE(tex, nullptr);
    // The 300 x 200 image sits in a 512 x 256 texture, so the sprite must stop at 300/512 and
    // 200/256 or the padding would show.
    EXPECT_EQ(tex->GetTextureWidth(), 512);
    EXPECT_EQ(tex->GetTextureHeight(), 256);
    HostD3DClearLog();
    DrawTransform2D m;
    m.tx = 10;
    m.ty = 20;
    dev()->DrawSprite(tex, m, DrawColorFromBytes(255, 255, 255, 255), 0, 0);
    auto draws = CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    auto v = ScreenVertices(draws[0]);
    ASSERT_EQ(v.size(), 4u);
    // Vertices 0 and 3 are opposite corners, so their difference is the drawn size and the offset
    // of (10, 20) cancels out.
    EXPECT_FLOAT_EQ(v[3].x - v[0].x, 300.0f);
    EXPECT_FLOAT_EQ(v[3].y - v[0].y, 200.0f);
    EXPECT_FLOAT_EQ(v[3].u, 300.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[3].v, 200.0f / 256.0f);
    EXPECT_EQ(LastRenderState(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);

    // Black with the additive flag blends additively.
    HostD3DClearLog();
    dev()->DrawSprite(tex, m, DrawColorFromBytes(0, 0, 0, 255), 0, 1);
    EXPECT_EQ(LastRenderState(D3DRS_DESTBLEND), D3DBLEND_ONE);

    // A missing texture (a movie with no frame yet) draws nothing.
    HostD3DClearLog();
    // The answer is still 1, so callers cannot tell from it that nothing was drawn.
    EXPECT_EQ(dev()->DrawSprite(nullptr, m, PackedColor(), 1, 0), 1);
    EXPECT_TRUE(CallsNamed("DrawPrimitiveUP").empty());
}

TEST_F(DrawDeviceTest, Strip2DNeedsKind104AndThreeVertices)
{
    Strip2DVertex v[4] = {{0, 0, 0, 0, 0, DrawColorFromBytes(1, 2, 3, 4)},
                          {1920, 0, 0, 1, 0, DrawColorFromBytes(1, 2, 3, 4)},
                          {0, 1080, 0, 0, 1, DrawColorFromBytes(1, 2, 3, 4)},
                          {1920, 1080, 0, 1, 1, DrawColorFromBytes(1, 2, 3, 4)}};
    // Another kind is passed over with answer 1, while too few vertices answers 0. Neither one
    // draws.
    EXPECT_EQ(dev()->DrawStrip2D(105, v, 4), 1);
    EXPECT_EQ(dev()->DrawStrip2D(104, v, 2), 0);
    EXPECT_TRUE(CallsNamed("DrawPrimitiveUP").empty());
    EXPECT_EQ(dev()->DrawStrip2D(104, v, 4), 1);
    auto draws = CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    auto sv = ScreenVertices(draws[0]);
    // Bytes 1, 2, 3, 4 are red, green, blue and alpha, packed with alpha on top.
    EXPECT_EQ(sv[3].color, 0x04010203u);
    EXPECT_FLOAT_EQ(sv[3].x, 1920.0f);
}

TEST_F(DrawDeviceTest, TextureListSharesByNameAndReleasesAfterTheFrame)
{
    auto png = MakePng(8, 8, 0, 255, 0, 255);
    CDrawSurface* a = nullptr;
    CDrawSurface* b = nullptr;
    ASSERT_EQ(dev()->LoadTextureMemory("/Pic/One.png", png.data(), static_cast<int>(png.size()), &a, 0), 1);
    // The same name in other letter case and without its leading slash: the same object.
    ASSERT_EQ(dev()->LoadTextureMemory("pic/one.PNG", nullptr, 0, &b, 0), 1);
    EXPECT_EQ(a, b);
    // Loading a known name needs no data and adds a reference to the shared object.
    EXPECT_EQ(a->GetRefCount(), 2);
    // The first release only lowers the count from 2 to 1. The second queues the texture, which
    // stays in the list until ReleasePendingTextures runs.
    EXPECT_EQ(dev()->ReleaseTexture(a), 1);
    EXPECT_EQ(scope.body->GetPendingReleaseCount(), 0);
    EXPECT_EQ(dev()->ReleaseTexture(a), 1);
    EXPECT_EQ(scope.body->GetPendingReleaseCount(), 1);
    EXPECT_TRUE(scope.body->IsInTextureList(a));
    scope.body->ReleasePendingTextures();
    EXPECT_FALSE(scope.body->IsInTextureList(a));

    // Not known and no data: answers 0 and hands out null.
    CDrawSurface* c = reinterpret_cast<CDrawSurface*>(1);
    // The pointer starts out non-null, so finding null afterwards proves that the failed load
    // wrote it.
    EXPECT_EQ(dev()->LoadTextureMemory("never.png", nullptr, 0, &c, 0), 0);
    EXPECT_EQ(c, nullptr);
    // The device's own entries are never released.
    EXPECT_EQ(dev()->ReleaseTexture(scope.body->GetBackBufferEntry()), 0);
    EXPECT_EQ(dev()->ReleaseTexture(nullptr), 0);
}

TEST_F(DrawDeviceTest, LoadingByNameFromTheDataRoot)
{
    std::string root = std::string(OSTREVAN_BINARY_DIR) + "/draw_test_root";
    std::string mk = "mkdir -p " + root + "/UI";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    auto png = MakePng(4, 4, 1, 2, 3, 255);
    // All three files hold the same PNG bytes, so the .GTF name loads by its content. The third
    // file lies one level above UI for the escape check at the end.
    for (const char* n : {"/UI/A.QVA", "/UI/B.GTF", "/secret.png"}) {
        FILE* f = std::fopen((root + n).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    // The data root is shared by the whole process, so the old one is put back at the end.
    std::string oldRoot = GetDataRoot();
    // A root that itself contains ".." still serves the files below it.
    SetDataRoot((root + "/UI/..").c_str());
    CDrawSurface* t = nullptr;
    // .GTF loads the .QVA of the same name unless the extension is kept.
    ASSERT_EQ(dev()->LoadTextureFile("/UI/A.GTF", &t, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_STREQ(t->GetName(), "UI/A.QVA");
    // No B.QVA exists, so this load succeeds only if the .GTF name is kept.
    EXPECT_EQ(dev()->LoadTextureFile("UI/B.GTF", &t, 0, 0, 0, 0, 0, 0, 1), 1);
    // Differs from the first load only in letter case, so it finds that texture and raises its
    // count to 2.
    EXPECT_EQ(dev()->LoadTexture("UI/a.qva", &t, 0, 0, 0), 1);
    EXPECT_EQ(t->GetRefCount(), 2);
    // Names from data never leave the data root.
    SetDataRoot((root + "/UI").c_str());
    // The file does exist one level above this root, so the refusal comes from the name and not
    // from a missing file. The earlier texture pointer is overwritten with null.
    EXPECT_EQ(dev()->LoadTextureFile("../secret.png", &t, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(t, nullptr);
    SetDataRoot(oldRoot.c_str());
}

} // namespace
