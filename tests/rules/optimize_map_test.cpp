// Movement optimisation maps: route tables against a reference shortest-path
// search, the limit and target rules, zones of control, blocking enemies and
// route extraction.
#include "model/document_services.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/optimize_proc.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <queue>
#include <random>
#include <string>
#include <thread>

using namespace ov::rules;
using namespace ov::model;

namespace {

// Lands of the demo table with their movement cost for tracked movement (kind 3).
constexpr int kPlain = 0, kForest = 2, kHill = 3, kMountain = 4, kShallows = 5;

class OptimizeMap : public ov::rules::test::RulesWorld
{
protected:
    void PutEnemy(int col, int row) { Put(1, 0, col, row); }
    // The lands random maps draw from, plain twice as often as the others.
    static constexpr int kLands[] = {kPlain, kPlain, kForest, kHill, kMountain, kShallows};
    // A size x size map of lands drawn from rng among the first `kinds` of kLands.
    void RandomLands(int size, std::mt19937& rng, unsigned kinds = 6)
    {
        Map(size, size);
        for (int row = 0; row < size; ++row)
            for (int col = 0; col < size; ++col)
                doc().map().getHex(col, row).land = uint8_t(kLands[rng() % kinds]);
    }
    // The computer player's full map (troops marked, safe table, mines
    // avoided) of a movement-kind-3 troop of side 0 at origin, built with m.
    std::unique_ptr<KVOROptimizeProc> FullMap(HexPos origin, int limit, RouteSearchMemo* m)
    {
        auto opt = std::make_unique<KVOROptimizeProc>(doc(), 0, origin.col, origin.row, 3, 3);
        opt->setMoveLimit(limit);
        opt->setMarkTroops(true);
        opt->setSafeRoute(true);
        opt->setAvoidMines(true);
        opt->buildMaps(m);
        return opt;
    }
};

// Reference: Dijkstra over the same hexes, costs and edges.
std::vector<int64_t> Reference(KVORDocument& doc, int col, int row, int kind, int64_t limit)
{
    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    std::vector<int64_t> dist(size_t(w * h), -1);
    using Item = std::pair<int64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[size_t(col + row * w)] = 0;
    open.push({0, col + row * w});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d != dist[size_t(i)])
            continue;
        for (int dir = 0; dir < 6; ++dir) {
            HexPos p = doc.map().neighbour(i % w, i / w, dir);
            if (p.col < 0 || !doc.map().canCrossHexEdge(i % w, i / w, dir))
                continue;
            int c = doc.getHexLandValue(p.col, p.row, kind);
            int64_t next = d + c;
            size_t j = size_t(p.col + p.row * w);
            if (c == 0 || next > limit || (dist[j] >= 0 && next >= dist[j]))
                continue;
            dist[j] = next;
            if (next < limit)
                open.push({next, int(j)});
        }
    }
    return dist;
}

TEST_F(OptimizeMap, LargeMapOfVariedCostsMatchesTheReference)
{
    std::mt19937 rng(7);
    RandomLands(128, rng);
    doc().map().getHex(5, 7).land = kPlain;
    for (int64_t limit : {int64_t(1000000), int64_t(40)}) {
        KVOROptimizeProc opt(doc(), 0, 5, 7, 3, 3);
        opt.setMoveLimit(int(limit));
        opt.buildMaps();
        std::vector<int64_t> ref = Reference(doc(), 5, 7, 3, limit);
        ASSERT_EQ(opt.routeTable(0), ref) << "limit " << limit;
        // Routes run over neighbours and add up to the table's cost.
        for (HexPos to : {HexPos{120, 125}, HexPos{60, 3}, HexPos{20, 20}}) {
            std::vector<HexPos> path;
            if (!opt.getRoute(to.col, to.row, path, -1)) {
                EXPECT_LT(ref[size_t(to.col + to.row * 128)], 0);
                continue;
            }
            HexPos at{5, 7};
            int64_t sum = 0;
            for (HexPos p : path) {
                EXPECT_EQ(HexDistance(at, p), 1);
                sum += doc().getHexLandValue(p.col, p.row, 3);
                at = p;
            }
            EXPECT_EQ(at, to);
            EXPECT_EQ(sum, ref[size_t(to.col + to.row * 128)]);
        }
    }
}

TEST_F(OptimizeMap, LimitAndTargetStopTheSearch)
{
    KVOROptimizeProc opt(doc(), 0, 0, 0, 3, 3);
    opt.setMoveLimit(3);
    opt.buildMaps();
    EXPECT_EQ(opt.getRouteCostIn(3, 0, 0), 3);  // exactly the limit: stored
    EXPECT_EQ(opt.getRouteCostIn(4, 0, 0), -1); // beyond: unreached
    EXPECT_EQ(opt.getRouteCostIn(0, 0, 0), 0);

    KVOROptimizeProc target(doc(), 0, 0, 0, 3, 3);
    target.setMoveLimit(20);
    target.setTarget(2, 0);
    target.buildMaps();
    EXPECT_EQ(target.getRouteCostIn(2, 0, 0), 2);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            EXPECT_LE(target.getRouteCostIn(col, row, 0), 2) << col << "," << row;
}

TEST_F(OptimizeMap, EnemiesBlockTheirHexAndStrongZonesEndMoves)
{
    PutEnemy(3, 2);
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    KVOROptimizeProc opt(doc(), 0, 0, 2, 3, 3);
    opt.setMoveLimit(20);
    opt.setMarkTroops(true);
    opt.buildMaps();
    EXPECT_EQ(opt.getRouteCostIn(3, 2, 0), -1); // the enemy's hex
    EXPECT_TRUE(opt.getMark(2, 2) & MARK_STRONG_ZONE);
    EXPECT_EQ(opt.getRouteCostIn(2, 2, 0), 2); // reached, but a dead end
    // Past the zone the route goes round it, over the second ring.
    EXPECT_EQ(opt.getRouteCostIn(4, 2, 0), 7);
    std::vector<HexPos> path;
    ASSERT_TRUE(opt.getRoute(4, 2, path, -1));
    for (HexPos p : path)
        EXPECT_FALSE((opt.getMark(p.col, p.row) & MARK_STRONG_ZONE) && !(p == HexPos{4, 2}));

    // Without zones of control the neighbours are weak zones and pass freely.
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 0);
    KVOROptimizeProc weak(doc(), 0, 0, 2, 3, 3);
    weak.setMoveLimit(20);
    weak.setMarkTroops(true);
    weak.buildMaps();
    EXPECT_TRUE(weak.getMark(2, 2) & MARK_WEAK_ZONE);
    EXPECT_EQ(weak.getRouteCostIn(4, 2, 0), 5); // round the enemy's own hex
}

TEST_F(OptimizeMap, StackingLetsOtherLayersPassAndFireMarksTheSafeTable)
{
    PutEnemy(3, 2);
    doc().turn().setRuleOption(ov::model::kOption28Stacking, 1);
    doc().setHexTroop(3, 2, 3, 2, 0);           // the enemy stands in the ground layer
    KVOROptimizeProc sea(doc(), 0, 0, 2, 3, 4); // a mover of the sea layer
    sea.setMoveLimit(20);
    sea.setMarkTroops(true);
    sea.buildMaps();
    EXPECT_EQ(sea.getRouteCostIn(3, 2, 0), 3);

    doc().turn().setRuleOption(ov::model::kOption41Interception, 1);
    KVOROptimizeProc safe(doc(), 0, 0, 2, 3, 3);
    safe.setMoveLimit(20);
    safe.setMarkTroops(true);
    safe.setSafeRoute(true);
    safe.buildMaps();
    EXPECT_TRUE(safe.isUnderFire(1, 2)); // within the gun's range of 3
    EXPECT_EQ(safe.getRouteCostIn(1, 2, 1), -1);
    EXPECT_EQ(safe.getRouteCost(1, 2, -1), 1); // falls back to table 0
    EXPECT_EQ(safe.getRouteCostIn(0, 2, 1), 0);
}

// The safe table is the route table over again where the route search met
// no hex the safe one refuses and kept its limit; otherwise it has a search
// of its own. Either way it equals a route table that never enters the
// mined hex, searched from the start with the limit the route search ended on.
TEST_F(OptimizeMap, SafeTableMatchesItsOwnSearch)
{
    std::mt19937 rng(11);
    RandomLands(32, rng, 4);
    struct Case
    {
        HexPos mine, target;
    };
    const Case cases[] = {
        {{6, 7}, {-1, -1}},   // a mine beside the origin
        {{31, 31}, {-1, -1}}, // a mine out of reach
        {{-1, -1}, {20, 7}},  // a target lowers the limit
    };
    for (const Case& c : cases) {
        for (int row = 0; row < 32; ++row)
            for (int col = 0; col < 32; ++col)
                doc().map().getHex(col, row).ClearMarks();
        if (c.mine.col >= 0) {
            doc().map().getHex(c.mine.col, c.mine.row).mineMark = 1;     // ground mines
            doc().map().getHex(c.mine.col, c.mine.row).sideMarkMask = 1; // known to side 0
        }
        KVOROptimizeProc safe(doc(), 0, 5, 7, 3, 3);
        safe.setMoveLimit(30);
        safe.setSafeRoute(true);
        safe.setTarget(c.target.col, c.target.row);
        safe.buildMaps();
        const int limit = c.target.col >= 0 ? int(safe.getRouteCostIn(c.target.col, c.target.row, 0)) : 30;
        KVOROptimizeProc own(doc(), 0, 5, 7, 3, 3);
        own.setMoveLimit(limit);
        own.setAvoidMines(true);
        own.buildMaps();
        EXPECT_EQ(safe.routeTable(1), own.routeTable(0)) << c.mine.col << "," << c.target.col;
        EXPECT_EQ(safe.routeTable(1) == safe.routeTable(0), c.mine.col != 6 && c.target.col < 0);
    }
}

// Without a target the tables come from the search that leaves each hex once
// in order of cost; they must be those of the first-in, first-out flood,
// whatever enemies, zones, fire, mines and limits lie on the map.
TEST_F(OptimizeMap, CostOrderSearchGivesTheFloodsTables)
{
    std::mt19937 rng(5);
    RandomLands(40, rng);
    for (int i = 0; i < 12; ++i) // sides 1 to 3 are side 0's enemies
        Put(1 + i / 4, i % 4, int(rng() % 40), int(rng() % 40));
    for (int i = 0; i < 30; ++i) {
        HexRecord& h = doc().map().getHex(int(rng() % 40), int(rng() % 40));
        h.mineMark = 1;
        h.sideMarkMask = 1;
    }
    struct Case
    {
        int zones, fire, limit;
    };
    const Case cases[] = {{0, 0, 1000}, {1, 0, 1000}, {1, 1, 1000}, {1, 1, 17}, {0, 1, 6}, {1, 0, 0}};
    PositionQueue queue;
    for (const Case& c : cases) {
        doc().turn().setRuleOption(29, c.zones);
        doc().turn().setRuleOption(41, c.fire);
        for (HexPos origin : {HexPos{20, 20}, HexPos{0, 0}, HexPos{39, 13}}) {
            KVOROptimizeProc opt(doc(), 0, origin.col, origin.row, 3, 3);
            opt.setMoveLimit(c.limit);
            opt.setMarkTroops(true);
            opt.setSafeRoute(true);
            opt.buildMaps();
            const std::vector<int64_t> route = opt.routeTable(0), safe = opt.routeTable(1);
            opt.searchRoutes(0, queue);
            EXPECT_EQ(opt.routeTable(0), route) << c.zones << c.fire << " " << c.limit << " " << origin.col;
            opt.searchRoutes(1, queue);
            EXPECT_EQ(opt.routeTable(1), safe) << c.zones << c.fire << " " << c.limit << " " << origin.col;
        }
    }
}

// A memo of the last search gives a build the tables a fresh build would
// have, and is taken only while nothing the search reads has changed: a
// friend's troop may come and go, an enemy, a mine, a land, the limit or the
// origin forces a search of its own.
TEST_F(OptimizeMap, SearchMemoGivesTheTablesOfAFreshBuild)
{
    std::mt19937 rng(3);
    RandomLands(24, rng);
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    doc().turn().setRuleOption(ov::model::kOption41Interception, 1);
    PutEnemy(14, 9);
    Put(2, 0, 4, 18);
    doc().map().getHex(9, 12).mineMark = 1;
    doc().map().getHex(9, 12).sideMarkMask = 1;
    HexPos origin{10, 10};
    int limit = 40;
    RouteSearchMemo memo;
    auto check = [&](const char* step, bool reused) {
        auto make = [&](RouteSearchMemo* m) { return FullMap(origin, limit, m); };
        const auto fresh = make(nullptr), kept = make(&memo);
        EXPECT_EQ(kept->tablesFromMemo(), reused) << step;
        EXPECT_EQ(kept->routeTable(0), fresh->routeTable(0)) << step;
        EXPECT_EQ(kept->routeTable(1), fresh->routeTable(1)) << step;
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < 24; ++col)
                ASSERT_EQ(kept->getMark(col, row), fresh->getMark(col, row)) << step << " " << col << "," << row;
    };
    check("first build", false);
    check("nothing changed", true);
    Put(0, 1, 12, 11);
    check("a troop of the side arrived", true);
    doc().setHexTroop(14, 9, 3, 0, 0);
    Put(1, 0, 13, 12);
    check("the enemy moved", false);
    doc().map().getHex(11, 8).mineMark = 1;
    doc().map().getHex(11, 8).sideMarkMask = 1;
    check("a mine was found", false);
    doc().map().getHex(8, 9).land = uint8_t(doc().map().getHex(8, 9).land == kPlain ? kMountain : kPlain);
    check("a land changed", false);
    limit = 25;
    check("a lower limit", false);
    origin = {9, 10};
    check("another origin", false);
    check("nothing changed again", true);
    // With a small reach only the reached hexes and their neighbours count:
    // a change beyond them keeps the memo, one on a neighbour does not.
    limit = 4;
    check("a small reach", false);
    doc().map().getHex(22, 1).land = kMountain;
    check("a land far beyond the reach changed", true);
    KVOROptimizeProc probe(doc(), 0, origin.col, origin.row, 3, 3);
    probe.setMoveLimit(limit);
    probe.buildMaps();
    HexPos rim{-1, -1};
    for (int row = 0; row < 24 && rim.col < 0; ++row)
        for (int col = 0; col < 24 && rim.col < 0; ++col)
            for (int d = 0; d < 6 && !probe.isReached(col, row); ++d) {
                const HexPos n = doc().map().neighbour(col, row, d);
                if (n.col >= 0 && probe.isReached(n.col, n.row) && probe.getRouteCostIn(n.col, n.row, 0) < 3) {
                    rim = {col, row};
                    break;
                }
            }
    ASSERT_GE(rim.col, 0);
    doc().map().getHex(rim.col, rim.row).land = kPlain;
    check("an unreached neighbour of the reach became passable", false);
}

// The tables a build with a memo made, and what it kept in the memo, are
// those of a build searching afresh (kept in a memo of its own): route and
// safe, the taint of every reached hex, and whether the safe table repeats
// the route table. (A memo taken as it was keeps the words it
// was made with where no search reads them.)
void ExpectSameTables(const KVOROptimizeProc& kept, const RouteSearchMemo& keptMemo,
                      const KVOROptimizeProc& fresh, const RouteSearchMemo& freshMemo, const std::string& step)
{
    ASSERT_EQ(kept.routeTable(0), fresh.routeTable(0)) << step;
    ASSERT_EQ(kept.routeTable(1), fresh.routeTable(1)) << step;
    ASSERT_TRUE(keptMemo.valid && freshMemo.valid) << step;
    ASSERT_EQ(keptMemo.route, freshMemo.route) << step;
    ASSERT_EQ(keptMemo.safe, freshMemo.safe) << step;
    ASSERT_EQ(keptMemo.safeRepeatsRoute, freshMemo.safeRepeatsRoute) << step;
    ASSERT_EQ(keptMemo.reached, freshMemo.reached) << step;
    ASSERT_EQ(keptMemo.unsafeReached, freshMemo.unsafeReached) << step;
    ASSERT_EQ(keptMemo.taint.size(), freshMemo.taint.size()) << step;
    for (size_t i = 0; i < freshMemo.route.size(); ++i)
        if (freshMemo.route[i] >= 0) {
            ASSERT_EQ(keptMemo.taint[i], freshMemo.taint[i]) << step << " hex " << i;
        }
}

// A memo whose map changed here and there is mended where the change
// reaches instead of searched again; table by table it must give what a
// fresh search gives, through costs going up and down, enemies (blocking,
// zones, fire) coming and going, mines, closed edges, next to the origin
// and far from it, at a long reach and at a short one.
TEST_F(OptimizeMap, RepairedSearchMemoGivesTheTablesOfAFreshBuild)
{
    constexpr int kSize = 32;
    std::mt19937 rng(17);
    RandomLands(kSize, rng);
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    doc().turn().setRuleOption(ov::model::kOption41Interception, 1);
    const HexPos origin{16, 15};
    doc().map().getHex(origin.col, origin.row).land = kPlain;
    // Enemies of sides 1 to 3, none on the origin or on each other.
    std::vector<HexPos> enemies;
    auto freeHex = [&](HexPos p) {
        if (p.col == origin.col && p.row == origin.row)
            return false;
        for (const HexPos& e : enemies)
            if (e.col == p.col && e.row == p.row)
                return false;
        return true;
    };
    for (int k = 0; k < 8; ++k) {
        HexPos p{int(rng() % kSize), int(rng() % kSize)};
        while (!freeHex(p))
            p = {int(rng() % kSize), int(rng() % kSize)};
        enemies.push_back(p);
        Put(1 + k % 3, k / 3, p.col, p.row);
    }
    RouteSearchMemo memo;
    int limit = 0, repairs = 0, hits = 0;
    for (int round = 0; round < 360; ++round) {
        // The limit changes now and then (a search of its own), and each
        // round changes one to three hexes, half of them near the origin.
        if (round % 120 == 0)
            limit = round == 0 ? 70 : round == 120 ? 20 : 7;
        const int changes = 1 + int(rng() % 3);
        for (int k = 0; k < changes; ++k) {
            HexPos p;
            if (rng() % 2) {
                p = {origin.col - 4 + int(rng() % 9), origin.row - 4 + int(rng() % 9)};
            } else {
                p = {int(rng() % kSize), int(rng() % kSize)};
            }
            HexRecord& h = doc().map().getHex(p.col, p.row);
            switch (rng() % 5) {
            case 0:
                h.land = uint8_t(kLands[rng() % 6]);
                break;
            case 1:
                h.mineMark = h.mineMark ? 0 : 1;
                h.sideMarkMask = h.mineMark;
                break;
            case 2: {
                const int d = int(rng() % 6);
                h.SetEdgeKind(d, 3);
                doc().getHexOccupancy(p.col, p.row).edgeBlockMask ^= uint8_t(1 << d);
                break;
            }
            default: {
                if (!freeHex(p))
                    break;
                const size_t e = rng() % enemies.size();
                doc().setHexTroop(enemies[e].col, enemies[e].row, 3, 0, 0);
                enemies[e] = p;
                Put(1 + int(e) % 3, int(e) / 3, p.col, p.row);
                break;
            }
            }
            doc().map().noteTerrainChanged();
        }
        auto make = [&](RouteSearchMemo* m) { return FullMap(origin, limit, m); };
        RouteSearchMemo freshMemo;
        const auto fresh = make(&freshMemo), kept = make(&memo);
        ASSERT_FALSE(fresh->tablesRepaired());
        repairs += kept->tablesRepaired();
        hits += kept->tablesFromMemo();
        ExpectSameTables(*kept, memo, *fresh, freshMemo, "round " + std::to_string(round));
    }
    // Most rounds mend the memo rather than search again.
    EXPECT_GT(repairs, 100) << hits;
}

// Inside a terrain reuse scope a build takes the terrain costs and the mine
// and hazard hexes it kept while the terrain stamp stays; its maps and tables
// must be those a build without the scope makes (on another thread, which
// keeps nothing), through noted terrain changes and more movement kinds than
// it keeps.
TEST_F(OptimizeMap, KeptTerrainGivesTheMapsOfAFreshBuild)
{
    std::mt19937 rng(11);
    RandomLands(32, rng);
    doc().map().noteTerrainChanged();
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    doc().turn().setRuleOption(ov::model::kOption41Interception, 1);
    PutEnemy(20, 9);
    Put(2, 0, 4, 25);
    HexRecord& mine = doc().map().getHex(12, 14);
    mine.mineMark = 1;
    struct Maps
    {
        std::vector<int> costs;
        std::vector<uint32_t> marks;
        std::vector<int64_t> route, safe;
        bool operator==(const Maps&) const = default;
    };
    auto build = [&](int kind, bool avoidMines) {
        KVOROptimizeProc opt(doc(), 0, 10, 10, kind, 3);
        opt.setMoveLimit(60);
        opt.setMarkTroops(true);
        opt.setSafeRoute(true);
        opt.setAvoidMines(avoidMines);
        opt.buildMaps();
        Maps m;
        for (int row = 0; row < 32; ++row)
            for (int col = 0; col < 32; ++col) {
                m.costs.push_back(opt.getCost(col, row));
                m.marks.push_back(opt.getMark(col, row));
            }
        m.route = opt.routeTable(0), m.safe = opt.routeTable(1);
        return m;
    };
    TerrainReuseScope scope;
    std::vector<int> kinds = {3, 0, 7};
    auto check = [&](const char* step) {
        for (int kind : kinds)
            for (bool avoidMines : {false, true}) {
                Maps fresh;
                std::thread([&] { fresh = build(kind, avoidMines); }).join();
                EXPECT_TRUE(build(kind, avoidMines) == fresh) << step << " kind " << kind;
            }
    };
    check("first builds");
    check("nothing changed");
    doc().map().getHex(10, 12).land = kMountain;
    doc().map().getHex(11, 12).land = kPlain;
    doc().map().noteTerrainChanged();
    check("lands changed");
    doc().map().getHex(9, 10).road = 1;
    doc().map().noteTerrainChanged();
    check("a road was built");
    mine.sideMarkMask = 1;
    doc().map().noteTerrainChanged();
    check("the side found the mine");
    doc().map().getHex(14, 8).mapFlags = 1 << 3;
    doc().map().noteTerrainChanged();
    check("a hazard on the layer");
    mine.ClearMarks();
    doc().map().noteTerrainChanged();
    check("the mine was cleared");
    kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 3, 0};
    check("more movement kinds than it keeps");
}

// Builds that take their maps from a ground cache give what a build of
// their own gives (costs, marks with the stop hexes, directions and both
// route tables), for several troops of one kind sharing a ground, as the
// document changes between generations: own and allied troops moving (the
// ground stays), enemies moving, running out of ammunition, leaving and being
// scouted, a base changing hands and the terrain changing.
TEST_F(OptimizeMap, GroundCacheGivesTheMapsOfAFreshBuild)
{
    constexpr int kSize = 24;
    std::mt19937 rng(23);
    RandomLands(kSize, rng);
    doc().map().noteTerrainChanged();
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    doc().turn().setRuleOption(ov::model::kOption41Interception, 1);
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1);
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
            if (col < 18)
                doc().mapLayers().scouted.setScouted(0, col, row, 3);
    Ally(0, 2);
    // A crossing base (facility kind 20) whose owner decides whether it is open.
    int crossing = -1;
    for (int l = 0; l < doc().tables().getLandCount() && crossing < 0; ++l) {
        doc().map().getHex(12, 12).land = uint8_t(l);
        if (ov::rules::LandKind(doc(), l) == 20 && doc().getHexLandValue(12, 12, 3) > 0)
            crossing = l;
    }
    ASSERT_GE(crossing, 0);
    doc().bases().setBaseCount(1);
    BaseRecord& base = doc().bases().getBase(0);
    base = BaseRecord();
    base.col = 12, base.row = 12, base.land = uint8_t(crossing), base.owner1 = 1;
    doc().map().getHex(12, 12).land = uint8_t(crossing);
    doc().map().noteTerrainChanged();
    // Troops: side 0 (own), side 2 (allied), sides 1 and 3 (enemies).
    struct At
    {
        int side, index;
        HexPos hex;
    };
    std::vector<At> troops = {{0, 0, {4, 4}},   {0, 1, {6, 10}},  {0, 2, {15, 3}}, {0, 3, {9, 18}},
                              {2, 0, {11, 6}},  {1, 0, {14, 14}}, {1, 1, {8, 13}}, {1, 2, {20, 8}},
                              {3, 0, {17, 19}}, {3, 1, {3, 16}}};
    for (const At& t : troops)
        Put(t.side, t.index, t.hex.col, t.hex.row);
    auto move = [&](size_t k, HexPos to) {
        doc().setHexTroop(troops[k].hex.col, troops[k].hex.row, 3, 0, 0);
        troops[k].hex = to;
        Put(troops[k].side, troops[k].index, to.col, to.row);
    };
    struct Maps
    {
        std::vector<int> costs, dirs;
        std::vector<uint32_t> marks;
        std::vector<int64_t> route, safe;
        bool operator==(const Maps&) const = default;
    };
    auto build = [&](int troop, RouteSearchMemo* memo, RouteGroundCache* grounds) {
        KVOROptimizeProc opt(doc(), 0, troop);
        opt.setMoveLimit(40);
        opt.setMarkTroops(true);
        opt.setSafeRoute(true);
        opt.setAvoidMines(true);
        opt.buildMaps(memo, grounds);
        opt.markStopHexes(false);
        Maps m;
        for (int row = 0; row < kSize; ++row)
            for (int col = 0; col < kSize; ++col) {
                m.costs.push_back(opt.getCost(col, row));
                m.dirs.push_back(opt.getDirMask(col, row));
                m.marks.push_back(opt.getMark(col, row));
            }
        m.route = opt.routeTable(0), m.safe = opt.routeTable(1);
        return m;
    };
    TerrainReuseScope scope;
    RouteGroundCache grounds;
    RouteSearchMemo memos[4];
    auto check = [&](const std::string& step) {
        grounds.noteDocumentChanged();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(build(i, &memos[i], &grounds) == build(i, nullptr, nullptr)) << step << ", troop " << i;
    };
    check("first builds");
    // The four own troops are of one kind: one ground serves them all.
    EXPECT_EQ(grounds.groundsBuilt(), 1);
    check("nothing changed");
    move(1, {7, 10});
    move(4, {11, 7});
    check("own and allied troops moved");
    EXPECT_EQ(grounds.groundsBuilt(), 1);
    EXPECT_EQ(grounds.groundsKept(), 2);
    move(6, {8, 12});
    check("an enemy moved");
    EXPECT_EQ(grounds.groundsBuilt(), 2);
    doc().sides().getTroop(1, 0).ammo[0] = 0;
    check("an enemy ran out of ammunition");
    doc().sides().getTroop(3, 1).presence = 0;
    check("an enemy left");
    doc().mapLayers().scouted.setScouted(0, 20, 8, 3);
    check("an enemy was scouted");
    base.owner1 = 2;
    check("the crossing changed hands");
    doc().map().getHex(5, 5).land = kMountain;
    doc().map().noteTerrainChanged();
    check("the terrain changed");
    // Random rounds: a troop moves, an enemy's ammunition comes and goes.
    for (int round = 0; round < 40; ++round) {
        const size_t k = rng() % troops.size();
        HexPos to{int(rng() % kSize), int(rng() % kSize)};
        bool free = true;
        for (const At& t : troops)
            free = free && !(t.hex.col == to.col && t.hex.row == to.row);
        if (free)
            move(k, to);
        if (rng() % 3 == 0)
            doc().sides().getTroop(1, int(rng() % 3)).ammo[0] = uint8_t(rng() % 2 ? 5 : 0);
        check("round " + std::to_string(round));
    }
    EXPECT_GT(grounds.groundsKept(), 5);
}

// A strategic area set hex by hex, with a stamp the test moves itself.
class TestArea : public ov::model::StrategicAnalysisLink
{
public:
    explicit TestArea(int width) : width_(width), in_(size_t(width * width), 1) {}
    bool isInStrategicArea(int col, int row) const override { return in_[size_t(col + row * width_)] != 0; }
    uint64_t strategicAreaStamp() const override { return stamp; }
    void releaseRegionRecords() override {}
    void set(int col, int row, bool inside) { in_[size_t(col + row * width_)] = inside; }
    uint64_t stamp = 1;

private:
    int width_;
    std::vector<uint8_t> in_;
};

// Builds that keep to the strategic area under a TerrainReuseScope keep
// which hexes lie in it while the link's stamp stays: they give the maps
// a build that asks every hex gives, as the area and its link change.
TEST_F(OptimizeMap, KeptStrategicAreaGivesTheMapsOfAFreshBuild)
{
    Map(24, 24);
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 24; ++col)
            doc().map().getHex(col, row).land = uint8_t((col * 7 + row * 3) % 5 == 0 ? kForest : kPlain);
    doc().map().noteTerrainChanged();
    auto area = std::make_shared<TestArea>(24);
    for (int row = 0; row < 24; ++row)
        area->set(15, row, false); // a wall of hexes outside the area
    doc().services().strategicAnalysis = area;
    auto build = [&] {
        KVOROptimizeProc opt(doc(), 0, 3, 12, 3, 3);
        opt.setMoveLimit(80);
        opt.setAreaLimit(true);
        opt.buildMaps();
        std::vector<int64_t> maps = opt.routeTable(0);
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < 24; ++col)
                maps.push_back(opt.getCost(col, row));
        return maps;
    };
    TerrainReuseScope scope;
    auto check = [&](const char* step) {
        std::vector<int64_t> fresh;
        std::thread([&] { fresh = build(); }).join();
        EXPECT_EQ(build(), fresh) << step;
        return fresh;
    };
    const std::vector<int64_t> walled = check("first build");
    EXPECT_EQ(walled[size_t(20 + 12 * 24)], -1) << "the wall keeps the east unreached";
    check("nothing changed");
    area->set(15, 12, true);
    area->stamp = 2;
    EXPECT_NE(check("a gap in the wall"), walled);
    auto other = std::make_shared<TestArea>(24); // another link, the same stamp
    other->stamp = 2;
    doc().services().strategicAnalysis = other;
    check("another link");
    other->set(3, 13, false);
    other->stamp = 0; // a link without stamps is asked hex by hex
    check("no stamp");
    other->set(3, 11, false);
    check("no stamp, the area changed");
    doc().services().strategicAnalysis = area;
    check("the first link again");
}

// Known mines threaten only their layer (ground mines layer 3, sea mines
// layer 4) and only a side that knows of them; a hex record's hazard bits
// flag their own layer, and only in a map that marks troops.
TEST_F(OptimizeMap, MineAndHazardMarksFollowTheLayerAndTheSide)
{
    struct Case
    {
        int layer, mine, sideMask, flags, bridge;
        bool markTroops, avoidMines;
        bool mined, underFire, closed;
    };
    const Case cases[] = {
        {3, 1, 1, 0, 0, false, true, true, false, true},    // known ground mine avoided
        {3, 1, 2, 0, 0, false, true, false, false, false},  // only side 1 knows of it
        {4, 1, 1, 0, 0, false, false, false, false, false}, // ground mines leave the sea alone
        {4, 2, 1, 0, 0, false, false, true, false, false},  // a sea mine marked, not avoided
        {3, 0, 0, 1 << 3, 0, true, false, false, true, false},
        {3, 0, 0, 1 << 3, 0, false, false, false, false, false},
        {3, 0, 0, 0, 1 << 3, true, false, false, true, false},
        {3, 0, 0, 0, 1 << 2, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Map(8, 8);
        HexRecord& h = doc().map().getHex(3, 3);
        h.mineMark = uint8_t(c.mine);
        h.sideMarkMask = uint8_t(c.sideMask);
        h.mapFlags = uint8_t(c.flags);
        h.bridgeMarker = uint8_t(c.bridge);
        KVOROptimizeProc opt(doc(), 0, 0, 0, 3, c.layer);
        opt.setMoveLimit(20);
        opt.setMarkTroops(c.markTroops);
        opt.setSafeRoute(true);
        opt.setAvoidMines(c.avoidMines);
        opt.buildMaps();
        const int at = &c - cases;
        EXPECT_EQ(opt.isMinedHex(3, 3), c.mined) << at;
        EXPECT_EQ(opt.isUnderFire(3, 3), c.underFire) << at;
        EXPECT_EQ(opt.getCost(3, 3) == 0, c.closed) << at;
        EXPECT_EQ(opt.isMinedHex(4, 3) || opt.isUnderFire(4, 3), false) << at;
    }
}

TEST_F(OptimizeMap, UnseenEnemiesNeitherBlockNorCastZones)
{
    PutEnemy(3, 2);
    doc().turn().setRuleOption(ov::model::kOption29Zoc, 1);
    doc().turn().setRuleOption(ov::model::kOption31Scouting, 1); // fog of war; side 0 has scouted nothing
    KVOROptimizeProc opt(doc(), 0, 0, 2, 3, 3);
    opt.setMoveLimit(20);
    opt.setMarkTroops(true);
    opt.buildMaps();
    EXPECT_EQ(opt.getMark(3, 2) & MARK_ENEMY, 0u);
    EXPECT_EQ(opt.getMark(2, 2) & (MARK_STRONG_ZONE | MARK_WEAK_ZONE), 0u);
    EXPECT_EQ(opt.getRouteCostIn(4, 2, 0), 4);
    // Once its hex is scouted the enemy is seen: it blocks and casts its zone.
    doc().mapLayers().scouted.setScouted(0, 3, 2, 3);
    opt.buildMaps();
    EXPECT_NE(opt.getMark(3, 2) & MARK_ENEMY, 0u);
    EXPECT_NE(opt.getMark(2, 2) & MARK_STRONG_ZONE, 0u);
    EXPECT_EQ(opt.getRouteCostIn(3, 2, 0), -1);
}

TEST_F(OptimizeMap, BridgesAreCrossedOnlyAlongTheirMask)
{
    // A makeshift bridge whose link tile 0 opens it down-left and up-right.
    doc().map().getHex(3, 3).linkTile = 0;
    doc().map().addBridge(MakeshiftBridgeRecord{3, 3, 5, 5, 0, 0, 0});
    KVOROptimizeProc opt(doc(), 0, 0, 3, 3, 3);
    opt.setMoveLimit(20);
    opt.buildMaps();
    EXPECT_EQ(opt.getDirMask(3, 3), 0x12);
    EXPECT_EQ(opt.getRouteCostIn(3, 3, 0), 4);    // entered from (3, 4), not from (2, 3)
    EXPECT_EQ(opt.getRouteCostIn(4, 3, 0), 5);    // not through the bridge's right side
    KVOROptimizeProc hover(doc(), 0, 0, 3, 3, 4); // not a ground mover: no crossing masks
    hover.setMoveLimit(20);
    hover.buildMaps();
    EXPECT_EQ(hover.getRouteCostIn(3, 3, 0), 3);
    doc().map().bridges().clear();
}

TEST_F(OptimizeMap, SeaModeCostsOneOnWaterLandsOnly)
{
    for (int col = 0; col < 8; ++col)
        doc().map().getHex(col, 1).land = uint8_t(col < 5 ? (int[]){29, 30, 39, 40, 49}[col] : 6);
    KVOROptimizeProc opt(doc(), 0, 0, 1, 3, 4);
    opt.setMoveLimit(20);
    opt.setSeaMode(true);
    opt.buildMaps();
    EXPECT_EQ(opt.getCost(4, 1), 1);
    EXPECT_EQ(opt.getCost(5, 1), 0); // the sea land itself is not one of them
    EXPECT_EQ(opt.getRouteCostIn(4, 1, 0), 4);
    EXPECT_EQ(opt.getRouteCostIn(5, 1, 0), -1);
}

TEST_F(OptimizeMap, EqualChoicesAlternateTheirDirectionOrder)
{
    // Each step back from the hex takes the first neighbour of lowest cost,
    // scanning directions 0-5 on even steps and 5-0 on odd ones. From (3, 4):
    // up-right (3, 3) before up-left (2, 3), both 3; then, scanning down,
    // up-left (3, 2) before up-right (4, 2), both 2; then (3, 1).
    KVOROptimizeProc opt(doc(), 0, 3, 0, 3, 3);
    opt.setMoveLimit(20);
    opt.buildMaps();
    std::vector<HexPos> path;
    ASSERT_TRUE(opt.getRoute(3, 4, path, -1));
    EXPECT_EQ(path, (std::vector<HexPos>{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
    ASSERT_TRUE(opt.getRoute(5, 4, path, -1));
    EXPECT_EQ(path, (std::vector<HexPos>{{3, 1}, {4, 2}, {4, 3}, {5, 4}}));
}

TEST_F(OptimizeMap, RouteExtractionEdges)
{
    doc().map().getHex(4, 4).land = kShallows; // impassable for tracked movers
    KVOROptimizeProc opt(doc(), 0, 0, 0, 3, 3);
    opt.setMoveLimit(3);
    opt.buildMaps();
    std::vector<HexPos> path{{1, 1}};
    EXPECT_TRUE(opt.getRoute(0, 0, path, -1));
    EXPECT_TRUE(path.empty());
    path = {{1, 1}};
    EXPECT_FALSE(opt.getRoute(7, 7, path, -1));
    EXPECT_TRUE(path.empty());

    uint8_t buffer[8] = {};
    int count = 0;
    EXPECT_TRUE(opt.getRouteBytes(3, 0, count, buffer, 4, -1));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffer[4], 3);
    count = 0;
    EXPECT_FALSE(opt.getRouteBytes(3, 0, count, buffer, 2, -1)); // longer than the buffer
    EXPECT_EQ(count, 0);
}

} // namespace
