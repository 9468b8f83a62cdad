// The battle actor base, the actor factory and the battle sounds.
#include "battle3d/battle_actors.h"

#include "battle3d/scene_main.h"
#include "engine/core/engine_scene.h"
#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"

#include <new>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

// Turns a kind number into an actor object, prepares plain model actors for the battle renderer
// and maps hit types to sounds. LoadModel and SetModelAndParts both end in SetupParts, which hands
// out the shaders and sets the scale and fog texture. Draw later feeds fog, scroll and texture
// values to the shader kept there, then passes on to the base class. The water scroll is one
// static vector that each shaded draw reads and then moves on.
CVActor* CreateBattleActor(int kind)
{
    CVActor* a = nullptr;
    switch (kind) {
    case BATTLE_KIND_OBJECT:
        a = new (std::nothrow) CActObject(kind);
        break;
    case BATTLE_KIND_UNIT:
        a = new (std::nothrow) CActUnit(kind);
        break;
    case BATTLE_KIND_BOMB:
        a = new (std::nothrow) CActBomb(kind);
        break;
    case BATTLE_KIND_SEA:
        a = new (std::nothrow) CActSeaSimple(kind);
        break;
    case BATTLE_KIND_UNDERWATER:
        a = new (std::nothrow) CActUnderWater(kind);
        break;
    // An unlisted kind, BATTLE_KIND_PLAIN among them, still gives a base actor, so a null result
    // means only a failed allocation.
    default:
        a = new (std::nothrow) CVActor(kind);
        break;
    }
    if (a)
        a->SetKind(kind);
    return a;
}

void PlayBattleSe(int n)
{
    // HitSoundOf returns 0 for a hit type without a sound, so such a hit neither reports an event
    // nor reaches the hook.
    if (n == 0)
        return;
    ReportBattleEvent("sound=" + std::to_string(n));
    CVApp::PlaySoundHook(n, 0);
}

int HitSoundOf(int hitType)
{
    switch (hitType) {
    case 0:
        return 28;
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
        return 32;
    case 5:
        return 31;
    case 7:
        return 29;
    // Type 6, negative types and types above 8 end here.
    default:
        return 0;
    }
}

void PlayHitSe(int hitType)
{
    PlayBattleSe(HitSoundOf(hitType));
}

// ---- CActObject ----

CActObject::CActObject(int32_t kind) : CVActor(kind)
{
    // SetupParts clears the shadow bit again for skinned models; Draw reads the two fog bits for
    // each actor.
    flags.SetBit(0, 0).SetBit(ACTOR_BIT_SHADOW, 1).SetBit(BATTLE_BIT_FOG, 1).SetBit(BATTLE_BIT_HEIGHT_FOG, 1);
}

CVVector3& CActObject::WaterScroll()
{
    static CVVector3 scroll;
    return scroll;
}

void CActObject::LoadModel(const char* name, int shaderSwitch)
{
    // The base gets 0 whatever the caller passed. The switch goes to SetupParts, which must come
    // second because it walks the nodes of the loaded model.
    CVActor::LoadModel(name, 0);
    SetupParts(shaderSwitch);
}

void CActObject::SetModelAndParts(CVModel* m, int shaderSwitch)
{
    CVActor::SetModel(m);
    SetupParts(shaderSwitch);
}

void CActObject::SetupParts(int shaderSwitch)
{
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    // Without a started renderer there are no shaders to give: the shapes
    // keep their own.
    if (!renderer.defaultShader)
        shaderSwitch = 0;
    bool skinned = false;
    if (model) {
        for (CVNode* n = model->GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
            for (CVListBase* s = n->shapes.GetFirst(); s; s = s->GetNext()) {
                auto* shape = static_cast<CVShape*>(s);
                // The test runs even when shaderSwitch is 0, because the scaling below depends on
                // it. It sits inside the shape loop, so a skinned node without shapes does not
                // count.
                if (n->flags.GetBit(NODE_BIT_SKINNED)) {
                    skinned = true;
                    if (shaderSwitch)
                        shape->effect = renderer.skinShader;
                } else if (shaderSwitch) {
                    shape->effect = renderer.defaultShader;
                }
            }
        if (shaderSwitch)
            shader = renderer.defaultShader;
    }
    // One skinned shape is enough to scale the whole actor: a length of 180 model units becomes
    // 1.8.
    if (skinned) {
        CVScaleRecord r;
        r.scale.Set(0.01f, 0.01f, 0.01f);
        r.rebuild = 0;
        SetScale(r);
        flags.SetBit(ACTOR_BIT_SHADOW, 0);
    }
    // The renderer is shared, so a failed load leaves its earlier height-fog texture in use.
    if (CVTexture* t = CVTextureMgr::GetInstance().Load(CVPath("BG/HEIGHT_FOG.TGA"), 1, 1))
        renderer.heightFogTexture = t;
    SetPlacement(CVPlacement{});
    CalcBoundingBox();
    CalcBoundingRadius();
    // The engine culls per node; a small model is never culled whole here.
    SetAnimation(0, 0);
}

void CActObject::Draw(CVRendState& state, int prepare)
{
    // An actor skipped here does not advance the shared water scroll either.
    if (!flags.GetBit(ACTOR_BIT_VISIBLE) || !flags.GetBit(ACTOR_BIT_ACTIVE))
        return;
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    CVScreen& screen = CVScreen::GetInstance();
    if (shader) {
        float colours[12] = {screen.fogColor.r,
                             screen.fogColor.g,
                             screen.fogColor.b,
                             screen.fogColor.a,
                             renderer.heightFogColor.r,
                             renderer.heightFogColor.g,
                             renderer.heightFogColor.b,
                             renderer.heightFogColor.a,
                             0,
                             0,
                             0,
                             255};
        shader->SetColorArray(19, colours);
        // Sends the length of the fog range, 400 for near 100 and far 500, or 0 when the actor's
        // fog bit is off.
        shader->SetFloat(32, flags.GetBit(BATTLE_BIT_FOG) ? screen.fogFar - screen.fogNear : 0.0f);
        shader->SetFloat(33, flags.GetBit(BATTLE_BIT_HEIGHT_FOG) ? 1.0f : 0.0f);
        if (g_pDrawDevice) {
            g_pDrawDevice->SetDrawParams(screen.fogNear, screen.fogFar, 0.5f);
            g_pDrawDevice->SetColorRGB(uint8_t(screen.fogColor.r), uint8_t(screen.fogColor.g),
                                       uint8_t(screen.fogColor.b));
        }
        CVVector3& scroll = WaterScroll();
        shader->SetVector(15, scroll.x, scroll.y);
        const float rate = GetFrameClock().frameRate;
        // The step shrinks as the rate grows: at a rate of 60, sixty shaded draws together add
        // 0.001 to x and 0.002 to y.
        scroll.x += 0.001f / rate;
        scroll.y += 0.002f / rate;
        // The off-screen target and the height-fog texture go to the
        // effect's own slots; the model keeps its texture.
        shader->SetTexture(8, renderer.target);
        shader->SetTexture(9, renderer.heightFogTexture);
        if (state.kindWord == 2) {
            shader->SetMatrix(3, renderer.texMatrix[0].m, 0);
            shader->SetMatrix(4, renderer.texMatrix[1].m, 0);
            shader->SetFloat(30, 0.0001f);
            shader->SetFloat(31, flags.GetBit(ACTOR_BIT_SHADOW) && state.flags.GetBit(0) ? 1.0f : 0.0f);
        }
    }
    // The kind is changed on a copy, so the caller's state keeps its own kind for whatever it
    // draws next.
    CVRendState copy = state;
    if (flags.GetBit(BATTLE_BIT_SKY) && (copy.kindWord == 2 || copy.kindWord == 3))
        copy.kindWord = 4;
    CShader::GetInstance().SetFlagB(flags.GetBit(BATTLE_BIT_SKY) ? 1 : 0);
    CVActor::Draw(copy, prepare);
    // The flag lives on a shared object, so it is cleared again before another actor draws.
    CShader::GetInstance().SetFlagB(0);
}

}  // namespace ov::battle3d
