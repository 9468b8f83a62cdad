// Frames that rest. An idle screen draws the same picture frame after frame;
// under a software GL that costs a core. So the device holds back a frame's
// batched draws instead of drawing them, and keeps a hash of everything the
// frame asked for: its whole-surface clears and its batches, each with its
// states, its vertices and the version of its texture. At the present, a
// frame whose hash equals that of the frame the back buffer and the window
// already show is not drawn at all: nothing is drawn, nothing is swapped,
// and the clears it left owed are those the shown frame left. Any other
// frame draws what it held, in order, before it presents, so its pixels are
// those it would have had drawn at once.
//
// A pure frame that differs from the shown pure one only in some primitives
// (the same clears and the same number of batches) is drawn only inside the
// rectangles its changed primitives cover, as they were and as they are,
// with a margin: everything outside them is drawn by the same operations in
// the same order from the same clear, so the back buffer there already holds
// what drawing the frame would leave. Each rectangle is drawn from the
// frame's clear (a colour clear as a quad of its colour) with all the
// frame's batches, scissored to it; the
// rectangles do not overlap (the boxes' union is cut into such rectangles),
// so no pixel is drawn twice. Troops that bob on an idle map change a few
// sprites a frame; the rest of the screen is not drawn again, nor copied to
// a window that keeps its pixels. Frames that test depth or stencil never draw in part (the depth
// buffer outside the rectangle would keep an older frame's values, which a
// later frame that reads depth without clearing it might see).
//
// Only a frame whose picture depends on nothing but what the hash covers may
// rest ("pure"): it starts the back buffer with a whole colour clear, draws
// only batches into the back buffer, tests depth or stencil only after
// clearing them in the same frame, and uses GL in no other way. Anything
// else (indexed draws, effects, partial clears, draws into textures, a
// read-back, a texture lock, a texture or surface going away while it is
// held) first draws what was held (StopResting) and the frame goes on
// drawing at once; it never rests, and the next frame cannot rest against it.
#include "host/d3d9/device_shared.h"
#include "host/d3d9/gl_call_time.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace ov::host {

using namespace host_d3d;

namespace {

std::atomic<uint64_t> g_textureVersions{0};
std::atomic<bool> g_resting{true};
std::atomic<uint64_t> g_rested{0};
std::atomic<uint64_t> g_partFrames{0};

constexpr uint64_t HASH_SEED = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

uint64_t MixBytes(uint64_t h, const void* data, size_t bytes)
{
    // A frame's vertices go through here every frame: four lanes, so that the
    // multiplies of one word need not wait for those of the word before.
    const auto* p = static_cast<const uint8_t*>(data);
    if (bytes >= 64) {
        uint64_t lane[4] = {h, h ^ 0x2545F4914F6CDD1Dull, h ^ 0x94D049BB133111EBull, h ^ 0xBF58476D1CE4E5B9ull};
        for (; bytes >= 32; bytes -= 32, p += 32) {
            uint64_t w[4];
            std::memcpy(w, p, 32);
            for (int i = 0; i < 4; ++i)
                lane[i] = Mix(lane[i], w[i]);
        }
        for (uint64_t l : lane)
            h = Mix(h, l);
    }
    for (; bytes >= 8; bytes -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = Mix(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    return Mix(h, tail ^ (uint64_t(bytes) << 56));
}

// The box of n pre-transformed vertices, in pixels.
struct VertexBox
{
    float x0, y0, x1, y1;
};

VertexBox BoxOf(const HostBatchVertex* v, size_t n)
{
    VertexBox b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (size_t i = 1; i < n; ++i) {
        b.x0 = std::min(b.x0, v[i].x), b.x1 = std::max(b.x1, v[i].x);
        b.y0 = std::min(b.y0, v[i].y), b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
}

} // namespace

void HostD3DSetResting(bool on)
{
    g_resting = on;
}

uint64_t HostD3DRestedFrameCount()
{
    return g_rested.load();
}

uint64_t HostD3DPartFrameCount()
{
    return g_partFrames.load();
}

bool HostD3DBackBufferOnlyCleared(uint32_t* colour)
{
    HostDevice* d = HostCurrentDevice();
    return d && d->BackBufferOnlyCleared(colour);
}

uint64_t HostD3DDeviceSerial()
{
    HostDevice* d = HostCurrentDevice();
    return d ? d->Serial() : 0;
}

bool HostDevice::BackBufferOnlyCleared(uint32_t* colour)
{
    if (!m_gl || !OnMainThread() || !m_backBuffer || m_target != m_backBuffer)
        return false;
    // The batch being built goes to the held ones or is drawn (which settles
    // the owed clear); while frames are held, the held batches are what was
    // drawn.
    FlushBatch();
    {
        std::lock_guard<std::mutex> g(m_heldLock);
        if (!m_held.empty())
            return false;
    }
    if (!(m_backBuffer->owedClear & GL_COLOR_BUFFER_BIT))
        return false;
    if (colour)
        *colour = m_backBuffer->owedColor;
    return true;
}

uint64_t host_d3d::nextTextureVersion()
{
    return ++g_textureVersions;
}

void HostDevice::BeginFrameRecord()
{
    m_holding = m_gl;
    m_framePure = true;
    m_colorCleared = false;
    m_depthCleared = 0;
    m_clearedDepth = nullptr;
    m_touchedOffThread = false;
    m_frameHash = HASH_SEED;
    m_frameClears = HASH_SEED;
    m_drawnValid = false;
    m_partDrawn = false;
    std::lock_guard<std::mutex> g(m_heldLock);
    m_held.clear();
    m_heldVertices.clear();
}

bool HostDevice::HoldBatch()
{
    const HostBatchKey& k = m_batchKey;
    auto state = [&](int i) { return k.rs[i]; }; // kKeyStates order: 0 ZENABLE, 12 STENCILENABLE
    GLbitfield needs = 0;
    if (k.depth && state(0))
        needs |= GL_DEPTH_BUFFER_BIT;
    if (k.depth && state(12))
        needs |= GL_STENCIL_BUFFER_BIT;
    const bool pure = k.target == m_backBuffer && m_colorCleared &&
                      (!needs || (k.depth == m_clearedDepth && (m_depthCleared & needs) == needs));
    if (!pure && DrawsApartFromHeld(k.target, k.depth)) {
        // Into a texture the held batches do not read: drawn at once, and
        // the back buffer's batches stay held behind it.
        m_framePure = false;
        return false;
    }
    if (!pure) {
        // Drawn at once after what was held.
        m_framePure = false;
        HostGlSection glTime;
        DrawHeld();
        return false;
    }
    HostBatchKey keyed = k;
    keyed.tex0 = nullptr;
    m_frameHash = MixBytes(m_frameHash, &keyed, sizeof keyed);
    m_frameHash = Mix(m_frameHash, k.tex0 ? k.tex0->version.load() : 0);
    m_frameHash = MixBytes(m_frameHash, m_batch.data(), m_batch.size() * sizeof(HostBatchVertex));
    std::lock_guard<std::mutex> g(m_heldLock);
    m_held.push_back({k, m_heldVertices.size(), m_batch.size(), k.tex0 ? k.tex0->version.load() : 0});
    m_heldVertices.insert(m_heldVertices.end(), m_batch.begin(), m_batch.end());
    return true;
}

bool HostDevice::DrawsApartFromHeld(const HostSurface* target, const HostSurface* depth)
{
    // A texture's pixels depend only on the draws into it: the held batches
    // draw into the back buffer alone, so one that does not sample the
    // texture finds the same pixels whichever is drawn first. A depth surface
    // could be one the held batches test.
    if (!OnMainThread() || !target || depth || target->kind != HostSurface::TextureLevel || !target->owner)
        return false;
    std::lock_guard<std::mutex> g(m_heldLock);
    for (const HeldBatch& h : m_held)
        if (h.key.tex0 == target->owner)
            return false;
    return true;
}

bool HostDevice::HoldsDraws()
{
    if (!m_batch.empty())
        return true;
    std::lock_guard<std::mutex> g(m_heldLock);
    return m_holding && !m_held.empty();
}

void HostDevice::Submit()
{
    if (!m_gl || !OnMainThread())
        return;
    FlushBatch();
    HostGlSection glTime;
    glFlush();
}

bool HostDevice::HoldClear(DWORD flags, DWORD color, float z, DWORD stencil)
{
    // Only whole clears of the back buffer and of a depth surface of its size
    // are owed without GL (see Clear), and only before anything is held:
    // a later one would change what the held batches find.
    const bool whole =
        m_vp.X == 0 && m_vp.Y == 0 && m_vp.Width >= m_target->width && m_vp.Height >= m_target->height;
    const bool depth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    if (!OnMainThread() || !m_held.empty() || !whole || m_target != m_backBuffer ||
        (depth && (m_depth->width != m_backBuffer->width || m_depth->height != m_backBuffer->height)))
        return false;
    m_frameHash = Mix(m_frameHash, 0xC1EA5ull);
    m_frameHash = Mix(m_frameHash, uint64_t(flags) << 32 | color);
    uint32_t zBits;
    std::memcpy(&zBits, &z, 4);
    m_frameHash = Mix(m_frameHash, uint64_t(zBits) << 32 | stencil);
    m_frameHash = Mix(m_frameHash, reinterpret_cast<uintptr_t>(depth ? m_depth : nullptr));
    m_frameClears = Mix(m_frameClears, uint64_t(flags) << 32 | color);
    m_frameClears = Mix(m_frameClears, uint64_t(zBits) << 32 | stencil);
    m_frameClears = Mix(m_frameClears, reinterpret_cast<uintptr_t>(depth ? m_depth : nullptr));
    if (flags & D3DCLEAR_TARGET)
        m_colorCleared = true;
    if (depth) {
        if (m_clearedDepth != m_depth)
            m_depthCleared = 0;
        m_clearedDepth = m_depth;
        if (flags & D3DCLEAR_ZBUFFER)
            m_depthCleared |= GL_DEPTH_BUFFER_BIT;
        if (flags & D3DCLEAR_STENCIL)
            m_depthCleared |= GL_STENCIL_BUFFER_BIT;
    }
    return true;
}

void HostDevice::DrawHeld()
{
    DrawHeldIn({});
}

void HostDevice::DrawHeldIn(const std::vector<DamageRect>& rects)
{
    if (!m_holding)
        return;
    m_holding = false;
    std::lock_guard<std::mutex> g(m_heldLock);
    // The frame's own clear, kept with its batches as the shown frame's.
    m_drawnClear = {m_backBuffer ? m_backBuffer->owedClear : 0, m_backBuffer ? m_backBuffer->owedColor : 0, 1.0f,
                    0};
    m_partDrawn = false;
    if (rects.empty() || !m_backBuffer) {
        if (!m_heldVertices.empty())
            UploadStream(m_heldVertices.data(), m_heldVertices.size());
        for (const HeldBatch& h : m_held)
            DrawStreamed(h.key, h.first, h.count);
    } else {
        // Only the primitives that can reach each rectangle, in order, all
        // uploaded at once. A batch is drawn into each rectangle before the
        // next batch: the rectangles do not overlap, so every pixel still
        // sees the frame's draws in order, and draws in a row that differ
        // only in their rectangle share their state, which llvmpipe then
        // keeps instead of copying it anew.
        m_partVertices.clear();
        m_partDraws.clear();
        // Each rectangle starts from the frame's own clear. A colour clear is
        // drawn as a quad a rectangle in its colour (no blending, texture or
        // alpha test, every channel written; the scissor makes its edges the
        // rectangle's): GL does a scissored clear as a draw of its own that
        // saves and restores all its state, several times the cost.
        const GLbitfield owed = m_backBuffer->owedClear;
        const DWORD owedColor = m_backBuffer->owedColor;
        const bool clearQuads = owed == GL_COLOR_BUFFER_BIT;
        if (clearQuads)
            for (const DamageRect& r : rects) {
                const float l = float(r.x) - 1.0f, t = float(r.y) - 1.0f;
                const float rt = float(r.x + r.w) + 1.0f, b = float(r.y + r.h) + 1.0f;
                const HostBatchVertex c[4] = {{l, t, 0.0f, 1.0f, owedColor, 0.0f, 0.0f},
                                              {rt, t, 0.0f, 1.0f, owedColor, 0.0f, 0.0f},
                                              {l, b, 0.0f, 1.0f, owedColor, 0.0f, 0.0f},
                                              {rt, b, 0.0f, 1.0f, owedColor, 0.0f, 0.0f}};
                m_partVertices.insert(m_partVertices.end(), {c[0], c[1], c[2], c[2], c[1], c[3]});
            }
        for (size_t bi = 0; bi < m_held.size(); ++bi) {
            const HeldBatch& h = m_held[bi];
            const HostBatchVertex* v = m_heldVertices.data() + h.first;
            const size_t per = h.key.prim == GL_LINES ? 2 : 3;
            for (size_t ri = 0; ri < rects.size(); ++ri) {
                const DamageRect& r = rects[ri];
                const size_t first = m_partVertices.size();
                if (!h.key.rhw || h.count % per != 0) {
                    m_partVertices.insert(m_partVertices.end(), v, v + h.count);
                } else {
                    for (size_t p = 0; p < h.count; p += per) {
                        const VertexBox b = BoxOf(v + p, per);
                        // Two pixels of margin, as for the rectangles themselves.
                        if (b.x1 + 3.0f >= float(r.x) && b.x0 - 3.0f <= float(r.x + r.w) &&
                            b.y1 + 3.0f >= float(r.y) && b.y0 - 3.0f <= float(r.y + r.h))
                            m_partVertices.insert(m_partVertices.end(), v + p, v + p + per);
                    }
                }
                if (m_partVertices.size() > first || h.key.copy)
                    m_partDraws.push_back({ri, bi, first, m_partVertices.size() - first});
            }
        }
        // The window's copy of the rectangles (CopyDamageToWindow), in the
        // same upload: a quad a rectangle at the window's rows (bottom up),
        // its edges on pixel edges, sampling the back buffer at texel centres.
        m_windowCopyFirst = m_partVertices.size();
        const float bw = float(m_backBuffer->width), bh = float(m_backBuffer->height);
        for (const DamageRect& r : rects) {
            const float l = float(r.x) - 0.5f, rt = float(r.x + r.w) - 0.5f;
            const float b = bh - float(r.y + r.h) - 0.5f, t = bh - float(r.y) - 0.5f;
            const float u0 = float(r.x) / bw, u1 = float(r.x + r.w) / bw;
            const float vb = float(r.y + r.h) / bh, vt = float(r.y) / bh;
            const HostBatchVertex c[4] = {{l, b, 0.0f, 1.0f, 0xFFFFFFFFu, u0, vb},
                                          {rt, b, 0.0f, 1.0f, 0xFFFFFFFFu, u1, vb},
                                          {l, t, 0.0f, 1.0f, 0xFFFFFFFFu, u0, vt},
                                          {rt, t, 0.0f, 1.0f, 0xFFFFFFFFu, u1, vt}};
            m_partVertices.insert(m_partVertices.end(), {c[0], c[1], c[2], c[2], c[1], c[3]});
        }
        UploadStream(m_partVertices.data(), m_partVertices.size());
        m_damageOn = true;
        if (clearQuads) {
            HostBatchKey k;
            std::memset(&k, 0, sizeof k);
            k.rs[3] = D3DCULL_NONE;
            k.rs[11] = 0xF; // every channel, as a clear writes
            k.target = m_backBuffer;
            k.depth = m_held.empty() ? nullptr : m_held[0].key.depth; // kept attached, neither tested nor written
            k.vp = {0, 0, m_backBuffer->width, m_backBuffer->height, 0.0f, 1.0f};
            k.rhw = 1;
            k.prim = GL_TRIANGLES;
            m_backBuffer->owedClear = 0;
            for (size_t ri = 0; ri < rects.size(); ++ri) {
                m_damage = rects[ri];
                DrawStreamed(k, ri * 6, 6);
            }
        } else {
            for (const DamageRect& r : rects) {
                m_damage = r;
                m_backBuffer->owedClear = owed;
                m_backBuffer->owedColor = owedColor;
                SettleClear(m_backBuffer);
            }
        }
        for (const PartDraw& d : m_partDraws) {
            m_damage = rects[d.rect];
            DrawStreamed(m_held[d.batch].key, d.first, d.count);
        }
        m_damageOn = false;
        m_partDrawn = true;
    }
    // Kept as the shown frame's if the frame ends pure (NoteShown).
    m_drawn.swap(m_held);
    m_drawnVertices.swap(m_heldVertices);
    m_drawnValid = true;
    m_held.clear();
    m_heldVertices.clear();
}

// The frame just drawn in part, drawn again whole from its clear: what it
// would have drawn had it not been drawn in part (tests compare the two).
void HostDevice::DrawDrawnWhole()
{
    if (!m_drawnValid || !m_backBuffer)
        return;
    m_backBuffer->owedClear = m_drawnClear.bits;
    m_backBuffer->owedColor = m_drawnClear.color;
    if (!m_drawnVertices.empty())
        UploadStream(m_drawnVertices.data(), m_drawnVertices.size());
    for (const HeldBatch& h : m_drawn)
        DrawStreamed(h.key, h.first, h.count);
    SettleClear(m_backBuffer);
}

void HostDevice::StopResting()
{
    // The frame's state, the batch being built and the GL context are the
    // main thread's: another thread (a texture locked by a loader) only
    // marks the frame, which then draws at its present.
    if (!OnMainThread()) {
        m_touchedOffThread = true;
        return;
    }
    if (m_holding) {
        // The batch being built goes after those held.
        if (!m_batch.empty() && m_batchKey.target) {
            std::lock_guard<std::mutex> g(m_heldLock);
            m_held.push_back({m_batchKey, m_heldVertices.size(), m_batch.size(),
                              m_batchKey.tex0 ? m_batchKey.tex0->version.load() : 0});
            m_heldVertices.insert(m_heldVertices.end(), m_batch.begin(), m_batch.end());
            m_batch.clear();
        }
        m_framePure = false;
        DrawHeld();
    }
    FlushBatch();
}

bool HostDevice::RestOnPresent(int w, int h)
{
    const bool pure = m_holding && m_framePure && m_colorCleared && !m_touchedOffThread;
    const bool againstShown = pure && g_resting && m_shownHash != 0 && w == m_shownW && h == m_shownH;
    if (!againstShown || m_frameHash != m_shownHash) {
        if (m_holding && m_touchedOffThread)
            m_framePure = false;
        if (againstShown && m_frameClears == m_shownClears && DamageSinceShown(&m_damageRects)) {
            if (!m_damageRects.empty())
                ++g_partFrames;
            DrawHeldIn(m_damageRects);
        } else {
            DrawHeld();
        }
        return false;
    }
    // The back buffer holds this very picture: leave it as drawing it would.
    ++g_rested;
    m_holding = false;
    {
        std::lock_guard<std::mutex> g(m_heldLock);
        m_held.clear();
        m_heldVertices.clear();
    }
    m_backBuffer->owedClear = m_shownBack.bits;
    m_backBuffer->owedColor = m_shownBack.color;
    if (m_shownDepth) {
        m_shownDepth->owedClear = m_shownDepthOwed.bits;
        m_shownDepth->owedZ = m_shownDepthOwed.z;
        m_shownDepth->owedStencil = m_shownDepthOwed.stencil;
    }
    return true;
}

void HostDevice::NoteShown(int w, int h)
{
    const bool pure = m_framePure && m_colorCleared && !m_touchedOffThread;
    if (pure && m_drawnValid) {
        m_shownBatches.swap(m_drawn);
        m_shownVertices.swap(m_drawnVertices);
        m_shownFrameClear = m_drawnClear;
    } else if (!pure || m_frameHash != m_shownHash) {
        // What the back buffer holds is not known batch by batch.
        m_shownBatches.clear();
        m_shownVertices.clear();
    } // else a rested frame shown again: the shown batches stay
    m_drawn.clear();
    m_drawnVertices.clear();
    m_drawnValid = false;
    m_shownClears = m_frameClears;
    m_shownHash = pure ? m_frameHash : 0;
    m_shownW = w, m_shownH = h;
    m_shownBack = {m_backBuffer->owedClear, m_backBuffer->owedColor, 1.0f, 0};
    m_shownDepth = m_clearedDepth;
    if (m_shownDepth)
        m_shownDepthOwed = {m_shownDepth->owedClear, 0, m_shownDepth->owedZ, m_shownDepth->owedStencil};
}

// The rectangles of the back buffer in which this frame's held batches may
// leave other pixels than the shown frame's did (none when they differ only
// off the back buffer), or false when the two frames cannot be compared
// primitive by primitive (another number of batches, depth or stencil
// tested, a position that is not a number).
bool HostDevice::DamageSinceShown(std::vector<DamageRect>* rects) const
{
    rects->clear();
    if (m_held.size() != m_shownBatches.size() || !m_backBuffer)
        return false;
    const int width = int(m_backBuffer->width), height = int(m_backBuffer->height);
    // A pre-transformed vertex at x covers pixel columns up to its own, its
    // centre half a pixel on; two pixels of margin cover that and a line's width.
    constexpr float MARGIN = 2.0f;
    constexpr float LIMIT = 1 << 20; // far beyond any target; keeps the sums in range
    bool finite = true;
    auto addArea = [&](float x0, float y0, float x1, float y1) {
        const int l = int(std::clamp(std::floor(x0) - MARGIN, 0.0f, float(width)));
        const int t = int(std::clamp(std::floor(y0) - MARGIN, 0.0f, float(height)));
        const int r = int(std::clamp(std::ceil(x1) + MARGIN + 1.0f, 0.0f, float(width)));
        const int b = int(std::clamp(std::ceil(y1) + MARGIN + 1.0f, 0.0f, float(height)));
        if (r > l && b > t)
            rects->push_back({l, t, r - l, b - t});
    };
    auto addPoints = [&](const HostBatchVertex* v, size_t n) {
        if (!n)
            return;
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) {
                finite = false; // the frames are not compared at all
                return;
            }
        const VertexBox b = BoxOf(v, n);
        addArea(std::clamp(b.x0, -LIMIT, LIMIT), std::clamp(b.y0, -LIMIT, LIMIT), std::clamp(b.x1, -LIMIT, LIMIT),
                std::clamp(b.y1, -LIMIT, LIMIT));
    };
    // Vertices that are not pre-transformed land inside their viewport.
    auto addViewport = [&](const D3DVIEWPORT9& vp) {
        addArea(float(vp.X), float(vp.Y), float(vp.X) + float(vp.Width), float(vp.Y) + float(vp.Height));
    };
    auto addBatch = [&](const HeldBatch& b, const HostBatchVertex* v) {
        if (b.key.rhw)
            addPoints(v, b.count);
        else
            addViewport(b.key.vp);
    };
    auto testsDepth = [](const HostBatchKey& k) { return k.depth && (k.rs[0] || k.rs[12]); };
    for (size_t i = 0; i < m_held.size(); ++i) {
        const HeldBatch &was = m_shownBatches[i], &now = m_held[i];
        if (testsDepth(was.key) || testsDepth(now.key))
            return false;
        const HostBatchVertex* vw = m_shownVertices.data() + was.first;
        const HostBatchVertex* vn = m_heldVertices.data() + now.first;
        const bool sameKey =
            std::memcmp(&was.key, &now.key, sizeof was.key) == 0 && was.texVersion == now.texVersion;
        const size_t per = now.key.prim == GL_LINES ? 2 : 3;
        if (!sameKey || was.count != now.count || !now.key.rhw || now.count % per != 0) {
            if (sameKey && was.count == now.count && std::memcmp(vw, vn, now.count * sizeof *vn) == 0)
                continue;
            addBatch(was, vw);
            addBatch(now, vn);
            continue;
        }
        for (size_t p = 0; p < now.count; p += per)
            if (std::memcmp(vw + p, vn + p, per * sizeof *vn) != 0) {
                addPoints(vw + p, per);
                addPoints(vn + p, per);
            }
    }
    if (!finite)
        return false;
    std::vector<DamageRect>& rs = *rects;
    auto join = [](const DamageRect& a, const DamageRect& b) {
        const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        const int r = std::max(a.x + a.w, b.x + b.w), btm = std::max(a.y + a.h, b.y + b.h);
        return DamageRect{l, t, r - l, btm - t};
    };
    if (rs.size() > 1024) {
        DamageRect all = rs[0];
        for (const DamageRect& r : rs)
            all = join(all, r);
        rs.assign(1, all);
    }
    // Their union, cell by cell: the cells of CELL pixels a side that any of
    // them reaches, gathered into rectangles that do not overlap (a run of
    // cells in a row, grown down while the rows below have the same run).
    // Joining rectangles that overlap into their bounding box would draw
    // again all that lies between troops that stand close.
    constexpr int CELL = 8;
    const int cols = (width + CELL - 1) / CELL, rows = (height + CELL - 1) / CELL;
    std::vector<uint8_t> cells(size_t(cols) * size_t(rows), 0);
    for (const DamageRect& r : rs)
        for (int cy = r.y / CELL; cy <= (r.y + r.h - 1) / CELL; ++cy)
            std::memset(&cells[size_t(cy) * cols + size_t(r.x / CELL)], 1, size_t((r.x + r.w - 1) / CELL - r.x / CELL + 1));
    rs.clear();
    std::vector<DamageRect> growing, next; // in cells, still open at the row above
    auto close = [&](const DamageRect& c) {
        const int x = c.x * CELL, y = c.y * CELL;
        rs.push_back({x, y, std::min(c.w * CELL, width - x), std::min(c.h * CELL, height - y)});
    };
    for (int cy = 0; cy <= rows; ++cy) {
        next.clear();
        for (int cx = 0; cy < rows && cx < cols;) {
            if (!cells[size_t(cy) * cols + size_t(cx)]) {
                ++cx;
                continue;
            }
            const int x0 = cx;
            while (cx < cols && cells[size_t(cy) * cols + size_t(cx)])
                ++cx;
            DamageRect run{x0, cy, cx - x0, 1};
            for (DamageRect& g : growing)
                if (g.w > 0 && g.x == x0 && g.w == run.w) {
                    run = {g.x, g.y, g.w, g.h + 1};
                    g.w = 0; // taken on
                    break;
                }
            next.push_back(run);
        }
        for (const DamageRect& g : growing)
            if (g.w > 0)
                close(g);
        growing.swap(next);
    }
    // Beyond a few, the closest pairs are joined (each costs its draws), and
    // then whatever the joins made overlap.
    constexpr size_t MAX_RECTS = 24;
    auto meet = [](const DamageRect& a, const DamageRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto area = [](const DamageRect& a) { return int64_t(a.w) * a.h; };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rs.size() && !joined; ++i)
            for (size_t j = i + 1; j < rs.size(); ++j)
                if (meet(rs[i], rs[j])) {
                    rs[i] = join(rs[i], rs[j]);
                    rs.erase(rs.begin() + ptrdiff_t(j));
                    joined = true;
                    break;
                }
        if (!joined && rs.size() > MAX_RECTS) {
            size_t bi = 0, bj = 1;
            int64_t best = INT64_MAX;
            for (size_t i = 0; i < rs.size(); ++i)
                for (size_t j = i + 1; j < rs.size(); ++j) {
                    const int64_t grow = area(join(rs[i], rs[j])) - area(rs[i]) - area(rs[j]);
                    if (grow < best)
                        best = grow, bi = i, bj = j;
                }
            rs[bi] = join(rs[bi], rs[bj]);
            rs.erase(rs.begin() + ptrdiff_t(bj));
            joined = true;
        }
    }
    return true;
}

}  // namespace ov::host
