// Actors, their animation layers, the actor manager and cameras, on small
// models built in code and on the demo tank.
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/core/engine_scene.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_screen.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;

namespace {

struct NodeSpec
{
    const char* name;
    int group;
    const char* parent; // null: root
    float x;            // position key of every animation
};

// A model of the given nodes and animations (name, layer, length); every
// node has one node animation per animation with one position key (x, 0, 0),
// the identity rotation and unit scale.
std::unique_ptr<CVModel> BuildModel(const std::vector<NodeSpec>& nodes,
                                    const std::vector<std::pair<int, int>>& anims)
{
    auto m = std::make_unique<CVModel>();
    for (auto [layer, length] : anims) {
        auto* a = new CVAnimInfo;
        a->SetKind(layer);
        a->length = length;
        m->animations.AddTail(a);
    }
    for (const NodeSpec& s : nodes) {
        auto* n = new CVNode;
        n->SetKind(s.group);
        n->name = s.name;
        n->digest = s.name;
        if (s.parent)
            n->parentDigest = s.parent;
        n->flags.SetBit(0, 1);
        n->owner = m.get();
        for (size_t i = 0; i < anims.size(); ++i) {
            auto* na = new CVNodeAnim;
            na->position.AddVectorKey(0, CVVector3(s.x, 0, 0), 0);
            na->rotation.AddQuatKey(0, CVQuaternion(1, 0, 0, 0), 0);
            na->scale.AddVectorKey(0, CVVector3(1, 1, 1), 0);
            n->nodeAnims.AddTail(na);
        }
        m->nodes.AddTail(n);
    }
    return m;
}

class ActorTest : public ovtest::ModelTest
{
protected:
    ~ActorTest() override
    {
        CVActorMgr::GetInstance().ReleaseGroup(-1);
        CVCameraMgr::GetInstance().ReleaseGroup(-1);
    }
};

TEST_F(ActorTest, ManagerCountsAndIndexesByUserValue)
{
    CVActorMgr& mgr = CVActorMgr::GetInstance();
    EXPECT_EQ(mgr.Create("", 3), nullptr);
    CVActor* a = mgr.Create("NONE/a.vmx", 3);
    CVActor* b = mgr.Create("NONE/b.vmx", 1);
    CVActor* c = mgr.Create("NONE/c.vmx", 3);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(mgr.Count(-1), 3);
    EXPECT_EQ(mgr.Count(3), 2);
    EXPECT_EQ(mgr.IndexOf(c, 3), 1);
    EXPECT_EQ(mgr.IndexOf(c, -1), 2);
    // Not of the group: the group members before the end of the list.
    EXPECT_EQ(mgr.IndexOf(b, 3), 1);
    EXPECT_EQ(mgr.IndexOf(nullptr, 3), -1);
    EXPECT_EQ(mgr.GetAt(1, 3), c);
    EXPECT_EQ(mgr.GetFirst(1), b);
    EXPECT_EQ(mgr.GetLast(3), c);
    EXPECT_EQ(mgr.GetNext(a, 3), c);
    EXPECT_EQ(mgr.GetPrev(c, 3), a);
    mgr.ReleaseGroup(-1);
    EXPECT_EQ(mgr.Count(-1), 0);
}

TEST_F(ActorTest, NodeTreePlacementAndLookup)
{
    auto m = BuildModel({{"hull", 0, nullptr, 0}, {"gun", 0, "hull", 0}, {"gun", 0, "nobody", 0}}, {});
    CVActor actor(0);
    actor.SetModel(m.get());
    ASSERT_EQ(actor.nodes.GetCount(), 3);
    CVActorNode* hull = actor.GetNodeAt(0);
    EXPECT_EQ(actor.GetNodeAt(1)->parent, hull);
    // A parent digest that matches no node: a root under the actor's world.
    EXPECT_EQ(actor.GetNodeAt(2)->parent, nullptr);
    EXPECT_EQ(actor.FindNode("gun"), actor.GetNodeAt(1));
    EXPECT_EQ(actor.FindNode("none"), nullptr);

    // Rebuild flag 0: nothing visible changes until the next step.
    actor.SetPlacement({CVVector3(5, 0, 0), CVVector3(0, 90, 0), 0});
    EXPECT_FLOAT_EQ(actor.GetNodeAt(2)->worldMatrix.m[12], 0.0f);
    actor.Step(0);
    EXPECT_FLOAT_EQ(actor.GetNodeAt(2)->worldMatrix.m[12], 5.0f);
    EXPECT_FLOAT_EQ(actor.world.at(0, 2), -1.0f); // 90 degrees about y
    EXPECT_EQ(actor.HasNodeMoved(2), 1);
    EXPECT_EQ(actor.HasNodeMoved(2), 0);
}

TEST_F(ActorTest, ParentCycleIsCutAndTheWorldWalkEnds)
{
    auto m = BuildModel({{"a", 0, "b", 0}, {"b", 0, "a", 0}}, {});
    CVActor actor(0);
    actor.SetModel(m.get());
    int roots = 0;
    for (CVActorNode* n = actor.GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        roots += n->parent == nullptr;
    EXPECT_EQ(roots, 1);
    actor.Step(0); // returns: no endless parent walk
}

TEST_F(ActorTest, DestructorAfterTheModelsAreGone)
{
    auto m = BuildModel({{"hull", 0, nullptr, 0}}, {{0, 10}});
    auto* actor = new CVActor(0);
    actor->SetModel(m.get());
    m.reset(); // the exit step releases models first
    delete actor;
}

// Cross-fades, wraps, holds, fades and the layer a node samples.
TEST_F(ActorTest, AnimationLayerCases)
{
    auto m = BuildModel({{"body", 0, nullptr, 1}, {"turret", 1, "body", 2}, {"flag", 2, "body", 3}},
                        {{0, 30}, {0, 30}, {1, 20}});
    CVActor actor(0);
    actor.SetModel(m.get());
    CVAnimState& s = actor.animState;

    // Weight from 0 with blend 0.1: +0.5, then +0.5.
    actor.SetAnimation(0, 0);
    actor.StartQueuedAnimation(0, 1, -1, 0, 0.1f);
    actor.UpdateNodes();
    EXPECT_FLOAT_EQ(s.animWeight[0][0], 0.5f);
    actor.UpdateNodes();
    EXPECT_FLOAT_EQ(s.animWeight[0][0], 1.0f);
    EXPECT_FLOAT_EQ(s.animWeight[0][1], 0.0f);

    // A blend of 0 becomes 0.1.
    actor.StartQueuedAnimation(0, 0, -1, 0, 0);
    EXPECT_FLOAT_EQ(actor.blendTime[0], 0.1f);

    // Length 30, nothing queued: 29.9 + 0.4 wraps to 0.3.
    actor.SetAnimation(0, 0);
    s.animTime[0][0] = 29.9f;
    actor.UpdateNodes();
    EXPECT_NEAR(s.animTime[0][0], 0.3f, 1e-4);

    // Hold -1: the last frame for ever.
    actor.SetAnimation(0, 0);
    actor.QueueAnimation(0, 1, -1.0f);
    s.animTime[0][0] = 29.9f;
    for (int i = 0; i < 50; ++i)
        actor.UpdateNodes();
    EXPECT_EQ(s.animIndex[0][0], 0);
    EXPECT_FLOAT_EQ(s.animTime[0][0], 30.0f);

    // A hold of 2 frames hands over to the queued animation on the third.
    actor.SetAnimation(0, 0);
    actor.QueueAnimation(0, 1, 2.0f / 60.0f);
    s.animTime[0][0] = 29.9f;
    actor.UpdateNodes();
    actor.UpdateNodes();
    EXPECT_EQ(s.animIndex[0][0], 0);
    actor.UpdateNodes();
    actor.UpdateNodes();
    EXPECT_EQ(s.animIndex[0][0], 1);
    EXPECT_EQ(s.animIndex[0][1], 0);

    // A finished fade-out hides its group on every update, also after a show.
    actor.FadeOutPartGroup(2, 0.0f);
    actor.UpdateNodes();
    EXPECT_EQ(actor.GetNodeAt(2)->flags.GetBit(ACTNODE_BIT_POSE_BLEND), 0);
    actor.ShowPartGroup(2);
    EXPECT_EQ(actor.GetNodeAt(2)->flags.GetBit(ACTNODE_BIT_POSE_BLEND), 1);
    actor.UpdateNodes();
    EXPECT_EQ(actor.GetNodeAt(2)->flags.GetBit(ACTNODE_BIT_POSE_BLEND), 0);
}

TEST_F(ActorTest, BodyNodesSampleLayerZeroAndPartNodesLayerOne)
{
    // Layer 1 animation present: the turret plays it (its own key x = 2).
    auto m = BuildModel({{"body", 0, nullptr, 1}, {"turret", 1, nullptr, 2}}, {{0, 30}, {1, 20}});
    CVActor actor(0);
    actor.SetModel(m.get());
    actor.Step(0);
    EXPECT_FLOAT_EQ(actor.GetNodeAt(0)->localMatrix.m[12], 1.0f);
    EXPECT_FLOAT_EQ(actor.GetNodeAt(1)->localMatrix.m[12], 2.0f);

    // No layer-1 animation while layer 1 still holds index 0: the part node
    // collapses to its pivot (zero position, rotation and scale).
    auto bare = BuildModel({{"body", 0, nullptr, 1}, {"turret", 1, nullptr, 2}}, {{0, 30}});
    CVActor collapsed(0);
    collapsed.SetModel(bare.get());
    collapsed.Step(0);
    const CVMatrix44& l = collapsed.GetNodeAt(1)->localMatrix;
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(l.m[i], 0.0f) << i;
    // Layer 1 set to -1: the part node follows the body animation.
    collapsed.SetAnimation(1, -1);
    collapsed.Step(0);
    EXPECT_FLOAT_EQ(collapsed.GetNodeAt(1)->localMatrix.m[0], 1.0f);
    EXPECT_FLOAT_EQ(collapsed.GetNodeAt(1)->localMatrix.m[12], 2.0f);
}

TEST_F(ActorTest, ZeroBlendTimeCompletesAtOnce)
{
    // A fresh actor's blend time is 0 with full weight: no 0/0, the weights stay.
    auto m = BuildModel({{"body", 0, nullptr, 1}}, {{0, 30}});
    CVActor actor(0);
    actor.SetModel(m.get());
    actor.animState.animWeight[0][0] = 0.25f;
    actor.UpdateNodes();
    EXPECT_FLOAT_EQ(actor.animState.animWeight[0][0], 1.0f);
    EXPECT_FLOAT_EQ(actor.animState.animWeight[0][1], 0.0f);
    actor.Step(0);
    EXPECT_FLOAT_EQ(actor.GetNodeAt(0)->localMatrix.m[12], 1.0f);
}

TEST_F(ActorTest, PaletteCapsAt256Bones)
{
    auto m = BuildModel({{"skin", 0, nullptr, 0}}, {});
    CVNode* n = m->GetFirstNode();
    n->flags.SetBit(NODE_BIT_HAS_SHAPES, 1).SetBit(NODE_BIT_SKINNED, 1);
    for (int i = 0; i < 300; ++i) {
        auto* b = new CVBone;
        b->node = n;
        b->offset = MakeTranslateMatrix(float(i), 0, 0);
        n->bones.AddTail(b);
    }
    CVActor actor(0);
    actor.SetModel(m.get());
    std::vector<CVMatrix44> out(ACTOR_PALETTE_SIZE);
    actor.GetFirstNode()->paletteOut = out.data();
    actor.Step(0);
    actor.UpdateShapeMatrices();
    EXPECT_FLOAT_EQ(out[255].m[12], 255.0f);
    EXPECT_FLOAT_EQ(actor.GetFirstNode()->palette[255].m[12], 255.0f);
}

// The demo tank's skinned antenna: palette entry i = bone offset x target
// node world x inverse actor world x the antenna's own world.
TEST_F(ActorTest, TankAntennaPaletteByNumbers)
{
    std::string data = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
    SetDataRoot(data.c_str());
    CVFileMgr::GetInstance().SetRootPath(data.c_str());
    CVActor* tank = CVActorMgr::GetInstance().Create("DEMO3D/tank.vpk", 0);
    ASSERT_NE(tank->model, nullptr);
    tank->SetPlacement({CVVector3(2, 0, 1), CVVector3(0, 30, 0), 1});
    tank->SetAnimation(1, 0);
    tank->animState.animTime[1][0] = 12;
    tank->Step(0);
    tank->UpdateShapeMatrices();
    CVActorNode* antenna = tank->FindNode("antenna");
    ASSERT_NE(antenna, nullptr);
    ASSERT_EQ(antenna->modelNode->flags.GetBit(NODE_BIT_SKINNED), 1);
    CVMatrix44 inv;
    ASSERT_EQ(tank->world.GetInverse(&inv), 1);
    int i = 0, checked = 0;
    for (CVListBase* b = antenna->modelNode->bones.GetFirst(); b; b = b->GetNext(), ++i) {
        auto* bone = static_cast<CVBone*>(b);
        ASSERT_NE(bone->node, nullptr);
        CVActorNode* target = nullptr;
        for (CVActorNode* t = tank->GetFirstNode(); t; t = static_cast<CVActorNode*>(t->GetNext()))
            if (t->modelNode == bone->node)
                target = t;
        ASSERT_NE(target, nullptr);
        CVMatrix44 want =
            bone->offset.Multiply(target->worldMatrix).Multiply(inv).Multiply(antenna->worldMatrix);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(antenna->palette[i].m[k], want.m[k], 1e-4) << "bone " << i << " element " << k;
        ++checked;
    }
    EXPECT_GE(checked, 2);
    // The turret bone at frame 12 is turned 45 degrees more than the hull one.
    EXPECT_GT(std::fabs(antenna->palette[1].m[2] - antenna->palette[0].m[2]), 0.1f);
    SetDataRoot("");
}

TEST_F(ActorTest, CameraCases)
{
    CVCameraMgr& mgr = CVCameraMgr::GetInstance();
    EXPECT_EQ(mgr.GetCurrent(), nullptr);
    mgr.ApplyCurrent(); // nothing to apply
    CVCamera* c = mgr.AddCamera();
    mgr.AddCamera();
    mgr.SetCurrent(-1);
    EXPECT_EQ(mgr.current, 0);
    mgr.SetCurrent(2);
    EXPECT_EQ(mgr.current, 0);
    c->pos.world.Set(0, 0, -10);
    c->zoom = 2.0f;
    EXPECT_FLOAT_EQ(c->GetEye().z, -5.0f);
    c->zoom = 0.5f;
    EXPECT_FLOAT_EQ(c->GetEye().z, -20.0f);

    CVScreen& screen = CVScreen::GetInstance();
    screen.SetProjection(50.0f, 0.75f, 1.0f, 1000.0f);
    c->up.Set(0, 1, 0);
    c->Apply();
    EXPECT_FLOAT_EQ(screen.view.xMul, 0.75f);
    EXPECT_FLOAT_EQ(screen.view.zNear, 1.0f);
    EXPECT_FLOAT_EQ(screen.view.zFar, 1000.0f);
    EXPECT_FLOAT_EQ(screen.view.fovy, 60.0f);

    CVCamPos p;
    p.Set(0, nullptr, CVVector3(), 0.0f, 1.0f, CVVector3(60, 0, 0));
    p.Update();
    EXPECT_FLOAT_EQ(p.world.x, 1.0f);

    // Orbit keeps the distance and moves only the position.
    c->zoom = 1.0f;
    c->target.world.Set(1, 0, 0);
    c->pos.world.Set(1, 0, -10);
    c->Orbit(0, 90, 0, 0);
    EXPECT_NEAR(c->pos.world.Subtract(c->target.world).Length(), 10.0f, 1e-4);
    EXPECT_NEAR(std::fabs(c->pos.world.x - 1.0f), 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(c->target.world.x, 1.0f);
}

TEST_F(ActorTest, CameraDocumentCountsByFloat)
{
    root.Write("cam.txt", ":Camera/num 2.5\n:Camera/#1/fovy 45\n:Camera/#1/CamPos/pos 1, 2, 3\n");
    CVCameraMgr& mgr = CVCameraMgr::GetInstance();
    ASSERT_EQ(mgr.LoadDocument("cam.txt"), 1);
    EXPECT_EQ(mgr.GetCount(), 3);
    EXPECT_FLOAT_EQ(mgr.GetAt(1)->fovy, 45.0f);
    EXPECT_FLOAT_EQ(mgr.GetAt(1)->pos.world.z, 3.0f);
    EXPECT_EQ(mgr.LoadDocument("missing.txt"), 0);
    EXPECT_EQ(mgr.GetCount(), 3);
}

} // namespace

namespace {

// The engine exit step releases models before actors: live actors, their
// particles' attachments and the camera go without touching a released model.
TEST_F(ActorTest, ExitStepWithLiveActors)
{
    std::string data = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
    SetDataRoot(data.c_str());
    CVFileMgr::GetInstance().SetRootPath(data.c_str());
    CVGfxAppServices services;
    SetAppServices(&services);
    {
        CVApp app;
        ASSERT_EQ(app.Init(nullptr, nullptr), 1);
        CVActor* tank = CVActorMgr::GetInstance().Create("DEMO3D/tank.vpk", 0);
        CVActorMgr::GetInstance().Create("DEMO3D/tank.vpk", 1)->userWord = 1;
        ASSERT_NE(tank->model, nullptr);
        CVCameraMgr::GetInstance().AddCamera();
        CVActorMgr::GetInstance().StepAll();
        app.Shutdown();
        EXPECT_EQ(CVActorMgr::GetInstance().Count(-1), 0);
        EXPECT_EQ(CVCameraMgr::GetInstance().GetCount(), 0);
        EXPECT_EQ(CVModelMgr::GetInstance().GetCount(), 0);
    }
    SetAppServices(nullptr);
    SetDataRoot("");
}

} // namespace
