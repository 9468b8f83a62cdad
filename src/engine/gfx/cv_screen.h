// The 3D screen state: size, viewport, the camera's view and projection with
// their product, background and fog colours, the textures bound per stage and
// the installed scene renderer. Its view and projection feed matrix slots 2
// and 3 of the mesh queue and the eye feeds shader parameter slot 9; its many
// per-feature state setters accept their arguments and change nothing here.
// Also the render-state record and the renderer interface.
#pragma once

#include "engine/core/cv_math.h"
#include "engine/core/engine_scene.h"
#include "engine/gfx/cv_hash.h"

namespace ov::gfx {

class CVTexture;
class CVMaterial;
class CVActorNode;
class CVActorShape;

// Render settings handed down to every shape draw.
class CVRendState
{
public:
    virtual ~CVRendState() = default;
    CVFlag flags;
    int32_t passSelector = 0; // 0 all nodes, 2 opaque, 1 translucent
    int32_t word = 0;
    float floatOne = 0.0f, floatTwo = 0.0f;
    float alpha = 255.0f;
    ov::core::CVColor colour;
    int32_t stubValue = 100;
    int32_t kindWord = 0;
    int32_t technique = 0;
    int32_t groupMark = 0;
};

// The interface through which the screen, actor nodes and actor shapes reach
// the scene renderer; the screen embeds one as its fallback.
class CVRendererBase
{
public:
    virtual ~CVRendererBase() = default;
    virtual void Init() {}
    virtual void Release() {}
    virtual void Update() {}
    // Every actor, opaque objects first, then translucent ones.
    virtual void Draw();
    virtual void DrawPostEffect() {}
    // Whether the node belongs to the render state's pass.
    virtual int ShouldDraw(const CVRendState& state, CVActorNode* node);
    // Hands one shape's parameters to its shader.
    virtual void DrawObject(const CVRendState& state, CVActorShape* shape);
};

struct CVViewRecord
{
    ov::core::CVMatrix44 viewMatrix;
    ov::core::CVMatrix44 projMatrix;
    float fovy = 50.0f;
    float xMul = 0.75f;
    float zNear = 1.0f;
    float zFar = 1000.0f;
};

class CVScreen
{
public:
    static CVScreen& GetInstance();
    CVScreen() = default;
    virtual ~CVScreen() { ReleaseTargets(); }

    void SetRenderer(CVRendererBase* renderer) { m_renderer = renderer; }
    // The installed renderer, or the embedded base one; never null.
    CVRendererBase* GetRenderer() { return m_renderer ? m_renderer : &m_baseRenderer; }
    int SetViewport(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float minDepth, float maxDepth);
    int SetView(const ov::core::CVVector3& eye, const ov::core::CVVector3& target,
                const ov::core::CVVector3& up, float roll);
    int SetProjection(float fovy, float xMul, float zNear, float zFar);
    int SetFog(const ov::core::CVColor& colour, float fogNear, float fogFar);
    int SetStageTexture(int stage, CVTexture* texture);
    int SetTexture(const CVTexture* texture);
    int SetMaterialTexture(const CVMaterial* material);
    int SetBlendMode(int kind);
    int BeginFrame3D();
    int EndFrame3D();
    void ReleaseTargets();
    // A screen document: 1, or 0 when it cannot be loaded (nothing changed).
    int LoadDocument(const char* path);
    int SetViewMatrix(const ov::core::CVMatrix44& m);
    int SetProjectionMatrix(const ov::core::CVMatrix44& m);
    int SetOrtho(float size, float xMul, float zNear, float zFar);
    int SetWorldMatrix(const ov::core::CVMatrix44& m);
    int CreateTargets(int withTargets, int withSmall);

    int SetCullEnable(int) { return 1; }
    int SetDepthState(int, int) { return 1; }
    int SetShading(int) { return 1; }
    int SetFilter(int, int) { return 1; }
    int SetMipmap(int, int) { return 1; }
    int SetAddressMode(int, int) { return 1; }
    int SetLighting(int) { return 1; }
    int SetSpecular(int) { return 1; }
    int SetAlphaBlend(int) { return 1; }
    int SetFogEnable(int) { return 1; }
    int StubA(int) { return 1; }
    int StubB(int, int) { return 1; }
    int Clear(int, int, const ov::core::CVColor&, float) { return 1; }
    int DrawLine(const ov::core::CVVector3&, const ov::core::CVVector3&, const ov::core::CVColor&)
    {
        return 1;
    }

    // How often the stage-texture device hook ran (tests).
    int GetStageHookCalls() const { return m_stageHookCalls; }

    uint32_t width = 1280, height = 720;
    uint32_t projWidth = 640, projHeight = 480;
    ov::core::CVColor backColor;
    ov::core::CVColor fogColor;
    float fogNear = 0.0f, fogFar = 0.0f;
    CVViewRecord view;
    ov::core::CVMatrix44 viewProj;
    float viewport[4] = {0, 0, 0, 0};
    float minDepth = 0.0f, maxDepth = 0.0f;
    CVTexture* smallTarget = nullptr;
    CVTexture* stageTexture[4] = {nullptr, nullptr, nullptr, nullptr};
    static CVTexture* m_pTexRendTarget[2];

private:
    CVRendererBase* m_renderer = nullptr;
    CVRendererBase m_baseRenderer;
    int m_stageHookCalls = 0;
};

// The graphics layer's steps of the engine frame: the 3D frame around the
// scene draw, the key-pool reset at each scene start and the release of the
// light, model, actor, camera, material and texture lists at exit. Layers above derive
// from it to add their own steps.
class CVGfxAppServices : public ov::core::CVAppServices
{
public:
    void BeginScreenFrame() override;
    void EndScreenFrame() override;
    void ResetCurvePools() override;
    void ReleaseLights() override;
    void ReleaseModels() override;
    void ReleaseActors() override;
    void ReleaseCameras() override;
    void ReleaseMaterials() override;
    void ReleaseTextures() override;
};

}  // namespace ov::gfx
