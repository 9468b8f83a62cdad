// The GL-style shader set. The program files are never read on this
// platform: every GL step is an empty call that succeeds.
#include "engine/gfx/c_shader.h"

#include "engine/gfx/mesh_queue.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ov::gfx {

namespace {

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Logs the condition as plain text and ends the process, so a caller's range test needs no return
// of its own: code after it runs only with a good index.
[[noreturn]] void Fatal(const char* source, const char* condition)
{
    OV_LOG_ERROR("gfx", "Assertion failed: %s, %s", condition, source);
    std::abort();
}

// A name's position in its table is the index of its handle in the program, so reordering a table
// moves the handles.
const char* const kPosUv[] = {"aPosition", "aTexCoord"};
const char* const kPosUv2[] = {"aPosition", "aTexCoord", "aTexCoord2"};
const char* const kSkinAttr[] = {"aPosition", "aTexCoord", "aBlendIndices", "aBlendWeights"};
const char* const kSpriteU[] = {"lcdw", "lcdh", "uv_ofs"};
const char* const kMeshU[] = {"wvp", "wm", "uv_ofs", "color", "fog_color", "eye_pos", "fog_len"};
const char* const kPtcU[] = {"wvp", "color", "fog_color"};
const char* const kSkinU[] = {"wvp", "uv_ofs", "color", "fog_color", "eye_pos", "fog_len", "skinMatrices"};
const char* const kProjU[] = {"wvp",       "wm",      "uv_ofs",  "uv_ofs2", "color",
                              "fog_color", "eye_pos", "fog_len", "mTmp1"};
const char* const kTex2U[] = {"tex", "tex2"};
const char* const kTex3U[] = {"tex", "tex2", "tex3"};

// One program class per row of the set: its file, attributes and uniforms.
template <const char* File, const char* const* Attr, int AttrN, const char* const* Uni, int UniN>
class Program : public IShaderProg
{
public:
    // The counts are separate template arguments and are not taken from the tables, so adding a
    // name to a table also means raising the number in each alias that uses it.
    bool Create() override { return CreateFrom(File, Attr, AttrN, Uni, UniN); }
};

// These names are arrays with static storage because a string literal cannot be a template
// argument.
constexpr char kNone[] = "";
constexpr char kMeshV[] = "SHADERS/MESH_V.CGELF";
constexpr char kMeshSdwV[] = "SHADERS/MESHSDW_V.CGELF";
constexpr char kMeshPtcV[] = "SHADERS/MESH_PTC_V.CGELF";
constexpr char kMeshF[] = "SHADERS/MESH_F.CGELF";
constexpr char kMeshSdwF[] = "SHADERS/MESHSDW_F.CGELF";
constexpr char kSkinV[] = "SHADERS/SKINMESH_V.CGELF";
constexpr char kSkinSdwV[] = "SHADERS/SKINMESHSDW_V.CGELF";
constexpr char kProjV[] = "SHADERS/MESH_PROJ_V.CGELF";
constexpr char kProjF[] = "SHADERS/MESH_PROJ_F.CGELF";
constexpr char kNmapV[] = "SHADERS/MESH_NMAP_V.CGELF";
constexpr char kNmapF[] = "SHADERS/MESH_NMAP_F.CGELF";

using CShaderSpriteV = Program<kNone, kPosUv, 2, kSpriteU, 3>;
using CShaderSpriteF = Program<kNone, nullptr, 0, nullptr, 0>;
using CShaderMeshV = Program<kMeshV, kPosUv, 2, kMeshU, 7>;
using CShaderMeshF = Program<kMeshF, nullptr, 0, nullptr, 0>;
using CShaderMeshPtcV = Program<kMeshPtcV, kPosUv, 2, kPtcU, 3>;
using CShaderSkinMeshV = Program<kSkinV, kSkinAttr, 4, kSkinU, 7>;
using CShaderNmapMeshV = Program<kNmapV, kPosUv2, 3, kProjU, 9>;
using CShaderNmapMeshF = Program<kNmapF, nullptr, 0, kTex3U, 3>;
using CShaderProjV = Program<kProjV, kPosUv2, 3, kProjU, 9>;
using CShaderProjF = Program<kProjF, nullptr, 0, kTex2U, 2>;
using CShaderShadowMeshF = Program<kMeshSdwF, nullptr, 0, nullptr, 0>;
using CShaderShadowMeshV = Program<kMeshSdwV, kPosUv, 2, kMeshU, 7>;
using CShaderShadowSkinMeshV = Program<kSkinSdwV, kSkinAttr, 4, kSkinU, 7>;

} // namespace

bool IShaderProg::Release()
{
    m_program = 0; // no GL program exists on this platform
    return true;
}

// Writes a zero handle for each of count names and never reads the names. With a count of 0
// nothing is touched, which lets the fragment programs pass null tables.
bool IShaderProg::LookupNames(int* handles, const char* const*, int count)
{
    for (int i = 0; i < count; ++i)
        handles[i] = 0;
    return true;
}

bool IShaderProg::LoadProgram(const char*, int)
{
    return true;
}

bool IShaderProg::CreateFrom(const char* file, const char* const* attributes, int attributeCount,
                             const char* const* uniforms, int uniformCount)
{
    // The steps run left to right and stop at the first failure. A file name that starts with NUL
    // skips the load but still gets its handles. The counts bound the writes into the member
    // arrays, so those must hold the longest tables, such as the nine names of kProjU.
    bool ok = (!*file || LoadProgram(file, 0)) && LookupNames(m_attributes, attributes, attributeCount) &&
              LookupNames(m_uniforms, uniforms, uniformCount);
    if (!ok)
        Release();
    return ok;
}

CShader& CShader::GetInstance()
{
    // Built on the first call and destroyed at program exit.
    static CShader instance;
    return instance;
}

CShader::CShader()
{
    // Identity everywhere makes the matrix getters usable before any setter has run.
    Identity(m_view);
    Identity(m_proj);
    Identity(m_world);
    Identity(m_derived);
    for (auto& m : m_lightMatrices)
        Identity(m);
    // The slot number is a program's identity and also the order of creation. Every slot must be
    // filled, since Create and Release call through the pointers without a null test.
    m_programs[0] = new CShaderSpriteV;
    m_programs[1] = new CShaderSpriteF;
    m_programs[2] = new CShaderMeshV;
    m_programs[3] = new CShaderMeshF;
    m_programs[4] = new CShaderMeshPtcV;
    m_programs[5] = new CShaderSkinMeshV;
    m_programs[6] = new CShaderNmapMeshV;
    m_programs[7] = new CShaderNmapMeshF;
    m_programs[8] = new CShaderProjV;
    m_programs[9] = new CShaderProjF;
    m_programs[10] = new CShaderShadowMeshF;
    m_programs[11] = new CShaderShadowMeshV;
    m_programs[12] = new CShaderShadowSkinMeshV;
}

CShader::~CShader()
{
    for (IShaderProg*& p : m_programs) {
        delete p;
        p = nullptr;
    }
}

bool CShader::Create()
{
    bool ok = true;
    for (IShaderProg* p : m_programs)
        ok = p->Create() && ok;
    return ok;
}

void CShader::Release()
{
    // Goes backwards, last created first. The objects themselves stay until the destructor, so
    // Create can be called again afterwards.
    for (int i = PROGRAM_COUNT - 1; i >= 0; --i)
        m_programs[i]->Release();
    // The screen's render-target pair is never filled on this platform.
}

void CShader::SetViewMatrix(const float* m)
{
    std::memcpy(m_view, m, sizeof m_view);
    m_matricesChanged = 1;
}
void CShader::SetProjectionMatrix(const float* m)
{
    std::memcpy(m_proj, m, sizeof m_proj);
    m_matricesChanged = 1;
}
void CShader::SetWorldMatrix(const float* m)
{
    std::memcpy(m_world, m, sizeof m_world);
    m_matricesChanged = 1;
}
void CShader::SetEyeVector(float x, float y, float z, float w)
{
    m_eye[0] = x, m_eye[1] = y, m_eye[2] = z, m_eye[3] = w;
}
void CShader::GetWorldMatrix(float* out) const
{
    std::memcpy(out, m_world, sizeof m_world);
}

const float* CShader::GetWorldViewProjMatrix(bool withoutWorld)
{
    // Computed afresh on each call, without consulting m_matricesChanged. The result lies in
    // m_derived, which the shadow and mirror getters overwrite too, so a caller must use or copy
    // it before asking for another matrix.
    float vp[16];
    MeshMatrixMultiply(m_view, m_proj, vp);
    if (withoutWorld)
        std::memcpy(m_derived, vp, sizeof vp);
    else
        MeshMatrixMultiply(m_world, vp, m_derived);
    return m_derived;
}

const float* CShader::GetShadowMatrix(bool withoutWorld)
{
    float w[16], vp[16];
    if (withoutWorld)
        Identity(w);
    else
        std::memcpy(w, m_world, sizeof w);
    // Elements 1, 5 and 9 produce the world y and element 13 is its offset. Clearing the first
    // three flattens the mesh: a vertex at height 3 and one at height 0 both land at y 0.06. Only
    // the local copy changes, so m_world stays intact.
    w[1] = w[5] = w[9] = 0.0f;
    w[13] = 0.06f;
    MeshMatrixMultiply(m_view, m_proj, vp);
    MeshMatrixMultiply(w, vp, m_derived);
    return m_derived;
}

const float* CShader::GetMirrorMatrix(bool withoutWorld)
{
    if (withoutWorld)
        return GetWorldViewProjMatrix(true);
    float w[16], vp[16];
    std::memcpy(w, m_world, sizeof w);
    // Flips the y part but leaves the offset w[13], so the mirror plane passes through the
    // object's own origin. With w[13] = 2, a vertex 3 above the origin moves from y 5 to y -1.
    w[1] = -w[1], w[5] = -w[5], w[9] = -w[9];
    MeshMatrixMultiply(m_view, m_proj, vp);
    MeshMatrixMultiply(w, vp, m_derived);
    return m_derived;
}

void CShader::SetTexture(int param, const void* texture)
{
    if (!(param >= TEX_PARAM_FIRST && param <= TEX_PARAM_LAST))
        Fatal("VXLIB\\CShader", "index >= V_SHDPRM_TEX1 && index <= V_SHDPRM_TEX5");
    // Callers pass a parameter number here but a zero-based slot to GetTexture: TEX_PARAM_FIRST is
    // slot 0.
    m_textures[param - TEX_PARAM_FIRST] = texture;
}

const void* CShader::GetTexture(int slot) const
{
    if (!(slot >= 0 && slot < TEXTURE_SLOTS))
        Fatal("VXLIB\\CShader", "index >= 0 && index < TEXTURE_INDEX_MAX");
    return m_textures[slot];
}

void CShader::SetPairA(const float* matrices, int count)
{
    // Keeps the pointer and copies nothing, so the caller's matrices must outlive their use.
    m_pairMatrices = matrices;
    m_pairCount = count;
}
void CShader::SetPairB(int a, int b)
{
    m_pairB[0] = a, m_pairB[1] = b;
}
void CShader::SetColorRecord(int a, int b, int c)
{
    m_colorRecord[0] = a, m_colorRecord[1] = b, m_colorRecord[2] = c;
}
void CShader::SetLightVector(float r, float g, float b)
{
    m_colorFactors[0] = r, m_colorFactors[1] = g, m_colorFactors[2] = b, m_colorFactors[3] = 1.0f;
}
void CShader::GetLightVector(float out[4]) const
{
    std::memcpy(out, m_colorFactors, sizeof m_colorFactors);
}

// The float parameter shares texture slot 4, as the set always kept it.
void CShader::SetParamFloat(float value)
{
    static_assert(sizeof(void*) >= sizeof(float));
    // Starts at zero because a pointer can be wider than a float, and the copy fills only the
    // float's bytes. Setting the float replaces any texture in slot 4 and the reverse;
    // GetTexture(4) then returns these bits, which must not be dereferenced.
    uintptr_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    m_textures[4] = reinterpret_cast<const void*>(bits);
}
float CShader::GetParamFloat() const
{
    uintptr_t bits = reinterpret_cast<uintptr_t>(m_textures[4]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CShader::SetLightMatrix(int index, const float* m)
{
    if (!(index >= 0 && index < 4))
        Fatal("VXLIB\\CShader", "idx >= 0 && idx < 4");
    std::memcpy(m_lightMatrices[index], m, 16 * sizeof(float));
}
void CShader::GetLightMatrix(float* out, int index) const
{
    if (!(index >= 0 && index < 4))
        Fatal("VXLIB\\CShader", "idx >= 0 && idx < 4");
    std::memcpy(out, m_lightMatrices[index], 16 * sizeof(float));
}

void CShader::SetProgramData(int index, float x, float y)
{
    // Only the lowest bit of index counts, choosing one of two x, y pairs: index 1 writes elements
    // 2 and 3, and so does index 3.
    m_programData[(index & 1) * 2] = x;
    m_programData[(index & 1) * 2 + 1] = y;
}

void CShader::DrawForm()
{
    // Every GL call of these forms is empty here; the error query answers
    // "no error", so there is nothing to check or draw.
}

}  // namespace ov::gfx
