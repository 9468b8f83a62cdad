// Land (terrain) and armament tables: "DATA/SLG/LAND.DAT" and "DATA/SLG/WARM.DAT".
#pragma once

#include "model/model_log.h"
#include "model/table_file.h"

#include <array>
#include <cstdint>

namespace ov::model {

inline constexpr int kLandCapacity = 150;
inline constexpr int kArmamentCapacity = 999;
inline constexpr int kArmamentIndexSize = 1000;
inline constexpr int kMoveTypeCount = 26;

// Land flag bits (cells 98-107 of a land line), tested by number by the rules.
enum LandFlag : uint16_t
{
    LAND_FLAG_1 = 0x1,
    LAND_FLAG_AIRFIELD = 0x2, // fixed-wing aircraft may stand here
    LAND_FLAG_VTOL = 0x4,
    LAND_FLAG_HELI = 0x8,
    LAND_FLAG_10 = 0x10,
    LAND_FLAG_USABLE = 0x100,
    LAND_FLAG_OPEN = 0x200,
};

// Terrain kinds (index in the terrain keyword table).
enum LandKind : uint8_t
{
    LAND_KIND_BASIC = 0,
    LAND_KIND_RIVER = 1,
    LAND_KIND_DEEP_RIVER = 2,
    LAND_KIND_FROZEN_RIVER = 3,
    LAND_KIND_SNOWFIELD = 4,
    LAND_KIND_SHALLOWS = 5,
    LAND_KIND_SEA = 6,
    LAND_KIND_PILLBOX = 7,
    LAND_KIND_WASTELAND = 8,
    LAND_KIND_ROAD = 9,
    LAND_KIND_MAKESHIFT_BRIDGE = 10,
    LAND_KIND_LARGE_CITY = 13,
    LAND_KIND_AIRPORT = 16,
    LAND_KIND_PORT = 17,
    LAND_KIND_BRIDGE = 20,
    LAND_KIND_MISSILE_BASE = 23,
    LAND_KIND_COUNT = 28,
};

// Shallows and sea: the kinds that meet land at a shore.
inline bool IsWaterLandKind(int kind)
{
    return kind == LAND_KIND_SHALLOWS || kind == LAND_KIND_SEA;
}

struct LandRecord
{
    char name[14];
    uint8_t number;
    uint8_t kind;
    uint8_t moveCost[kMoveTypeCount]; // 0 = impassable
    uint8_t evasion[kMoveTypeCount];
    uint8_t landValue1, landValue2, landValue3;
    uint16_t layerMask[5]; // bit n = altitude layer n; masks 0-3 supply, produce, move classes, serve
    uint8_t layerValue[6];
    uint8_t landValue4; // occupant slots of a base on this land
    int16_t landValue5, landValue6, landValue7;
    uint16_t flags;
    int16_t landValue8;
};

// Land numbers kept per terrain kind (the last record of that kind).
struct SpecialLands
{
    int roadLand = 0;
    int largeCityLand = -1;
    int pillboxLand = 0;
    int airportLand = 0;
    int wastelandLand = 0;
    int bridgeLand = 0;
    int snowfieldLand = 0;
    int riverLand = 0;
    int deepRiverLand = 0;
    int frozenRiverLand = 0;
    int seaLand = 0;
    int shallowsLand = 0;
    int missileBaseLand = 0;
    int bridgeLandValue = 0;
};

struct LandTable
{
    std::array<LandRecord, kLandCapacity> records{};
    int count = 0;
    SpecialLands special;
};

// Armament kinds (index in the armament kind table).
enum ArmamentKind : uint8_t
{
    ARMS_KIND_NORMAL = 0,
    ARMS_KIND_MISSILE = 1,
    ARMS_KIND_CRUISE_MISSILE = 2,
    ARMS_KIND_BALLISTIC_MISSILE = 3,
    ARMS_KIND_ANTI_AIR = 4,
    ARMS_KIND_TORPEDO = 5,
    ARMS_KIND_SUPPLY = 6,
    ARMS_KIND_GUN = 7,
    ARMS_KIND_BOMB = 8,
    ARMS_KIND_WARHEAD = 9,
    ARMS_KIND_ECM = 10,
    ARMS_KIND_ENGINEERING = 11,
    ARMS_KIND_SELF_DESTRUCT = 12,
    ARMS_KIND_NONE = 13, // answer of the "any" queries when no record has the slot
};

struct ArmamentRecord
{
    const char* name;       // interned in the document's armament-name pool
    const char* secondName; // interned in the armament-second-name pool
    uint8_t armsValue1;     // reach of the slot in the firing tests
    uint8_t armsValue2;
    uint8_t attack[9]; // by target layer code 0-8
    uint8_t armsValue3;
    uint8_t armsValue4;
    uint8_t kind;
    int16_t armsValue5; // ammunition price
    uint16_t flags;
    int16_t armsValue6; // > 0: fires with a wait counter
    uint8_t armsValue7;
    uint8_t group;
};

struct ArmamentTable
{
    std::array<ArmamentRecord, kArmamentCapacity> records{};
    int count = 0;
    std::array<uint16_t, kArmamentIndexSize> index{}; // number -> number (0 = none)
    NamePool names{9600};
    NamePool secondNames{9600};
};

// Parses a land table (records appended from 0). Logs and stops at an
// over-long line or a full table; returns false when it stopped early.
bool ParseLandTable(TextTableFile& file, LandTable& table, LoadProblems& problems);
// Recomputes the special land numbers from the records.
void ComputeSpecialLands(LandTable& table, bool fileOpened);
// Parses an armament table, appending to the table.
bool ParseArmamentTable(TextTableFile& file, ArmamentTable& table, LoadProblems& problems);
// Smallest armament number 1..count other than excluded whose two names are equal; 0 when none.
int FindArmament(const ArmamentTable& table, const char* name, const char* secondName, int excluded);

} // namespace ov::model
