// The model test fixture.
#include "model_fixture.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/res_mgr.h"
#include "engine/gfx/cv_curve.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include <cstring>

using namespace ov::core;
using namespace ov::gfx;

namespace ovtest {

// Hands group -1 to the model, material, texture, shader and light managers, drops the resource
// entries, and resets the key pools last, once the lists are emptied. ModelTest calls it on both
// sides of a test.
void ResetModelState()
{
    CVModelMgr::GetInstance().ReleaseGroup(-1);
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    CVShaderMgr::GetInstance().ReleaseManagedGroup(-1);
    CVLightMgr::GetInstance().ReleaseGroup(-1);
    CVResMgr::GetInstance().RemoveAll();
    ResetKeyPools();
}

// The member `root` is built before this body runs, so its folder already exists when its path
// goes to the file manager.
ModelTest::ModelTest()
{
    ResetModelState();
    CVFileMgr::GetInstance().SetRootPath(root.Path().c_str());
}

// This body runs before `root` is destroyed, so the lists are emptied while the test's folder is
// still on disk.
ModelTest::~ModelTest()
{
    ResetModelState();
    CVFileMgr::GetInstance().SetRootPath("");
}

// After the 8-byte tag and the entry count, each entry is a 4-byte size, a 255-byte name field and
// its data with no padding: 3 bytes of data take 4 + 255 + 3 = 262 bytes.
std::vector<uint8_t> KovaPack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> b = {'K', 'O', 'V', 'A', 'P', 'A', 'C', 'K'};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    u32(uint32_t(entries.size()));
    for (const auto& [name, data] : entries) {
        u32(uint32_t(data.size()));
        size_t at = b.size();
        b.resize(at + 255, 0);
        // Copies at most 254 bytes, so the field's last byte stays zero and a longer name is cut.
        std::memcpy(&b[at], name.data(), std::min<size_t>(name.size(), 254));
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

} // namespace ovtest
