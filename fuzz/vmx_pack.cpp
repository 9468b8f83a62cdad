// The model pack path: the bytes become a ".vpk" pack in memory, split by
// the resource manager, and its first entry is read as the model.
#include "engine/core/res_mgr.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include <cstddef>
#include <cstdint>

using namespace ov::core;
using namespace ov::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CVModel model;
        model.LoadFromMemory(data, static_cast<uint32_t>(size), CVPath("fuzz/model.vpk"));
    }
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    CVShaderMgr::GetInstance().ReleaseManagedGroup(-1);
    CVResMgr::GetInstance().RemoveAll();
    ResetKeyPools();
    return 0;
}
