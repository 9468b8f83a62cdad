// Actors: node tree, placement, matrices and drawing.
#include "engine/gfx/cv_actor.h"

#include "engine/core/engine_scene.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "host/base/log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

namespace {

// Builds, poses and draws placed instances of a model, and holds the frame clock and quaternion
// helpers their animation uses. SetModel mirrors the model's nodes and links their parents. Step
// then rebuilds the actor's world matrix, advances the animation times and turns sampled local
// matrices into node world matrices. Draw can first derive draw matrices and bone palettes from
// those, then passes its nodes on to their shapes. The bounding box is read from the node world
// matrices, so UpdateNodeMatrices must run before it, and the radius is read from the box.
const CVFrameClock* g_clockOverride = nullptr;

// Rotation part of a matrix with each row scaled to unit length.
CVMatrix44 RowNormalisedRotation(const CVMatrix44& w)
{
    CVMatrix44 r;
    for (int row = 0; row < 3; ++row) {
        CVVector3 v(w.at(row, 0), w.at(row, 1), w.at(row, 2));
        v = v.Normalized();
        r.at(row, 0) = v.x, r.at(row, 1) = v.y, r.at(row, 2) = v.z;
    }
    return r;
}

} // namespace

CVFrameClock GetFrameClock()
{
    if (g_clockOverride)
        return *g_clockOverride;
    if (CVApp* app = CVApp::GetCurrent())
        return {app->GetElapsedFrames(), app->GetFrameRate(), app->GetAnimationRate()};
    // With these values an animation moves 24 / 60 * 1 = 0.4 key frames per update.
    return {1.0f, 60.0f, 24.0f};
}

void SetFrameClockOverride(const CVFrameClock* clock)
{
    // Only the pointer is kept, so the clock must outlive the override; later changes to it show
    // in the next GetFrameClock.
    g_clockOverride = clock;
}

// ---- quaternions ----

CVQuaternion QuatScaled(const CVQuaternion& q, float s)
{
    return {q.w * s, q.x * s, q.y * s, q.z * s};
}

CVQuaternion QuatAdd(const CVQuaternion& a, const CVQuaternion& b)
{
    return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}

float QuatLength(const CVQuaternion& q)
{
    return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

CVQuaternion QuatNormalized(const CVQuaternion& q)
{
    float len = QuatLength(q);
    // The zero test avoids a division by zero; SampleAnimation relies on getting the zero
    // quaternion back when no slot contributed.
    return len == 0.0f ? q : QuatScaled(q, 1.0f / len);
}

CVQuaternion QuatFromMatrix(const CVMatrix44& m)
{
    CVQuaternion q;
    float t = m.at(0, 0) + m.at(1, 1) + m.at(2, 2);
    if (t > 0.0f) {
        // s is twice w, so 0.5 / s turns each off-diagonal difference into a component. The
        // identity has trace 3, giving s = 2 and w = 1.
        float s = std::sqrt(t + 1.0f);
        q.w = s / 2;
        float f = 0.5f / s;
        q.x = (m.at(1, 2) - m.at(2, 1)) * f;
        q.y = (m.at(2, 0) - m.at(0, 2)) * f;
        q.z = (m.at(0, 1) - m.at(1, 0)) * f;
        return q;
    }
    // With a trace of zero or less w may be near zero, so the component with the largest diagonal
    // element is solved first and the others divided by it. A half turn about y has diagonal (-1,
    // 1, -1): i = 1, s = 2 and v[1] = 1.
    int i = m.at(0, 0) < m.at(1, 1) ? 1 : 0;
    if (m.at(2, 2) > m.at(i, i))
        i = 2;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    float s = std::sqrt(m.at(i, i) - (m.at(j, j) + m.at(k, k)) + 1.0f);
    float v[3];
    v[i] = s / 2;
    float f = s == 0.0f ? 0.0f : 0.5f / s;
    q.w = (m.at(j, k) - m.at(k, j)) * f;
    v[j] = (m.at(i, j) + m.at(j, i)) * f;
    v[k] = (m.at(i, k) + m.at(k, i)) * f;
    q.x = v[0], q.y = v[1], q.z = v[2];
    return q;
}

// Row-vector rotation from the squares: a zero quaternion gives a zero
// rotation block (the collapse of a node whose slots found nothing).
CVMatrix44 QuatToMatrix(const CVQuaternion& q)
{
    // A quaternion of length n scales the block by n squared, so callers wanting a pure rotation
    // normalise first. For w = z = 0.7071 the first row becomes (0, 1, 0), a quarter turn about z.
    float ww = q.w * q.w, xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    CVMatrix44 m;
    m.at(0, 0) = ww + xx - yy - zz, m.at(0, 1) = 2 * (x * y + w * z), m.at(0, 2) = 2 * (x * z - w * y);
    m.at(1, 0) = 2 * (x * y - w * z), m.at(1, 1) = ww - xx + yy - zz, m.at(1, 2) = 2 * (y * z + w * x);
    m.at(2, 0) = 2 * (x * z + w * y), m.at(2, 1) = 2 * (y * z - w * x), m.at(2, 2) = ww - xx - yy + zz;
    return m;
}

// ---- CVActorNode ----

CVActorNode::CVActorNode(CVActor* owner, CVNode* node)
    : CVListBase(node ? node->GetKind() : -1), actor(owner), modelNode(node)
{
    if (node) {
        // The low three bits are copied, so an actor can switch its own node without touching the
        // model that other actors may share.
        for (int b = 0; b < 3; ++b)
            flags.SetBit(b, node->flags.GetBit(b));
        baseMatrix = node->local;
    }
}

CVVector3 CVActorNode::GetWorldPosition() const
{
    if (modelNode)
        return worldMatrix.TransformCoord(modelNode->pivot);
    return worldMatrix.GetTranslation();
}

CVNodeAnim* CVActorNode::SlotNodeAnim(int layer, int slot) const
{
    // Every failed lookup ends in a null here, which the three GetAnim functions turn into a
    // default-constructed value.
    if (!actor || !modelNode || layer < 0 || layer > 3 || slot < 0 || slot > 1)
        return nullptr;
    CVAnimInfo* anim = actor->FindAnimation(layer, actor->animState.animIndex[layer][slot]);
    return anim ? modelNode->GetNodeAnim(anim->GetIndex(-1)) : nullptr;
}

CVVector3 CVActorNode::GetAnimPosition(int frame, int layer, int slot) const
{
    CVNodeAnim* a = SlotNodeAnim(layer, slot);
    return a ? a->GetPosition(frame) : CVVector3();
}

CVVector3 CVActorNode::GetAnimScale(int frame, int layer, int slot) const
{
    CVNodeAnim* a = SlotNodeAnim(layer, slot);
    return a ? a->GetScale(frame) : CVVector3();
}

CVQuaternion CVActorNode::GetAnimRotation(int frame, int layer, int slot) const
{
    CVNodeAnim* a = SlotNodeAnim(layer, slot);
    return a ? a->GetRotation(frame) : CVQuaternion();
}

void CVActorNode::UpdateWorldMatrix(const CVMatrix44& rootMatrix)
{
    // The done bit makes each node compute once per pass, however many children ask for it.
    // UpdateNodeMatrices clears the bit; without that the old matrix would stay.
    if (flags.GetBit(ACTNODE_BIT_WORLD_DONE))
        return;
    // Set first: a parent chain met again mid-walk stops here.
    flags.SetBit(ACTNODE_BIT_WORLD_DONE, 1);
    worldMatrix = localMatrix;
    if (parent) {
        parent->UpdateWorldMatrix(rootMatrix);
        // Vectors are rows, so the local transform stands on the left and the parent's is applied
        // after it.
        worldMatrix = worldMatrix.Multiply(parent->worldMatrix);
    } else {
        worldMatrix = worldMatrix.Multiply(rootMatrix);
    }
    // Aiming replaces rotation and scale by a basis facing the target and puts the old translation
    // back. Children read the parent after this point, so they follow the aimed matrix. A target
    // at the node's own position has no direction and leaves the matrix as it was.
    if (flags.GetBit(ACTNODE_BIT_AIM)) {
        CVVector3 from = GetWorldPosition();
        CVVector3 dir = aimTarget.Subtract(from).Normalized();
        if (dir.Length() > 0.0f) {
            CVMatrix33 basis;
            basis.SetDirection(dir, CVVector3(0, 1, 0));
            CVVector3 t = worldMatrix.GetTranslation();
            worldMatrix = basis.ToMatrix44();
            worldMatrix.m[12] = t.x, worldMatrix.m[13] = t.y, worldMatrix.m[14] = t.z;
        }
    }
}

void CVActorNode::SetAimTarget(const CVVector3& target, int a, int b)
{
    flags.SetBit(ACTNODE_BIT_AIM, 1);
    // The target is in world space, as it is compared with GetWorldPosition. It takes effect at
    // the next UpdateNodeMatrices, where SampleAnimation also drops the node's animation for its
    // base matrix.
    aimTarget = target;
    aimParamA = a, aimParamB = b;
}

void CVActorNode::DrawAxes(float length)
{
    if (!actor)
        return;
    CVVector3 origin = GetWorldPosition();
    CVVector3 pv = modelNode ? modelNode->pivot : CVVector3();
    const CVVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    CVColor colours[3];
    colours[0].Set(255, 0, 0, 255), colours[1].Set(0, 255, 0, 255), colours[2].Set(0, 0, 255, 255);
    // The length counts in tenths of the actor's radius: radius 50 and length 2 give lines of 10.
    // The radius is 0 until CalcBoundingRadius has run.
    float len = actor->radius * 0.1f * length;
    for (int i = 0; i < 3; ++i) {
        // Transforming the axis tip and subtracting the origin leaves only the direction;
        // normalising removes the node's scale.
        CVVector3 dir = worldMatrix.TransformCoord(pv.Add(axes[i])).Subtract(origin).Normalized();
        CVScreen::GetInstance().DrawLine(origin, origin.Add(dir.Scale(len)), colours[i]);
    }
}

void CVActorNode::Draw(const CVAnimState&, const CVRendState& renderState)
{
    // Bit 0 is read from the actor's node here, while UpdateShapeMatrices reads it from the model
    // node.
    if (!modelNode || !flags.GetBit(0) || modelNode->shapes.GetCount() == 0)
        return;
    CVScreen& screen = CVScreen::GetInstance();
    if (!screen.GetRenderer()->ShouldDraw(renderState, this))
        return;
    screen.SetCullEnable(modelNode->flags.GetBit(4) ? 0 : 1);
    screen.SetDepthState(1, modelNode->flags.GetBit(6) ? 0 : 1);
    // Must come before the shapes are drawn, or they would use the matrix of the node drawn
    // before.
    CShader::GetInstance().SetWorldMatrix(worldMatrix.m);
    for (CVListBase* s = shapes.GetFirst(); s; s = s->GetNext())
        static_cast<CVActorShape*>(s)->Draw(0, renderState);
}

// ---- CVActor ----

CVActor::CVActor() : CVListBase(-1)
{
    // Draw also requires ACTOR_BIT_DRAWABLE, which is not set here.
    flags.SetBit(ACTOR_BIT_VISIBLE, 1).SetBit(ACTOR_BIT_ACTIVE, 1);
}

CVActor::CVActor(int32_t user) : CVActor()
{
    userValue = user;
    userScale = 1.0f;
}

CVActor::~CVActor()
{
    nodes.RemoveAll(-1);
}

int CVActor::Update(CVScript*)
{
    return 1;
}

void CVActor::LoadModel(const char* name, int)
{
    modelName = name ? name : "";
    // A failed load leaves model null, which Draw, UpdateNodes, SampleAnimation and FindAnimation
    // all check.
    model = CVModelMgr::GetInstance().Load(CVPath(modelName), -1);
    if (model)
        SetModel(model);
}

void CVActor::SetModel(CVModel* m)
{
    // A null model or one without nodes is refused before the present nodes are removed.
    if (!m || m->nodes.GetCount() == 0)
        return;
    model = m;
    model->AddUse();
    nodes.RemoveAll(-1);
    for (CVNode* n = m->GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext())) {
        auto* an = new CVActorNode(this, n);
        for (CVListBase* s = n->shapes.GetFirst(); s; s = s->GetNext())
            an->shapes.AddTail(new CVActorShape(an, static_cast<CVShape*>(s)));
        nodes.AddTail(an);
    }
    // Parents are linked in a second pass because a parent may come later in the list than its
    // child. A digest whose first word is 0 means no parent, and an unmatched digest leaves a root
    // too. Among equal digests the first other node wins.
    int index = 0;
    for (CVActorNode* a = GetFirstNode(); a; a = static_cast<CVActorNode*>(a->GetNext()), ++index) {
        if (a->modelNode->parentDigest.GetWord(0) == 0)
            continue;
        CVActorNode* p = nullptr;
        for (CVActorNode* b = GetFirstNode(); b; b = static_cast<CVActorNode*>(b->GetNext()))
            if (b != a && b->modelNode->digest.Equals(a->modelNode->parentDigest)) {
                p = b;
                break;
            }
        // A link that would close a parent cycle is dropped: the node is a root.
        for (CVActorNode* up = p; up; up = up->parent)
            if (up == a) {
                OV_LOG_WARN("gfx", "VActor: %s node %d: parent link would close a cycle, left a root",
                             modelName.GetString(), index);
                p = nullptr;
                break;
            }
        // Links are stored only after the upward walk has found no cycle, so the walks for later
        // nodes always end.
        a->parent = p;
    }
}

void CVActor::SetPlacement(const CVPlacement& r)
{
    position = r.position;
    CVFloat3 angles;
    angles.Set(r.angles.x, r.angles.y, r.angles.z);
    rotation = angles.ToMatrix33();
    // Without a rebuild the matrices keep the old placement until the next Step. A rebuild samples
    // the animation again but does not advance its time.
    if (r.rebuild) {
        UpdateMatrices();
        UpdateNodeMatrices();
    }
}

void CVActor::SetScale(const CVScaleRecord& r)
{
    // UpdateMatrices divides by each component for the inverse, so none may be zero.
    scale = r.scale;
    if (r.rebuild) {
        UpdateMatrices();
        UpdateNodeMatrices();
    }
}

int CVActor::Step(float)
{
    // Returns 1 for an inactive actor and 0 after an update. The seconds argument is unused, as
    // time comes from GetFrameClock.
    if (!flags.GetBit(ACTOR_BIT_ACTIVE))
        return 1;
    UpdateMatrices();
    // The hold stops the animation times and fades, but the current pose is still sampled and
    // placed below.
    if (!CVActorMgr::GetInstance().nodeUpdateHold)
        UpdateNodes();
    UpdateNodeMatrices();
    return 0;
}

void CVActor::UpdateMatrices()
{
    // This is the world of the previous call, not of the previous frame: a SetPlacement with
    // rebuild between two Steps counts as a call.
    prevWorld = world;
    rotationMatrix = rotation.ToMatrix44();
    invRotationMatrix.SetRotationTransposed(rotationMatrix);
    // Scale and rotation act about the pivot, which then lands on the position. With pivot x = 1,
    // scale 2, no rotation and position x = 10, a point at x = 3 goes to 2, 4 and then 14.
    world = MakeTranslateMatrix(-pivot.x, -pivot.y, -pivot.z)
                .Multiply(MakeScaleMatrix(scale.x, scale.y, scale.z))
                .Multiply(rotationMatrix)
                .Multiply(MakeTranslateMatrix(position.x, position.y, position.z));
    // The same steps undone in reverse order; the point at 14 above goes back through 4 and 2 to
    // 3.
    invWorld = MakeTranslateMatrix(-position.x, -position.y, -position.z)
                   .Multiply(invRotationMatrix)
                   .Multiply(MakeScaleMatrix(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z))
                   .Multiply(MakeTranslateMatrix(pivot.x, pivot.y, pivot.z));
}

void CVActor::UpdateNodeMatrices()
{
    // The three passes must stay apart. UpdateWorldMatrix climbs to parents anywhere in the list,
    // so all done bits must be clear and all local matrices sampled before the first world matrix
    // is built.
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        n->flags.SetBit(ACTNODE_BIT_WORLD_DONE, 0);
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        n->SampleAnimation();
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        n->UpdateWorldMatrix(world);
}

void CVActor::UpdateShapeMatrices()
{
    // The plane offset is applied after projection, so it shifts the picture by the same amount at
    // every depth.
    const CVMatrix44 view =
        CVScreen::GetInstance().viewProj.Multiply(MakeTranslateMatrix(planeOffset.x, planeOffset.y, 0.0f));
    const bool root = flags.GetBit(ACTOR_BIT_ROOT_MOTION) != 0;
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext())) {
        CVNode* mn = n->modelNode;
        if (!mn || !mn->flags.GetBit(0) || !mn->flags.GetBit(NODE_BIT_HAS_SHAPES))
            continue;
        // Root motion enters only this local copy; worldMatrix, and the bounds taken from it, stay
        // without it.
        CVMatrix44 w =
            root ? rootRotation.Multiply(n->worldMatrix).Multiply(rootTranslation) : n->worldMatrix;
        n->normalMatrix = RowNormalisedRotation(w);
        if (!mn->flags.GetBit(NODE_BIT_SKINNED)) {
            n->drawMatrix = w.Multiply(view);
            continue;
        }
        // A skinned node gets its placement from the palette, so its draw matrix holds only the
        // view and projection.
        n->drawMatrix = view;
        n->palette[0] = w.Multiply(view);
        if (n->paletteOut)
            n->paletteOut[0] = n->palette[0];
        CVMatrix44 inverseWorld;
        world.GetInverse(&inverseWorld);
        int i = 0;
        // The index advances for skipped bones too, so entries keep matching bone positions in the
        // list; a skipped entry keeps its earlier value. Bones past 256 are ignored.
        for (CVListBase* b = mn->bones.GetFirst(); b && i < ACTOR_PALETTE_SIZE; b = b->GetNext(), ++i) {
            auto* bone = static_cast<CVBone*>(b);
            if (!bone->node)
                continue;
            CVActorNode* target = nullptr;
            for (CVActorNode* t = GetFirstNode(); t; t = static_cast<CVActorNode*>(t->GetNext()))
                if (t->modelNode == bone->node) {
                    target = t;
                    break;
                }
            if (!target)
                continue;
            // Applies the bone's offset and the target node's pose, takes the actor's world back
            // out, then applies this node's own matrix, root motion included.
            n->palette[i] = bone->offset.Multiply(target->worldMatrix).Multiply(inverseWorld).Multiply(w);
            if (n->paletteOut)
                n->paletteOut[i] = n->palette[i];
        }
    }
}

void CVActor::Draw(CVRendState& renderState, int prepare)
{
    if (!flags.GetBit(ACTOR_BIT_ACTIVE))
        return;
    renderState.alpha = drawAlpha;
    renderState.word = 0;
    // Runs before the visibility test, so hidden but active actors also get fresh matrices.
    if (prepare)
        UpdateShapeMatrices();
    if (!model || !flags.GetBit(ACTOR_BIT_VISIBLE) || !flags.GetBit(ACTOR_BIT_DRAWABLE))
        return;
    CVRendererDefault& r = CVRendererDefault::GetInstance();
    switch (renderState.kindWord) {
    case 0:
        r.HookMode0();
        break;
    case 1:
        r.HookMode1();
        break;
    case 2:
        r.HookMode2();
        break;
    default:
        break;
    }
    CVScreen::GetInstance().StubB(1, renderState.stubValue);
    r.HookOn(1);
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        n->Draw(animState, renderState);
}

CVActorNode* CVActor::FindNode(const char* name) const
{
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        if (n->modelNode && n->modelNode->name == (name ? name : ""))
            return n;
    return nullptr;
}

const CVBox& CVActor::CalcBoundingBox()
{
    // The first accepted node replaces the old box and later ones widen it. If no node is
    // accepted, the previous bounds are returned unchanged.
    bool first = true;
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext())) {
        if (!n->modelNode || !(n->flags.GetBit(0) || n->flags.GetBit(1)))
            continue;
        n->bounds = n->modelNode->box.Transform(n->worldMatrix);
        if (first) {
            bounds = n->bounds;
            first = false;
            continue;
        }
        const CVBox& b = n->bounds;
        bounds.minX = std::fmin(bounds.minX, b.minX), bounds.maxX = std::fmax(bounds.maxX, b.maxX);
        bounds.minY = std::fmin(bounds.minY, b.minY), bounds.maxY = std::fmax(bounds.maxY, b.maxY);
        bounds.minZ = std::fmin(bounds.minZ, b.minZ), bounds.maxZ = std::fmax(bounds.maxZ, b.maxZ);
    }
    return bounds;
}

float CVActor::CalcBoundingRadius()
{
    CVVector3 c((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2,
                (bounds.minZ + bounds.maxZ) / 2);
    float best = 0.0f;
    // The bits of k choose a corner: k = 5 takes maximum x, minimum y and maximum z. A flat box of
    // 6 by 8 gives a radius of 5.
    for (int k = 0; k < 8; ++k) {
        CVVector3 p(k & 1 ? bounds.maxX : bounds.minX, k & 2 ? bounds.maxY : bounds.minY,
                    k & 4 ? bounds.maxZ : bounds.minZ);
        best = std::fmax(best, p.Subtract(c).Length());
    }
    radius = best;
    return radius;
}

int CVActor::HasNodeMoved(int index)
{
    CVActorNode* n = GetNodeAt(index);
    if (!n) {
        OV_LOG_ERROR("gfx", "VActor: assertion pNode failed (node %d)", index);
        return 0;
    }
    float sum = 0.0f;
    for (float v : n->worldMatrix.m)
        sum += v;
    // The sum of the 16 elements is compared with the one stored by the last call that returned 1,
    // so asking again without a change gives 0. The first call compares with 0.
    if (sum == n->matrixChecksum)
        return 0;
    n->matrixChecksum = sum;
    return 1;
}

}  // namespace ov::gfx
