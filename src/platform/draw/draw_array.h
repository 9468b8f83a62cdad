// The console draw-array emulation: draw calls of the console graphics
// library whose callers were ported unchanged. Console vertex layouts are
// converted to floats, console coordinates adapted by a layout mode onto the
// 1920x1080 screen, and every recognised quad is drawn through
// CDrawDevice::DrawTexturedStrip. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::platform {

void p_psp_draw_array(int kind, uint32_t format, int count, int unused, const void* vertices, int layout,
                      int adapt);
void p_psp_draw_array_ex(int kind, uint32_t format, int count, int unused, const void* vertices, int layout);
// Where a corner (x, y) of a quad drawn by p_psp_draw_array_ex in this
// layout lands on the 1920x1080 back buffer, in pixels: the same arithmetic,
// step for step.
void p_draw_array_ex_place(int layout, float& x, float& y);
void p_psp_draw_array_n(int kind, uint32_t format, int count, int repeat, int unused, const void* vertices);
void p_draw_sprite(float x, float y, float z, float u, float v, int flip, int turns, int layout);
void p_draw_set_texture(ov::gfx::CDrawSurface* texture, int mode);
ov::gfx::CDrawSurface* p_draw_get_texture();
void p_draw_set_color(uint32_t color);
void p_draw_set_sprite_size(int partW, int partH, int spriteW, int spriteH);
void* p_draw_get_work_buffer(size_t bytes);
void p_draw_set_option(int, int);
void p_debug_print(int x, int y, uint32_t color, const char* text, float scale);

// The 24-byte vertex of format 0x80019F: f u, f v, rgba, f x, f y, f z.
struct PspVertexUVCXYZ
{
    float u, v;
    uint8_t rgba[4];
    float x, y, z;
};
static_assert(sizeof(PspVertexUVCXYZ) == 24, "0x80019F vertex is 24 bytes");

void p_build_quad(PspVertexUVCXYZ* out, float x, float y, float z, float w, float h, uint8_t r, uint8_t g,
                  uint8_t b, uint8_t a, float u, float v, float uw, float vh);
void p_build_quad_axes(PspVertexUVCXYZ* out, float x, float y, float z, float w, float h, uint8_t r,
                       uint8_t g, uint8_t b, uint8_t a, float u, float v, float uw, float vh, const float* m);

}  // namespace ov::platform
