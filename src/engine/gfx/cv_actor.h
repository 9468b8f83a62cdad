// Actors: placed, animated instances of a loaded model. An actor mirrors the
// model's node list with one CVActorNode per model node (per-instance
// matrices, skin palette, the CVActorShape entries of the node's shapes),
// keeps its placement and the matrices derived from it, plays the model's
// animations on four layers with cross-fades, holds and part-group fades,
// and draws its nodes through the screen's scene renderer.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_path.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_node.h"

#include <cstdint>

namespace ov::core { class CVScript; }

namespace ov::gfx {

class CVActor;
class CVModel;
class CVRendState;

// Quaternion helpers of the animation blend (component-wise, scalar first).
CVQuaternion QuatScaled(const CVQuaternion& q, float s);
CVQuaternion QuatAdd(const CVQuaternion& a, const CVQuaternion& b);
float QuatLength(const CVQuaternion& q);
// A copy of unit length; a zero quaternion comes back unchanged.
CVQuaternion QuatNormalized(const CVQuaternion& q);
// The rotation matrix's quaternion.
CVQuaternion QuatFromMatrix(const ov::core::CVMatrix44& m);

// The running application's clock as the 3D side reads it: frames elapsed
// since the last frame (1 without a running application), the frame rate
// and the key-frame rate of animations.
struct CVFrameClock
{
    float elapsed;
    float frameRate;
    float keyRate;
};
CVFrameClock GetFrameClock();
// A fixed clock for tools and tests (null: the application's again).
void SetFrameClockOverride(const CVFrameClock* clock);

enum
{
    ACTOR_BIT_VISIBLE = 1,
    ACTOR_BIT_ACTIVE = 2,
    ACTOR_BIT_ROOT_MOTION = 5,
    ACTOR_BIT_SHADOW = 6,
    ACTOR_BIT_NOT_LIGHT_VIEW = 9, // left out of the renderer's light-view pass
    ACTOR_BIT_DRAWABLE = 10,
    ACTNODE_BIT_POSE_BLEND = 3,
    ACTNODE_BIT_AIM = 4,
    ACTNODE_BIT_WORLD_DONE = 5,
    ACTOR_PALETTE_SIZE = 256
};

class CVActorNode : public ov::core::CVListBase
{
public:
    CVActorNode(CVActor* owner, CVNode* node);
    ~CVActorNode() override = default;

    ov::core::CVVector3 GetWorldPosition() const;
    ov::core::CVVector3 GetAnimPosition(int frame, int layer, int slot) const;
    ov::core::CVVector3 GetAnimScale(int frame, int layer, int slot) const;
    CVQuaternion GetAnimRotation(int frame, int layer, int slot) const;
    void UpdateWorldMatrix(const ov::core::CVMatrix44& rootMatrix);
    void SampleAnimation();
    void Draw(const CVAnimState& animState, const CVRendState& renderState);
    void DrawAxes(float length);
    void SetAimTarget(const ov::core::CVVector3& target, int a, int b);
    void ClearAimTarget() { flags.SetBit(ACTNODE_BIT_AIM, 0); }

    CVFlag flags;
    CVActor* actor;
    CVNode* modelNode;
    CVActorNode* parent = nullptr;
    ov::core::CVMatrix44 baseMatrix;
    ov::core::CVMatrix44 localMatrix;
    ov::core::CVMatrix44 worldMatrix;
    float matrixChecksum = 0.0f;
    ov::core::CVList shapes;
    ov::core::CVBox bounds;
    ov::core::CVMatrix44 palette[ACTOR_PALETTE_SIZE];
    ov::core::CVMatrix44 drawMatrix;
    ov::core::CVMatrix44 normalMatrix;
    ov::core::CVMatrix44* paletteOut = nullptr;
    ov::core::CVVector3 aimTarget;
    int32_t aimParamA = 0, aimParamB = 0;

private:
    // The node animation of the animation in a layer/slot (no fallback).
    CVNodeAnim* SlotNodeAnim(int layer, int slot) const;
};

// Placement record of SetPlacement: position, Euler angles in degrees.
struct CVPlacement
{
    ov::core::CVVector3 position;
    ov::core::CVVector3 angles;
    int32_t rebuild = 1;
};
struct CVScaleRecord
{
    ov::core::CVVector3 scale{1, 1, 1};
    int32_t rebuild = 1;
};

class CVActor : public ov::core::CVListBase
{
public:
    CVActor();
    explicit CVActor(int32_t user);
    // Destroys its nodes and shapes; the model (which the exit step may
    // already have released) is never touched.
    ~CVActor() override;

    void Release() override {}
    void Notify() override {}
    virtual void LoadModel(const char* name, int flag);
    virtual void SetModel(CVModel* model);
    virtual int Update(ov::core::CVScript* document);
    virtual void SetPlacement(const CVPlacement& record);
    virtual void SetScale(const CVScaleRecord& record);
    virtual void SetPlaneOffset(float x, float y) { planeOffset.Set(x, y, 0.0f); }
    virtual int Step(float seconds);
    virtual void UpdateNodes();
    virtual void Draw(CVRendState& renderState, int prepare);

    void UpdateMatrices();
    void UpdateNodeMatrices();
    void UpdateShapeMatrices();
    CVActorNode* FindNode(const char* name) const;
    CVActorNode* GetFirstNode() const { return static_cast<CVActorNode*>(nodes.GetFirst()); }
    CVActorNode* GetNodeAt(int i) const { return static_cast<CVActorNode*>(nodes.GetAt(i)); }
    const ov::core::CVBox& CalcBoundingBox();
    float CalcBoundingRadius();
    int HasNodeMoved(int index);

    // Animation (layers 0..3).
    void SetAnimation(int layer, int anim);
    void StartQueuedAnimation(int layer, int anim, int queued, float hold, float blend);
    // Queues an animation to follow the current one after a hold (seconds;
    // -1 holds for ever).
    void QueueAnimation(int layer, int anim, float hold);
    int GetAnimTime(int layer) const;
    int GetAnimIndex(int layer) const;
    int GetAnimLength(int layer) const;
    int GetAnimCount(int layer) const;
    // The animation entry of (layer, index among that layer's entries).
    CVAnimInfo* FindAnimation(int layer, int index) const;
    void FadeInPartGroup(int group, float start, float seconds);
    void FadeOutPartGroup(int group, float seconds);
    void ShowPartGroup(int group) { SetPartGroupBlend(group, 1); }
    void HidePartGroup(int group) { SetPartGroupBlend(group, 0); }

    CVFlag flags;
    int32_t userValue = 0;
    int32_t userWord = 0;
    CVModel* model = nullptr;
    ov::core::CVList userListA, userListB;
    ov::core::CVList nodes;
    ov::core::CVPath modelName;
    ov::core::CVPath documentPath;
    ov::core::CVBox bounds;
    float radius = 0.0f;
    CVAnimState animState;
    float holdCount[4] = {0, 0, 0, 0};
    float holdLeft[4] = {0, 0, 0, 0};
    float blendTime[4] = {0, 0, 0, 0};
    ov::core::CVVector3 planeOffset;
    float drawAlpha = 255.0f;
    float userScale = 1.5f;
    int32_t fadeIn[4] = {0, 0, 0, 0};
    float fadeValue[4] = {0, 0, 0, 0};
    float fadeSpeed[4] = {0, 0, 0, 0};
    ov::core::CVMatrix44 rootRotation, rootTranslation;
    ov::core::CVVector3 position;
    ov::core::CVMatrix33 rotation;
    ov::core::CVVector3 pivot;
    ov::core::CVVector3 scale{1, 1, 1};
    ov::core::CVMatrix44 world, invWorld, rotationMatrix, invRotationMatrix, prevWorld;

private:
    void SetPartGroupBlend(int group, int on);
};

}  // namespace ov::gfx
