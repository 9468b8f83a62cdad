// The Direct3D 9 draw device: the program's single door to drawing. One
// instance, made by CreateDrawDevice and reached through g_pDrawDevice and
// g_pDrawDeviceBody (always the same object).
#pragma once

#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"

#include <mutex>
#include <vector>

// Declares the one concrete drawing device behind the engine's CDrawDevice interface, with the
// functions that make and delete it. Setters leave colour, matrices, target and mesh inputs in
// members, and they hold until changed. Drawing belongs between BeginFrame and EndScene, with
// Present after them. Surfaces are kept in lists under a lock, and the destructor deletes those
// still in m_textures. The class keeps only this drawing state; the Direct3D device itself is a
// global of the implementation.
struct HWND__;

namespace ov::platform {

class CDrawDeviceBody : public ov::gfx::CDrawDevice
{
public:
    // Creation can fail without an exception; ask IsCreated before using the object.
    CDrawDeviceBody(int id, const ov::gfx::DrawTargetDesc* desc, int windowFlag);
    ~CDrawDeviceBody() override;

    int PrintTextures() override;
    int CreateTarget(const ov::gfx::DrawTargetDesc* desc, ov::gfx::CDrawSurface** out) override
    {
        return CreateRenderTarget(desc, out);
    }
    int CreateRenderTarget(const ov::gfx::DrawTargetDesc* desc, ov::gfx::CDrawSurface** out) override;
    int BeginFrame(ov::core::PackedColor color) override;
    int EndScene(int flag) override;
    // Does nothing: the scene is closed by EndScene and shown by Present.
    int EndFrame() override { return 1; }
    bool Present() override;
    // This device has no such targets, so callers of these three getters must expect null.
    ov::gfx::CDrawSurface* GetTargetA() override { return nullptr; }
    ov::gfx::CDrawSurface* GetTargetB() override { return nullptr; }
    ov::gfx::CDrawSurface* GetTargetC() override { return nullptr; }
    float GetExtraScale() override { return 0.0f; }
    // The first two slots are crossed: after SetDrawParams(1, 2, 3), GetFloatA gives 2, GetFloatB
    // gives 1 and GetFloatC gives 3.
    float GetFloatA() override { return m_params[1]; }
    float GetFloatB() override { return m_params[0]; }
    float GetFloatC() override { return m_params[2]; }
    float* GetColor(float out[4]) override;
    int SetRenderMode(int type, int value) override;
    // The flag is ignored by this device.
    int SetRenderTarget(ov::gfx::CDrawSurface* target, int flag = 0) override;
    int SetTexture(ov::gfx::CDrawSurface* texture, int stage) override;
    int SetColorRGB(uint8_t r, uint8_t g, uint8_t b) override;
    int SetColor(ov::core::PackedColor color) override;
    int SetDrawParams(float a, float b, float c) override;
    int SetViewport(const ov::core::CVRect& rect) override;
    int SetCamera(const float* camera) override;
    int SetLookAt(const ov::gfx::DrawVec4& eye, const ov::gfx::DrawVec4& target, const ov::gfx::DrawVec4& up) override;
    int SetProjectionMatrix(const float* m) override;
    int SetPerspective(float fov, float nearZ, float farZ, int unused, float aspectW, float aspectH) override;
    int ApplyPerspective(float aspectW, float aspectH) override;
    int SetWorldMatrix(const float* m) override;
    int GetWorldMatrix(float* out) override;
    int GetViewMatrix(float* out) override;
    int GetProjectionMatrix(float* out) override;
    int Clear(int what, ov::core::PackedColor color) override;
    int DrawStrip2D(int kind, const ov::gfx::Strip2DVertex* vertices, int count) override;
    int DrawTexturedStrip(ov::gfx::CDrawSurface* texture, const float corners[16], ov::core::PackedColor color, int,
                          int) override;
    // Returns the caller's own pointer from SetSkinMatrices, not a copy; null until one is set.
    const float* GetSkinMatrices() override { return m_skin; }
    int SetSkinMatrices(const float* palette, int count) override;
    int DrawLine(float x0, float y0, float x1, float y1, ov::core::PackedColor color, int width) override;
    int DrawMesh(ov::gfx::CDrawSurface* texture, int, int, ov::core::PackedColor color, int, int blend) override;
    int DrawMeshB(ov::gfx::VXVBuffer* vb, int count, ov::core::PackedColor color, int unused, int blend, int sign, int shading,
                  int list) override;
    int DrawMeshC(ov::gfx::CDrawSurface* texture, int, int, ov::core::PackedColor color, const float* outline, int,
                  int blend) override;
    int DrawSkinMeshB(int, int, ov::core::PackedColor color, int, int blend, int, int pass) override;
    int DrawSkinMesh(ov::gfx::CDrawSurface* texture, int, int, ov::core::PackedColor color, const float* outline, int,
                     int blend) override;
    int SetStencil(int func, int ref, int write) override;
    int DrawSprite(ov::gfx::CDrawSurface* texture, const ov::gfx::DrawTransform2D& m, ov::core::PackedColor color, int blend,
                   int additive) override;
    int DrawSpriteRect(ov::gfx::CDrawSurface* texture, const ov::core::CVRect& rect, float x, float y, float sx, float sy,
                       ov::core::PackedColor color, uint8_t flagA, uint8_t flagB) override;
    int DrawQuad(ov::gfx::CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0, float y0, float x1,
                 float y1, const ov::gfx::DrawTransform2D& m, ov::core::PackedColor color, int blend, int unused) override;
    int QueueQuad(ov::gfx::CDrawSurface* texture, float u0, float v0, float u1, float v1, float x0, float y0, float x1,
                  float y1, const ov::gfx::DrawTransform2D& m, ov::core::PackedColor color, int blendMode) override;
    int FlushQueue() override;
    int LoadTextureFile(const char* name, ov::gfx::CDrawSurface** out, int, int, int, int, int, int,
                        int keepExtension) override;
    // Reports success without loading anything, so a result of 1 here does not mean that a texture
    // exists.
    int LoadTextureNoOp(int, int, int, int, int, int, int) override { return 1; }
    int ReleaseTexture(ov::gfx::CDrawSurface* texture) override;
    int ReportTextures() override;
    int CreateTexture(int width, int height, ov::gfx::CDrawSurface** out, const void* data, int size) override;
    int LoadTexture(const char* name, ov::gfx::CDrawSurface** out, int, int, int keepExtension) override;
    int LoadTextureMemory(const char* name, const void* data, int size, ov::gfx::CDrawSurface** out, int) override;
    // The stubs satisfy the interface and report success with no effect.
    int StubA() override { return 1; }
    int StubB() override { return 1; }
    int StubC() override { return 1; }
    int StubD() override { return 1; }
    int StubE() override { return 1; }
    int StubF() override { return 1; }
    int StubG() override { return 1; }
    int ResetDevice(const ov::gfx::DrawTargetDesc* desc, int mode) override;
    int StubH() override { return 1; }
    int SetClearColor(ov::core::PackedColor color) override;
    int DrawPolygon(const ov::gfx::DrawVec4* points, ov::core::PackedColor color, int count) override;

    // Index 0 stores the texture of the next mesh draw; other indexes do nothing.
    void SetMeshTexture(ov::gfx::CDrawSurface* texture, int index);
    void SetMeshExtras(const ov::gfx::MeshDrawExtras* extras) override;
    const float* GetWorldViewProjMatrix();
    int FindTextureByName(const char* name);
    // The deferred release: frees what was released during the frame.
    void ReleasePendingTextures();

    // Looks at the shared Direct3D device, not at a member of this object.
    bool IsCreated() const;
    // For the screen this is the window size, not the 1920 pixels of the back buffer; for a render
    // target it is the texture width.
    int GetTargetWidth() const { return m_targetW; }
    int GetTargetHeight() const { return m_targetH; }
    // Null when creation failed, since the entries are made only after the Direct3D device.
    ov::gfx::CDrawSurface* GetBackBufferEntry() const { return m_backEntry; }
    int GetTextureCount();
    bool IsInTextureList(ov::gfx::CDrawSurface* s);
    int GetQueuedQuadCount() const { return m_queueCount; }
    int GetPendingReleaseCount();

private:
    // Run by the constructor; a return of 0 leaves the screen entries null.
    int CreateMainSurface(const ov::gfx::DrawTargetDesc* desc, int windowFlag);
    void SetDefaultRenderStates();
    uint32_t FindRenderTargetFormat(int order);
    uint32_t FindDepthStencilFormat();
    void DrawScreenStrip(const void* vertices, int count);
    int LoadByName(const char* name, ov::gfx::CDrawSurface** out, bool keepExtension);
    void AppendTexture(ov::gfx::CDrawSurface* s);

    // Holds the arguments of one QueueQuad call. The texture is a plain pointer, so the surface
    // has to stay alive for as long as the entry is in use.
    struct QueuedQuad
    {
        ov::gfx::CDrawSurface* texture;
        float u0, v0, u1, v1, x0, y0, x1, y1;
        ov::gfx::DrawTransform2D m;
        ov::core::PackedColor color;
        int blend;
    };

    int m_id;
    // The constructor sets all four to identity before any camera or projection is given.
    float m_world[16], m_view[16], m_proj[16], m_combined[16];
    ov::gfx::DrawVec4 m_eye, m_target, m_up;
    // The field of view is in radians and has no initialiser here: the constructor sets it before
    // first use. The near and far distances already hold their defaults by then.
    float m_fov, m_near = 1.0f, m_far = 24576.0f;
    // Red, green, blue and alpha from 0 to 1. SetColorRGB forces alpha to 1, while SetColor takes
    // it from the packed colour.
    float m_color[4] = {0, 0, 0, 0};
    float m_params[3] = {0, 0, 0};
    // Follows m_current: SetRenderTarget updates both together.
    int m_targetW = 1920, m_targetH = 1080;
    ov::gfx::CDrawSurface* m_emptyEntry = nullptr;
    ov::gfx::CDrawSurface* m_backEntry = nullptr;
    ov::gfx::CDrawSurface* m_depthEntry = nullptr;
    // Points at the surface being drawn to and does not own it. BeginFrame and Clear do not clear
    // while it is null.
    ov::gfx::CDrawSurface* m_current = nullptr;
    // Filled through the mesh texture hook, which passes the index that chooses between this and
    // the next member.
    ov::gfx::CDrawSurface* m_meshTexture = nullptr;
    ov::gfx::CDrawSurface* m_meshTexture2 = nullptr; // stage 1 of the next mesh draw
    ov::gfx::MeshDrawExtras m_extras;
    // Borrowed from the caller, with m_skinCount as the count given alongside it.
    const float* m_skin = nullptr;
    int m_skinCount = 0;
    // Fixed room for 32 quads, so m_queueCount must stay within 0 to 32. BeginFrame sets the count
    // back to 0.
    QueuedQuad m_queue[32];
    int m_queueCount = 0;
    // The destructor deletes each surface in this list but only empties m_pending, so a surface
    // listed in both is not freed twice.
    std::vector<ov::gfx::CDrawSurface*> m_textures;
    std::vector<ov::gfx::CDrawSurface*> m_pending;
    // Recursive, so code that already holds it can take it again on the same thread; the
    // destructor deletes surfaces while holding it.
    std::recursive_mutex m_listLock; // the list itself, beside the two named locks
};

// Null while no device exists, and also while the constructor is still running.
extern CDrawDeviceBody* g_pDrawDeviceBody;

// Makes the device (deleting any earlier one); true when it exists.
bool CreateDrawDevice(int id, ov::gfx::CDrawDevice** out, const ov::gfx::DrawTargetDesc* desc, int windowFlag);
// Returns 1 whether or not there was a device, and leaves both global pointers null.
int ReleaseDrawDevice();

// The main window of the program shell: made when the window flag is set and
// none exists yet (null: no window; the device then draws offscreen). The
// target size is the window size of CScreenSize (the window-size file).
void SetDrawMainWindowHook(HWND__* (*create)());

}  // namespace ov::platform
