// Fuzz target: the window-size file SCREENSIZE.DAT in the save folder. Whatever
// it holds, the size read back is one a window can have.
#include "fuzz_temp.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace ov::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (FuzzTempFolder().empty())
            return false;
        ShellSetProgramDir(FuzzTempFolder());
        ShellCreateSaveFolder();
        return true;
    }();
    if (!ready)
        return 0;
    FILE* f = std::fopen(WindowSizeFilePath().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const WindowSize s = ReadWindowSize();
    if (s.width < 1 || s.width > 16384 || s.height < 1 || s.height > 16384)
        __builtin_trap();
    return 0;
}
