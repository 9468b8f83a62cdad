// The 3D demo scene through the real device: frames 20, 30, 60 and 120 (the
// scene half-way in from black, the turret turned and the camera moved, the marked tank's
// shadow, particles in different cells, the closing layers); and the scene
// renderer's and the post effect's effect texts compiled on the device, with
// the post effect's blur and blend checked on a small image; the shadow of the
// light-view pass on a small scene.
#include "gfx/draw_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/mesh_queue.h"
#include "harness/gfx/scene3d_demo.h"
#include "engine/gfx/vx_shader.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/d3d9/d3dx9.h"
#include "support/golden.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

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

// A flat white square of 2 x half units at height y, facing up, as two
// triangles of the mesh layout.
bool FlatSquare(VXVBuffer& vb, float half, float y)
{
    float* v = nullptr;
    if (!vb.CreateVertices(0, 6, 0, true, false) || !vb.LockVertices(reinterpret_cast<void**>(&v)))
        return false;
    const float corners[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 6; ++i) {
        float* p = v + i * 9;
        p[0] = corners[i][0] * half, p[1] = y, p[2] = corners[i][1] * half;
        p[3] = 0, p[4] = 1, p[5] = 0, p[6] = 0, p[7] = 0;
        const uint32_t white = 0xFFFFFFFF;
        std::memcpy(&p[8], &white, 4);
    }
    vb.UnlockVertices();
    uint16_t* idx = nullptr;
    if (!vb.CreateIndices(6) || !vb.LockIndices(reinterpret_cast<void**>(&idx), 0, 12))
        return false;
    for (uint16_t i = 0; i < 6; ++i)
        idx[i] = i;
    vb.UnlockIndices();
    return true;
}

// The light-view pass and the mesh effect's shadow on the device: a square
// floating 40 units over the ground, lit at 45 degrees towards +x, darkens
// the ground 40 units along x from under it to the ambient share; the ground
// beside it and the square's own top stay lit.
TEST(MeshShadow, AFloatingSquareShadowsTheGroundAlongTheLight)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    VXVBuffer ground, square;
    ASSERT_TRUE(FlatSquare(ground, 300, 0));
    ASSERT_TRUE(FlatSquare(square, 20, 40));
    CDrawSurface* white = nullptr;
    auto png = MakePng(1, 1, 255, 255, 255, 255);
    dev->LoadTextureMemory("white", png.data(), int(png.size()), &white, 0);
    CDrawSurface* target = nullptr;
    DrawTargetDesc desc;
    desc.width = desc.height = CVRendererDefault::LIGHT_TARGET_SIZE;
    desc.depth = 1;
    ASSERT_TRUE(dev->CreateRenderTarget(&desc, &target) && target && white);

    const CVVector3 dir = CVVector3(1, -1, 0).Normalized();
    CVMatrix44 lightView, lightProjection, view, projection;
    CVRendererDefault::LightViewMatrices(dir, CVVector3(), &lightView, &lightProjection);
    const CVMatrix44 toMap = CVRendererDefault::ToTextureSpace(lightView.Multiply(lightProjection));
    view.SetLookAt(CVVector3(0, 500, 0), CVVector3(), CVVector3(0, 0, 1), 0.0f);
    projection.SetPerspective(1.0f, 2000.0f, 60.0f, 1080.0f / 1920.0f);

    ResetMeshQueues();
    dev->SetDrawParams(5000.0f, 10000.0f, 0.5f); // fog far away
    dev->SetColorRGB(0, 0, 0);
    SetQueueTexture(white);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    SetShaderParamSlot(dir.x, dir.y, dir.z, 0, 0);
    SetShaderParamSlot(0.25f, 0.25f, 0.25f, 1, 9);
    SetShaderParamSlot(0.0001f, 1, CVRendererDefault::LIGHT_VIEW_SPAN / float(CVRendererDefault::LIGHT_TARGET_SIZE) /
                                        CVRendererDefault::LIGHT_VIEW_DEPTH,
                       0, 6);
    CShader::GetInstance().SetTexture(8, target);
    CShader::GetInstance().SetLightMatrix(1, toMap.m);
    SetQueueLightTarget(target);
    SetQueueLightPass(1);
    SetMeshMatrixSlot(lightView.m, 2);
    SetMeshMatrixSlot(lightProjection.m, 3);
    QueueMeshDraw(&ground, 6, nullptr, PackedColor(), 0, 0);
    QueueMeshDraw(&square, 6, nullptr, PackedColor(), 0, 0);
    SetQueueLightPass(0);
    SetQueueShading(1);
    SetMeshMatrixSlot(view.m, 2);
    SetMeshMatrixSlot(projection.m, 3);
    QueueMeshDraw(&ground, 6, nullptr, DrawColorFromBytes(255, 255, 255, 255), 0, 0);
    QueueMeshDraw(&square, 6, nullptr, DrawColorFromBytes(255, 255, 255, 255), 0, 0);
    SetQueueShading(0);
    BeginGoldenFrame(dev, DrawColorFromBytes(0, 0, 0, 255));
    FlushMeshQueue(MESH_LIST_MAIN);
    const std::vector<uint8_t> image = GoldenReadBack();
    const CVMatrix44 viewProjection = view.Multiply(projection);
    auto grey = [&](float x, float y, float z) {
        const CVVector3 c = viewProjection.TransformCoord(CVVector3(x, y, z));
        return GoldenProbe(image, int((c.x * 0.5f + 0.5f) * 480), int((0.5f - c.y * 0.5f) * 270))[0];
    };
    // Lit: 255 x (0.25 + 0.75 x cos 45); in shadow: 255 x 0.25.
    const int lit = int(255 * (0.25f + 0.75f * 0.7071f)), dark = int(255 * 0.25f);
    EXPECT_NEAR(grey(40, 0, 0), dark, 4) << "under the square along the light";
    EXPECT_NEAR(grey(50, 0, 10), dark, 4);
    EXPECT_NEAR(grey(-60, 0, 0), lit, 4) << "against the light";
    EXPECT_NEAR(grey(40, 0, 60), lit, 4) << "beside the shadow";
    EXPECT_NEAR(grey(0, 40, 0), lit, 4) << "the square's top";
    EXPECT_FALSE(HasQueuedMeshes(MESH_LIST_LIGHT));

    SetQueueLightTarget(nullptr);
    SetQueueTexture(nullptr);
    CShader::GetInstance().SetTexture(8, nullptr);
    SetShaderParamSlot(0, 0, 0, 0, 6);
    dev->ReleaseTexture(target);
    dev->ReleaseTexture(white);
    dev->EndScene(0);
    dev->Present();
}

// The shadow on a water surface: the same square over a sea drawn by the
// water pass (flat normal maps, the deep colour 0.7 of the fog colour, so the
// lit sea is 0.7 white wherever the eye looks from) halves the sea's colour
// along the light; the sea beside and against the light keeps it. The sea
// itself is left out of the light view.
TEST(MeshShadow, AFloatingSquareHalvesTheSeaBelowIt)
{
    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
    CDrawDevice* dev = scope.device;
    VXVBuffer sea, square;
    ASSERT_TRUE(FlatSquare(sea, 300, 0));
    ASSERT_TRUE(FlatSquare(square, 20, 40));
    CDrawSurface *white = nullptr, *flat = nullptr;
    auto png = MakePng(1, 1, 255, 255, 255, 255), up = MakePng(1, 1, 128, 128, 255, 255);
    dev->LoadTextureMemory("white", png.data(), int(png.size()), &white, 0);
    dev->LoadTextureMemory("flat_normal", up.data(), int(up.size()), &flat, 0);
    CDrawSurface* target = nullptr;
    DrawTargetDesc desc;
    desc.width = desc.height = CVRendererDefault::LIGHT_TARGET_SIZE;
    desc.depth = 1;
    ASSERT_TRUE(dev->CreateRenderTarget(&desc, &target) && target && white && flat);

    const CVVector3 dir = CVVector3(1, -1, 0).Normalized(), eye(300, 400, 0);
    CVMatrix44 lightView, lightProjection, view, projection;
    CVRendererDefault::LightViewMatrices(dir, CVVector3(), &lightView, &lightProjection);
    const CVMatrix44 toMap = CVRendererDefault::ToTextureSpace(lightView.Multiply(lightProjection));
    view.SetLookAt(eye, CVVector3(), CVVector3(0, 1, 0), 0.0f);
    projection.SetPerspective(1.0f, 2000.0f, 60.0f, 1080.0f / 1920.0f);

    ResetMeshQueues();
    dev->SetDrawParams(5000.0f, 10000.0f, 0.5f);
    dev->SetColorRGB(255, 255, 255); // the fog colour
    SetQueueTexture(white);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    SetShaderParamSlot(dir.x, dir.y, dir.z, 0, 0);
    SetShaderParamSlot(eye.x, eye.y, eye.z, 0, 1);
    SetShaderParamSlot(0.7f, 0.7f, 0.7f, 1, 7); // deep colour
    SetShaderParamSlot(0, 0, 0, 0, 8);          // no fog
    SetShaderParamSlot(0.25f, 0.25f, 0.25f, 1, 9);
    SetShaderParamSlot(0.0001f, 1, 0, 0, 6);
    CShader::GetInstance().SetTexture(8, target);
    CShader::GetInstance().SetLightMatrix(1, toMap.m);
    CShader::GetInstance().SetTexture(10, target);
    CShader::GetInstance().SetLightMatrix(2, toMap.m);
    SetQueueLightTarget(target);
    SetQueueLightPass(1);
    SetMeshMatrixSlot(lightView.m, 2);
    SetMeshMatrixSlot(lightProjection.m, 3);
    QueueMeshDraw(&square, 6, nullptr, PackedColor(), 0, 0);
    SetQueueLightPass(0);
    SetQueueShading(1);
    SetMeshMatrixSlot(view.m, 2);
    SetMeshMatrixSlot(projection.m, 3);
    SetQueueExtraTexture(0, flat);
    SetQueueExtraTexture(1, flat);
    QueueMeshDraw(&sea, 6, nullptr, DrawColorFromBytes(255, 255, 255, 255), 0, 7);
    SetQueueExtraTexture(0, nullptr);
    SetQueueExtraTexture(1, nullptr);
    QueueMeshDraw(&square, 6, nullptr, DrawColorFromBytes(255, 255, 255, 255), 0, 0);
    SetQueueShading(0);
    BeginGoldenFrame(dev, DrawColorFromBytes(0, 0, 0, 255));
    FlushMeshQueue(MESH_LIST_MAIN);
    const std::vector<uint8_t> image = GoldenReadBack();
    const CVMatrix44 viewProjection = view.Multiply(projection);
    auto grey = [&](float x, float y, float z) {
        const CVVector3 c = viewProjection.TransformCoord(CVVector3(x, y, z));
        return GoldenProbe(image, int((c.x * 0.5f + 0.5f) * 480), int((0.5f - c.y * 0.5f) * 270))[0];
    };
    const int lit = int(255 * 0.7f), dark = int(255 * 0.35f);
    EXPECT_NEAR(grey(40, 0, 0), dark, 4) << "under the square along the light";
    EXPECT_NEAR(grey(50, 0, 10), dark, 4);
    EXPECT_NEAR(grey(-80, 0, 0), lit, 4) << "against the light";
    EXPECT_NEAR(grey(40, 0, 60), lit, 4) << "beside the shadow";

    SetQueueLightTarget(nullptr);
    SetQueueTexture(nullptr);
    CShader::GetInstance().SetTexture(8, nullptr);
    CShader::GetInstance().SetTexture(10, nullptr);
    for (int slot : {1, 6, 7, 8})
        SetShaderParamSlot(0, 0, 0, 0, slot);
    dev->ReleaseTexture(target);
    dev->ReleaseTexture(flat);
    dev->ReleaseTexture(white);
    dev->EndScene(0);
    dev->Present();
}

} // namespace
