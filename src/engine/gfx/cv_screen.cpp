// The 3D screen.
#include "engine/gfx/cv_screen.h"

#include "engine/core/cv_script.h"
#include "engine/gfx/cv_curve.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstdio>

using namespace ov::core;

namespace ov::gfx {

// Holds the 3D view state and passes parts of it on to the mesh queue. Each setter that changes
// the view or projection matrix also rebuilds the cached product, so the two matrices may be set
// in either order. SetView and SetProjection additionally write the queue's matrix slots, while
// the raw matrix setters and SetOrtho touch only the stored values. LoadDocument drives these
// setters from a script, and the app service methods at the end connect the screen and the
// resource managers to the engine's frame and exit steps.
CVTexture* CVScreen::m_pTexRendTarget[2] = {nullptr, nullptr};

CVScreen& CVScreen::GetInstance()
{
    static CVScreen instance;
    return instance;
}

int CVScreen::SetViewport(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float dmin, float dmax)
{
    viewport[0] = float(x), viewport[1] = float(y), viewport[2] = float(w), viewport[3] = float(h);
    // Depth limits are kept within 0 to 1, so 1.5 is stored as 1; the rectangle is stored
    // unchecked.
    minDepth = std::clamp(dmin, 0.0f, 1.0f);
    maxDepth = std::clamp(dmax, 0.0f, 1.0f);
    return 1;
}

int CVScreen::SetView(const CVVector3& eye, const CVVector3& target, const CVVector3& up, float roll)
{
    view.viewMatrix.SetLookAt(eye, target, up, roll);
    // viewProj is a cache, so it must be rebuilt whenever either factor changes, or its readers
    // would see the old camera.
    viewProj = view.viewMatrix.Multiply(view.projMatrix);
    SetMeshMatrixSlot(view.viewMatrix.m, 2);
    SetShaderParamSlot(eye.x, eye.y, eye.z, 1.0f, 9);
    return 1;
}

int CVScreen::SetProjection(float fovy, float xMul, float zNear, float zFar)
{
    view.fovy = fovy, view.xMul = xMul, view.zNear = zNear, view.zFar = zFar;
    view.projMatrix.SetPerspective(zNear, zFar, fovy, xMul);
    viewProj = view.viewMatrix.Multiply(view.projMatrix);
    SetMeshMatrixSlot(view.projMatrix.m, 3);
    return 1;
}

int CVScreen::SetFog(const CVColor& c, float fnear, float ffar)
{
    fogColor = c;
    fogNear = fnear, fogFar = ffar;
    return 1;
}

int CVScreen::SetStageTexture(int stage, CVTexture* texture)
{
    // A stage outside 0 to 3 is ignored but still answers 1, so the result does not show whether
    // anything was bound.
    if (stage < 0 || stage > 3)
        return 1;
    // Binding the same texture again is not counted. The array keeps a plain pointer and takes no
    // reference, so the texture must outlive its binding.
    if (stageTexture[stage] != texture) {
        ++m_stageHookCalls; // the device hook is empty on this platform
        stageTexture[stage] = texture;
    }
    return 1;
}

int CVScreen::SetTexture(const CVTexture* texture)
{
    // A null texture, or one whose image gave no surface, leaves the queue's previous texture in
    // place.
    if (texture && texture->GetSurface())
        SetQueueTexture(texture->GetSurface());
    return 1;
}

int CVScreen::SetMaterialTexture(const CVMaterial* material)
{
    return SetTexture(material ? material->textures[0] : nullptr);
}

int CVScreen::SetBlendMode(int kind)
{
    // Kinds 0 and 2 both select queue blend 0 and kind 1 selects blend 1; another value, such as
    // 3, keeps the blend set before.
    if (kind == 0 || kind == 2)
        SetQueueBlend(0);
    else if (kind == 1)
        SetQueueBlend(1);
    return 1;
}

int CVScreen::BeginFrame3D()
{
    Clear(0, 0, backColor, 1.0f);
    return 1;
}

int CVScreen::EndFrame3D()
{
    return 1;
}

void CVScreen::ReleaseTargets()
{
    // Clearing the pointer lets CreateTargets make the target again and keeps the destructor's
    // later call from deleting it twice.
    delete smallTarget;
    smallTarget = nullptr;
}

int CVScreen::SetViewMatrix(const CVMatrix44& m)
{
    view.viewMatrix = m;
    viewProj = view.viewMatrix.Multiply(view.projMatrix);
    return 1;
}

int CVScreen::SetProjectionMatrix(const CVMatrix44& m)
{
    view.projMatrix = m;
    viewProj = view.viewMatrix.Multiply(view.projMatrix);
    return 1;
}

int CVScreen::SetOrtho(float size, float xMul, float zNear, float zFar)
{
    view.xMul = xMul, view.zNear = zNear, view.zFar = zFar;
    CVMatrix44 m;
    float depth = zFar - zNear;
    // The translation sits in the last row and w becomes size, so after the divide depth is (z -
    // zNear) / (zFar - zNear). With size 100, zNear 1 and zFar 101, z = 51 gives 50 / 100 = 0.5. A
    // height y equal to size lands on 1. zFar must differ from zNear.
    const float v[16] = {xMul, 0, 0, 0, 0, 1, 0, 0, 0, 0, size / depth, 0, 0, 0, -zNear * size / depth, size};
    m.Set(v);
    view.projMatrix = m;
    viewProj = view.viewMatrix.Multiply(view.projMatrix);
    return 0;
}

int CVScreen::SetWorldMatrix(const CVMatrix44& m)
{
    SetMeshWorldMatrix(m.m);
    return 1;
}

int CVScreen::CreateTargets(int withTargets, int withSmall)
{
    if (withTargets)
        for (CVTexture*& t : m_pTexRendTarget) {
            // Texture objects from an earlier call are reused; CreateRenderTarget drops their old
            // surface before asking for a new one.
            if (!t)
                t = new CVTexture(-1);
            t->CreateRenderTarget(1);
        }
    if (withSmall && !smallTarget)
        smallTarget = new CVTexture(-1);
    return 1;
}

int CVScreen::LoadDocument(const char* path)
{
    // Loading comes before the first setter, which is what leaves the state untouched on failure.
    CVScript doc;
    if (!doc.LoadText(path)) {
        OV_LOG_WARN("gfx", "VScreen: %s cannot be loaded", path ? path : "");
        return 0;
    }
    auto f = [&](const char* key, int i) { return doc.GetFloat(key, i, 0.0f); };
    auto flag = [&](const char* key, int i = 0) { return f(key, i) != 0.0f ? 1 : 0; };
    // The x scale is height over width, 720 / 1280 = 0.5625 at the default size, so width and
    // height must be set before the document is loaded.
    SetProjection(f("Screen/Projection/view_deg", 0), float(height) / float(width),
                  f("Screen/Projection/cull_depth", 0), f("Screen/Projection/cull_depth", 1));
    auto vec = [&](const char* key) { return CVVector3(f(key, 0), f(key, 1), f(key, 2)); };
    SetView(vec("Screen/View/cam_pos"), vec("Screen/View/target_pos"), vec("Screen/View/up_dir"),
            f("Screen/View/cam_roll", 0));
    SetViewport(0, 0, width, height, 0.0f, 1.0f);
    CVColor ambient;
    ambient.Set(f("Screen/Color/ambient_col", 0), f("Screen/Color/ambient_col", 1),
                f("Screen/Color/ambient_col", 2), 255.0f);
    CVLightMgr::GetInstance().SetAmbient(ambient);
    // Only red, green and blue come from the document; the present alpha is passed back in and so
    // survives, as it does for the fog colour.
    backColor.Set(f("Screen/Color/back_col", 0), f("Screen/Color/back_col", 1), f("Screen/Color/back_col", 2),
                  backColor.a);
    fogColor.Set(f("Screen/Fog/col", 0), f("Screen/Fog/col", 1), f("Screen/Fog/col", 2), fogColor.a);
    SetFog(fogColor, f("Screen/Fog/depth", 0), f("Screen/Fog/depth", 1));
    SetCullEnable(flag("Screen/Flag/cull"));
    SetShading(flag("Screen/Flag/shade"));
    SetFilter(0, flag("Screen/Flag/filter"));
    SetFilter(1, flag("Screen/Flag/filter"));
    SetMipmap(0, flag("Screen/Flag/mipmap"));
    SetMipmap(1, flag("Screen/Flag/mipmap"));
    for (int s = 0; s < 2; ++s)
        SetAddressMode(s, flag("Screen/Flag/clamp") ? 3 : 1);
    SetDepthState(flag("Screen/Flag/z_buffer", 0), flag("Screen/Flag/z_buffer", 1));
    SetAlphaBlend(flag("Screen/Flag/alpha"));
    SetSpecular(flag("Screen/Flag/spec"));
    SetLighting(flag("Screen/Flag/light"));
    SetFogEnable(flag("Screen/Flag/fog"));
    return 1;
}

void CVGfxAppServices::BeginScreenFrame()
{
    CVScreen::GetInstance().BeginFrame3D();
}

void CVGfxAppServices::EndScreenFrame()
{
    CVScreen::GetInstance().EndFrame3D();
}

void CVGfxAppServices::ResetCurvePools()
{
    ResetKeyPools();
}

void CVGfxAppServices::ReleaseLights()
{
    CVLightMgr::GetInstance().ReleaseGroup(-1);
}

void CVGfxAppServices::ReleaseModels()
{
    CVModelMgr::GetInstance().ReleaseGroup(-1);
}

void CVGfxAppServices::ReleaseMaterials()
{
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
}

void CVGfxAppServices::ReleaseTextures()
{
    // Group -1 empties the whole list whatever the reference counts say, so texture pointers held
    // elsewhere must not be used afterwards.
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
}

}  // namespace ov::gfx
