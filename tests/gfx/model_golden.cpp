// Golden screenshots of the demo models through the mesh queue and pass 0 of
// "sys_rend_default": the tank from its pack, near and far, lit by the main
// light (shader parameter slot 10), textured and fogged, in the battle
// projection, drawn node by node as actors draw them; and the ground plane
// text model.
#include "gfx/draw_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/mesh_queue.h"
#include "support/golden.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// The scene renderer's per-shape step that matters here: the shape's shader
// gets the main light's diffuse colour (slot 10 = twice that colour).
class TestRenderer : public CVRendererBase
{
public:
    void DrawObject(const CVRendState&, CVActorShape* shape) override
    {
        CVLight* light = CVLightMgr::GetInstance().GetFirst(-1);
        if (light && shape->shape->effect)
            shape->shape->effect->SetColor(21, light->diffuse.r, light->diffuse.g, light->diffuse.b,
                                           light->diffuse.a);
    }
};

CVMatrix44 QuatMatrix(const CVQuaternion& q)
{
    return QuaternionToMatrix(q);
}

// Node world matrices as an actor samples them: body nodes (part group 0)
// play layer 0's first animation, part nodes layer 1's; local = scale x
// (-pivot) x rotation x (pivot + position), then the parent's world.
std::map<CVNode*, CVMatrix44> SampleWorlds(const CVModel& model, int frame, const CVMatrix44& root)
{
    std::map<CVNode*, CVMatrix44> world;
    std::function<CVMatrix44(CVNode*)> get = [&](CVNode* n) -> CVMatrix44 {
        auto it = world.find(n);
        if (it != world.end())
            return it->second;
        int layer = n->GetKind() == 0 ? 0 : 1;
        CVListBase* info = model.animations.GetFirst(layer);
        CVNodeAnim* a = info ? n->GetNodeAnim(info->GetIndex(-1)) : nullptr;
        CVMatrix44 local = n->local;
        if (a) {
            CVVector3 s = a->GetScale(frame), p = a->GetPosition(frame), v = n->pivot;
            local = MakeScaleMatrix(s.x, s.y, s.z)
                        .Multiply(MakeTranslateMatrix(-v.x, -v.y, -v.z))
                        .Multiply(QuatMatrix(a->GetRotation(frame)))
                        .Multiply(MakeTranslateMatrix(v.x + p.x, v.y + p.y, v.z + p.z));
        }
        CVMatrix44 w = local.Multiply(n->parent ? get(n->parent) : root);
        world[n] = w;
        return w;
    };
    for (CVNode* n = model.GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
        get(n);
    return world;
}

class ModelGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scope.ok) << "no OpenGL 3.3 device (SDL_VIDEODRIVER=offscreen?)";
        ovtest::ResetModelState();
        std::string data = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
        SetDataRoot(data.c_str());
        CVFileMgr::GetInstance().SetRootPath(data.c_str());
        dev = scope.device;
        ResetMeshQueues();
        dev->SetClearColor(DrawColorFromBytes(120, 130, 150, 255));
        dev->BeginFrame(PackedColor());
        CVScreen& screen = CVScreen::GetInstance();
        screen.SetRenderer(&renderer);
        screen.SetProjection(60.0f, float(screen.projHeight) / float(screen.projWidth), 0.1f, 2000.0f);
        screen.fogColor.Set(120, 130, 150, 255);
        CVColor sun, dim, none;
        sun.Set(110, 105, 95, 255);
        dim.Set(80, 80, 80, 255);
        none.Set(0, 0, 0, 255);
        CVLightMgr::GetInstance().AddDirectionalLight(sun, dim, none, CVVector3(0.3f, -1, 0.5f), -1, -1);
    }
    void TearDown() override
    {
        CVScreen::GetInstance().SetRenderer(nullptr);
        ovtest::ResetModelState();
        CVFileMgr::GetInstance().SetRootPath("");
        if (dev) {
            dev->EndScene(0);
            dev->Present();
        }
    }
    // Fog as the battle view's special actors set it: from the screen's
    // fog start to twice its fog end along w.
    void Fog(float fogNear, float fogFar)
    {
        CVScreen& screen = CVScreen::GetInstance();
        screen.SetFog(screen.fogColor, fogNear, fogFar);
        dev->SetDrawParams(screen.fogNear, screen.fogFar, 0.5f);
        dev->SetColorRGB(uint8_t(screen.fogColor.r), uint8_t(screen.fogColor.g), uint8_t(screen.fogColor.b));
    }
    void DrawModel(const CVModel& model, int frame, const CVMatrix44& root = CVMatrix44())
    {
        CVRendState state;
        auto worlds = SampleWorlds(model, frame, root);
        for (CVNode* n = model.GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext())) {
            if (!n->flags.GetBit(NODE_BIT_DRAWN))
                continue;
            CShader::GetInstance().SetWorldMatrix(worlds[n].m);
            for (CVShape* s = n->GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext())) {
                CVActorShape a(nullptr, s);
                a.Draw(0, state);
            }
        }
    }
    void Flush()
    {
        dev->SetRenderMode(7, 1);
        dev->SetRenderMode(14, 1);
        FlushMeshQueue(0);
    }
    void Compare(const std::string& scene)
    {
        const std::string problem = GoldenCompare(scene);
        EXPECT_TRUE(problem.empty()) << problem;
    }
    void Tank(const CVVector3& eye, int frame);
    CVModel* Load(const char* path)
    {
        CVModel* m = CVModelMgr::GetInstance().Load(CVPath(path), 0);
        EXPECT_GT(m->nodes.GetCount(), 0) << path;
        return m;
    }

    DrawDeviceScope scope{HostD3DBackend::OpenGL};
    CDrawDevice* dev = nullptr;
    TestRenderer renderer;
};

// The tank at a frame of its animations over the ground, from an eye.
void ModelGolden::Tank(const CVVector3& eye, int frame)
{
    CVModel* tank = Load("DEMO3D/tank.vpk");
    CVModel* ground = Load("DEMO3D/ground.vmx");
    ASSERT_EQ(tank->nodes.GetCount(), 4);
    Fog(12.0f, 30.0f);
    CVScreen::GetInstance().SetView(eye, CVVector3(0, 1, 0), CVVector3(0, 1, 0), 0);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    DrawModel(*ground, 0);
    DrawModel(*tank, frame);
    Flush();
}

TEST_F(ModelGolden, TankNear)
{
    Tank(CVVector3(5, 3.5f, -6.5f), 12);
    Compare("model_tank_near");
}

TEST_F(ModelGolden, TankFar)
{
    Tank(CVVector3(16, 10, -22), 24);
    Compare("model_tank_far");
}

TEST_F(ModelGolden, GroundPlaneAndBox)
{
    CVModel* ground = Load("DEMO3D/ground.vmx");
    CVModel* box = Load("DEMO3D/box.vpk");
    CVScreen& screen = CVScreen::GetInstance();
    Fog(40.0f, 60.0f);
    screen.SetView(CVVector3(0, 14, -18), CVVector3(0, 0, 0), CVVector3(0, 1, 0), 0);
    SetShaderParamSlot(1, 1, 1, 1, 10);
    DrawModel(*ground, 0);
    DrawModel(*box, 0, MakeTranslateMatrix(-4, 0, 2));
    Flush();
    Compare("model_ground");
}

} // namespace
