// Drawing one model shape of an actor.
#include "engine/gfx/cv_actor_shape.h"

#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_node.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_shader_mgr.h"

namespace ov::gfx {

void CVActorShape::Draw(int, const CVRendState& state)
{
    if (!shape || !shape->flags.GetBit(SHAPE_BIT_DRAWN) || !shape->material)
        return;
    CVScreen& screen = CVScreen::GetInstance();
    CVShaderMgr& shaders = CVShaderMgr::GetInstance();
    if (shape->effect) {
        // Consecutive shapes that share an effect skip the activation, while DrawObject still runs
        // for each of them.
        if (shaders.GetCurrent() != shape->effect) {
            shape->vbuffer.UnlockSourceIndices();
            shape->effect->Activate(0);
        }
        screen.GetRenderer()->DrawObject(state, this);
    } else {
        // A shape without an effect is drawn with the lights of the light manager, so an active
        // shader has to be switched off first.
        if (shaders.GetCurrent())
            shaders.GetCurrent()->Deactivate();
        CVLightMgr::GetInstance().ApplyLights();
        screen.SetLighting(1);
        shape->vbuffer.UnlockSourceIndices();
    }
    screen.SetMaterialTexture(shape->material);
    // The group mark is recorded before the buffer is drawn, so it already belongs to this shape
    // during that draw.
    CVRendererDefault::GetInstance().lastMark = state.groupMark;
    shape->vbuffer.Draw();
}

}  // namespace ov::gfx
