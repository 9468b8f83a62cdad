/*
 * Accepts the fixed-function calls and drops their arguments, so no state builds up between them
 * and p_gl_gen_textures leaves its array unwritten. p_set_ortho_projection still issues its calls
 * in the order a real pipeline needs.
 */
#include "platform/p_gl_calls.h"

namespace ov::platform {

void p_gl_enable(UINT) {}
void p_gl_disable(UINT) {}
void p_gl_enable_client_state(UINT) {}
void p_gl_disable_client_state(UINT) {}
void p_gl_vertex_pointer(int, UINT, int, const void*) {}
void p_gl_tex_coord_pointer(int, UINT, int, const void*) {}
void p_gl_draw_arrays(UINT, int, int) {}
void p_gl_blend_func(UINT, UINT) {}
void p_gl_bind_texture(UINT, UINT) {}
void p_gl_gen_textures(int, UINT*) {}
void p_gl_tex_parameterf(UINT, UINT, float) {}
void p_gl_clear(UINT) {}
void p_gl_clear_color(float, float, float, float) {}
void p_gl_viewport(int, int, int, int) {}
void p_gl_scissor(int, int, int, int) {}
void p_gl_matrix_mode(UINT) {}
void p_gl_load_identity() {}
void p_gl_push_matrix() {}
void p_gl_pop_matrix() {}
void p_gl_ortho(float, float, float, float, float, float) {}
void p_gl_depth_mask(int) {}
void p_gl_depth_func(UINT) {}
void p_gl_hint(UINT, UINT) {}
void p_gl_line_width(float) {}
UINT p_gl_get_error()
{
    return 0;
}

void p_set_ortho_projection()
{
    p_gl_clear(0x4500);
    p_gl_matrix_mode(0x1701);
    // The projection call multiplies the current matrix, so the identity has to be loaded first or
    // frames would accumulate.
    p_gl_load_identity();
    // Bottom is 1080 and top 0, so y grows downwards from the top left corner.
    p_gl_ortho(0.f, 1920.f, 1080.f, 0.f, -10000.f, 10000.f);
    p_gl_matrix_mode(0x1700);
    p_gl_load_identity();
}

}  // namespace ov::platform
