// The Direct3D 9 subset the game draws with, declared by us and carried out over
// OpenGL 3.3 core (SDL2 context) or, for tests, by a recording backend that keeps
// pixels in memory and logs every call. Only the calls and constants the game
// makes are here, with the numeric values it has always passed.
#pragma once

#include "host/win32_types.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// ---- constants -------------------------------------------------------------

using D3DFORMAT = uint32_t;
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D15S1 = 73;
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;
using D3DDEVTYPE = uint32_t;
constexpr D3DDEVTYPE D3DDEVTYPE_HAL = 1;
constexpr D3DDEVTYPE D3DDEVTYPE_REF = 2;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DSWAPEFFECT_DISCARD = 1;
constexpr DWORD D3DSWAPEFFECT_FLIP = 2;
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1;
constexpr DWORD D3DPRESENT_INTERVAL_DEFAULT = 0;            // wait for the display's vertical blank
constexpr DWORD D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000; // present at once
constexpr DWORD D3DBACKBUFFER_TYPE_MONO = 0;

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
using D3DPOOL = uint32_t;
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
using D3DRESOURCETYPE = uint32_t;
constexpr D3DRESOURCETYPE D3DRTYPE_SURFACE = 1;
constexpr D3DRESOURCETYPE D3DRTYPE_TEXTURE = 3;
constexpr DWORD D3DLOCK_READONLY = 0x10;

constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;

// Render states.
using D3DRENDERSTATETYPE = uint32_t;
constexpr DWORD D3DRS_ZENABLE = 7;
constexpr DWORD D3DRS_SHADEMODE = 9;
constexpr DWORD D3DRS_ZWRITEENABLE = 14;
constexpr DWORD D3DRS_ALPHATESTENABLE = 15;
constexpr DWORD D3DRS_SRCBLEND = 19;
constexpr DWORD D3DRS_DESTBLEND = 20;
constexpr DWORD D3DRS_CULLMODE = 22;
constexpr DWORD D3DRS_ZFUNC = 23;
constexpr DWORD D3DRS_ALPHAREF = 24;
constexpr DWORD D3DRS_ALPHAFUNC = 25;
constexpr DWORD D3DRS_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRS_FOGENABLE = 28;
constexpr DWORD D3DRS_SPECULARENABLE = 29;
constexpr DWORD D3DRS_STENCILENABLE = 52;
constexpr DWORD D3DRS_STENCILFAIL = 53;
constexpr DWORD D3DRS_STENCILZFAIL = 54;
constexpr DWORD D3DRS_STENCILPASS = 55;
constexpr DWORD D3DRS_STENCILFUNC = 56;
constexpr DWORD D3DRS_STENCILREF = 57;
constexpr DWORD D3DRS_STENCILMASK = 58;
constexpr DWORD D3DRS_STENCILWRITEMASK = 59;
constexpr DWORD D3DRS_LIGHTING = 137;
constexpr DWORD D3DRS_COLORWRITEENABLE = 168;
constexpr DWORD D3DRS_BLENDOP = 171;
constexpr DWORD D3DRS_ANTIALIASEDLINEENABLE = 176;
constexpr DWORD D3DRS_COUNT = 256; // size of the state table

constexpr DWORD D3DSHADE_GOURAUD = 2;
constexpr DWORD D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
                D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
                D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10;
constexpr DWORD D3DBLENDOP_ADD = 1, D3DBLENDOP_SUBTRACT = 2, D3DBLENDOP_REVSUBTRACT = 3, D3DBLENDOP_MIN = 4,
                D3DBLENDOP_MAX = 5;
constexpr DWORD D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5,
                D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
constexpr DWORD D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
constexpr DWORD D3DSTENCILOP_KEEP = 1, D3DSTENCILOP_ZERO = 2, D3DSTENCILOP_REPLACE = 3,
                D3DSTENCILOP_INCRSAT = 4, D3DSTENCILOP_DECRSAT = 5, D3DSTENCILOP_INVERT = 6,
                D3DSTENCILOP_INCR = 7, D3DSTENCILOP_DECR = 8;

// Sampler and texture-stage states.
constexpr DWORD D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_MAGFILTER = 5, D3DSAMP_MINFILTER = 6,
                D3DSAMP_MIPFILTER = 7;
constexpr DWORD D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2;
constexpr DWORD D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3, D3DTSS_ALPHAOP = 4,
                D3DTSS_ALPHAARG1 = 5, D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2;

// Flexible vertex formats and primitives.
constexpr DWORD D3DFVF_XYZ = 0x002, D3DFVF_XYZRHW = 0x004, D3DFVF_XYZB5 = 0x00E, D3DFVF_NORMAL = 0x010,
                D3DFVF_DIFFUSE = 0x040, D3DFVF_SPECULAR = 0x080, D3DFVF_TEX1 = 0x100,
                D3DFVF_LASTBETA_UBYTE4 = 0x1000;
using D3DPRIMITIVETYPE = uint32_t;
constexpr D3DPRIMITIVETYPE D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3,
                           D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6;

// Vertex declarations.
constexpr BYTE D3DDECLTYPE_FLOAT1 = 0, D3DDECLTYPE_FLOAT2 = 1, D3DDECLTYPE_FLOAT3 = 2, D3DDECLTYPE_FLOAT4 = 3,
               D3DDECLTYPE_D3DCOLOR = 4, D3DDECLTYPE_UBYTE4 = 5, D3DDECLTYPE_UNUSED = 17;
constexpr BYTE D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_BLENDWEIGHT = 1, D3DDECLUSAGE_BLENDINDICES = 2,
               D3DDECLUSAGE_NORMAL = 3, D3DDECLUSAGE_TEXCOORD = 5, D3DDECLUSAGE_COLOR = 10;
constexpr BYTE D3DDECLMETHOD_DEFAULT = 0;

// ---- records ---------------------------------------------------------------

struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    DWORD MultiSampleType;
    DWORD MultiSampleQuality;
    DWORD SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DCAPS9
{
    D3DDEVTYPE DeviceType;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxSimultaneousTextures;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
};

struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT
{
    INT Pitch;
    void* pBits;
};

struct D3DVERTEXELEMENT9
{
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
constexpr D3DVERTEXELEMENT9 D3DDECL_END()
{
    return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
}

// ---- interfaces ------------------------------------------------------------

// Reference counting as the game expects: Release answers the count left and
// destroys the object at 0. The count may change on several threads (a loader
// lets go of a texture the device still holds).
class IUnknownBase
{
public:
    ULONG AddRef() { return ++m_refs; }
    ULONG Release();

protected:
    virtual ~IUnknownBase() = default;
    // Run by the Release that lets go of the last reference: deletes the
    // object. The device's textures and surfaces end on the device's thread.
    virtual void Destroy() { delete this; }

private:
    std::atomic<ULONG> m_refs{1};
};

class IDirect3DDevice9;

class IDirect3DSurface9 : public IUnknownBase
{
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Reads the pixels back (A8R8G8B8 rows top-down, as Direct3D lays them out).
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IUnknownBase
{
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DVertexBuffer9 : public IUnknownBase
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DIndexBuffer9 : public IUnknownBase
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknownBase
{
};

class IDirect3DVertexShader9 : public IUnknownBase
{
};

class IDirect3DDevice9 : public IUnknownBase
{
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT Present(const RECT* src, const RECT* dst, HWND override, const void* dirty) = 0;
    virtual HRESULT GetBackBuffer(UINT chain, UINT index, DWORD type, IDirect3DSurface9** out) = 0;
    virtual HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, DWORD ms, DWORD quality,
                                              BOOL discard, IDirect3DSurface9** out, HANDLE* shared) = 0;
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const void* rects, DWORD flags, DWORD color, float z,
                          DWORD stencil) = 0;
    // Copies a rectangle of a texture's level to the same rectangle of a
    // target of the same size (no scaling: both rectangles must be equal).
    virtual HRESULT StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,
                                const RECT* dstRect, DWORD filter) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* vp) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* vp) = 0;
    virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
    virtual HRESULT GetRenderState(DWORD state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT numVertices, UINT startIndex, UINT primCount) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primCount, const void* data, UINT stride) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** out) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* ib) = 0;
};

class IDirect3D9 : public IUnknownBase
{
public:
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                                    BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE rtype, D3DFORMAT format) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out) = 0;
};

IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// ---- host controls (not part of Direct3D) ----------------------------------

namespace ov::host {

// Which backend the next CreateDevice builds: OpenGL 3.3 core on an SDL window,
// or the recording backend (pixels in memory, no GL, every call logged).
enum class HostD3DBackend
{
    OpenGL,
    Recording
};
void HostD3DSetBackend(HostD3DBackend backend);
HostD3DBackend HostD3DGetBackend();

// The program shell's window for a Win32 handle; the window must have been made
// with SDL_WINDOW_OPENGL. Without a resolver, or when it answers null, the
// device makes its own hidden window for the GL context.
void HostD3DSetWindowResolver(SDL_Window* (*resolver)(HWND));
// For the OpenGL windows made from now on (video must be up): colour alone.
// The device draws into framebuffers of its own, depth included, and only
// copies the finished frame to the window, whose own depth buffer would be a
// screen's worth of memory never used.
void HostD3DPrepareWindowFormat();

// Sets the swap interval of the current GL context for a presentation interval:
// vertical sync for D3DPRESENT_INTERVAL_DEFAULT (none when the driver refuses
// it), none for D3DPRESENT_INTERVAL_IMMEDIATE. Answers the interval in force.
int HostApplyPresentInterval(DWORD interval);

// Size of the window client area the device presents into (the size of its own
// hidden window when there is none).
void HostD3DGetPresentSize(int* width, int* height);

// The call log of the device: one record per device call, for tests that need
// no pixels. Always kept by the recording backend; kept by the GL backend only
// while switched on.
struct HostD3DCall
{
    std::string op;            // the method name, e.g. "SetRenderState"
    std::vector<int64_t> args; // integer arguments, in order
    std::vector<uint8_t> data; // vertex bytes of DrawPrimitiveUP
};
void HostD3DSetLogging(bool on);
std::vector<HostD3DCall>& HostD3DLog();
void HostD3DClearLog();
// Keeps a copy of the window's pixels (RGBA, rows top-down) at the next
// Present, after the stretch and before the swap (smoke tests of a real window).
// With `whole`, a present that drew its frame only where it differed from the
// shown one then draws it again whole, into the back buffer and the window,
// and keeps that picture too (HostD3DPresentedWholePixels; none when the
// frame was not drawn in part): the two must be equal.
void HostD3DCaptureNextPresent(bool whole = false);
bool HostD3DPresentedPixels(std::vector<uint8_t>* rgba, int* width, int* height);
bool HostD3DPresentedWholePixels(std::vector<uint8_t>* rgba, int* width, int* height);
// Waits until the GPU finished every draw issued so far, those the frame
// holds for its present included (benchmarks, after a present: the next
// frame is then held as any other).
void HostD3DFinish();
// Sends the draws issued so far into a texture on to GL's rasteriser
// without waiting for them (the device's thread; a frame's held draws into
// the back buffer stay held).
void HostD3DSubmit();
// The number of GL draw calls issued since the last reset (batching checks).
uint64_t HostD3DDrawCallCount();
void HostD3DResetDrawCallCount();
// Whether a frame equal to the shown one rests (draws and swaps nothing);
// on unless turned off (benchmarks compare both), read at each present.
void HostD3DSetResting(bool on);
// Presents that rested since the process started.
uint64_t HostD3DRestedFrameCount();
// Presents, since the process started, that drew only the part of the
// picture that differed from the shown one (when resting is on).
uint64_t HostD3DPartFrameCount();
// Whether the device draws into the back buffer and nothing has been drawn
// there since a whole colour clear in this frame; *colour is then that
// clear's colour. A picture drawn apart over that colour can stand for what
// the same draws would leave in the back buffer.
bool HostD3DBackBufferOnlyCleared(uint32_t* colour);
// The current device's number: every device made has a new one (0: none).
// What a device drew into a texture is gone under a later device.
uint64_t HostD3DDeviceSerial();

}  // namespace ov::host
