// The game block of a saved game: a 16-byte magic and a fixed sequence of
// blocks, each led by the 32-bit size of one element (and a count for arrays).
//
// Writing counts first (null destination) and then writes into a buffer of
// that size. Reading parses the whole block into a SaveImage first, checking
// every size word and count against what its destination holds, so a corrupt
// save is refused before the document is touched; then the image is applied.
#pragma once

#include "model/base_record.h"
#include "model/game_document.h"
#include "model/hex_record.h"
#include "model/rule_tables.h"
#include "model/side_record.h"
#include "model/side_weapon_table.h"
#include "model/troop_record.h"

#include <array>
#include <string>
#include <vector>

namespace ov::model {

inline constexpr size_t kSaveMagicSize = 16;
inline constexpr int kSaveLogEntries = 200;
inline constexpr int kRandomPoolSize = 16384;
inline constexpr int kRandomStateSize = 32;

// 1, 2 or 4 for the known magics, else -1 (read as an old version).
int GetSaveVersion(const uint8_t* magic);

// One block as found, for savedump.
struct SaveBlockInfo
{
    std::string name;
    size_t offset = 0, bytes = 0;
    uint32_t elementSize = 0, count = 0;
};

struct SaveImage
{
    int version = -1;
    std::vector<uint8_t> scenario;
    MapHeader header;
    PhaseRecord phase;
    std::array<SideRecord, 8> sides{};
    std::array<int8_t, 8> extraSlots{};
    std::array<uint8_t, kRuleOptionBlockSize> options{};
    std::vector<HexRecord> hexes;
    uint8_t poolOn = 0;
    std::vector<uint8_t> pool;                         // kRandomPoolSize bytes when poolOn
    std::array<uint8_t, kRandomStateSize> poolState{}; // position, permutation, extra state
    std::vector<BaseRecord> bases;
    std::vector<MapRecord> records;
    std::vector<PillboxRecord> pillboxes;
    std::vector<MakeshiftBridgeRecord> bridges;
    std::vector<SituationRecord> situations;
    std::array<std::vector<TroopRecord>, 8> troops, sideTroops;
    std::array<std::vector<SideLogEntry>, 8> logs;
    std::array<std::vector<uint8_t>, 8> scoutBitmaps; // per side: its layers' bitmaps one after another
    int scoutLayers = 0;                              // 0 (no scouting block), 1 or 6
    std::array<uint16_t, 2> turnWords{};
    std::vector<SideWeaponTable> weaponTables; // 8
    std::vector<SaveBlockInfo> blocks;
};

// Bytes of one scouting bitmap: ((width + 7) / 8) x height.
size_t ScoutBitmapSize(int width, int height);

// Writes the game block (null: only counts). Returns the byte count.
size_t WriteSaveGame(KVORDocument& doc, uint8_t* destination);
// Parses a game block; false with the reason in *error for a corrupt one.
bool ParseSaveGame(const uint8_t* data, size_t size, SaveImage& out, std::string* error);
// Reads a game block into the document. Returns the bytes read, 0 when refused.
size_t ReadSaveGame(KVORDocument& doc, const uint8_t* data, size_t size, bool skipRebuild,
                    std::string* error = nullptr);
// Restores only the eight sides and the extra troop slots; the scenario
// block, map header and phase record are left zeroed. False when refused.
bool ReadSaveSides(KVORDocument& doc, const uint8_t* data, size_t size, std::string* error = nullptr);

} // namespace ov::model
