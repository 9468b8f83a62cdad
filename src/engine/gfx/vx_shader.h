// Effects: vxShader wraps one effect with a fixed table of 31 parameters,
// vxShaderMgr owns every effect, vxRendererDefault makes the three built-in
// ones ("sys_rend_default", "sys_rend_default_skin", "sys_rend_default_sprite")
// each at its first use: a screen that draws no mesh (the title) builds no
// GL program for them (several MB of the GL driver's memory each).
#pragma once

#include "engine/gfx/draw_types.h"

#include <string>
#include <vector>

class ID3DXEffect;

namespace ov::gfx {

class CDrawSurface;

enum vxShaderParam
{
    VXP_mWVP,
    VXP_mSkin,
    VXP_mWorld,
    VXP_Tex,
    VXP_Tex2,
    VXP_colDiffuse,
    VXP_light1_pos,
    VXP_light2_pos,
    VXP_light3_pos,
    VXP_light1_col,
    VXP_light2_col,
    VXP_light3_col,
    VXP_lcdw,
    VXP_lcdh,
    VXP_local_matrix,
    VXP_sprite_vertex,
    VXP_sprite_uv,
    VXP_bloom_sub,
    VXP_bound,
    VXP_color,
    VXP_color_under,
    VXP_color_param,
    VXP_shadow_col,
    VXP_rim_col,
    VXP_eye_vec,
    VXP_tex_offset,
    VXP_fog_param,
    VXP_fog_color,
    // The battle view's directional shading and water surface.
    VXP_light_dir,
    VXP_ambient_col,
    VXP_eye_pos,
    // The shadow of the light-view pass: depth map, world to its texture
    // space, bias and switch.
    VXP_Tex3,
    VXP_mShadow,
    VXP_shadow_param,
    VXP_COUNT
};

class vxShader
{
public:
    vxShader() = default;
    virtual ~vxShader();
    vxShader(const vxShader&) = delete;
    vxShader& operator=(const vxShader&) = delete;

    bool CreateFromMemory(const char* text, const char* name, bool debug);
    bool CreateFromFile(const char* path, bool debug);
    virtual void Init();
    void Release();
    void OnResetDevice();
    void ApplyTechnique();
    void Begin(int pass);
    void End();
    void CommitChanges();
    virtual void SetMatrix(int index, const float* m);
    virtual void SetMatrixArray(int index, const float* matrices, int count);
    virtual void SetTexture(int index, CDrawSurface* surface);
    virtual void SetColor(int index, ov::core::PackedColor color);
    virtual void SetColorArray(int index, const uint8_t* bytes, int count);
    virtual void SetVector(int index, float x, float y, float z, float w);
    virtual void SetVectorArray(int index, const float* records, int count);
    virtual void SetFloat(int index, float value);
    virtual void SetFloatArray(int index, const float* values, int count);

    ID3DXEffect* GetEffect() const { return m_effect; }
    const char* GetName() const { return m_name.c_str(); }
    bool HasParam(int index) const { return index >= 0 && index < VXP_COUNT && m_params[index]; }
    static const char* ParamName(int index);

private:
    ID3DXEffect* m_effect = nullptr;
    const char* m_technique = nullptr;
    const char* m_params[VXP_COUNT] = {};
    std::string m_name;
};

class vxShaderMgr
{
public:
    static vxShaderMgr& GetInstance();
    virtual ~vxShaderMgr();
    void SetFolder(const char* folder);
    vxShader* CreateFromText(const char* text, const char* name, bool debug);
    vxShader* LoadFile(const char* path, bool debug);
    vxShader* FindByName(const char* name);
    vxShader* GetAt(int index);
    void ReleaseAll();
    vxShader* GetCurrent() const { return m_current; }
    void SetCurrent(vxShader* s) { m_current = s; }

private:
    std::string m_folder;
    std::vector<vxShader*> m_list;
    std::vector<vxShader*> m_all; // every shader made; they live until the program ends
    vxShader* m_current = nullptr;
};

class vxRendererBase
{
public:
    virtual ~vxRendererBase() = default;
    virtual void Init() {}
    virtual void Release() {}
    virtual void Update() {}
    virtual void Draw() {}
};

class vxRendererDefault : public vxRendererBase
{
public:
    static vxRendererDefault& GetInstance();
    // The draw device is made: the built-in effects are built for it at
    // their first use (those built for an earlier device are let go).
    void Init() override;
    // Null before Init.
    vxShader* GetMeshShader();
    vxShader* GetSkinShader();
    vxShader* GetSpriteShader();

private:
    vxShader* Built(vxShader*& slot, const char* text, const char* name);

    bool m_ready = false;
    vxShader* m_mesh = nullptr;
    vxShader* m_skin = nullptr;
    vxShader* m_sprite = nullptr;
};

// The effect texts of the built-in effects.
extern const char* const kEffectSysRendDefault;
extern const char* const kEffectSysRendDefaultSkin;
extern const char* const kEffectSysRendDefaultSprite;

}  // namespace ov::gfx
