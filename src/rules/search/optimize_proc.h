// Movement optimisation maps: for one troop (or a troop assumed at a hex),
// the cost of entering every hex, where enemies, their zones of control and
// their fire lie, known mines, and the cheapest total movement cost from the
// origin to every hex (route table 0, and a second table over safe hexes).
// Routes are read back from the tables.
//
// Each search owns its queue of waiting positions (a growable ring), so
// builds on different threads never share state.
#pragma once

#include "model/hex_record.h"

#include <cstdint>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::rules {

using ov::model::HexPos;
using ov::model::KVORDocument;

// Mark map bits.
enum OptimizeMark : uint32_t
{
    MARK_ENEMY_LAYER = 0x00000001,  // << layer
    MARK_OWN_LAYER = 0x00000040,    // << layer
    MARK_ALLIED_LAYER = 0x00001000, // << layer
    MARK_MINE = 0x00800000,
    MARK_ORIGIN = 0x01000000,
    MARK_ENEMY = 0x02000000,
    MARK_OWN = 0x04000000,
    MARK_ALLIED = 0x08000000,
    MARK_STRONG_ZONE = 0x10000000,
    MARK_WEAK_ZONE = 0x20000000,
    MARK_UNDER_FIRE = 0x40000000,
    MARK_STOP = 0x80000000,
};

// A first-in, first-out queue of positions that grows as needed.
class PositionQueue
{
public:
    void reset();
    void push(int col, int row);
    bool pop(int& col, int& row);
    bool empty() const { return head_ == tail_ && count_ == 0; }
    // The most positions that ever waited at once (kept across resets).
    size_t peak() const { return peak_; }

private:
    std::vector<int32_t> ring_ = std::vector<int32_t>(2 * 256);
    size_t head_ = 0, tail_ = 0, count_ = 0, peak_ = 0;
};

class KVOROptimizeProc
{
public:
    // The troop (side, index) of the side's main array.
    KVOROptimizeProc(KVORDocument& doc, int side, int troop);
    // A troop assumed at (col, row) with a movement kind on a layer.
    KVOROptimizeProc(KVORDocument& doc, int side, int col, int row, int moveKind, int layer);

    void setOrigin(HexPos p) { originCol_ = p.col, originRow_ = p.row; }
    void setMoveLimit(int limit) { moveLimit_ = limit; }
    void setMarkTroops(bool on) { markTroops_ = on; }
    void setSafeRoute(bool on) { safeRoute_ = on; }
    void setAvoidMines(bool on) { avoidMines_ = on; }
    void setAreaLimit(bool on) { areaLimit_ = on; }
    void setSeaMode(bool on) { seaMode_ = on; }
    void setTarget(int col, int row) { targetCol_ = col, targetRow_ = row; }

    void buildMaps();
    void makeOptimizeMap(int table);
    // The route search of makeOptimizeMap over any queue with reset, push
    // and pop (the benchmark compares queues with it).
    template <typename Queue> void searchRoutes(int table, Queue& queue);

    int64_t getRouteCost(int col, int row, int64_t limit) const;
    int64_t getSafeRouteCost(int col, int row) const;
    int64_t getRouteCostIn(int col, int row, int table) const;
    bool isReached(int col, int row) const { return getRouteCostIn(col, row, 0) >= 0 && inside(col, row); }
    uint32_t getMark(int col, int row) const { return inside(col, row) ? marks_[at(col, row)] : 0; }
    int getCost(int col, int row) const { return inside(col, row) ? costs_[at(col, row)] : 0; }
    bool isStopHex(int col, int row) const { return getMark(col, row) & MARK_STOP; }
    bool hasTroopOnLayer(int col, int row, int layer) const;
    bool isInEnemyZone(int col, int row) const
    {
        return getMark(col, row) & (MARK_STRONG_ZONE | MARK_WEAK_ZONE);
    }
    bool isFreeOfStrongZone(int col, int row) const { return !(getMark(col, row) & MARK_STRONG_ZONE); }
    bool isMinedHex(int col, int row) const { return getMark(col, row) & MARK_MINE; }
    bool isUnderFire(int col, int row) const { return getMark(col, row) & MARK_UNDER_FIRE; }
    int getDirMask(int col, int row) const { return inside(col, row) ? dirs_[at(col, row)] : 0; }
    bool canLeaveHex(int col, int row, int direction) const;

    // The route from the origin to the hex (origin excluded); false and an
    // empty path when the hex is unreached.
    bool getRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const;
    // The same as (column, row) byte pairs appended after count pairs already
    // in the buffer of capacity pairs; false with count 0 when unreached or
    // when the route does not fit.
    bool getRouteBytes(int col, int row, int& count, uint8_t* buffer, int capacity, int64_t limit) const;
    bool copyRouteTable(int64_t* destination) const;
    const std::vector<int64_t>& routeTable(int table) const { return table ? safe_ : route_; }

    void markStopHexes(bool ownStackAllowed);
    void clearStopMark(int col, int row);
    void markHexesByCost(int64_t low, int64_t high, uint16_t mark);
    void showMoveMarks(int64_t low, int64_t high) { markHexesByCost(low, high, 1); }
    void showExtraMoveMarks(int64_t low, int64_t high) { markHexesByCost(low, high, 8); }
    void showFireMarks();
    void trimMoveMarks();

    int side() const { return side_; }
    int layer() const { return layer_; }
    HexPos origin() const { return {originCol_, originRow_}; }
    // The largest number of positions waiting at once in this map's searches.
    size_t queuePeak() const { return queue_.peak(); }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    size_t at(int col, int row) const { return size_t(col) + size_t(row) * size_t(width_); }
    void makeMoveCostMap();
    void makeTroopMarkMap();
    void makeMineMarkMap();
    // Enters a hex from a neighbour at the given cost: true when the search
    // goes on from it.
    bool enterHex(int col, int row, int64_t cost, int entrySide, int table)
    {
        if (!inside(col, row))
            return false;
        const size_t i = at(col, row);
        // A closed entry side or an impassable hex ends it before the marks are read.
        if (!(dirs_[i] & (1 << entrySide)) || costs_[i] == 0)
            return false;
        const uint32_t m = marks_[i];
        bool blocked = (m & MARK_ENEMY) && enemyBlocks(col, row, m);
        if (table == 1 && (m & (MARK_UNDER_FIRE | MARK_MINE)))
            blocked = true;
        if (blocked)
            return false;
        const int64_t next = cost + costs_[i];
        if (next > workingLimit_)
            return false;
        std::vector<int64_t>& t = table ? safe_ : route_;
        if (t[i] != -1 && next >= t[i])
            return false;
        t[i] = next;
        if (next >= workingLimit_)
            return false;
        if (col == targetCol_ && row == targetRow_)
            workingLimit_ = next;
        return !(m & MARK_STRONG_ZONE);
    }
    // An enemy's mark on the hex stops the search there.
    bool enemyBlocks(int col, int row, uint32_t marks) const;
    // The application's quit request (asked again as the search goes).
    bool quitRequested() const;
    bool canCross(int col, int row, int direction) const;
    HexPos neighbourOf(int col, int row, int direction) const;
    // The hex beyond an edge, on the map or not.
    static HexPos stepHex(int col, int row, int direction) { return ov::model::HexStep(col, row, direction); }
    // The exits of a hex a search may take: its own exits over a crossable
    // edge into a hex of the map.
    int openExits(int col, int row);
    bool extractRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const;
    int stackLayer() const;

    KVORDocument& doc_;
    int width_ = 0, height_ = 0;
    int side_ = 0;
    int troop_ = -1;
    int moveLimit_ = 0;
    int moveKind_ = 0;
    bool seaMode_ = false;
    int threatLimit_ = 0;
    int layer_ = 0;
    int effectiveLayer_ = 0;
    int originCol_ = 0, originRow_ = 0;
    bool markTroops_ = false;
    bool ignoreTarget_ = true;
    bool safeRoute_ = false;
    bool avoidMines_ = false;
    int targetCol_ = -1, targetRow_ = -1;
    int64_t workingLimit_ = 0;
    bool areaLimit_ = false;
    std::vector<uint8_t> costs_;
    std::vector<uint32_t> marks_;
    std::vector<uint8_t> dirs_;
    // Per hex the exits a search may take (its own exits whose edge can be
    // crossed into a hex of the map), worked out once per build; bit 7 set
    // while not yet known.
    std::vector<uint8_t> open_;
    // Per hex and edge whether the edge can be crossed (bits 8-13), once
    // known (bits 0-5); an edge reads the same from either side.
    std::vector<uint16_t> edges_;
    std::vector<int64_t> route_, safe_;
    PositionQueue queue_;
};

template <typename Queue> void KVOROptimizeProc::searchRoutes(int table, Queue& queue)
{
    // Directions in the order the search expands them: left, right, upper
    // left, lower left, upper right, lower right.
    static constexpr int kSearchOrder[6] = {0, 3, 5, 1, 4, 2};
    std::vector<int64_t>& t = table ? safe_ : route_;
    t.assign(size_t(width_) * size_t(height_), -1);
    queue.reset();
    queue.push(originCol_, originRow_);
    if (inside(originCol_, originRow_))
        t[at(originCol_, originRow_)] = 0;
    if (open_.size() != t.size()) {
        open_.assign(t.size(), 0x80);
        edges_.assign(t.size(), 0);
    }
    int col, row;
    while (!quitRequested() && queue.pop(col, row)) {
        if (!inside(col, row))
            continue;
        const size_t i = at(col, row);
        int64_t cost = t[i];
        if (open_[i] & 0x80)
            open_[i] = uint8_t(openExits(col, row));
        const int open = open_[i];
        for (int d : kSearchOrder) {
            if (!(open & (1 << d)))
                continue;
            const HexPos p = stepHex(col, row, d);
            if (enterHex(p.col, p.row, cost, (d + 3) % 6, table))
                queue.push(p.col, p.row);
        }
    }
}
} // namespace ov::rules
