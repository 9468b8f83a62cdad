// The GL-style shader set: one process-wide record of the mesh pipeline's
// transform and material state (world, view and projection matrices, light
// matrices, colour factors, draw switches, texture slots) plus thirteen
// shader programs. On this platform the GL entry points are empty, so the
// programs and draw forms draw nothing; the record itself is live: actor
// nodes store their world matrix here and CVVBuffer::Draw reads it back.
#pragma once

#include <cstdint>

namespace ov::gfx {

// One shader program of the set; the base operations all succeed.
class IShaderProg
{
public:
    virtual ~IShaderProg() = default;
    virtual bool Create() = 0;
    virtual bool Release();
    virtual bool LookupNames(int* handles, const char* const* names, int count);
    virtual bool LoadProgram(const char* path, int kind);
    virtual bool ProgramHook() { return true; }
    virtual bool EnableAttributes() { return true; }
    virtual bool DisableAttributes() { return true; }
    uint32_t GetHandle() const { return m_program; }

protected:
    // Loads the file (when named) and looks up the names; releases on failure.
    bool CreateFrom(const char* file, const char* const* attributes, int attributeCount,
                    const char* const* uniforms, int uniformCount);
    uint32_t m_program = 0;
    int m_attributes[4] = {};
    int m_uniforms[12] = {};
};

class CShader
{
public:
    enum
    {
        PROGRAM_COUNT = 13,
        TEXTURE_SLOTS = 16,
        TEX_PARAM_FIRST = 7,
        TEX_PARAM_LAST = 11
    };
    static CShader& GetInstance();
    CShader();
    virtual ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    virtual bool Create();
    virtual void Release();
    virtual void SetViewMatrix(const float* m);
    virtual void SetProjectionMatrix(const float* m);
    virtual void SetWorldMatrix(const float* m);
    virtual void SetEyeVector(float x, float y, float z, float w);
    virtual void GetWorldMatrix(float* out) const;
    virtual const float* GetEyeVector() const { return m_eye; }
    // Derived matrix = world x view x projection (view x projection without world).
    virtual const float* GetWorldViewProjMatrix(bool withoutWorld);
    // World with its second column (0, 0, 0, 0.06), times view and projection.
    virtual const float* GetShadowMatrix(bool withoutWorld);
    // World with the first three values of its second column negated.
    virtual const float* GetMirrorMatrix(bool withoutWorld);
    virtual const float* GetWorldMatrixPtr() const { return m_world; }
    virtual const float* GetViewMatrixPtr() const { return m_view; }
    // Parameters 7..11 store texture slots 0..4; others are a fatal error.
    virtual void SetTexture(int param, const void* texture);
    virtual const void* GetTexture(int slot) const;
    virtual void DrawSprite() { DrawForm(); }
    virtual void DrawPrimA() { DrawForm(); }
    virtual void DrawBufferA() { DrawForm(); }
    virtual void DrawBufferB() { DrawForm(); }
    virtual void DrawBufferC() { DrawForm(); }
    virtual void DrawBufferD() { DrawForm(); }
    virtual void SetPairA(const float* matrices, int count);
    virtual void SetPairB(int a, int b);
    virtual void SetColorRecord(int a, int b, int c);
    virtual void SetColor3(int a, int b, int c) { SetColorRecord(a, b, c); }
    // The colour factors, fourth value 1.
    virtual void SetLightVector(float r, float g, float b);
    virtual void SetParamFloat(float value);
    virtual void GetLightVector(float out[4]) const;
    virtual float GetParamFloat() const;
    virtual void SetFlagA(uint8_t on) { m_firstSwitch = on; }
    virtual uint8_t GetFlagA() const { return m_firstSwitch; }
    virtual void SetFlagB(uint8_t on) { m_secondSwitch = on; }
    virtual uint8_t GetFlagB() const { return m_secondSwitch; }
    virtual void SetLightMatrix(int index, const float* m);
    virtual void GetLightMatrix(float* out, int index) const;
    virtual void SetFlagC(uint8_t on) { m_shadowSwitch = on; }
    uint8_t GetFlagC() const { return m_shadowSwitch; }

    // Program data written by CVShader::SetVector (parameters 15 and 16).
    void SetProgramData(int index, float x, float y);
    const float* GetProgramData() const { return m_programData; }
    const float* GetPairMatrices() const { return m_pairMatrices; }
    int GetPairCount() const { return m_pairCount; }
    bool MatricesChanged() const { return m_matricesChanged != 0; }

private:
    void DrawForm();
    float m_view[16], m_proj[16], m_world[16], m_derived[16];
    float m_eye[4] = {0, 0, 0, 0};
    uint8_t m_matricesChanged = 1, m_firstSwitch = 0, m_secondSwitch = 0, m_shadowSwitch = 0;
    IShaderProg* m_programs[PROGRAM_COUNT] = {};
    const float* m_pairMatrices = nullptr;
    int m_pairCount = 0;
    float m_lightMatrices[4][16];
    int m_pairB[2] = {0, 0};
    int m_colorRecord[3] = {0, 0, 0};
    const void* m_textures[TEXTURE_SLOTS] = {};
    float m_colorFactors[4] = {0, 0, 0, 0};
    float m_programData[4] = {0, 0, 0, 0};
};

}  // namespace ov::gfx
