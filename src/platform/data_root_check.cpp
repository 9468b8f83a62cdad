#include "platform/data_root_check.h"

#include "engine/core/data_file.h"

#include <filesystem>
#include <system_error>

namespace {

// With either pack the data may all be inside it; without packs, the loading
// layout the start shows and the first table the loader reads must be there.
constexpr const char* PACKS[] = {"PK/P000.DAT", "PK/P001.DAT"};
constexpr const char* FIRST_FILES[] = {"UI/600_LOADING.MNU", "DATA/SLG/LAND.DAT"};

bool OnDisk(const char* name)
{
    std::string path;
    return ResolveDiskPath(name, path);
}

} // namespace

bool ShellCheckDataRoot(std::string* report)
{
    const std::string root = GetDataRoot();
    std::error_code ec;
    std::string missing;
    if (!std::filesystem::is_directory(root, ec)) {
        missing = "the folder itself";
    } else {
        for (const char* pack : PACKS)
            if (OnDisk(pack))
                return true;
        for (const char* name : FIRST_FILES)
            if (!OnDisk(name))
                missing += (missing.empty() ? "" : ", ") + std::string(name);
        if (missing.empty())
            return true;
    }
    if (report)
        *report = "The game data was not found.\nLooked in: " + root + "\nMissing: " + missing +
                  "\nPut the game data (the windowsroot folder) next to the program.";
    return false;
}
