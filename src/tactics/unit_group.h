// GUnitGroup: an ordered array of unit pieces with a fixed capacity and, for
// each of the eight sides, a table from troop index to position. The screen's
// master group holds every piece; short-lived groups serve as result lists.
// A group never owns its pieces.
#pragma once

#include "tactics/hex_geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::app { class GDraw; }

namespace ov::tactics {

class GOUnit;

// Layer bits 0-4 (layers 1-5) and 48 unit-type bits.
struct UnitFilter
{
    uint8_t layers = 0;
    uint64_t unitTypes = 0;
};

class GUnitGroup
{
public:
    GUnitGroup() = default;
    virtual ~GUnitGroup() = default;
    GUnitGroup(const GUnitGroup&) = delete;
    GUnitGroup& operator=(const GUnitGroup&) = delete;

    bool Allocate(int capacity);
    void Release();
    // Sides in play get tables as long as their troop capacity; the others none.
    void SizeSideTables();
    // Sets one side's table length directly (tests, tools).
    void SetSideTableLength(int side, int length);
    bool Add(GOUnit* piece);
    // Add, then the pieces the piece carries (its cargo entries), found in
    // the source group, each with its own cargo. A piece already in this
    // group is not added again, so a cargo loop in the troop data ends.
    bool AddWithCargo(GOUnit* piece, const GUnitGroup& source);
    GOUnit* FindAt(int col, int row, int layer) const;
    void CollectAt(GUnitGroup& out, int col, int row) const;
    void CollectAtHex(GUnitGroup& out, const HexPos& hex) const;
    GOUnit* At(int i) const { return (i >= 0 && i < count_) ? pieces_[size_t(i)] : nullptr; }
    GOUnit* NthOnMap(int n) const;
    GOUnit* PickAtHex(const HexPos& hex) const;
    GOUnit* FindByTroop(int side, int troopIndex) const;
    // The piece of the troop in cargo entry n (0-7) of a piece that carries
    // others; null for an empty entry, a side-8 entry or no such piece.
    GOUnit* FindCargo(const GOUnit* piece, int n) const;
    GOUnit* FindById(int id) const;
    int IndexOf(const GOUnit* piece) const;
    GOUnit* PickRandom() const;
    void Remove(GOUnit* piece);
    // Removing outside 0..count-1 changes nothing.
    void RemoveAt(int i, bool release);
    void RemoveByTroop(int side, int troopIndex);
    void Clear();
    bool AnyOtherAnimating(const GOUnit* except) const;
    GOUnit* NextActable(int side);
    GOUnit* PrevActable(int side);
    int SetCursorTo(const GOUnit* piece);
    void CollectSide(GUnitGroup& out, int side) const;
    // Allocates the result group and fills it with the pieces at the hex
    // stationed in a base, or whose troops may enter the base there; a
    // carrier brings its cargo along.
    void CollectBasedAt(GUnitGroup& out, int col, int row) const;
    void CollectEnterableAt(GUnitGroup& out, int col, int row) const;
    int CountSide(int side) const;
    int CountOnMap(int side) const;
    int CountIncluded(int side) const;
    int FindIncludedAfter(int start, int n, int side) const;
    void ApplyFilter(const UnitFilter& filter);
    void EndActionsOnMap(int side);
    void ReleaseAll();
    // Mirrors every piece placed on the map to the opposite hex (the map
    // turned by 180 degrees).
    void MirrorAll();
    int GetCapacity() const { return capacity_; }
    int GetCount() const { return count_; }
    int GetCursor() const { return cursor_; }
    int SideTableEntry(int side, int troopIndex) const;

    // Draws every shown piece whose hex is visible (grid byte 16) or that
    // belongs to the viewed side.
    void DrawVisibleUnits(ov::app::GDraw* draw, const uint8_t* visibility) const;
    void DrawVisibleUnitNames(void (*drawText)(float, float, const char*, void*), void* context,
                              const uint8_t* visibility) const;

    // Whether the draw pass shows the piece with this visibility grid.
    bool IsShown(const GOUnit* p, const uint8_t* visibility) const;

private:
    template <typename Take> void CollectTakenAt(GUnitGroup& out, int col, int row, Take take) const;

    int capacity_ = 0;
    int count_ = 0;
    int cursor_ = -1;
    std::vector<GOUnit*> pieces_;
    std::vector<int16_t> sideTables_[8];
};

}  // namespace ov::tactics
