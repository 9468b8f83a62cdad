// The parts of a model: nodes (a local transform, shapes, node animations and
// skinning bones), shapes (one material, one effect and one vertex buffer
// each), bones, the per-vertex weight lists of the oldest files, and the
// animation records (CVAnimInfo, CVNodeAnim, CVAnimState).
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_string.h"
#include "engine/gfx/cv_curve.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_vbuffer.h"

#include <cstdint>

namespace ov::gfx {

class CVModel;
class CVMaterial;
class CVShader;
class CVNode;

enum
{
    NODE_BIT_DRAWN = 0,
    NODE_BIT_HAS_SHAPES = 8,
    NODE_BIT_BONE_CHAIN = 9,
    NODE_BIT_SKINNED = 11,
    SHAPE_BIT_DRAWN = 0,
    SHAPE_BIT_SKINNED = 1
};

class CVAnimInfo : public ov::core::CVListBase
{
public:
    CVAnimInfo() : ov::core::CVListBase(-1) {}
    CVFlag flags;
    ov::core::CVString name;
    int32_t length = 0;
    int32_t marks[4] = {0, 0, 0, 0};
    ov::core::CVVector3 rootOffsetA; // translation
    ov::core::CVVector3 rootOffsetB; // rotation angles in degrees
};

class CVNodeAnim : public ov::core::CVListBase
{
public:
    CVNodeAnim();
    // (0, 0, 0) before the first key.
    ov::core::CVVector3 GetPosition(int t) const;
    // A half turn about y (w 0, x 0, y -1, z 0) before the first key.
    CVQuaternion GetRotation(int t) const;
    // (1, 1, 1) before the first key.
    ov::core::CVVector3 GetScale(int t) const;
    // Scale x rotation x translation.
    ov::core::CVMatrix44 GetLocalMatrix(int t) const;

    CVCurve position, rotation, scale;
};

// Rotation matrix of a scalar-first quaternion (row-vector convention).
ov::core::CVMatrix44 QuaternionToMatrix(const CVQuaternion& q);

class CVAnimState
{
public:
    CVAnimState();
    virtual ~CVAnimState() = default;
    int32_t animIndex[4][2];
    float animTime[4][2];
    float animWeight[4][2];
    int32_t animQueued[4][2];
};

class CVVertexWeight : public ov::core::CVListBase
{
public:
    CVVertexWeight() : ov::core::CVListBase(-1) {}
    uint32_t first = 0, second = 0;
};

class CVVertexInfo : public ov::core::CVListBase
{
public:
    CVVertexInfo() : ov::core::CVListBase(-1) {}
    ov::core::CVList weights;
};

class CVBone : public ov::core::CVListBase
{
public:
    CVBone() : ov::core::CVListBase(-1) {}
    // Inverse of the offset matrix; 0 when it is singular.
    int ComputeInverse() { return offset.GetInverse(&inverseOffset); }
    CVFlag flags;
    ov::core::CVMatrix44 offset;
    ov::core::CVMatrix44 inverseOffset;
    CVNode* node = nullptr;
    CVHash nodeDigest;
};

class CVShape : public ov::core::CVListBase
{
public:
    explicit CVShape(CVNode* owner) : ov::core::CVListBase(-1), node(owner)
    {
        flags.SetBit(SHAPE_BIT_DRAWN, 1);
    }
    ~CVShape() override;
    // Drops the material reference.
    void Release() override;
    // Takes a reference on the material (none clears it).
    void SetMaterial(CVMaterial* m);
    // First three floats of that source vertex (60-byte stride when skinned).
    ov::core::CVVector3 GetVertexPosition(int vertex, bool skinned) const;

    CVFlag flags;
    int32_t reserved[2] = {0, 0};
    CVShader* effect = nullptr;
    CVMaterial* material = nullptr;
    CVVBuffer vbuffer;
    uint32_t triangleCount = 0;
    CVNode* node;
    ov::core::CVList vertexInfos;
    int32_t technique = -1;
};

class CVNode : public ov::core::CVListBase
{
public:
    CVNode() : ov::core::CVListBase(-1) {}
    // Box around every source vertex position of every shape; all zeros
    // without shapes; unchanged when the shapes hold no vertex.
    ov::core::CVBox ComputeBounds();
    float ComputeRadius();
    // Consecutive rotation keys into one hemisphere.
    void FixQuaternionSigns();
    void NegateRotationKeys(int layerKey, int position);
    void TouchAnimations() const;

    CVShape* GetFirstShape() const { return static_cast<CVShape*>(shapes.GetFirst()); }
    CVNodeAnim* GetNodeAnim(int i) const { return static_cast<CVNodeAnim*>(nodeAnims.GetAt(i)); }

    CVFlag flags;
    // The flag word as the file or document gave it, before the reader added
    // the bone-chain and skinned bits (the model tool writes it back).
    uint32_t storedFlags = 0;
    ov::core::CVString name;
    CVModel* owner = nullptr;
    CVNode* parent = nullptr;
    CVHash digest;
    CVHash parentDigest;
    ov::core::CVList shapes;
    ov::core::CVMatrix44 local;
    ov::core::CVVector3 pivot;
    ov::core::CVMatrix44 spare;
    ov::core::CVList nodeAnims;
    ov::core::CVBox box;
    float radius = 0.0f;
    ov::core::CVList bones;
};

}  // namespace ov::gfx
