#include "tactics/terrain_cache.h"

#include "app/gdraw.h"
#include "app/gimage.h"
#include "engine/gfx/draw_device.h"
#include "host/d3d9/d3d9.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace ov::app;
using namespace ov::host;

namespace ov::tactics {

namespace {

std::atomic<bool> g_enabled{true};

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

uint64_t Pack16(int a, int b, int c, int d)
{
    return uint64_t(uint16_t(a)) | uint64_t(uint16_t(b)) << 16 | uint64_t(uint16_t(c)) << 32 |
           uint64_t(uint16_t(d)) << 48;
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
    if (texture_)
        texture_->Release();
    texture_ = nullptr;
    device_ = nullptr;
    serial_ = 0;
    valid_ = false;
}

bool TerrainCache::Draw(GDraw& draw, DrawPacket* const* chains, int count, uint64_t generation)
{
    if (!g_enabled || HostD3DGetBackend() != HostD3DBackend::OpenGL)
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
    if (!texture_ || d != device_ || serial != serial_ || desc.Width != width_ || desc.Height != height_) {
        Release();
        if (d->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                             &texture_, nullptr) != D3D_OK ||
            !texture_) {
            texture_ = nullptr;
            return false;
        }
        device_ = d;
        serial_ = serial;
        width_ = desc.Width;
        height_ = desc.Height;
    }
    // Everything the tiles' pixels depend on: the view, the clear colour and
    // every packet as it will be drawn.
    int ox = 0, oy = 0;
    draw.GetPairValue(&ox, &oy);
    const float scale = draw.GetScale();
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    uint64_t key = Mix(0x7E77A1Cull, generation);
    key = Mix(key, uint64_t(clear) << 32 | scaleBits);
    key = Mix(key, uint64_t(uint32_t(ox)) << 32 | uint32_t(oy));
    for (int c = 0; c < count; ++c) {
        key = Mix(key, 0xC4A1Bull + uint64_t(c));
        for (const DrawPacket* p = chains[c]; p; p = p->next) {
            key = Mix(key, Pack16(p->x, p->y, p->width, p->height));
            key = Mix(key, Pack16(p->srcX, p->srcY, p->srcWidth, p->srcHeight));
            key = Mix(key, uint64_t(p->colour) << 32 | p->flags);
            key = Mix(key, reinterpret_cast<uintptr_t>(p->image ? p->image->GetTexture() : nullptr));
        }
    }
    if (!valid_ || key != key_) {
        valid_ = false;
        if (!Fill(draw, chains, count, clear))
            return false;
        key_ = key;
        valid_ = true;
        ++fills_;
    }
    DrawQuad();
    ++uses_;
    return true;
}

bool TerrainCache::Fill(GDraw& draw, DrawPacket* const* chains, int count, uint32_t clearColour)
{
    IDirect3DDevice9* d = device_;
    IDirect3DSurface9* level = nullptr;
    if (texture_->GetSurfaceLevel(0, &level) != D3D_OK || !level)
        return false;
    IDirect3DSurface9* target = nullptr;
    if (d->GetRenderTarget(0, &target) != D3D_OK || !target) {
        level->Release();
        return false;
    }
    IDirect3DSurface9* depth = nullptr;
    if (d->GetDepthStencilSurface(&depth) != D3D_OK)
        depth = nullptr;
    D3DVIEWPORT9 viewport{};
    d->GetViewport(&viewport);
    // The texture starts as the back buffer stands (its clear), and takes the
    // same draws.
    d->SetRenderTarget(0, level);
    d->SetDepthStencilSurface(nullptr);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, clearColour, 1.0f, 0);
    for (int c = 0; c < count; ++c) {
        DrawPacket* head = chains[c];
        if (head)
            draw.DrawPackets(&head); // ends with a flush: the last batch has reached the device
    }
    d->SetRenderTarget(0, target);
    d->SetDepthStencilSurface(depth);
    d->SetViewport(&viewport);
    target->Release();
    if (depth)
        depth->Release();
    level->Release();
    return true;
}

void TerrainCache::DrawQuad()
{
    // The texture's pixels replace the back buffer's over the viewport, as
    // the tiles drawn there would be cut to it.
    IDirect3DDevice9* d = device_;
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* target = nullptr;
    if (texture_->GetSurfaceLevel(0, &level) != D3D_OK || !level)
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

}  // namespace ov::tactics
