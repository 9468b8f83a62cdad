/*
 * Converts map records between fixed byte layouts and structs, and answers two side lookups and a
 * grid distance. The hex, pillbox and bridge layouts are each one template, run with a
 * LayoutReader or a LayoutWriter, so an offset is stated once and both directions agree. No length
 * is passed, so callers supply buffers of the record's full stored size.
 */
#include "model/hex_record.h"

#include "engine/core/byte_io.h"

#include <algorithm>
#include <cstdlib>

using namespace ov::core;

namespace ov::model {

namespace {
// The fields fill bytes 0 to 19 without a gap (linkTile takes 2-3, edgeKinds 11-13), which is why
// WriteHexRecord does no zero fill first.
template <class IO, class H> void HexLayout(IO& io, H& h)
{
    io.num(0, h.land);
    io.num(1, h.road);
    io.num(2, h.linkTile);
    io.num(4, h.extraState);
    io.num(6, h.landAsLoaded);
    io.num(7, h.byte7);
    io.num(8, h.extraStateAsLoaded);
    io.num(10, h.owner1);
    io.num(11, h.edgeKinds);
    io.num(14, h.mineMark);
    io.num(15, h.mineCount);
    io.num(16, h.sideMarkMask);
    io.num(17, h.mapFlags);
    io.num(18, h.scenarioSideMask);
    io.num(19, h.bridgeMarker);
}
template <class IO, class R> void PillboxLayout(IO& io, R& r)
{
    io.num(0, r.col);
    io.num(4, r.row);
    io.num(8, r.value1);
    io.num(9, r.value2);
}
template <class IO, class R> void BridgeLayout(IO& io, R& r)
{
    io.num(0, r.col);
    io.num(4, r.row);
    io.num(8, r.value1);
    io.num(9, r.value2);
    io.num(10, r.landUnder);
    io.num(11, r.linkTileUnder);
    io.num(12, r.linkByte);
}
} // namespace

void ReadHexRecord(const uint8_t* bytes, HexRecord& h)
{
    LayoutReader r{bytes};
    HexLayout(r, h);
}
void WriteHexRecord(const HexRecord& h, uint8_t* bytes)
{
    LayoutWriter w{bytes};
    HexLayout(w, h);
}
void ReadPillboxRecord(const uint8_t* bytes, PillboxRecord& r)
{
    LayoutReader io{bytes};
    PillboxLayout(io, r);
}
void WritePillboxRecord(const PillboxRecord& r, uint8_t* bytes)
{
    // The fields end at byte 9; bytes 10 and 11 get their value only from this fill.
    std::fill(bytes, bytes + PillboxRecord::kSize, uint8_t(0));
    LayoutWriter io{bytes};
    PillboxLayout(io, r);
}
void ReadBridgeRecord(const uint8_t* bytes, MakeshiftBridgeRecord& r)
{
    LayoutReader io{bytes};
    BridgeLayout(io, r);
}
void WriteBridgeRecord(const MakeshiftBridgeRecord& r, uint8_t* bytes)
{
    // Bytes 13 to 15 belong to no field and would otherwise keep what the buffer held.
    std::fill(bytes, bytes + MakeshiftBridgeRecord::kSize, uint8_t(0));
    LayoutWriter io{bytes};
    BridgeLayout(io, r);
}
void ReadSituationRecord(const uint8_t* bytes, SituationRecord& r)
{
    // Row by row: side 2, value 3 lies at 4 * (7 * 2 + 3) = byte 68.
    for (int s = 0; s < 8; ++s)
        for (int v = 0; v < 7; ++v)
            r.values[s][v] = LoadLE<int32_t>(bytes + 4 * (7 * s + v));
}
void WriteSituationRecord(const SituationRecord& r, uint8_t* bytes)
{
    for (int s = 0; s < 8; ++s)
        for (int v = 0; v < 7; ++v)
            StoreLE<int32_t>(bytes + 4 * (7 * s + v), r.values[s][v]);
}

// The first match wins; 8 means absent, the same value GetOrderSide gives for a position out of
// range.
int PhaseRecord::FindOrderPosition(int side) const
{
    for (int i = 0; i < 8; ++i)
        if (bytes[24 + i] == side)
            return i;
    return 8;
}

int PhaseRecord::FindListPosition(int side) const
{
    for (int i = 0; i < 8; ++i)
        if (bytes[2204 + i] == side)
            return i;
    return 8;
}

int HexDistance(HexPos p, HexPos q)
{
    int dc = std::abs(p.col - q.col), dr = std::abs(p.row - q.row);
    bool oddRow = (p.row & 1) != 0;
    // Rows are crossed diagonally, and those steps also gain columns: (dr + 1) / 2 when the first
    // one already shifts the column, else dr / 2. Only the columns left over cost extra. From (2,
    // 1) to (4, 4), dc is 2 and dr is 3; both columns come free, so 2 + 3 / 2 gives 3.
    if ((oddRow && p.col < q.col) || (!oddRow && p.col > q.col))
        return dc < (dr + 1) / 2 ? dr : dc + dr / 2;
    return dc < dr / 2 ? dr : dc + (dr + 1) / 2;
}

} // namespace ov::model
