// Scene renderers and the field-of-view post effect.
#include "engine/gfx/cv_renderer.h"

#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_actor_shape.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"

#include <algorithm>
#include <cmath>

using namespace ov::core;

namespace ov::gfx {

// ---- exit steps ----

void CVGfxAppServices::ReleaseActors()
{
    CVActorMgr::GetInstance().ReleaseGroup(-1);
}

void CVGfxAppServices::ReleaseCameras()
{
    CVCameraMgr::GetInstance().ReleaseGroup(-1);
}

// ---- CVRendererBase ----

int CVRendererBase::ShouldDraw(const CVRendState& state, CVActorNode* node)
{
    // A node without a model node is refused before its flags are read, since the translucency bit
    // lives on the model node.
    if (!node || !node->modelNode)
        return 0;
    bool translucent = node->modelNode->flags.GetBit(5) != 0;
    // Selector 0 takes both kinds, 2 only opaque nodes, 1 only translucent ones. A caller that
    // runs 2 and then 1 therefore draws a node in exactly one of the two passes.
    return state.passSelector == 0 || (state.passSelector == 2 && !translucent) ||
           (state.passSelector == 1 && translucent);
}

// Opaque nodes go first so that the translucent ones blend over a picture that is already filled
// in.
void CVRendererBase::Draw()
{
    CVRendState state;
    state.passSelector = 2;
    CVActorMgr::GetInstance().DrawAll(state, 1);
    state.passSelector = 1;
    CVActorMgr::GetInstance().DrawAll(state, 1);
}

// Hands one shape's matrices, texture, lights and camera to its shader. A shape without an effect,
// or whose actor node has no model node, is left out silently.
void CVRendererBase::DrawObject(const CVRendState& state, CVActorShape* actorShape)
{
    CVShape* shape = actorShape ? actorShape->shape : nullptr;
    CVActorNode* node = actorShape ? actorShape->actorNode : nullptr;
    CVShader* sh = shape ? shape->effect : nullptr;
    if (!sh || !node || !node->modelNode)
        return;
    CVNode* mn = node->modelNode;
    const bool skinned = shape->flags.GetBit(SHAPE_BIT_SKINNED) != 0;
    // A shape's own technique wins; -1 means it has none and takes the one of the current pass.
    sh->SelectTechnique(shape->technique != -1 ? shape->technique : state.technique);
    sh->SetMatrix(0, node->drawMatrix.m, 0);
    sh->SetMatrix(1, node->worldMatrix.m, 0);
    sh->SetMatrix(2, node->normalMatrix.m, 0);
    // The bone count is capped at the palette's size, so the upload cannot read past the node's
    // palette. An unskinned shape sends just entry 0.
    const int bones = std::min(mn->bones.GetCount(), static_cast<int>(ACTOR_PALETTE_SIZE));
    sh->SetMatrixArray(6, node->palette[0].m, skinned ? bones : 1);
    sh->SetTexture(7, shape->material ? shape->material->textures[0] : nullptr);
    CVLight* light = CVLightMgr::GetInstance().GetFirst(-1);
    CVCamera* camera = CVCameraMgr::GetInstance().GetCurrent();
    CVVector3 dir = light ? light->direction : CVVector3();
    CVVector3 eye = camera ? camera->GetEye() : CVVector3();
    sh->SetVector(12, dir.x, dir.y);
    sh->SetVector(13, eye.x, eye.y);
    // The two-component vectors above carry x and y only; these slots receive the full direction
    // and eye position.
    SetShaderParamSlot(dir.x, dir.y, dir.z, 0.0f, 0);
    SetShaderParamSlot(eye.x, eye.y, eye.z, 0.0f, 1);
    sh->SetFloat(28, state.floatOne);
    sh->SetFloat(29, state.floatTwo);
    if (light) {
        sh->SetColor(21, light->diffuse.r, light->diffuse.g, light->diffuse.b, light->diffuse.a);
        // Bit 12 of the model node replaces ambient with the diffuse colour; the same bit also
        // keeps the shadow switch off below.
        const CVColor& amb = mn->flags.GetBit(12) ? light->diffuse : light->ambient;
        sh->SetColor(22, amb.r, amb.g, amb.b, amb.a);
    }
    // Only kind 2, the scene passes outside mode 2, writes the shadow switch. The light-view pass
    // (kind 1) and mode 2 (kind 3) leave it alone.
    if (state.kindWord == 2) {
        bool shadow = node->actor && node->actor->flags.GetBit(ACTOR_BIT_SHADOW) && state.flags.GetBit(0) &&
                      !mn->flags.GetBit(12);
        sh->SetFloat(31, shadow ? 1.0f : 0.0f);
    }
    if (camera) {
        float positions[40] = {}, colours[40] = {}, ranges[10] = {};
        for (int i = 0; i < 10; ++i)
            colours[i * 4 + 3] = 255.0f;
        int count = 0;
        CVVector3 last;
        for (CVLight* l = CVLightMgr::GetInstance().GetFirst(1); l && count < 10;
             l = static_cast<CVLight*>(l->GetNext(1))) {
            // A light no more than 10 units from the last accepted one is dropped, so clustered
            // lights don't use up the ten places. Only that last one is compared: at x = 0, 8 and
            // 15 the second is skipped and the third kept, being 15 away from the first.
            if (count > 0 && !(l->position.Subtract(last).Length() > 10.0f))
                continue;
            last = l->position;
            // Life -1 means no fading. Otherwise the range shrinks over the last 30 units of life:
            // with 15 left, fade is 0.5 and a range of 200 is sent as 100.
            float fade = l->life == -1.0f || l->life > 30.0f ? 1.0f : l->life / 30.0f;
            positions[count * 4] = l->position.x, positions[count * 4 + 1] = l->position.y;
            positions[count * 4 + 2] = l->position.z;
            colours[count * 4] = l->diffuse.r, colours[count * 4 + 1] = l->diffuse.g;
            colours[count * 4 + 2] = l->diffuse.b, colours[count * 4 + 3] = l->diffuse.a;
            ranges[count] = l->range * fade;
            ++count;
        }
        sh->SetFloat(25, static_cast<float>(count));
        sh->SetVectorArray(18, positions, count);
        // The colour array is passed without a count, which is why all ten entries were given an
        // alpha of 255 beforehand.
        sh->SetColorArray(20, colours);
        sh->SetFloatArray(26, ranges, count);
    }
    if (g_pDrawDevice) {
        DrawVec4 a, b, c;
        a.w = b.w = c.w = 1.0f;
        if (camera)
            b.x = eye.x, b.y = eye.y, b.z = eye.z;
        if (light)
            c.x = dir.x, c.y = dir.y, c.z = dir.z;
        g_pDrawDevice->StubI(&a, &b, &c);
    }
}

// ---- CVRendererDefault ----

CVRendererDefault& CVRendererDefault::GetInstance()
{
    static CVRendererDefault instance;
    return instance;
}

void CVRendererDefault::Init()
{
    defaultShader = CVShaderMgr::GetInstance().Create(kCVEffectRendDefault, "sys_rend_default", 0);
    skinShader = CVShaderMgr::GetInstance().Create(kCVEffectRendDefaultSkin, "sys_rend_default_skin", 0);
    postEffect.Init();
    // The qualified call skips CVPostEffectFoV::Start, which would set both layers to full alpha;
    // here they keep their present values.
    postEffect.CVPostEffect::Start(-1, 0);
}

// Returns the renderer to its idle state and frees the light-view target. The defaulted destructor
// does not delete that target, so this has to run before the renderer goes away.
void CVRendererDefault::Release()
{
    postEffect.Release();
    heightFogTexture = nullptr;
    waterMode = underwater = shading = 0;
    waterHeight = 0.0f;
    SetQueueLightPass(0);
    if (target) {
        // The queue must not keep a surface that is about to be deleted; a target set by someone
        // else is left in place.
        if (GetQueueLightTarget() == target->GetSurface())
            SetQueueLightTarget(nullptr);
        delete target;
        target = nullptr;
    }
    // The effect's own texture slots may name the target.
    for (int param = 8; param <= 11; ++param)
        CShader::GetInstance().SetTexture(param, nullptr);
}

// Moves both layers by a step scaled to the frame rate. With fadeOut at 1 they fall by 2 per
// second; otherwise the filter rises by 8 and the white layer by 4. At 60 frames per second the
// filter climbs from 0 to 1 in 8 frames and falls back in about 30.
int CVRendererDefault::UpdateFade()
{
    float r = 1.0f / GetFrameClock().frameRate;
    postEffect.filterAlpha += r * (fadeOut == 1 ? -2.0f : 8.0f);
    postEffect.flashAlpha += r * (fadeOut == 1 ? -2.0f : 4.0f);
    postEffect.filterAlpha = std::clamp(postEffect.filterAlpha, 0.0f, 1.0f);
    postEffect.flashAlpha = std::clamp(postEffect.flashAlpha, 0.0f, 1.0f);
    return postEffect.Update();
}

// Draws the light view if wanted, then the scene, then the marked actors again as shadows. The
// drawable bits steer which actors take part in each round, so the order of these steps matters.
void CVRendererDefault::Draw()
{
    CVScreen& screen = CVScreen::GetInstance();
    CVActorMgr& actors = CVActorMgr::GetInstance();
    screen.SetStageTexture(0, CVScreen::m_pTexRendTarget[1]);
    screen.SetViewport(0, 0, screen.width, screen.height, 0.0f, 1.0f);
    SetQueueTargetMode(0, 0);
    screen.Clear(0, 0, screen.backColor, 1.0f);
    if (CVCamera* c = CVCameraMgr::GetInstance().GetCurrent()) {
        // The four camera values are put back after ApplyCurrent, so the camera keeps the values
        // it had before the call.
        CVVector3 p = c->pos.world, t = c->target.world;
        float z = c->zoom, f = c->fovy;
        CVCameraMgr::GetInstance().ApplyCurrent();
        c->pos.world = p, c->target.world = t, c->zoom = z, c->fovy = f;
    }
    for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1))
        a->flags.SetBit(ACTOR_BIT_DRAWABLE, 1);
    // Runs before the scene passes because it fills the depth target and texMatrix for this frame,
    // and while all actors are still marked drawable.
    if (shading && lightViewPass && mode != 2)
        DrawLightView();
    SetQueueShading(shading ? 1 : 0);
    CVRendState state;
    state.kindWord = mode == 2 ? 3 : 2;
    state.stubValue = 1;
    state.flags.SetBit(1, 0).SetBit(0, mode != 2 ? 1 : 0);
    state.passSelector = 2;
    actors.DrawAll(state, 1);
    state.passSelector = 1;
    actors.DrawAll(state, 1);
    // From here only actors with userWord 1 stay drawable, which limits the shadow passes to them.
    // The bits remain so until the next Draw sets them again.
    for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1))
        a->flags.SetBit(ACTOR_BIT_DRAWABLE, a->userWord == 1 ? 1 : 0);
    // Marked actors again: their shadow.
    CShader::GetInstance().SetFlagC(1);
    CVRendState shadow;
    shadow.kindWord = state.kindWord;
    shadow.stubValue = 1;
    shadow.flags = state.flags;
    shadow.groupMark = 1;
    shadow.passSelector = 2;
    actors.DrawAll(shadow, 1);
    shadow.passSelector = 1;
    actors.DrawAll(shadow, 1);
    CShader::GetInstance().SetFlagC(0);
    SetQueueShading(0);
}

void CVRendererDefault::LightViewMatrices(const CVVector3& direction, const CVVector3& centre, CVMatrix44* view,
                                          CVMatrix44* projection)
{
    // A zero direction cannot be normalised, so it falls back to straight down.
    CVVector3 dir = direction.Length() > 0.0f ? direction.Normalized() : CVVector3(0, -1, 0);
    // A light straight up or down looks along y: its picture's up is z.
    CVVector3 up = std::fabs(dir.y) > 0.9f ? CVVector3(0, 0, 1) : CVVector3(0, 1, 0);
    view->SetLookAt(centre.Subtract(dir.Scale(LIGHT_VIEW_DISTANCE)), centre, up, 0.0f);
    projection->SetIdentity();
    // Maps half the span to the edge of clip space: a point 600 units sideways gives 600 * 2 /
    // 1200 = 1. Along the light, the centre lies 1500 units from the eye and gets depth 1500 /
    // 3000 = 0.5.
    projection->m[0] = 2.0f / LIGHT_VIEW_SPAN;
    projection->m[5] = 2.0f / LIGHT_VIEW_SPAN;
    projection->m[10] = 1.0f / LIGHT_VIEW_DEPTH;
}

CVMatrix44 CVRendererDefault::ToTextureSpace(const CVMatrix44& viewProjection)
{
    CVMatrix44 bias;
    // Clip x from -1 to 1 becomes 0 to 1. Y is flipped, so clip 1 lands at 0 and clip -1 at 1,
    // because texture rows run downwards.
    bias.m[0] = 0.5f, bias.m[5] = -0.5f, bias.m[12] = 0.5f, bias.m[13] = 0.5f;
    return viewProjection.Multiply(bias);
}

void CVRendererDefault::DrawLightView()
{
    CVLight* light = CVLightMgr::GetInstance().GetFirst(-1);
    if (!light || !g_pDrawDevice)
        return;
    if (!target) {
        auto* t = new CVTexture;
        // On failure target stays null, so the next call tries again.
        if (!t->CreateRenderTarget(0, LIGHT_TARGET_SIZE, LIGHT_TARGET_SIZE) || !t->GetSurface()) {
            delete t;
            return;
        }
        target = t;
    }
    CVCamera* camera = CVCameraMgr::GetInstance().GetCurrent();
    CVMatrix44 view, projection;
    LightViewMatrices(light->direction, camera ? camera->GetTarget() : CVVector3(), &view, &projection);
    texMatrix[0] = view.Multiply(projection);
    texMatrix[1] = ToTextureSpace(texMatrix[0]);
    // One texel of the map in depth units (slot 6, z): the shadow's bias
    // grows by it with a face's slope to the light.
    const float* slot6 = GetShaderParamSlot(6);
    // Only z changes; the other three components are written back as read. The value is 1200 /
    // 2048 / 3000, about 0.000195.
    SetShaderParamSlot(slot6[0], slot6[1], LIGHT_VIEW_SPAN / float(LIGHT_TARGET_SIZE) / LIGHT_VIEW_DEPTH, slot6[3], 6);
    // Mesh slots 2 and 3 are borrowed for the light's view and projection. They must be restored
    // at the end, or the scene passes would be drawn from the light.
    float keptView[16], keptProjection[16];
    GetMeshMatrixSlot(keptView, 2);
    GetMeshMatrixSlot(keptProjection, 3);
    SetMeshMatrixSlot(view.m, 2);
    SetMeshMatrixSlot(projection.m, 3);
    CVActorMgr& actors = CVActorMgr::GetInstance();
    for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1))
        if (a->flags.GetBit(ACTOR_BIT_NOT_LIGHT_VIEW))
            a->flags.SetBit(ACTOR_BIT_DRAWABLE, 0);
    SetQueueLightTarget(target->GetSurface());
    SetQueueLightPass(1);
    CVRendState state;
    state.kindWord = 1;
    state.stubValue = 1;
    // Only the opaque selector is run, so translucent nodes leave no depth in the map.
    state.passSelector = 2;
    actors.DrawAll(state, 1);
    SetQueueLightPass(0);
    // Undoes the exclusion above, giving the scene passes the all-drawable state that Draw set up.
    for (CVActor* a = actors.GetFirst(-1); a; a = actors.GetNext(a, -1))
        a->flags.SetBit(ACTOR_BIT_DRAWABLE, 1);
    SetMeshMatrixSlot(keptView, 2);
    SetMeshMatrixSlot(keptProjection, 3);
}

void CVRendererDefault::DrawPostEffect()
{
    postEffect.DrawFrom(CVScreen::m_pTexRendTarget[1]);
}

// ---- CVPostEffectFoV ----

void CVPostEffectFoV::Init()
{
    // The shader is made once, so Init may be called again without leaking the first one.
    if (!m_shader) {
        m_shader = new CVShader;
        m_shader->CreateFromText(kCVEffectPeFov, "sys_pe_fov");
    }
    m_flags.SetBit(0, 0).SetBit(1, 0);
    color.Set(0, 0, 0, 255);
}

CVTexture* CVPostEffectFoV::SetFilterTexture(const char* path)
{
    filterTexture = CVTextureMgr::GetInstance().Load(CVPath(path ? path : ""), 1, 1);
    return filterTexture;
}

void CVPostEffectFoV::Release()
{
    auxTexture = filterTexture = nullptr;
    CVPostEffect::Release();
}

void CVPostEffectFoV::Start(int startDelay, int duration)
{
    CVPostEffect::Start(startDelay, duration);
    filterAlpha = flashAlpha = 1.0f;
    m_fade = 1.0f;
}

int CVPostEffectFoV::Update()
{
    if (!IsRunning())
        return 0;
    if (scrollOn == 1) {
        // The offset grows with elapsed time and isn't wrapped here; the effect text takes the
        // fraction when sampling. Switching scrolling off returns it to zero at once.
        scrollOffset = scrollOffset.Add(CVVector3(0.001f, 0.003f, 0.0f).Scale(GetFrameClock().elapsed));
    } else {
        scrollOffset.SetZero();
    }
    return CVPostEffect::Update();
}

void CVPostEffectFoV::DrawFrom(CVTexture* source)
{
    if (!IsRunning())
        return;
    // Without a filter picture its strength is forced to 0 on each draw, whatever UpdateFade has
    // reached.
    if (!filterTexture)
        filterAlpha = 0.0f;
    CVScreen& screen = CVScreen::GetInstance();
    screen.SetStageTexture(0, nullptr);
    if (m_shader) {
        m_shader->SetTexture(7, source);
        m_shader->SetTexture(9, auxTexture);
        m_shader->SetTexture(8, filterTexture);
        m_shader->SetFloat(28, 0.005f);
        m_shader->SetFloat(29, filterAlpha);
        m_shader->SetVector(15, scrollOffset.x, scrollOffset.y);
        m_shader->SetColor(24, color.r, color.g, color.b, color.a);
    }
    screen.SetCullEnable(0);
    screen.SetDepthState(0, 0);
    screen.SetLighting(0);
    screen.SetBlendMode(0);
    if (filterTexture && g_pDrawDevice) {
        DrawTransform2D identity;
        auto white = [](float alpha) {
            // Expects alpha within 0 to 1, as UpdateFade clamps it. The conversion truncates: 0.5
            // gives 127.
            return DrawColorFromBytes(255, 255, 255, static_cast<uint8_t>(static_cast<int>(alpha * 255.0f)));
        };
        g_pDrawDevice->QueueQuad(filterTexture->GetSurface(), 0, 0, 1, 1, 0, 0, 1920, 1080, identity,
                                 white(filterAlpha), 2);
        // The white layer goes on after the filter and so covers it. Both quads depend on a filter
        // texture being set.
        g_pDrawDevice->QueueQuad(nullptr, 0, 0, 1, 1, 0, 0, 1920, 1080, identity, white(flashAlpha), 2);
    }
    // Culling alone is switched back on; depth, lighting and blend stay as set above for whatever
    // draws next.
    screen.SetCullEnable(1);
    if (m_shader) {
        m_shader->Activate(0);
        m_shader->SelectTechnique(0);
        m_shader->Deactivate();
    }
}

}  // namespace ov::gfx
