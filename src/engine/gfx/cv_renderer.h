// The scene renderers' bodies and the battle view's default renderer: which
// passes draw the actors (opaque, then translucent; marked actors a second
// time as their shadow), what each shape hands to its shader, and the
// field-of-view post effect laid over the finished 3D scene (a scrolling
// filter picture and a white layer that open and close a battle scene).
#pragma once

#include "engine/core/cv_math.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_screen.h"

namespace ov::gfx {

class CVShader;
class CVTexture;

// The built-in effect texts of the scene renderer and the post effect, in
// the draw device's effect dialect.
extern const char* const kCVEffectRendDefault;
extern const char* const kCVEffectRendDefaultSkin;
extern const char* const kCVEffectPeFov;

class CVPostEffectFoV : public CVPostEffect
{
public:
    CVPostEffectFoV() = default;
    ~CVPostEffectFoV() override { CVPostEffectFoV::Release(); }

    // Makes its own "sys_pe_fov" shader once; inactive, black colour.
    void Init();
    CVTexture* SetFilterTexture(const char* path);
    void Release() override;
    void Start(int startDelay, int duration) override;
    int Update() override;
    void Draw() override { DrawFrom(nullptr); }
    // Shader parameters and the two full-screen quads (filter, then white).
    void DrawFrom(CVTexture* source);
    CVShader* GetShader() const { return m_shader; }

    CVTexture* auxTexture = nullptr;
    CVTexture* filterTexture = nullptr;
    ov::core::CVVector3 scrollOffset;
    int scrollOn = 0;
    float filterAlpha = 0.0f;
    float flashAlpha = 0.0f;
    ov::core::CVColor color;
};

class CVRendererDefault : public CVRendererBase
{
public:
    static constexpr int LIGHT_TARGET_SIZE = 2048;
    // The light view of the shadow pass: an orthographic view along the
    // light's direction onto a square of LIGHT_VIEW_SPAN units around the
    // centre, depth 0..1 over LIGHT_VIEW_DEPTH units from a point
    // LIGHT_VIEW_DISTANCE back along the light.
    static constexpr float LIGHT_VIEW_SPAN = 1200.0f;
    static constexpr float LIGHT_VIEW_DISTANCE = 1500.0f;
    static constexpr float LIGHT_VIEW_DEPTH = 3000.0f;
    static void LightViewMatrices(const ov::core::CVVector3& direction, const ov::core::CVVector3& centre,
                                  ov::core::CVMatrix44* view, ov::core::CVMatrix44* projection);
    // A view-projection followed by the texture-space bias (x 0.5 + 0.5,
    // y -0.5 + 0.5, depth kept).
    static ov::core::CVMatrix44 ToTextureSpace(const ov::core::CVMatrix44& viewProjection);

    static CVRendererDefault& GetInstance();
    CVRendererDefault() = default;
    ~CVRendererDefault() override = default;

    void Init() override;
    void Release() override;
    void Update() override { UpdateFade(); }
    // The ramp of both layers and the post effect's update; its result.
    int UpdateFade();
    // While shading is on and the mode is not 2: first the light-view pass
    // (DrawLightView, unless lightViewPass is cleared), then the scene's
    // passes.
    void Draw() override;
    // Pass 1: the actors' opaque nodes seen from the main light, as depth
    // into the 2048 x 2048 target (made on first use), those with
    // ACTOR_BIT_NOT_LIGHT_VIEW left out; sets texMatrix[0] (the light's
    // view-projection) and texMatrix[1] (its texture-space form).
    void DrawLightView();
    void DrawPostEffect() override;
    CVTexture* SetFilterTexture(const char* path) { return postEffect.SetFilterTexture(path); }
    void SetMode(int m) { mode = m; }
    // The field-of-view layers open (fade in) or close (fade out).
    void RequestFadeIn() { fadeOut = 1; }
    void RequestFadeOut() { fadeOut = 0; }
    void HookMode0() {}
    void HookMode1() {}
    void HookMode2() {}
    void HookOn(int) {}

    int mode = 0;
    CVShader* defaultShader = nullptr;
    CVShader* skinShader = nullptr;
    CVPostEffectFoV postEffect;
    ov::core::CVColor effectColor;
    // The light view's view-projection and its texture-space form.
    ov::core::CVMatrix44 texMatrix[2];
    // The light view's depth target (2048 x 2048), owned.
    CVTexture* target = nullptr;
    int reserved = 0;
    int fadeOut = 0;
    float mirrorHeight = 0.0f;
    int lastMark = 0;
    // The battle view's water and height fog: water mode (0 none, 1 sea,
    // 2 underwater), the water's height, the underwater switch of the
    // filter, the height-fog colour and texture.
    int waterMode = 0;
    float waterHeight = 0.0f;
    int underwater = 0;
    ov::core::CVColor heightFogColor;
    CVTexture* heightFogTexture = nullptr;
    // While set, the meshes of the passes are shaded by the main light's
    // direction (the battle view sets it; Release clears it).
    int shading = 0;
    // Cleared, the shaded passes go without the light-view pass (the battle
    // scene bench times the frame both ways); Release leaves it.
    int lightViewPass = 1;
};

}  // namespace ov::gfx
