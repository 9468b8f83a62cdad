// Engineers, demolition, mines and special weapons on small worlds built in
// code: the bridge searches (sites across a river, bridges worth blowing up,
// enemy bridges that can go without cutting our own ground), the mine and
// area weapon searches, and the behaviours that use them.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours.h"
#include "ai/behaviours_combat_support.h"
#include "ai/behaviours_engineer.h"
#include "ai/bridge_search.h"
#include "ai/move_ranges.h"
#include "ai/strategic_analysis.h"
#include "ai/target_searches.h"
#include "ai/think_state.h"
#include "model/land_table.h"
#include "model/sjis_text.h"
#include "rules/commands/command_rules.h"
#include "rules/rules_fixtures.h"
#include "rules/map/troop_queries.h"

#include <gtest/gtest.h>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

constexpr int kPlains = 60, kRiverLand = 14, kWheelKind = 9;

// The demo river is not bridgeable: it takes flag 0x20 while a test runs.
struct BridgeableRiver
{
    explicit BridgeableRiver(KVORDocument& doc) : land(const_cast<LandRecord&>(Land(doc, kRiverLand)))
    {
        land.flags |= 0x20;
    }
    ~BridgeableRiver() { land.flags = uint16_t(land.flags & ~0x20); }
    LandRecord& land;
};

class EngineerWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        Sized(12, 8);
        // Wheels: rivers stop them, so the banks are apart.
        gun.moveType = kWheelKind;
        gun.unitType = 33;
        gun.flags = 0x1000;
        gun.sets[0].moveRange = 6;
        gun.slots[1].armsNumber = 2;
        gun.entries[1].kind = ARMS_KIND_ENGINEERING;
        gun.slots[1].armsName = kEngineeringSuppliesName;
        doc().turn().setRuleOption(kOption21Bombing, 1);
    }
    void TearDown() override
    {
        doc().map().bridges().clear();
        AiWorldFixture::TearDown();
    }
    void Sized(int w, int h)
    {
        Map(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                doc().map().getHex(c, r).land = kPlains;
    }
    // A river down the column from the first row to the last.
    void River(int col, int firstRow = 0)
    {
        for (int r = firstRow; r < MapHeight(doc()); ++r)
            doc().map().getHex(col, r).land = kRiverLand;
    }
    TroopRecord& Engineer(int col, int row)
    {
        TroopRecord& t = Troop10(0, 0, col, row);
        t.ammo[1] = 9;
        return t;
    }
    void Regions() { StrategicAnalysisOf(doc()).getRegionMap().labelRegions(doc(), 0); }
    // The side's analysis as its turn starts it (areas and regions).
    void Analyse() { StrategicAnalysisOf(doc()).run(doc(), 0); }
    // An enemy troop that cannot fire back.
    TroopRecord& Unarmed(int side, int index, int col, int row)
    {
        TroopRecord& t = Troop10(side, index, col, row);
        t.ammo[0] = 0;
        return t;
    }
    // A makeshift bridge of the durability on the hex, open east and west.
    void MakeshiftBridge(int col, int row, int durability)
    {
        HexRecord& h = doc().map().getHex(col, row);
        h.land = LAND_MAKESHIFT_BRIDGE;
        h.linkTile = 0;
        for (int t = 0; t < 64 && (doc().map().getHexLinkMask(col, row) & 0x9) != 0x9; ++t)
            h.linkTile = uint16_t(t);
        MakeshiftBridgeRecord r;
        r.col = col, r.row = row, r.value1 = uint8_t(durability), r.value2 = uint8_t(durability);
        doc().map().addBridge(r);
    }
    // Sites of the bridge search for the engineer (troop 0 of side 0).
    struct Sites
    {
        MapSlot first, second;
        std::unique_ptr<KVORHexRangeBuildBridge> search;
    };
    Sites SearchSites()
    {
        Regions();
        const TroopRecord& t = Troop(doc(), 0, 0);
        Sites s;
        s.first = BuildFullMap(doc(), 0, 0, TroopFuel(doc(), 0, 0));
        s.second = std::make_unique<KVOROptimizeProc>(doc(), 0, 0);
        s.second->setMoveLimit(t.fuel);
        s.second->buildMaps();
        const int island = StrategicAnalysisOf(doc()).getRegionMap().getRegion(t.col, t.row);
        s.search = std::make_unique<KVORHexRangeBuildBridge>(doc(), 0, 0, *s.first, island, *s.second);
        s.search->run(t.col, t.row, t.fuel);
        return s;
    }
    // The key of the site from (fc, fr) over the two hexes, -1 when not listed.
    static int SiteKey(const Sites& s, int fc, int fr, int c1, int r1, int c2, int r2, int* count = nullptr)
    {
        int key = -1, n = 0;
        const auto& list = s.search->getPositionList();
        for (int i = 0; i < list.Count(); ++i) {
            const auto& e = list.At(i);
            if (e.col == fc && e.row == fr && e.value == KVORHexRangeBuildBridge::PackPair(c1, r1, c2, r2))
                key = int(e.key), ++n;
        }
        if (count)
            *count = n;
        return key;
    }
    template <class B> bool Run(int troop, int code, int param = 0)
    {
        ThinkState().currentCode = code;
        MapSlot full = BuildFullMap(doc(), 0, troop, TroopFuel(doc(), 0, troop));
        B b(doc(), 0, troop, param);
        b.setMaps(full.get(), nullptr, nullptr);
        return b.run();
    }
};

// ---- Bridge sites ----

TEST_F(EngineerWorld, ALandingInTheOwnRegionCountsOnlyWhenTheWayRoundIsLong)
{
    // The river leaves the top row as land: both banks are one region, and
    // the way round from the engineer at the bottom grows with the row.
    BridgeableRiver river(doc());
    Sized(12, 16);
    River(5, 1);
    Engineer(4, 15).fuel = 60;
    Sites s = SearchSites();
    ASSERT_EQ(StrategicAnalysisOf(doc()).getRegionMap().getRegion(4, 15),
              StrategicAnalysisOf(doc()).getRegionMap().getRegion(6, 15));
    ASSERT_EQ(StrategicAnalysisOf(doc()).getRegionMap().getRegion(5, 4), 0);
    int listed = 0, skipped = 0;
    for (int row = 5; row < 16; ++row) {
        // Twelve points more than the build hex costs still count as near.
        const int64_t around = s.second->getRouteCost(6, row, -1) - s.second->getRouteCost(4, row, -1);
        const bool site = SiteKey(s, 4, row, 5, row, 6, row) == 0;
        EXPECT_EQ(site, around > 12) << "row " << row << " way round " << around;
        (site ? listed : skipped)++;
    }
    EXPECT_GT(listed, 0);
    EXPECT_GT(skipped, 0);
}

TEST_F(EngineerWorld, AChainOfThreeBridgeHexesIsListedOnceAtItsFirstStepWithKeyThree)
{
    BridgeableRiver river(doc());
    River(5), River(6), River(7);
    Engineer(4, 3);
    Sites s = SearchSites();
    int count = 0;
    EXPECT_EQ(SiteKey(s, 4, 3, 5, 3, 6, 3, &count), 3);
    EXPECT_EQ(count, 1);
    // Never a one-hex site across three river hexes.
    EXPECT_EQ(SiteKey(s, 4, 3, 5, 3, 6, 3) != 0, true);
    // Shortest bridges first.
    const auto& list = s.search->getPositionList();
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.At(i - 1).key, list.At(i).key);
}

TEST_F(EngineerWorld, BuildHexesMoreThanTenAboveTheBestCostAreIgnored)
{
    BridgeableRiver river(doc());
    Sized(8, 16);
    River(5);
    Engineer(4, 0).fuel = 60;
    Sites s = SearchSites();
    ASSERT_EQ(SiteKey(s, 4, 0, 5, 0, 6, 0), 0);
    const auto& list = s.search->getPositionList();
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_LE(s.first->getRouteCost(list.At(i).col, list.At(i).row, -1), 10) << i;
    EXPECT_EQ(SiteKey(s, 4, 12, 5, 12, 6, 12), -1);
    EXPECT_EQ(SiteKey(s, 4, 10, 5, 10, 6, 10), 0);
}

// ---- Bridges to destroy ----

TEST_F(EngineerWorld, AMakeshiftBridgeIsWorthBlowingUpFromAnEnemyWorth800)
{
    MakeshiftBridge(5, 3, 20);
    TroopRecord& enemy = Put(1, 0, 5, 3);
    struct Case
    {
        int price, limit;
        bool listed;
    } cases[] = {{800, 20, true}, {799, 20, false}, {800, 19, false}};
    for (const Case& c : cases) {
        gun.unitPrice = c.price;
        enemy.members = {1};
        KVORHexRangeDestroyMakeShiftBridge search(doc(), 0, c.limit, 0);
        search.run(2, 3, 4);
        EXPECT_EQ(search.getPositionList().Count(), c.listed ? 1 : 0) << c.price << "/" << c.limit;
    }
}

TEST_F(EngineerWorld, ABridgeEndingInTheOpenIsListedOncePerOpenEnd)
{
    River(5);
    MakeshiftBridge(5, 3, 20);
    KVORHexRangeDestroyMakeShiftBridge both(doc(), 0, 20, 1);
    both.run(2, 3, 4);
    EXPECT_EQ(both.getPositionList().Count(), 0); // both ends land on open ground
    // A bridge whose west end leads off the map.
    MakeshiftBridge(0, 5, 20);
    KVORHexRangeDestroyMakeShiftBridge edge(doc(), 0, 20, 1);
    edge.run(2, 4, 4);
    ASSERT_EQ(edge.getPositionList().Count(), 1);
    EXPECT_EQ(edge.getPositionList().At(0).col, 0);
    // Beyond the durability limit it is left alone.
    KVORHexRangeDestroyMakeShiftBridge strong(doc(), 0, 19, 1);
    strong.run(2, 4, 4);
    EXPECT_EQ(strong.getPositionList().Count(), 0);
}

TEST_F(EngineerWorld, TheDefensiveSearchSparesABridgeWhoseLossSplitsARegion)
{
    River(5);
    MakeshiftBridge(5, 3, 20);
    doc().map().getHex(5, 3).owner1 = 2;
    Engineer(3, 3);
    Regions();
    RegionMap& regions = StrategicAnalysisOf(doc()).getRegionMap();
    ASSERT_NE(regions.getRegion(5, 3), 0) << "the bridge joins the banks";
    ASSERT_EQ(regions.getRegion(4, 3), regions.getRegion(6, 3));
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    auto listed = [&] {
        KVORHexRangeDestroyBridgeDefensive search(doc(), 0, *full, 25);
        search.run(3, 3, 25);
        std::vector<int64_t> keys;
        for (int i = 0; i < search.getPositionList().Count(); ++i)
            keys.push_back(search.getPositionList().At(i).key);
        return keys;
    };
    EXPECT_TRUE(listed().empty());
    // With a second crossing the first can go, and so can the second.
    MakeshiftBridge(5, 6, 20);
    doc().map().getHex(5, 6).owner1 = 2;
    Regions();
    full = BuildFullMap(doc(), 0, 0, 50);
    EXPECT_EQ(listed(), (std::vector<int64_t>{5 + 65536 * 3, 5 + 65536 * 6}));
    // Our own or an unowned hex is never a target.
    doc().map().getHex(5, 3).owner1 = 1;
    doc().map().getHex(5, 6).owner1 = 0;
    EXPECT_TRUE(listed().empty());
}

// ---- Behaviours ----

TEST_F(EngineerWorld, AnEngineerBlowsUpABridgeUnderAnEnemyWorth800But799IsLeft)
{
    River(5);
    MakeshiftBridge(5, 3, 20);
    for (int price : {799, 800}) {
        lines.clear();
        gun.unitPrice = price;
        Engineer(2, 3);
        Unarmed(1, 0, 5, 3).members = {1};
        Analyse();
        Run<KVORThinkTroop_JustDestroyMakeShiftBridge>(0, 39);
        EXPECT_EQ(Said("code=39 action=103"), price == 800) << All();
    }
}

TEST_F(EngineerWorld, AnAttackerBombsTheBridgeFromWithinItsRange)
{
    River(5);
    MakeshiftBridge(5, 3, 20);
    gun.flags = 0;
    gun.unitType = 16;
    gun.entries[0].armsValue6 = 1; // a slot that fires in support
    gun.entries[0].armsValue3 = 5; // power 5 x 10 members beats durability 20
    gun.entries[0].armsValue5 = 40;
    gun.unitPrice = 80;
    Troop10(0, 0, 2, 3); // the bridge is just in range
    Unarmed(1, 0, 5, 3); // ten members at 80: worth 800
    Analyse();
    Run<KVORThinkTroop_JustBombMakeShiftBridge>(0, 40);
    EXPECT_TRUE(Said("code=40 action=103")) << All();
    const TroopRecord& t = Troop(doc(), 0, 0);
    EXPECT_LE(HexDistance({t.col, t.row}, {5, 3}), 3);
    // With paid ammunition a bomb dearer than 10 a unit is not spent on it.
    lines.clear();
    doc().turn().setRuleOption(kOption7SupplyCostsFunds, 1);
    Troop10(0, 0, 2, 3);
    Analyse();
    Run<KVORThinkTroop_JustBombMakeShiftBridge>(0, 40);
    EXPECT_FALSE(Said("code=40")) << All();
    doc().turn().setRuleOption(kOption7SupplyCostsFunds, 0);
}

TEST_F(EngineerWorld, AnEngineerBridgesTheRiverBetweenTwoRegions)
{
    BridgeableRiver river(doc());
    River(5);
    Engineer(4, 3);
    Analyse();
    Run<KVORThinkTroop_BuildBridge>(0, 25);
    EXPECT_TRUE(Said("code=25 action=110")) << All();
    ASSERT_EQ(doc().map().bridges().size(), 1u);
    const MakeshiftBridgeRecord& b = doc().map().bridges()[0];
    EXPECT_EQ(HexLandId(doc(), b.col, b.row), LAND_MAKESHIFT_BRIDGE);
    const ThinkTask k = GetThinkTask(Troop(doc(), 0, 0));
    EXPECT_EQ(k.task, 21);
    EXPECT_EQ((HexPos{k.key & 0xFF, k.key >> 8 & 0xFF}), (HexPos{b.col, b.row}));
}

TEST_F(EngineerWorld, ABridgeIsUsefulByTheThinkParameterAndOnlyWhileTheFarSideIsFar)
{
    BridgeableRiver river(doc());
    River(5, 1); // joined over the top row: one region
    Engineer(4, 6);
    Analyse();
    doc().map().getHex(6, 6).owner1 = 2;
    doc().map().getHex(6, 7).owner1 = 1;
    struct Case
    {
        int param, farRow;
        bool useful;
    } cases[] = {{0, 6, true},
                 {1, 6, false},
                 {1, 7, true},  // own far side
                 {2, 6, false}, // an enemy's, same region
                 {2, 7, true}}; // not an enemy's
    for (const Case& c : cases) {
        KVORThinkTroop_BuildBridge b(doc(), 0, 0, c.param);
        EXPECT_EQ(b.isBridgeUseful(4, 6, 6, c.farRow), c.useful) << c.param << "/" << c.farRow;
    }
    // Wanted while the far hex costs more than 11 from the standing hex.
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORThinkTroop_BuildBridge b(doc(), 0, 0, 0);
    b.setMaps(full.get(), nullptr, nullptr);
    SetThinkTask(Troop(doc(), 0, 0), 21, 4, 6, 5 | 6 << 8, 6 | 6 << 8);
    EXPECT_TRUE(b.tryInPlace()); // round the top row: 14 points
    SetThinkTask(Troop(doc(), 0, 0), 21, 4, 2, 5 | 2 << 8, 6 | 2 << 8);
    EXPECT_FALSE(b.tryInPlace()); // 6 points
}

TEST_F(EngineerWorld, AnEngineerDemolishesAnEnemyBaseAndDropsOneThatIsNoLongerHostile)
{
    constexpr int kTown = 33;
    doc().bases().setBaseCount(1);
    BaseRecord& b = Base(doc(), 0);
    b = BaseRecord();
    b.land = kTown, b.owner1 = 2, b.col = 5, b.row = 3;
    b.count = uint8_t(Land(doc(), kTown).landValue1), b.landValue1 = b.count;
    doc().map().getHex(5, 3).land = kTown;
    doc().getHexOccupancy(5, 3).base1 = 1;
    Engineer(3, 3);
    Analyse();
    Run<KVORThinkTroop_Destroy>(0, 32);
    ThinkTask k = GetThinkTask(Troop(doc(), 0, 0));
    EXPECT_EQ((std::array<int, 2>{k.task, k.key}), (std::array<int, 2>{27, 1}));
    EXPECT_TRUE(Said("code=32 action=103")) << All();
    EXPECT_LT(int(b.count), int(b.landValue1));
    // The base goes to an ally of ours: the task is dropped.
    Ally(0, 2);
    b.owner1 = 3;
    MapSlot map = BuildFullMap(doc(), 0, 0, 50);
    KVORThinkTroop_Destroy d(doc(), 0, 0, 0);
    d.setMaps(map.get(), nullptr, nullptr);
    EXPECT_FALSE(d.tryInPlace());
    b.owner1 = 2;
    EXPECT_EQ(d.tryInPlace(), !b.IsDestroyed()) << "kept on while the enemy base stands";
    b.destroyed = 0;
    EXPECT_TRUE(d.tryInPlace());
}

TEST_F(EngineerWorld, AnEngineerRepairsADamagedOwnBaseAndLeavesAnEnemyOne)
{
    constexpr int kTown = 33;
    const int full = Land(doc(), kTown).landValue1;
    ASSERT_GT(full, 1);
    auto base = [&](int col, int row, int owner1) -> BaseRecord& {
        const int n = BaseCount(doc());
        doc().bases().setBaseCount(n + 1);
        BaseRecord& b = Base(doc(), n);
        b = BaseRecord();
        b.land = kTown, b.owner1 = uint8_t(owner1), b.col = col, b.row = row;
        b.count = 1, b.landValue1 = uint8_t(full);
        doc().map().getHex(col, row).land = kTown;
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
        return b;
    };
    base(4, 3, 2); // the enemy's: not ours to repair
    BaseRecord& own = base(6, 3, 1);
    Engineer(2, 3);
    Analyse();
    Run<KVORThinkTroop_Repair>(0, 33);
    const ThinkTask k = GetThinkTask(Troop(doc(), 0, 0));
    EXPECT_EQ((std::array<int, 2>{k.task, k.key}), (std::array<int, 2>{28, 2}));
    EXPECT_TRUE(Said("code=33 action=105")) << All();
    EXPECT_GT(int(own.count), 1);
    // Once repaired in full the task is done.
    own.count = uint8_t(full);
    MapSlot map = BuildFullMap(doc(), 0, 0, 50);
    KVORThinkTroop_Repair b(doc(), 0, 0, 0);
    b.setMaps(map.get(), nullptr, nullptr);
    EXPECT_FALSE(b.tryInPlace());
}

// ---- Mines ----

class MineWorld : public EngineerWorld
{
protected:
    void SetUp() override
    {
        EngineerWorld::SetUp();
        gun.flags = 0x1;
        gun.unitType = 16;
    }
    // A mine of the kind that side 0 knows of (or not).
    void Mine(int col, int row, int kind, bool known = true)
    {
        HexRecord& h = doc().map().getHex(col, row);
        h.mineMark = uint8_t(kind), h.mineCount = 3, h.sideMarkMask = known ? 1 : 0;
    }
};

TEST_F(MineWorld, TheMineAttackSearchNeedsTwoKnownMinesInReach)
{
    Mine(5, 3, 1), Mine(6, 3, 1), Mine(5, 5, 1, false);
    struct Case
    {
        bool around;
        int col, row, listedValue;  // 0: not listed
    } cases[] = {{true, 6, 4, 2},   // next to both known mines
                 {true, 4, 4, 0},   // one known mine and an unknown one
                 {false, 5, 3, 0}}; // the hex alone never counts two
    for (const Case& c : cases) {
        KVORHexRangeAttackMine search(doc(), 0, c.around);
        search.run(c.col, c.row, 0);
        ASSERT_EQ(search.getPositionList().Count(), c.listedValue ? 1 : 0) << c.col << "," << c.row;
        if (c.listedValue) {
            EXPECT_EQ(search.getPositionList().At(0).value, c.listedValue);
        }
    }
}

TEST_F(MineWorld, AScenarioMarkedMineMustSitBetweenTwoBlockedArcs)
{
    Troop10(0, 0, 2, 3);
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    auto listed = [&] {
        KVORHexRangeDisposalMine search(doc(), 0, 20, *full);
        search.setClearsGroundMines(true);
        search.run(5, 3, 0);
        return search.getPositionList().Count() == 1;
    };
    Mine(5, 3, 1);
    EXPECT_TRUE(listed());
    // One unbroken blocked arc (two neighbours side by side are mined).
    Mine(4, 3, 1), Mine(5, 4, 1);
    ASSERT_EQ(Neighbour(doc(), 5, 3, 0), (HexPos{4, 3}));
    ASSERT_EQ(Neighbour(doc(), 5, 3, 1), (HexPos{5, 4}));
    EXPECT_TRUE(listed());
    doc().map().getHex(5, 3).scenarioSideMask = 1; // the scenario marks the mine for side 0
    EXPECT_FALSE(listed());
    // A second arc across the mine: it closes a passage and is worth clearing.
    Mine(6, 3, 1);
    EXPECT_TRUE(listed());
    // A clearer of the other kind never lists it.
    KVORHexRangeDisposalMine sea(doc(), 0, 20, *full);
    sea.setClearsSeaMines(true);
    sea.run(5, 3, 0);
    EXPECT_TRUE(sea.getPositionList().IsEmpty());
}

TEST_F(MineWorld, AClearerBesideAKnownMineClearsItWhereItStands)
{
    Mine(5, 3, 1);
    Troop10(0, 0, 4, 3);
    Analyse();
    Run<KVORThinkTroop_JustDisposalMine>(0, 35);
    EXPECT_TRUE(Said("code=35 action=117")) << All();
    EXPECT_EQ(doc().map().getHex(5, 3).mineMark, 0);
}

TEST_F(MineWorld, AClearerWalksToAKnownMineAndClearsIt)
{
    Mine(5, 3, 1);
    Troop10(0, 0, 2, 3);
    Analyse();
    Run<KVORThinkTroop_DisposalMine>(0, 36);
    EXPECT_TRUE(Said("code=36 action=117 to=4,3")) << All();
    const ThinkTask k = GetThinkTask(Troop(doc(), 0, 0));
    EXPECT_EQ((std::array<int, 5>{k.task, k.a, k.b, k.key, k.d}), (std::array<int, 5>{31, 5, 3, 5, 3}));
    EXPECT_EQ(doc().map().getHex(5, 3).mineMark, 0);
}

TEST_F(MineWorld, ASeaMineClearerSearchesHalfItsFuel)
{
    struct Case
    {
        int flags, kind, fuel;
        bool found;
    } cases[] = {{0x1, 1, 6, true}, {0x2, 2, 6, false}, {0x2, 2, 10, true}};
    for (const Case& c : cases) {
        gun.flags = uint16_t(c.flags);
        Mine(7, 3, c.kind);
        Troop10(0, 0, 2, 3).fuel = uint16_t(c.fuel); // the stand hex (6, 3) costs 4
        Analyse();
        MapSlot full = BuildFullMap(doc(), 0, 0, c.fuel);
        ASSERT_EQ(full->getSafeRouteCost(6, 3), 4);
        KVORThinkTroop_DisposalMine b(doc(), 0, 0, 0);
        b.setMaps(full.get(), nullptr, nullptr);
        EXPECT_EQ(b.searchPlan(), c.found) << c.flags << " fuel " << c.fuel;
    }
}

TEST_F(MineWorld, WithoutAHexToStayOnTheClearerStillTakesTheCheapestNeighbour)
{
    doc().sides().setTroopArray(0, 8);
    Mine(5, 3, 1);
    Troop10(0, 0, 2, 3);
    Troop10(0, 1, 4, 3); // the cheapest neighbour is taken by a friend
    Analyse();
    MapSlot full = BuildFullMap(doc(), 0, 0, 50);
    KVORThinkTroop_DisposalMine b(doc(), 0, 0, 0);
    b.setMaps(full.get(), nullptr, nullptr);
    const HexPos first = b.pickStandHex(5, 3);
    EXPECT_NE(first, (HexPos{4, 3}));
    EXPECT_GE(first.col, 0);
    // Every neighbour taken: the stay test is dropped.
    int index = 2;
    for (int d = 0; d < 6; ++d) {
        const HexPos p = Neighbour(doc(), 5, 3, d);
        if (p != HexPos{4, 3})
            Troop10(0, index++, p.col, p.row);
    }
    EXPECT_EQ(b.pickStandHex(5, 3), (HexPos{4, 3}));
}

TEST_F(MineWorld, AnAreaWeaponFiresAtAHexAmongTwoKnownMines)
{
    gun.flags = 0;
    gun.entries[0].flags = 0x4; // an area weapon of range 3
    Mine(5, 3, 1), Mine(6, 3, 1);
    Troop10(0, 0, 3, 3);
    Analyse();
    Run<KVORThinkTroop_JustAttackMine>(0, 37);
    EXPECT_FALSE(Said("code=37")) << "mines are not attacked without option 47";
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 1);
    Run<KVORThinkTroop_JustAttackMine>(0, 37);
    EXPECT_TRUE(Said("code=37 action=101 to=3,3")) << All();
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 0);
}

// ---- Jamming, troop supply, area weapons ----

class SpecialWorld : public EngineerWorld
{
protected:
    void SetUp() override
    {
        EngineerWorld::SetUp();
        gun.flags = 0;
        gun.unitType = 16;
        SetVisibilityHook(doc(), [](int, int, int) { return true; });
    }
    void TearDown() override
    {
        SetVisibilityHook(doc(), nullptr);
        EngineerWorld::TearDown();
    }
    // An enemy aircraft that sees `sight` hexes in every layer.
    TroopRecord& Aircraft(int index, int col, int row, WeaponInfoAddSkill_t& w, int sight)
    {
        w = gun;
        w.layer = 1;
        w.moveType = 0;
        for (int l = 0; l < 6; ++l)
            w.sightRange[l] = uint8_t(sight);
        TroopRecord& t = Put(1, index, col, row, &w);
        t.members = {10, 10, 10};
        t.fuel = 50;
        t.ammo[0] = 0; // it cannot fire at the ground
        return t;
    }
    WeaponInfoAddSkill_t jammer, farSight, nearSight, truck;
};

TEST_F(SpecialWorld, AJammerGoesForTheAircraftThatSeesFarthestAndANewOneOnceItIsJammed)
{
    jammer = gun;
    jammer.slots[2].armsNumber = 3;
    jammer.entries[2].kind = 10;
    jammer.entries[2].armsValue1 = 3; // jams within 3 hexes
    TroopRecord& j = Troop10(0, 0, 1, 3);
    j.weapon = &jammer;
    j.ammo[2] = 4;
    Aircraft(0, 7, 2, nearSight, 3);
    TroopRecord& far = Aircraft(1, 7, 4, farSight, 6);
    Analyse();
    Run<KVORThinkTroop_Jamming>(0, 30);
    ThinkTask k = GetThinkTask(j);
    EXPECT_EQ((std::array<int, 3>{k.task, k.key, k.d}), (std::array<int, 3>{24, 1, 1}));
    EXPECT_TRUE(Said("code=30 action=114")) << All();
    EXPECT_TRUE(far.blinded & 1);
    // For a second jammer on the same target, now jammed, the next plan
    // takes the other aircraft.
    TroopRecord& second = Troop10(0, 1, 1, 3);
    second.weapon = &jammer;
    second.ammo[2] = 4;
    SetThinkTask(second, 24, 4, 3, 1, 1);
    Analyse();
    MapSlot full = BuildFullMap(doc(), 0, 1, 50);
    KVORThinkTroop_Jamming b(doc(), 0, 1, 0);
    b.setMaps(full.get(), nullptr, nullptr);
    EXPECT_FALSE(b.tryInPlace());
    ASSERT_TRUE(b.searchPlan());
    k = GetThinkTask(second);
    EXPECT_EQ((std::array<int, 3>{k.task, k.key, k.d}), (std::array<int, 3>{24, 1, 0}));
}

TEST_F(SpecialWorld, ASupplyTruckStaysByAWaitingTroopElseDrivesToTheTroopWithLeastFuel)
{
    truck = gun;
    truck.unitType = UNIT_SUPPLY_TRUCK;
    truck.slots[2].armsNumber = 3;
    truck.entries[2].kind = ARMS_KIND_SUPPLY;
    gun.serviceFlags = 0x1;
    gun.sets[0].fuel = 50;
    TroopRecord& t = Troop10(0, 0, 2, 3);
    t.weapon = &truck;
    t.ammo[2] = 9;
    Troop10(0, 1, 8, 3).fuel = 30;
    Troop10(0, 2, 8, 6).fuel = 10;
    Analyse();
    Run<KVORThinkTroop_SupplyTroop>(0, 31);
    const ThinkTask k = GetThinkTask(t);
    EXPECT_EQ((std::array<int, 4>{k.task, k.a, k.b, k.key}), (std::array<int, 4>{25, 8, 6, 2}));
    EXPECT_TRUE(Said("code=31 action=100")) << All();
    EXPECT_NE((HexPos{t.col, t.row}), (HexPos{2, 3}));
    // A troop beside it waits for supply: the truck holds where it is.
    lines.clear();
    TroopRecord& t2 = Troop10(0, 0, 2, 3);
    t2.weapon = &truck;
    t2.ammo[2] = 9;
    SetThinkTask(Troop10(0, 3, 3, 3), 8);
    Troop(doc(), 0, 3).fuel = 20;
    Analyse();
    EXPECT_TRUE(Run<KVORThinkTroop_SupplyTroop>(0, 31));
    EXPECT_EQ((HexPos{t2.col, t2.row}), (HexPos{2, 3}));
    EXPECT_TRUE(t2.HasActed());
    EXPECT_EQ(GetThinkTask(t2).task, 0);
}

TEST_F(SpecialWorld, AnAreaWeaponAlwaysTakesASidesLastTroop)
{
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 1);
    gun.entries[0].flags = 0x4;    // an area weapon of range 3
    gun.entries[0].attack[6] = 10; // that hits ground units
    gun.entries[0].armsValue6 = 1; // fires in support
    struct Case
    {
        int enemies;
        bool escort, fires;
    } cases[] = {{1, false, true}, {2, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        lines.clear();
        // The game ends for a side without a capital once a command is made:
        // both sides start each case afresh.
        for (int s = 0; s < 2; ++s) {
            doc().sides().getSide(s).inPlay = 2;
            doc().sides().getSide(s).state = 1;
            doc().sides().setTroopArray(s, 4);
        }
        TroopRecord& t = Troop10(0, 0, 2, 3);
        t.flags2 = c.escort ? 0x2 : 0;
        Unarmed(1, 0, 6, 3);
        if (c.enemies == 2)
            Unarmed(1, 1, 10, 6);
        else
            Troop(doc(), 1, 1) = TroopRecord();
        Analyse();
        Run<KVORThinkTroop_SpecialMegaAttack>(0, 38);
        EXPECT_EQ(Said("code=38 action=101 to=2,3"), c.fires) << c.enemies << " " << c.escort << "\n"
                                                              << All();
    }
    doc().turn().setRuleOption(kOption47IndirectAtPoints, 0);
}

TEST_F(SpecialWorld, AGuidedWeaponIsWorthFiringAtFourEnemyTroopsInAndAroundAHex)
{
    // A table weapon made to fly 6 hexes over the ground with a first slot
    // that hits ground troops.
    int missile = -1;
    for (int n = 1; n < 10000 && missile < 0; ++n)
        if (WeaponInfo(doc(), n).isDefined && WeaponInfo(doc(), n).number == n &&
            WeaponInfo(doc(), n).GetSlotArmament(doc(), 0))
            missile = n;
    ASSERT_GT(missile, 0);
    auto& w = const_cast<WeaponInfo_t&>(WeaponInfo(doc(), missile));
    auto& arms = const_cast<ArmamentRecord&>(*w.GetSlotArmament(doc(), 0));
    const WeaponInfo_t savedWeapon = w;
    const ArmamentRecord savedArms = arms;
    w.sets[0].fuel = 6, w.moveType = gun.moveType, w.layer = 3;
    arms.attack[6] = 10;
    arms.flags = 0;
    auto listed = [&] {
        KVORHexRangeCheckFireTroopTarget check(doc(), 0, missile, 1, 4);
        check.runAround();
        std::vector<HexPos> hexes;
        for (int i = 0; i < check.getPositionList().Count(); ++i)
            hexes.push_back({check.getPositionList().At(i).col, check.getPositionList().At(i).row});
        return hexes;
    };
    Unarmed(1, 0, 6, 4), Unarmed(1, 1, 5, 4), Unarmed(1, 2, 7, 4);
    EXPECT_TRUE(listed().empty()) << "three are not enough";
    Unarmed(1, 3, 6, 5);
    EXPECT_EQ(listed(), (std::vector<HexPos>{{6, 4}}));
    w = savedWeapon;
    arms = savedArms;
}

} // namespace
} // namespace ov::ai
