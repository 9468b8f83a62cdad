// tabledump on the demo data root prints every table with the counts authored in data/tables/.
#include "model/game_document.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The command goes through the shell with stderr folded into stdout, so a failure text ends up in
// the returned string too. The root is pasted in unquoted, which lets a caller pass two arguments
// in one string.
std::string RunTableDump(const std::string& root, int& status)
{
    std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/tabledump " + root + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    // A failed popen leaves p null and ends the loop before fread is reached.
    while (p && (n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // The pipe is closed after the loop has drained it, so the tool never writes to a closed pipe.
    // The status is the raw value of pclose, good for a comparison with zero but not an exit code
    // as it stands.
    status = p ? pclose(p) : -1;
    return out;
}

void ExpectEveryTable(const std::string& out)
{
    // The count is matched together with the word after it, so an expected 4 does not match a
    // table of 48.
    const std::map<std::string, int> expected = {
        {"LAND.DAT", 100},        {"WARM.DAT", 27},     {"WEAPON.DAT", 48},  {"RESEARCH.DAT", 49},
        {"CLASS*.RUL", 4},        {"PRODEF/PROUSR", 1}, {"SKILL.DAT", 25},   {"CHARA.DAT", 6},
        {"SOLDIER.DAT", 300},     {"officer.dat", 4},   {"DEVELOP.DAT", 48}, {"SINARIO_INFO.DAT", 3},
        {"TRAINING_INFO.DAT", 2}, {"INVEST.DAT", 9}};
    for (const auto& [table, count] : expected)
        EXPECT_NE(out.find("== " + table + ": " + std::to_string(count) + " records"), std::string::npos)
            << table;
    // Names come out in UTF-8 and the numbers the rules name are there.
    EXPECT_NE(out.find("land 53 仮設橋 kind=10"), std::string::npos);
    EXPECT_NE(out.find("land 49 橋梁 kind=20"), std::string::npos);
    EXPECT_NE(out.find("weapon 3801 歩兵"), std::string::npos);
    EXPECT_NE(out.find("weapon 3873 民兵"), std::string::npos);
    EXPECT_NE(out.find("class 0 標準ルール"), std::string::npos);
}

TEST(TableDump, DemoRootPrintsEveryTableWithItsCount)
{
    int status = 0;
    std::string out = RunTableDump(ov::model::test::DemoRoot(), status);
    ASSERT_EQ(status, 0) << out;
    ExpectEveryTable(out);
}

// The same tables read from a pack built with grpk, over an empty data root.
TEST(TableDump, TablesFromAPack)
{
    ov::model::test::TempDataRoot tables;
    tables.CopyTables(ov::model::test::DemoRoot());
    ov::model::test::TempDataRoot empty;
    std::string pack = empty.dir() + "/P000.DAT"; // the only file under the root
    std::string cmd = std::string(OSTREVAN_BINARY_DIR) + "/bin/grpk create " + pack + " " + tables.dir();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int status = 0;
    // One string carries both the empty root and the pack path as separate arguments.
    std::string out = RunTableDump(empty.dir() + " " + pack, status);
    ASSERT_EQ(status, 0) << out;
    ExpectEveryTable(out);
}

TEST(TableDump, FailsWithTheFirstProblem)
{
    ov::model::test::TempDataRoot root;
    root.CopyTables(ov::model::test::DemoRoot());
    // The file is removed from a temporary copy, which leaves the demo root whole for the other
    // tests.
    std::remove((root.dir() + "/DATA/SLG/SKILL.DAT").c_str());
    int status = 0;
    std::string out = RunTableDump(root.dir(), status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("missing table file DATA/SLG/SKILL.DAT"), std::string::npos) << out;
}

} // namespace
