// Fuzz target: a fight record file as b3drun reads it, shown by the 3D
// battle window until it closes.
#include "battle3d/halvek_window.h"
#include "harness/battle3d/record_file.h"
#include "engine/core/cv_file_mgr.h"
#include "fuzz_temp.h"
#include "model/document_event.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace ov::battle3d;
using namespace ov::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ov::rules::ZezoZovevRecord record;
    std::string error;
    if (!ParseZezoZovevRecord(data, size, record, error))
        return 0;
    CVFileMgr::ClearHooks();
    CVFileMgr::GetInstance().SetRootPath(FuzzTempFolder().c_str()); // no battle data
    ov::model::zqCEvent done;
    GWinHalvekRF window;
    window.StartZezoZovev(&record, &done);
    for (int f = 0; f < 20 && window.IsVisible(); ++f)
        window.DrawContents(0);
    return done.signalCount() == 1 ? 0 : -1;
}
