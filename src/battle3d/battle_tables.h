// The six fixed-size tables the 3D battle scene looks everything up in:
// terrains (background models), scenes (scene model, effects, switches),
// the scene check matrix (attacker category x defender category -> scene),
// effects (with a trailer of crash effects and bomb settings), battle
// weapons (models, parts, armament per game weapon) and sound effects.
//
// Each table is read whole from its ".BIN" file (the record array itself,
// little-endian, no header) under the engine file manager's root. When that
// file gives nothing, the table is rebuilt from its Shift-JIS CSV source and
// written back, so the CSV is parsed once. A table without either stays zero
// and nothing is written, so a CSV added later is still read. Text fields are
// filled like strncpy: a field the text fills has no terminator, and every
// reader goes through FieldText, which stops at the field's end.
#pragma once

#include "engine/core/cv_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov::core { class CVScript; }

namespace ov::battle3d {

inline constexpr int TERRAIN_COUNT = 60;
inline constexpr int SCENE_COUNT = 167;
inline constexpr int MATRIX_SIZE = 34;
inline constexpr int MATRIX_READ = 15; // entries read from the CSV per row and column
inline constexpr int EFFECT_COUNT = 64;
inline constexpr int WEAPON_COUNT = 1400;
inline constexpr int WEAPON_PARTS = 5;
inline constexpr int SOUND_BYTES = 64;
inline constexpr int CATEGORY_CLASSES = 4; // air, ground, sea surface, underwater

struct TerrainInfoRecord
{
    char name[16];
    char variant[7][16]; // background variant names, by variant number 0-6
};

struct SceneInfoRecord
{
    char model[32];
    char effect[2][6][32]; // [side][slot]; slot 2 is never filled
    int32_t showBackground[2];
    int32_t showSky[2];
    int32_t atSea[2];
    int32_t underwater[2];
    int32_t stageCount;
};

struct EffectInfoRecord
{
    char name[16];
    char altName[16];
    char extra[3][16]; // bomb trail in the air, under water, bomb explosion
    int32_t duration;  // frames at 60 per second; -1 kept
    int32_t count;
    float value;
    uint8_t reserved[4];
    uint32_t sound; // always from SE.BIN
};

struct EffectTrailer
{
    char crash[2][16];
    float bomb[4];
};

struct BattleWeaponPart
{
    char model[32];
    int8_t arms; // -1 when the cell names no "Arms"
    int8_t effect;
    int8_t category;
    uint8_t reserved;
    int32_t weapon; // 0: the record's own weapon number
    char folder[16];
};

struct BattleWeaponRecord
{
    int32_t number; // 0: empty record
    int32_t gameWeapon;
    int8_t category;
    char folder[16];
    char name[32];
    uint8_t reserved[19];
    BattleWeaponPart part[WEAPON_PARTS];
    uint8_t partCount;
    uint8_t reserved2[3];
    int32_t soundClass;
};

static_assert(sizeof(TerrainInfoRecord) == 128);
static_assert(sizeof(SceneInfoRecord) == 452);
static_assert(sizeof(EffectInfoRecord) == 100);
static_assert(sizeof(EffectTrailer) == 48);
static_assert(sizeof(BattleWeaponPart) == 56);
static_assert(sizeof(BattleWeaponRecord) == 364);

// The text of a fixed char field, ending at its first NUL or at its end.
template <size_t N> std::string_view FieldText(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return {field, n};
}

// One element of a weapon category list: user value and sort key hold the
// battle weapon number, index its place in the weapon table.
class CVParamList : public ov::core::CVListBase
{
public:
    int32_t index = 0;
};

// Where each table comes from and goes to (paths under the file root).
struct BattleTableFile
{
    const char* bin;       // read
    const char* writeBack; // written after a rebuild (same file, other spelling)
    const char* csv;       // source; null for SE.BIN
    size_t bytes;
};
extern const BattleTableFile kTerrainFile, kSceneFile, kMatrixFile, kEffectFile, kWeaponFile, kSoundFile;

// How a load went, per table (tools print it; tests check it).
enum class TableSource
{
    None,      // neither file: left zero, nothing written
    Binary,    // read from its ".BIN"
    Csv,       // rebuilt from the CSV and written back
    CsvNoSave, // rebuilt, but the write-back failed
    BadCsv,    // the CSV lacks its anchor: left zero, nothing written
};

struct BattleDataTables
{
    TerrainInfoRecord terrain[TERRAIN_COUNT];
    SceneInfoRecord scene[SCENE_COUNT];
    uint8_t sceneMatrix[MATRIX_SIZE][MATRIX_SIZE];
    EffectInfoRecord effect[EFFECT_COUNT];
    EffectTrailer effectTrailer;
    BattleWeaponRecord weapon[WEAPON_COUNT];
    TableSource source[6];

    BattleDataTables() { Clear(); }
    void Clear();
    // Loads the six tables in order: terrains, scenes, matrix, effects,
    // weapons, sound effects. Called before every battle's start.
    void Load();
    // Each CSV opened is reported here first (b3dtab logs them); null: none.
    static void SetCsvObserver(void (*observer)(const char* path));
};

// Rebuilds one table from a loaded CSV document into zeroed storage; false
// when the CSV lacks an anchor the table needs.
bool FillTerrainTable(const ov::core::CVScript& csv, TerrainInfoRecord* out);
bool FillSceneTable(const ov::core::CVScript& csv, SceneInfoRecord* out);
bool FillSceneMatrix(const ov::core::CVScript& csv, uint8_t (*out)[MATRIX_SIZE]);
bool FillEffectTable(const ov::core::CVScript& csv, EffectInfoRecord* out, EffectTrailer* trailer);
bool FillWeaponTable(const ov::core::CVScript& csv, BattleWeaponRecord* out);

}  // namespace ov::battle3d
