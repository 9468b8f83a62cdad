// Scenario map files: the fixed-layout sections under "Map/" that a battle
// starts from, parsed into a MapFile and written back by the map compiler.
//
// Two forms share one layout: the file form (units of 176 bytes, versions
// 4-7) and the map image a saved game carries (units of 164 bytes with the
// character number, versions 4-5). Parsing never touches the document; the
// loader (map_loader.h) applies a parsed map to it.
#pragma once

#include "model/hex_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

inline constexpr size_t kMapMagicSize = 16;
inline constexpr size_t kMapHeaderLength = 356; // magic, length word, 28 directory entries
inline constexpr int kMapSections = 28;
inline constexpr size_t kScenarioBlockSize = 16063;
inline constexpr size_t kMapSideSetupSize = 332;
inline constexpr size_t kRuleOptionSize = 78;
inline constexpr size_t kMapHexSize = 22;
inline constexpr size_t kMapUnitFileSize = 176;
inline constexpr size_t kMapUnitImageSize = 164;
inline constexpr int kMapMaxHexes = 16384;
inline constexpr int kMapMaxSide = 128; // width and height
inline constexpr int kMapRecordCapacity = 100;

// Version of a 16-byte magic: 1-7, or -1.
int GetMapVersion(const uint8_t* magic);
// The magic text of a version 1-7 (16 characters), null otherwise.
const char* GetMapMagic(int version);

// One side's set-up as stored (332 bytes) with the fields the loader uses.
struct MapSideSetup
{
    std::array<uint8_t, kMapSideSetupSize> bytes{};

    const char* Name() const { return reinterpret_cast<const char*>(bytes.data()); }
    int Value42() const { return bytes[42]; }
    bool InPlay() const { return bytes[43] != 0; }
    int FriendMask() const { return bytes[44]; }
    int WeaponTableNo() const { return bytes[45]; }
    int Kind() const { return bytes[46]; }
    int UnitCount() const;
    void SetUnitCount(int n);
    int32_t StartingFunds() const;
    int Word60() const;
    int TreatyBits() const { return bytes[62]; }
    uint32_t FundsLimit() const;
    // Key, air, land and sea shares of the side's production definition.
    uint32_t ProductionShares() const;
};

// A hex as stored in the map (22 bytes; see the loader for where each goes).
struct MapHexBytes
{
    std::array<uint8_t, kMapHexSize> bytes{};
};

// A unit placement in the image form (164 bytes).
struct MapUnitImage
{
    std::array<uint8_t, kMapUnitImageSize> bytes{};
    int WeaponNo() const { return bytes[36] | (bytes[37] << 8); }
    int Col() const { return bytes[39]; }
    int Row() const { return bytes[40]; }
    int CharacterNo1() const { return bytes[52] | (bytes[53] << 8); }
};

// The file form of a unit becomes the image form: the fields move, the
// character becomes soldier 500 (number + 1 = 501), the carrier index and the
// byte at file offset 93 lose one when above 0, the 64-bit key keeps its low half.
MapUnitImage UnitFileToImage(const uint8_t* file176);
// The reverse, for the map compiler: the image form in the file layout.
void UnitImageToFile(const MapUnitImage& u, uint8_t* file176);

// Everything a map holds that the game reads.
struct MapFile
{
    int version = 7;
    std::vector<uint8_t> scenario = std::vector<uint8_t>(kScenarioBlockSize);
    MapHeader header;
    int sideCount = 0;
    std::array<MapSideSetup, 8> sides{};
    uint32_t ruleOptionSize = kRuleOptionSize; // element size of section 3
    std::vector<MapHexBytes> hexes;            // width x height, row order
    std::vector<MapRecord> records;
    std::array<std::vector<MapUnitImage>, 8> units;

    int Width() const { return header.GetWidth(); }
    int Height() const { return header.GetHeight(); }
};

enum class MapForm
{
    File,  // versions 4-7, 176-byte units
    Image, // versions 4-5, 164-byte units
};

// Parses a whole map. A file shorter than its header, or a section (of those
// read) lying wholly or partly past the end of the file, is refused ("cut
// short"), so that a truncated map is never played with zeros in its place; so
// are a bad magic, a version the form does not take, a width or height above
// 128, more hexes than width x height or 16,384, and more than 8 sides or 100
// map records. The reason goes into *error. An element size below the record
// size reads what the element holds, the rest zero.
bool ParseMapFile(const uint8_t* data, size_t size, MapForm form, MapFile& out, std::string* error);

// Writes a map in the given form (version from map.version; the image form
// takes the unit's character number as it stands).
std::vector<uint8_t> WriteMapFile(const MapFile& map, MapForm form);

} // namespace ov::model
