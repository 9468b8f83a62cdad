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

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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
    void reset() { head_ = tail_ = count_ = 0; }
    // Inline: the route searches push and pop every hex they reach.
    void push(int col, int row)
    {
        if (count_ == ring_.size() / 2)
            grow();
        ring_[2 * tail_] = col;
        ring_[2 * tail_ + 1] = row;
        tail_ = (tail_ + 1) & (ring_.size() / 2 - 1); // the capacity stays a power of two
        if (++count_ > peak_)
            peak_ = count_;
    }
    bool pop(int& col, int& row)
    {
        if (count_ == 0)
            return false;
        col = ring_[2 * head_];
        row = ring_[2 * head_ + 1];
        head_ = (head_ + 1) & (ring_.size() / 2 - 1);
        --count_;
        return true;
    }
    bool empty() const { return head_ == tail_ && count_ == 0; }
    // The most positions that ever waited at once (kept across resets).
    size_t peak() const { return peak_; }
    // Another search of the map had `waiting` positions waiting at once.
    void notePeak(size_t waiting) { peak_ = waiting > peak_ ? waiting : peak_; }

private:
    // Doubles the capacity of a full ring, the waiting positions in order from its start.
    void grow();

    std::vector<int32_t> ring_ = std::vector<int32_t>(2 * 256);
    size_t head_ = 0, tail_ = 0, count_ = 0, peak_ = 0;
};

// Storage for tables that are written whole before they are read: growing
// one leaves its new entries unwritten instead of zeroing them first.
template <typename T> struct UnsetAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A build's cost map, direction map and per hex search information: its
// own, or its ground's (RouteGroundCache), which the builds that take it
// share and never write.
struct RouteBaseTables
{
    std::vector<uint8_t> costs, dirs;
    std::vector<uint32_t, UnsetAllocator<uint32_t>> info;
};

// A route cost table: per hex the cost, -1 where unreached (a cost never
// passes the move limit, an int, so 32 bits hold it). A table once made is
// never written again: a build's table and a memo's are the same storage,
// shared instead of copied, and a build that searches writes a table of its
// own (write).
class CostTable
{
public:
    using Vector = std::vector<int32_t, UnsetAllocator<int32_t>>;
    bool empty() const { return !table_ || table_->empty(); }
    size_t size() const { return table_ ? table_->size() : 0; }
    const int32_t* data() const { return table_ ? table_->data() : nullptr; }
    int32_t operator[](size_t i) const { return (*table_)[i]; }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + size(); }
    bool operator==(const CostTable& other) const;
    // No table; storage no other table shares is kept for the next write.
    void clear();
    // A table of n entries of no known contents that no other table shares,
    // for the caller to write whole.
    int32_t* write(size_t n);
    // Gives the storage this table alone holds back to the thread's spares.
    void release();

private:
    std::shared_ptr<Vector> table_;
};

// What a route search without a target read and what it gave. The search
// reads nothing but the word each hex's search information makes (its cost,
// open entry sides, own exits, unsafe and strong zone state) for the hexes it
// reached and their neighbours; with the origin, the limit and whether a safe
// table was asked, those decide its tables. A later build whose search would
// read the same there takes the tables instead of searching again.
struct RouteSearchMemo
{
    bool valid = false;
    int width = 0, height = 0, originCol = 0, originRow = 0;
    int64_t limit = 0;
    bool safeRoute = false;
    // The build's cost, direction and search information tables when the
    // search was made (every hex's information word), shared with the build:
    // a build writes only tables no one else holds (copies first otherwise).
    std::shared_ptr<const RouteBaseTables> base;
    // The build's tables, shared with it.
    CostTable route, safe;
    // Per hex of the route table: no cheapest way in avoids an unsafe hex.
    std::vector<uint8_t> taint;
    // The hexes reached but the origin, and of those the unsafe ones.
    int64_t reached = 0, unsafeReached = 0;
    bool safeRepeatsRoute = false;
    // The ground (RouteGroundCache) whose information the search read; 0 none.
    uint64_t groundVersion = 0;
};

// What a troop's route maps share with the maps of other troops, and with
// its own later maps, while the document stands still: per kind of map (the
// side, the movement kind and layers, the settings) the cost and direction
// maps, the enemies' marks (troops, zones, fire, hazards, mines) and each
// hex's search information, which are the same for every troop of the kind
// wherever it stands. The owner tells the cache whenever the document may
// have changed; a kept ground is then checked against what its build read
// (the terrain and area stamps, the bases and bridges, the sides, and each
// enemy the side sees with its zone and fire) before its next use, and
// built again only when that differs. A build with the cache adds its own
// troop's origin and the own and allied troops' marks to the ground's.
class RouteGroundCache
{
public:
    RouteGroundCache();
    ~RouteGroundCache();
    RouteGroundCache(RouteGroundCache&&) noexcept;
    RouteGroundCache& operator=(RouteGroundCache&&) noexcept;
    // The document may have changed since the grounds were last checked.
    void noteDocumentChanged() { ++generation_; }
    // Forgets every ground.
    void clear();
    // Whether the side sees the troop (side code 0-7 or 100-107, index):
    // asked of the document once while the generation lasts, the answer
    // shared with the builds' own list of the enemies seen.
    bool sees(KVORDocument& doc, int side, int code, int index);
    // Grounds built, and grounds a later check found unchanged.
    int groundsBuilt() const { return built_; }
    int groundsKept() const { return kept_; }

private:
    friend class KVOROptimizeProc;
    struct Ground;
    struct Inputs;
    // Whether the side sees each troop while the generation lasts: sixteen
    // lists (side codes 0-7, then 100-107) by troop index, 1 seen, 0 not,
    // -1 not asked yet.
    std::vector<int8_t>* seenBy(int side);
    // A troop by side code and index.
    struct TroopAt
    {
        int16_t code = 0, index = 0;
    };
    // The enemy troops the side sees standing on the map, in the order of
    // the sides and troop arrays, when listed in this generation; else null.
    std::vector<TroopAt>* seenEnemies(int side);
    void noteSeenEnemies(int side);

    uint64_t generation_ = 1;
    std::vector<std::unique_ptr<Ground>> grounds_;
    uint64_t seenGeneration_ = 0;
    int seenSide_ = -1;
    std::vector<int8_t> seen_[16];
    uint64_t enemiesGeneration_ = 0;
    int enemiesSide_ = -1;
    std::vector<TroopAt> seenEnemies_;
    // The marks of the enemies the side sees, as the builds of one layer,
    // effective layer and threat limit take them, while the generation
    // lasts: the grounds of several kinds read the same.
    struct EnemyMarks;
    std::vector<std::unique_ptr<EnemyMarks>> enemyMarks_;
    int built_ = 0, kept_ = 0;
};

// While one lives on a thread, the builds on that thread keep what follows
// from the hexes' terrain alone (per movement kind the cost of entering each
// hex, and which hexes hold mines or hazard bits) and take it again while the
// map's terrain stamp (HexMap::terrainStamp) stays, instead of sweeping the
// map on every build. Meant for a stretch of play whose every terrain write
// notes the change, such as the computer player's thinking; the kept data
// goes when the outermost one ends. The builds with the area limit keep in
// the same way which hexes lie in the strategic area, while its link's area
// stamp (StrategicAnalysisLink::strategicAreaStamp) stays.
class TerrainReuseScope
{
public:
    TerrainReuseScope();
    ~TerrainReuseScope();
    TerrainReuseScope(const TerrainReuseScope&) = delete;
    TerrainReuseScope& operator=(const TerrainReuseScope&) = delete;
};

class KVOROptimizeProc
{
public:
    // The troop (side, index) of the side's main array.
    KVOROptimizeProc(KVORDocument& doc, int side, int troop);
    // A troop assumed at (col, row) with a movement kind on a layer.
    KVOROptimizeProc(KVORDocument& doc, int side, int col, int row, int moveKind, int layer);
    KVOROptimizeProc(const KVOROptimizeProc&) = default;
    // Hands its tables to the thread's spares for the next map built there.
    ~KVOROptimizeProc();

    void setOrigin(HexPos p) { originCol_ = p.col, originRow_ = p.row; }
    void setMoveLimit(int limit) { moveLimit_ = limit; }
    void setMarkTroops(bool on) { markTroops_ = on; }
    void setSafeRoute(bool on) { safeRoute_ = on; }
    void setAvoidMines(bool on) { avoidMines_ = on; }
    void setAreaLimit(bool on) { areaLimit_ = on; }
    void setSeaMode(bool on) { seaMode_ = on; }
    void setTarget(int col, int row) { targetCol_ = col, targetRow_ = row; }

    // Builds every map. With a memo, a search without a target whose inputs
    // equal the memo's takes its tables; otherwise it searches and keeps its
    // inputs and tables in the memo. With a ground cache, a build without a
    // target takes its maps but the own and allied troops' marks from the
    // cache's ground of its kind (RouteGroundCache).
    void buildMaps(RouteSearchMemo* memo = nullptr, RouteGroundCache* grounds = nullptr);
    // The last build took its tables from the memo.
    bool tablesFromMemo() const { return fromMemo_; }
    // The last build mended the memo's route table where the map changed
    // instead of searching the whole reach again.
    bool tablesRepaired() const { return repaired_; }
    static constexpr uint8_t kExitsUnknown = 0x80;
    void makeOptimizeMap(int table);
    // The route search of makeOptimizeMap with a target: a first-in,
    // first-out flood that corrects a hex's cost each time a cheaper way
    // in is found, over any queue with reset, push and pop (the benchmark
    // compares queues with it). Its tables depend on the order it meets
    // the target in, so searches with a target keep it.
    template <typename Queue> void searchRoutes(int table, Queue& queue);
    // The route search without a target: hexes in order of cost (one bucket
    // per cost, a step costs 1 to 255), each hex left once at its final
    // cost. Its tables are those of searchRoutes: with a fixed limit both
    // give every hex its cheapest cost.
    void settleRoutes(int table);

    // The safe table's search (the one buildMaps makes) from the origin up
    // to limit, on the ground of this build's kind, without building the
    // maps: whether it reaches a hex that accepts(hex) takes (hex = column +
    // row x map width; the origin included), which then has a safe cost
    // within the limit. It stops at the first such hex. False when the
    // build cannot share a ground.
    bool reachesSafely(int64_t limit, const std::function<bool(size_t hex)>& accepts, RouteGroundCache& grounds);

    // The safe cost where it is known and within the limit (-1: any), else
    // the route cost; -1 unreached. Inline: the searches around a troop ask
    // it of every hex they pass.
    int64_t getRouteCost(int col, int row, int64_t limit) const
    {
        if (!inside(col, row) || route_.empty())
            return -1;
        const size_t i = at(col, row);
        if (!safe_.empty()) {
            const int64_t s = safe_[i];
            if (s >= 0 && (limit == -1 || s <= limit))
                return s;
        }
        return route_[i];
    }
    int64_t getSafeRouteCost(int col, int row) const;
    int64_t getRouteCostIn(int col, int row, int table) const;
    bool isReached(int col, int row) const { return getRouteCostIn(col, row, 0) >= 0 && inside(col, row); }
    uint32_t getMark(int col, int row) const { return inside(col, row) ? marks_[at(col, row)] : 0; }
    int getCost(int col, int row) const { return inside(col, row) ? base_->costs[at(col, row)] : 0; }
    bool isStopHex(int col, int row) const { return getMark(col, row) & MARK_STOP; }
    bool hasTroopOnLayer(int col, int row, int layer) const;
    bool isInEnemyZone(int col, int row) const
    {
        return getMark(col, row) & (MARK_STRONG_ZONE | MARK_WEAK_ZONE);
    }
    bool isFreeOfStrongZone(int col, int row) const { return !(getMark(col, row) & MARK_STRONG_ZONE); }
    bool isMinedHex(int col, int row) const { return getMark(col, row) & MARK_MINE; }
    bool isUnderFire(int col, int row) const { return getMark(col, row) & MARK_UNDER_FIRE; }
    int getDirMask(int col, int row) const { return inside(col, row) ? base_->dirs[at(col, row)] : 0; }
    bool canLeaveHex(int col, int row, int direction) const;

    // The route from the origin to the hex (origin excluded); false and an
    // empty path when the hex is unreached.
    bool getRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const;
    // The same as (column, row) byte pairs appended after count pairs already
    // in the buffer of capacity pairs; false with count 0 when unreached or
    // when the route does not fit.
    bool getRouteBytes(int col, int row, int& count, uint8_t* buffer, int capacity, int64_t limit) const;
    bool copyRouteTable(int64_t* destination) const;
    std::vector<int64_t> routeTable(int table) const
    {
        const CostTable& t = table ? safe_ : route_;
        return {t.begin(), t.end()};
    }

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
    // The cost of entering each hex from its terrain (land, extra state and
    // road) for this build's movement kind, into width x height bytes.
    void sweepTerrainCosts(uint8_t* out) const;
    void makeTroopMarkMap();
    void makeMineMarkMap();
    // The enemy troops the side sees, with what their marks need, in the
    // order of the sides and troop arrays; their visibility taken from the
    // cache's answers of this generation where it has them.
    void collectEnemies(RouteGroundCache::Inputs& into, RouteGroundCache* grounds) const;
    // Their marks: the troop and layer bits, zones of control and fire.
    void markEnemies(const RouteGroundCache::Inputs& from);
    // The own and allied troops' marks (the moving troop's own left out).
    void markFriends();
    // What a ground of this build's kind reads of the document.
    void groundInputs(RouteGroundCache::Inputs& into, RouteGroundCache* grounds) const;
    // The cache's ground of this build's kind, built (in this build's
    // tables) or checked first where needed; null when the build cannot
    // share one.
    RouteGroundCache::Ground* groundFor(RouteGroundCache& grounds);
    // Takes this build's maps but the friends' marks from that ground;
    // false when there is none.
    bool takeGround(RouteGroundCache& grounds);
    // An enemy's mark on the hex stops the search there.
    bool enemyBlocks(int col, int row, uint32_t marks) const;
    // The application's quit request (asked again as the search goes).
    bool quitRequested() const;
    HexPos neighbourOf(int col, int row, int direction) const;
    // The exits of a hex a search may take into a neighbour, whatever the
    // table and the cost so far: its own exit over an edge neither hex
    // closes, into a hex of the map that is passable, open on the entry side
    // and not held by a blocking enemy.
    int openExits(int col, int row) const;
    // Forgets the open exits, reads the map's closed edges afresh and works
    // out each hex's search information.
    void resetExits();
    bool extractRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const;
    // settleRoutes; the safe table from the route table searched just before
    // on this thread when fromRoute is set.
    void settle(int table, bool fromRoute);
    // The memo's search would read the same information as this build's
    // (worked out by resetExits) and make the same tables.
    bool memoMatches(const RouteSearchMemo& memo) const;
    // Keeps in the memo the inputs and tables of the search just made.
    void keepInMemo(RouteSearchMemo& memo) const;
    // The route table, its taint, and whether the safe table
    // repeats it, from a memo of the same origin, limit and size whose
    // search read other information on some hexes: the costs that rested on
    // a changed hex are searched again from the hexes around them, the rest
    // kept. False, with nothing made, when the change reaches too far for
    // that to pay.
    bool repairRoutes(const RouteSearchMemo& memo);
    int stackLayer() const;
    // Takes table buffers the thread's earlier maps left, so a new map's
    // tables need no fresh memory.
    void takeSpareTables();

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
    // The cost and direction maps and the search information (hexInfo).
    std::shared_ptr<RouteBaseTables> base_;
    // base_, made this build's own to be written: a fresh one when shared,
    // with the shared one's contents when keep is set.
    RouteBaseTables& ownBase(bool keep);
    // This build's own cost, direction and information tables and its marks,
    // emptied for a map of n hexes.
    void clearOwnTables(size_t n);
    std::vector<uint32_t> marks_;
    // The known mines that threaten the troop's layer, found by the cost map's sweep.
    std::vector<uint32_t> mined_;
    // Per hex its open exits (openExits), worked out when the flood of
    // searchRoutes first leaves the hex; kExitsUnknown until then. Empty
    // until that flood runs on the build's search information.
    std::vector<uint8_t> exits_;
    // The map's closed edges (HexMap::closedEdges) when the thread keeps none.
    std::vector<uint8_t> closed_;
    // Per hex what the cost-order search reads of it, in one word (resetExits):
    // the cost of entering it, its open entry sides, unsafe, strong zone,
    // and its own exits over edges it does not close into the map.
    static constexpr int kInfoEntryShift = 8, kInfoOwnShift = 16;
    static constexpr uint32_t kInfoUnsafe = 1u << 14, kInfoStrong = 1u << 15;
    bool hasInfo(size_t n) const { return base_->info.size() == n; }
    // Route costs per hex, -1 where unreached.
    CostTable route_, safe_;
    // The last route table search is what the safe table's would repeat.
    bool safeRepeatsRoute_ = false;
    // The hexes but the origin the last route table of the cost-order search
    // (made or mended) reached, and of those the unsafe ones.
    int64_t reached_ = 0, unsafeReached_ = 0;
    bool fromMemo_ = false;
    bool repaired_ = false;
    // The ground the maps came from (RouteGroundCache); 0 none.
    uint64_t groundVersion_ = 0;
    // The last groundFor built its ground in this build's tables.
    bool groundBuiltHere_ = false;
    PositionQueue queue_;
};

template <typename Queue> void KVOROptimizeProc::searchRoutes(int table, Queue& queue)
{
    // Directions in the order the search expands them: left, right, upper
    // left, lower left, upper right, lower right.
    static constexpr int kSearchOrder[6] = {0, 3, 5, 1, 4, 2};
    const size_t n = size_t(width_) * size_t(height_);
    int32_t* const cost = (table ? safe_ : route_).write(n);
    std::fill(cost, cost + n, -1);
    queue.reset();
    queue.push(originCol_, originRow_);
    if (inside(originCol_, originRow_))
        cost[at(originCol_, originRow_)] = 0;
    if (!hasInfo(n))
        resetExits();
    if (exits_.size() != n)
        exits_.assign(n, kExitsUnknown);
    // The safe table enters no hex under fire or mined.
    constexpr uint32_t kUnsafe = MARK_UNDER_FIRE | MARK_MINE;
    bool metUnsafe = false;
    const bool hasTarget = inside(targetCol_, targetRow_);
    const size_t target = hasTarget ? at(targetCol_, targetRow_) : 0;
    const int64_t startLimit = workingLimit_;
    // The build's maps, read through plain pointers in the loop.
    const uint8_t* const enter = base_->costs.data();
    const uint32_t* const marks = marks_.data();
    int64_t limit = workingLimit_;
    int col, row;
    while (!quitRequested() && queue.pop(col, row)) {
        if (!inside(col, row))
            continue;
        const size_t i = at(col, row);
        const int64_t here = cost[i];
        if (exits_[i] & kExitsUnknown)
            exits_[i] = uint8_t(openExits(col, row));
        const int open = exits_[i];
        const int* colStep = ov::model::kHexColStep[row & 1];
        for (int d : kSearchOrder) {
            if (!(open & (1 << d)))
                continue;
            // An open exit leads into the map (openExits).
            const int c = col + colStep[d], r = row + ov::model::kHexRowStep[d];
            const size_t j = at(c, r);
            const int64_t next = here + enter[j];
            if (next > limit || (cost[j] != -1 && next >= cost[j]))
                continue;
            const uint32_t m = marks[j];
            if (m & kUnsafe) {
                if (table == 1)
                    continue;
                metUnsafe = true;
            }
            cost[j] = int32_t(next);
            // A hex at the limit is reached but not left.
            if (next >= limit)
                continue;
            if (hasTarget && j == target)
                limit = next;
            // The search ends in a strong zone of control.
            if (!(m & MARK_STRONG_ZONE))
                queue.push(c, r);
        }
    }
    workingLimit_ = limit;
    // The safe table's search takes the same steps as the route table's up
    // to the first hex it refuses: a route search that met none, with its
    // limit unchanged and not cut short, is what the safe search would repeat.
    safeRepeatsRoute_ = table == 0 && !metUnsafe && limit == startLimit && !quitRequested();
}
} // namespace ov::rules
