// Movement optimisation maps: cost, mark and direction maps, the route
// search (a first-in, first-out, label-correcting flood fill) and the route
// extraction.
#include "rules/search/optimize_proc.h"

#include "model/document_services.h"
#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"
#include "rules/map/hex_marks.h"
#include "rules/map/map_state.h"
#include "rules/search/hex_range_proc.h"
#include "rules/map/troop_queries.h"
#include "system/quit_flag.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <optional>
#include <utility>

using namespace ov::system;

namespace ov::rules {

using namespace ov::model;

// --- PositionQueue ---

void PositionQueue::grow()
{
    const size_t capacity = ring_.size() / 2;
    std::vector<int32_t> grown(ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) {
        size_t from = (head_ + i) % capacity;
        grown[2 * i] = ring_[2 * from];
        grown[2 * i + 1] = ring_[2 * from + 1];
    }
    ring_.swap(grown);
    head_ = 0;
    tail_ = count_;
}

// --- What a thread keeps of the terrain ---

namespace {
struct KeptCosts
{
    uint64_t stamp = 0;
    int width = 0, height = 0, moveKind = 0;
    bool sea = false;
    std::vector<uint8_t> costs;
};

struct KeptTerrain
{
    int scopes = 0;
    // A few movement kinds' cost maps; the next one met takes the slot after
    // the last one filled.
    static constexpr size_t kSlots = 8;
    KeptCosts costs[kSlots];
    size_t nextSlot = 0;
    // The hexes with a mine mark, and those with hazard bits, in map order.
    uint64_t marksStamp = 0;
    int marksWidth = 0, marksHeight = 0;
    std::vector<uint32_t> mineHexes, hazardHexes;
    // Every hex's closed edges (HexMap::closedEdges).
    uint64_t closedStamp = 0;
    int closedWidth = 0, closedHeight = 0;
    std::vector<uint8_t> closed;
    // Per hex 0xFF inside the strategic area of the link, 0 outside, while
    // the link's area stamp stays.
    const void* areaLink = nullptr;
    uint64_t areaStamp = 0;
    int areaWidth = 0, areaHeight = 0;
    std::vector<uint8_t> areaMask;

    void clear()
    {
        for (KeptCosts& k : costs)
            k = KeptCosts();
        nextSlot = 0;
        marksStamp = 0;
        mineHexes.clear();
        hazardHexes.clear();
        closedStamp = 0;
        closed.clear();
        areaLink = nullptr;
        areaStamp = 0;
        areaMask.clear();
    }
};

KeptTerrain& ThreadTerrain()
{
    thread_local KeptTerrain kept;
    return kept;
}
} // namespace

TerrainReuseScope::TerrainReuseScope()
{
    ++ThreadTerrain().scopes;
}

TerrainReuseScope::~TerrainReuseScope()
{
    KeptTerrain& kept = ThreadTerrain();
    if (--kept.scopes == 0)
        kept.clear();
}

// --- Grounds shared by the maps of one kind ---

// An enemy troop the side sees, as its marks take it.
struct EnemyMark
{
    int16_t code = 0, index = 0;
    uint8_t col = 0, row = 0;
    int8_t layer = 0;
    // 0 casts no zone (a second-array troop), 1 a weak zone, 2 a strong one.
    uint8_t zone = 0;
    // The rings from fireFrom out to fireRadius are under its fire (none at 0).
    int16_t fireRadius = 0;
    uint8_t fireFrom = 0;
    // With stacking, whether the hex's layer of the moving troop is occupied.
    uint8_t occupied = 0;
    bool operator==(const EnemyMark&) const = default;
};

struct RouteGroundCache::EnemyMarks
{
    uint64_t generation = 0;
    int side = -1, layer = 0, effectiveLayer = 0, threatLimit = 0;
    std::vector<EnemyMark> marks;
};

struct RouteGroundCache::Inputs
{
    uint64_t terrainStamp = 0;
    const void* area = nullptr;
    uint64_t areaStamp = 0;
    uint32_t options = 0, sides = 0;
    std::vector<uint32_t> bases, bridges;
    std::vector<EnemyMark> enemies;
    bool operator==(const Inputs&) const = default;
};

namespace {
// The kind of a map that its ground stands for.
struct GroundKey
{
    int side = 0, moveKind = 0, layer = 0, effectiveLayer = 0, threatLimit = 0, width = 0, height = 0;
    bool troop = false, landRule = false, seaRule = false, seaMode = false, markTroops = false, safeRoute = false,
         avoidMines = false, areaLimit = false;
    bool operator==(const GroundKey&) const = default;
};

// Ground versions are unique in the process: the same version is the same
// ground with the same maps.
std::atomic<uint64_t> g_lastGroundVersion{0};
} // namespace

struct RouteGroundCache::Ground
{
    GroundKey key;
    Inputs inputs;
    uint64_t version = 0, generation = 0;
    // Shared with the builds that took them; a new ground gets new ones.
    std::shared_ptr<RouteBaseTables> base;
    std::vector<uint32_t> marks;
};

RouteGroundCache::RouteGroundCache() = default;
RouteGroundCache::~RouteGroundCache() = default;
RouteGroundCache::RouteGroundCache(RouteGroundCache&&) noexcept = default;
RouteGroundCache& RouteGroundCache::operator=(RouteGroundCache&&) noexcept = default;

void RouteGroundCache::clear()
{
    grounds_.clear();
    enemyMarks_.clear();
    ++generation_;
}

std::vector<RouteGroundCache::TroopAt>* RouteGroundCache::seenEnemies(int side)
{
    return enemiesGeneration_ == generation_ && enemiesSide_ == side ? &seenEnemies_ : nullptr;
}

void RouteGroundCache::noteSeenEnemies(int side)
{
    enemiesGeneration_ = generation_, enemiesSide_ = side;
}

std::vector<int8_t>* RouteGroundCache::seenBy(int side)
{
    if (seenGeneration_ != generation_ || seenSide_ != side) {
        for (auto& v : seen_)
            v.clear();
        seenGeneration_ = generation_, seenSide_ = side;
    }
    return seen_;
}

bool RouteGroundCache::sees(KVORDocument& doc, int side, int code, int index)
{
    const bool listed = (code >= 0 && code < 8) || (code >= 100 && code < 108);
    if (!listed || index < 0)
        return IsTroopVisibleToSide(doc, side, code, index);
    std::vector<int8_t>& known = seenBy(side)[code < 100 ? code : 8 + code - 100];
    if (known.size() <= size_t(index))
        known.resize(size_t(index) + 1, -1);
    int8_t& answer = known[size_t(index)];
    if (answer < 0)
        answer = IsTroopVisibleToSide(doc, side, code, index) ? 1 : 0;
    return answer != 0;
}

// --- Table buffers a thread's maps leave for the next ones ---

namespace {
struct SpareTables
{
    static constexpr size_t kKeep = 16; // buffers of each kind
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<std::vector<uint32_t>> words;
    std::vector<decltype(RouteBaseTables::info)> infos;
    std::vector<std::shared_ptr<CostTable::Vector>> costs;
    SpareTables();
    ~SpareTables();
};

// The thread's spares while they live: a map made or destroyed as the
// thread ends, after them, neither takes nor leaves buffers.
thread_local SpareTables* t_spares = nullptr;
thread_local bool t_sparesEnded = false;

SpareTables::SpareTables()
{
    t_spares = this;
}

SpareTables::~SpareTables()
{
    t_spares = nullptr;
    t_sparesEnded = true;
}

SpareTables& ThreadSpares()
{
    thread_local SpareTables spares;
    return spares;
}

template <typename V> void TakeSpare(std::vector<V>& spares, V& table)
{
    if (table.capacity() == 0 && !spares.empty()) {
        table.swap(spares.back());
        spares.pop_back();
        table.clear();
    }
}

template <typename V> void GiveSpare(std::vector<V>& spares, V& table)
{
    if (table.capacity() != 0 && spares.size() < SpareTables::kKeep)
        spares.push_back(std::move(table));
}
} // namespace

bool CostTable::operator==(const CostTable& other) const
{
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

void CostTable::clear()
{
    if (table_ && table_.use_count() == 1)
        table_->clear();
    else
        table_.reset();
}

int32_t* CostTable::write(size_t n)
{
    if (table_ && table_.use_count() != 1)
        table_.reset();
    if (!table_ && !t_sparesEnded) {
        auto& spares = ThreadSpares().costs;
        if (!spares.empty()) {
            table_ = std::move(spares.back());
            spares.pop_back();
        }
    }
    if (!table_)
        table_ = std::make_shared<Vector>();
    table_->resize(n);
    return table_->data();
}

void CostTable::release()
{
    SpareTables* s = t_spares;
    if (s && table_ && table_.use_count() == 1 && s->costs.size() < SpareTables::kKeep)
        s->costs.push_back(std::move(table_));
    table_.reset();
}

void KVOROptimizeProc::takeSpareTables()
{
    if (t_sparesEnded)
        return;
    SpareTables& s = ThreadSpares();
    for (std::vector<uint8_t>* t : {&exits_, &closed_})
        TakeSpare(s.bytes, *t);
    TakeSpare(s.words, marks_);
}

RouteBaseTables& KVOROptimizeProc::ownBase(bool keep)
{
    if (base_ && base_.use_count() == 1)
        return *base_;
    auto fresh = std::make_shared<RouteBaseTables>();
    if (!t_sparesEnded) {
        SpareTables& s = ThreadSpares();
        TakeSpare(s.bytes, fresh->costs);
        TakeSpare(s.bytes, fresh->dirs);
        TakeSpare(s.infos, fresh->info);
    }
    if (base_ && keep)
        fresh->costs = base_->costs, fresh->dirs = base_->dirs, fresh->info = base_->info;
    base_ = std::move(fresh);
    return *base_;
}

void KVOROptimizeProc::clearOwnTables(size_t n)
{
    RouteBaseTables& base = ownBase(false);
    base.info.clear();
    base.costs.assign(n, 0);
    base.dirs.assign(n, 0xFF);
    marks_.assign(n, 0);
}

KVOROptimizeProc::~KVOROptimizeProc()
{
    SpareTables* s = t_spares;
    if (!s)
        return;
    for (std::vector<uint8_t>* t : {&exits_, &closed_})
        GiveSpare(s->bytes, *t);
    GiveSpare(s->words, marks_);
    // Tables no other build or memo shares go back too.
    route_.release();
    safe_.release();
    if (base_ && base_.use_count() == 1) {
        GiveSpare(s->bytes, base_->costs);
        GiveSpare(s->bytes, base_->dirs);
        GiveSpare(s->infos, base_->info);
    }
}

// --- KVOROptimizeProc ---

KVOROptimizeProc::KVOROptimizeProc(KVORDocument& doc, int side, int troop)
    : doc_(doc), width_(MapWidth(doc)), height_(MapHeight(doc)), side_(side), troop_(troop)
{
    const TroopRecord& t = Troop(doc, side, troop);
    originCol_ = t.col;
    originRow_ = t.row;
    takeSpareTables();
    ownBase(false);
    if (const WeaponInfo_t* w = t.Weapon(doc_)) {
        moveKind_ = MoveKind(*w);
        layer_ = w->GetLayer();
        effectiveLayer_ = w->GetEffectiveLayer();
        threatLimit_ = RuleOption(doc, kOption31Scouting) ? ThreatRadiusLimit(*w) : 0;
    }
}

KVOROptimizeProc::KVOROptimizeProc(KVORDocument& doc, int side, int col, int row, int moveKind, int layer)
    : doc_(doc), width_(MapWidth(doc)), height_(MapHeight(doc)), side_(side), troop_(-1), moveKind_(moveKind),
      layer_(layer), effectiveLayer_(layer), originCol_(col), originRow_(row)
{
    takeSpareTables();
    ownBase(false);
}

int KVOROptimizeProc::stackLayer() const
{
    return RuleOption(doc_, kOption28Stacking) ? layer_ : 0;
}

namespace {
// Passes over whole tables, kept apart so the compiler takes them a vector
// at a time: gcc at -O2 vectorizes only a loop that needs no scalar
// remainder, which these (of any length) do, so they ask for its usual
// cost model; other compilers vectorize them as they stand.
#if defined(__GNUC__) && !defined(__clang__)
#define OV_TABLE_PASS __attribute__((optimize("vect-cost-model=dynamic"), noinline))
#else
#define OV_TABLE_PASS __attribute__((noinline))
#endif

// The bits in which two word tables differ anywhere.
OV_TABLE_PASS uint32_t DiffBits(const uint32_t* __restrict was, const uint32_t* __restrict now, size_t n)
{
    uint32_t diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= was[i] ^ now[i];
    return diff;
}

// The bits of mask set in any of the words.
OV_TABLE_PASS uint32_t AnyBits(const uint32_t* __restrict words, size_t n, uint32_t mask)
{
    uint32_t any = 0;
    for (size_t i = 0; i < n; ++i)
        any |= words[i];
    return any & mask;
}

// Every hex's search information word as if unmarked and inside the rim:
// its cost of entry (bits 0-7), its own exits over edges it does not close
// (from bit 16), and the same sides open for entry (from bit 8) when it
// costs something to enter.
OV_TABLE_PASS void UnmarkedInfo(uint32_t* __restrict info, const uint8_t* __restrict cost,
                                const uint8_t* __restrict dirs, const uint8_t* __restrict closed, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t own = uint32_t(dirs[i] & ~closed[i] & 0x3F);
        const uint32_t entry = cost[i] != 0 ? own : 0;
        info[i] = uint32_t(cost[i]) | entry << 8 | own << 16;
    }
}

// The route costs with -1 (every bit set) where the taint is set.
OV_TABLE_PASS void CostsWhereUntainted(int32_t* __restrict out, const int32_t* __restrict route,
                                       const uint8_t* __restrict taint, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = route[i] | -int32_t(taint[i] != 0);
}

// Adds stop to the marks of every reached hex (a route cost of 0 or more)
// whose marks have none of the held bits.
OV_TABLE_PASS void MarkPlainStops(uint32_t* __restrict marks, const int32_t* __restrict route, size_t n, uint32_t held,
                                  uint32_t stop)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t m = marks[i];
        const uint32_t take = uint32_t(route[i] >= 0) & uint32_t((m & held) == 0);
        marks[i] = m | (stop & (0u - take));
    }
}

// Per hex of the last route table search on this thread: no cheapest way
// in avoids an unsafe hex (1), or one does (0).
std::vector<uint8_t>& RouteTaint()
{
    thread_local std::vector<uint8_t> taint;
    return taint;
}

// Calls changed(i) for every i below n where the two word tables differ, in
// order, 64 words to a block so unchanged blocks cost one pass; stops and
// answers false as soon as changed(i) does.
template <typename Changed> bool ForEachChangedWord(const uint32_t* was, const uint32_t* now, size_t n, Changed changed)
{
    constexpr size_t kBlock = 64;
    for (size_t from = 0; from < n; from += kBlock) {
        const size_t to = std::min(n, from + kBlock);
        if (DiffBits(was + from, now + from, to - from) == 0)
            continue;
        for (size_t i = from; i < to; ++i)
            if (was[i] != now[i] && !changed(i))
                return false;
    }
    return true;
}
} // namespace

void KVOROptimizeProc::buildMaps(RouteSearchMemo* memo, RouteGroundCache* grounds)
{
    width_ = MapWidth(doc_);
    height_ = MapHeight(doc_);
    size_t n = size_t(width_) * size_t(height_);
    exits_.clear();
    route_.clear();
    safe_.clear();
    groundVersion_ = 0;
    // A search with a target is the build's own.
    if (!grounds || inside(targetCol_, targetRow_) || !takeGround(*grounds)) {
        clearOwnTables(n);
        makeMoveCostMap();
        if (markTroops_)
            makeTroopMarkMap();
        if (safeRoute_ || avoidMines_)
            makeMineMarkMap();
    }
    if (inside(originCol_, originRow_))
        marks_[at(originCol_, originRow_)] |= MARK_ORIGIN;
    workingLimit_ = moveLimit_;
    fromMemo_ = false;
    repaired_ = false;
    if (inside(targetCol_, targetRow_))
        memo = nullptr;
    // A memo is checked against this build's search information (which a
    // ground gave already).
    if (memo && !hasInfo(n))
        resetExits();
    if (memo && memoMatches(*memo)) {
        route_ = memo->route;
        safe_ = memo->safe; // shared, not copied
        safeRepeatsRoute_ = memo->safeRepeatsRoute;
        reached_ = memo->reached, unsafeReached_ = memo->unsafeReached;
        fromMemo_ = true;
        return;
    }
    repaired_ = memo && repairRoutes(*memo);
    if (!repaired_)
        makeOptimizeMap(0);
    if (safeRoute_ && safeRepeatsRoute_)
        safe_ = route_;
    else if (safeRoute_ && !inside(targetCol_, targetRow_) && !quitRequested())
        settle(1, true); // from the route table just searched
    else if (safeRoute_)
        makeOptimizeMap(1);
    if (memo)
        keepInMemo(*memo);
}

bool KVOROptimizeProc::memoMatches(const RouteSearchMemo& memo) const
{
    const size_t n = size_t(width_) * size_t(height_);
    if (!memo.valid || memo.width != width_ || memo.height != height_ || memo.originCol != originCol_ ||
        memo.originRow != originRow_ || memo.limit != moveLimit_ || memo.safeRoute != safeRoute_ ||
        !memo.base || memo.base->info.size() != n || !hasInfo(n) || memo.route.size() != n)
        return false;
    // The same ground, or the same tables, gave both builds the same
    // information everywhere.
    if ((groundVersion_ != 0 && memo.groundVersion == groundVersion_) || memo.base == base_)
        return true;
    // The search read the hexes it reached and their neighbours: a hex whose
    // information changed matters when it or a neighbour was reached.
    const uint32_t* const was = memo.base->info.data();
    const uint32_t* const now = base_->info.data();
    const int32_t* const route = memo.route.data();
    return ForEachChangedWord(was, now, n, [&](size_t i) {
        if (route[i] >= 0)
            return false;
        const int col = int(i % size_t(width_)), row = int(i / size_t(width_));
        for (int d = 0; d < 6; ++d) {
            const HexPos p = ov::model::HexStep(col, row, d);
            if (inside(p.col, p.row) && route[at(p.col, p.row)] >= 0)
                return false;
        }
        return true;
    });
}

void KVOROptimizeProc::keepInMemo(RouteSearchMemo& memo) const
{
    // A search cut short by a quit request is not kept.
    memo.valid = !p_is_quit_requested();
    memo.width = width_, memo.height = height_;
    memo.originCol = originCol_, memo.originRow = originRow_;
    memo.limit = moveLimit_;
    memo.safeRoute = safeRoute_;
    memo.base = base_;
    memo.route = route_;
    memo.safe = safe_;
    // The thread's taint table is next written by a route table search
    // (which sizes it and gives every hex it reaches its taint) or a repair
    // (which starts from a memo's): whatever it holds meanwhile is never read.
    std::swap(memo.taint, RouteTaint());
    memo.reached = reached_;
    memo.unsafeReached = unsafeReached_;
    memo.safeRepeatsRoute = safeRepeatsRoute_;
    memo.groundVersion = groundVersion_;
}

namespace {
// Walks hexes in order of cost from seeds (cost, hex):
// visit(cost, hex, push) may push a hex at a cost 1 to 255 above its own.
template <typename Visit> void WalkByCost(std::vector<std::pair<int64_t, uint32_t>>& seeds, Visit visit)
{
    constexpr size_t kBuckets = 256;
    thread_local std::vector<uint32_t> buckets[kBuckets];
    // Seeds wait in a bucket per cost from the cheapest (sorted instead
    // when their costs lie too far apart).
    thread_local std::vector<std::vector<uint32_t>> byCost;
    if (seeds.empty())
        return;
    int64_t low = seeds[0].first, high = low;
    for (const auto& s : seeds)
        low = std::min(low, s.first), high = std::max(high, s.first);
    const bool sorted = high - low >= 2048;
    if (sorted) {
        std::sort(seeds.begin(), seeds.end());
    } else {
        if (byCost.size() < size_t(high - low + 1))
            byCost.resize(size_t(high - low + 1));
        for (const auto& s : seeds)
            byCost[size_t(s.first - low)].push_back(s.second);
    }
    size_t waiting = 0, nextSeed = 0;
    auto push = [&](int64_t cost, uint32_t hex) {
        buckets[size_t(cost) % kBuckets].push_back(hex);
        ++waiting;
    };
    for (int64_t here = low;; ++here) {
        // With nothing waiting the walk goes on at the next seed's cost.
        if (waiting == 0 && sorted && nextSeed < seeds.size())
            here = seeds[nextSeed].first;
        while (waiting == 0 && !sorted && here < high && byCost[size_t(here - low)].empty())
            ++here;
        std::vector<uint32_t>& bucket = buckets[size_t(here) % kBuckets];
        if (sorted) {
            for (; nextSeed < seeds.size() && seeds[nextSeed].first == here; ++nextSeed) {
                bucket.push_back(seeds[nextSeed].second);
                ++waiting;
            }
        } else if (here <= high) {
            std::vector<uint32_t>& first = byCost[size_t(here - low)];
            waiting += first.size();
            bucket.insert(bucket.end(), first.begin(), first.end());
            first.clear();
        }
        if (waiting == 0 && (sorted ? nextSeed >= seeds.size() : here >= high))
            break;
        while (!bucket.empty()) {
            const uint32_t hex = bucket.back();
            bucket.pop_back();
            --waiting;
            visit(here, hex, push);
        }
    }
}
} // namespace

bool KVOROptimizeProc::repairRoutes(const RouteSearchMemo& memo)
{
    const size_t n = size_t(width_) * size_t(height_);
    const int64_t limit = workingLimit_;
    if (!memo.valid || memo.width != width_ || memo.height != height_ || memo.originCol != originCol_ ||
        memo.originRow != originRow_ || memo.limit != moveLimit_ || memo.safeRoute != safeRoute_ ||
        !memo.base || memo.base->info.size() != n || !hasInfo(n) || memo.route.size() != n ||
        memo.taint.size() != n || !inside(originCol_, originRow_) || limit != moveLimit_ || limit <= 0 ||
        quitRequested())
        return false;
    const size_t originAt = at(originCol_, originRow_);
    const uint32_t* const was = memo.base->info.data();
    const uint32_t* const now = base_->info.data();
    const int32_t* const old = memo.route.data();
    // Per hex: its information changed, its old cost was dropped, it was
    // given a cost here, its taint was worked out again, it waits for that,
    // its unsafe state was counted again.
    enum : uint8_t { kChanged = 1, kDropped = 2, kCosted = 4, kTainted = 8, kQueued = 16, kCounted = 32 };
    thread_local std::vector<uint8_t> state;
    thread_local std::vector<uint32_t> changed, touched;
    thread_local std::vector<std::pair<int64_t, uint32_t>> seeds;
    state.assign(n, 0);
    changed.clear();
    touched.clear();
    ForEachChangedWord(was, now, n, [&](size_t i) {
        state[i] = kChanged;
        changed.push_back(uint32_t(i));
        return true;
    });
    if (state[originAt] & kChanged)
        return false;
    static constexpr int kOppositeSide[6] = {3, 4, 5, 0, 1, 2};
    ptrdiff_t step[2][6];
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 6; ++d)
            step[p][d] = ov::model::kHexColStep[p][d] + ptrdiff_t(ov::model::kHexRowStep[d]) * width_;
    // The neighbours of a hex by direction, n off the map.
    auto around = [&](size_t i, size_t (&nb)[6]) {
        const int col = int(i % size_t(width_)), row = int(i / size_t(width_));
        if (col > 0 && row > 0 && col + 1 < width_ && row + 1 < height_) {
            for (int d = 0; d < 6; ++d)
                nb[d] = size_t(ptrdiff_t(i) + step[row & 1][d]);
            return;
        }
        for (int d = 0; d < 6; ++d) {
            const HexPos p = ov::model::HexStep(col, row, d);
            nb[d] = inside(p.col, p.row) ? at(p.col, p.row) : n;
        }
    };
    // The search leaves u into v (in direction d from u) by the words given.
    auto steps = [](uint32_t u, uint32_t v, int d) {
        return ((u >> (kInfoOwnShift + d)) & 1) && ((v >> (kInfoEntryShift + kOppositeSide[d])) & 1);
    };
    auto leftAt = [&](size_t i, int64_t cost, uint32_t word) {
        return i == originAt || (cost >= 0 && cost < limit && !(word & kInfoStrong));
    };
    // A hex keeps its old cost while a cheapest way in comes over unchanged
    // hexes from a hex that keeps its own: in order of old cost, the hexes
    // the changed ones led to are asked whether another such way is left.
    // Past a quarter of the reach a search of the whole pays better.
    size_t dropped = 0;
    const size_t dropBound = size_t(memo.reached / 4);
    seeds.clear();
    for (const uint32_t c : changed)
        if (old[c] >= 0)
            seeds.push_back({old[c], c});
    WalkByCost(seeds, [&](int64_t here, uint32_t v, auto& push) {
        if ((state[v] & kDropped) || dropped > dropBound)
            return;
        size_t nb[6];
        around(v, nb);
        if (!(state[v] & kChanged)) {
            for (int e = 0; e < 6; ++e) {
                const size_t u = nb[e];
                if (u == n || (state[u] & (kChanged | kDropped)) || old[u] < 0 ||
                    old[u] + int64_t(was[v] & 0xFF) != here || !leftAt(u, old[u], was[u]) ||
                    !steps(was[u], was[v], kOppositeSide[e]))
                    continue;
                return; // still held up
            }
        }
        state[v] |= kDropped;
        ++dropped;
        if (!leftAt(v, here, was[v]))
            return;
        for (int d = 0; d < 6; ++d) {
            const size_t w = nb[d];
            if (w != n && old[w] >= 0 && !(state[w] & kDropped) && old[w] == here + int64_t(was[w] & 0xFF) &&
                steps(was[v], was[w], d))
                push(old[w], uint32_t(w));
        }
    });
    if (dropped > dropBound)
        return false;
    int32_t* const cost = route_.write(n);
    std::copy(memo.route.begin(), memo.route.end(), cost);
    for (size_t i = 0; i < n; ++i)
        if (state[i] & kDropped) {
            cost[i] = -1;
            touched.push_back(uint32_t(i));
        }
    // The hexes whose cost was dropped, and the changed ones, are entered
    // afresh from the kept hexes around them; hexes whose cost falls are
    // left again, with the words as they are now.
    seeds.clear();
    auto enter = [&](size_t u, int64_t from, size_t v, int d) {
        if (!steps(now[u], now[v], d))
            return int64_t(-1);
        const int64_t next = from + int64_t(now[v] & 0xFF);
        return next <= limit && next < int64_t(uint32_t(cost[v])) ? next : int64_t(-1);
    };
    for (const uint32_t* list : {touched.data(), changed.data()}) {
        const size_t count = list == touched.data() ? touched.size() : changed.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t v = list[k];
            size_t nb[6];
            around(v, nb);
            for (int e = 0; e < 6; ++e) {
                const size_t u = nb[e];
                if (u == n || cost[u] < 0 || !leftAt(u, cost[u], now[u]))
                    continue;
                const int64_t next = enter(u, cost[u], v, kOppositeSide[e]);
                if (next >= 0) {
                    cost[v] = int32_t(next);
                    seeds.push_back({next, uint32_t(v)});
                }
            }
        }
    }
    WalkByCost(seeds, [&](int64_t here, uint32_t v, auto& push) {
        if (cost[v] != here || (state[v] & kCosted))
            return;
        state[v] |= kCosted;
        touched.push_back(v);
        if (!leftAt(v, here, now[v]))
            return;
        size_t nb[6];
        around(v, nb);
        for (int d = 0; d < 6; ++d) {
            const size_t w = nb[d];
            if (w == n)
                continue;
            const int64_t next = enter(v, here, w, d);
            if (next >= 0) {
                cost[w] = int32_t(next);
                push(next, uint32_t(w));
            }
        }
    });
    if (quitRequested())
        return false;
    // A hex's taint is its own unsafe state or the taints of all its
    // cheapest ways in: worked out again, in order of cost, where its cost,
    // its ways in or an in-neighbour's taint may differ.
    std::vector<uint8_t>& taintTable = RouteTaint();
    taintTable = memo.taint;
    uint8_t* const taint = taintTable.data();
    seeds.clear();
    for (const uint32_t* list : {touched.data(), changed.data()}) {
        const size_t count = list == touched.data() ? touched.size() : changed.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t v = list[k];
            if (cost[v] >= 0 && !(state[v] & kQueued)) {
                state[v] |= kQueued;
                seeds.push_back({cost[v], uint32_t(v)});
            }
            size_t nb[6];
            around(v, nb);
            for (const size_t w : nb)
                if (w != n && cost[w] >= 0 && !(state[w] & kQueued)) {
                    state[w] |= kQueued;
                    seeds.push_back({cost[w], uint32_t(w)});
                }
        }
    }
    WalkByCost(seeds, [&](int64_t here, uint32_t v, auto& push) {
        if (state[v] & kTainted)
            return;
        state[v] |= kTainted;
        size_t nb[6];
        around(v, nb);
        uint8_t t = 0;
        if (v != originAt) {
            t = 1;
            for (int e = 0; e < 6 && t; ++e) {
                const size_t u = nb[e];
                if (u != n && cost[u] >= 0 && cost[u] + int64_t(now[v] & 0xFF) == here &&
                    leftAt(u, cost[u], now[u]) && steps(now[u], now[v], kOppositeSide[e]))
                    t &= taint[u];
            }
            t |= (now[v] & kInfoUnsafe) ? 1 : 0;
        }
        if (t == taint[v] && (state[v] & (kChanged | kDropped | kCosted)) == 0)
            return;
        taint[v] = t;
        if (!leftAt(v, here, now[v]))
            return;
        for (int d = 0; d < 6; ++d) {
            const size_t w = nb[d];
            if (w != n && !(state[w] & kTainted) && cost[w] >= 0 && cost[w] == here + int64_t(now[w] & 0xFF) &&
                steps(now[v], now[w], d))
                push(cost[w], uint32_t(w));
        }
    });
    // The reached hexes but the origin, and the unsafe ones, counted again
    // where a hex's cost or word changed.
    int64_t unsafe = memo.unsafeReached, reached = memo.reached;
    for (const uint32_t* list : {touched.data(), changed.data()}) {
        const size_t count = list == touched.data() ? touched.size() : changed.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = list[k];
            if ((state[i] & kCounted) || i == originAt)
                continue;
            state[i] |= kCounted;
            reached += int64_t(cost[i] >= 0) - int64_t(old[i] >= 0);
            unsafe += int64_t(cost[i] >= 0 && (now[i] & kInfoUnsafe)) - int64_t(old[i] >= 0 && (was[i] & kInfoUnsafe));
        }
    }
    reached_ = reached, unsafeReached_ = unsafe;
    safeRepeatsRoute_ = unsafe == 0;
    return true;
}

void KVOROptimizeProc::sweepTerrainCosts(uint8_t* out) const
{
    // A hex's land (HexLandId) and move cost follow from its land byte,
    // extra state and road alone: a small table of the kinds met so far in
    // this sweep gives them without asking the document again.
    struct Kind
    {
        uint32_t key = ~0u;
        uint8_t cost = 0;
    };
    Kind seen[64];
    // The map's hexes lie row by row (column fastest) from its first.
    const HexRecord* const hexes = &doc_.map().getHex(0, 0);
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            const size_t i = at(col, row);
            const HexRecord& h = hexes[i];
            const uint32_t key = uint32_t(h.land) | uint32_t(h.extraState) << 8 | uint32_t(h.road > 0) << 24;
            Kind& k = seen[(key ^ key >> 8 ^ key >> 18) & 63];
            if (k.key != key) {
                int c;
                if (seaMode_) {
                    const int landId = HexLandId(doc_, col, row);
                    c = (landId == 29 || landId == 30 || landId == 39 || landId == 40 || landId == 49) ? 1 : 0;
                } else {
                    c = HexMoveCost(doc_, col, row, moveKind_);
                }
                k.key = key;
                k.cost = uint8_t(std::clamp(c, 0, 255));
            }
            out[i] = k.cost;
        }
}

void KVOROptimizeProc::makeMoveCostMap()
{
    const ov::model::StrategicAnalysisLink* area =
        areaLimit_ && !seaMode_ ? doc_.services().strategicAnalysis.get() : nullptr;
    const HexMap& map = doc_.map();
    const HexRecord* const hexes = &map.getHex(0, 0);
    uint8_t* const out = base_->costs.data();
    // The mine and hazard marks (makeMineMarkMap, makeTroopMarkMap) need the
    // known mines that threaten the layer and the layer's hazard bits of the
    // hex record.
    mined_.clear();
    const int mineKind = layer_ == 3 ? 1 : layer_ == 4 ? 2 : 0;
    const bool mines = (safeRoute_ || avoidMines_) && mineKind != 0;
    const bool hazards = markTroops_ && layer_ >= 0 && layer_ < 8;
    uint32_t* const marks = marks_.data();
    const size_t n = size_t(width_) * size_t(height_);
    KeptTerrain& kept = ThreadTerrain();
    // Kept terrain is only for a map of the build's size: the hexes lie row
    // by row from the first, so the sweeps index them as the tables do.
    if (kept.scopes > 0 && map.mapWidth() == width_ && map.mapHeight() == height_ && n > 0) {
        const uint64_t stamp = map.terrainStamp();
        KeptCosts* slot = nullptr;
        for (KeptCosts& k : kept.costs)
            if (k.stamp == stamp && k.width == width_ && k.height == height_ && k.moveKind == moveKind_ &&
                k.sea == seaMode_)
                slot = &k;
        if (!slot) {
            slot = &kept.costs[kept.nextSlot];
            kept.nextSlot = (kept.nextSlot + 1) % KeptTerrain::kSlots;
            slot->costs.resize(n);
            sweepTerrainCosts(slot->costs.data());
            slot->stamp = stamp, slot->width = width_, slot->height = height_;
            slot->moveKind = moveKind_, slot->sea = seaMode_;
        }
        if (kept.marksStamp != stamp || kept.marksWidth != width_ || kept.marksHeight != height_) {
            kept.mineHexes.clear();
            kept.hazardHexes.clear();
            for (size_t i = 0; i < n; ++i) {
                if (hexes[i].mineMark != 0)
                    kept.mineHexes.push_back(uint32_t(i));
                if ((hexes[i].mapFlags | hexes[i].bridgeMarker) != 0)
                    kept.hazardHexes.push_back(uint32_t(i));
            }
            kept.marksStamp = stamp, kept.marksWidth = width_, kept.marksHeight = height_;
        }
        const uint8_t* const terrain = slot->costs.data();
        const uint64_t areaStamp = area ? area->strategicAreaStamp() : 0;
        if (areaStamp != 0) {
            // The area limit keeps the troop inside the side's strategic area.
            if (kept.areaLink != area || kept.areaStamp != areaStamp || kept.areaWidth != width_ ||
                kept.areaHeight != height_) {
                kept.areaMask.resize(n);
                for (int row = 0; row < height_; ++row)
                    for (int col = 0; col < width_; ++col)
                        kept.areaMask[at(col, row)] = area->isInStrategicArea(col, row) ? 0xFF : 0;
                kept.areaLink = area, kept.areaStamp = areaStamp;
                kept.areaWidth = width_, kept.areaHeight = height_;
            }
            const uint8_t* const inArea = kept.areaMask.data();
            for (size_t i = 0; i < n; ++i)
                out[i] = terrain[i] & inArea[i];
        } else if (area) {
            for (int row = 0; row < height_; ++row)
                for (int col = 0; col < width_; ++col) {
                    const size_t i = at(col, row);
                    out[i] = (terrain[i] && !area->isInStrategicArea(col, row)) ? 0 : terrain[i];
                }
        } else {
            std::copy(terrain, terrain + n, out);
        }
        if (mines)
            for (const uint32_t i : kept.mineHexes)
                if (hexes[i].mineMark == mineKind && ((hexes[i].sideMarkMask >> (side_ & 7)) & 1))
                    mined_.push_back(i);
        if (hazards)
            for (const uint32_t i : kept.hazardHexes)
                if (((hexes[i].mapFlags | hexes[i].bridgeMarker) >> layer_) & 1)
                    marks[i] |= MARK_UNDER_FIRE;
    } else {
        sweepTerrainCosts(out);
        for (int row = 0; (mines || hazards || area) && row < height_; ++row)
            for (int col = 0; col < width_; ++col) {
                const size_t i = at(col, row);
                const HexRecord& h = hexes[i];
                if (mines && h.mineMark == mineKind && ((h.sideMarkMask >> (side_ & 7)) & 1))
                    mined_.push_back(uint32_t(i));
                if (hazards && (((h.mapFlags | h.bridgeMarker) >> layer_) & 1))
                    marks[i] |= MARK_UNDER_FIRE;
                // The area limit keeps the troop inside the side's strategic area.
                if (out[i] && area && !area->isInStrategicArea(col, row))
                    out[i] = 0;
            }
    }
    if (troop_ >= 0) {
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
        bool landRule = layer_ == 3 && w && w->GetKindGroup() != 3;
        bool seaRule = layer_ == 4 || layer_ == 5;
        for (int b = 0; b < BaseCount(doc_); ++b) {
            const BaseRecord& base = Base(doc_, b);
            if (!inside(base.col, base.row))
                continue;
            int kind = LandKind(doc_, base.land);
            bool foreign = base.owner1 != 0 && !IsFriendly(doc_, side_, base.owner1 - 1);
            bool closed = false;
            if (kind == 20)
                closed = (landRule && (base.IsDestroyed() || foreign)) || (seaRule && foreign);
            else if (kind == 25 || kind == 26)
                closed = landRule && base.IsDestroyed();
            if (closed)
                base_->costs[at(base.col, base.row)] = 0;
        }
    }
    if (layer_ == 3) {
        for (int b = 0; b < BaseCount(doc_); ++b) {
            const BaseRecord& base = Base(doc_, b);
            if (inside(base.col, base.row) && LandKind(doc_, base.land) == 20 &&
                base_->costs[at(base.col, base.row)] > 0)
                base_->dirs[at(base.col, base.row)] = uint8_t(BaseDirMask(doc_, b));
        }
        for (int n = 0; n < BridgeCount(doc_); ++n) {
            HexPos p = BridgeHex(doc_, n);
            if (inside(p.col, p.row) && base_->costs[at(p.col, p.row)] > 0)
                base_->dirs[at(p.col, p.row)] = uint8_t(HexBridgeDirMask(doc_, p.col, p.row));
        }
    }
}

void KVOROptimizeProc::makeTroopMarkMap()
{
    RouteGroundCache::Inputs seen;
    collectEnemies(seen, nullptr);
    markFriends();
    markEnemies(seen);
    // The layer's hazard bits of every hex (HexHazardA and HexHazardB) were
    // marked in the cost map's sweep.
}

void KVOROptimizeProc::markFriends()
{
    const bool stacking = RuleOption(doc_, kOption28Stacking) != 0;
    for (int s = 0; s < 8; ++s) {
        if (!IsSideAlive(doc_, s))
            continue;
        uint32_t kindBit, layerBase;
        if (s == side_)
            kindBit = MARK_OWN, layerBase = MARK_OWN_LAYER;
        else if (IsFriendly(doc_, side_, s))
            kindBit = MARK_ALLIED, layerBase = MARK_ALLIED_LAYER;
        else
            continue;
        for (int code : {s, s + 100}) {
            const int count = TroopCount(doc_, code);
            for (int i = 0; i < count; ++i) {
                if (code == side_ && i == troop_)
                    continue;
                TroopRecord& t = Troop(doc_, code, i);
                const WeaponInfo_t* w = t.Weapon(doc_);
                if (!t.IsValid() || !t.IsStandingOnMap() || !w || !inside(t.col, t.row))
                    continue;
                if (ignoreTarget_ && t.col == targetCol_ && t.row == targetRow_)
                    continue;
                marks_[at(t.col, t.row)] |= kindBit | (stacking ? layerBase << w->GetLayer() : layerBase);
            }
        }
    }
}

void KVOROptimizeProc::collectEnemies(RouteGroundCache::Inputs& into, RouteGroundCache* grounds) const
{
    const bool stacking = RuleOption(doc_, kOption28Stacking) != 0;
    const bool zoc = RuleOption(doc_, kOption29Zoc) != 0;
    const bool zocNeedsWeapon = RuleOption(doc_, kOption30ZocNeedsWeapon) != 0;
    const bool interception = RuleOption(doc_, kOption41Interception) != 0;
    // The hold of the scouted layer is taken where the first visibility test
    // would read it: at the first enemy whose answer is not known, with fog
    // of war on.
    const bool fog = RuleOption(doc_, kOption31Scouting) != 0;
    std::optional<ScoutedReadHold> hold;
    // The enemies the side sees standing on the map, by side code and index:
    // the same for every kind of map while the generation lasts, so the
    // cache keeps them (a build with a target leaves out the troop on it).
    const bool shared = grounds && !inside(targetCol_, targetRow_);
    std::vector<RouteGroundCache::TroopAt> own;
    std::vector<RouteGroundCache::TroopAt>* seenList = shared ? grounds->seenEnemies(side_) : &own;
    // A shared list's marks depend on nothing else but the layer, effective
    // layer and threat limit: taken when a build of the generation made them.
    RouteGroundCache::EnemyMarks* kept = nullptr;
    if (shared && seenList) {
        for (auto& m : grounds->enemyMarks_)
            if (m->generation == grounds->generation_ && m->side == side_ && m->layer == layer_ &&
                m->effectiveLayer == effectiveLayer_ && m->threatLimit == threatLimit_) {
                into.enemies = m->marks;
                return;
            }
    }
    if (shared) {
        constexpr size_t kKeptMarks = 8;
        for (auto& m : grounds->enemyMarks_)
            if (m->generation != grounds->generation_)
                kept = m.get();
        if (!kept && grounds->enemyMarks_.size() < kKeptMarks)
            kept = grounds->enemyMarks_.emplace_back(std::make_unique<RouteGroundCache::EnemyMarks>()).get();
    }
    if (!seenList) {
        seenList = &grounds->seenEnemies_;
        seenList->clear();
        std::vector<int8_t>* const known = grounds->seenBy(side_);
        for (int s = 0; s < 8; ++s) {
            if (!IsSideAlive(doc_, s) || s == side_ || IsFriendly(doc_, side_, s))
                continue;
            for (int code : {s, s + 100}) {
                const int count = TroopCount(doc_, code);
                std::vector<int8_t>* seen = &known[code < 100 ? code : 8 + code - 100];
                if (seen->size() < size_t(std::max(count, 0)))
                    seen->resize(size_t(count), -1);
                for (int i = 0; i < count; ++i) {
                    TroopRecord& t = Troop(doc_, code, i);
                    if (!t.IsValid() || !t.IsStandingOnMap() || !t.Weapon(doc_) || !inside(t.col, t.row))
                        continue;
                    int8_t* const answer = &(*seen)[size_t(i)];
                    if (*answer < 0) {
                        if (fog && !hold)
                            hold.emplace(doc_);
                        *answer = IsTroopVisibleToSide(doc_, side_, code, i) ? 1 : 0;
                    }
                    if (*answer != 0)
                        seenList->push_back({int16_t(code), int16_t(i)});
                }
            }
        }
        grounds->noteSeenEnemies(side_);
    } else if (!shared) {
        std::vector<int8_t>* const known = grounds ? grounds->seenBy(side_) : nullptr;
        for (int s = 0; s < 8; ++s) {
            if (!IsSideAlive(doc_, s) || s == side_ || IsFriendly(doc_, side_, s))
                continue;
            for (int code : {s, s + 100}) {
                const int count = TroopCount(doc_, code);
                std::vector<int8_t>* seen = known ? &known[code < 100 ? code : 8 + code - 100] : nullptr;
                if (seen && seen->size() < size_t(std::max(count, 0)))
                    seen->resize(size_t(count), -1);
                for (int i = 0; i < count; ++i) {
                    TroopRecord& t = Troop(doc_, code, i);
                    if (!t.IsValid() || !t.IsStandingOnMap() || !t.Weapon(doc_) || !inside(t.col, t.row))
                        continue;
                    if (ignoreTarget_ && t.col == targetCol_ && t.row == targetRow_)
                        continue;
                    int8_t* const answer = seen ? &(*seen)[size_t(i)] : nullptr;
                    bool visible;
                    if (answer && *answer >= 0) {
                        visible = *answer != 0;
                    } else {
                        if (fog && !hold)
                            hold.emplace(doc_);
                        visible = IsTroopVisibleToSide(doc_, side_, code, i);
                        if (answer)
                            *answer = visible ? 1 : 0;
                    }
                    if (visible)
                        own.push_back({int16_t(code), int16_t(i)});
                }
            }
        }
    }
    std::vector<EnemyMark>& out = into.enemies;
    out.clear();
    for (const RouteGroundCache::TroopAt& who : *seenList) {
        const int code = who.code, i = who.index;
        TroopRecord& t = Troop(doc_, code, i);
        const WeaponInfo_t* w = t.Weapon(doc_);
        EnemyMark e;
        e.code = int16_t(code), e.index = int16_t(i);
        e.col = t.col, e.row = t.row;
        e.layer = int8_t(w->GetLayer());
        // Whether it blocks its hex (enemyBlocks) is part of what a ground read.
        e.occupied = grounds && stacking && isHexLayerOccupied(doc_, t.col, t.row, layer_) ? 1 : 0;
        if (code < 100) {
            e.zone = zoc && (!zocNeedsWeapon || t.CanAttackLayer(doc_, effectiveLayer_)) ? 2 : 1;
            const int attack = InterceptRange(*w, layer_);
            if (interception && attack > 0) {
                bool adjacent = false;
                const int r = GetMaxRangeAgainstLayer(doc_, code, i, layer_, &adjacent);
                int radius = std::min(attack, r);
                if (threatLimit_ > 0 && radius > threatLimit_)
                    radius = threatLimit_;
                if (radius > 0) {
                    e.fireRadius = int16_t(radius);
                    e.fireFrom = adjacent ? 0 : 2;
                }
            }
        }
        out.push_back(e);
    }
    if (kept) {
        kept->generation = grounds->generation_, kept->side = side_, kept->layer = layer_;
        kept->effectiveLayer = effectiveLayer_, kept->threatLimit = threatLimit_;
        kept->marks = out;
    }
}

void KVOROptimizeProc::markEnemies(const RouteGroundCache::Inputs& from)
{
    const bool stacking = RuleOption(doc_, kOption28Stacking) != 0;
    for (const EnemyMark& e : from.enemies) {
        uint32_t& m = marks_[at(e.col, e.row)];
        m |= MARK_ENEMY | (stacking ? uint32_t(MARK_ENEMY_LAYER) << e.layer : uint32_t(MARK_ENEMY_LAYER));
        if (e.zone == 0)
            continue;
        const bool strong = e.zone == 2;
        for (int d = 0; d < 6; ++d) {
            HexPos p = Neighbour(doc_, e.col, e.row, d);
            if (p.col >= 0)
                marks_[at(p.col, p.row)] |= strong ? MARK_STRONG_ZONE : MARK_WEAK_ZONE;
        }
        if (strong && stacking)
            m |= MARK_STRONG_ZONE;
        if (e.fireRadius > 0) {
            KVORHexRangeOrDWord fire(doc_, marks_.data(), MARK_UNDER_FIRE);
            fire.setMinRing(e.fireFrom);
            fire.run(e.col, e.row, e.fireRadius);
        }
    }
}

void KVOROptimizeProc::groundInputs(RouteGroundCache::Inputs& into, RouteGroundCache* grounds) const
{
    into.terrainStamp = doc_.map().terrainStamp();
    const ov::model::StrategicAnalysisLink* area =
        areaLimit_ && !seaMode_ ? doc_.services().strategicAnalysis.get() : nullptr;
    into.area = area;
    into.areaStamp = area ? area->strategicAreaStamp() : 0;
    into.options = uint32_t(RuleOption(doc_, kOption28Stacking) != 0) |
                   uint32_t(RuleOption(doc_, kOption29Zoc) != 0) << 1 |
                   uint32_t(RuleOption(doc_, kOption30ZocNeedsWeapon) != 0) << 2 |
                   uint32_t(RuleOption(doc_, kOption31Scouting) != 0) << 3 |
                   uint32_t(RuleOption(doc_, kOption41Interception) != 0) << 4;
    into.sides = 0;
    for (int s = 0; s < 8; ++s)
        into.sides |= uint32_t(IsSideAlive(doc_, s)) << s | uint32_t(IsFriendly(doc_, side_, s)) << (8 + s);
    // The bases' closing rules and crossings, and the bridges' crossings.
    into.bases.clear();
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const BaseRecord& base = Base(doc_, b);
        const bool friendly = base.owner1 != 0 && IsFriendly(doc_, side_, base.owner1 - 1);
        into.bases.push_back(uint32_t(base.col) | uint32_t(base.row) << 8 | uint32_t(base.owner1 & 0xFF) << 16 |
                             uint32_t(base.IsDestroyed()) << 24 | uint32_t(friendly) << 25);
        into.bases.push_back(uint32_t(LandKind(doc_, base.land) & 0xFFFF) | uint32_t(BaseDirMask(doc_, b) & 0xFF) << 16);
    }
    into.bridges.clear();
    for (int b = 0; b < BridgeCount(doc_); ++b) {
        const HexPos p = BridgeHex(doc_, b);
        const int mask = inside(p.col, p.row) ? HexBridgeDirMask(doc_, p.col, p.row) : 0;
        into.bridges.push_back(uint32_t(p.col & 0xFF) | uint32_t(p.row & 0xFF) << 8 | uint32_t(mask & 0xFF) << 16);
    }
    if (markTroops_)
        collectEnemies(into, grounds);
    else
        into.enemies.clear();
}

RouteGroundCache::Ground* KVOROptimizeProc::groundFor(RouteGroundCache& grounds)
{
    groundBuiltHere_ = false;
    const size_t n = size_t(width_) * size_t(height_);
    const HexMap& map = doc_.map();
    // Grounds lean on the terrain stamp, which a terrain reuse scope vouches for.
    if (ThreadTerrain().scopes == 0 || n == 0 || map.mapWidth() != width_ || map.mapHeight() != height_ ||
        inside(targetCol_, targetRow_))
        return nullptr;
    const ov::model::StrategicAnalysisLink* area =
        areaLimit_ && !seaMode_ ? doc_.services().strategicAnalysis.get() : nullptr;
    if (area && area->strategicAreaStamp() == 0)
        return nullptr;
    GroundKey key;
    key.side = side_, key.moveKind = moveKind_, key.layer = layer_, key.effectiveLayer = effectiveLayer_;
    key.threatLimit = threatLimit_, key.width = width_, key.height = height_;
    key.troop = troop_ >= 0;
    if (troop_ >= 0) {
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
        key.landRule = layer_ == 3 && w && w->GetKindGroup() != 3;
        key.seaRule = layer_ == 4 || layer_ == 5;
    }
    key.seaMode = seaMode_, key.markTroops = markTroops_, key.safeRoute = safeRoute_;
    key.avoidMines = avoidMines_, key.areaLimit = areaLimit_;
    RouteGroundCache::Ground* g = nullptr;
    for (auto& each : grounds.grounds_)
        if (each->key == key)
            g = each.get();
    if (g && g->generation == grounds.generation_)
        return g;
    RouteGroundCache::Inputs inputs;
    groundInputs(inputs, &grounds);
    if (g && g->inputs == inputs) {
        g->generation = grounds.generation_;
        ++grounds.kept_;
        return g;
    }
    // Built in this build's tables, without the origin and the friends' marks.
    clearOwnTables(n);
    makeMoveCostMap();
    if (markTroops_)
        markEnemies(inputs);
    if (safeRoute_ || avoidMines_)
        makeMineMarkMap();
    resetExits();
    if (!g) {
        // A few kinds are kept; the one least recently checked makes room.
        constexpr size_t kGrounds = 16;
        if (grounds.grounds_.size() < kGrounds) {
            grounds.grounds_.push_back(std::make_unique<RouteGroundCache::Ground>());
            g = grounds.grounds_.back().get();
        } else {
            g = std::min_element(grounds.grounds_.begin(), grounds.grounds_.end(),
                                 [](const auto& a, const auto& b) { return a->generation < b->generation; })
                    ->get();
        }
        g->key = key;
    }
    g->inputs = std::move(inputs);
    g->base = base_;
    g->marks = marks_;
    groundBuiltHere_ = true;
    g->version = ++g_lastGroundVersion;
    g->generation = grounds.generation_;
    ++grounds.built_;
    return g;
}

bool KVOROptimizeProc::takeGround(RouteGroundCache& grounds)
{
    RouteGroundCache::Ground* g = groundFor(grounds);
    if (!g)
        return false;
    // A ground built just now was built in this build's tables.
    if (!groundBuiltHere_)
        marks_ = g->marks;
    base_ = g->base;
    if (markTroops_)
        markFriends();
    groundVersion_ = g->version;
    return true;
}

void KVOROptimizeProc::makeMineMarkMap()
{
    // The known mines that threaten the layer (HexMineMark 1 on the ground,
    // 2 at sea, and the side's bit of HexMineSideMask), noted by the cost
    // map's sweep.
    for (const uint32_t i : mined_) {
        marks_[i] |= MARK_MINE;
        if (avoidMines_)
            base_->costs[i] = 0;
    }
}

void KVOROptimizeProc::makeOptimizeMap(int table)
{
    if (inside(targetCol_, targetRow_))
        searchRoutes(table, queue_);
    else
        settleRoutes(table);
}

void KVOROptimizeProc::settleRoutes(int table)
{
    settle(table, false);
}

namespace {
// The part of the cost-order search that leaves hexes, for the route table
// (which notes taint and counts the hexes it reaches) or the safe table
// (which refuses unsafe hexes). Entries hold a hex's index times two plus
// its row's parity.
struct SettleTables
{
    int32_t* cost;
    const uint32_t* info;
    uint8_t* taint;
    // A step in direction d moves the index by step[parity][d] and an entry
    // by entryStep[parity][d].
    ptrdiff_t step[2][6];
    uint32_t entryStep[2][6];
};

// Where a hex's search information word keeps its open entry sides and its
// own exits (the search's kInfoEntryShift and kInfoOwnShift).
constexpr unsigned kInfoEntryBits = 8, kInfoOwnBits = 16;

void SetSettleSteps(SettleTables& tb, int width)
{
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 6; ++d) {
            tb.step[p][d] = ov::model::kHexColStep[p][d] + ptrdiff_t(ov::model::kHexRowStep[d]) * width;
            const int parity = (p + ov::model::kHexRowStep[d]) & 1;
            tb.entryStep[p][d] = uint32_t(2 * tb.step[p][d] + (parity - p));
        }
}

// Gives the search no hex to stop at.
struct StopNowhere
{
    bool operator()(size_t) const { return false; }
};

template <bool kRouteTable, typename Quit, typename Reached = StopNowhere>
void SettleByCost(const SettleTables& tb, const std::vector<std::pair<int64_t, uint32_t>>& seeds, int64_t limit,
                  uint32_t unsafeBit, uint32_t strongBit, size_t& peakOut, Quit quit, Reached reached = {})
{
    // A search told to stop at a hex (reached answers true as the hex gets a cost) ends there.
    constexpr bool kMayStop = !std::is_same_v<Reached, StopNowhere>;
    bool stop = false;
    // A step costs 1 to 255 (openExits never opens into a hex of cost 0),
    // so the waiting hexes span at most 256 costs: a ring of buckets by cost.
    constexpr size_t kBuckets = 256;
    thread_local std::vector<uint32_t> buckets[kBuckets];
    for (auto& b : buckets)
        b.clear();
    int32_t* const cost = tb.cost;
    const uint32_t* const info = tb.info;
    uint8_t* const taint = tb.taint;
    size_t waiting = 0, peak = 0, nextSeed = 0;
    for (int64_t level = 0; (waiting > 0 || nextSeed < seeds.size()) && !stop && !quit(); ++level) {
        if (waiting == 0)
            level = seeds[nextSeed].first;
        std::vector<uint32_t>& bucket = buckets[size_t(level) % kBuckets];
        for (; nextSeed < seeds.size() && seeds[nextSeed].first == level; ++nextSeed) {
            bucket.push_back(seeds[nextSeed].second);
            if (++waiting > peak)
                peak = waiting;
        }
        // Costs stay within the move limit, an int: 32 bits hold them.
        const uint32_t here = uint32_t(level);
        // Hexes pushed into this bucket while it is emptied cost more than
        // `here` (a step costs at least 1), so they land in other buckets.
        while (!bucket.empty() && !(kMayStop && stop)) {
            const uint32_t e = bucket.back();
            bucket.pop_back();
            --waiting;
            const size_t i = e >> 1;
            if (uint32_t(cost[i]) != here)
                continue; // a cheaper way in was found after this entry
            const ptrdiff_t* const hexStep = tb.step[e & 1];
            const uint32_t* const toEntry = tb.entryStep[e & 1];
            [[maybe_unused]] const uint8_t taintHere = kRouteTable ? taint[i] : 0;
            // An exit over an edge this hex does not close, into the map,
            // is open when the neighbour may be entered from this side
            // (openExits).
            // Each hex is left once, at its final cost: the cost of a step
            // is that of the hex it enters, so the first way found into a
            // hex is a cheapest, and the order exits are taken in changes no
            // cost. One step per direction, written out (and kept inline:
            // a call per step costs more than the step).
            const uint32_t own = info[i] >> kInfoOwnBits;
            auto step = [&]<unsigned d>() __attribute__((always_inline)) {
                if (!(own & (1u << d)) || (kMayStop && stop))
                    return;
                const size_t j = size_t(ptrdiff_t(i) + hexStep[d]);
                const uint32_t h = info[j];
                if (!(h & (1u << (kInfoEntryBits + (d + 3) % 6))))
                    return;
                if (!kRouteTable && (h & unsafeBit))
                    return; // the safe table refuses an unsafe hex
                const uint32_t next = here + (h & 0xFF);
                // An unreached hex holds -1, above every cost as unsigned.
                const uint32_t before = uint32_t(cost[j]);
                if (next >= before) {
                    // Another cheapest way in: safe when this hex and that one are.
                    if (kRouteTable && next == before)
                        taint[j] &= uint8_t(taintHere | ((h & unsafeBit) ? 1 : 0));
                    return;
                }
                if (int64_t(next) > limit)
                    return;
                cost[j] = int32_t(next);
                if (kRouteTable)
                    taint[j] = uint8_t(taintHere | ((h & unsafeBit) ? 1 : 0));
                if (kMayStop && reached(j)) {
                    stop = true;
                    return;
                }
                // A hex at the limit is reached but not left; the search
                // ends in a strong zone of control.
                if (int64_t(next) >= limit || (h & strongBit))
                    return;
                buckets[next % kBuckets].push_back(e + toEntry[d]);
                if (++waiting > peak)
                    peak = waiting;
            };
            step.template operator()<0>();
            step.template operator()<1>();
            step.template operator()<2>();
            step.template operator()<3>();
            step.template operator()<4>();
            step.template operator()<5>();
        }
    }
    peakOut = peak;
}

// The hexes of a cost table that hold a cost, and of those the ones whose
// search information has the unsafe bit.
OV_TABLE_PASS void CountCosted(const int32_t* __restrict cost, const uint32_t* __restrict info, size_t n,
                               uint32_t unsafeBit, int64_t& costed, int64_t& unsafe)
{
    // 32-bit counts (a map has fewer hexes) keep the pass in vector words.
    uint32_t all = 0, bad = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t has = uint32_t(~cost[i]) >> 31;
        all += has;
        bad += has & uint32_t((info[i] & unsafeBit) != 0);
    }
    costed = all, unsafe = bad;
}
} // namespace

void KVOROptimizeProc::settle(int table, bool fromRoute)
{
    const size_t n = size_t(width_) * size_t(height_);
    // The safe table taken from the route table is written whole from it below.
    const bool fromRouteTable =
        table == 1 && fromRoute && RouteTaint().size() == n && route_.size() == n;
    SettleTables tb;
    tb.cost = (table ? safe_ : route_).write(n);
    if (!fromRouteTable)
        std::fill(tb.cost, tb.cost + n, -1);
    // A build whose tables came from a memo has not worked out its hexes yet.
    if (!hasInfo(n))
        resetExits();
    const int64_t limit = workingLimit_;
    // The side of the neighbour in direction d that faces this hex.
    static constexpr int kOppositeSide[6] = {3, 4, 5, 0, 1, 2};
    tb.info = base_->info.data();
    SetSettleSteps(tb, width_);
    int32_t* const cost = tb.cost;
    const uint32_t* const info = tb.info;
    // The route table's search notes which hexes only an unsafe hex leads to.
    std::vector<uint8_t>& taintTable = RouteTaint();
    if (table == 0)
        taintTable.resize(n);
    tb.taint = table == 0 ? taintTable.data() : nullptr;
    auto entryOf = [&](int col, int row) { return uint32_t(at(col, row)) << 1 | uint32_t(row & 1); };
    // Hexes that enter the search at their cost, in order of cost.
    thread_local std::vector<std::pair<int64_t, uint32_t>> seeds;
    seeds.clear();
    const size_t originAt = inside(originCol_, originRow_) ? at(originCol_, originRow_) : n;
    if (fromRouteTable) {
        // Where a cheapest way in avoids every unsafe hex, the safe table
        // repeats the route table (the same steps, the same limit). The
        // other hexes the safe table reaches are reached from those through
        // hexes that are safe but only an unsafe hex leads to at their route
        // cost: the search starts from every such hex left in the route
        // search that has an open exit into one of them.
        const int32_t* const route = route_.data();
        const uint8_t* const routeTaint = taintTable.data();
        CostsWhereUntainted(cost, route, routeTaint, n);
        // A hex's seed is found from the neighbours it leads into: each
        // reached, safe hex that only an unsafe hex leads to is asked which
        // of its neighbours may enter it. Few hexes are tainted: eight
        // untainted ones are passed over at a time.
        for (size_t j = 0; j < n; ++j) {
            if ((j & 7) == 0 && j + 8 <= n) {
                uint64_t eight;
                std::memcpy(&eight, routeTaint + j, sizeof eight);
                if (eight == 0) {
                    j += 7;
                    continue;
                }
            }
            if (!routeTaint[j] || route[j] < 0 || (info[j] & kInfoUnsafe))
                continue;
            const uint32_t g = info[j];
            const int col = int(j % size_t(width_)), row = int(j / size_t(width_));
            for (int e = 0; e < 6; ++e) {
                // The neighbour in direction e leaves toward this hex through d.
                const int d = kOppositeSide[e];
                if (!((g >> (kInfoEntryShift + e)) & 1))
                    continue;
                const HexPos p = ov::model::HexStep(col, row, e);
                if (!inside(p.col, p.row))
                    continue;
                const size_t i = at(p.col, p.row);
                const uint32_t h = info[i];
                if (route[i] < 0 || routeTaint[i] || !((h >> (kInfoOwnShift + d)) & 1))
                    continue;
                if (i != originAt && (route[i] >= limit || (h & kInfoStrong)))
                    continue; // reached, not left
                seeds.push_back({route[i], entryOf(p.col, p.row)});
            }
        }
        std::sort(seeds.begin(), seeds.end());
        seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    } else if (originAt < n) {
        seeds.push_back({0, entryOf(originCol_, originRow_)});
        cost[originAt] = 0;
        if (tb.taint)
            tb.taint[originAt] = 0;
    }
    size_t peak = 0;
    auto quit = [this] { return quitRequested(); };
    static_assert(kInfoOwnShift == int(kInfoOwnBits) && kInfoEntryShift == int(kInfoEntryBits));
    // The route table's search starts from the origin alone, on a table of
    // unreached hexes: the hexes its steps gave a first cost are those
    // reached but the origin (which no step enters), and of those it counts
    // the unsafe ones. A search that met no unsafe hex is what the safe
    // table's would repeat.
    int64_t reached = 0, unsafe = 0;
    if (table == 0) {
        SettleByCost<true>(tb, seeds, limit, kInfoUnsafe, kInfoStrong, peak, quit);
        // Every hex holding a cost but the origin was given it by a step.
        CountCosted(cost, info, n, kInfoUnsafe, reached, unsafe);
        if (originAt < n) {
            --reached;
            unsafe -= (info[originAt] & kInfoUnsafe) ? 1 : 0;
        }
    } else
        SettleByCost<false>(tb, seeds, limit, kInfoUnsafe, kInfoStrong, peak, quit);
    queue_.notePeak(peak);
    if (table == 0)
        reached_ = reached, unsafeReached_ = unsafe;
    safeRepeatsRoute_ = table == 0 && unsafeReached_ == 0 && !quitRequested();
}

bool KVOROptimizeProc::reachesSafely(int64_t limit, const std::function<bool(size_t hex)>& accepts,
                                     RouteGroundCache& grounds)
{
    width_ = MapWidth(doc_);
    height_ = MapHeight(doc_);
    const size_t n = size_t(width_) * size_t(height_);
    if (limit < 0 || !inside(originCol_, originRow_))
        return false;
    RouteGroundCache::Ground* g = groundFor(grounds);
    if (!g)
        return false;
    const auto& info = g->base->info;
    // The table is kept unreached (-1) between searches: each search puts
    // back the hexes it gave a cost.
    thread_local std::vector<int32_t> cost;
    thread_local std::vector<uint32_t> costed;
    if (cost.size() != n) {
        cost.assign(n, -1);
        costed.clear();
    }
    for (const uint32_t i : costed)
        cost[i] = -1;
    costed.clear();
    SettleTables tb;
    tb.cost = cost.data();
    tb.info = info.data();
    tb.taint = nullptr;
    SetSettleSteps(tb, width_);
    const size_t originAt = at(originCol_, originRow_);
    if (accepts(originAt))
        return true; // the search starts there, at no cost
    cost[originAt] = 0;
    costed.push_back(uint32_t(originAt));
    const std::vector<std::pair<int64_t, uint32_t>> seeds = {
        {0, uint32_t(originAt) << 1 | uint32_t(originRow_ & 1)}};
    size_t peak = 0;
    bool found = false;
    // A hex given a cost within the limit has a safe cost no higher.
    auto reached = [&](size_t j) {
        costed.push_back(uint32_t(j));
        found = found || accepts(j);
        return found;
    };
    SettleByCost<false>(tb, seeds, limit, kInfoUnsafe, kInfoStrong, peak, [this] { return quitRequested(); },
                        reached);
    return found;
}

bool KVOROptimizeProc::quitRequested() const
{
    if (!p_is_quit_requested())
        return false;
    p_request_quit("KVOROptimizeProc::makeOptimizeMap");
    return true;
}

void KVOROptimizeProc::resetExits()
{
    const size_t n = size_t(width_) * size_t(height_);
    // The flood's exits follow from the information worked out here.
    exits_.clear();
    RouteBaseTables& base = ownBase(true);
    base.info.resize(n);
    const HexMap& map = doc_.map();
    KeptTerrain& kept = ThreadTerrain();
    const uint8_t* closed = nullptr;
    if (map.mapWidth() == width_ && map.mapHeight() == height_ && kept.scopes > 0) {
        if (kept.closedStamp != map.terrainStamp() || kept.closedWidth != width_ || kept.closedHeight != height_) {
            map.closedEdgesOfMap(kept.closed);
            kept.closedStamp = map.terrainStamp(), kept.closedWidth = width_, kept.closedHeight = height_;
        }
        closed = kept.closed.data();
    } else if (map.mapWidth() == width_ && map.mapHeight() == height_) {
        map.closedEdgesOfMap(closed_);
        closed = closed_.data();
    } else {
        // The map changed size after the build: hexes beyond it read as open.
        closed_.resize(n);
        for (int row = 0; row < height_; ++row)
            for (int col = 0; col < width_; ++col)
                closed_[at(col, row)] = uint8_t(map.closedEdges(col, row));
        closed = closed_.data();
    }
    // First every hex as if unmarked and inside the rim: its own exits over
    // edges it does not close, and the same sides open for entry when it
    // costs something to enter.
    static_assert(kInfoEntryShift == 8 && kInfoOwnShift == 16);
    uint32_t* const info = base.info.data();
    UnmarkedInfo(info, base.costs.data(), base.dirs.data(), closed, n);
    // Then the marks: unsafe, strong zone, and a blocking enemy, whose hex
    // has no open side. Most hexes have none of them: 64 are passed over
    // at a time.
    constexpr uint32_t kMarked = MARK_UNDER_FIRE | MARK_MINE | MARK_STRONG_ZONE | MARK_ENEMY;
    const uint32_t* const marks = marks_.data();
    for (size_t from = 0; from < n; from += 64) {
        const size_t to = std::min(n, from + 64);
        if (AnyBits(marks + from, to - from, kMarked) == 0)
            continue;
        for (size_t i = from; i < to; ++i) {
            const uint32_t m = marks[i];
            if (!(m & kMarked))
                continue;
            if (m & (MARK_UNDER_FIRE | MARK_MINE))
                info[i] |= kInfoUnsafe;
            if (m & MARK_STRONG_ZONE)
                info[i] |= kInfoStrong;
            if ((m & MARK_ENEMY) && enemyBlocks(int(i % size_t(width_)), int(i / size_t(width_)), m))
                info[i] &= ~(uint32_t(0x3F) << kInfoEntryShift);
        }
    }
    // A hex on the map's rim has no exit out of the map.
    auto trimRim = [&](int col, int row) {
        uint32_t& h = info[at(col, row)];
        for (int d = 0; d < 6; ++d) {
            const HexPos p = ov::model::HexStep(col, row, d);
            if (!inside(p.col, p.row))
                h &= ~(1u << (kInfoOwnShift + d));
        }
    };
    for (int col = 0; col < width_; ++col) {
        trimRim(col, 0);
        if (height_ > 1)
            trimRim(col, height_ - 1);
    }
    for (int row = 1; row + 1 < height_; ++row) {
        trimRim(0, row);
        if (width_ > 1)
            trimRim(width_ - 1, row);
    }
}

int KVOROptimizeProc::openExits(int col, int row) const
{
    const uint32_t* const info = base_->info.data();
    const size_t i = at(col, row);
    // Its own exits (over edges it does not close, into the map) into a
    // neighbour whose side facing this hex is open.
    const unsigned own = (info[i] >> kInfoOwnShift) & 0x3F;
    const int* const colStep = ov::model::kHexColStep[row & 1];
    const ptrdiff_t w = width_;
    int open = 0;
    for (int d = 0; d < 6; ++d)
        if (own & (1u << d)) {
            const size_t j = size_t(ptrdiff_t(i) + colStep[d] + ov::model::kHexRowStep[d] * w);
            open |= int((info[j] >> (kInfoEntryShift + (d + 3) % 6)) & 1) << d;
        }
    return open;
}

HexPos KVOROptimizeProc::neighbourOf(int col, int row, int direction) const
{
    return Neighbour(doc_, col, row, direction);
}

bool KVOROptimizeProc::enemyBlocks(int col, int row, uint32_t marks) const
{
    if (!RuleOption(doc_, kOption28Stacking))
        return true;
    return isHexLayerOccupied(doc_, col, row, layer_) && (marks & (MARK_ENEMY_LAYER << layer_));
}

int64_t KVOROptimizeProc::getRouteCostIn(int col, int row, int table) const
{
    const CostTable& t = table ? safe_ : route_;
    if (!inside(col, row) || t.empty())
        return 0;
    return t[at(col, row)];
}

int64_t KVOROptimizeProc::getSafeRouteCost(int col, int row) const
{
    return safe_.empty() ? -1 : getRouteCostIn(col, row, 1);
}

bool KVOROptimizeProc::hasTroopOnLayer(int col, int row, int layer) const
{
    int l = RuleOption(doc_, kOption28Stacking) ? layer : 0;
    uint32_t bits = (MARK_ENEMY_LAYER | MARK_OWN_LAYER | MARK_ALLIED_LAYER) << l;
    return getMark(col, row) & bits;
}

bool KVOROptimizeProc::canLeaveHex(int col, int row, int direction) const
{
    return CanCrossHexEdge(doc_, col, row, direction);
}

bool KVOROptimizeProc::extractRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const
{
    path.clear();
    if (!inside(col, row) || route_.empty())
        return false;
    const CostTable* t = &route_;
    if (!safe_.empty()) {
        int64_t s = safe_[at(col, row)];
        if (s >= 0 && (limit == -1 || s <= limit))
            t = &safe_;
    }
    const CostTable& table = *t;
    if (table[at(col, row)] < 0)
        return false;
    int c = col, r = row;
    for (int step = 0;; ++step) {
        int64_t cost = table[at(c, r)];
        if (cost == 0)
            break;
        path.push_back({c, r});
        int64_t lowest = cost;
        int bestCol = -1, bestRow = -1;
        for (int k = 0; k < 6; ++k) {
            int d = (step % 2 == 0) ? k : 5 - k;
            HexPos p = Neighbour(doc_, c, r, d);
            if (p.col < 0)
                continue;
            int64_t pc = table[at(p.col, p.row)];
            if (pc < 0 || !(base_->dirs[at(c, r)] & (1 << d)) ||
                !(base_->dirs[at(p.col, p.row)] & (1 << ((d + 3) % 6))) || !CanCrossHexEdge(doc_, c, r, d))
                continue;
            if (pc > 0 && (marks_[at(p.col, p.row)] & MARK_STRONG_ZONE))
                continue;
            if (pc < lowest) {
                lowest = pc;
                bestCol = p.col, bestRow = p.row;
            }
        }
        if (bestCol < 0) {
            path.clear();
            return false;
        }
        c = bestCol, r = bestRow;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

bool KVOROptimizeProc::getRoute(int col, int row, std::vector<HexPos>& path, int64_t limit) const
{
    return extractRoute(col, row, path, limit);
}

bool KVOROptimizeProc::getRouteBytes(int col, int row, int& count, uint8_t* buffer, int capacity,
                                     int64_t limit) const
{
    std::vector<HexPos> path;
    int start = std::clamp(count, 0, capacity);
    if (!extractRoute(col, row, path, limit) || start + int(path.size()) > capacity) {
        count = 0;
        return false;
    }
    // The pairs already in the buffer and the new ones end up reversed as one run.
    std::vector<HexPos> all;
    for (int i = 0; i < start; ++i)
        all.push_back({buffer[2 * i], buffer[2 * i + 1]});
    std::reverse(path.begin(), path.end());
    all.insert(all.end(), path.begin(), path.end());
    std::reverse(all.begin(), all.end());
    for (size_t i = 0; i < all.size(); ++i) {
        buffer[2 * i] = uint8_t(all[i].col);
        buffer[2 * i + 1] = uint8_t(all[i].row);
    }
    count = int(all.size());
    return true;
}

bool KVOROptimizeProc::copyRouteTable(int64_t* destination) const
{
    if (route_.empty())
        return false;
    std::copy(route_.begin(), route_.end(), destination);
    return true;
}

void KVOROptimizeProc::markStopHexes(bool ownStackAllowed)
{
    if (route_.empty())
        return;
    const int L = stackLayer();
    const uint32_t own = uint32_t(MARK_OWN_LAYER) << L, allied = uint32_t(MARK_ALLIED_LAYER) << L;
    const uint32_t enemy = uint32_t(MARK_ENEMY_LAYER) << L;
    const int32_t* const route = route_.data();
    uint32_t* const marks = marks_.data();
    const size_t n = route_.size();
    // A reached hex without the origin, an own or an allied troop on the
    // layer is a stop unless an enemy holds it.
    const uint32_t held = MARK_ORIGIN | own | allied;
    MarkPlainStops(marks, route, n, held | enemy, MARK_STOP);
    // The others, few, are asked one by one: 64 hexes without one are
    // passed over at a time.
    for (size_t i = 0; i < n; ++i) {
        if ((i & 63) == 0 && AnyBits(marks + i, std::min<size_t>(64, n - i), held) == 0) {
            i += 63;
            continue;
        }
        const uint32_t m = marks[i];
        if (route[i] < 0 || !(m & held))
            continue;
        const int col = int(i % size_t(width_)), row = int(i / size_t(width_));
        bool stop;
        if (m & MARK_ORIGIN)
            stop = true;
        else if (m & own)
            stop = ownStackAllowed || hasCarrierForTroopAt(doc_, side_, troop_, col, row) ||
                   canTroopEnterBaseAt(doc_, side_, troop_, col, row);
        else
            stop = !ownStackAllowed && canTroopEnterBaseAt(doc_, side_, troop_, col, row);
        if (stop)
            marks[i] = m | MARK_STOP;
    }
}

void KVOROptimizeProc::clearStopMark(int col, int row)
{
    if (inside(col, row))
        marks_[at(col, row)] &= ~uint32_t(MARK_STOP);
}

void KVOROptimizeProc::markHexesByCost(int64_t low, int64_t high, uint16_t mark)
{
    clearHexMarks(doc_, mark);
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            int64_t c = route_.empty() ? -1 : route_[at(col, row)];
            if (c >= low && c <= high)
                setHexMarks(doc_, col, row, mark);
        }
}

void KVOROptimizeProc::showFireMarks()
{
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col)
            if ((marks_[at(col, row)] & MARK_UNDER_FIRE) && (HexMarkWord(doc_, col, row) & 9)) {
                clearHexMarksAt(doc_, col, row, 9);
                setHexMarks(doc_, col, row, 2);
            }
}

void KVOROptimizeProc::trimMoveMarks()
{
    int L = stackLayer();
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            uint32_t m = marks_[at(col, row)];
            bool origin = m & MARK_ORIGIN;
            bool own = m & (MARK_OWN_LAYER << L), allied = m & (MARK_ALLIED_LAYER << L);
            bool ok = true, granted = false;
            if ((origin && (own || allied)) || (!origin && (own || allied))) {
                granted = hasCarrierForTroopAt(doc_, side_, troop_, col, row);
                if (!granted)
                    ok = granted = canTroopEnterBaseAt(doc_, side_, troop_, col, row);
            } else if (!origin && (m & (MARK_ENEMY_LAYER << L))) {
                ok = false;
            }
            if (ok && !granted)
                ok = canTroopStayAt(doc_, side_, troop_, col, row, true);
            if (!ok)
                clearHexMarksAt(doc_, col, row, 11);
        }
}

} // namespace ov::rules

#undef OV_TABLE_PASS
