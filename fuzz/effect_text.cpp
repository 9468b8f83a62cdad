// Fuzz target: the effect text reader of the Direct3D stand-in (parameters,
// technique, passes with their shader bodies) on the recording device, and
// what the engine does with an effect it accepts: every known parameter is
// looked up and set with more values than it may hold, then each pass begins.
#include "engine/gfx/vx_shader.h"
#include "host/d3d9/d3d9.h"
#include "host/d3d9/d3dx9.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ov::gfx;
using namespace ov::host;

namespace {

IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = [] {
        HostD3DSetBackend(HostD3DBackend::Recording);
        IDirect3DDevice9* d = nullptr;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = TRUE;
        if (IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION))
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d);
        return d;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice9* device = Device();
    if (!device)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                                nullptr, &effect, &errors))) {
        if (errors)
            errors->Release();
        HostD3DClearLog();
        return 0;
    }
    effect->SetTechnique(effect->GetTechniqueByName("TShader"));
    std::vector<float> values(16 * 300, 0.5f);
    std::vector<D3DXVECTOR4> vectors(300);
    std::vector<D3DXMATRIX> matrices(300);
    for (int i = 0; i < VXP_COUNT; ++i) {
        D3DXHANDLE p = effect->GetParameterByName(nullptr, vxShader::ParamName(i));
        effect->SetFloat(p, 1.0f);
        effect->SetFloatArray(p, values.data(), 300);
        effect->SetVector(p, &vectors[0]);
        effect->SetVectorArray(p, vectors.data(), 300);
        effect->SetMatrix(p, &matrices[0]);
        effect->SetMatrixArray(p, matrices.data(), 300);
        effect->SetTexture(p, nullptr);
        std::vector<float> back;
        effect->GetFloats(p, &back);
    }
    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes + 1; ++pass) {
        effect->BeginPass(pass);
        effect->CommitChanges();
        effect->EndPass();
    }
    effect->End();
    effect->Release();
    HostD3DClearLog();
    return 0;
}
