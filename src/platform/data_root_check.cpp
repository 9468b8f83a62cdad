#include "platform/data_root_check.h"

#include "engine/core/data_file.h"
#include "engine/core/pack.h"

#include <filesystem>
#include <memory>
#include <system_error>

using namespace ov::core;

namespace ov::platform {

namespace {

// With either pack the data may all be inside it; without packs, the loading
// layout the start shows and the first table the loader reads must be there.
constexpr const char* PACKS[] = {"PK/P000.DAT", "PK/P001.DAT"};
constexpr const char* FIRST_FILES[] = {"UI/600_LOADING.MNU", "DATA/SLG/LAND.DAT"};
// What the start reads before the title shows: its layouts, the font, the
// system texts and the first tables. Each must read whole from a pack or lie
// beside the packs as a loose file.
constexpr const char* START_ENTRIES[] = {
    "UI/600_LOADING.MNU", "UI/TITLE.MNU",      "UI/TITLE_MAINMENU.MNU", "UI/000_CMN_FOOT.MNU",
    "UI/FONT/FONT.QVA",   "MES/SYS.DAT",       "DATA/SLG/LAND.DAT",     "DATA/SLG/WEAPON.DAT",
    "DATA/SLG/SKILL.DAT",
};

bool OnDisk(const char* name)
{
    std::string path;
    return ResolveDiskPath(name, path);
}

void Append(std::string& list, const std::string& item)
{
    list += (list.empty() ? "" : ", ") + item;
}

// Opens the packs present as the game will, and reads the start's entries
// from them. A pack whose directory is damaged, or a start entry that does
// not read whole, is named in `damaged` unless a loose file stands in for it.
// Answers whether any pack is present.
bool CheckPacks(std::string& damaged)
{
    std::vector<std::unique_ptr<PackFile>> good;
    std::string badPacks;
    bool anyPack = false;
    for (const char* name : PACKS) {
        if (!OnDisk(name))
            continue;
        anyPack = true;
        auto pack = std::make_unique<PackFile>();
        if (pack->Open(name) < 0)
            Append(badPacks, std::string(name) + " (" + pack->GetOpenError() + ")");
        else
            good.push_back(std::move(pack));
    }
    if (!anyPack)
        return false;
    std::vector<uint8_t> bytes;
    for (const char* entry : START_ENTRIES) {
        if (OnDisk(entry))
            continue; // the loose file answers when the pack cannot
        const uint32_t key = MakePackKey(entry);
        const PackFile* holder = nullptr;
        for (auto it = good.rbegin(); it != good.rend() && !holder; ++it)
            if ((*it)->Find(key))
                holder = it->get();
        if (holder) {
            bytes.resize(static_cast<size_t>(holder->GetSize(key)));
            if (holder->Read(key, bytes.data(), 0, bytes.size()) != static_cast<int32_t>(bytes.size()))
                Append(damaged, std::string(entry) + " in " + holder->GetPath());
        } else if (!badPacks.empty()) {
            // Perhaps in the pack that cannot be read: the start cannot go on.
            Append(damaged, badPacks);
            badPacks.clear();
        }
    }
    return true;
}

} // namespace

bool ShellCheckDataRoot(std::string* report)
{
    const std::string root = GetDataRoot();
    std::error_code ec;
    std::string missing, damaged;
    if (!std::filesystem::is_directory(root, ec)) {
        missing = "the folder itself";
    } else if (CheckPacks(damaged)) {
        if (damaged.empty())
            return true;
    } else {
        for (const char* name : FIRST_FILES)
            if (!OnDisk(name))
                Append(missing, name);
        if (missing.empty())
            return true;
    }
    if (report) {
        *report = damaged.empty() ? "The game data was not found.\nLooked in: " + root + "\nMissing: " + missing
                                  : "The game data is damaged.\nLooked in: " + root + "\nDamaged: " + damaged;
        *report += "\nPut the game data (the windowsroot folder) next to the program.";
    }
    return false;
}

}  // namespace ov::platform
