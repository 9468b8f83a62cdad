// Every picture and voice the demo's tables, maps and screens name is in the
// built data root (the packs are made from it): the weapon pictures of every
// weapon, the portraits of every named character, officer and broker, the
// area pictures of every mission and training, the home's facility pictures
// at each level and their renovation stages, the results screen's rank
// medals, the painted map tiles of every map, the adjutants' voice lines,
// and every picture a layout names. The tactics icon sheet holds a drawing
// in every unit type's cell, and the briefing's layouts name drawn pictures,
// not the demo's placeholders.
#include "engine/core/qva.h"
#include "host/base/image_codec.h"
#include "model/weapon_info.h"
#include "tactics/screen/tactics_operations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
    // The results screen's rank medals.
    for (const char* rank : {"S", "A", "B", "C", "D", "F", "DEF_LINE"})
        c.Need("UI/RESULT/RES_RANK_" + std::string(rank) + ".QVA");
    const char* facilities[] = {"07_KKN_AIR", "11_KKN_LAND", "08_KKN_SEA", "06_MNT_AIR",  "10_MNT_LAND",
                                "09_MNT_SEA", "03_BARRACK", "02_MEDICAL", "04_KENKYU"};
    for (const char* f : facilities)
        for (int level = 1; level <= 3; ++level) {
            c.Need("UI/KYOTEN/HOMELV/KYO_BG_" + std::string(f) + Format("_LV%d.QVA", level));
            c.Need("UI/KYOTEN/HOMELV/KYO_LVUP_" + std::string(f).substr(3) + Format("_LV%d.QVA", level));
        }
    // A story game paints its map under the hexes: every map, by the number
    // the tactical screen reads from its file name (the campaign's and the
    // training's maps too, in their own range), has its six tiles.
    const std::regex fileLine("^file\\s+(\\S+)\\s*$");
    size_t maps = 0;
    std::set<int> numbers;
    for (const auto& entry : fs::directory_iterator(kData / "maps")) {
        if (entry.path().extension() != ".map")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, fileLine)) {
                ++maps;
                numbers.insert(ov::tactics::MapNumberOfScenario(m[1].str().c_str()));
                break;
            }
        }
    }
    ASSERT_GT(maps, 8u) << "the demo maps name no files";
    // The loose maps (the bench's MAP3W, the parade) read as 0: never a story battle.
    numbers.erase(0);
    for (int story : {901, 902, 903, 951})
        EXPECT_TRUE(numbers.count(story)) << "CAMP1-3 and TRAIN1 should read as 901-903 and 951, not " << story;
    EXPECT_GE(numbers.size(), 11u);
    for (int number : numbers)
        for (const char* tile : {"LT", "CT", "RT", "LB", "CB", "RB"})
            c.Need(Format("IMAGE/VMAP/VM_GDS%03d_", number) + tile + ".QVA");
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

TEST(DemoFiles, TheBriefingLayoutsNameNoPlaceholderPicture)
{
    const std::regex placeholder("^\\s*image\\s+/?UI/DEMO/(CHECKER|TILE)\\.QVA\\s*$", std::regex::icase);
    size_t layouts = 0;
    for (const auto& entry : fs::directory_iterator(kData / "ui")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".layout" || !(name.starts_with("111_") || name.starts_with("112_")))
            continue;
        ++layouts;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            EXPECT_FALSE(std::regex_match(line, placeholder)) << name << ":" << number << ": " << line;
        }
    }
    EXPECT_EQ(layouts, 4u);
}

// The icon sheet as the tactical windows read it: 24 x 24 cells, the column
// from the unit type, rows 0-9.
class IconSheet : public ::testing::Test
{
protected:
    static constexpr int kCell = 24;
    void SetUp() override
    {
        std::ifstream in(kRoot / "UI/ICN/WEP/ICN_WEP.QVA", std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(data.empty()) << "the icon sheet is not built";
        const ov::core::QvaImage qva = ov::core::FindQvaImage(data.data(), data.size());
        ASSERT_TRUE(ov::host::HostImageDecode(data.data() + qva.offset, data.size() - qva.offset, &sheet));
    }
    // The mean colour (B, G, R) and the opaque texel count of a cell; and
    // how many texels differ from the cell's first opaque one.
    struct Cell
    {
        double b = 0, g = 0, r = 0;
        int opaque = 0, varied = 0;
    };
    Cell At(int column, int row) const
    {
        Cell c;
        const uint8_t* first = nullptr;
        for (int y = row * kCell; y < (row + 1) * kCell; ++y)
            for (int x = column * kCell; x < (column + 1) * kCell; ++x) {
                const uint8_t* p = &sheet.bgra[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4];
                if (p[3] < 128)
                    continue;
                first = first ? first : p;
                ++c.opaque;
                c.varied += std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 60;
                c.b += p[0], c.g += p[1], c.r += p[2];
            }
        if (c.opaque)
            c.b /= c.opaque, c.g /= c.opaque, c.r /= c.opaque;
        return c;
    }
    ov::host::HostImage sheet;
};

TEST_F(IconSheet, EveryUnitTypeHasADrawingInEveryRow)
{
    ASSERT_GE(sheet.width, 55 * kCell);
    ASSERT_GE(sheet.height, 10 * kCell);
    for (int type = 0; type < 48; ++type)
        for (int row = 0; row < 10; ++row) {
            const Cell c = At(ov::model::WeaponInfo_t::GetIconColumn(type), row);
            // A plate filling the cell with a drawing on it, not a flat box.
            EXPECT_GT(c.opaque, kCell * kCell * 3 / 4) << "unit type " << type << ", row " << row;
            EXPECT_GT(c.varied, 20) << "unit type " << type << ", row " << row;
        }
}

TEST_F(IconSheet, TheSideRowsShowTheSideColours)
{
    // Row 1 is side 0 (blue), row 2 side 1 (red); row 0 is neutral.
    const Cell blue = At(ov::model::WeaponInfo_t::GetIconColumn(16), 1);
    const Cell red = At(ov::model::WeaponInfo_t::GetIconColumn(16), 2);
    const Cell grey = At(ov::model::WeaponInfo_t::GetIconColumn(16), 0);
    EXPECT_GT(blue.b, blue.r + 40);
    EXPECT_GT(red.r, red.b + 40);
    EXPECT_LT(std::abs(grey.r - grey.b), 30);
    // A tank's cell and a destroyer's show different drawings.
    const int tank = ov::model::WeaponInfo_t::GetIconColumn(16), ship = ov::model::WeaponInfo_t::GetIconColumn(37);
    int differ = 0;
    for (int y = kCell; y < 2 * kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const uint8_t* a = &sheet.bgra[(size_t(y) * size_t(sheet.width) + size_t(tank * kCell + x)) * 4];
            const uint8_t* b = &sheet.bgra[(size_t(y) * size_t(sheet.width) + size_t(ship * kCell + x)) * 4];
            differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
        }
    EXPECT_GT(differ, 40);
}

} // namespace
} // namespace demo_files
