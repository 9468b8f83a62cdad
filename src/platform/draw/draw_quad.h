// Render targets, the stored viewport and single quads: the console draw
// calls through which screens that compose their own pictures (the story's
// two pages) draw on the draw device. Main thread only.
#pragma once

#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::platform {

// A render target of width x height (the story pages use 1920 x 1080); null
// without a device.
ov::gfx::CDrawSurface* p_render_target_create(int width, int height);
// Releases the target when flag is set (the caller keeps it otherwise).
void p_render_target_release(ov::gfx::CDrawSurface* target, int flag);
// Draws into the target from now on (null: the back buffer again), with the
// viewport over the whole of it.
void p_render_target_bind(ov::gfx::CDrawSurface* target);
// Clears the bound target to an A8R8G8B8 colour, alpha included (a page
// target starts transparent).
void p_render_target_clear(uint32_t colour);

// Stores the viewport and scissor of the following draws.
void p_draw_set_viewport(int x, int y, int width, int height);
// The stored viewport: x, y, width, height.
void p_draw_get_viewport(int out[4]);

// The texel rectangle of the current texture that the next p_draw_quad shows;
// each quad uses it once and goes back to the whole texture.
void p_draw_set_source(float x, float y, float width, float height);

// p_draw_quad flags.
constexpr int DRAW_QUAD_TEXTURED = 1; // with the texture of p_draw_set_texture
constexpr int DRAW_QUAD_OPAQUE = 2;   // no blending (a page copied whole)

// Draws one quad at (x, y) of width x height in screen pixels, in colour
// (A8R8G8B8; it tints a texture). Coordinates are scaled by 1.5 for scale
// type 4, or for type -1 while the stored viewport is not 1920 x 1080.
void p_draw_quad(float x, float y, float z, float width, float height, int flags, uint32_t colour,
                 int scaleType);

}  // namespace ov::platform
