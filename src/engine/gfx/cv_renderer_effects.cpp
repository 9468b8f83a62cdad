// The scene renderer's two built-in effect texts and the field-of-view post
// effect, in the draw device's effect dialect (GLSL bodies). The renderer's
// shader objects keep no program on this platform; the texts are complete
// effects all the same (the tests compile them). Both mesh effects have the
// technique "TShader" with five passes: 0 lit (main light, up to ten point
// lights, shadow-map switch, distance and height fog), 1 lit without point
// lights, 2 unlit textured, 3 flat global colour, 4 black shadow.
#include "engine/gfx/cv_renderer.h"

namespace ov::gfx {

// Parameter declarations shared by both mesh effects; the names must match those used in the GLSL
// bodies. The arrays hold ten entries, the same limit DrawObject puts on point lights. In the lit
// passes fIdx5 is the distance of full fog and fIdx6 the depth below y = 0 of full fog; at 0 or
// less each is off. With fIdx5 at 500, a fragment 250 units from the eye gets fog 0.5, and the
// stronger of the two fogs wins. fIdx2 takes away alpha, and fIdx4 at 1 darkens the light to 0.7.
#define CV_REND_PARAMS                                                                                       \
    "@param float4x4 mWVP\n@param float4x4 mW\n@param float4x4 mWR\n@param texture Tex\n"                    \
    "@param texture Tex2\n@param texture Tex3\n@param float4 vLightDir\n@param float4 vEyePos\n"             \
    "@param float4 vTmp1\n@param float4 vTmp2\n@param float4 vLights 10\n@param float4 colGlobal\n"          \
    "@param float4 colLights 10\n@param float4 colDiffuse\n@param float4 colAmbient\n"                       \
    "@param float fLightNum\n@param float fLightPows 10\n@param float fIdx\n@param float fIdx2\n"            \
    "@param float fIdx4\n@param float fIdx5\n@param float fIdx6\n"

// Vertex inputs common to both vertex stages: position, normal, texture coordinates and colour at
// locations 0 to 3. The skinned stage adds bone indices and weights at 4 and 5, so a new shared
// input must not take those numbers.
#define CV_REND_INPUTS                                                                                       \
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 1) in vec3 a_nrm;\n"                             \
    "layout(location = 2) in vec2 a_uv;\nlayout(location = 3) in vec4 a_col;\n"

// wp world position, n world normal.
#define CV_REND_LIT_FRAGMENT(points)                                                                         \
    "in vec3 v_wp; in vec3 v_n; in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"                              \
    "void main() {\n"                                                                                        \
    "  vec3 n = normalize(v_n);\n"                                                                           \
    "  float d = clamp(dot(n, -normalize(vLightDir.xyz + vec3(0.0, 0.0, 1e-6))), 0.0, 1.0);\n"               \
    "  vec3 lit = colAmbient.rgb + colDiffuse.rgb * d;\n"                                                    \
    "  for (int i = 0; i < " points "; ++i) {\n"                                                             \
    "    if (float(i) >= fLightNum) break;\n"                                                                \
    "    vec3 L = vLights[i].xyz - v_wp; float f = clamp(1.0 - length(L) / max(fLightPows[i], 1e-4), 0.0, "  \
    "1.0);\n"                                                                                                \
    "    lit += colLights[i].rgb * f * f * clamp(dot(normalize(L), n), 0.0, 1.0); }\n"                       \
    "  vec4 c = texture(Tex, v_uv) * v_col * vec4(lit * (1.0 - 0.3 * fIdx4), 1.0);\n"                        \
    "  float fog = fIdx5 > 0.0 ? clamp(length(v_wp - vEyePos.xyz) / fIdx5, 0.0, 1.0) : 0.0;\n"               \
    "  if (fIdx6 > 0.0) fog = max(fog, clamp(-v_wp.y / fIdx6, 0.0, 1.0));\n"                                 \
    "  c.rgb = mix(c.rgb, colGlobal.rgb, fog);\n"                                                            \
    "  c.a *= 1.0 - fIdx2;\n"                                                                                \
    "  if (!d3dAlphaPass(c.a)) discard;\n"                                                                   \
    "  o_col = c; }\n"

// Builds an unlit fragment stage around one colour expression. The argument must be a string
// literal, since it is joined to its neighbours at compile time, and it may use v_uv, v_col and
// the declared parameters. The alpha test applies here as in the lit passes, so a fragment whose
// colour fails it is discarded in the flat and shadow passes too.
#define CV_REND_FLAT_FRAGMENT(expr)                                                                          \
    "in vec2 v_uv; in vec4 v_col; out vec4 o_col;\n"                                                         \
    "void main() { vec4 c = " expr "; if (!d3dAlphaPass(c.a)) discard; o_col = c; }\n"

#define CV_REND_FRAGMENTS                                                                                    \
    "@fragment\n" CV_REND_LIT_FRAGMENT("10") "@pass\n" CV_REND_VERTEX "@fragment\n" CV_REND_LIT_FRAGMENT(    \
        "0") "@pass\n" CV_REND_VERTEX                                                                        \
             "@fragment\n" CV_REND_FLAT_FRAGMENT(                                                            \
                 "texture(Tex, v_uv) * v_col") "@pass\n" CV_REND_VERTEX                                      \
                                               "@fragment\n" CV_REND_FLAT_FRAGMENT(                          \
                                                   "colGlobal / 255.0") "@pass\n" CV_REND_VERTEX             \
                                                                        "@fragment\n" CV_REND_FLAT_FRAGMENT( \
                                                                            "vec4(0.0, 0.0, 0.0, v_col.a)")

// Vertex stage for unskinned meshes: mWVP takes the object-space position straight to clip space,
// while mW and mWR supply the world position and normal for lighting and fog. The normal is
// multiplied with w = 0, so a translation in the matrix has no effect on it. vTmp1 shifts the
// texture coordinates, which lets a texture scroll without touching the vertices.
#define CV_REND_VERTEX                                                                                       \
    "@vertex\n" CV_REND_INPUTS "out vec3 v_wp; out vec3 v_n; out vec2 v_uv; out vec4 v_col;\n"               \
    "void main() {\n"                                                                                        \
    "  gl_Position = d3dClip(mWVP * vec4(a_pos, 1.0));\n"                                                    \
    "  v_wp = (mW * vec4(a_pos, 1.0)).xyz; v_n = (mWR * vec4(a_nrm, 0.0)).xyz;\n"                            \
    "  v_uv = a_uv + vTmp1.xy; v_col = a_col; }\n"

// All pieces are adjacent literals, so the effect is one constant string with nothing assembled at
// run time. The macros take the definition of CV_REND_VERTEX in force at this point, which is why
// it may be undefined and replaced only after this text.
const char* const kCVEffectRendDefault =
    "@technique TShader\n" CV_REND_PARAMS "@pass\n" CV_REND_VERTEX CV_REND_FRAGMENTS;

#undef CV_REND_VERTEX
// Skinned: the palette holds each bone's matrix to world (entry 0 the node's
// own world-view-projection, unused by the vertices); mWVP is view x
// projection.
#define CV_REND_VERTEX                                                                                       \
    "@vertex\n" CV_REND_INPUTS "layout(location = 4) in vec4 a_idx;\nlayout(location = 5) in vec4 a_w;\n"    \
    "out vec3 v_wp; out vec3 v_n; out vec2 v_uv; out vec4 v_col;\n"                                          \
    "vec4 skin(vec4 v) {\n"                                                                                  \
    "  return (mSkin[int(a_idx.x)] * v) * a_w.x + (mSkin[int(a_idx.y)] * v) * a_w.y; }\n"                    \
    "void main() {\n"                                                                                        \
    "  vec4 wp = skin(vec4(a_pos, 1.0));\n"                                                                  \
    "  gl_Position = d3dClip(mWVP * wp);\n"                                                                  \
    "  v_wp = wp.xyz; v_n = skin(vec4(a_nrm, 0.0)).xyz;\n"                                                   \
    "  v_uv = a_uv + vTmp1.xy; v_col = a_col; }\n"

// The same fragment stages as above, now joined to the skinned vertex stage through the new
// CV_REND_VERTEX. The palette has 64 entries, so bone indices must stay within 0 to 63. Just two
// bones affect a vertex, and their weights should add up to 1, for example 0.75 and 0.25;
// otherwise the blended position is scaled. As the palette already leads to world space, the
// blended position serves directly for lighting and fog, and mWVP only has to add view and
// projection.
const char* const kCVEffectRendDefaultSkin =
    "@technique TShader\n" CV_REND_PARAMS
    "@param float4x4 mSkin 64\n@pass\n" CV_REND_VERTEX CV_REND_FRAGMENTS;

// The post effect: a 3 x 3 box of the source, spaced by the filter's red
// channel, blended toward colTmp1 by the third texture's red plus fIdx2.
const char* const kCVEffectPeFov =
    "@technique TShader\n@param float fIdx\n@param float fIdx2\n@param float4 vTmp1\n@param float4 colTmp1\n"
    "@param texture Tex\n@param texture Tex2\n@param texture Tex3\n"
    "@pass\n@vertex\n"
    "layout(location = 0) in vec3 a_pos;\nlayout(location = 2) in vec2 a_uv;\nout vec2 v_uv;\n"
    "void main() { gl_Position = d3dClip(vec4(a_pos, 1.0)); v_uv = a_uv; }\n"
    "@fragment\n"
    "in vec2 v_uv; out vec4 o_col;\n"
    "void main() {\n"
    "  float step = texture(Tex2, fract(v_uv + vTmp1.xy)).r * fIdx;\n"
    "  vec2 uv = v_uv - vec2(1.5 * step);\n"
    "  vec4 sum = vec4(0.0);\n"
    "  for (int y = 0; y < 3; ++y) {\n"
    "    for (int x = 0; x < 3; ++x) {\n"
    "      sum += texture(Tex, clamp(uv, vec2(0.0), vec2(1.0)));\n"
    "      uv.x += step; }\n"
    "    uv.x -= 3.0 * step; uv.y += step; }\n"
    "  vec4 avg = sum / 9.0;\n"
    "  float k = min(1.0, texture(Tex3, fract(uv)).r + fIdx2);\n"
    "  o_col = mix(avg, colTmp1, k); }\n";

}  // namespace ov::gfx
