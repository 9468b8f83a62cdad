// Loading and rebuilding the battle tables.
#include "battle3d/battle_tables.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/cv_script.h"
#include "host/base/log.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace ov::core;

namespace ov::battle3d {

// The ".BIN" files are the record arrays as little-endian memory images.
static_assert(std::endian::native == std::endian::little);

// Shift-JIS names of the sources and anchors.
#define B3D_TERRAIN_LIST "\x92\x6E\x8C\x60\x83\x8A\x83\x58\x83\x67"       // terrain list
#define B3D_EFFECT_KANA "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67"        // effect
#define B3D_CATEGORY_LIST "\x8B\xE6\x95\xAA\x83\x8A\x83\x58\x83\x67"      // category list
// Adjacent literals are joined after their escapes are converted, so no hex escape runs on into
// the next piece.
#define B3D_CRASH_EFFECTS "\x92\xC4\x97\x8E" B3D_EFFECT_KANA "\x8E\x77\x92\xE8" // crash effect choice
#define B3D_BOMB_COMMON "\x94\x9A\x92\x65\x97\x70\x8B\xA4\x92\xCA\x90\xDD\x92\xE8" // bomb common settings

// Read path, write-back path, CSV source and size in bytes. Only this table spells its two binary
// paths in different letter case.
const BattleTableFile kTerrainFile = {"INFO/MAPINFO.BIN", "info/MapInfo.bin", "info/" B3D_TERRAIN_LIST ".CSV",
                                      sizeof(TerrainInfoRecord) * TERRAIN_COUNT};
const BattleTableFile kSceneFile = {"INFO/SCNINFO.BIN", "INFO/SCNINFO.BIN", "INFO/" B3D_EFFECT_KANA ".CSV",
                                    sizeof(SceneInfoRecord) * SCENE_COUNT};
const BattleTableFile kMatrixFile = {"INFO/SCNCHKMTX.BIN", "INFO/SCNCHKMTX.BIN", "INFO/" B3D_CATEGORY_LIST ".CSV",
                                     MATRIX_SIZE * MATRIX_SIZE};
const BattleTableFile kEffectFile = {"INFO/EFFINFO.BIN", "INFO/EFFINFO.BIN", "INFO/EFFECT.CSV",
                                     sizeof(EffectInfoRecord) * EFFECT_COUNT + sizeof(EffectTrailer)};
const BattleTableFile kWeaponFile = {"INFO/WEAPONINFO.BIN", "INFO/WEAPONINFO.BIN", "INFO/HVRF_WEAPON.CSV",
                                     sizeof(BattleWeaponRecord) * WEAPON_COUNT};
// With no write-back path and no CSV, this file cannot go through LoadRecords; Load reads it
// directly.
const BattleTableFile kSoundFile = {"INFO/SE.BIN", nullptr, nullptr, SOUND_BYTES};

namespace {

// Null means nobody is told. LoadRecords calls it before opening a CSV, so it also hears of
// sources that turn out to be missing.
void (*g_csvObserver)(const char* path) = nullptr;

// strncpy into a fixed field; a missing cell leaves the field as it was.
template <size_t N> void TextCell(const CVScript& csv, int row, int column, char (&field)[N])
{
    // A rebuild writes into zeroed records, so there a missing cell ends up as empty text.
    const char* text = csv.GetCellString(row, column);
    if (!text)
        return;
    // Like strncpy: the text, then zeros to the field's end; a text that
    // fills the field leaves no terminator.
    size_t n = 0;
    for (; n < N && text[n] != '\0'; ++n)
        field[n] = text[n];
    for (; n < N; ++n)
        field[n] = '\0';
}

int NumberCell(const CVScript& csv, int row, int column)
{
    // The cast cuts towards zero: 2.9 becomes 2 and -1.5 becomes -1. Whole numbers pass through a
    // float, which is exact up to 16777216.
    return static_cast<int>(csv.GetCellFloat(row, column, 0.0f));
}

// The integer after the first "Arms" of the cell; -1 without one.
int8_t ArmsNumber(const char* text)
{
    // The offset of 4 skips the word itself: "Arms12_x" gives 12, and "Arms" with no digits after
    // it gives 0, not -1.
    const char* at = text ? std::strstr(text, "Arms") : nullptr;
    return at ? static_cast<int8_t>(std::atoi(at + 4)) : static_cast<int8_t>(-1);
}

// Finds the cell from which a table's rows are counted, so rows added above it in the CSV do not
// shift the data. When it fails, the fill function returns false and LoadRecords leaves the
// caller's table untouched.
bool Anchor(const CVScript& csv, const char* text, int* row, int* column, const char* table)
{
    if (csv.FindCellByText(text, row, column))
        return true;
    OV_LOG_ERROR("battle3d", "%s: the CSV has no anchor cell; the table stays empty", table);
    return false;
}

// Reads a table's ".BIN" over its current records, or rebuilds it from the
// CSV with `fill` into fresh zeroed records and writes it back.
template <class Record, class Fill>
TableSource LoadRecords(const BattleTableFile& file, Record* table, size_t count, Fill fill)
{
    const size_t bytes = sizeof(Record) * count;
    CVFileMgr& files = CVFileMgr::GetInstance();
    // Any positive byte count is taken as success, even one below the full size; only zero or a
    // negative result leads on to the CSV.
    if (files.ReadFile(file.bin, table, static_cast<int32_t>(bytes)) > 0)
        return TableSource::Binary;
    if (g_csvObserver)
        g_csvObserver(file.csv);
    CVScript csv;
    if (!csv.LoadCSV(file.csv)) {
        OV_LOG_WARN("battle3d", "%s and its CSV source are both missing; the table stays empty", file.bin);
        return TableSource::None;
    }
    // The records start as zeros, which lets the fill functions leave cells and whole rows out.
    // Filling a separate block also means that a fill that fails halfway changes nothing in the
    // caller's table.
    auto fresh = std::make_unique<Record[]>(count);
    if (!fill(csv, fresh.get()))
        return TableSource::BadCsv;
    std::memcpy(static_cast<void*>(table), fresh.get(), bytes);
    // The table already holds the rebuilt records at this point, so CsvNoSave still means usable
    // data; only the saved copy failed.
    if (files.WriteFile(file.writeBack, table, static_cast<int32_t>(bytes)) != static_cast<int32_t>(bytes)) {
        OV_LOG_WARN("battle3d", "%s: rebuilt from its CSV but could not be written back", file.writeBack);
        return TableSource::CsvNoSave;
    }
    return TableSource::Csv;
}

// The effect file: the records, then the trailer.
struct EffectFileImage
{
    EffectInfoRecord effect[EFFECT_COUNT];
    EffectTrailer trailer;
};
// Padding between the members or at the end would move the trailer within the file image, so the
// build stops if there is any.
static_assert(sizeof(EffectFileImage) == sizeof(EffectInfoRecord) * EFFECT_COUNT + sizeof(EffectTrailer));

// Wraps one row of the byte matrix as a record, so that LoadRecords can treat the matrix as an
// array of records.
struct MatrixRow
{
    uint8_t entry[MATRIX_SIZE];
};
static_assert(sizeof(MatrixRow) == MATRIX_SIZE);

} // namespace

void BattleDataTables::SetCsvObserver(void (*observer)(const char* path))
{
    g_csvObserver = observer;
}

void BattleDataTables::Clear()
{
    std::memset(terrain, 0, sizeof terrain);
    std::memset(scene, 0, sizeof scene);
    std::memset(sceneMatrix, 0, sizeof sceneMatrix);
    std::memset(effect, 0, sizeof effect);
    std::memset(&effectTrailer, 0, sizeof effectTrailer);
    std::memset(weapon, 0, sizeof weapon);
    for (TableSource& s : source)
        s = TableSource::None;
}

bool FillTerrainTable(const CVScript& csv, TerrainInfoRecord* out)
{
    for (int i = 0; i < TERRAIN_COUNT; ++i) {
        TerrainInfoRecord& r = out[i];
        // There is no anchor here: record 0 is CSV row 2 and record 5 is row 7, so a row inserted
        // above shifts every record.
        const int row = i + 2;
        TextCell(csv, row, 0, r.name);
        for (int k = 0; k < 7; ++k)
            TextCell(csv, row, 1 + k, r.variant[k]);
    }
    return true;
}

bool FillSceneTable(const CVScript& csv, SceneInfoRecord* out)
{
    int r0 = 0, c0 = 0;
    if (!Anchor(csv, B3D_CATEGORY_LIST, &r0, &c0, kSceneFile.bin))
        return false;
    for (int i = 0; i < SCENE_COUNT; ++i) {
        const int row = r0 + 1 + i;
        const char* key = csv.GetCellString(row, c0);
        // A row with an empty key keeps its slot as a zeroed record, so record i always belongs to
        // the row i + 1 below the anchor.
        if (!key || !*key)
            continue;
        SceneInfoRecord& r = out[i];
        TextCell(csv, row, c0 + 1, r.model);
        for (int s = 0; s < 2; ++s) {
            // Index 2 is left out, so effect[s][2] stays empty in a rebuild. Counted from the
            // anchor column, set 0 takes offsets 3, 4, 6, 7 and 8, and set 1 takes 10, 11, 13, 14
            // and 15.
            for (int k = 0; k < 6; ++k)
                if (k != 2)
                    TextCell(csv, row, c0 + 3 + 7 * s + k, r.effect[s][k]);
            // The flags lie in pairs, one column for each s: offsets 16 and 17 here, and so on up
            // to 22 and 23 for underwater.
            r.showBackground[s] = NumberCell(csv, row, c0 + 16 + s);
            r.showSky[s] = NumberCell(csv, row, c0 + 18 + s);
            r.atSea[s] = NumberCell(csv, row, c0 + 20 + s);
            r.underwater[s] = NumberCell(csv, row, c0 + 22 + s);
        }
        r.stageCount = NumberCell(csv, row, c0 + 24);
    }
    return true;
}

bool FillSceneMatrix(const CVScript& csv, uint8_t (*out)[MATRIX_SIZE])
{
    int r0 = 0, c0 = 0;
    if (!Anchor(csv, "ATK", &r0, &c0, kMatrixFile.bin))
        return false;
    // Values start on the anchor's own row, four columns to its right: out[1][2] comes from row r0
    // + 1, column c0 + 6. The cast keeps the low eight bits, so -1 is stored as 255.
    for (int i = 0; i < MATRIX_READ; ++i)
        for (int j = 0; j < MATRIX_READ; ++j)
            out[i][j] = static_cast<uint8_t>(NumberCell(csv, r0 + i, c0 + 4 + j));
    return true;
}

bool FillEffectTable(const CVScript& csv, EffectInfoRecord* out, EffectTrailer* trailer)
{
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        EffectInfoRecord& r = out[i];
        const int row = i + 1;
        TextCell(csv, row, 4, r.name);
        // Bomb effects leave column 4 empty and name their model next to it.
        if (const char* name = csv.GetCellString(row, 4); name && !*name)
            TextCell(csv, row, 5, r.altName);
        for (int k = 0; k < 3; ++k)
            TextCell(csv, row, 9 + k, r.extra[k]);
        const int seconds = NumberCell(csv, row, 7);
        // -1 is a marker and passes unchanged; multiplied like the rest it would become -60. A
        // cell of 2 gives 120.
        r.duration = seconds == -1 ? -1 : seconds * 60;
        r.count = NumberCell(csv, row, 6);
        r.value = static_cast<float>(NumberCell(csv, row, 8));
    }
    int r0 = 0, c0 = 0;
    if (!Anchor(csv, B3D_CRASH_EFFECTS, &r0, &c0, kEffectFile.bin))
        return false;
    // The order is crossed: crash[0] lies three rows below the anchor and crash[1] two. Only the
    // anchor's row matters, as the column is fixed at 1.
    TextCell(csv, r0 + 3, 1, trailer->crash[0]);
    TextCell(csv, r0 + 2, 1, trailer->crash[1]);
    // This search reuses r0 and c0, so the crash names must be read before it. If it fails,
    // LoadRecords also drops the effect records filled above.
    if (!Anchor(csv, B3D_BOMB_COMMON, &r0, &c0, kEffectFile.bin))
        return false;
    for (int k = 0; k < 4; ++k)
        trailer->bomb[k] = static_cast<float>(NumberCell(csv, r0 + 2 + k, 1));
    return true;
}

bool FillWeaponTable(const CVScript& csv, BattleWeaponRecord* out)
{
    int used = 0;
    for (int row = 5; row < 5 + WEAPON_COUNT && used < WEAPON_COUNT; ++row) {
        const int number = NumberCell(csv, row, 0);
        // Numberless rows take no slot, so the records are packed: with row 5 blank, row 6 fills
        // record 0. A record's index therefore says nothing about its CSV row.
        if (number == 0)
            continue;
        BattleWeaponRecord& r = out[used++];
        r.number = number;
        r.gameWeapon = NumberCell(csv, row, 1);
        r.category = static_cast<int8_t>(NumberCell(csv, row, 2));
        TextCell(csv, row, 3, r.folder);
        TextCell(csv, row, 4, r.name);
        r.partCount = 0;
        for (int p = 0; p < WEAPON_PARTS; ++p) {
            BattleWeaponPart& part = r.part[p];
            // Each part spans six columns: part 0 starts at column 5, part 1 at 11. The column
            // after the model is not read, and the next one feeds both part.weapon and
            // part.folder.
            TextCell(csv, row, 5 + 6 * p, part.model);
            part.arms = ArmsNumber(csv.GetCellString(row, 8 + 6 * p));
            part.effect = static_cast<int8_t>(NumberCell(csv, row, 9 + 6 * p));
            part.category = static_cast<int8_t>(NumberCell(csv, row, 10 + 6 * p));
            part.weapon = NumberCell(csv, row, 7 + 6 * p);
            TextCell(csv, row, 7 + 6 * p, part.folder);
            // Counts the parts that name a model, and gaps are possible: with models only in parts
            // 0 and 2 the count is 2, so it is no upper bound for the index.
            if (part.model[0] != '\0')
                ++r.partCount;
        }
    }
    return true;
}

// Loads the tables one after another and notes in source where each came from; a table that fails
// does not stop the rest. The sounds must come last, because copying the effect records back
// overwrites their sound field.
void BattleDataTables::Load()
{
    source[0] = LoadRecords(kTerrainFile, terrain, TERRAIN_COUNT, FillTerrainTable);
    source[1] = LoadRecords(kSceneFile, scene, SCENE_COUNT, FillSceneTable);
    {
        MatrixRow rows[MATRIX_SIZE];
        // The current matrix goes in first, so when neither file can be used the copy back leaves
        // it as it was.
        std::memcpy(rows, sceneMatrix, sizeof rows);
        source[2] = LoadRecords(kMatrixFile, rows, MATRIX_SIZE, [](const CVScript& csv, MatrixRow* out) {
            uint8_t(*matrix)[MATRIX_SIZE] = &out[0].entry;
            return FillSceneMatrix(csv, matrix);
        });
        std::memcpy(sceneMatrix, rows, sizeof rows);
    }
    {
        auto image = std::make_unique<EffectFileImage>();
        std::memcpy(image->effect, effect, sizeof effect);
        image->trailer = effectTrailer;
        // The whole file counts as a single record, so effects and trailer are read, rebuilt and
        // written back in one piece.
        source[3] = LoadRecords(kEffectFile, image.get(), 1, [](const CVScript& csv, EffectFileImage* out) {
            return FillEffectTable(csv, out->effect, &out->trailer);
        });
        std::memcpy(effect, image->effect, sizeof effect);
        effectTrailer = image->trailer;
    }
    source[4] = LoadRecords(kWeaponFile, weapon, WEAPON_COUNT, FillWeaponTable);
    // Sound numbers of the effects: always from SE.BIN, bytes it lacks count 0.
    uint8_t sounds[SOUND_BYTES] = {};
    const int32_t got = CVFileMgr::GetInstance().ReadFile(kSoundFile.bin, sounds, SOUND_BYTES);
    source[5] = got > 0 ? TableSource::Binary : TableSource::None;
    // This replaces any sound number that came with the effect records, on every load. The loop
    // needs SOUND_BYTES to be at least EFFECT_COUNT.
    for (int i = 0; i < EFFECT_COUNT; ++i)
        effect[i].sound = sounds[i];
}

}  // namespace ov::battle3d
