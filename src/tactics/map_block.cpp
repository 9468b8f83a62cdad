/*
 * Converts the hex map's block between its byte layout and a struct, and looks up kind-table
 * records by number. Load takes header, cells and tail in block order and Save writes them in the
 * same order, so the bytes in rest and tail survive a round trip. Width and height have no fields
 * of their own: they stay in the header bytes and are read through Word. The table accessors share
 * one bounds check, which turns a bad number into null.
 */
#include "tactics/map_block.h"

#include "host/base/le_bytes.h"

#include <cstring>

namespace ov::tactics {

namespace {

void Put32(uint8_t* p, int32_t v)
{
    ov::StoreU32(p, uint32_t(v));
}

template <typename Table> const typename Table::value_type* Record(const Table& t, int n)
{
    // The pointer is into the table itself, so a Reset or a growing vector leaves it dangling.
    // With one record, 0 gives its address and 1 or -1 gives null.
    return (n >= 0 && size_t(n) < t.size()) ? &t[size_t(n)] : nullptr;
}

} // namespace

void MapBlock::Clear()
{
    header.fill(0);
    std::fill(cells.begin(), cells.end(), MapCell());
    tail.fill(0);
}

int32_t MapBlock::Word(size_t offset) const
{
    // The whole word must fit: in the 88-byte header offset 84 is the last that reads, and 85
    // gives 0.
    return offset + 4 <= header.size() ? ov::LoadI32(&header[offset]) : 0;
}

void MapBlock::SetWord(size_t offset, int32_t v)
{
    if (offset + 4 <= header.size())
        Put32(&header[offset], v);
}

MapCell* MapBlock::Cell(int col, int row)
{
    if (col < 0 || row < 0 || col >= MAP_BLOCK_GRID || row >= MAP_BLOCK_GRID)
        return nullptr;
    return &cells[size_t(row) * MAP_BLOCK_GRID + size_t(col)];
}

const MapCell* MapBlock::Cell(int col, int row) const
{
    return const_cast<MapBlock*>(this)->Cell(col, row);
}

std::vector<uint8_t> MapBlock::Save() const
{
    std::vector<uint8_t> out(MAP_BLOCK_BYTES, 0);
    std::memcpy(out.data(), header.data(), header.size());
    uint8_t* p = out.data() + MAP_BLOCK_HEADER_BYTES;
    for (const MapCell& c : cells) {
        Put32(p, c.land);
        Put32(p + 4, c.level);
        Put32(p + 8, c.value);
        std::memcpy(p + 12, c.rest.data(), c.rest.size());
        p += MAP_CELL_BYTES;
    }
    std::memcpy(out.data() + MAP_BLOCK_TAIL_OFFSET, tail.data(), tail.size());
    return out;
}

bool MapBlock::Load(const uint8_t* data, size_t size, std::string* why)
{
    auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!data || size != MAP_BLOCK_BYTES)
        return fail("a map block is 397016 bytes");
    const int32_t width = ov::LoadI32(data + MAP_BLOCK_WIDTH), height = ov::LoadI32(data + MAP_BLOCK_HEIGHT);
    // Both sizes are checked before the first copy, which is what keeps a refused load from
    // changing the block. Cells beyond the stated width and height are still loaded, as the layout
    // is a full grid.
    if (width < 0 || width > MAP_BLOCK_GRID || height < 0 || height > MAP_BLOCK_GRID)
        return fail("map block size outside 0-128");
    std::memcpy(header.data(), data, header.size());
    const uint8_t* p = data + MAP_BLOCK_HEADER_BYTES;
    for (MapCell& c : cells) {
        c.land = ov::LoadI32(p);
        c.level = ov::LoadI32(p + 4);
        c.value = ov::LoadI32(p + 8);
        std::memcpy(c.rest.data(), p + 12, c.rest.size());
        p += MAP_CELL_BYTES;
    }
    std::memcpy(tail.data(), data + MAP_BLOCK_TAIL_OFFSET, tail.size());
    return true;
}

int32_t MapLandInfo::Value(int n) const
{
    // The last whole value is n = 62, whose bytes 248 to 251 end the record.
    return (n >= 0 && size_t(n) * 4 + 4 <= bytes.size()) ? ov::LoadI32(&bytes[size_t(n) * 4]) : 0;
}

void MapKindTables::Reset()
{
    kinds.assign(1, {});
    lands.assign(1, MapLandRecord());
    landInfos.assign(1, MapLandInfo());
    objects.assign(1, MapObjectRecord());
    objectImages.assign(1, MapObjectImage());
}

const std::array<int32_t, MAP_KIND_ROW_ENTRIES>* MapKindTables::KindRow(int kind) const
{
    return Record(kinds, kind);
}

const MapLandRecord* MapKindTables::Land(int n) const
{
    return Record(lands, n);
}

const MapLandInfo* MapKindTables::LandInfo(int n) const
{
    return Record(landInfos, n);
}

const MapObjectRecord* MapKindTables::Object(int n) const
{
    return Record(objects, n);
}

const MapObjectImage* MapKindTables::ObjectImage(int n) const
{
    return Record(objectImages, n);
}

MapKindTables& GetMapKindTables()
{
    // Built once, on the first call, with Reset already run, so record 0 exists before any lookup.
    static MapKindTables tables = [] {
        MapKindTables t;
        t.Reset();
        return t;
    }();
    return tables;
}

}  // namespace ov::tactics
