// Inside of our Direct3D 9 stand-in, shared by the device and the effects.
// Not for the game code: it includes GL.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "host/d3d9/d3d9.h"
#include "host/d3d9/d3dx9.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ov::host {

class HostDevice;
class HostTexture;
class HostEffect;

HostDevice* HostCurrentDevice();
// Reads back into memory the pixels of every texture whose only copy the
// device's GL context holds (before the device ends).
void HostTexturesReadBack(HostDevice* device);

class HostSurface : public IDirect3DSurface9
{
public:
    enum Kind
    {
        BackBuffer,
        TextureLevel,
        DepthStencil
    };
    HostSurface(HostDevice* dev, Kind kind, UINT w, UINT h, D3DFORMAT fmt, HostTexture* owner);
    ~HostSurface() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    GLuint Framebuffer();  // colour surfaces: the FBO that renders into it
    GLuint Renderbuffer(); // depth surfaces

    Kind kind;
    UINT width, height;
    D3DFORMAT format;
    HostTexture* owner;          // texture of a level surface
    std::vector<uint8_t> pixels; // recording backend pixels and read-back copy
    GLuint fbo = 0, colorTex = 0, rbo = 0;
    GLuint attachedDepth = 0; // renderbuffer now attached to fbo
    // A whole-surface clear not yet done in GL (see HostDevice::Clear): the
    // GL clear bits still owed and their values.
    GLbitfield owedClear = 0;
    DWORD owedColor = 0;
    float owedZ = 1.0f;
    DWORD owedStencil = 0;
    uint64_t glSerial = 0; // device whose GL names these are

protected:
    // Released on another thread than the device's: it ends at the device's
    // next present (the device's frame may still name it).
    void Destroy() override;

private:
    // The GL read-back of a lock (device's thread).
    void ReadBack();
};

class HostTexture : public IDirect3DTexture9
{
public:
    HostTexture(UINT w, UINT h, D3DFORMAT fmt, DWORD usage);
    ~HostTexture() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // The GL texture, made and uploaded on first use (main thread only).
    // Once uploaded the texture keeps no copy of its pixels in memory: a
    // lock reads them back from GL first (RestorePixels) and from then on
    // the texture keeps its copy (it is one the game changes), and a GL
    // device that ends reads back every texture it holds (HostTexturesReadBack).
    GLuint GlName();
    // The pixels in memory. Off the device's thread a read-back from GL is
    // done by the device's thread at its next present, this one waiting for
    // it; false (nothing changed) when it does not come (see
    // HostDevice::RunOnDeviceThread).
    bool RestorePixels();
    // Keeps the pixels in one byte a texel when all four bytes of every texel
    // are equal (white glyphs with premultiplied alpha): GL then holds one
    // channel read as all four. Not for render targets or locked textures.
    void Compact();
    // No pixels made yet, neither in memory nor in GL (they read as zeros).
    bool IsBlank() const { return pixelsInGlOnly && glSerial == 0; }
    // A texture not uploaded yet takes these as its pixels (width x height
    // B, G, R, A texels; other sizes are refused).
    bool TakePixels(std::vector<uint8_t>&& bgra);
    // As TakePixels for an image of w x h texels at the top left, the rest
    // `pad` (B, G, R, A in memory order); an opaque image's alpha becomes 255.
    // Under GL no padded copy is made: the upload sends the image and the
    // padding in bands. False for an image larger than the texture.
    bool TakeImage(std::vector<uint8_t>&& bgra, UINT w, UINT h, bool opaque);
    // As TakeImage for a PNG file of w x h texels that HostPngRows reads
    // (under GL only): the file is kept as it is and decoded at the upload
    // a band of rows at a time, straight into GL, so the decoded picture
    // never stands whole beside the texture. False for a picture larger
    // than the texture or a file read otherwise.
    bool TakePng(std::vector<uint8_t>&& file, UINT w, UINT h, bool opaque);

    UINT width, height;
    D3DFORMAT format;
    DWORD usage;
    std::vector<uint8_t> pixels; // B, G, R, A rows top-down; empty while only GL holds them
    std::vector<uint8_t> single; // the compacted pixels (see Compact), `pixels` then empty
    std::vector<uint8_t> image;  // TakeImage's image not padded yet, `pixels` then empty
    // Not 0 while a TakeImage image waits for its upload unpadded, in `image`
    // or compacted in `single`: its size, and the texel of the rest.
    UINT imageW = 0, imageH = 0;
    std::vector<uint8_t> png; // TakePng's file waiting for its upload, `pixels` then empty
    UINT pngW = 0, pngH = 0;
    uint32_t padTexel = 0;
    bool glSingle = false;       // the GL texture holds one channel
    bool pixelsInGlOnly = false;
    bool keepPixels = false; // locked after its upload: the copy stays
    bool dirty = true;
    GLuint tex = 0;
    uint64_t glSerial = 0;
    HostSurface* level0 = nullptr;
    // A number no other texture had, taken anew whenever a lock may change
    // the pixels: a frame's picture depends on its textures' versions.
    std::atomic<uint64_t> version;

protected:
    // Released on another thread than the device's: it ends at the device's
    // next present (the device's frame and batches may still name it).
    void Destroy() override;

private:
    void ReadBackGl(); // the GL part of RestorePixels (device's thread)
};

class HostVertexBuffer : public IDirect3DVertexBuffer9
{
public:
    explicit HostVertexBuffer(UINT bytes) : data(bytes) {}
    ~HostVertexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags) override;
    HRESULT Unlock() override
    {
        dirty = true;
        return D3D_OK;
    }
    GLuint GlName();
    std::vector<uint8_t> data;
    bool dirty = true;
    GLuint buf = 0;
    uint64_t glSerial = 0;
};

class HostIndexBuffer : public IDirect3DIndexBuffer9
{
public:
    explicit HostIndexBuffer(UINT bytes) : data(bytes) {}
    ~HostIndexBuffer() override;
    HRESULT Lock(UINT offset, UINT size, void** out, DWORD flags) override;
    HRESULT Unlock() override
    {
        dirty = true;
        return D3D_OK;
    }
    GLuint GlName();
    std::vector<uint8_t> data;
    bool dirty = true;
    GLuint buf = 0;
    uint64_t glSerial = 0;
};

class HostVertexDecl : public IDirect3DVertexDeclaration9
{
public:
    std::vector<D3DVERTEXELEMENT9> elements;
};

// What one batched draw depends on; consecutive draws with equal keys share
// one GL draw call.
struct HostBatchKey
{
    DWORD rs[16];
    DWORD stencil[8];
    DWORD samp[4];
    HostTexture* tex0;
    HostSurface* target;
    HostSurface* depth;
    D3DVIEWPORT9 vp;
    DWORD rhw;   // pre-transformed vertices
    GLenum prim; // GL_TRIANGLES or GL_LINES
    DWORD copy;  // not a draw: tex0 copied to the target over vp's rectangle (StretchRect)
    LONG copyDX, copyDY; // a copy's source rectangle from its target rectangle (a moving StretchRect)
};

struct HostBatchVertex
{
    float x, y, z, w;
    uint32_t color;
    float u, v;
};

// Uniform locations every program shares (the Direct3D conventions).
struct HostCommonUniforms
{
    GLint half = -1, target = -1, rhw = -1, alphaFunc = -1, alphaRef = -1, texOn = -1, tex = -1;
};

class HostDevice : public IDirect3DDevice9
{
public:
    HostDevice(bool gl, D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& pp, SDL_Window* window, bool ownWindow,
               void* context);
    ~HostDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* src, const RECT* dst, HWND override, const void* dirty) override;
    HRESULT GetBackBuffer(UINT chain, UINT index, DWORD type, IDirect3DSurface9** out) override;
    HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** out, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, DWORD ms, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, DWORD color, float z, DWORD stencil) override;
    HRESULT StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst, const RECT* dstRect,
                        DWORD filter) override;
    HRESULT SetViewport(const D3DVIEWPORT9* vp) override;
    HRESULT GetViewport(D3DVIEWPORT9* vp) override;
    HRESULT SetRenderState(DWORD state, DWORD value) override;
    HRESULT GetRenderState(DWORD state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primCount, const void* data, UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** out) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* ib) override;

    // Host side.
    bool IsGl() const { return m_gl; }
    uint64_t Serial() const { return m_serial; }
    SDL_Window* Window() const { return m_window; }
    bool OnMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    void FlushBatch();
    // Draws in GL what the frame held back so far and draws at once for the
    // rest of the frame, which then never rests (see device_rest.cpp). Every
    // GL use but the batches and the whole-surface clears calls it first.
    // Another thread only marks the frame to be drawn.
    void StopResting();
    // See HostD3DSubmit.
    void Submit();
    // Whether the frame holds draws back for its present (or builds a batch).
    bool HoldsDraws();
    // See HostD3DBackBufferOnlyCleared.
    bool BackBufferOnlyCleared(uint32_t* colour);
    // A texture or surface that ends, on the device's thread: the device's
    // state and the frame's batches stop naming it.
    void ForgetTexture(HostTexture* t);
    void ForgetSurface(HostSurface* s);
    // The device's thread deletes these at its next present (or as the
    // device ends): they were released on another thread.
    void EndLater(HostTexture* t);
    void EndLater(HostSurface* s);
    // Off the device's thread: runs `job` (GL work) on the device's thread
    // at its next present and waits for it, up to RUN_WAIT_MS; false when it
    // did not run. On the device's thread it runs at once.
    bool RunOnDeviceThread(const std::function<void()>& job);
    static constexpr int RUN_WAIT_MS = 2000;
    void DeleteLater(GLuint tex, GLuint fbo, GLuint rbo, GLuint buf);
    void SetActiveEffect(HostEffect* e, int pass) { FlushBatch(), m_effect = e, m_effectPass = pass; }
    HostEffect* ActiveEffect() const { return m_effect; }
    // Sets the Direct3D-convention uniforms of a program for the coming draw.
    void ApplyCommonUniforms(const HostCommonUniforms& u, bool rhw, bool textured);
    GLuint EffectSampler() const { return m_effectSampler; }
    void Log(const char* op, std::initializer_list<int64_t> args, const void* data = nullptr,
             size_t bytes = 0);
    D3DFORMAT BackBufferFormat() const { return m_pp.BackBufferFormat; }
    // Does in GL the whole-surface clears still owed on a surface, before
    // anything reads or draws into it.
    void SettleClear(HostSurface* s);

private:
    void ApplyPipelineState(const HostBatchKey& key);
    void BindTarget(HostSurface* color, HostSurface* depth, bool depthUsed);
    void SetupAttributes(const std::vector<D3DVERTEXELEMENT9>& elems, UINT stride, size_t base);
    void DeleteDead();
    // The device's thread: deletes what EndLater was given and runs the jobs
    // of other threads.
    void EndDeferred();
    void RunQueuedJobs();
    void FullViewport();
    HostBatchKey MakeKey(bool rhw, GLenum prim) const;
    void DrawBatch(const HostBatchKey& k, const HostBatchVertex* v, size_t count);
    // The stream buffer's vertices, and a draw of some of them (DrawBatch is both).
    void UploadStream(const HostBatchVertex* v, size_t count);
    void DrawStreamed(const HostBatchKey& k, size_t first, size_t count);
    void NoteDrawnInto(HostSurface* target);
    void DrawCopy(const HostBatchKey& k);
    // Resting (device_rest.cpp).
    bool HoldBatch();
    bool HoldClear(DWORD flags, DWORD color, float z, DWORD stencil);
    // Whether a draw or clear into this target can go to GL at once while the
    // frame's batches stay held (see HoldBatch).
    bool DrawsApartFromHeld(const HostSurface* target, const HostSurface* depth);
    void DrawHeld();
    bool RestOnPresent(int w, int h);
    struct DamageRect
    {
        int x, y, w, h; // in back-buffer rows top-down
    };
    bool DamageSinceShown(std::vector<DamageRect>* rects) const;
    void DrawHeldIn(const std::vector<DamageRect>& rects);
    void NoteShown(int w, int h);
    bool WindowKeepsPixels();
    void BlitWhole(int w, int h); // the back buffer to the window
    void CopyDamageToWindow(int w, int h); // m_damageRects of the back buffer, as m_windowCopyFirst's quads
    void DrawDrawnWhole();
    static void KeepFreedMemory();
    void BeginFrameRecord();

    bool m_gl;
    uint64_t m_serial;
    D3DDEVTYPE m_type;
    D3DPRESENT_PARAMETERS m_pp;
    SDL_Window* m_window;
    bool m_ownWindow;
    void* m_context;
    std::thread::id m_mainThread;
    bool m_inScene = false;

    DWORD m_rs[D3DRS_COUNT] = {};
    DWORD m_samp[2][16] = {};
    DWORD m_tss[2][32] = {};
    HostTexture* m_tex[8] = {};
    DWORD m_fvf = 0;
    HostVertexDecl* m_decl = nullptr;
    HostVertexBuffer* m_vb = nullptr;
    UINT m_vbOffset = 0, m_vbStride = 0;
    HostIndexBuffer* m_ib = nullptr;
    D3DVIEWPORT9 m_vp = {};
    HostSurface* m_backBuffer = nullptr;
    HostSurface* m_autoDepth = nullptr;
    HostSurface* m_target = nullptr;
    HostSurface* m_depth = nullptr;
    HostEffect* m_effect = nullptr;
    int m_effectPass = 0;

    std::vector<HostBatchVertex> m_batch;
    HostBatchKey m_batchKey = {};

    // Resting: a frame's batches are held back and drawn at its present,
    // unless the frame draws exactly what the back buffer and window show.
    struct HeldBatch
    {
        HostBatchKey key;
        size_t first, count; // in m_heldVertices
        uint64_t texVersion; // of key.tex0 when held (the pointer is never followed)
    };
    struct OwedClear
    {
        GLbitfield bits = 0;
        DWORD color = 0;
        float z = 1.0f;
        DWORD stencil = 0;
    };
    bool m_holding = false;           // this frame's batches are held, not drawn yet
    bool m_framePure = false;         // all the frame drew is in m_frameHash
    bool m_colorCleared = false;      // the frame began the back buffer with a whole clear
    GLbitfield m_depthCleared = 0;    // depth and stencil clears of m_clearedDepth this frame
    HostSurface* m_clearedDepth = nullptr;
    std::atomic<bool> m_touchedOffThread{false}; // a lock or end off the main thread
    uint64_t m_frameHash = 0;
    std::mutex m_heldLock; // m_held: the main thread changes it, HoldBatch and ForgetTexture read it
    std::vector<HeldBatch> m_held;
    std::vector<HostBatchVertex> m_heldVertices;
    // The frame the back buffer and the window show (hash 0: none known) and
    // the clears it left owed, restored when a frame rests.
    uint64_t m_shownHash = 0;
    int m_shownW = 0, m_shownH = 0;
    OwedClear m_shownBack, m_shownDepthOwed;
    HostSurface* m_shownDepth = nullptr;
    // A frame that differs from the shown one in a few primitives is drawn
    // only inside the rectangles they cover (see DamageSinceShown): the
    // batches of the frame drawn last and of the frame shown, the hash of
    // each one's clears, and the rectangle in force while drawing.
    uint64_t m_frameClears = 0, m_shownClears = 0;
    bool m_drawnValid = false;
    std::vector<HeldBatch> m_drawn, m_shownBatches;
    std::vector<HostBatchVertex> m_drawnVertices, m_shownVertices;
    bool m_damageOn = false;
    DamageRect m_damage{};
    std::vector<DamageRect> m_damageRects;
    std::vector<HostBatchVertex> m_partVertices; // the primitives that reach each rectangle
    struct PartDraw
    {
        size_t rect, batch; // in m_damageRects, m_held
        size_t first, count; // in m_partVertices
    };
    std::vector<PartDraw> m_partDraws;
    bool m_partDrawn = false; // the frame drawn last was drawn only inside m_damageRects
    size_t m_windowCopyFirst = 0; // in m_partVertices: a quad a rectangle for the window's copy
    bool m_windowKeeps = false; // the window's pixels outlast a present (WindowKeepsPixels)
    OwedClear m_drawnClear, m_shownFrameClear; // the clear each began from

    GLuint m_ffProgram = 0, m_vao = 0, m_stream = 0, m_samplers[2] = {}, m_effectSampler = 0;
    HostCommonUniforms m_ffUniforms;

    std::mutex m_deadLock;
    std::vector<GLuint> m_deadTex, m_deadFbo, m_deadRbo, m_deadBuf;
    std::vector<HostTexture*> m_endTextures; // under m_deadLock
    std::vector<HostSurface*> m_endSurfaces; // under m_deadLock

    struct Job
    {
        const std::function<void()>* run;
        bool done = false;
    };
    std::mutex m_jobLock;
    std::condition_variable m_jobDone;
    std::vector<Job*> m_jobs; // under m_jobLock
    bool m_ending = false;    // under m_jobLock: no job is taken any more
};

// Builds a GL program from a vertex and a fragment body; both get the shared
// prelude with the Direct3D helpers. Answers 0 and fills *log on failure.
GLuint HostBuildProgram(const std::string& vs, const std::string& fs, std::string* log);
void HostCommonLocations(GLuint program, HostCommonUniforms* u);
extern const char* const kHostShaderPrelude;

}  // namespace ov::host
