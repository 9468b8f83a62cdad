// The D3DX helpers the game calls: image information and textures from image
// files in memory (PNG, BMP, TGA), and effects. Our own declarations.
//
// Effects: the game's built-in effects are written in our effect dialect, GLSL
// bodies in sections (see effect.cpp): "@technique NAME", "@param TYPE NAME
// [COUNT]" (float, float4, float4x4, texture), "@pass", "@vertex", "@fragment".
// Each pass becomes one GL program; matrices are row-vector matrices as in
// Direct3D, so a shader writes `M * v` for the Direct3D `mul(v, M)`.
#pragma once

#include "host/d3d9/d3d9.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DXSHADER_DEBUG = 1;
constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 4;

using D3DXIMAGE_FILEFORMAT = uint32_t;
constexpr D3DXIMAGE_FILEFORMAT D3DXIFF_BMP = 0;
constexpr D3DXIMAGE_FILEFORMAT D3DXIFF_TGA = 2;
constexpr D3DXIMAGE_FILEFORMAT D3DXIFF_PNG = 3;

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct D3DXMATRIX
{
    float m[16];
};
struct D3DXVECTOR4
{
    float x, y, z, w;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Decodes the image and makes a texture of it. D3DX_DEFAULT (or 0) sizes round
// the image size up to powers of two and place the image in the top-left
// corner (the rest transparent black); D3DX_FILTER_NONE keeps pixels 1:1, any
// other filter scales an image larger than the device allows down linearly.
// Safe on worker threads: the GL upload happens on the main thread at first use.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, DWORD colorKey,
                                            D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** out);

class ID3DXBuffer : public IUnknownBase
{
public:
    explicit ID3DXBuffer(std::string text) : m_text(std::move(text)) {}
    void* GetBufferPointer() { return m_text.data(); }
    DWORD GetBufferSize() { return static_cast<DWORD>(m_text.size() + 1); }

private:
    std::string m_text;
};

using D3DXHANDLE = const char*;

class ID3DXEffect : public IUnknownBase
{
public:
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnResetDevice() = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE param, const D3DXMATRIX* m) = 0;
    virtual HRESULT SetMatrixArray(D3DXHANDLE param, const D3DXMATRIX* m, UINT count) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE param, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetVector(D3DXHANDLE param, const D3DXVECTOR4* v) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE param, const D3DXVECTOR4* v, UINT count) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE param, float f) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE param, const float* f, UINT count) = 0;
    // The current value of a parameter as floats (tests and the recording log).
    virtual bool GetFloats(D3DXHANDLE param, std::vector<float>* out) = 0;
};

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* text, UINT length, const void* defines,
                         void* include, DWORD flags, void* pool, ID3DXEffect** out, ID3DXBuffer** errors);
