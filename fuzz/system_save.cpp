// Fuzz target: the start-up load of the system save: SYSTEM.SAV in the save
// folder, and the same bytes as the data file SAVEDATA/SYS.BIN whose offset
// table the service resolves at the start of the request.
#include "engine/core/data_file.h"
#include "fuzz_temp.h"
#include "platform/p_savedata.h"
#include "platform/shell_services.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ov::platform;
using namespace ov::core;

namespace {

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string root;
    static const bool ready = [] {
        if (FuzzTempFolder().empty())
            return false;
        ShellSetProgramDir(FuzzTempFolder());
        ShellCreateSaveFolder();
        root = FuzzTempFolder() + "windowsroot/";
        SetDataRoot(root.c_str());
        return ::mkdir(root.c_str(), 0755) == 0 && ::mkdir((root + "SAVEDATA").c_str(), 0755) == 0;
    }();
    if (!ready)
        return 0;
    if (!WriteFile(ShellSaveFolder() + GetSystemSaveName(), data, size) ||
        !WriteFile(root + "SAVEDATA/SYS.BIN", data, size))
        return 0;
    if (p_savedata_init_load(SAVE_MODE_STARTUP_LOAD, SAVE_KIND_SYSTEM))
        for (int i = 0; i < 100000 && p_savedata_update() == 0; ++i)
            usleep(50);
    p_savedata_end();
    return 0;
}
