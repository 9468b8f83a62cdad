// Nodes, shapes, bones and animation records.
#include "engine/gfx/cv_node.h"

#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"

#include <algorithm>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

// Samples node animation curves into local matrices, holds the material references of shapes, and
// measures nodes. GetLocalMatrix reads the three curves at one time, with a rest value for each,
// and turns the rotation into a matrix through QuaternionToMatrix. ComputeBounds and ComputeRadius
// read positions through GetVertexPosition and store the result in the node. The sign methods
// rewrite rotation keys in place, so later samples see the new values.
CVNodeAnim::CVNodeAnim() : CVListBase(-1)
{
    position.SetKind(CURVE_VECTOR);
    scale.SetKind(CURVE_VECTOR);
    rotation.SetKind(CURVE_QUAT);
}

CVVector3 CVNodeAnim::GetPosition(int t) const
{
    return position.EvaluateVector(t, CVVector3(0, 0, 0));
}

CVQuaternion CVNodeAnim::GetRotation(int t) const
{
    return rotation.EvaluateQuat(t, CVQuaternion(0, 0, -1, 0));
}

CVVector3 CVNodeAnim::GetScale(int t) const
{
    return scale.EvaluateVector(t, CVVector3(1, 1, 1));
}

CVMatrix44 QuaternionToMatrix(const CVQuaternion& q)
{
    float w = q.w, x = q.x, y = q.y, z = q.z;
    CVMatrix44 m;
    // Needs a unit quaternion, as nothing is normalised here. The rest rotation (w 0, x 0, y -1, z
    // 0) gives -1, 1, -1 on the diagonal, a half turn about y.
    m.at(0, 0) = 1 - 2 * (y * y + z * z);
    m.at(0, 1) = 2 * (x * y + w * z);
    m.at(0, 2) = 2 * (x * z - w * y);
    m.at(1, 0) = 2 * (x * y - w * z);
    m.at(1, 1) = 1 - 2 * (x * x + z * z);
    m.at(1, 2) = 2 * (y * z + w * x);
    m.at(2, 0) = 2 * (x * z + w * y);
    m.at(2, 1) = 2 * (y * z - w * x);
    m.at(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

CVMatrix44 CVNodeAnim::GetLocalMatrix(int t) const
{
    CVVector3 s = GetScale(t), p = GetPosition(t);
    // With row vectors the leftmost factor acts first, so the translation is neither scaled nor
    // turned.
    return MakeScaleMatrix(s.x, s.y, s.z)
        .Multiply(QuaternionToMatrix(GetRotation(t)))
        .Multiply(MakeTranslateMatrix(p.x, p.y, p.z));
}

CVAnimState::CVAnimState()
{
    for (int l = 0; l < 4; ++l)
        for (int s = 0; s < 2; ++s) {
            animIndex[l][s] = 0;
            animTime[l][s] = 0.0f;
            animWeight[l][s] = s == 0 ? 1.0f : 0.0f;
            animQueued[l][s] = -1;
        }
}

CVShape::~CVShape()
{
    SetMaterial(nullptr);
}

void CVShape::Release()
{
    SetMaterial(nullptr);
}

void CVShape::SetMaterial(CVMaterial* m)
{
    // The new reference is taken before the old one is dropped: setting the material already held
    // must not let its count reach zero in between.
    if (m)
        m->AddRef();
    if (material)
        material->DropRef();
    material = m;
}

CVVector3 CVShape::GetVertexPosition(int vertex, bool skinned) const
{
    CVVector3 p;
    const uint8_t* data = vbuffer.GetSourceVertexData();
    if (!data || vertex < 0 || vertex >= vbuffer.GetSourceVertexCount())
        return p;
    int stride = CVVBuffer::SourceVertexSize(vbuffer.GetSourceKind());
    // A size of 0 means the kind alone does not settle the stride; the skinned flag then picks 60
    // or 40 bytes.
    if (stride == 0)
        stride = skinned ? 60 : 40;
    std::memcpy(&p.x, data + size_t(vertex) * stride, 4);
    std::memcpy(&p.y, data + size_t(vertex) * stride + 4, 4);
    std::memcpy(&p.z, data + size_t(vertex) * stride + 8, 4);
    return p;
}

CVBox CVNode::ComputeBounds()
{
    if (!shapes.GetFirst()) {
        box.Set(0, 0, 0, 0, 0, 0);
        return box;
    }
    bool first = true;
    CVBox b;
    for (auto* s = GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext())) {
        bool skinned = s->flags.GetBit(SHAPE_BIT_SKINNED);
        for (int v = 0; v < s->vbuffer.GetSourceVertexCount(); ++v) {
            CVVector3 p = s->GetVertexPosition(v, skinned);
            if (first) {
                b.Set(p.x, p.x, p.y, p.y, p.z, p.z);
                first = false;
            } else {
                b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
                b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
                b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
            }
        }
    }
    if (!first)
        box = b;
    return box;
}

float CVNode::ComputeRadius()
{
    // Measured from the node's origin, not from the centre of box: a lone vertex at (3, 4, 0)
    // gives 5.
    radius = 0.0f;
    for (auto* s = GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext())) {
        bool skinned = s->flags.GetBit(SHAPE_BIT_SKINNED);
        for (int v = 0; v < s->vbuffer.GetSourceVertexCount(); ++v)
            radius = std::max(radius, s->GetVertexPosition(v, skinned).Length());
    }
    return radius;
}

namespace {
bool Opposed(const CVQuaternion& a, const CVQuaternion& b)
{
    // Both the dot product of the vector parts and the product of the w parts must be negative.
    // Two half turns with w 0 never count as opposed, even about opposite axes.
    return a.x * b.x + a.y * b.y + a.z * b.z < 0.0f && a.w * b.w < 0.0f;
}
void Negate(CVQuaternion& q)
{
    q.Set(-q.w, -q.x, -q.y, -q.z);
}
} // namespace

void CVNode::FixQuaternionSigns()
{
    auto* firstAnim = static_cast<CVNodeAnim*>(nodeAnims.GetFirst());
    for (auto* a = firstAnim; a; a = static_cast<CVNodeAnim*>(a->GetNext())) {
        CVQuaternion prev;
        int i = 0;
        for (CVCurveElement* e = a->rotation.GetFirstKey(); e; e = CVCurve::NextKey(e), ++i) {
            CVQuaternion& k = static_cast<CVCurveElementQuat*>(e)->value;
            if (i > 0 && Opposed(k, prev))
                Negate(k);
            prev = k;
            if (a != firstAnim) {
                // Keys are matched by their place in the curve, not by time; when the first
                // animation has fewer keys, s ends null and no comparison is made.
                auto* s = static_cast<CVCurveElementQuat*>(firstAnim->rotation.GetFirstKey());
                for (int j = 0; s && j < i; ++j)
                    s = static_cast<CVCurveElementQuat*>(s->GetNext());
                if (s && s != e && Opposed(k, s->value))
                    Negate(k);
            }
        }
    }
}

void CVNode::NegateRotationKeys(int layerKey, int position)
{
    if (!owner)
        return;
    CVListBase* info = owner->animations.GetAt(position, layerKey);
    if (!info)
        return;
    // Node animations are paired with the owner's animation records by index, so the record found
    // is first turned into its list index.
    CVNodeAnim* a = GetNodeAnim(info->GetIndex(-1));
    if (!a)
        return;
    // Entries of QuaternionToMatrix are built from products of two components, so a negated key
    // still gives the same rotation.
    for (CVCurveElement* e = a->rotation.GetFirstKey(); e; e = CVCurve::NextKey(e))
        Negate(static_cast<CVCurveElementQuat*>(e)->value);
}

void CVNode::TouchAnimations() const
{
    for (CVListBase* a = nodeAnims.GetFirst(); a; a = a->GetNext())
        (void)a->GetIndex(-1);
}

}  // namespace ov::gfx
