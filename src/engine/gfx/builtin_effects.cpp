// The three built-in effects, in our effect dialect (GLSL bodies). Each has the
// technique "TShader" of three passes; "sys_rend_default" has a fourth, the
// water surface, and a fifth, the light view's depth. The mesh queue draws
// with passes 0, 3 and 4 of "sys_rend_default"; the others are built all the
// same.
#include "engine/gfx/vx_shader.h"

namespace ov::gfx {

#define VX_COMMON_PARAMS                                                                                     \
    "@param float4x4 mWVP\n@param texture Tex\n@param texture Tex2\n@param float4 colDiffuse\n"              \
    "@param float4 light1_pos\n@param float4 light2_pos\n@param float4 light3_pos\n"                         \
    "@param float4 light1_col\n@param float4 light2_col\n@param float4 light3_col\n@param float bound\n"     \
    "@param float4 color\n@param float4 color_under\n@param float4 color_param\n@param float4 shadow_col\n"  \
    "@param float4 rim_col\n@param float4 eye_vec\n@param float4 tex_offset\n"

// Lighting of pass 1, shared by both mesh effects: wp and n are the world
// position and normal.
#define VX_LIT_VERTEX                                                                                        \
    "out vec3 v_n; out vec3 v_l1; out vec3 v_int; out vec2 v_uv; out vec4 v_col;\n"                          \
    "float lightI(vec4 lp, vec3 wp, vec3 n) {\n"                                                             \
    "  vec3 L = lp.xyz - wp; float d = clamp(dot(normalize(L), n), 0.0, 1.0);\n"                             \
    "  float f = clamp(1.0 - length(L) / lp.w, 0.0, 1.0); return f * f * d; }\n"
#define VX_LIT_FRAGMENT                                                                                      \
    "in vec3 v_n; in vec3 v_l1; in vec3 v_int; in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"               \
    "void main() {\n"                                                                                        \
    "  vec3 n = normalize(v_n);\n"                                                                           \
    "  vec4 ramp = texture(Tex2, vec2(0.5 - dot(n, normalize(v_l1)) * 0.49, 0.0));\n"                        \
    "  vec4 c = texture(Tex, v_uv) * v_col;\n"                                                               \
    "  c.rgb = mix(c.rgb, shadow_col.rgb, ramp.r * shadow_col.w);\n"                                         \
    "  c.rgb += ramp.b * shadow_col.w;\n"                                                                    \
    "  c.rgb += light1_col.rgb * v_int.x + light2_col.rgb * v_int.y + light3_col.rgb * v_int.z;\n"           \
    "  c.rgb += rim_col.rgb * pow(1.0 - abs(dot(n, eye_vec.xyz)), 3.0);\n"                                   \
    "  if (!d3dAlphaPass(c.a)) discard;\n"                                                                   \
    "  o_col = c; }\n"
// The share (0..1) of a point in the shadow of the light-view pass: sh is
// the point in the depth map's texture space and depth, bias the depth
// allowance; a point deeper from the light than the map (Tex3, packed by
// pass 4) holds there is in shadow. Four texels are averaged.
#define VX_SHADOW_FETCH                                                                                      \
    "float shadowed(vec4 sh, float bias) {\n"                                                                \
    "  if (shadow_param.y < 0.5 || sh.w <= 0.0) return 0.0;\n"                                               \
    "  vec3 s = sh.xyz / sh.w;\n"                                                                            \
    "  if (s.x < 0.0 || s.x >= 1.0 || s.y < 0.0 || s.y >= 1.0 || s.z > 1.0) return 0.0;\n"                   \
    "  ivec2 size = textureSize(Tex3, 0); ivec2 t = ivec2(floor(s.xy * vec2(size) - 0.5));\n"                \
    "  float n = 0.0;\n"                                                                                     \
    "  for (int k = 0; k < 4; ++k) {\n"                                                                      \
    "    ivec2 q = clamp(t + ivec2(k & 1, k >> 1), ivec2(0), size - 1);\n"                                   \
    "    float d = dot(texelFetch(Tex3, q, 0).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));\n"                \
    "    n += s.z - bias > d ? 0.25 : 0.0; }\n"                                                              \
    "  return n; }\n"
#define VX_FLAT_FRAGMENT                                                                                     \
    "in vec4 v_col; out vec4 o_col;\n"                                                                       \
    "void main() { if (!d3dAlphaPass(v_col.a)) discard; o_col = v_col; }\n"

const char* const kEffectSysRendDefault =
    "@technique TShader\n" VX_COMMON_PARAMS "@param float4x4 mWorld\n@param float4 fog_param\n"
    "@param float4 fog_color\n@param float4 light_dir\n@param float4 ambient_col\n@param float4 eye_pos\n"
    "@param texture Tex3\n@param float4x4 mShadow\n@param float4 shadow_param\n"
    // Pass 0: plain, with distance or height fog (fog_color.w 1 distance, 0
    // or -1 height, 2 none); with light_dir.w 1, shaded by the main light:
    // ambient_col is the share of the light's colour a face turned away keeps.
    // With shadow_param.y 1, a point that lies deeper from the light than the
    // depth map (Tex3, packed by pass 4) holds there (less the bias
    // shadow_param.x, and shadow_param.z, one texel's depth, for each unit of
    // the face's slope to the light) is in shadow and keeps the ambient share
    // too; mShadow takes the world to the map's texture space and depth. Four
    // texels are averaged for a softer edge.
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 1) in vec3 a_nrm;\n"
    "layout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 a_col;\n"
    "out vec2 v_uv; out vec4 v_col; out float v_fog; out vec3 v_lit; out vec4 v_sh; out float v_bias;\n"
    "void main() {\n"
    "  vec4 c = mWVP * vec4(a_pos, 1.0);\n"
    "  v_sh = shadow_param.y > 0.5 ? mShadow * (mWorld * vec4(a_pos, 1.0)) : vec4(0.0);\n"
    "  v_bias = shadow_param.x;\n"
    "  if (fog_color.w > 1.5)\n"
    "    v_fog = 1.0;\n"
    "  else if (fog_color.w > 0.5)\n"
    "    v_fog = clamp((fog_param.y - c.w) / (fog_param.y - fog_param.x), 0.0, 1.0);\n"
    "  else\n"
    "    v_fog = clamp(abs(a_pos.y) / 4000.0, 0.0, 1.0);\n"
    "  v_lit = vec3(1.0);\n"
    "  if (light_dir.w > 0.5) {\n"
    "    vec3 nw = (mWorld * vec4(a_nrm, 0.0)).xyz; float l = length(nw);\n"
    "    float d = l > 0.0 ? clamp(dot(nw / l, -light_dir.xyz), 0.0, 1.0) : 1.0;\n"
    "    v_lit = mix(ambient_col.rgb, vec3(1.0), d);\n"
    "    v_bias += shadow_param.z * min(sqrt(1.0 - d * d) / max(d, 0.1), 10.0); }\n"
    "  gl_Position = d3dClip(c); v_uv = a_uv; v_col = colDiffuse * a_col; }\n"
    "@fragment\n"
    "in vec2 v_uv; in vec4 v_col; in float v_fog; in vec3 v_lit; in vec4 v_sh; in float v_bias;\n"
    "out vec4 o_col;\n" VX_SHADOW_FETCH
    "void main() {\n"
    "  vec4 c = texture(Tex, v_uv) * v_col;\n"
    "  c.rgb *= mix(v_lit, min(v_lit, ambient_col.rgb), shadowed(v_sh, v_bias));\n"
    "  c.rgb = mix(fog_color.rgb, c.rgb, v_fog);\n"
    "  if (!d3dAlphaPass(c.a)) discard;\n"
    "  o_col = c; }\n"
    // Pass 1: lit.
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 1) in vec3 a_nrm;\n"
    "layout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 a_col;\n" VX_LIT_VERTEX
    "void main() {\n"
    "  vec4 p = vec4(a_pos, 1.0); gl_Position = d3dClip(mWVP * p);\n"
    "  vec3 wp = (mWorld * p).xyz; vec3 n = (mWorld * vec4(a_nrm, 0.0)).xyz;\n"
    "  v_int = vec3(lightI(light1_pos, wp, n), lightI(light2_pos, wp, n), lightI(light3_pos, wp, n));\n"
    "  v_n = n; v_l1 = light1_pos.xyz - wp; v_uv = a_uv + tex_offset.xy; v_col = colDiffuse * a_col; }\n"
    "@fragment\n" VX_LIT_FRAGMENT
    // Pass 2: outline.
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 1) in vec3 a_nrm;\nout vec4 v_col;\n"
    "void main() {\n"
    "  vec4 p = vec4(a_pos, 1.0); vec4 c = mWVP * p;\n"
    "  c += normalize(mWVP * vec4(a_nrm, 0.0)) * bound;\n"
    "  float d = clamp(((mWorld * p).y - color_param.x) / color_param.y, 0.0, 1.0);\n"
    "  gl_Position = d3dClip(c); v_col = mix(color_under, color, d); }\n"
    "@fragment\n" VX_FLAT_FRAGMENT
    // Pass 3: a water surface. Two normal maps (Tex, Tex2; up in blue)
    // scrolled by tex_offset.xy and .zw give the surface's normal; the view
    // ray against the light's direction bent by it blends from the fog colour
    // at 0.7 (grazing) to the deep colour color_under, and shows the fog
    // colour where it lines up; the shadow of the light-view pass halves the
    // colour (shadow_param as in pass 0, without the slope allowance); fog
    // grows with the square of the distance from the eye (eye_pos.w the fog
    // length, 0 none).
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 2) in vec2 a_uv;\n"
    "out vec2 v_uv; out vec3 v_wp; out vec4 v_sh;\n"
    "void main() {\n"
    "  vec4 p = vec4(a_pos, 1.0); gl_Position = d3dClip(mWVP * p);\n"
    "  v_sh = shadow_param.y > 0.5 ? mShadow * (mWorld * p) : vec4(0.0);\n"
    "  v_wp = (mWorld * p).xyz; v_uv = a_uv; }\n"
    "@fragment\n"
    "in vec2 v_uv; in vec3 v_wp; in vec4 v_sh; out vec4 o_col;\n" VX_SHADOW_FETCH
    "void main() {\n"
    "  vec3 s = texture(Tex, v_uv + tex_offset.xy).rgb + texture(Tex2, v_uv + tex_offset.zw).rgb;\n"
    "  vec3 n = normalize(vec3(s.x * 0.5 - 0.5, s.z * 0.5 - 0.5, s.y * 0.5 - 0.5));\n"
    "  vec3 l = light_dir.xyz;\n"
    "  vec3 d1 = normalize(v_wp - eye_pos.xyz);\n"
    "  vec3 d2 = normalize(l + n * dot(n, l));\n"
    "  float t = dot(d1, d2);\n"
    "  vec3 c = t > 0.9 ? fog_color.rgb : mix(fog_color.rgb * 0.7, color_under.rgb, clamp(t, 0.0, 1.0));\n"
    "  c *= 1.0 - 0.5 * shadowed(v_sh, shadow_param.x);\n"
    "  if (eye_pos.w > 0.0) {\n"
    "    float r = min(1.0, length(v_wp - eye_pos.xyz) / eye_pos.w);\n"
    "    c = mix(c, fog_color.rgb, r * r); }\n"
    "  o_col = vec4(c, 1.0); }\n"
    // Pass 4: the light view's depth (0..1), packed into the colour's three
    // bytes for the shadow of pass 0.
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nout float v_z;\n"
    "void main() {\n"
    "  vec4 c = mWVP * vec4(a_pos, 1.0); v_z = c.z / c.w; gl_Position = d3dClip(c); }\n"
    "@fragment\n"
    "in float v_z; out vec4 o_col;\n"
    "void main() {\n"
    "  float d = clamp(v_z, 0.0, 0.99999);\n"
    "  vec3 e = fract(d * vec3(1.0, 255.0, 65025.0));\n"
    "  e -= e.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
    "  o_col = vec4(e, 1.0); }\n";

#define VX_SKIN                                                                                              \
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 1) in vec3 a_nrm;\n"                             \
    "layout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 a_col;\n"                              \
    "layout(location = 4) in vec4 a_idx;\nlayout(location = 5) in vec4 a_w;\n"                               \
    "vec4 skin(vec4 v) {\n"                                                                                  \
    "  return (mSkin[int(a_idx.x)] * v) * a_w.x + (mSkin[int(a_idx.y)] * v) * a_w.y; }\n"

const char* const kEffectSysRendDefaultSkin =
    "@technique TShader\n" VX_COMMON_PARAMS "@param float4x4 mSkin 128\n"
    "@pass\n@vertex\n" VX_SKIN "out vec2 v_uv; out vec4 v_col;\n"
    "void main() {\n"
    "  gl_Position = d3dClip(mWVP * skin(vec4(a_pos, 1.0)));\n"
    "  v_uv = a_uv + tex_offset.xy; v_col = colDiffuse * a_col; }\n"
    "@fragment\n"
    "in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"
    "void main() { vec4 c = texture(Tex, v_uv) * v_col; if (!d3dAlphaPass(c.a)) discard; o_col = c; }\n"
    "@pass\n@vertex\n" VX_SKIN VX_LIT_VERTEX "void main() {\n"
    "  vec4 sp = skin(vec4(a_pos, 1.0)); vec3 n = skin(vec4(a_nrm, 0.0)).xyz;\n"
    "  gl_Position = d3dClip(mWVP * sp); vec3 wp = sp.xyz;\n"
    "  v_int = vec3(lightI(light1_pos, wp, n), lightI(light2_pos, wp, n), lightI(light3_pos, wp, n));\n"
    "  v_n = n; v_l1 = light1_pos.xyz - wp; v_uv = a_uv + tex_offset.xy; v_col = colDiffuse * a_col; }\n"
    "@fragment\n" VX_LIT_FRAGMENT "@pass\n@vertex\n" VX_SKIN "out vec4 v_col;\n"
    "void main() {\n"
    "  vec4 sp = skin(vec4(a_pos, 1.0)); vec4 c = mWVP * sp;\n"
    "  c += normalize(mWVP * skin(vec4(a_nrm, 0.0))) * bound;\n"
    "  float d = clamp((sp.y - color_param.x) / color_param.y, 0.0, 1.0);\n"
    "  gl_Position = d3dClip(c); v_col = mix(color_under, color, d); }\n"
    "@fragment\n" VX_FLAT_FRAGMENT;

#define VX_SPRITE_VERTEX                                                                                     \
    "@vertex\n"                                                                                              \
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 2) in vec2 a_uv;\nout vec2 v_uv;\n"              \
    "void main() {\n"                                                                                        \
    "  float h = lcdw / 2.0, v = lcdh / 2.0;\n"                                                              \
    "  float x = ((a_pos.x * sprite_vertex.z + sprite_vertex.x) - h) / h;\n"                                 \
    "  float y = (v - (a_pos.y * sprite_vertex.w + sprite_vertex.y)) / v;\n"                                 \
    "  gl_Position = d3dClip(vec4(x, y, 1.0, 1.0)); v_uv = a_uv * sprite_uv.zw + sprite_uv.xy; }\n"

const char* const kEffectSysRendDefaultSprite =
    "@technique TShader\n@param texture Tex\n@param texture Tex2\n@param float4 colDiffuse\n@param float "
    "lcdw\n"
    "@param float lcdh\n@param float4 sprite_vertex\n@param float4 sprite_uv\n@param float4 bloom_sub\n"
    "@pass\n" VX_SPRITE_VERTEX "@fragment\n"
    "in vec2 v_uv; out vec4 o_col;\n"
    "void main() { o_col = vec4(texture(Tex, v_uv).rgb, 1.0) * colDiffuse; }\n"
    "@pass\n" VX_SPRITE_VERTEX "@fragment\n"
    "in vec2 v_uv; out vec4 o_col;\n"
    "void main() { vec4 c = vec4(texture(Tex, v_uv).rgb, 1.0) * colDiffuse; c.rgb -= bloom_sub.rgb; o_col = "
    "c; }\n"
    "@pass\n" VX_SPRITE_VERTEX "@fragment\n"
    "in vec2 v_uv; out vec4 o_col;\n"
    "void main() {\n"
    "  vec3 s = texture(Tex, v_uv).rgb + texture(Tex, v_uv + vec2(0.01, 0.01)).rgb\n"
    "         + texture(Tex, v_uv + vec2(-0.01, 0.01)).rgb + texture(Tex, v_uv + vec2(0.01, -0.01)).rgb\n"
    "         + texture(Tex, v_uv + vec2(-0.01, -0.01)).rgb;\n"
    "  o_col = vec4(s * 0.2, 1.0) * colDiffuse; }\n";

}  // namespace ov::gfx
