// Single quads, the stored viewport and render targets over the recording
// backend: the scale rules, the source rectangle of a textured quad, and the
// targets the story's pages are composed in.
#include "gfx/draw_fixture.h"

#include "platform/draw/draw_array.h"
#include "platform/draw/draw_quad.h"
#include "platform/draw/texture_front.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ov::platform;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// Draws single quads through the platform calls on a recording device, then checks what the device
// logged instead of any pixels. The fixture makes the device, a 64 by 32 white texture and a
// full-size viewport. Each test issues its draws and calls Quads(), which folds every logged
// DrawPrimitiveUP into one box of screen corners, texture corners and colour. The box starts with
// its minima high and maxima low, so the first vertex replaces them all. Render targets are
// checked through the logged SetRenderTarget calls and the device's pending release count.
struct QuadBox
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    uint32_t colour = 0;
};

class DrawQuadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok);
        const std::vector<uint32_t> white(64 * 32, 0xFFFFFFFFu);
        texture = p_texture_from_pixels(64, 32, white.data());
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->GetTextureWidth(), 64);
        // The stored viewport feeds the scale of some quads, so each test starts from 1920 by
        // 1080, and TearDown puts that back for whatever runs next.
        p_draw_set_viewport(0, 0, 1920, 1080);
        HostD3DClearLog();
    }
    void TearDown() override { p_draw_set_viewport(0, 0, 1920, 1080); }
    std::vector<QuadBox> Quads()
    {
        std::vector<QuadBox> out;
        for (const auto& c : CallsNamed("DrawPrimitiveUP")) {
            QuadBox b;
            for (const auto& v : ScreenVertices(c)) {
                b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
                b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
                b.u0 = std::min(b.u0, v.u), b.v0 = std::min(b.v0, v.v);
                b.u1 = std::max(b.u1, v.u), b.v1 = std::max(b.v1, v.v);
                b.colour = v.color;
            }
            out.push_back(b);
        }
        // Reading empties the log, so a second call returns only the quads drawn since the first;
        // a test must keep the result if it needs it twice.
        HostD3DClearLog();
        return out;
    }
    DrawDeviceScope scope{HostD3DBackend::Recording};
    CDrawSurface* texture = nullptr;
};

TEST_F(DrawQuadTest, ScaleTypesAndTheStoredViewport)
{
    struct Case
    {
        int viewportW, viewportH, scaleType;
        float scale;
    };
    // Type 0 keeps coordinates as given and type 4 scales by 1.5 at full size. Type -1 follows the
    // stored viewport: 1920 / 1280 = 1.5, so x 10 lands at 15 and the bottom edge, 20 + 50 = 70,
    // at 105.
    for (Case c : {Case{1920, 1080, 0, 1.0f}, Case{1920, 1080, 4, 1.5f}, Case{1920, 1080, -1, 1.0f},
                   Case{1280, 720, -1, 1.5f}, Case{1280, 720, 0, 1.0f}}) {
        p_draw_set_viewport(0, 0, c.viewportW, c.viewportH);
        int stored[4];
        p_draw_get_viewport(stored);
        EXPECT_EQ(stored[2], c.viewportW);
        HostD3DClearLog();
        p_draw_quad(10, 20, 0, 100, 50, 0, 0x80FF0000u, c.scaleType);
        auto q = Quads();
        ASSERT_EQ(q.size(), 1u) << c.scaleType;
        EXPECT_FLOAT_EQ(q[0].x0, 10 * c.scale) << c.scaleType << " " << c.viewportW;
        EXPECT_FLOAT_EQ(q[0].y1, 70 * c.scale) << c.scaleType << " " << c.viewportW;
        EXPECT_EQ(q[0].colour, 0x80FF0000u);
    }
}

TEST_F(DrawQuadTest, ASourceRectangleServesOneQuad)
{
    p_draw_set_texture(texture, 0);
    p_draw_set_source(16, 8, 32, 16);
    p_draw_quad(0, 0, 0, 256, 128, DRAW_QUAD_TEXTURED, 0xFFFFFFFFu, 0);
    p_draw_quad(0, 0, 0, 256, 128, DRAW_QUAD_TEXTURED, 0xFFFFFFFFu, 0);
    auto q = Quads();
    ASSERT_EQ(q.size(), 2u);
    // Texture corners are the source rectangle divided by the texture size: 16 / 64 and 8 / 32
    // give 0.25, (16 + 32) / 64 and (8 + 16) / 32 give 0.75.
    EXPECT_FLOAT_EQ(q[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v0, 0.25f);
    EXPECT_FLOAT_EQ(q[0].u1, 0.75f);
    EXPECT_FLOAT_EQ(q[0].v1, 0.75f);
    EXPECT_FLOAT_EQ(q[1].u0, 0.0f) << "the next quad shows the whole texture";
    EXPECT_FLOAT_EQ(q[1].u1, 1.0f);
    // Nothing is drawn for an empty or broken size.
    p_draw_quad(0, 0, 0, 0, 10, 0, 0xFFFFFFFFu, 0);
    p_draw_quad(0, 0, 0, 10, -1, 0, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(DrawQuadTest, RenderTargetsAreMadeBoundAndReleased)
{
    CDrawSurface* target = p_render_target_create(1920, 1080);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetTextureWidth(), 1920);
    EXPECT_EQ(p_render_target_create(0, 1080), nullptr);
    p_render_target_bind(target);
    EXPECT_EQ(CallsNamed("SetRenderTarget").back().args[1], 1) << "a texture target";
    p_render_target_bind(nullptr);
    EXPECT_EQ(CallsNamed("SetRenderTarget").back().args[1], 0) << "the back buffer again";
    const int pending = scope.body->GetPendingReleaseCount();
    // The call without the flag must come first: it leaves the target alive, so the same pointer
    // can be released again below. With the flag, the target joins the pending releases.
    p_render_target_release(target, 0);
    EXPECT_EQ(scope.body->GetPendingReleaseCount(), pending) << "kept without the flag";
    p_render_target_release(target, 1);
    EXPECT_EQ(scope.body->GetPendingReleaseCount(), pending + 1);
}

} // namespace
