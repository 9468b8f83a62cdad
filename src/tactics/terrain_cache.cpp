#include "tactics/terrain_cache.h"

#include "app/gdraw.h"
#include "app/gimage.h"
#include "engine/gfx/draw_device.h"
#include "host/d3d9/d3d9.h"
#include "platform/draw/draw_array.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace ov::app;
using namespace ov::host;

namespace ov::tactics {

namespace {

std::atomic<bool> g_enabled{true};

// The texture's level drawn into from its clear, the device's target, depth
// surface and viewport kept to be put back.
struct Drawing
{
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    D3DVIEWPORT9 viewport{};

    bool Begin(IDirect3DDevice9* d, IDirect3DTexture9* texture, uint32_t clearColour)
    {
        device = d;
        if (texture->GetSurfaceLevel(0, &level) != D3D_OK || !level) {
            level = nullptr;
            return false;
        }
        if (d->GetRenderTarget(0, &target) != D3D_OK || !target) {
            target = nullptr;
            return false;
        }
        if (d->GetDepthStencilSurface(&depth) != D3D_OK)
            depth = nullptr;
        d->GetViewport(&viewport);
        // The texture starts as the back buffer stands (its clear), and takes
        // the same draws.
        d->SetRenderTarget(0, level);
        d->SetDepthStencilSurface(nullptr);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, clearColour, 1.0f, 0);
        return true;
    }
    ~Drawing()
    {
        if (target) {
            device->SetRenderTarget(0, target);
            device->SetDepthStencilSurface(depth);
            device->SetViewport(&viewport);
            target->Release();
        }
        if (depth)
            depth->Release();
        if (level)
            level->Release();
    }
};

// Whether the scale has at most eight binary digits after the point: a
// tile's corners are then exact in a float wherever the scroll puts them.
bool FewDigits(float scale)
{
    const double s256 = double(scale) * 256.0;
    return scale > 0.0f && s256 == std::floor(s256) && s256 < 65536.0;
}

} // namespace

void SetTerrainCacheEnabled(bool on)
{
    g_enabled = on;
}

bool TerrainCacheEnabled()
{
    return g_enabled;
}

TerrainCache::~TerrainCache()
{
    Release();
}

void TerrainCache::Release()
{
    for (IDirect3DTexture9*& t : textures_) {
        if (t)
            t->Release();
        t = nullptr;
    }
    device_ = nullptr;
    serial_ = 0;
    valid_ = false;
}

bool TerrainCache::Draw(GDraw& draw, DrawPacket* const* chains, int count, uint64_t generation)
{
    if (!g_enabled || HostD3DGetBackend() != HostD3DBackend::OpenGL || count > CHAINS_MAX)
        return false;
    IDirect3DDevice9* d = ov::gfx::GetD3DDevice();
    if (!d)
        return false;
    draw.Flush(); // what the draw list still holds comes first
    uint32_t clear = 0;
    if (!HostD3DBackBufferOnlyCleared(&clear))
        return false;
    IDirect3DSurface9* back = nullptr;
    if (d->GetRenderTarget(0, &back) != D3D_OK || !back)
        return false;
    D3DSURFACE_DESC desc{};
    const bool described = back->GetDesc(&desc) == D3D_OK;
    back->Release();
    if (!described || desc.Width == 0 || desc.Height == 0)
        return false;
    const uint64_t serial = HostD3DDeviceSerial();
    if (!textures_[0] || d != device_ || serial != serial_ || desc.Width != width_ ||
        desc.Height != height_) {
        Release();
        for (IDirect3DTexture9*& t : textures_)
            if (d->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                 D3DPOOL_DEFAULT, &t, nullptr) != D3D_OK ||
                !t) {
                t = nullptr;
                Release();
                return false;
            }
        device_ = d;
        serial_ = serial;
        width_ = desc.Width;
        height_ = desc.Height;
        current_ = 0;
    }
    // Everything the tiles' pixels depend on: the scroll, the scale, the
    // viewport, the clear colour and every packet as it will be drawn.
    int ox = 0, oy = 0;
    draw.GetPairValue(&ox, &oy);
    const float scale = draw.GetScale();
    D3DVIEWPORT9 vp{};
    d->GetViewport(&vp);
    Frame frame{generation, clear, 0, vp.X, vp.Y, vp.Width, vp.Height};
    std::memcpy(&frame.scaleBits, &scale, 4);
    next_.clear();
    nextPlaces_.clear();
    packets_.clear();
    for (int c = 0; c < count; ++c)
        for (DrawPacket* p = chains[c]; p; p = p->next) {
            next_.push_back({p->x, p->y, p->width, p->height, p->srcX, p->srcY, p->srcWidth, p->srcHeight,
                             p->depth, p->colour, uint32_t(p->flags) | uint32_t(c) << 16,
                             p->image ? static_cast<const void*>(p->image->GetTexture()) : nullptr});
            packets_.push_back(p);
            // As GDraw::AddSprite and the draw array place the corners.
            Place at{float(p->x + ox) * scale, float(p->y + oy) * scale, 0.0f, 0.0f};
            at.x1 = at.x0 + float(p->width) * scale;
            at.y1 = at.y0 + float(p->height) * scale;
            ov::platform::p_draw_array_ex_place(DRAW_BATCH_LAYOUT, at.x0, at.y0);
            ov::platform::p_draw_array_ex_place(DRAW_BATCH_LAYOUT, at.x1, at.y1);
            nextPlaces_.push_back(at);
        }
    const bool sameFrame = valid_ && frame == frame_;
    if (!(sameFrame && ox == originX_ && oy == originY_ && next_ == tiles_)) {
        const bool shifted = sameFrame && Shift(draw, clear, ox, oy, scale);
        if (!shifted) {
            valid_ = false;
            if (!Fill(draw, clear)) {
                DrawPacket* heads[CHAINS_MAX];
                Link(heads, nullptr); // whole again for the caller's draw
                return false;
            }
            ++fills_;
        }
        frame_ = frame;
        originX_ = ox;
        originY_ = oy;
        tiles_.swap(next_);
        places_.swap(nextPlaces_);
        valid_ = true;
    }
    DrawQuad();
    ++uses_;
    return true;
}

void TerrainCache::Link(DrawPacket** heads, const std::vector<bool>* only) const
{
    DrawPacket** tails[CHAINS_MAX];
    for (int c = 0; c < CHAINS_MAX; ++c) {
        heads[c] = nullptr;
        tails[c] = &heads[c];
    }
    for (size_t k = 0; k < packets_.size(); ++k) {
        DrawPacket* p = packets_[k];
        p->next = nullptr;
        if (only && !(*only)[k])
            continue;
        const unsigned c = next_[k].flagsAndChain >> 16;
        *tails[c] = p;
        tails[c] = &p->next;
    }
}

bool TerrainCache::Fill(GDraw& draw, uint32_t clearColour)
{
    Drawing drawing;
    if (!drawing.Begin(device_, textures_[current_], clearColour))
        return false;
    DrawPacket* heads[CHAINS_MAX];
    Link(heads, nullptr);
    for (DrawPacket*& head : heads)
        if (head)
            draw.DrawPackets(&head); // ends with a flush: the last batch has reached the device
    // Rasterised from now on, while the frame is built further: the copy
    // into the back buffer waits for it only at the frame's end.
    HostD3DSubmit();
    return true;
}

bool TerrainCache::Place::Reaches(const Box& b) const
{
    // Two pixels wider each way: a pixel is drawn when its centre is inside,
    // and filtering reads only inside.
    return std::max(x0, x1) + 2.0f > float(b.x0) && std::min(x0, x1) - 2.0f < float(b.x1) &&
           std::max(y0, y1) + 2.0f > float(b.y0) && std::min(y0, y1) - 2.0f < float(b.y1);
}

bool TerrainCache::Shift(GDraw& draw, uint32_t clearColour, int ox, int oy, float scale)
{
    // The move on the back buffer, of the map's corner; it must be whole
    // pixels (and every tile below moves by it exactly).
    if (!FewDigits(scale))
        return false;
    float ax = float(originX_) * scale, ay = float(originY_) * scale, bx = float(ox) * scale,
          by = float(oy) * scale;
    ov::platform::p_draw_array_ex_place(DRAW_BATCH_LAYOUT, ax, ay);
    ov::platform::p_draw_array_ex_place(DRAW_BATCH_LAYOUT, bx, by);
    const float fx = bx - ax, fy = by - ay;
    if (double(fx) != double(bx) - double(ax) || double(fy) != double(by) - double(ay))
        return false;
    if (fx != std::floor(fx) || fy != std::floor(fy) || std::fabs(fx) > 65536.0f || std::fabs(fy) > 65536.0f)
        return false;
    const int px = int(fx), py = int(fy);
    // The viewport (where the copy to the back buffer reads), and the part of
    // it whose pixels were in it before the move: new pixel (x, y) is old
    // pixel (x - px, y - py).
    const Box view{int(std::min<uint64_t>(frame_.vpX, width_)), int(std::min<uint64_t>(frame_.vpY, height_)),
                   int(std::min<uint64_t>(uint64_t(frame_.vpX) + frame_.vpWidth, width_)),
                   int(std::min<uint64_t>(uint64_t(frame_.vpY) + frame_.vpHeight, height_))};
    Box kept{std::max(view.x0, view.x0 + px), std::max(view.y0, view.y0 + py),
             std::min(view.x1, view.x1 + px), std::min(view.y1, view.y1 + py)};
    if (kept.Empty())
        return false;
    // The tiles are named by their place on the map, layer and depth; a
    // tile found in one frame only, or shaded otherwise, or not moved by
    // exactly the move, is a change: the kept part shrinks away from where
    // it reaches (the edges of the drawn part of the map, mostly).
    auto name = [](const Tile& t) {
        return uint64_t(uint16_t(t.x)) | uint64_t(uint16_t(t.y)) << 16 | uint64_t(uint16_t(t.depth)) << 32 |
               uint64_t(t.flagsAndChain >> 16) << 48;
    };
    std::unordered_map<uint64_t, size_t> oldIndex, newIndex;
    oldIndex.reserve(tiles_.size());
    newIndex.reserve(next_.size());
    for (size_t k = 0; k < tiles_.size(); ++k)
        if (!oldIndex.emplace(name(tiles_[k]), k).second)
            return false;
    for (size_t k = 0; k < next_.size(); ++k)
        if (!newIndex.emplace(name(next_[k]), k).second)
            return false;
    std::vector<Place> changes;
    size_t lastOld = 0;
    bool first = true;
    for (size_t k = 0; k < next_.size(); ++k) {
        const Place& b = nextPlaces_[k];
        const auto found = oldIndex.find(name(next_[k]));
        if (found == oldIndex.end()) {
            changes.push_back(b);
            continue;
        }
        const Place& a = places_[found->second];
        // (Differences in double: exact, where a float's could round a
        // part of a pixel away.)
        auto moved = [](float from, float to, float by) { return double(to) - double(from) == double(by); };
        if (!(tiles_[found->second] == next_[k]) || !moved(a.x0, b.x0, fx) || !moved(a.x1, b.x1, fx) ||
            !moved(a.y0, b.y0, fy) || !moved(a.y1, b.y1, fy)) {
            changes.push_back(b);
            changes.push_back({a.x0 + fx, a.y0 + fy, a.x1 + fx, a.y1 + fy});
            continue;
        }
        // The tiles of both frames are drawn in the same order.
        if (!first && found->second <= lastOld)
            return false;
        first = false;
        lastOld = found->second;
    }
    for (size_t k = 0; k < tiles_.size(); ++k)
        if (newIndex.find(name(tiles_[k])) == newIndex.end()) {
            const Place& a = places_[k];
            changes.push_back({a.x0 + fx, a.y0 + fy, a.x1 + fx, a.y1 + fy});
        }
    for (int round = 0; round < 8; ++round) {
        // What of the changes reaches the kept part (two pixels wider, as
        // Reaches), and the cut that keeps the most of it.
        Box hit{kept.x1, kept.y1, kept.x0, kept.y0};
        for (const Place& c : changes)
            if (c.Reaches(kept)) {
                hit.x0 = std::min(hit.x0, int(std::floor(std::min(c.x0, c.x1) - 2.0f)));
                hit.y0 = std::min(hit.y0, int(std::floor(std::min(c.y0, c.y1) - 2.0f)));
                hit.x1 = std::max(hit.x1, int(std::ceil(std::max(c.x0, c.x1) + 2.0f)));
                hit.y1 = std::max(hit.y1, int(std::ceil(std::max(c.y0, c.y1) + 2.0f)));
            }
        if (hit.Empty())
            break;
        const Box cuts[4] = {{kept.x0, kept.y0, std::min(kept.x1, hit.x0), kept.y1},
                             {std::max(kept.x0, hit.x1), kept.y0, kept.x1, kept.y1},
                             {kept.x0, kept.y0, kept.x1, std::min(kept.y1, hit.y0)},
                             {kept.x0, std::max(kept.y0, hit.y1), kept.x1, kept.y1}};
        int64_t best = 0;
        Box chosen{0, 0, 0, 0};
        for (const Box& c : cuts)
            if (!c.Empty() && int64_t(c.x1 - c.x0) * (c.y1 - c.y0) > best) {
                best = int64_t(c.x1 - c.x0) * (c.y1 - c.y0);
                chosen = c;
            }
        kept = chosen;
        if (kept.Empty() || round == 7)
            return false;
    }
    const Box was{kept.x0 - px, kept.y0 - py, kept.x1 - px, kept.y1 - py};
    // The rest of the view is drawn: the rows above and below the kept part,
    // and beside it on its rows.
    const Box bands[4] = {{view.x0, view.y0, view.x1, kept.y0},
                          {view.x0, kept.y1, view.x1, view.y1},
                          {view.x0, kept.y0, kept.x0, kept.y1},
                          {kept.x1, kept.y0, view.x1, kept.y1}};
    // Only the tiles that reach them are drawn (the others are unlinked, as
    // a draw leaves them), each chain in its order.
    std::vector<bool> reach(next_.size());
    for (size_t k = 0; k < next_.size(); ++k)
        for (const Box& b : bands)
            if (!b.Empty() && nextPlaces_[k].Reaches(b))
                reach[k] = true;
    IDirect3DSurface9* from = nullptr;
    if (textures_[current_]->GetSurfaceLevel(0, &from) != D3D_OK || !from)
        return false;
    const int to = 1 - current_;
    bool copied = false;
    {
        Drawing drawing;
        if (drawing.Begin(device_, textures_[to], clearColour)) {
            DrawPacket* heads[CHAINS_MAX];
            Link(heads, &reach);
            for (DrawPacket*& head : heads)
                if (head)
                    draw.DrawPackets(&head);
            // The kept part over them, from the last picture.
            const RECT src{was.x0, was.y0, was.x1, was.y1}, dst{kept.x0, kept.y0, kept.x1, kept.y1};
            copied = device_->StretchRect(from, &src, drawing.level, &dst, D3DTEXF_POINT) == D3D_OK;
            HostD3DSubmit();
        }
    }
    from->Release();
    if (!copied)
        return false;
    current_ = to;
    ++shifts_;
    return true;
}

void TerrainCache::DrawQuad()
{
    // The texture's pixels replace the back buffer's over the viewport, as
    // the tiles drawn there would be cut to it.
    IDirect3DDevice9* d = device_;
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* target = nullptr;
    if (textures_[current_]->GetSurfaceLevel(0, &level) != D3D_OK || !level)
        return;
    if (d->GetRenderTarget(0, &target) == D3D_OK && target) {
        D3DVIEWPORT9 vp{};
        d->GetViewport(&vp);
        const RECT r{LONG(std::min<DWORD>(vp.X, width_)), LONG(std::min<DWORD>(vp.Y, height_)),
                     LONG(std::min<uint64_t>(uint64_t(vp.X) + vp.Width, width_)),
                     LONG(std::min<uint64_t>(uint64_t(vp.Y) + vp.Height, height_))};
        d->StretchRect(level, &r, target, &r, D3DTEXF_POINT);
        target->Release();
    }
    level->Release();
}

} // namespace ov::tactics
