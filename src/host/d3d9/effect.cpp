// ID3DXEffect over GL programs, and the D3DX texture loaders.
//
// An effect text is our dialect (see d3dx9.h): parameter declarations become
// uniforms of every pass, each pass is one GL program. Parameters keep their
// values on the CPU and are sent when a draw uses the pass, so CommitChanges
// has nothing to do.
#include "host/base/image_codec.h"
#include "host/d3d9/host_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

namespace ov::host {

namespace {

enum class ParamType
{
    Float,
    Float4,
    Float4x4,
    Texture
};

struct EffectParam
{
    std::string name;
    ParamType type;
    // Array length: 1 declares a plain uniform, more than 1 an array.
    int count = 1;
    // One flat run of count times 1, 4 or 16 floats; empty for a texture.
    std::vector<float> values;
    // Not owned: SetTexture adds no reference, so the texture has to stay alive while draws of
    // this effect use it.
    HostTexture* texture = nullptr;
    // Texture parameters are numbered from 0 in the order of their declaration, and every pass
    // uses the same numbers.
    int unit = 0;
};

struct EffectPass
{
    std::string vs, fs;
    GLuint program = 0;
    HostCommonUniforms common;
    // Filled by Build in the order of params; -1 where this pass's program does not use the
    // parameter.
    std::vector<GLint> locations; // per parameter
};

} // namespace

// Calls run Begin, BeginPass, the draws, EndPass, End. BeginPass only names this effect and its
// pass to the device; values reach GL in PrepareDraw, so a Set call made between BeginPass and a
// draw still counts for that draw.
class HostEffect : public ID3DXEffect
{
public:
    ~HostEffect() override
    {
        HostDevice* d = HostCurrentDevice();
        if (d && d->ActiveEffect() == this)
            d->SetActiveEffect(nullptr, 0);
        // GL names mean something only to the device that made them. With another one current the
        // same numbers could be its own programs, so nothing is deleted then. Passes never built
        // hold 0, which glDeleteProgram ignores.
        if (d && d->IsGl() && d->Serial() == serial)
            for (auto& p : passes)
                glDeleteProgram(p.program);
    }

    bool Parse(const std::string& text, std::string* errors);
    bool Build(std::string* errors);

    // A handle is the address of a parameter's name (GetParameterByName);
    // a name given as text is looked up by its characters.
    EffectParam* Find(D3DXHANDLE h)
    {
        if (!h)
            return nullptr;
        // Addresses are compared first, so a handle from GetParameterByName needs no string
        // comparison; other text goes on to the second loop.
        for (size_t i = 0; i < handles.size(); ++i)
            if (handles[i] == h)
                return &params[i];
        for (auto& p : params)
            if (p.name == h)
                return &p;
        return nullptr;
    }

    D3DXHANDLE GetTechniqueByName(const char* name) override
    {
        // The null test comes first because comparing a std::string with a null pointer is
        // undefined.
        return name && technique == name ? technique.c_str() : nullptr;
    }
    D3DXHANDLE GetParameterByName(D3DXHANDLE, const char* name) override
    {
        EffectParam* p = name ? Find(name) : nullptr;
        return p ? p->name.c_str() : nullptr;
    }
    // An effect has one technique, so nothing is stored. The comparison is by characters and
    // accepts both the pointer from GetTechniqueByName and the plain name.
    HRESULT SetTechnique(D3DXHANDLE t) override { return t && technique == t ? D3D_OK : D3DERR_INVALIDCALL; }
    HRESULT Begin(UINT* n, DWORD) override
    {
        if (n)
            *n = static_cast<UINT>(passes.size());
        begun = true;
        return D3D_OK;
    }
    HRESULT BeginPass(UINT pass) override
    {
        if (!begun || pass >= passes.size())
            return D3DERR_INVALIDCALL;
        // SetActiveEffect flushes the device's batch before it switches, so draws batched earlier
        // do not pick up this pass.
        if (HostDevice* d = HostCurrentDevice())
            d->SetActiveEffect(this, static_cast<int>(pass));
        return D3D_OK;
    }
    HRESULT CommitChanges() override { return D3D_OK; }
    HRESULT EndPass() override
    {
        HostDevice* d = HostCurrentDevice();
        // If another effect has become active since, its pass is left alone.
        if (d && d->ActiveEffect() == this)
            d->SetActiveEffect(nullptr, 0);
        return D3D_OK;
    }
    HRESULT End() override
    {
        // Closes a pass the caller left open; after a proper EndPass this changes nothing.
        EndPass();
        begun = false;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

    // The type must match the declaration exactly, so SetFloat on a float4 fails. Surplus values
    // are cut off and missing ones leave the rest as it was: 60 matrices for a float4x4 of count
    // 50 offer 960 floats, of which 800 are copied.
    HRESULT SetFloats(D3DXHANDLE h, ParamType want, const float* v, size_t n)
    {
        EffectParam* p = Find(h);
        if (!p || p->type != want || !v)
            return D3DERR_INVALIDCALL;
        n = std::min(n, p->values.size());
        std::copy(v, v + n, p->values.begin());
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE h, const D3DXMATRIX* m) override
    {
        return SetFloats(h, ParamType::Float4x4, m ? m->m : nullptr, 16);
    }
    HRESULT SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* m, UINT count) override
    {
        // The matrices are read as one run of floats starting at the first, which relies on
        // D3DXMATRIX being 16 floats without padding.
        return SetFloats(h, ParamType::Float4x4, m ? m->m : nullptr, size_t(count) * 16);
    }
    HRESULT SetTexture(D3DXHANDLE h, IDirect3DBaseTexture9* t) override
    {
        EffectParam* p = Find(h);
        if (!p || p->type != ParamType::Texture)
            return D3DERR_INVALIDCALL;
        p->texture = static_cast<HostTexture*>(t);
        return D3D_OK;
    }
    HRESULT SetVector(D3DXHANDLE h, const D3DXVECTOR4* v) override
    {
        return SetFloats(h, ParamType::Float4, v ? &v->x : nullptr, 4);
    }
    HRESULT SetVectorArray(D3DXHANDLE h, const D3DXVECTOR4* v, UINT count) override
    {
        return SetFloats(h, ParamType::Float4, v ? &v->x : nullptr, size_t(count) * 4);
    }
    HRESULT SetFloat(D3DXHANDLE h, float f) override { return SetFloats(h, ParamType::Float, &f, 1); }
    HRESULT SetFloatArray(D3DXHANDLE h, const float* f, UINT count) override
    {
        return SetFloats(h, ParamType::Float, f, count);
    }
    bool GetFloats(D3DXHANDLE h, std::vector<float>* out) override
    {
        EffectParam* p = Find(h);
        if (!p || !out)
            return false;
        *out = p->values;
        // A texture parameter also succeeds, with an empty list.
        return true;
    }

    void PrepareDraw(int pass);

    std::string technique;
    std::deque<EffectParam> params;   // stable addresses: handles point at names
    std::vector<const char*> handles; // params[i].name.c_str(), for Find
    std::vector<EffectPass> passes;
    bool begun = false;
    // Serial of the device the programs belong to, checked by the destructor.
    uint64_t serial = 0;
};

// For callers that know HostEffect only by its forward declaration.
void HostEffectPrepareDraw(HostEffect* e, int pass)
{
    e->PrepareDraw(pass);
}

// Reads the text line by line. A line with @ in its first column is a directive; any other line is
// shader source for the section opened last. "@param float4x4 bones 4" makes a parameter of 64
// zero floats. A @param or @technique line does not close a section, so source after it still goes
// to the same shader.
bool HostEffect::Parse(const std::string& text, std::string* errors)
{
    std::istringstream in(text);
    std::string line;
    std::string* section = nullptr;
    int units = 0;
    while (std::getline(in, line)) {
        if (line.rfind("@", 0) != 0) {
            // Text outside a section, such as notes at the head of the effect, is dropped.
            if (section)
                *section += line + "\n";
            continue;
        }
        std::istringstream w(line.substr(1));
        std::string word;
        w >> word;
        if (word == "technique") {
            w >> technique;
        } else if (word == "param") {
            EffectParam p;
            std::string type;
            w >> type >> p.name;
            // A word that is not a number leaves 0 in count, so the default is put back.
            if (!(w >> p.count))
                p.count = 1;
            if (type == "float")
                p.type = ParamType::Float, p.values.assign(p.count, 0.0f);
            else if (type == "float4")
                p.type = ParamType::Float4, p.values.assign(size_t(p.count) * 4, 0.0f);
            else if (type == "float4x4")
                p.type = ParamType::Float4x4, p.values.assign(size_t(p.count) * 16, 0.0f);
            else if (type == "texture")
                p.type = ParamType::Texture, p.unit = units++;
            else {
                *errors += "unknown parameter type " + type + "\n";
                return false;
            }
            if (p.name.empty() || p.count < 1 || p.count > 256) {
                *errors += "bad parameter line: " + line + "\n";
                return false;
            }
            params.push_back(std::move(p));
        } else if (word == "pass") {
            passes.emplace_back();
            // The pointer has to be cleared here: emplace_back may have moved the passes, and it
            // would still point into the old storage.
            section = nullptr;
        } else if (word == "vertex" && !passes.empty()) {
            section = &passes.back().vs;
        } else if (word == "fragment" && !passes.empty()) {
            section = &passes.back().fs;
        } else {
            *errors += "unknown effect line: " + line + "\n";
            return false;
        }
    }
    if (technique.empty() || passes.empty()) {
        *errors += "effect without technique or passes\n";
        return false;
    }
    // Taken only once each parameter has its final place: a short name is stored inside the string
    // object itself, so moving the string would change its c_str().
    for (const auto& p : params)
        handles.push_back(p.name.c_str());
    return true;
}

// Puts the uniform declarations in front of both shader bodies of each pass, so the effect text
// need not repeat them. Call it once, after Parse, since locations are appended. On failure the
// programs built so far stay in their passes for the destructor.
bool HostEffect::Build(std::string* errors)
{
    std::string decls;
    for (const auto& p : params) {
        const char* t = p.type == ParamType::Float      ? "float"
                        : p.type == ParamType::Float4   ? "vec4"
                        : p.type == ParamType::Float4x4 ? "mat4"
                                                        : "sampler2D";
        decls += std::string("uniform ") + t + " " + p.name;
        // A count of 1 stays a plain uniform, so the shader uses the name without an index;
        // float4x4 with count 4 becomes "uniform mat4 bones[4];".
        if (p.count > 1)
            decls += "[" + std::to_string(p.count) + "]";
        decls += ";\n";
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        auto& pass = passes[i];
        pass.program = HostBuildProgram(decls + pass.vs, decls + pass.fs, errors);
        if (!pass.program) {
            *errors += "(pass " + std::to_string(i) + ")\n";
            return false;
        }
        HostCommonLocations(pass.program, &pass.common);
        for (const auto& p : params)
            pass.locations.push_back(glGetUniformLocation(pass.program, p.name.c_str()));
    }
    return true;
}

// Sends every parameter the program uses at each draw, because GL keeps uniform values per program
// and none of the setters touch GL. The index must be one that BeginPass accepted.
void HostEffect::PrepareDraw(int index)
{
    HostDevice* d = HostCurrentDevice();
    auto& pass = passes[static_cast<size_t>(index)];
    // Has to come first: the glUniform calls below act on the program in use.
    glUseProgram(pass.program);
    d->ApplyCommonUniforms(pass.common, false, false);
    size_t i = 0;
    for (auto& p : params) {
        // The index moves on before the skip below, which keeps locations and params in step.
        GLint loc = pass.locations[i++];
        if (loc < 0)
            continue;
        switch (p.type) {
        case ParamType::Float:
            glUniform1fv(loc, p.count, p.values.data());
            break;
        case ParamType::Float4:
            glUniform4fv(loc, p.count, p.values.data());
            break;
        // Row-major Direct3D matrices read as GL column-major: the shader gets
        // the transpose, so `M * v` computes Direct3D's row-vector `v * M`.
        case ParamType::Float4x4:
            glUniformMatrix4fv(loc, p.count, GL_FALSE, p.values.data());
            break;
        case ParamType::Texture:
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.unit));
            glBindTexture(GL_TEXTURE_2D, p.texture ? p.texture->GlName() : 0);
            // A sampler object overrides the texture's own filter and wrap settings on this unit.
            glBindSampler(static_cast<GLuint>(p.unit), d->EffectSampler());
            glUniform1i(loc, p.unit);
            break;
        }
    }
    // Leaves unit 0 active, so a later bind that names no unit does not land on one of the
    // effect's.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace ov::host

using namespace ov::host;

// Parses the text and, on a GL device, builds its programs; without GL the effect still keeps
// parameters and passes. The text needs no terminating zero, as length bounds it. *out is written
// only on success, and *errors is null unless parsing or building failed.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* text, UINT length, const void*, void*, DWORD,
                         void*, ID3DXEffect** out, ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    if (!device || !text || !out)
        return D3DERR_INVALIDCALL;
    auto* e = new HostEffect;
    std::string log;
    bool ok = e->Parse(std::string(static_cast<const char*>(text), length), &log);
    // Set before Build, so that when a later pass fails the destructor can still delete the
    // programs of the earlier ones.
    e->serial = static_cast<HostDevice*>(device)->Serial();
    if (ok && static_cast<HostDevice*>(device)->IsGl())
        ok = e->Build(&log);
    if (!ok) {
        e->Release();
        if (errors)
            *errors = new ID3DXBuffer(log);
        return E_FAIL;
    }
    *out = e;
    return D3D_OK;
}

namespace ov::host {

// ---- image textures ------------------------------------------------------------

namespace {

// Smallest power of two not below v: 300 gives 512, 512 stays 512, and 0 gives 1.
UINT nextPow2(UINT v)
{
    UINT p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Bilinear scale of B, G, R, A pixels (images larger than the device allows).
std::vector<uint8_t> scaleImage(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh)
{
    std::vector<uint8_t> dst(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
        // Maps pixel centres onto each other. From 4 rows to 2, row 0 falls at 0.5 * 4 / 2 - 0.5 =
        // 0.5, an even mix of source rows 0 and 1, and row 1 at 2.5, a mix of rows 2 and 3. The
        // clamps keep both rows inside the image at its edges.
        float fy = std::max(0.0f, (y + 0.5f) * sh / dh - 0.5f);
        int y0 = std::min(static_cast<int>(fy), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < dw; ++x) {
            float fx = std::max(0.0f, (x + 0.5f) * sw / dw - 0.5f);
            int x0 = std::min(static_cast<int>(fx), sw - 1), x1 = std::min(x0 + 1, sw - 1);
            float tx = fx - static_cast<float>(x0);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int xx, int yy) {
                    return static_cast<float>(src[(size_t(yy) * sw + xx) * 4 + c]);
                };
                float v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) +
                          (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
                // The four weights add up to 1, so the result stays within 0 to 255 and the cast
                // does not wrap.
                dst[(size_t(y) * dw + x) * 4 + c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    return dst;
}

// A large PNG that fits the texture unscaled, under GL: the texture keeps
// the file and decodes it at its upload in bands (HostTexture::TakePng), so
// the decoded picture never stands whole beside the texture. Null for any
// other image (small ones stay on the whole decode, which may keep them in
// one channel).
IDirect3DTexture9* textureFromLargePng(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                       UINT height, DWORD usage, D3DFORMAT format, const D3DCAPS9& caps)
{
    // Measured on the decoded picture, not the file: 512 x 512 texels at 4 bytes are exactly this
    // much and count as large.
    constexpr size_t kLargeBytes = size_t(1) << 20;
    HostDevice* d = HostCurrentDevice();
    HostImage img;
    // The order matters: the size test reads what HostImageInfo has just filled in.
    if (!d || !d->IsGl() || (usage & D3DUSAGE_RENDERTARGET) || !HostPngRows::CanRead(data, size) ||
        !HostImageInfo(data, size, &img) || size_t(img.width) * img.height * 4 < kLargeBytes)
        return nullptr;
    const UINT iw = static_cast<UINT>(img.width), ih = static_cast<UINT>(img.height);
    // The same size rule as in D3DXCreateTextureFromFileInMemoryEx, and the two must agree: a 1000
    // x 600 picture without a given size asks for 1024 x 1024, cut to the device's limit.
    const UINT tw = std::min<UINT>(width == 0 || width == D3DX_DEFAULT ? nextPow2(iw) : width, caps.MaxTextureWidth);
    const UINT th = std::min<UINT>(height == 0 || height == D3DX_DEFAULT ? nextPow2(ih) : height, caps.MaxTextureHeight);
    if (iw > tw || ih > th)
        return nullptr;
    const D3DFORMAT fmt = format != D3DFMT_UNKNOWN ? format : img.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture9* tex = nullptr;
    // A failure is not reported from here; the caller goes on to the whole decode, whose own
    // CreateTexture returns the error.
    if (FAILED(device->CreateTexture(tw, th, 1, usage, fmt, D3DPOOL_DEFAULT, &tex, nullptr)))
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The file is copied because the texture keeps it until its upload, while data belongs to the
    // caller.
    if (!static_cast<HostTexture*>(tex)->TakePng(std::vector<uint8_t>(bytes, bytes + size), iw, ih,
                                                 fmt == D3DFMT_X8R8G8B8)) {
        tex->Release();
        return nullptr;
    }
    return tex;
}

} // namespace

}  // namespace ov::host

// Describes the picture in the file, always with depth 1 and one mip level. On failure *info is
// left as it was.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info)
{
    HostImage img;
    if (!info || !HostImageInfo(data, size, &img))
        return D3DERR_INVALIDCALL;
    *info = {static_cast<UINT>(img.width),
             static_cast<UINT>(img.height),
             1,
             1,
             img.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
             D3DRTYPE_TEXTURE,
             static_cast<D3DXIMAGE_FILEFORMAT>(img.fileFormat)};
    return D3D_OK;
}

// The unnamed arguments (mip levels, pool, mip filter, colour key, palette) have no effect: the
// texture gets one level in the default pool. A picture smaller than the texture is not enlarged
// but placed at the top left.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL,
                                            DWORD filter, DWORD, DWORD, D3DXIMAGE_INFO* info, void*,
                                            IDirect3DTexture9** out)
{
    if (!device || !data || !out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    if (IDirect3DTexture9* tex = textureFromLargePng(device, data, size, width, height, usage, format, caps)) {
        if (info)
            D3DXGetImageInfoFromFileInMemory(data, size, info);
        *out = tex;
        return D3D_OK;
    }
    HostImage img;
    if (!HostImageDecode(data, size, &img))
        return D3DERR_INVALIDCALL;
    UINT iw = static_cast<UINT>(img.width), ih = static_cast<UINT>(img.height);
    UINT tw = width == 0 || width == D3DX_DEFAULT ? nextPow2(iw) : width;
    UINT th = height == 0 || height == D3DX_DEFAULT ? nextPow2(ih) : height;
    // Too large for the device: the texture shrinks to the limit and, unless
    // filtering is off, the image is scaled into it.
    tw = std::min<UINT>(tw, caps.MaxTextureWidth);
    th = std::min<UINT>(th, caps.MaxTextureHeight);
    // Each side shrinks on its own, so proportions can change: with a limit of 2048, a 3000 x 500
    // picture gets a 2048 x 512 texture and is scaled to 2048 x 500.
    if ((iw > tw || ih > th) && filter != D3DX_FILTER_NONE) {
        UINT nw = std::min(iw, tw), nh = std::min(ih, th);
        img.bgra = scaleImage(img.bgra, img.width, img.height, static_cast<int>(nw), static_cast<int>(nh));
        img.width = static_cast<int>(nw);
        img.height = static_cast<int>(nh);
        iw = nw;
        ih = nh;
    }
    D3DFORMAT fmt = format != D3DFMT_UNKNOWN ? format : img.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = device->CreateTexture(tw, th, 1, usage, fmt, D3DPOOL_DEFAULT, &tex, nullptr);
    if (FAILED(hr))
        return hr;
    auto* t = static_cast<HostTexture*>(tex);
    const UINT cw = std::min(iw, tw), ch = std::min(ih, th);
    if (cw != iw || ch != ih) {
        // Larger than the texture and not scaled: its top left part, the
        // rows moved down to their new pitch in place.
        for (UINT y = 1; y < ch; ++y)
            std::memmove(&img.bgra[size_t(y) * cw * 4], &img.bgra[size_t(y) * iw * 4], size_t(cw) * 4);
        img.bgra.resize(size_t(cw) * ch * 4);
    }
    // The rest of the texture reads as zeros (opaque black without alpha).
    t->TakeImage(std::move(img.bgra), cw, ch, fmt == D3DFMT_X8R8G8B8);
    t->Compact();
    // Read from the file again, since img may have been scaled and its pixels handed over; the
    // caller gets the file's size, not the texture's.
    if (info)
        D3DXGetImageInfoFromFileInMemory(data, size, info);
    *out = tex;
    return D3D_OK;
}
