// The VMX2 model reader: any bytes either build a model or are refused
// without touching the material, texture and shader lists.
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include <cstddef>
#include <cstdint>

using namespace ov::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CVModel model;
        model.ReadVMX2(data, size, "fuzz/model.vmx2", 1);
        for (CVNode* n = model.GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
            for (CVNode* up = n->parent; up; up = up->parent) {
            }
    }
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    CVShaderMgr::GetInstance().ReleaseManagedGroup(-1);
    ResetKeyPools();
    return 0;
}
