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
// What the start and a new game read first: the layouts of the loading, title
// and home screens, the fonts, the system texts, the first tables and the
// scripts of the title and of a new game. Each must read whole (and match its
// check value) from a pack, or lie beside the packs as a loose file; one that
// neither pack holds is missing.
constexpr const char* START_ENTRIES[] = {
    "UI/600_LOADING.MNU",
    "UI/TITLE.MNU",
    "UI/TITLE_MAINMENU.MNU",
    "UI/000_CMN_FOOT.MNU",
    "UI/000_CMN_HEAD.MNU",
    "UI/020_SAVELOAD.MNU",
    "UI/100_KYOTEN_DIALOG.MNU",
    "UI/101_KYOTEN_BG.MNU",
    "UI/101_KYOTEN_HEAD.MNU",
    "UI/101_KYOTEN_MENU.MNU",
    "UI/101_KYOTEN_R_INF.MNU",
    "UI/101_KYOTEN_R_TOP.MNU",
    "UI/230_SYSTEM_MENU.MNU",
    "UI/FONT/FONT.QVA",
    "UI/FONT/FONT_BIG.QVA",
    "UI/FONT/FONT_RES_NUM.QVA",
    "UI/FONT/FONT_SLG_NUM.QVA",
    "UI/FONT/FONT_SLG_RF_NUM.QVA",
    "UI/FONT/FONT_SLG_INF_NUM.QVA",
    "MES/SYS.DAT",
    "DATA/SLG/LAND.DAT",
    "DATA/SLG/WEAPON.DAT",
    "DATA/SLG/SKILL.DAT",
    "DATA/SCRIPT/TITLE/TITLETK.SD",
    "DATA/SCRIPT/MAIN/MAINTK.SD",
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
// not read whole, is named in `damaged` unless a loose file stands in for it;
// a start entry found nowhere is named in `missing`. Answers whether any pack
// is present.
bool CheckPacks(std::string& missing, std::string& damaged)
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
    bool badPackNamed = false;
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
            badPackNamed = true;
        } else if (!badPackNamed) {
            Append(missing, entry);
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
    } else if (CheckPacks(missing, damaged)) {
        if (damaged.empty() && missing.empty())
            return true;
    } else {
        for (const char* name : FIRST_FILES)
            if (!OnDisk(name))
                Append(missing, name);
        if (missing.empty())
            return true;
    }
    if (report) {
        *report = damaged.empty() ? "The game data was not found.\nLooked in: " + root
                                  : "The game data is damaged.\nLooked in: " + root + "\nDamaged: " + damaged;
        if (!missing.empty())
            *report += "\nMissing: " + missing;
        *report += "\nPut the game data (the windowsroot folder) next to the program.";
    }
    return false;
}

}  // namespace ov::platform
