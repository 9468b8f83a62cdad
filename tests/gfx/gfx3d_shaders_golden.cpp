// The 3D side's built-in effect texts compile on the real device and look as
// they should: "sys_default" pass 0 samples the nearest texel, pass 1
// filters linearly, both through mWVP; "sys_font" passes positions through.
#include "gfx/draw_fixture.h"

#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/vx_shader.h"
#include "engine/gfx/vx_vbuffer.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

class BuiltinShaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        dev = scope.device;
        // A 2 x 2 texture: red, green / blue, white.
        std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        auto png = HostEncodePngRgba(2, 2, rgba.data());
        dev->LoadTextureMemory("quad", png.data(), int(png.size()), &tex, 0);
        ASSERT_NE(tex, nullptr);
        // A quad over the whole target, in clip space.
        ASSERT_TRUE(MakeClipQuad(vb));
    }
    void TearDown() override
    {
        if (dev) {
            dev->ReleaseTexture(tex);
            dev->EndScene(0);
            dev->Present();
        }
    }
    // Draws the quad with one pass of an effect text; the 480 x 270 readback.
    std::vector<uint8_t> Draw(const char* text, int pass)
    {
        vxShader fx;
        EXPECT_TRUE(fx.CreateFromMemory(text, "builtin", false));
        dev->SetClearColor(DrawColorFromBytes(0, 0, 0, 255));
        dev->BeginFrame(PackedColor());
        dev->SetRenderMode(7, 0);
        dev->SetRenderMode(22, 1);
        fx.Begin(pass);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (fx.HasParam(VXP_mWVP))
            fx.SetMatrix(VXP_mWVP, identity);
        fx.SetTexture(VXP_Tex, tex);
        fx.CommitChanges();
        vb.Bind();
        vb.Draw(0, 2);
        fx.End();
        return GoldenReadBack();
    }
    // Within 2 per channel.
    static bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 2)
                return false;
        return true;
    }

    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    CDrawDevice* dev = nullptr;
    CDrawSurface* tex = nullptr;
    VXVBuffer vb;
};

TEST_F(BuiltinShaders, DefaultPointAndLinearPasses)
{
    // Just left of and above the middle: the red texel's quarter.
    auto point = Draw(kEffectSysDefault, 0);
    EXPECT_EQ(GoldenProbe(point, 230, 125), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(GoldenProbe(point, 400, 240), (std::array<int, 3>{255, 255, 255}));
    auto linear = Draw(kEffectSysDefault, 1);
    auto mixed = GoldenProbe(linear, 230, 125);
    EXPECT_LT(mixed[0], 230);
    EXPECT_GT(mixed[1] + mixed[2], 60);
    // Texel centres are exact either way.
    EXPECT_TRUE(Near(GoldenProbe(linear, 120, 67), {255, 0, 0}));
}

TEST_F(BuiltinShaders, FontPassesPositionsThrough)
{
    auto img = Draw(kEffectSysFont, 0);
    EXPECT_TRUE(Near(GoldenProbe(img, 120, 67), {255, 0, 0}));
    EXPECT_TRUE(Near(GoldenProbe(img, 360, 67), {0, 255, 0}));
    auto mixed = GoldenProbe(img, 230, 125);
    EXPECT_LT(mixed[0], 230);
}

} // namespace
