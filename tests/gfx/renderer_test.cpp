// The scene renderer's pass choice, per-shape parameters and fades, and the
// field-of-view post effect's quads and scrolling.
#include "gfx/draw_fixture.h"

#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// A shader that remembers what the renderer hands it.
class RecordingShader : public CVShader
{
public:
    void SetFloat(int param, float value) override { floats[param] = value; }
    void SetColor(int param, float r, float, float, float) override { colours[param] = r; }
    void SetMatrixArray(int param, const float*, int count) override { arrays[param] = count; }
    void SetFloatArray(int param, const float* values, int count) override
    {
        ranges.assign(values, values + count);
        arrays[param] = count;
    }
    std::map<int, float> floats, colours;
    std::map<int, int> arrays;
    std::vector<float> ranges;
};

class RendererTest : public ovtest::ModelTest
{
protected:
    RendererTest()
    {
        node.flags.SetBit(0, 1);
        shape.effect = &shader;
        actor.SetKind(-1);
        actorNode = std::make_unique<CVActorNode>(&actor, &node);
        actorShape = std::make_unique<CVActorShape>(actorNode.get(), &shape);
    }
    ~RendererTest() override
    {
        shape.effect = nullptr;
        CVCameraMgr::GetInstance().ReleaseGroup(-1);
    }
    RecordingShader shader;
    CVNode node;
    CVShape shape{&node};
    CVActor actor{0};
    std::unique_ptr<CVActorNode> actorNode;
    std::unique_ptr<CVActorShape> actorShape;
    CVRendererBase base;
};

TEST_F(RendererTest, PassSelection)
{
    CVRendState s;
    node.flags.SetBit(5, 1); // translucent
    EXPECT_EQ(base.ShouldDraw(s, actorNode.get()), 1);
    s.passSelector = 2;
    EXPECT_EQ(base.ShouldDraw(s, actorNode.get()), 0);
    s.passSelector = 1;
    EXPECT_EQ(base.ShouldDraw(s, actorNode.get()), 1);
    node.flags.SetBit(5, 0);
    s.passSelector = 0;
    EXPECT_EQ(base.ShouldDraw(s, actorNode.get()), 1);
    EXPECT_EQ(base.ShouldDraw(s, nullptr), 0);
}

TEST_F(RendererTest, ShapeParameters)
{
    CVRendState s;
    s.kindWord = 2;
    // No lights: slot 0 all zero, parameters 21 and 22 untouched.
    SetShaderParamSlot(9, 9, 9, 9, 0);
    base.DrawObject(s, actorShape.get());
    const float* slot0 = GetShaderParamSlot(0);
    EXPECT_EQ(slot0[0] + slot0[1] + slot0[2] + slot0[3], 0.0f);
    EXPECT_EQ(shader.colours.count(21), 0u);
    EXPECT_EQ(shader.colours.count(22), 0u);
    EXPECT_EQ(shader.arrays[6], 1); // not skinned: one palette entry
    EXPECT_EQ(shader.floats.count(31), 1u);

    // Skinned with 300 bones: 256.
    shape.flags.SetBit(SHAPE_BIT_SKINNED, 1);
    for (int i = 0; i < 300; ++i)
        node.bones.AddTail(new CVBone);
    base.DrawObject(s, actorShape.get());
    EXPECT_EQ(shader.arrays[6], 256);

    // Mode 2's kind word 3 leaves parameter 31 alone.
    shader.floats.clear();
    s.kindWord = 3;
    base.DrawObject(s, actorShape.get());
    EXPECT_EQ(shader.floats.count(31), 0u);
}

TEST_F(RendererTest, PointLightsAndTheirFade)
{
    CVCameraMgr::GetInstance().AddCamera();
    CVRendState s;
    CVLightMgr& lights = CVLightMgr::GetInstance();
    CVColor c{100, 100, 100, 255};
    // Eleven lights 20 apart: ten.
    for (int i = 0; i < 11; ++i)
        lights.AddPointLight(c, c, c, CVVector3(20.0f * float(i), 0, 0), 8.0f, -1, 1);
    base.DrawObject(s, actorShape.get());
    EXPECT_FLOAT_EQ(shader.floats[25], 10.0f);
    lights.ReleaseGroup(-1);
    // Two lights 5 apart: one.
    lights.AddPointLight(c, c, c, CVVector3(0, 0, 0), 8.0f, -1, 1);
    lights.AddPointLight(c, c, c, CVVector3(5, 0, 0), 8.0f, -1, 1);
    base.DrawObject(s, actorShape.get());
    EXPECT_FLOAT_EQ(shader.floats[25], 1.0f);
    lights.ReleaseGroup(-1);
    // Life 15: half the range; -1 and 45: the whole range.
    lights.AddPointLight(c, c, c, CVVector3(0, 0, 0), 8.0f, 15, 1);
    lights.AddPointLight(c, c, c, CVVector3(50, 0, 0), 8.0f, -1, 1);
    lights.AddPointLight(c, c, c, CVVector3(100, 0, 0), 8.0f, 45, 1);
    base.DrawObject(s, actorShape.get());
    ASSERT_EQ(shader.ranges.size(), 3u);
    EXPECT_FLOAT_EQ(shader.ranges[0], 4.0f);
    EXPECT_FLOAT_EQ(shader.ranges[1], 8.0f);
    EXPECT_FLOAT_EQ(shader.ranges[2], 8.0f);
    lights.ReleaseGroup(-1);
}

TEST_F(RendererTest, FadeClampsAtOne)
{
    CVRendererDefault r;
    r.postEffect.filterAlpha = r.postEffect.flashAlpha = 0.99f;
    r.fadeOut = 0;
    r.UpdateFade();
    EXPECT_FLOAT_EQ(r.postEffect.filterAlpha, 1.0f);
    EXPECT_FLOAT_EQ(r.postEffect.flashAlpha, 1.0f);
    r.fadeOut = 1;
    for (int i = 0; i < 30; ++i)
        r.UpdateFade();
    EXPECT_FLOAT_EQ(r.postEffect.filterAlpha, 0.0f);
}

// The light view of the shadow pass, in its texture space: the centre in the
// middle at half depth, the span's edge at the map's edge, a point towards
// the light nearer, for a light straight down (its picture's up is z) and a
// slanting one.
TEST(LightView, MatricesPutTheCentreMidwayAndTheLightNearer)
{
    struct Case
    {
        CVVector3 direction, centre;
    };
    const Case cases[] = {{CVVector3(0, -1, 0), CVVector3(100, 0, 50)},
                          {CVVector3(0.00175f, -1, 0), CVVector3(0, 0, 0)},
                          {CVVector3(1, -1, 0), CVVector3(-30, 5, 12)},
                          {CVVector3(0, 0, 0), CVVector3(0, 0, 0)}}; // no direction: straight down
    for (const Case& c : cases) {
        CVMatrix44 view, projection;
        CVRendererDefault::LightViewMatrices(c.direction, c.centre, &view, &projection);
        const CVMatrix44 tex = CVRendererDefault::ToTextureSpace(view.Multiply(projection));
        const CVVector3 mid = tex.TransformCoord(c.centre);
        EXPECT_NEAR(mid.x, 0.5f, 1e-4f);
        EXPECT_NEAR(mid.y, 0.5f, 1e-4f);
        EXPECT_NEAR(mid.z, CVRendererDefault::LIGHT_VIEW_DISTANCE / CVRendererDefault::LIGHT_VIEW_DEPTH, 1e-4f);
        const CVVector3 dir = c.direction.Length() > 0 ? c.direction.Normalized() : CVVector3(0, -1, 0);
        EXPECT_LT(tex.TransformCoord(c.centre.Subtract(dir.Scale(100))).z, mid.z);
        // Half the span sideways (across the light) reaches an edge of the map.
        const CVVector3 side = dir.Cross(std::fabs(dir.y) > 0.9f ? CVVector3(1, 0, 0) : CVVector3(0, 1, 0)).Normalized();
        const CVVector3 edge = tex.TransformCoord(c.centre.Add(side.Scale(CVRendererDefault::LIGHT_VIEW_SPAN / 2)));
        EXPECT_NEAR(std::max(std::fabs(edge.x - 0.5f), std::fabs(edge.y - 0.5f)), 0.5f, 1e-3f);
    }
}

class FovTest : public ovtest::ModelTest
{
protected:
    FovTest()
    {
        fov.Init();
        fov.CVPostEffect::Start(-1, 0);
        HostD3DClearLog();
    }
    // The quads the device draws when its list is flushed (textured, alpha byte).
    std::vector<std::pair<bool, int>> Quads()
    {
        HostD3DClearLog();
        scope.device->FlushQueue();
        std::vector<std::pair<bool, int>> out;
        bool textured = false;
        for (const auto& c : HostD3DLog()) {
            if (c.op == "SetTexture" && c.args[0] == 0)
                textured = c.args[1] != 0;
            if (c.op == "DrawPrimitiveUP")
                out.push_back({textured, int(ScreenVertices(c)[0].color >> 24)});
        }
        scope.device->BeginFrame(PackedColor()); // a new frame empties the list
        return out;
    }
    DrawDeviceScope scope{HostD3DBackend::Recording};
    CVPostEffectFoV fov;
};

TEST_F(FovTest, QuadsFollowTheFilter)
{
    fov.flashAlpha = 1.0f;
    fov.DrawFrom(nullptr);
    EXPECT_TRUE(Quads().empty()); // no filter texture, no white flash either

    auto png = MakePng(4, 4, 200, 200, 200, 255);
    fov.filterTexture = CVTextureMgr::GetInstance().AddFromMemory(png.data(), png.size(), "f.png", 1);
    fov.filterAlpha = 0.5f;
    fov.flashAlpha = 1.0f;
    fov.DrawFrom(nullptr);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(quads[0].first);
    EXPECT_EQ(quads[0].second, 127);
    EXPECT_FALSE(quads[1].first);
    EXPECT_EQ(quads[1].second, 255);

    // An image that did not load: the filter layer comes without texture.
    fov.SetFilterTexture("BG/NONE.TGA");
    ASSERT_NE(fov.filterTexture, nullptr);
    fov.DrawFrom(nullptr);
    quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FALSE(quads[0].first);
}

TEST_F(FovTest, ScrollAndInactivity)
{
    fov.scrollOn = 1;
    for (int i = 0; i < 60; ++i)
        fov.Update();
    EXPECT_NEAR(fov.scrollOffset.x, 0.06f, 1e-5);
    EXPECT_NEAR(fov.scrollOffset.y, 0.18f, 1e-5);
    fov.scrollOn = 0;
    fov.Update();
    EXPECT_FLOAT_EQ(fov.scrollOffset.x, 0.0f);

    // Inactive: no scrolling, no quads.
    CVPostEffectFoV idle;
    idle.Init();
    idle.scrollOn = 1;
    EXPECT_EQ(idle.Update(), 0);
    EXPECT_FLOAT_EQ(idle.scrollOffset.x, 0.0f);
    auto png = MakePng(4, 4, 200, 200, 200, 255);
    idle.filterTexture = CVTextureMgr::GetInstance().AddFromMemory(png.data(), png.size(), "f.png", 1);
    idle.DrawFrom(nullptr);
    EXPECT_TRUE(Quads().empty());
}

} // namespace
