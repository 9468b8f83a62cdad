// What the UI needs of the draw device: texture loading and release, the 2D
// draws (sprite, quad, stencil rectangle, line) and the stencil switch. The
// operations carry the draw device's own names and arguments; the program
// installs an adapter over the real device, tests a recording stand-in.
// Textures stay opaque here: the UI asks the device for their sizes.
#pragma once

#include <cstdint>

#include "engine/ui/ui_math.h"

namespace ov::gfx { class CDrawSurface; }

namespace ov::ui {

// Packed colour: red in byte 0, green in byte 1, blue in byte 2, alpha in byte 3.
constexpr uint32_t UIPackColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 255u) | ((g & 255u) << 8) | ((b & 255u) << 16) | ((a & 255u) << 24);
}

// Stencil comparisons of SetStencil.
constexpr int UI_STENCIL_EQUAL = 514;
constexpr int UI_STENCIL_ALWAYS = 519;

class UIDrawDevice
{
public:
    virtual ~UIDrawDevice() = default;

    // Loads (or shares) the texture of a data file; *out is null when it is missing.
    virtual int LoadTexture(const char* path, ov::gfx::CDrawSurface** out, int a, int b, int keepName) = 0;
    virtual int ReleaseTexture(ov::gfx::CDrawSurface* surface) = 0;
    virtual void AddRef(ov::gfx::CDrawSurface* surface) = 0;
    virtual void DropRef(ov::gfx::CDrawSurface* surface) = 0;
    // Texture size (what the image was padded to) and the image size inside it.
    virtual float GetTextureWidth(ov::gfx::CDrawSurface* surface) = 0;
    virtual float GetTextureHeight(ov::gfx::CDrawSurface* surface) = 0;
    virtual float GetImageWidth(ov::gfx::CDrawSurface* surface) = 0;
    virtual float GetImageHeight(ov::gfx::CDrawSurface* surface) = 0;

    virtual int DrawSprite(ov::gfx::CDrawSurface* texture, const UIMatrix& m, uint32_t colour, bool blend,
                           bool second) = 0;
    // Texture rectangle in 0..1 texture coordinates; position rectangle in
    // pixels, transformed by the matrix.
    virtual int DrawQuad(ov::gfx::CDrawSurface* texture, float tl, float tt, float tr, float tb, float pl, float pt,
                         float pr, float pb, const UIMatrix& m, uint32_t colour, bool blend, bool second) = 0;
    virtual int DrawSpriteRect(ov::gfx::CDrawSurface* texture, float rx, float ry, float rw, float rh, float x,
                               float y, float sx, float sy, uint32_t colour, bool blend, bool second) = 0;
    virtual int DrawLine(float x0, float y0, float x1, float y1, uint32_t colour, int width) = 0;
    virtual int SetStencil(int comparison, int reference, bool write) = 0;
};

// The device the UI draws through: the one installed, else the program's draw
// device (when the graphics library provides one), else null, which draws and
// loads nothing.
UIDrawDevice* GetUIDrawDevice();
void SetUIDrawDevice(UIDrawDevice* device);

}  // namespace ov::ui
