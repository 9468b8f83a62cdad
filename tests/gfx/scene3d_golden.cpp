// The 3D demo scene through the real device: frames 20, 30, 60 and 120 (the
// scene half-way in from black, the turret turned and the camera moved, the marked tank's
// shadow, particles in different cells, the closing layers); and the scene
// renderer's and the post effect's effect texts compiled on the device, with
// the post effect's blur and blend checked on a small image.
#include "gfx/draw_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/scene3d_demo.h"
#include "engine/gfx/vx_shader.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/d3d9/d3dx9.h"
#include "support/golden.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

TEST(Scene3dGolden, DemoFrames)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    ovtest::ResetModelState();
    std::string data = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
    SetDataRoot(data.c_str());
    CVFileMgr::GetInstance().SetRootPath(data.c_str());
    {
        CVDemoApp demo;
        ASSERT_TRUE(demo.Start());
        for (int f = 1; f <= 120; ++f) {
            demo.Step();
            if (f == 20 || f == 30 || f == 60 || f == 120) {
                const std::string problem = GoldenCompare("scene3d_" + std::to_string(f));
                EXPECT_TRUE(problem.empty()) << problem;
            }
        }
    }
    ovtest::ResetModelState();
    CVFileMgr::GetInstance().SetRootPath("");
}

class SceneEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        dev = scope.device;
        // Source: red, green / blue, white; filter and mask textures of one colour.
        std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        auto png = HostEncodePngRgba(2, 2, rgba.data());
        dev->LoadTextureMemory("fov_src", png.data(), int(png.size()), &source, 0);
        auto black = MakePng(1, 1, 0, 0, 0, 255), white = MakePng(1, 1, 255, 255, 255, 255);
        dev->LoadTextureMemory("fov_black", black.data(), int(black.size()), &dark, 0);
        dev->LoadTextureMemory("fov_white", white.data(), int(white.size()), &light, 0);
        ASSERT_TRUE(source && dark && light);
        // A quad over the whole target, in clip space.
        ASSERT_TRUE(MakeClipQuad(vb));
    }
    void TearDown() override
    {
        if (dev) {
            for (CDrawSurface* s : {source, dark, light})
                dev->ReleaseTexture(s);
            dev->EndScene(0);
            dev->Present();
        }
    }
    // One pass of "sys_pe_fov" over the whole target; the 480 x 270 readback.
    std::vector<uint8_t> Fov(float spacing, CDrawSurface* filter, float alpha, CDrawSurface* mask)
    {
        ID3DXEffect* fx = nullptr;
        EXPECT_EQ(D3DXCreateEffect(GetD3DDevice(), kCVEffectPeFov, UINT(std::strlen(kCVEffectPeFov)), nullptr,
                                   nullptr, 0, nullptr, &fx, nullptr),
                  0);
        if (!fx)
            return {};
        dev->SetClearColor(DrawColorFromBytes(0, 0, 0, 255));
        dev->BeginFrame(PackedColor());
        dev->SetRenderMode(7, 0);
        dev->SetRenderMode(22, 1);
        fx->SetTechnique(fx->GetTechniqueByName("TShader"));
        UINT passes = 0;
        fx->Begin(&passes, 0);
        fx->BeginPass(0);
        fx->SetFloat(fx->GetParameterByName(nullptr, "fIdx"), spacing);
        fx->SetFloat(fx->GetParameterByName(nullptr, "fIdx2"), alpha);
        D3DXVECTOR4 offset{}, blue{};
        blue.z = 1.0f, blue.w = 1.0f;
        fx->SetVector(fx->GetParameterByName(nullptr, "vTmp1"), &offset);
        fx->SetVector(fx->GetParameterByName(nullptr, "colTmp1"), &blue);
        fx->SetTexture(fx->GetParameterByName(nullptr, "Tex"), source->GetTexture());
        fx->SetTexture(fx->GetParameterByName(nullptr, "Tex2"), filter->GetTexture());
        fx->SetTexture(fx->GetParameterByName(nullptr, "Tex3"), mask->GetTexture());
        fx->CommitChanges();
        vb.Bind();
        vb.Draw(0, 2);
        fx->EndPass();
        fx->End();
        fx->Release();
        return GoldenReadBack();
    }

    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    CDrawDevice* dev = nullptr;
    CDrawSurface *source = nullptr, *dark = nullptr, *light = nullptr;
    VXVBuffer vb;
};

TEST_F(SceneEffects, AllThreeCompile)
{
    for (const char* text : {kCVEffectRendDefault, kCVEffectRendDefaultSkin, kCVEffectPeFov}) {
        vxShader fx;
        EXPECT_TRUE(fx.CreateFromMemory(text, "builtin", false));
    }
}

TEST_F(SceneEffects, FovBlursBySpacingAndBlendsTowardTheColour)
{
    // No spacing (black filter), no mask: the source as it is.
    auto plain = Fov(0.005f, dark, 0.0f, dark);
    auto red = GoldenProbe(plain, 120, 67);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1] + red[2], 40);
    // Spacing 0.5 of the texture: the 3 x 3 box mixes the four texels.
    auto blurred = GoldenProbe(Fov(0.5f, light, 0.0f, dark), 120, 67);
    EXPECT_LT(blurred[0], 200);
    EXPECT_GT(blurred[1] + blurred[2], 100);
    // A filter alpha of 1 (or a white mask) blends fully toward colTmp1.
    auto blue = GoldenProbe(Fov(0.005f, dark, 1.0f, dark), 300, 200);
    EXPECT_LT(blue[0] + blue[1], 10);
    EXPECT_GT(blue[2], 245);
    auto masked = GoldenProbe(Fov(0.005f, dark, 0.0f, light), 120, 67);
    EXPECT_GT(masked[2], 245);
}

} // namespace
