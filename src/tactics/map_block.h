// The hex map view's map block and the kind tables that describe its cells.
//
// The block is the view's own copy of a map: a header (the map kind and
// size among words carried along unread), 128 x 128 cells of a land index,
// a level and a value word, and a tail only its accessor exposes. On disk
// and in memory copies it is 397,016 little-endian bytes; here it is a
// struct with named fields, converted by Save and Load.
//
// The kind tables map a cell's land index to land, land-info, object and
// object image records through the map kind's row. Nothing in the game
// fills them, so they hold one zero record each and every lookup through
// them answers "no record" or 0; the accessors keep their contracts for a
// loader that fills them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::tactics {

constexpr size_t MAP_BLOCK_BYTES = 397016;
constexpr size_t MAP_BLOCK_HEADER_BYTES = 88;
constexpr size_t MAP_CELL_BYTES = 24;
constexpr size_t MAP_BLOCK_TAIL_OFFSET = 393304;
constexpr size_t MAP_BLOCK_TAIL_BYTES = 3712;
constexpr int MAP_BLOCK_GRID = 128;

// Header words read by name (byte offsets in the block).
constexpr size_t MAP_BLOCK_WORD44 = 44;
constexpr size_t MAP_BLOCK_KIND = 56;
constexpr size_t MAP_BLOCK_WIDTH = 60;
constexpr size_t MAP_BLOCK_HEIGHT = 64;
constexpr size_t MAP_BLOCK_WORD68 = 68;

static_assert(MAP_BLOCK_HEADER_BYTES + size_t(MAP_BLOCK_GRID) * MAP_BLOCK_GRID * MAP_CELL_BYTES ==
              MAP_BLOCK_TAIL_OFFSET);
static_assert(MAP_BLOCK_TAIL_OFFSET + MAP_BLOCK_TAIL_BYTES == MAP_BLOCK_BYTES);

struct MapCell
{
    int32_t land = 0, level = 0, value = 0;
    std::array<uint8_t, MAP_CELL_BYTES - 12> rest{}; // carried along unread
};

struct MapBlock
{
    std::array<uint8_t, MAP_BLOCK_HEADER_BYTES> header{};
    std::vector<MapCell> cells; // 128 x 128, row-major
    std::array<uint8_t, MAP_BLOCK_TAIL_BYTES> tail{};

    MapBlock() : cells(size_t(MAP_BLOCK_GRID) * MAP_BLOCK_GRID) {}
    void Clear();
    int32_t Word(size_t offset) const;
    void SetWord(size_t offset, int32_t v);
    int Kind() const { return Word(MAP_BLOCK_KIND); }
    int Width() const { return Word(MAP_BLOCK_WIDTH); }
    int Height() const { return Word(MAP_BLOCK_HEIGHT); }
    // Null outside 0-127.
    MapCell* Cell(int col, int row);
    const MapCell* Cell(int col, int row) const;

    std::vector<uint8_t> Save() const;
    // Refuses (false, the reason in why, the block unchanged) anything but
    // 397,016 bytes, and a width or height outside 0-128.
    bool Load(const uint8_t* data, size_t size, std::string* why);
};

// A land record (36 bytes: nine 32-bit values). Value 4 names a land-info
// record, value 8 is the land kind; byte 28 (the low byte of value 7) a flag.
struct MapLandRecord
{
    std::array<int32_t, 9> values{};
    uint8_t Flag28() const { return uint8_t(values[7] & 0xFF); }
};

// A land-info record: 252 bytes read as 32-bit values and single bytes.
struct MapLandInfo
{
    std::array<uint8_t, 252> bytes{};
    int32_t Value(int n) const;
    uint8_t Byte(int n) const { return (n >= 0 && n < 252) ? bytes[size_t(n)] : 0; }
};

// An object record (24 bytes): value 4 names an object image record or is
// -1, value 5 is the object code.
struct MapObjectRecord
{
    std::array<int32_t, 6> values{};
};

// An object image record (32 bytes): value 3 is the object value.
struct MapObjectImage
{
    std::array<int32_t, 8> values{};
};

constexpr int MAP_KIND_ROW_ENTRIES = 69; // entries 5-68 map index 0-63 to a record number

struct MapKindTables
{
    std::vector<std::array<int32_t, MAP_KIND_ROW_ENTRIES>> kinds;
    std::vector<MapLandRecord> lands;
    std::vector<MapLandInfo> landInfos;
    std::vector<MapObjectRecord> objects;
    std::vector<MapObjectImage> objectImages;

    // One zero record in each table.
    void Reset();
    const std::array<int32_t, MAP_KIND_ROW_ENTRIES>* KindRow(int kind) const;
    const MapLandRecord* Land(int n) const;
    const MapLandInfo* LandInfo(int n) const;
    const MapObjectRecord* Object(int n) const;
    const MapObjectImage* ObjectImage(int n) const;
};

// The process-wide kind tables (zero records until something fills them).
MapKindTables& GetMapKindTables();

}  // namespace ov::tactics
