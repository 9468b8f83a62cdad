// The catalogue on the demo weapons against what tabledump prints of the
// same data root: the count of every height and type value, and the weapon
// descriptions built by tablegen from data/tables/weapondesc.csv.
#include "home/weapon_catalogue.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/weapon_info.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ov::home;

// Runs tabledump on the demo data root and returns the output lines that begin with the prefix, in
// printed order. The output is read to its end before the pipe is closed. Callers keep the
// trailing space in the prefix: "weapon " passes over the "weapondesc" lines, which a bare
// "weapon" would also match.
std::vector<std::string> TableDumpLines(const std::string& prefix)
{
    const std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/tabledump " + ov::model::test::DemoDataRoot();
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while (p && (n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // A pipe that never opened counts as -1, so a failed start and a non-zero exit status both
    // fail here. The expectation is not fatal: the caller then goes on with whatever lines were
    // read, possibly none.
    EXPECT_EQ(p ? pclose(p) : -1, 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Reads the integer after " key=" in a dump line, or -1 when the key is absent. The leading space
// keeps a key from matching the tail of a longer one. For "layer" the number starts 7 characters
// past the match: five letters, the space and the equals sign.
int Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + key.size() + 2));
}

class CatalogueDemo : public ov::model::test::DemoDocumentSuite
{
};

TEST_F(CatalogueDemo, CountsOfEveryHeightAndTypeMatchTheTableDump)
{
    const std::vector<std::string> weapons = TableDumpLines("weapon ");
    ASSERT_EQ(int(weapons.size()), doc().tables().getWeaponCount());
    // Reading a missing key through operator[] yields 0, so a height or type that the dump never
    // mentions is still compared, against a count of zero.
    std::map<int, int> byLayer, byType;
    for (const std::string& w : weapons) {
        ++byLayer[Field(w, "layer")];
        ++byType[Field(w, "type")];
    }
    CatalogueList list;
    for (int i = 0; i < doc().tables().getWeaponCount(); ++i)
        list.push_back(&doc().tables().getWeaponAt(i));
    GDatabase db(&doc());
    db.SetWeaponList(list);
    // The empty filter is zero in all four rows, and zero sets no condition, so the whole list
    // must be counted.
    EXPECT_EQ(db.CountMatches({}), int(weapons.size()));
    for (int h = 1; h <= kFilterLargest[FILTER_HEIGHT]; ++h)
        EXPECT_EQ(db.CountMatches({{0, h, 0, 0}}), byLayer[h]) << "height " << h;
    for (int t = 1; t <= kFilterLargest[FILTER_TYPE]; ++t)
        EXPECT_EQ(db.CountMatches({{0, 0, t, 0}}), byType[t]) << "type " << t;
    // The demo has weapons on every layer from high air to underwater.
    for (int h = 1; h <= 5; ++h)
        EXPECT_GT(byLayer[h], 0) << h;
}

// data/tables/weapondesc.csv as tablegen reads it: number, name, three short
// texts, then the description (its own commas kept).
std::map<int, std::string> DescriptionSource()
{
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/data/tables/weapondesc.csv");
    std::map<int, std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and # lines have no number in their first cell, and std::stoi would throw on
        // them.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream s(line);
        std::string cell;
        while (std::getline(s, cell, ','))
            cells.push_back(cell);
        // std::getline gives no cell after a final comma, so a row with empty last columns comes
        // out short. Padding to six keeps cells[5] valid.
        while (cells.size() < 6)
            cells.push_back("");
        std::string description = cells[5];
        // A row split into eight cells has its description in cells 5, 6 and 7; joining them with
        // commas restores the text.
        for (size_t c = 6; c < cells.size(); ++c)
            description += "," + cells[c];
        rows[std::stoi(cells[0])] = "weapondesc " + cells[0] + " " + cells[1] + " short=" + cells[2] + "|" +
                                    cells[3] + "|" + cells[4] + " desc=" + description;
    }
    return rows;
}

TEST_F(CatalogueDemo, DescriptionsComeBackAsTheirSourceRows)
{
    const std::map<int, std::string> source = DescriptionSource();
    const std::vector<std::string> dumped = TableDumpLines("weapondesc ");
    ASSERT_EQ(dumped.size(), source.size());
    for (const std::string& line : dumped) {
        // 11 is the length of "weapondesc " with its space, so the number starts there.
        const int number = std::stoi(line.substr(11));
        ASSERT_TRUE(source.count(number)) << line;
        EXPECT_EQ(line, source.at(number));
    }
    // These checks pin what the rest of the test depends on: 3854 has a description row and 3877
    // has none.
    EXPECT_TRUE(source.count(3854) && source.count(3867));
    EXPECT_FALSE(source.count(3877));

    // The catalogue reads the same records; 3877 opens an empty window.
    GDatabase db(&doc());
    db.LoadDescription(doc().tables().getWeaponInfo(3854));
    EXPECT_EQ(db.Description().weapon, 3854);
    EXPECT_GE(db.DescriptionLines().size(), 2u);
    db.LoadDescription(doc().tables().getWeaponInfo(3877));
    EXPECT_TRUE(db.Description().name.empty());
    EXPECT_TRUE(db.DescriptionLines().empty());
    EXPECT_FLOAT_EQ(db.PreviewDistanceNow(), PreviewDistance(doc().tables().getWeaponInfo(3877).lastNumber));
}

} // namespace
