// The draw device interface through which the whole program draws. Its one
// implementation is the platform layer's CDrawDeviceBody; the instance is
// reached through g_pDrawDevice. Slot order is the device's own.
#pragma once

#include "engine/gfx/draw_types.h"

// Declares the calls through which drawing code sets state, draws and manages textures without
// knowing the device behind them. Nearly all are pure virtual, so a concrete device must supply
// them; a few have bodies that do nothing and may be left alone. Textures and targets travel as
// CDrawSurface pointers, and creating or loading calls hand them back through an out pointer. The
// raw Direct3D device is kept apart from this class and is reached through GetD3DDevice.
class IDirect3DDevice9;

namespace ov::gfx {

class CDrawSurface;
class VXVBuffer;

class CDrawDevice
{
public:
    // Both arguments are ignored, and constructing a device does not set g_pDrawDevice; that
    // pointer has to be assigned separately.
    CDrawDevice(int = 0, int = 0) {}
    // Must stay virtual, because DestroyInstance deletes the concrete device through a pointer to
    // this base.
    virtual ~CDrawDevice();

    virtual int PrintTextures() = 0;
    virtual int CreateTarget(const DrawTargetDesc* desc, CDrawSurface** out) = 0;
    virtual int CreateRenderTarget(const DrawTargetDesc* desc, CDrawSurface** out) = 0;
    virtual int BeginFrame(ov::core::PackedColor color) = 0;
    virtual int EndScene(int flag) = 0;
    virtual int EndFrame() = 0;
    virtual bool Present() = 0;
    virtual CDrawSurface* GetTargetA() = 0;
    virtual CDrawSurface* GetTargetB() = 0;
    virtual CDrawSurface* GetTargetC() = 0;
    virtual float GetExtraScale() = 0;
    virtual float GetFloatA() = 0;
    virtual float GetFloatB() = 0;
    virtual float GetFloatC() = 0;
    // The 4 in the parameter is not enforced by the compiler: the caller must pass room for four
    // floats.
    virtual float* GetColor(float out[4]) = 0;
    virtual int SetRenderMode(int type, int value) = 0;
    // The default flag is taken from the type the call is made through, so an override that
    // declares another default would behave differently when called on the derived class.
    virtual int SetRenderTarget(CDrawSurface* target, int flag = 0) = 0;
    virtual int SetTexture(CDrawSurface* texture, int stage) = 0;
    virtual int SetColorRGB(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual int SetColor(ov::core::PackedColor color) = 0;
    virtual int SetDrawParams(float a, float b, float c) = 0;
    virtual int SetViewport(const ov::core::CVRect& rect) = 0;
    virtual int SetCamera(const float* camera) = 0;
    // The three vectors are references, so each must name a real DrawVec4; there is no null form.
    virtual int SetLookAt(const DrawVec4& eye, const DrawVec4& target, const DrawVec4& up) = 0;
    virtual int SetProjectionMatrix(const float* m) = 0;
    virtual int SetPerspective(float fov, float nearZ, float farZ, int unused, float aspectW,
                               float aspectH) = 0;
    virtual int ApplyPerspective(float aspectW, float aspectH) = 0;
    virtual int SetWorldMatrix(const float* m) = 0;
    virtual int GetWorldMatrix(float* out) = 0;
    virtual int GetViewMatrix(float* out) = 0;
    virtual int GetProjectionMatrix(float* out) = 0;
    virtual int Clear(int what, ov::core::PackedColor color) = 0;
    // Strip2DVertex holds its position as 16-bit integers, so coordinates lose their fractions and
    // must lie within -32768 to 32767 before they get here.
    virtual int DrawStrip2D(int kind, const Strip2DVertex* vertices, int count) = 0;
    virtual int DrawTexturedStrip(CDrawSurface* texture, const float corners[16], ov::core::PackedColor color,
                                  int, int) = 0;
    virtual const float* GetSkinMatrices() = 0;
    virtual int SetSkinMatrices(const float* palette, int count) = 0;
    // Not pure: the base version draws nothing and returns 1, so a result of 1 does not prove that
    // a line was drawn.
    virtual int DrawLine(float x0, float y0, float x1, float y1, ov::core::PackedColor color, int width);
    virtual int DrawMesh(CDrawSurface* texture, int, int, ov::core::PackedColor color, int, int blend) = 0;
    // Extras are not an argument here. They come from the last SetMeshExtras call, so set them
    // before this draw and pass null there once later meshes should have none.
    virtual int DrawMeshB(VXVBuffer* vb, int count, ov::core::PackedColor color, int unused, int blend,
                          int sign, int shading, int list) = 0;
    virtual int DrawMeshC(CDrawSurface* texture, int, int, ov::core::PackedColor color, const float* outline,
                          int, int blend) = 0;
    virtual int DrawSkinMeshB(int, int, ov::core::PackedColor color, int, int blend, int, int pass) = 0;
    virtual int DrawSkinMesh(CDrawSurface* texture, int, int, ov::core::PackedColor color,
                             const float* outline, int, int blend) = 0;
    virtual int SetStencil(int func, int ref, int write) = 0;
    // By the definition of DrawTransform2D, a = d = 2, b = c = 0, tx = 10 and ty = 5 take the
    // point (3, 4) to (3*2 + 10, 4*2 + 5) = (16, 13).
    virtual int DrawSprite(CDrawSurface* texture, const DrawTransform2D& m, ov::core::PackedColor color,
                           int blend, int additive) = 0;
    virtual int DrawSpriteRect(CDrawSurface* texture, const ov::core::CVRect& rect, float x, float y,
                               float sx, float sy, ov::core::PackedColor color, uint8_t flagA,
                               uint8_t flagB) = 0;
    virtual int DrawQuad(CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0, float y0,
                         float x1, float y1, const DrawTransform2D& m, ov::core::PackedColor color, int blend,
                         int unused) = 0;
    virtual int QueueQuad(CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0, float y0,
                          float x1, float y1, const DrawTransform2D& m, ov::core::PackedColor color,
                          int blendMode) = 0;
    virtual int FlushQueue() = 0;
    virtual int LoadTextureFile(const char* name, CDrawSurface** out, int, int, int, int, int, int,
                                int keepExtension) = 0;
    virtual int LoadTextureNoOp(int, int, int, int, int, int, int) = 0;
    virtual int ReleaseTexture(CDrawSurface* texture) = 0;
    virtual int ReportTextures() = 0;
    virtual int CreateTexture(int width, int height, CDrawSurface** out, const void* data, int size) = 0;
    virtual int LoadTexture(const char* name, CDrawSurface** out, int, int, int keepExtension) = 0;
    virtual int LoadTextureMemory(const char* name, const void* data, int size, CDrawSurface** out, int) = 0;
    virtual int StubA() = 0;
    virtual int StubB() = 0;
    virtual int StubC() = 0;
    virtual int StubD() = 0;
    virtual int StubE() = 0;
    virtual int StubF() = 0;
    virtual int StubG() = 0;
    virtual int ResetDevice(const DrawTargetDesc* desc, int mode) = 0;
    virtual int StubH() = 0;
    virtual int SetClearColor(ov::core::PackedColor color) = 0;
    // Unlike the other stubs this one has an empty body, so a concrete device compiles without
    // overriding it.
    virtual void StubI(DrawVec4*, DrawVec4*, DrawVec4*) {}
    // The base version never reads points or count and returns 1, as DrawLine does.
    virtual int DrawPolygon(const DrawVec4* points, ov::core::PackedColor color, int count);
    // Extras of the mesh draws that follow (DrawMeshB); null: none.
    virtual void SetMeshExtras(const MeshDrawExtras* extras) { (void)extras; }

    // Deletes the one instance, when there is one, and clears the pointers.
    static void DestroyInstance();
    // 0/1 set the first switch off/on, 2/3 the second; 1, or 0 for another type.
    int SetStateFlags(int type);

protected:
    int32_t m_base[8] = {};
    // Each is 0 or 1 when written through SetStateFlags, and both start at 0. They are protected,
    // so a derived device can read them directly.
    uint8_t m_flagA = 0, m_flagB = 0;
};

// The one draw device (null before creation).
extern CDrawDevice* g_pDrawDevice;
// The Direct3D device the surfaces, effects and vertex buffers use directly.
IDirect3DDevice9* GetD3DDevice();
// Stores the pointer without taking a reference, so the device must outlive its use here. Setting
// null makes CDrawSurface skip stage binding and texture creation.
void SetD3DDevice(IDirect3DDevice9* device);

}  // namespace ov::gfx
