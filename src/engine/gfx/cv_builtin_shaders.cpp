// The two built-in effect texts of the 3D side's shader manager, in the draw
// device's effect dialect (GLSL bodies). "sys_font" samples one texture with
// linear filtering and clamped addressing and passes positions through
// untransformed; "sys_default" transforms by mWVP and has a point-filtered
// pass and a linear-filtered pass over one texture, times the vertex colour.
#include "engine/gfx/cv_shader_mgr.h"

namespace ov::gfx {

const char* const kEffectSysFont =
    "@technique TShader\n@param texture Tex\n@param float4 colDiffuse\n"
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 "
    "a_col;\n"
    "out vec2 v_uv; out vec4 v_col;\n"
    "void main() { gl_Position = d3dClip(vec4(a_pos, 1.0)); v_uv = a_uv; v_col = a_col; }\n"
    "@fragment\n"
    "in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"
    "void main() {\n"
    "  vec4 c = texture(Tex, clamp(v_uv, vec2(0.0), vec2(1.0))) * v_col;\n"
    "  if (!d3dAlphaPass(c.a)) discard;\n"
    "  o_col = c; }\n";

#define CV_DEFAULT_VERTEX                                                                                    \
    "@vertex\n"                                                                                              \
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 " \
    "a_col;\n"                                                                                               \
    "out vec2 v_uv; out vec4 v_col;\n"                                                                       \
    "void main() { gl_Position = d3dClip(mWVP * vec4(a_pos, 1.0)); v_uv = a_uv; v_col = a_col; }\n"

const char* const kEffectSysDefault = "@technique TShader\n@param float4x4 mWVP\n@param texture Tex\n"
                                      // Pass 0: point filtering (the nearest texel, wrapped).
                                      "@pass\n" CV_DEFAULT_VERTEX "@fragment\n"
                                      "in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"
                                      "void main() {\n"
                                      "  ivec2 size = textureSize(Tex, 0);\n"
                                      "  ivec2 t = ivec2(floor(fract(v_uv) * vec2(size)));\n"
                                      "  vec4 c = texelFetch(Tex, clamp(t, ivec2(0), size - 1), 0) * v_col;\n"
                                      "  if (!d3dAlphaPass(c.a)) discard;\n"
                                      "  o_col = c; }\n"
                                      // Pass 1: linear filtering.
                                      "@pass\n" CV_DEFAULT_VERTEX "@fragment\n"
                                      "in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"
                                      "void main() {\n"
                                      "  vec4 c = texture(Tex, v_uv) * v_col;\n"
                                      "  if (!d3dAlphaPass(c.a)) discard;\n"
                                      "  o_col = c; }\n";

}  // namespace ov::gfx
