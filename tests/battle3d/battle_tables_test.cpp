// The battle tables: their CSV readings, anchors, packed weapon rows, the
// write-back and its file names, and the sound numbers from SE.BIN.
#include "battle3d/battle_tables.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/cv_script.h"
#include "engine/core/path_fold.h"
#include "support/pack_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ov::battle3d;
using namespace ov::core;

namespace {

// Shift-JIS spellings the game's CSV files use.
const std::string kTerrainCsv = "info/\x92\x6E\x8C\x60\x83\x8A\x83\x58\x83\x67.CSV";
const std::string kCategoryAnchor = "\x8B\xE6\x95\xAA\x83\x8A\x83\x58\x83\x67";
const std::string kSceneCsv = "INFO/\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67.CSV";
const std::string kMatrixCsv = "INFO/" + kCategoryAnchor + ".CSV";
const std::string kCrashAnchor = "\x92\xC4\x97\x8E\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67\x8E\x77\x92\xE8";
const std::string kBombAnchor = "\x94\x9A\x92\x65\x97\x70\x8B\xA4\x92\xCA\x90\xDD\x92\xE8";

// A CSV table built cell by cell (rows and columns from 0).
struct CsvSheet
{
    std::vector<std::vector<std::string>> rows;
    CsvSheet& set(int row, int column, const std::string& text)
    {
        if (rows.size() <= size_t(row))
            rows.resize(size_t(row) + 1);
        auto& r = rows[size_t(row)];
        if (r.size() <= size_t(column))
            r.resize(size_t(column) + 1);
        r[size_t(column)] = text;
        return *this;
    }
    std::string text() const
    {
        std::string out;
        for (const auto& r : rows) {
            for (size_t c = 0; c < r.size(); ++c)
                out += (c ? "," : "") + r[c];
            out += ",\r\n"; // a closing separator keeps the last cell
        }
        return out;
    }
};

class BattleTables : public ::testing::Test
{
protected:
    BattleTables()
    {
        CVFileMgr::ClearHooks();
        CVFileMgr::GetInstance().SetRootPath(root.Path().c_str());
        // The game names its files under the battle root; on disk the
        // Shift-JIS names are spelt in UTF-8.
        std::filesystem::create_directories(root.Path() + "INFO");
    }
    ~BattleTables() override { CVFileMgr::GetInstance().SetRootPath(""); }
    // Writes a game-named file (Shift-JIS components spelt as on disk).
    void Put(const std::string& gameName, const std::string& bytes)
    {
        std::string host;
        ASSERT_TRUE(ResolveForWrite(root.Path(), gameName, host)) << gameName;
        std::ofstream(host, std::ios::binary) << bytes;
    }
    std::vector<uint8_t> Host(const std::string& rel) { return ovtest::ReadHostFile(root.Path() + rel); }
    std::unique_ptr<BattleDataTables> Load()
    {
        auto t = std::make_unique<BattleDataTables>();
        t->Load();
        return t;
    }
    ovtest::TempDataRoot root;
};

TEST_F(BattleTables, MatrixTakesFifteenByFifteenFromTheAnchorAndIsWrittenBack)
{
    CsvSheet m;
    m.set(3, 1, "ATK");
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            m.set(3 + i, 5 + j, std::to_string(i * 16 + j + 1));
    m.set(3, 5, "12.7"); // a number cell reads as atoi does
    Put(kMatrixCsv, m.text());
    auto t = Load();
    EXPECT_EQ(t->source[2], TableSource::Csv);
    EXPECT_EQ(t->sceneMatrix[0][0], 12);
    EXPECT_EQ(t->sceneMatrix[0][1], 2);
    EXPECT_EQ(t->sceneMatrix[14][14], 14 * 16 + 14 + 1);
    EXPECT_EQ(t->sceneMatrix[15][0], 0); // beyond the 15 x 15 read
    EXPECT_EQ(t->sceneMatrix[0][15], 0);
    const auto bin = Host("INFO/SCNCHKMTX.BIN");
    ASSERT_EQ(bin.size(), size_t(MATRIX_SIZE * MATRIX_SIZE));
    EXPECT_EQ(bin[14 * MATRIX_SIZE + 14], t->sceneMatrix[14][14]);
}

TEST_F(BattleTables, WeaponRowsArePackedAndTheirPartsRead)
{
    CsvSheet w;
    w.set(5, 0, "0").set(6, 0, "0");
    w.set(7, 0, "120").set(7, 1, "3854").set(7, 2, "4").set(7, 3, "tank01").set(7, 4, "Main tank");
    w.set(7, 5, "turret").set(7, 7, "7").set(7, 8, "Arms12").set(7, 9, "3").set(7, 10, "2");
    w.set(7, 11, "gun").set(7, 13, "hull_b").set(7, 14, "x Arms03").set(7, 17, "");
    w.set(8, 0, "121").set(8, 4, "0123456789012345678901234567890123456789"); // wider than its field
    Put("INFO/HVRF_WEAPON.CSV", w.text());
    auto t = Load();
    const BattleWeaponRecord& r = t->weapon[0];
    EXPECT_EQ(r.number, 120);
    EXPECT_EQ(r.gameWeapon, 3854);
    EXPECT_EQ(r.category, 4);
    EXPECT_EQ(FieldText(r.folder), "tank01");
    EXPECT_EQ(r.part[0].arms, 12);
    EXPECT_EQ(r.part[0].effect, 3);
    EXPECT_EQ(r.part[0].category, 2);
    EXPECT_EQ(r.part[0].weapon, 7);
    EXPECT_EQ(FieldText(r.part[0].folder), "7"); // text reading of the same cell
    EXPECT_EQ(r.part[1].arms, 3);
    EXPECT_EQ(r.part[2].arms, -1); // no "Arms" in the cell
    EXPECT_EQ(r.partCount, 2);
    // A name that fills its field keeps no terminator; readers stop at the end.
    EXPECT_EQ(FieldText(t->weapon[1].name), "01234567890123456789012345678901");
    EXPECT_EQ(t->weapon[1].number, 121);
    EXPECT_EQ(t->weapon[2].number, 0);
}

TEST_F(BattleTables, EffectRowsTrailerAndSoundNumbers)
{
    CsvSheet e;
    e.set(1, 4, "fire").set(1, 6, "3").set(1, 7, "2").set(1, 8, "12.5").set(1, 9, "trail");
    e.set(2, 4, "").set(2, 5, "bomb_03").set(2, 7, "-1");
    e.set(3, 7, "");
    e.set(80, 0, kCrashAnchor).set(82, 1, "crash_b").set(83, 1, "crash_a");
    e.set(90, 3, kBombAnchor);
    for (int k = 0; k < 4; ++k)
        e.set(92 + k, 1, std::to_string(10 + k));
    Put("INFO/EFFECT.CSV", e.text());
    std::string se(64, '\0');
    se[0] = 7;
    se[2] = 9;
    Put("INFO/SE.BIN", se.substr(0, 3)); // shorter than the table: the rest reads 0
    auto t = Load();
    EXPECT_EQ(FieldText(t->effect[0].name), "fire");
    EXPECT_EQ(t->effect[0].count, 3);
    EXPECT_EQ(t->effect[0].duration, 120);
    EXPECT_EQ(t->effect[0].value, 12.0f);
    EXPECT_EQ(FieldText(t->effect[0].extra[0]), "trail");
    EXPECT_EQ(FieldText(t->effect[1].altName), "bomb_03"); // only when the name cell is there and empty
    EXPECT_EQ(t->effect[1].duration, -1);
    EXPECT_EQ(FieldText(t->effect[2].altName), ""); // an empty name, nothing beside it
    EXPECT_EQ(t->effect[2].duration, 0);
    EXPECT_EQ(FieldText(t->effectTrailer.crash[0]), "crash_a");
    EXPECT_EQ(FieldText(t->effectTrailer.crash[1]), "crash_b");
    EXPECT_EQ(t->effectTrailer.bomb[3], 13.0f);
    EXPECT_EQ(t->effect[0].sound, 7u);
    EXPECT_EQ(t->effect[2].sound, 9u);
    EXPECT_EQ(t->effect[5].sound, 0u);

    // From its ".BIN" the sound numbers still come from SE.BIN.
    ASSERT_EQ(Host("INFO/EFFINFO.BIN").size(), size_t(6448));
    Put("INFO/SE.BIN", std::string(1, '\x21'));
    auto again = Load();
    EXPECT_EQ(again->source[3], TableSource::Binary);
    EXPECT_EQ(FieldText(again->effect[0].name), "fire");
    EXPECT_EQ(again->effect[0].sound, 0x21u);
    EXPECT_EQ(again->effect[2].sound, 0u);
}

TEST_F(BattleTables, SceneRowsBelowTheAnchorSkipEmptyKeys)
{
    CsvSheet s;
    s.set(2, 1, kCategoryAnchor);
    s.set(3, 1, "1").set(3, 2, "scn_air").set(3, 4, "a0").set(3, 6, "never").set(3, 12, "d0");
    s.set(3, 17, "1").set(3, 20, "1").set(3, 23, "1").set(3, 25, "2");
    s.set(4, 2, "skipped"); // no key in the anchor column
    s.set(5, 1, "3").set(5, 2, "scn_sea");
    Put(kSceneCsv, s.text());
    CsvSheet terrain;
    terrain.set(2, 0, "plain").set(2, 1, "bg_plain").set(2, 7, "bg_sea");
    Put(kTerrainCsv, terrain.text());
    auto t = Load();
    EXPECT_EQ(FieldText(t->scene[0].model), "scn_air");
    EXPECT_EQ(FieldText(t->scene[0].effect[0][0]), "a0");
    EXPECT_EQ(FieldText(t->scene[0].effect[0][2]), ""); // slot 2 is not read
    EXPECT_EQ(FieldText(t->scene[0].effect[1][1]), "d0");
    EXPECT_EQ(t->scene[0].showBackground[0], 1);
    EXPECT_EQ(t->scene[0].showSky[1], 1);
    EXPECT_EQ(t->scene[0].underwater[0], 1);
    EXPECT_EQ(t->scene[0].stageCount, 2);
    EXPECT_EQ(FieldText(t->scene[1].model), "");
    EXPECT_EQ(FieldText(t->scene[2].model), "scn_sea");
    EXPECT_EQ(FieldText(t->terrain[0].name), "plain");
    EXPECT_EQ(FieldText(t->terrain[0].variant[6]), "bg_sea");
    // Written back under its other spelling, read under the first.
    EXPECT_EQ(Host("INFO/MapInfo.bin").size(), size_t(7680));
    EXPECT_EQ(Load()->source[0], TableSource::Binary);
}

TEST_F(BattleTables, ASecondLoadReadsOnlyTheBinaries)
{
    CsvSheet m;
    m.set(0, 0, "ATK").set(0, 4, "5");
    Put(kMatrixCsv, m.text());
    Put("INFO/EFFECT.CSV", CsvSheet().set(1, 4, "x").set(5, 0, kCrashAnchor).set(6, 0, kBombAnchor).text());
    Put("INFO/HVRF_WEAPON.CSV", CsvSheet().set(5, 0, "1").text());
    Put(kTerrainCsv, CsvSheet().set(2, 0, "t").text());
    Put(kSceneCsv, CsvSheet().set(0, 0, kCategoryAnchor).text());
    static std::vector<std::string> opened;
    opened.clear();
    BattleDataTables::SetCsvObserver([](const char* path) { opened.push_back(path); });
    Load();
    EXPECT_EQ(opened.size(), 5u);
    opened.clear();
    auto t = Load();
    BattleDataTables::SetCsvObserver(nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(t->sceneMatrix[0][0], 5);
}

TEST_F(BattleTables, NoSourceWritesNothingAndABadCsvIsNotSaved)
{
    // The matrix CSV lacks its anchor: the table stays zero and unsaved.
    Put(kMatrixCsv, CsvSheet().set(0, 0, "atk").set(0, 4, "5").text());
    auto t = Load();
    EXPECT_EQ(t->source[0], TableSource::None);
    EXPECT_EQ(t->source[2], TableSource::BadCsv);
    EXPECT_EQ(t->source[5], TableSource::None);
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "info/MapInfo.bin"));
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "INFO/SCNCHKMTX.BIN"));
    EXPECT_EQ(t->sceneMatrix[0][0], 0);
    // A source that turns up later is read then.
    Put(kMatrixCsv, CsvSheet().set(0, 0, "ATK").set(0, 4, "5").text());
    EXPECT_EQ(Load()->sceneMatrix[0][0], 5);
}

TEST_F(BattleTables, AShortBinaryLeavesTheRestAsItWas)
{
    std::string bin(MATRIX_SIZE, '\0');
    bin[1] = 4;
    Put("INFO/SCNCHKMTX.BIN", bin);
    BattleDataTables t;
    t.sceneMatrix[2][0] = 9;
    t.Load();
    EXPECT_EQ(t.source[2], TableSource::Binary);
    EXPECT_EQ(t.sceneMatrix[0][1], 4);
    EXPECT_EQ(t.sceneMatrix[2][0], 9);
}

} // namespace
