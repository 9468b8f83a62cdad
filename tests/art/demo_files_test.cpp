// Every picture and voice the demo's tables, maps and screens name is in the
// built data root (the packs are made from it): the weapon pictures of every
// weapon, the portraits of every named character, officer and broker, the
// area pictures of every mission and training, the home's facility pictures
// at each level and their renovation stages, the painted map tiles of every
// numbered map, the adjutants' voice lines, and every picture a layout names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace demo_files {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";
const fs::path kData = fs::path(OSTREVAN_SOURCE_DIR) / "data";

std::string Format(const char* pattern, int n)
{
    char path[128];
    std::snprintf(path, sizeof path, pattern, n);
    return path;
}

// The first cell of each line of a table source (remarks left out) that
// starts with a digit, as a number.
std::vector<int> FirstCells(const char* table)
{
    std::ifstream in(kData / "tables" / table);
    std::vector<int> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            out.push_back(std::stoi(line));
    return out;
}

// Cell n (0 = first) of each numbered line of a table source.
std::vector<int> Cells(const char* table, size_t n)
{
    std::ifstream in(kData / "tables" / table);
    std::vector<int> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        std::stringstream cells(line);
        std::string cell;
        for (size_t i = 0; i <= n && std::getline(cells, cell, ','); ++i)
            if (i == n)
                out.push_back(std::stoi(cell));
    }
    return out;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The data root's non-empty files by their names in capitals: the game's
// names are not case-sensitive.
const std::set<std::string>& BuiltFiles()
{
    static const std::set<std::string> files = [] {
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(kRoot))
            if (entry.is_regular_file() && entry.file_size() > 0)
                out.insert(Upper(fs::relative(entry.path(), kRoot).generic_string()));
        return out;
    }();
    return files;
}

struct Check
{
    std::set<std::string> missing;
    size_t checked = 0;
    void Need(const std::string& path)
    {
        ++checked;
        const std::string rel = path[0] == '/' ? path.substr(1) : path;
        if (!BuiltFiles().count(Upper(rel)))
            missing.insert(rel);
    }
    std::string List() const
    {
        std::string out;
        for (const std::string& m : missing)
            out += "\n  " + m;
        return out;
    }
};

TEST(DemoFiles, EveryPictureTheTablesAndMapsNameIsBuilt)
{
    Check c;
    for (int weapon : FirstCells("weapon.csv"))
        c.Need(Format("UI/WEAPON/WEAPON_%05d.QVA", weapon));
    ASSERT_GT(c.checked, 40u) << "the weapon table was not read";
    // The characters' portrait number is their special number (cell 17).
    for (int portrait : Cells("chara.csv", 17))
        c.Need(Format("UI/CHARA/CHARA_%03d.QVA", portrait));
    for (int officer : FirstCells("officer.csv"))
        c.Need(Format("UI/CHARA_OFFICER/OFFICER_%03d.QVA", officer));
    for (int broker : FirstCells("broker.csv"))
        c.Need(Format("UI/CHARA_BROKER/BROKER_%03d.QVA", broker));
    for (const char* table : {"sinario_info.csv", "training_info.csv"})
        for (int area : FirstCells(table))
            c.Need(Format("UI/KYOTEN/AREA/KYOTEN_PIC_AREA%03d.QVA", area));
    c.Need("UI/KYOTEN/AREA/AREA_MAP.QVA");
    const char* facilities[] = {"07_KKN_AIR", "11_KKN_LAND", "08_KKN_SEA", "06_MNT_AIR",  "10_MNT_LAND",
                                "09_MNT_SEA", "03_BARRACK", "02_MEDICAL", "04_KENKYU"};
    for (const char* f : facilities)
        for (int level = 1; level <= 3; ++level) {
            c.Need("UI/KYOTEN/HOMELV/KYO_BG_" + std::string(f) + Format("_LV%d.QVA", level));
            c.Need("UI/KYOTEN/HOMELV/KYO_LVUP_" + std::string(f).substr(3) + Format("_LV%d.QVA", level));
        }
    // A story game paints its map under the hexes: every numbered map.
    const std::regex numbered("map([0-9]+)\\.map");
    for (const auto& entry : fs::directory_iterator(kData / "maps")) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, m, numbered))
            for (const char* tile : {"LT", "CT", "RT", "LB", "CB", "RB"})
                c.Need(Format("IMAGE/VMAP/VM_GDS%03d_", std::stoi(m[1])) + tile + ".QVA");
    }
    EXPECT_TRUE(c.missing.empty()) << c.missing.size() << " of " << c.checked
                                   << " pictures are not built:" << c.List();
}

TEST(DemoFiles, EveryPictureALayoutNamesIsBuilt)
{
    Check c;
    const std::regex image("^\\s*image\\s+(\\S+\\.QVA)\\s*$", std::regex::icase);
    for (const char* folder : {"ui", "story", "ui_menu"})
        for (const auto& entry : fs::directory_iterator(kData / folder)) {
            if (entry.path().extension() != ".layout")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (std::regex_match(line, m, image))
                    c.Need(m[1]);
            }
        }
    ASSERT_GT(c.checked, 50u) << "no layout names a picture";
    EXPECT_TRUE(c.missing.empty()) << c.missing.size() << " pictures are not built:" << c.List();
}

TEST(DemoFiles, EveryAdjutantVoiceLineIsBuilt)
{
    // The home's pages and the operator panel play lines 0-53 of officers 1-4.
    Check c;
    for (const char* officer : {"A", "B", "C", "D"})
        for (int line = 0; line <= 53; ++line)
            c.Need(std::string("VOICE/OFFICER/") + officer + "/" + officer + Format("%02d.ogg", line));
    EXPECT_TRUE(c.missing.empty()) << c.missing.size() << " voice lines are not built:" << c.List();
}

} // namespace
} // namespace demo_files
