// Fuzz target: a save journal left by a save cut short, read by the recovery
// that runs before every load. The input is the journal of the game save in
// slot 0, beside waiting temporary files of that save, of the system save and
// of another writer. Whatever the journal says, nothing outside the save
// folder changes, no journal and no save's temporary file is left, and
// nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_temp.h"
#include "platform/p_savedata.h"

using namespace ov::platform;

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

void Write(const fs::path& path, const std::string& text)
{
    Write(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FuzzTempFolder().empty())
        return 0;
    const fs::path top = FuzzTempFolder();
    const fs::path folder = top / "SAVEDATA";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // Beside the folder: what a name leaving it would reach.
    Write(top / "outside", "outside");
    Write(top / "outside.tmp", "outside.tmp");
    fs::remove(top / "SAVEDATA.tmp", ec);

    Write(folder / (std::string("GAMEDATA00.SAV") + SAVE_JOURNAL_SUFFIX), data, size);
    for (const char* name : {"GAMEDATA00.SAV.tmp", "GAMEDATA00.SAV.info.tmp", "SYSTEM.SAV.tmp", "GAMEDATA00.SAV",
                             "SCREENSIZE.DAT.tmp"})
        Write(folder / name, name);

    RecoverInterruptedSaves(folder.string());

    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() >= 7 && name.compare(name.size() - 7, 7, SAVE_JOURNAL_SUFFIX) == 0)
            __builtin_trap(); // a journal outlived its recovery
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
            (name.rfind("GAMEDATA", 0) == 0 || name.rfind("SYSTEM.SAV", 0) == 0))
            __builtin_trap(); // a save's temporary file outlived it
    }
    for (const char* name : {"outside", "outside.tmp"}) {
        FILE* f = std::fopen((top / name).c_str(), "rb");
        char buffer[32] = {};
        const size_t n = f ? std::fread(buffer, 1, sizeof buffer, f) : 0;
        if (f)
            std::fclose(f);
        if (std::string(buffer, n) != name)
            __builtin_trap(); // a file outside the folder was touched
    }
    if (fs::exists(top / "SAVEDATA.tmp", ec))
        __builtin_trap();
    return 0;
}
