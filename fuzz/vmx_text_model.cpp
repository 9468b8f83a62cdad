// The text model loader: the bytes are a parameter document in text form,
// read from a file under a private data root.
#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/core/res_mgr.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace ov::core;
using namespace ov::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string root = [] {
        char dir[] = "/tmp/ostrevan-fuzz-vmx-XXXXXX";
        std::string made = mkdtemp(dir) ? dir : "/tmp";
        SetDataRoot(made.c_str());
        CVFileMgr::GetInstance().SetRootPath((made + "/").c_str());
        return made + "/";
    }();
    FILE* f = std::fopen((root + "doc.txt").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        CVModel model;
        model.LoadText(CVPath("doc.txt"));
    }
    CVMaterialMgr::GetInstance().ReleaseGroup(-1);
    CVTextureMgr::GetInstance().ReleaseGroup(-1);
    CVResMgr::GetInstance().RemoveAll();
    return 0;
}
