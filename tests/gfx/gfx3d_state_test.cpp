// The 3D side's state objects: screen, lights, textures, shader manager,
// materials and post effects, the GL shader set and the actor-shape draw.
#include "draw_fixture.h"
#include "engine/core/cv_script.h"
#include "engine/core/res_mgr.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_node.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// Adds nothing to ModelTest; the cases that read a document or an image write it through the
// inherited root. The managers are reached through GetInstance and the queue and slot calls are
// free functions, so state can carry over from case to case.
class Gfx3DTest : public ovtest::ModelTest
{
};

TEST_F(Gfx3DTest, ScreenSettings)
{
    CVScreen screen;
    EXPECT_NE(screen.GetRenderer(), nullptr);
    CVRendererBase other;
    screen.SetRenderer(&other);
    EXPECT_EQ(screen.GetRenderer(), &other);

    // Depths outside 0 to 1 are clamped, here -0.5 to 0 and 2 to 1.
    screen.SetViewport(0, 0, 640, 480, -0.5f, 2.0f);
    EXPECT_EQ(screen.minDepth, 0.0f);
    EXPECT_EQ(screen.maxDepth, 1.0f);

    // The queue blend starts at 1 so that both outcomes show: mode 5 leaves it alone, mode 2 turns
    // it to 0.
    SetQueueBlend(1);
    screen.SetBlendMode(5);
    EXPECT_EQ(GetQueueBlend(), 1);
    screen.SetBlendMode(2);
    EXPECT_EQ(GetQueueBlend(), 0);

    CVTexture t;
    screen.SetStageTexture(1, &t);
    // Setting the texture a stage already holds is filtered out, so the hook count stays at 1.
    screen.SetStageTexture(1, &t);
    EXPECT_EQ(screen.GetStageHookCalls(), 1);

    screen.SetView(CVVector3(1, 2, 3), CVVector3(0, 0, 0), CVVector3(0, 1, 0), 0);
    const float* eye = GetShaderParamSlot(9);
    EXPECT_EQ(eye[0], 1.0f);
    EXPECT_EQ(eye[3], 1.0f);
    float slot[16];
    // SetView also copies its matrix into mesh slot 2, bit for bit, as SetProjection below fills
    // slot 3.
    GetMeshMatrixSlot(slot, 2);
    EXPECT_EQ(std::memcmp(slot, screen.view.viewMatrix.m, sizeof slot), 0);
    screen.SetProjection(60, 0.75f, 0.1f, 2000);
    GetMeshMatrixSlot(slot, 3);
    EXPECT_EQ(slot[11], 1.0f); // w taken from z
    EXPECT_EQ(screen.view.zNear, 0.1f);

    // A document without flags switches every flag off; a missing one changes nothing.
    root.Write("screen.txt", ":Screen/Projection/view_deg 45\n:Screen/Color/back_col 10, 20, 30\n");
    EXPECT_EQ(screen.LoadDocument("screen.txt"), 1);
    EXPECT_EQ(screen.backColor.g, 20.0f);
    EXPECT_EQ(screen.view.fovy, 45.0f);
    EXPECT_EQ(screen.LoadDocument("nothing.txt"), 0);
    EXPECT_EQ(screen.view.fovy, 45.0f);
}

TEST_F(Gfx3DTest, LightLivesGroupsAndDocuments)
{
    CVLightMgr& lights = CVLightMgr::GetInstance();
    CVColor white;
    white.Set(255, 255, 255, 255);
    // The last two arguments are life and group: the sun has -1 for both, the spark lives 0.5 in
    // group 1.
    CVLight* sun = lights.AddDirectionalLight(white, white, white, CVVector3(0, -1, 0), -1, -1);
    CVLight* spark = lights.AddPointLight(white, white, white, CVVector3(), 10, 0.5f, 1);
    EXPECT_EQ(lights.GetFirst(1), spark);
    EXPECT_EQ(lights.GetFirst(-1), sun);
    // A light outlasts the update that takes its life below zero: 0.5 - 1 = -0.5 is still readable
    // here. The next update removes it, so spark must not be used after that.
    lights.UpdateLives(1.0f);
    EXPECT_EQ(spark->life, -0.5f);
    lights.UpdateLives(1.0f);
    EXPECT_EQ(lights.GetCount(), 1);
    // A life that starts at -1 does not run out, however many updates pass.
    for (int i = 0; i < 100; ++i)
        lights.UpdateLives(1.0f);
    EXPECT_EQ(lights.GetFirst(-1), sun);

    root.Write("light.txt", ":Light/num 3\n:Light/#0/type 1\n:Light/#0/dir 0, 0\n:Light/#0/enable 1\n"
                            ":Light/#1/type 3\n:Light/#2/type 0\n:Light/#2/range 7\n");
    // Loading replaces the lights already there. Of the three entries the one of type 3 is
    // skipped, so #2 moves up to index 1. Angles of 0, 0 give a direction along -z, and a missing
    // enable reads as 0.
    ASSERT_EQ(lights.LoadDocument("light.txt"), 1);
    ASSERT_EQ(lights.GetCount(), 2);
    CVLight* l0 = lights.GetAt(0, -1);
    EXPECT_EQ(l0->type, 1);
    EXPECT_NEAR(l0->direction.z, -1.0f, 1e-6);
    EXPECT_EQ(l0->enable, 1);
    EXPECT_EQ(lights.GetAt(1, -1)->range, 7.0f);
    EXPECT_EQ(lights.GetAt(1, -1)->enable, 0);
}

TEST_F(Gfx3DTest, TextureManagerLoadsEachPathOnce)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ASSERT_TRUE(scope.ok);
    root.Write("tex/a.png", MakePng(4, 4, 255, 0, 0, 255));
    CVTextureMgr& mgr = CVTextureMgr::GetInstance();
    CVTexture* a = mgr.Load(CVPath("tex/a.png"), 1, 3);
    ASSERT_NE(a->GetSurface(), nullptr);
    EXPECT_STREQ(a->GetName().GetString(), "a.png");
    // A repeated load returns the same object and adds a reference; its keep value of 0 does not
    // override the 3 of the first load. Paths are compared with case, so A.png below is another
    // texture.
    EXPECT_EQ(mgr.Load(CVPath("tex/a.png"), 1, 0), a);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(a->GetKeep(), 3);
    EXPECT_NE(mgr.Load(CVPath("tex/A.png"), 1, 0), a);
    // A file that can't be loaded still gets a registered texture without a surface, and later
    // loads of that path share it.
    CVTexture* missing = mgr.Load(CVPath("tex/none.png"), 1, 0);
    EXPECT_EQ(missing->GetSurface(), nullptr);
    EXPECT_EQ(mgr.Load(CVPath("tex/none.png"), 1, 0), missing);
    EXPECT_EQ(missing->GetRefCount(), 2);
    EXPECT_EQ(mgr.FindByPath(""), nullptr);
    // releaseAfter 0 keeps the resource registered.
    root.Write("tex/b.png", MakePng(2, 2, 0, 255, 0, 255));
    mgr.Load(CVPath("tex/b.png"), 0, 0);
    EXPECT_NE(CVResMgr::GetInstance().Find(CVPath("tex/b.png")), nullptr);
    // The manager outlives this case, so the release comes while scope still holds the device.
    mgr.ReleaseGroup(-1);
}

TEST_F(Gfx3DTest, ShaderManagerFolderAndFiles)
{
    CVShaderMgr& mgr = CVShaderMgr::GetInstance();
    // Setting the folder leaves two shaders, at 0 and 1, and returns the second.
    CVShader* def = mgr.SetFolder(CVPath("Shader/"));
    EXPECT_EQ(mgr.GetAt(1), def);
    EXPECT_NE(mgr.GetAt(0), nullptr);
    EXPECT_EQ(mgr.GetAt(2), nullptr);
    EXPECT_EQ(mgr.FindByName("sys_font"), nullptr);
    // Shaders are keyed by file name without folder and extension: a/b.fx and c/b.fx both become
    // "b", so the second load returns the first shader.
    CVShader* b = mgr.LoadFromFile(CVPath("a/b.fx"));
    EXPECT_EQ(mgr.LoadFromFile(CVPath("c/b.fx")), b);
    EXPECT_STREQ(b->GetName(), "b");
    // Setting the folder again drops the loaded "b" and goes back to the two starting shaders.
    mgr.SetFolder(CVPath("Shader/"));
    EXPECT_EQ(mgr.GetCount(), 2);
}

TEST_F(Gfx3DTest, MaterialsAndPostEffects)
{
    CVColor c;
    c.Set(200, 100, 50, 128);
    // Each colour is c times its own factor: emissive red is 200 * 1 = 200, while ambient and
    // specular come out black. Alpha is not scaled or taken from c's 128; ambient and emissive get
    // 255.
    CVMaterial m(c, 0, 0, 1.0f, 0);
    EXPECT_EQ(m.ambient.r, 0.0f);
    EXPECT_EQ(m.ambient.a, 255.0f);
    EXPECT_EQ(m.specular.g, 0.0f);
    EXPECT_EQ(m.emissive.r, 200.0f);
    EXPECT_EQ(m.emissive.a, 255.0f);

    CVPostEffect still;
    // A length of 0 means no end: the effect is at full fade at once and keeps running.
    still.Start(0, 0);
    EXPECT_EQ(still.GetFade(), 1.0f);
    still.Update();
    EXPECT_EQ(still.GetFade(), 1.0f);
    EXPECT_TRUE(still.IsRunning());
    EXPECT_FALSE(still.IsStopping());

    CVPostEffect e;
    // Length 100 with ramps of 10: full after 10 updates, fading out at 95, over by 125.
    e.Start(100, 10);
    for (int i = 0; i < 10; ++i)
        e.Update();
    EXPECT_EQ(e.GetFade(), 1.0f);
    for (int i = 0; i < 85; ++i)
        e.Update();
    EXPECT_LT(e.GetFade(), 1.0f);
    for (int i = 0; i < 30; ++i)
        e.Update();
    EXPECT_FALSE(e.IsRunning());

    // A material whose last shape goes leaves the manager's list.
    CVMaterial* shared = CVMaterialMgr::GetInstance().Create();
    {
        // The block ends the shapes' lives before the count is read. They are destroyed before n,
        // which they point to, and shared must not be used once the last one is gone.
        CVNode n;
        CVShape s1(&n), s2(&n);
        s1.SetMaterial(shared);
        s2.SetMaterial(shared);
        EXPECT_EQ(shared->GetUseCount(), 2);
    }
    EXPECT_EQ(CVMaterialMgr::GetInstance().GetCount(), 0);
}

TEST(CShader, SlotsAndDerivedMatrices)
{
    CShader sh;
    int t = 0;
    // Parameter numbers start at 7, so 7 is slot 0 and 11 is slot 4.
    sh.SetTexture(7, &t);
    EXPECT_EQ(sh.GetTexture(0), &t);
    sh.SetParamFloat(2.5f);
    // The float shares slot 4 with a texture pointer and is stored there as its raw bits,
    // 0x40200000 for 2.5. Setting parameter 11 below therefore overwrites it.
    uintptr_t bits = reinterpret_cast<uintptr_t>(sh.GetTexture(4));
    uint32_t want;
    float f = 2.5f;
    std::memcpy(&want, &f, 4);
    EXPECT_EQ(uint32_t(bits), want);
    sh.SetTexture(11, &t);
    EXPECT_NE(sh.GetParamFloat(), 2.5f);
    // The shadow matrix flattens a point onto the plane y = 0.06 and keeps x and z: (5, 7, 9)
    // becomes (5, 0.06, 9).
    const float* m = sh.GetShadowMatrix(true);
    CVMatrix44 s;
    s.Set(m);
    CVVector3 p = s.TransformCoord(CVVector3(5, 7, 9));
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 0.06f);
    EXPECT_EQ(p.z, 9.0f);
    EXPECT_TRUE(sh.Create());
    // Parameter 6 lies below the first slot and aborts; the death test runs it in a child process
    // and matches the message.
    EXPECT_DEATH(sh.SetTexture(6, &t), "V_SHDPRM_TEX1");
}

TEST_F(Gfx3DTest, ActorShapeWithoutMaterialDrawsNothing)
{
    DrawDeviceScope scope(HostD3DBackend::Recording);
    ClearMeshQueues();
    CVNode n;
    CVShape s(&n);
    CVActorShape a(nullptr, &s);
    CVRendState st;
    // Cleared after the setup, so that the log holds only what Draw does. The queue is checked as
    // well, since a queued mesh would not reach the device until a flush.
    HostD3DClearLog();
    a.Draw(0, st);
    EXPECT_TRUE(HostD3DLog().empty());
    EXPECT_FALSE(HasQueuedMeshes(0));
}

} // namespace
