// The frame of every ring walk over the hex map: a procedure visits the hexes
// around a centre ring by ring (the centre, then ring 1, 2, ... up to the
// radius) and does its own work per hex; the frame keeps the walk order, the
// map bounds, the stop rules and a growable list of collected positions.
//
// Also here: the three plain writers that mark visited hexes in a caller's
// array, and the grid distance of the tactical map screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::rules {

using ov::model::KVORDocument;

// Bitmaps shared with the strategic analysis have a fixed pitch of 128
// columns; maps wider or higher than this are refused at load.
inline constexpr int kBitmapPitch = 128;

// One collected position. value is compared unsigned by the value sorts, so
// -1 sorts after every non-negative value; key is compared signed.
struct HexPositionEntry
{
    int16_t col = 0;
    int16_t row = 0;
    int32_t value = 0;
    int64_t key = 0;
};

// A growable list of positions: capacity 10 at first, doubling as it fills.
class HexPositionList
{
public:
    HexPositionList();
    HexPositionList(const HexPositionList&) = delete;
    HexPositionList& operator=(const HexPositionList&) = delete;

    void Add(const HexPositionEntry& e);
    // Entry i; an index outside the count gives a zeroed entry and one log
    // line, so a pick from an empty list reads nothing past the storage.
    const HexPositionEntry& At(int i) const;
    void Set(int i, const HexPositionEntry& e);
    void Swap(int i, int j);
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    void Clear()
    {
        count_ = 0;
        picking_ = false;
    }

    // Selection sort; among equal entries the last one scanned is taken first.
    // A long list is put in that order as far as it is read: most readers
    // stop at the first entry that serves.
    void Sort(bool (*less)(const HexPositionEntry&, const HexPositionEntry&));
    static bool ValueAscending(const HexPositionEntry& a, const HexPositionEntry& b);
    static bool ValueDescending(const HexPositionEntry& a, const HexPositionEntry& b);
    static bool KeyAscending(const HexPositionEntry& a, const HexPositionEntry& b);

private:
    // The selection sort's picks from the tournament tree (Sort) until the
    // entries before `end` stand where the whole sort puts them.
    void pickTo(int end) const;
    // Every entry in its sorted place, before the list is changed.
    void finishSort() const
    {
        if (picking_)
            pickTo(count_);
    }
    // Below this many entries the plain scan is the faster of the two.
    static constexpr int kTreeSortFrom = 24;
    static constexpr int kGrowth = 10;
    int capacity_ = 0;
    int count_ = 0;
    std::unique_ptr<HexPositionEntry[]> entries_;
    // A sort under way: the entries before sorted_ are in place; tree_
    // (leaves_ leaves) names the pick among the rest by less_.
    mutable bool picking_ = false;
    mutable int sorted_ = 0;
    int leaves_ = 0;
    mutable std::vector<int> tree_;
    bool (*less_)(const HexPositionEntry&, const HexPositionEntry&) = nullptr;
};

// Where the walk around (centreCol, centreRow) passes (col, row): its ring
// (the hex distance), the side (0-5) and step within the ring, and order,
// the rank of the hex in a walk that visits every hex (0 for the centre;
// ring k holds ranks 1 + 3k(k - 1) to 3k(k + 1)). For positions less than
// 2^30 apart.
struct RingWalkPlace
{
    int ring = 0, side = 0, step = 0;
    int64_t order = 0;
};
RingWalkPlace RingWalkPlaceOf(int centreCol, int centreRow, int col, int row);

class KVORHexRangeProc
{
public:
    explicit KVORHexRangeProc(KVORDocument& doc);
    virtual ~KVORHexRangeProc() = default;
    KVORHexRangeProc(const KVORHexRangeProc&) = delete;
    KVORHexRangeProc& operator=(const KVORHexRangeProc&) = delete;

    // Walks around (col, row) up to the radius; returns endRange's result.
    int run(int col, int row, int radius);
    // run for a procedure whose procHex does nothing on a hex without a
    // troop: the centre and then only the hexes whose occupancy names a troop
    // are handed to procHex, in the walk's order and with the walk's ring,
    // side and step, so the result is run's. One scan of the occupancy in
    // place of a call per hex on a large radius. The ring-stop mode falls
    // back to run.
    int runOverTroops(int col, int row, int radius);

    HexPositionList& getPositionList() { return list_; }
    const HexPositionList& getPositionList() const { return list_; }
    bool getPosition(int index, int& col, int& row) const;
    void setMinRing(int ring) { minRing_ = ring; }
    void setBestOnly(bool on) { bestOnly_ = on; }
    // Random order of the whole list: one draw per position.
    void shuffleAll();
    // Random order of the leading run of entries whose value equals the first's.
    void shuffleLeadingTies();

    int ringNumber() const { return ring_; }

protected:
    virtual void procHex(int /*col*/, int /*row*/) {}
    virtual void beginRange() {}
    virtual int endRange() { return 0; }
    // The walk's side (0-5) and step within it; a corner is the last step.
    bool isCorner() const { return walkStep_ == ring_ - 1; }
    void stop() { stop_ = 1; }

    KVORDocument& doc_;
    HexPositionList list_;
    int centreCol_ = 0, centreRow_ = 0, radius_ = 0;
    int ring_ = 0;
    int walkSide_ = 0, walkStep_ = 0;
    uint8_t stop_ = 0;
    int minRing_ = 0;
    uint8_t ringStopMode_ = 0;
    uint8_t ringHit_ = 0;
    uint8_t bestOnly_ = 0;
    uint32_t limit_ = 0;
};

// Sets byte [col + row x width] to 1.
class KVORHexRangeSetByte : public KVORHexRangeProc
{
public:
    KVORHexRangeSetByte(KVORDocument& doc, uint8_t* bytes) : KVORHexRangeProc(doc), bytes_(bytes) {}

protected:
    void procHex(int col, int row) override;

private:
    uint8_t* bytes_;
};

// ORs the mask into word [col + row x width].
class KVORHexRangeOrDWord : public KVORHexRangeProc
{
public:
    KVORHexRangeOrDWord(KVORDocument& doc, uint32_t* words, uint32_t mask)
        : KVORHexRangeProc(doc), words_(words), mask_(mask)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    uint32_t* words_;
    uint32_t mask_;
};

// Sets the hex's bit in a bitmap of 128-column pitch (16 bytes a row, lowest
// column in the lowest bit). Columns of 128 or more are refused.
class KVORHexRangeOrBit : public KVORHexRangeProc
{
public:
    KVORHexRangeOrBit(KVORDocument& doc, uint8_t* bitmap) : KVORHexRangeProc(doc), bitmap_(bitmap) {}

protected:
    void procHex(int col, int row) override;

private:
    uint8_t* bitmap_;
};

// Sets bit (col, row) in a 128-pitch bitmap; false (nothing written) for a
// position outside 0-127.
bool SetPitchBit(uint8_t* bitmap, int col, int row);
bool TestPitchBit(const uint8_t* bitmap, int col, int row);

// Hex steps between two cells on a grid whose odd lines along the first
// coordinate are shifted half a cell towards higher second coordinates.
int HexGridDistance(int p1, int q1, int p2, int q2);

} // namespace ov::rules
