// Effect wrapper, effect manager and the default renderer.
#include "engine/gfx/vx_shader.h"

#include "engine/gfx/draw_device.h"
#include "engine/gfx/draw_surface.h"
#include "host/base/log.h"
#include "host/d3d9/d3dx9.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

namespace {
// Compiles effect texts through D3DX and feeds them parameters by handles looked up once by name.
// Init resolves this table into m_params, so its order must match vxShaderParam entry for entry.
// Between Begin and End the manager's current pointer names the open effect. The manager owns the
// wrappers it creates until its own destruction, and the default renderer gets its three from it
// on first request.
const char* const kParamNames[VXP_COUNT] = {
    "mWVP",         "mSkin",         "mWorld",     "Tex",        "Tex2",       "colDiffuse", "light1_pos",
    "light2_pos",   "light3_pos",    "light1_col", "light2_col", "light3_col", "lcdw",       "lcdh",
    "local_matrix", "sprite_vertex", "sprite_uv",  "bloom_sub",  "bound",      "color",      "color_under",
    "color_param",  "shadow_col",    "rim_col",    "eye_vec",    "tex_offset", "fog_param",  "fog_color",
    "light_dir",    "ambient_col",   "eye_pos",    "Tex3",       "mShadow",    "shadow_param"};

// The file name of a path without folder and extension.
std::string baseName(const char* path)
{
    // The folder goes first, so a dot in a folder name is not taken for the extension:
    // "a.b/water.fx" gives "water". The cut to 63 characters equals the one in CreateFromMemory,
    // which lets LoadFile compare the two names.
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos)
        p.erase(0, slash + 1);
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos)
        p.erase(dot);
    return p.substr(0, 63);
}
} // namespace

const char* vxShader::ParamName(int index)
{
    return index >= 0 && index < VXP_COUNT ? kParamNames[index] : "";
}

vxShader::~vxShader()
{
    Release();
}

bool vxShader::CreateFromMemory(const char* text, const char* name, bool debug)
{
    IDirect3DDevice9* dev = GetD3DDevice();
    // The name is set again only on success, so a failed shader stays nameless and a search for
    // the requested name passes it by.
    m_name.clear();
    if (!dev || !text)
        return false;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffect(dev, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr,
                                  debug ? 5u : 0u, nullptr, &m_effect, &errors);
    if (FAILED(hr)) {
        // A modal box would stop a headless run: the compiler's text goes to the log.
        ov::Log(ov::LogLevel::Error, "effect", "ERROR: effect %s: %s", name ? name : "",
                errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (errors)
            errors->Release();
        m_effect = nullptr;
        return false;
    }
    m_name = std::string(name ? name : "").substr(0, 63);
    Init();
    return true;
}

bool vxShader::CreateFromFile(const char* path, bool debug)
{
    std::vector<uint8_t> data;
    if (!path || !GetDrawFileReader()(path, &data)) {
        ov::Log(ov::LogLevel::Error, "effect", "ERROR: effect file missing: %s", path ? path : "(null)");
        return false;
    }
    // CreateFromMemory measures the text with strlen, so the file's bytes need a terminating zero.
    data.push_back(0);
    return CreateFromMemory(reinterpret_cast<const char*>(data.data()), baseName(path).c_str(), debug);
}

void vxShader::Init()
{
    if (!m_effect)
        return;
    m_technique = m_effect->GetTechniqueByName("TShader");
    // A name the effect does not declare yields a null handle; HasParam is then false and the
    // setters skip it, so callers may set parameters an effect lacks.
    for (int i = 0; i < VXP_COUNT; ++i)
        m_params[i] = m_effect->GetParameterByName(nullptr, kParamNames[i]);
    m_effect->SetTechnique(m_technique);
    m_effect->CommitChanges();
}

void vxShader::Release()
{
    // The current pointer is dropped before the effect goes, or the next Begin would call End on a
    // released effect.
    if (vxShaderMgr::GetInstance().GetCurrent() == this)
        vxShaderMgr::GetInstance().SetCurrent(nullptr);
    if (m_effect)
        m_effect->Release();
    m_effect = nullptr;
}

void vxShader::OnResetDevice()
{
    if (m_effect)
        m_effect->OnResetDevice();
}

void vxShader::ApplyTechnique()
{
    if (m_effect)
        m_effect->SetTechnique(m_technique);
}

void vxShader::Begin(int pass)
{
    vxShaderMgr& mgr = vxShaderMgr::GetInstance();
    // Effects do not nest: beginning B while A is open ends A first. This comes before the check
    // of the own effect, so a shader that failed to compile still closes the open one and leaves
    // none current.
    if (mgr.GetCurrent())
        mgr.GetCurrent()->End();
    if (!m_effect)
        return;
    UINT passes = 0;
    m_effect->Begin(&passes, 0);
    m_effect->BeginPass(static_cast<UINT>(pass));
    mgr.SetCurrent(this);
}

void vxShader::End()
{
    if (m_effect) {
        m_effect->EndPass();
        m_effect->End();
    }
    // The pointer is cleared without comparing it to this shader, so End belongs to the shader
    // that Begin made current.
    vxShaderMgr::GetInstance().SetCurrent(nullptr);
}

void vxShader::CommitChanges()
{
    // Parameters changed inside an open pass reach the device only through this call, so it must
    // come before the draw that uses them.
    if (m_effect)
        m_effect->CommitChanges();
}

void vxShader::SetMatrix(int i, const float* m)
{
    if (HasParam(i) && m)
        m_effect->SetMatrix(m_params[i], reinterpret_cast<const D3DXMATRIX*>(m));
}

void vxShader::SetMatrixArray(int i, const float* m, int count)
{
    // Arrays beyond 128 matrices are cut to the first 128, not refused.
    if (HasParam(i) && m && count > 0)
        m_effect->SetMatrixArray(m_params[i], reinterpret_cast<const D3DXMATRIX*>(m),
                                 static_cast<UINT>(std::min(count, 128)));
}

void vxShader::SetTexture(int i, CDrawSurface* s)
{
    if (!HasParam(i))
        return;
    // A null surface unbinds the texture.
    if (FAILED(m_effect->SetTexture(m_params[i], s ? s->GetTexture() : nullptr)))
        ov::Log(ov::LogLevel::Error, "effect", "error");
}

void vxShader::SetColor(int i, PackedColor c)
{
    uint8_t b[4];
    DrawColorBytes(c, b);
    SetVector(i, b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f);
}

void vxShader::SetColorArray(int i, const uint8_t* bytes, int count)
{
    if (!HasParam(i) || !bytes || count <= 0)
        return;
    // At most 32 colours of four bytes each are read; every byte is scaled from 0..255 to 0..1, so
    // 51 becomes 0.2.
    count = std::min(count, 32);
    std::vector<D3DXVECTOR4> v(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        v[size_t(k)] = {bytes[k * 4] / 255.0f, bytes[k * 4 + 1] / 255.0f, bytes[k * 4 + 2] / 255.0f,
                        bytes[k * 4 + 3] / 255.0f};
    m_effect->SetVectorArray(m_params[i], v.data(), static_cast<UINT>(count));
}

void vxShader::SetVector(int i, float x, float y, float z, float w)
{
    if (!HasParam(i))
        return;
    D3DXVECTOR4 v{x, y, z, w};
    m_effect->SetVector(m_params[i], &v);
}

void vxShader::SetVectorArray(int i, const float* records, int count)
{
    // Each record is four consecutive floats, and the count is in records, cut to 32.
    if (HasParam(i) && records && count > 0)
        m_effect->SetVectorArray(m_params[i], reinterpret_cast<const D3DXVECTOR4*>(records),
                                 static_cast<UINT>(std::min(count, 32)));
}

void vxShader::SetFloat(int i, float value)
{
    if (HasParam(i))
        m_effect->SetFloat(m_params[i], value);
}

void vxShader::SetFloatArray(int i, const float* values, int count)
{
    // Here the count is in single floats, and it is passed on as given.
    if (HasParam(i) && values && count > 0)
        m_effect->SetFloatArray(m_params[i], values, static_cast<UINT>(count));
}

// ---- manager ---------------------------------------------------------------------

vxShaderMgr& vxShaderMgr::GetInstance()
{
    static vxShaderMgr instance;
    return instance;
}

vxShaderMgr::~vxShaderMgr()
{
    ReleaseAll();
    // Each delete below runs Release, which asks the manager for its current shader; with null
    // there, no shader finds itself current.
    m_current = nullptr;
    for (vxShader* s : m_all)
        delete s;
}

void vxShaderMgr::SetFolder(const char* folder)
{
    // Forgetting the listed shaders makes LoadFile read the same names again from the new folder.
    // The folder is joined to the path as it stands, so it must end with its separator.
    ReleaseAll();
    m_folder = std::string(folder ? folder : "").substr(0, 259);
    m_current = nullptr;
}

vxShader* vxShaderMgr::CreateFromText(const char* text, const char* name, bool debug)
{
    auto* s = new vxShader;
    m_all.push_back(s);
    // The result is not checked: a text that fails to compile still gives a listed, non-null
    // shader whose calls do nothing.
    s->CreateFromMemory(text, name, debug);
    m_list.push_back(s);
    return s;
}

vxShader* vxShaderMgr::LoadFile(const char* path, bool debug)
{
    // The base name alone is the key: "a/water.fx" and "b/water.fx" share one shader, a shader
    // made from text under that name also matches, and the debug flag counts only at the first
    // load. A failed load has no name, so the next request tries the file again.
    std::string name = baseName(path);
    for (vxShader* s : m_list)
        if (name == s->GetName())
            return s;
    auto* s = new vxShader;
    m_all.push_back(s);
    s->CreateFromFile((m_folder + (path ? path : "")).c_str(), debug);
    m_list.push_back(s);
    return s;
}

vxShader* vxShaderMgr::FindByName(const char* name)
{
    for (vxShader* s : m_list)
        if (name && std::strcmp(s->GetName(), name) == 0)
            return s;
    return nullptr;
}

vxShader* vxShaderMgr::GetAt(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_list.size() ? m_list[size_t(index)] : nullptr;
}

void vxShaderMgr::ReleaseAll()
{
    // Only the lookup list is emptied. The shaders stay in m_all, so pointers already handed out
    // remain valid.
    m_list.clear();
}

// ---- default renderer --------------------------------------------------------------

vxRendererDefault& vxRendererDefault::GetInstance()
{
    static vxRendererDefault instance;
    return instance;
}

void vxRendererDefault::Init()
{
    m_ready = true;
    // The old shaders are not deleted here, since the manager owns them; empty slots make the next
    // getter build new ones.
    m_mesh = m_skin = m_sprite = nullptr;
}

vxShader* vxRendererDefault::Built(vxShader*& slot, const char* text, const char* name)
{
    // The slot is filled even when the compile fails, so a broken text is tried once per Init and
    // not at every request.
    if (!slot && m_ready)
        slot = vxShaderMgr::GetInstance().CreateFromText(text, name, false);
    return slot;
}

vxShader* vxRendererDefault::GetMeshShader()
{
    return Built(m_mesh, kEffectSysRendDefault, "sys_rend_default");
}

vxShader* vxRendererDefault::GetSkinShader()
{
    return Built(m_skin, kEffectSysRendDefaultSkin, "sys_rend_default_skin");
}

vxShader* vxRendererDefault::GetSpriteShader()
{
    return Built(m_sprite, kEffectSysRendDefaultSprite, "sys_rend_default_sprite");
}

}  // namespace ov::gfx
