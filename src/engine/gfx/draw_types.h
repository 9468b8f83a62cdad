// Small records exchanged with the draw device.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/cv_rect.h"
#include "engine/core/packed_color.h"

namespace ov::gfx {

class CDrawSurface;

static_assert(sizeof(ov::core::PackedColor) == 4, "PackedColor is four bytes");

// The four bytes of a packed colour in memory order (red, green, blue, alpha).
inline void DrawColorBytes(const ov::core::PackedColor& c, uint8_t out[4])
{
    std::memcpy(out, &c, 4);
}
inline ov::core::PackedColor DrawColorFromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    ov::core::PackedColor c;
    uint8_t bytes[4] = {r, g, b, a};
    std::memcpy(&c, bytes, 4);
    return c;
}
// Direct3D colour word: alpha << 24 | red << 16 | green << 8 | blue.
inline uint32_t DrawColorD3D(const ov::core::PackedColor& c)
{
    uint8_t v[4];
    DrawColorBytes(c, v);
    return (uint32_t(v[3]) << 24) | (uint32_t(v[0]) << 16) | (uint32_t(v[1]) << 8) | v[2];
}

// Render-target description: eleven 32-bit words.
struct DrawTargetDesc
{
    int32_t reserved[4] = {};
    int32_t width = 0;
    int32_t height = 0;
    int32_t formatOrder = 1; // 3 = 16-bit formats first
    int32_t depth = 0;       // non-zero: with a depth buffer
    int32_t reserved2[3] = {};
};
static_assert(sizeof(DrawTargetDesc) == 44, "eleven words");

// Vertex of DrawStrip2D.
struct Strip2DVertex
{
    int16_t x, y, z;
    float u, v;
    ov::core::PackedColor color;
};

// 2D transform: (x, y) -> (x*a + y*c + tx, x*b + y*d + ty).
struct DrawTransform2D
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct DrawVec4
{
    float x = 0, y = 0, z = 0, w = 0;
};

// What a queued mesh hands the device beyond its colour and textures: the
// battle view's directional shading (the main light's direction and the
// ambient share of its colour) and its water surface (two scrolled normal
// maps lit from the eye; fog over the given length).
struct MeshDrawExtras
{
    bool shade = false;
    float lightDir[3] = {0, -1, 0};
    float ambient[3] = {1, 1, 1}; // ambient / diffuse of the main light, per channel
    bool water = false;
    float eye[3] = {0, 0, 0};
    float scroll[4] = {0, 0, 0, 0}; // offsets of the first (x, y) and the second (z, w) map
    float fogLength = 0.0f;         // 0: no fog
    float deep[3] = {0, 0, 0};      // the colour of deep water
    // The light-view pass: depth only, into the shadow target.
    bool depth = false;
    // The shadow of the light-view pass: the depth map (a render target),
    // world to its texture space and depth (row vectors), the depth bias.
    bool shadow = false;
    CDrawSurface* shadowMap = nullptr;
    float shadowMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float shadowBias = 0.0f;
    float shadowSlope = 0.0f; // one texel of the map in depth units
};

}  // namespace ov::gfx
