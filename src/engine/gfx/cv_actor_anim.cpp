// Actor animation: per-layer playback, cross-fades, holds, part-group fades
// and the sampling of node animations into local matrices.
#include "engine/gfx/cv_actor.h"

#include "engine/gfx/cv_model.h"

#include <algorithm>

using namespace ov::core;

namespace ov::gfx {

// Plays an actor's animations and turns them into node local matrices. Each of the four layers has
// two slots: slot 0 holds the current animation and slot 1 the one being faded out. UpdateNodes
// advances times, loops, holds, queued starts, slot weights and part-group fades once per call.
// SampleAnimation then reads that shared state for one node and blends both slots into its local
// matrix, so it has to run after UpdateNodes to show the new times.
CVMatrix44 QuatToMatrix(const CVQuaternion& q);

namespace {

CVVector3 Lerp(const CVVector3& pose, const CVVector3& now, float f)
{
    // f is the share of the pose: with f = 0.25, a pose value of 8 and a current value of 4 give
    // 5.
    return pose.Scale(f).Add(now.Scale(1.0f - f));
}

CVQuaternion Lerp(const CVQuaternion& pose, const CVQuaternion& now, float f)
{
    return QuatAdd(QuatScaled(pose, f), QuatScaled(now, 1.0f - f));
}

} // namespace

CVAnimInfo* CVActor::FindAnimation(int layer, int index) const
{
    if (!model || index < 0)
        return nullptr;
    int seen = 0;
    // The index counts only entries of the asked layer, since seen advances only on a kind match.
    // With kinds 0, 1, 0, 1, layer 1 and index 1 find the fourth entry.
    for (CVListBase* a = model->animations.GetFirst(); a; a = a->GetNext())
        if (a->GetKind() == layer && seen++ == index)
            return static_cast<CVAnimInfo*>(a);
    return nullptr;
}

void CVActor::SetAnimation(int layer, int anim)
{
    if (layer < 0 || layer > 3)
        return;
    CVAnimState& s = animState;
    // A hard cut: the new animation has full weight at once and the fading slot is emptied. A
    // queue entry of -1 makes it loop.
    s.animIndex[layer][0] = anim, s.animTime[layer][0] = 0.0f, s.animWeight[layer][0] = 1.0f;
    s.animIndex[layer][1] = -1, s.animTime[layer][1] = 0.0f, s.animWeight[layer][1] = 0.0f;
    s.animQueued[layer][0] = s.animQueued[layer][1] = -1;
    holdCount[layer] = holdLeft[layer] = 0.0f;
    blendTime[layer] = 0.1f;
}

void CVActor::StartQueuedAnimation(int layer, int anim, int queued, float hold, float blend)
{
    if (layer < 0 || layer > 3)
        return;
    CVAnimState& s = animState;
    // The current animation must move to slot 1 before slot 0 is overwritten. Whatever was still
    // fading out in slot 1 is dropped.
    s.animIndex[layer][1] = s.animIndex[layer][0];
    s.animTime[layer][1] = s.animTime[layer][0];
    s.animWeight[layer][1] = 1.0f;
    s.animQueued[layer][1] = -1;
    s.animIndex[layer][0] = anim, s.animTime[layer][0] = 0.0f, s.animWeight[layer][0] = 0.0f;
    s.animQueued[layer][0] = queued;
    holdCount[layer] = holdLeft[layer] = hold;
    // Zero selects the default of 0.1; a negative blend is kept and makes UpdateNodes finish the
    // fade at once.
    blendTime[layer] = blend == 0.0f ? 0.1f : blend;
}

void CVActor::QueueAnimation(int layer, int anim, float hold)
{
    if (layer < 0 || layer > 3)
        return;
    animState.animQueued[layer][0] = anim;
    holdCount[layer] = holdLeft[layer] = hold;
}

int CVActor::GetAnimTime(int layer) const
{
    return layer < 0 || layer > 3 ? 0 : static_cast<int>(animState.animTime[layer][0]);
}

int CVActor::GetAnimIndex(int layer) const
{
    return layer < 0 || layer > 3 ? -1 : animState.animIndex[layer][0];
}

int CVActor::GetAnimLength(int layer) const
{
    if (layer < 0 || layer > 3)
        return 0;
    // There is no fallback to layer 0 here, so a layer with index -1 reports 0.
    CVAnimInfo* a = FindAnimation(layer, animState.animIndex[layer][0]);
    return a ? a->length : 0;
}

int CVActor::GetAnimCount(int layer) const
{
    int n = 0;
    for (CVListBase* a = model ? model->animations.GetFirst() : nullptr; a; a = a->GetNext())
        n += a->GetKind() == layer ? 1 : 0;
    return n;
}

void CVActor::FadeInPartGroup(int group, float start, float seconds)
{
    // Groups 2 to 5 map to fade entries 0 to 3. The speed is per second, so 0.5 seconds give 2;
    // zero or less gives 10, a tenth of a second.
    int k = group - 2;
    if (k < 0 || k > 3)
        return;
    fadeIn[k] = 1;
    fadeValue[k] = start;
    fadeSpeed[k] = seconds > 0.0f ? 1.0f / seconds : 10.0f;
    ShowPartGroup(group);
}

void CVActor::FadeOutPartGroup(int group, float seconds)
{
    int k = group - 2;
    if (k < 0 || k > 3)
        return;
    // The pose-blend bit stays set while the value falls; UpdateNodes clears it once the value
    // reaches 0.
    fadeIn[k] = 0;
    fadeSpeed[k] = seconds > 0.0f ? 1.0f / seconds : 10.0f;
}

void CVActor::SetPartGroupBlend(int group, int on)
{
    for (CVActorNode* n = GetFirstNode(); n; n = static_cast<CVActorNode*>(n->GetNext()))
        if (n->modelNode && n->modelNode->GetKind() == group)
            n->flags.SetBit(ACTNODE_BIT_POSE_BLEND, on);
}

void CVActor::UpdateNodes()
{
    if (!model || model->animations.GetCount() == 0)
        return;
    const CVFrameClock clock = GetFrameClock();
    CVAnimState& s = animState;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            int lookup = i, index = s.animIndex[i][j];
            // An empty slot borrows the animation of layer 0, but time, weight and queue remain
            // those of layer i.
            if (index == -1)
                lookup = 0, index = s.animIndex[0][j];
            CVAnimInfo* anim = FindAnimation(lookup, index);
            if (!anim)
                continue;
            // The time stands still until the fade-in reaches 0.9, so a new animation stays on its
            // first frame while most of the fade runs.
            if (j == 0 && s.animWeight[i][0] >= 0.9f)
                s.animTime[i][0] += clock.keyRate / clock.frameRate * clock.elapsed;
            float length = static_cast<float>(anim->length);
            if (s.animTime[i][j] <= length)
                continue;
            int queued = s.animQueued[i][j];
            if (queued == -1) {
                // Subtracting keeps the overshoot, so a loop stays smooth: length 30 and time 30.2
                // continue at 0.2.
                s.animTime[i][j] -= length;
            } else if (holdLeft[i] > 0.0f || holdCount[i] == -1.0f) {
                // Stays on the last frame while the hold runs down by one frame's time per update;
                // a hold of -1 is never counted down.
                s.animTime[i][j] = length;
                if (holdCount[i] != -1.0f)
                    holdLeft[i] -= 1.0f / clock.frameRate;
            } else {
                StartQueuedAnimation(i, queued, -1, 0.0f, blendTime[i]);
            }
        }
        // Cross-fade, once per update. A blend time of 0 completes it at once.
        float w = s.animWeight[i][0], b = blendTime[i];
        // The step is constant up to a weight of 0.5 and then shrinks with the remainder. With b =
        // 0.5 the weight rises by 0.1 to 0.5, then to 0.6 and 0.68; with b = 0.1 it takes two
        // updates.
        float next = b > 0.0f ? w + std::min(0.05f / b, (1.0f - w) * 0.1f / b) : 1.0f;
        s.animWeight[i][0] = std::clamp(next, 0.0f, 1.0f);
        s.animWeight[i][1] = std::clamp(1.0f - next, 0.0f, 1.0f);
        // Part group i + 2.
        float step = fadeSpeed[i] / clock.frameRate;
        fadeValue[i] = std::clamp(fadeValue[i] + (fadeIn[i] == 1 ? step : -step), 0.0f, 1.0f);
        // This also clears the bit of groups that were never faded in, so ShowPartGroup alone
        // lasts only until the next update.
        if (fadeIn[i] != 1 && fadeValue[i] == 0.0f)
            HidePartGroup(i + 2);
    }
}

void CVActorNode::SampleAnimation()
{
    if (!modelNode || !actor || !actor->model)
        return;
    if (flags.GetBit(ACTNODE_BIT_AIM) || modelNode->nodeAnims.GetCount() == 0) {
        localMatrix = baseMatrix;
        return;
    }
    const int group = modelNode->GetKind();
    // Nodes of kind 0 follow layer 0 and all others layer 1. Kind 2 uses fade entry 0, every other
    // kind entry 1.
    const int L = group == 0 ? 0 : 1;
    const int F = group == 2 ? 0 : 1;
    const CVAnimState& s = actor->animState;
    const bool rootMotion = actor->flags.GetBit(ACTOR_BIT_ROOT_MOTION) != 0;
    CVVector3 P[2], S[2], rootA[2], rootB[2];
    CVQuaternion Q[2];
    float w[2] = {0.0f, 0.0f};
    bool slot1FromLayer0 = false;
    for (int j = 0; j < 2; ++j) {
        int layer = L, index = s.animIndex[L][j];
        // An empty slot takes the animation in slot 0 of layer 0, while its time and weight still
        // come from layer L.
        if (index == -1)
            layer = 0, index = s.animIndex[0][0];
        if (j == 1)
            slot1FromLayer0 = layer == 0;
        CVAnimInfo* anim = actor->FindAnimation(layer, index);
        if (!anim)
            continue;
        if (rootMotion && layer == 0)
            rootA[j] = anim->rootOffsetA, rootB[j] = anim->rootOffsetB;
        CVNodeAnim* na = modelNode->GetNodeAnim(anim->GetIndex(-1));
        // A skipped slot keeps w[j] at 0 and so adds nothing below. If both are skipped, scale and
        // rotation become zero and the node collapses.
        if (!na || !(s.animWeight[L][j] > 0.0f))
            continue;
        int t = static_cast<int>(s.animTime[L][j]);
        P[j] = na->GetPosition(t), Q[j] = na->GetRotation(t), S[j] = na->GetScale(t);
        float f = actor->fadeValue[F];
        if (flags.GetBit(ACTNODE_BIT_POSE_BLEND) && f > 0.0f) {
            // Pulls the pose towards the animation's marked key frame; at a fade value of 1 only
            // the marked pose remains.
            int mark = anim->marks[F];
            P[j] = Lerp(na->GetPosition(mark), P[j], f);
            Q[j] = Lerp(na->GetRotation(mark), Q[j], f);
            S[j] = Lerp(na->GetScale(mark), S[j], f);
        }
        w[j] = s.animWeight[L][j];
    }
    CVVector3 p = P[0].Scale(w[0]).Add(P[1].Scale(w[1]));
    CVQuaternion q = QuatNormalized(QuatAdd(QuatScaled(Q[0], w[0]), QuatScaled(Q[1], w[1])));
    CVVector3 sc = S[0].Scale(w[0]).Add(S[1].Scale(w[1]));
    const CVVector3& pv = modelNode->pivot;
    // Scale acts about the node's origin, rotation about the pivot. With pivot x = 1, scale 2, no
    // rotation and p.x = 5, a point at x = 3 goes to 6, 5 and then 11.
    localMatrix = MakeScaleMatrix(sc.x, sc.y, sc.z)
                      .Multiply(MakeTranslateMatrix(-pv.x, -pv.y, -pv.z))
                      .Multiply(QuatToMatrix(q))
                      .Multiply(MakeTranslateMatrix(pv.x + p.x, pv.y + p.y, pv.z + p.z));
    // Several nodes can pass this test in one update; each overwrites the actor's root matrices,
    // so the last in the list decides.
    if (rootMotion && (L == 0 || slot1FromLayer0)) {
        CVVector3 r = rootA[0].Scale(w[0]).Add(rootA[1].Scale(w[1]));
        CVVector3 g = rootB[0].Scale(w[0]).Add(rootB[1].Scale(w[1]));
        actor->rootRotation = MakeRotationXYZ(g.x, g.y, g.z);
        actor->rootTranslation = MakeTranslateMatrix(r.x, r.y, r.z);
    }
}

}  // namespace ov::gfx
