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
//
// A scrolled view is filled from the last picture when the scroll moves the
// tiles by whole pixels on the back buffer at a scale of few binary digits
// (zoom 100, 50, 75, 25): the last picture's pixels that stay in view are
// copied to their new place in the second texture, whose other pixels take
// the draws of only the tiles that reach them, drawn before the copy. A
// pixel's value comes from the tiles drawn over it, in order; a tile whose
// corners all move by the same whole pixels covers the same pixels, moved,
// with the same texels, so the copy holds what drawing would (the tests
// compare the two after scrolls). The copied part keeps away from every
// change: a tile in one frame only (the edges of the drawn part), shaded
// otherwise (fog) or not moved exactly.
#pragma once

#include <cstdint>
#include <vector>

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

    // Draws the chains (at most three), in order, through the cache: fills the texture when
    // what it holds differs (generation: bumped by the owner whenever the
    // tiles' pictures may have changed). False when the cache cannot be used
    // for this frame: the caller then draws the chains itself (they are still
    // linked then; a fill draws them, which unlinks them).
    bool Draw(ov::app::GDraw& draw, ov::app::DrawPacket* const* chains, int count, uint64_t generation);
    // Lets the texture go (the device may be going).
    void Release();

    // Whole fills since the start (tests and benchmarks).
    int Fills() const { return fills_; }
    // Fills from the last picture, moved (a scroll by whole pixels).
    int Shifts() const { return shifts_; }
    // Frames drawn from the cache, fills included.
    int Uses() const { return uses_; }

private:
    // A tile as the cache compares it: its packet but for the links, and its chain.
    struct Tile
    {
        int16_t x, y, width, height, srcX, srcY, srcWidth, srcHeight, depth;
        uint32_t colour;
        uint32_t flagsAndChain;
        const void* texture;
        bool operator==(const Tile&) const = default;
    };
    // What every tile's pixels depend on besides the tiles and the scroll.
    struct Frame
    {
        uint64_t generation;
        uint32_t clear, scaleBits;
        unsigned vpX, vpY, vpWidth, vpHeight;
        bool operator==(const Frame&) const = default;
    };
    struct Box
    {
        int x0, y0, x1, y1;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };
    // A tile's corners on the back buffer, as the draw places them.
    struct Place
    {
        float x0, y0, x1, y1;
        bool Reaches(const Box& b) const;
    };

    static constexpr int CHAINS_MAX = 3;
    // This frame's packets linked again into their chains (all of them, or
    // those marked in only; the others unlinked).
    void Link(ov::app::DrawPacket** heads, const std::vector<bool>* only) const;
    bool Fill(ov::app::GDraw& draw, uint32_t clearColour);
    bool Shift(ov::app::GDraw& draw, uint32_t clearColour, int ox, int oy, float scale);
    void DrawQuad();

    IDirect3DDevice9* device_ = nullptr; // the device the textures were made on, and its number
    uint64_t serial_ = 0;
    IDirect3DTexture9* textures_[2] = {}; // the picture's and the next fill's
    int current_ = 0;
    unsigned width_ = 0, height_ = 0;
    bool valid_ = false;
    Frame frame_{};                             // the picture's
    int originX_ = 0, originY_ = 0;             // the picture's scroll
    std::vector<Tile> tiles_, next_;            // the picture's tiles, this frame's
    std::vector<Place> places_, nextPlaces_;    // where they are drawn
    std::vector<ov::app::DrawPacket*> packets_; // this frame's packets, in the order of next_
    int fills_ = 0, shifts_ = 0, uses_ = 0;
};

// Whether the map pass caches its terrain layers (on unless turned off;
// tests and benchmarks compare both).
void SetTerrainCacheEnabled(bool on);
bool TerrainCacheEnabled();

}  // namespace ov::tactics
