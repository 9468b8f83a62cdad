// The terrain layers of the map pass (ground, links, roads), drawn once into
// a texture the size of the back buffer and from then on copied to the back
// buffer (a copy of memory, where drawing shades every pixel), until the
// tiles, their shading, the view or the frame's clear colour change. Under a software renderer the layers' many small,
// overlapping and blended tiles are most of a frame's pixel work.
//
// The picture stays the same to the bit: the texture starts from the colour
// the back buffer was cleared to, and the tiles are drawn into it by the same
// draws in the same order, so each of its pixels holds what the back buffer
// would hold after them (alpha included); the copy then replaces the back
// buffer's pixels with it. That holds only while nothing else was drawn into
// the back buffer since its clear, so the cache is used only then; otherwise,
// and on a device without OpenGL (the recording device of the tests), the
// caller draws the tiles itself.
#pragma once

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DTexture9;

namespace ov::app {
class GDraw;
struct DrawPacket;
}

namespace ov::tactics {

class TerrainCache
{
public:
    TerrainCache() = default;
    ~TerrainCache();
    TerrainCache(const TerrainCache&) = delete;
    TerrainCache& operator=(const TerrainCache&) = delete;

    // Draws the chains, in order, through the cache: fills the texture when
    // what it holds differs (generation: bumped by the owner whenever the
    // tiles' pictures may have changed). False when the cache cannot be used
    // for this frame: the caller then draws the chains itself (they are still
    // linked then; a fill draws them, which unlinks them).
    bool Draw(ov::app::GDraw& draw, ov::app::DrawPacket* const* chains, int count, uint64_t generation);
    // Lets the texture go (the device may be going).
    void Release();

    // Fills since the start (tests and benchmarks).
    int Fills() const { return fills_; }
    // Frames drawn from the cache, fills included.
    int Uses() const { return uses_; }

private:
    bool Fill(ov::app::GDraw& draw, ov::app::DrawPacket* const* chains, int count, uint32_t clearColour);
    void DrawQuad();

    IDirect3DDevice9* device_ = nullptr; // the device the texture was made on, and its number
    uint64_t serial_ = 0;
    IDirect3DTexture9* texture_ = nullptr;
    unsigned width_ = 0, height_ = 0;
    uint64_t key_ = 0;
    bool valid_ = false;
    int fills_ = 0, uses_ = 0;
};

// Whether the map pass caches its terrain layers (on unless turned off;
// tests and benchmarks compare both).
void SetTerrainCacheEnabled(bool on);
bool TerrainCacheEnabled();

}  // namespace ov::tactics
