// The console build's graphics-library calls (a fixed-function pipeline): they
// take the library's arguments and enumerants and do nothing, since the draw
// device does the drawing; p_gl_get_error answers 0. The frame's 2D projection
// is set up through them.
#pragma once

#include "host/win32_types.h"

namespace ov::platform {

void p_gl_enable(UINT capability);
void p_gl_disable(UINT capability);
void p_gl_enable_client_state(UINT array);
void p_gl_disable_client_state(UINT array);
void p_gl_vertex_pointer(int size, UINT type, int stride, const void* pointer);
void p_gl_tex_coord_pointer(int size, UINT type, int stride, const void* pointer);
void p_gl_draw_arrays(UINT mode, int first, int count);
void p_gl_blend_func(UINT source, UINT destination);
void p_gl_bind_texture(UINT target, UINT texture);
void p_gl_gen_textures(int count, UINT* textures);
void p_gl_tex_parameterf(UINT target, UINT name, float value);
void p_gl_clear(UINT mask);
void p_gl_clear_color(float red, float green, float blue, float alpha);
void p_gl_viewport(int x, int y, int width, int height);
void p_gl_scissor(int x, int y, int width, int height);
void p_gl_matrix_mode(UINT mode);
void p_gl_load_identity();
void p_gl_push_matrix();
void p_gl_pop_matrix();
void p_gl_ortho(float left, float right, float bottom, float top, float zNear, float zFar);
void p_gl_depth_mask(int flag);
void p_gl_depth_func(UINT function);
void p_gl_hint(UINT target, UINT mode);
void p_gl_line_width(float width);
UINT p_gl_get_error();

// The start of each frame: clears and sets the 1920x1080 orthographic
// projection and an identity model-view.
void p_set_ortho_projection();

}  // namespace ov::platform
