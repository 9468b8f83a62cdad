// The game document: troop, side and base access, funds, logs, random
// numbers, the hex grid and its queries, sorting, the calendar and research.
#include "engine/core/byte_io.h"
#include "model/base_table.h"
#include "model/document_services.h"
#include "model/document_tables.h"
#include "model/game_date.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/troop_order.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

// Checks the game document from outside: a test sets records or writes small data files, calls a
// query or command, and compares the result with a value worked out by hand. NewDoc gives a bare
// document without loaded tables, which is enough where the state is set in memory. Tests that
// need tables write their files into a TempDataRoot first and only then load them, through
// loadLandTable or initialize. State lives in the sides, bases, map, turn and tables parts of one
// document, so the order of calls within a test matters: a later check often relies on what an
// earlier line left behind.
std::unique_ptr<KVORDocument> NewDoc()
{
    return std::make_unique<KVORDocument>();
}

// getTroop returns a reference even for a bad side or index, so such a call must land in a scratch
// record. It is zeroed on each bad call: the 99 written through dummy is gone when sides 103 and 9
// are asked, and the 42 in the real troop is never touched.
TEST(Document, BadTroopIndexesGiveAFreshZeroRecordPerThread)
{
    auto doc = NewDoc();
    doc->sides().setTroopArray(3, 2);
    doc->sides().getTroop(3, 1).weaponNo = 42;
    TroopRecord& dummy = doc->sides().getTroop(3, 2);
    EXPECT_EQ(dummy.weaponNo, 0);
    dummy.weaponNo = 99;
    EXPECT_EQ(doc->sides().getTroop(103, 0).weaponNo, 0); // empty second array; zeroed again
    EXPECT_EQ(doc->sides().getTroop(9, 0).weaponNo, 0);
    TroopRecord* other = nullptr;
    // The other thread passes out only an address, which is compared after the join but not read,
    // since a per-thread record need not outlive its thread.
    std::thread([&] { other = &doc->sides().getTroop(-1, 0); }).join();
    EXPECT_NE(other, &dummy);
    EXPECT_EQ(doc->sides().getTroop(3, 1).weaponNo, 42);
}

TEST(Document, TheGameDocumentIsRegisteredOnlyByItsCreator)
{
    // The registration is global and outlives a test, so it is cleared first to make the null
    // check below independent of what ran before.
    SetGameDocument(nullptr);
    auto first = NewDoc();
    auto second = NewDoc();
    EXPECT_EQ(GetGameDocument(), nullptr); // constructing registers nothing
    SetGameDocument(second.get());
    EXPECT_EQ(GetGameDocument(), second.get());
    first.reset(); // another document going away leaves the registration alone
    EXPECT_EQ(GetGameDocument(), second.get());
    // Destroying the registered document does clear the registration, so no dangling pointer stays
    // behind.
    second.reset();
    EXPECT_EQ(GetGameDocument(), nullptr);
}

// getBaseChecked answers null from the count onwards, while getBase has to return a reference. The
// 5 written to base 600 is therefore lost by the next call.
TEST(Document, BasesAreRefusedOutsideTheCount)
{
    auto doc = NewDoc();
    doc->bases().setBaseCount(2);
    EXPECT_NE(doc->bases().getBaseChecked(1), nullptr);
    EXPECT_EQ(doc->bases().getBaseChecked(2), nullptr);
    EXPECT_EQ(doc->bases().getBaseChecked(-1), nullptr);
    doc->bases().getBase(600).land = 5; // outside 512: a private zero record
    EXPECT_EQ(doc->bases().getBase(600).land, 0);
}

TEST(Document, SideFundsAndRelations)
{
    auto doc = NewDoc();
    SideRecord& s = doc->sides().getSide(1);
    s.funds = 100;
    s.maxFunds = 500;
    // A payment is cut to what is there: 150 asked with 100 on hand adds 100 to spentTotal, and
    // the next 10 adds nothing because the funds are empty.
    EXPECT_EQ(doc->paySideFunds(1, 150), 0);
    EXPECT_EQ(s.spentTotal, 100);
    EXPECT_EQ(doc->paySideFunds(1, 10), 0);
    EXPECT_EQ(s.spentTotal, 100);
    // The balance stops at maxFunds: 0 + 1000 gives 500.
    EXPECT_EQ(doc->sides().addSideFunds(1, 1000), 500);

    // Bit n of either mask stands for side n. A side is its own friend without a bit, as sides 3
    // and 3 show, and a treaty alone is enough for a side not to count as an enemy.
    doc->sides().getSide(2).friendMask = 1u << 4;
    doc->sides().getSide(2).treatyMask = 1u << 5;
    EXPECT_TRUE(doc->sides().isFriendlySide(3, 3));
    EXPECT_TRUE(doc->sides().isFriendlySide(2, 4));
    EXPECT_FALSE(doc->sides().isFriendlySide(4, 2)); // friendship is one-way
    EXPECT_TRUE(doc->sides().hasTreaty(2, 5));
    EXPECT_FALSE(doc->sides().hasTreaty(2, 8));
    EXPECT_TRUE(doc->sides().isEnemySide(2, 8));
    EXPECT_FALSE(doc->sides().isEnemySide(2, 5));
}

TEST(Document, SideLogDropsTheOldestEntry)
{
    auto doc = NewDoc();
    doc->sides().setTroopArray(0, 1);
    // The log holds 200 entries, with index 0 the oldest. Turns 1 to 201 are written, so turn 1
    // falls out, turn 2 moves to index 0 and turn 201 ends at index 199.
    for (int i = 0; i < 201; ++i) {
        doc->turn().phase().SetTurn(i + 1);
        doc->addSideLogEntry(0, 0, 1);
    }
    EXPECT_EQ(doc->sides().countSideLogEntries(0), 200);
    EXPECT_EQ(doc->sides().getSideLogEntry(0, 0).turn, 2);
    EXPECT_EQ(doc->sides().getSideLogEntry(0, 199).turn, 201 & 0xFF);
}

TEST(Document, RandomRangeAndPool)
{
    auto doc = NewDoc();
    // Both ends belong to the range, so equal ends leave a single result.
    EXPECT_EQ(doc->turn().randomRange(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        int v = doc->turn().randomRange(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
    RandomPool& p = doc->turn().randomPool();
    // With the pool on, a draw is built from four pool bytes, high byte first, and reduced by the
    // size of the range: 00 00 01 02 is 258, and 258 % 1000 stays 258. The draws made before this
    // line did not move the pool position.
    p.poolOn = 1;
    p.pool[0] = 0x00, p.pool[1] = 0x00, p.pool[2] = 0x01, p.pool[3] = 0x02;
    EXPECT_EQ(doc->turn().randomRange(0, 999), 0x0102 % 1000);
    // The loop makes 4,095 draws, which with the one above completes 4,096 and brings the position
    // back to 0. The new order swaps the last two bytes, so the same four bytes now read 00 00 02
    // 01, or 513.
    for (int i = 1; i < 4096; ++i)
        doc->turn().randomRange(0, 10);
    EXPECT_EQ(p.position, 0u);
    EXPECT_EQ(p.permutation, 1u);                              // 4,096 draws move the byte order on by one
    EXPECT_EQ(doc->turn().randomRange(0, 999), 0x0201 % 1000); // row 0132
}

TEST(Document, NightTurns)
{
    auto doc = NewDoc();
    doc->map().mapHeader().SetDayLength(3);
    // A day length of 3 means three day turns followed by three night turns: 1 to 3 are day, 4 to
    // 6 night, 7 to 9 day again. Turn 5 is picked first because it would be night if the option
    // were on.
    doc->turn().phase().SetTurn(5);
    EXPECT_FALSE(doc->isNightTurn()); // option 16 off
    doc->turn().setRuleOption(ov::model::kOption16DayNight, 1);
    const bool night[10] = {false, false, false, false, true, true, true, false, false, false};
    for (int turn = 1; turn <= 9; ++turn) {
        doc->turn().phase().SetTurn(turn);
        EXPECT_EQ(doc->isNightTurn(), night[turn]) << turn;
    }
    // A fresh header reports a day length of 1, not 0.
    MapHeader h;
    EXPECT_EQ(h.GetDayLength(), 1);
}

TEST(HexGrid, NeighboursAndDistanceOnOddRows)
{
    struct N
    {
        int col, row, dir, wantCol, wantRow;
    };
    // Odd rows lie half a hex further right, so a diagonal step changes the column depending on
    // the row. Direction 5 from (2, 2) leads to (1, 1), but from (2, 1) to (2, 0). A step off the
    // 10 by 10 map gives (-1, -1).
    const N neighbours[] = {{0, 1, 1, 0, 2}, {0, 0, 1, -1, -1}, {3, 1, 4, 4, 0}, {2, 2, 0, 1, 2},
                            {2, 2, 5, 1, 1}, {2, 2, 4, 2, 1},   {2, 1, 2, 3, 2}, {9, 9, 3, -1, -1},
                            {2, 1, 5, 2, 0}, {2, 1, 1, 2, 2}};
    for (const N& n : neighbours) {
        HexPos p = HexNeighbour(n.col, n.row, n.dir, 10, 10);
        EXPECT_EQ(p, (HexPos{n.wantCol, n.wantRow})) << n.col << "," << n.row << " dir " << n.dir;
    }
    struct D
    {
        HexPos a, b;
        int distance;
    };
    // Diagonal steps gain columns as well as rows. From (0, 0) to (3, 2), two diagonal steps reach
    // (1, 2) and two more along the row make 4, not 3 + 2.
    const D distances[] = {{{0, 0}, {3, 2}, 4}, {{3, 2}, {0, 0}, 4}, {{0, 0}, {0, 1}, 1},
                           {{1, 1}, {0, 0}, 2}, {{5, 5}, {5, 5}, 0}, {{0, 0}, {0, 6}, 6}};
    for (const D& d : distances)
        EXPECT_EQ(HexDistance(d.a, d.b), d.distance);
    // Every neighbour lies at distance 1.
    for (int d = 0; d < 6; ++d)
        for (HexPos c : {HexPos{4, 4}, HexPos{4, 5}}) {
            // One centre is on an even row and one on an odd row, so both column shifts are
            // covered.
            HexPos n = HexNeighbour(c.col, c.row, d, 10, 10);
            EXPECT_EQ(HexDistance(c, n), 1) << d;
        }
}

// A 6 by 6 map over 60 lands, where only lands 14, 15 and 26 have a terrain keyword other than the
// first. The root is declared before the document because the document's land table is read from
// the file written there.
struct MapFixture
{
    TempDataRoot root;
    std::unique_ptr<KVORDocument> doc = NewDoc();
    MapFixture()
    {
        std::string lands;
        for (int i = 0; i < 60; ++i)
            lands += LandLine("l", i, kTerrainKeywords[i == 14 ? 1 : i == 15 ? 2 : i == 26 ? 3 : 0]).str();
        root.Write("DATA/SLG/LAND.DAT", lands);
        doc->loadLandTable();
        doc->map().createMap(6, 6);
    }
};

TEST(HexQueries, OccupantsTerrainLinksAndEdges)
{
    MapFixture f;
    KVORDocument& doc = *f.doc;
    doc.sides().setTroopArray(3, 1);
    doc.sides().setTroopArray(103, 1);
    WeaponInfoAddSkill_t w;
    doc.sides().getTroop(3, 0).weapon = &w; // a live troop keeps its slot through the purge
    doc.sides().getTroop(103, 0).weapon = &w;

    // The fourth argument is the side plus one for a side's first array, so 4 reads back as side
    // 3. The second array's number goes in unchanged: 103 below reads back as side 103 with owner
    // 3.
    doc.setHexTroop(1, 1, 4, 4, 0); // option 28 off: layer 4 writes slot 0
    TroopRef r;
    ASSERT_TRUE(doc.getHexTroop(1, 1, 2, r));
    EXPECT_EQ(r.side, 3);
    EXPECT_EQ(r.owner, 3);
    doc.setHexTroop(2, 2, 0, 103, 0);
    ASSERT_TRUE(doc.getHexTroop(2, 2, 0, r));
    EXPECT_EQ(r.side, 103);
    EXPECT_EQ(r.owner, 3);
    doc.sides().getTroop(3, 0).weapon = nullptr; // removed troop: purged on the next access
    EXPECT_FALSE(doc.getHexTroop(1, 1, 0, r));

    HexRecord& h = doc.map().getHex(3, 3);
    // The low six bits stay at 5 while the bits from 6 up choose the land: 2 gives 26, 1 gives 15
    // and 7 gives 14. The hex's own land number is not changed here, so the answers come from
    // extraState.
    h.extraState = uint16_t(5 | (2 << 6));
    EXPECT_EQ(doc.getHexLandId(3, 3), 26); // frozen river
    h.extraState = uint16_t(5 | (1 << 6));
    EXPECT_EQ(doc.getHexLandId(3, 3), 15);
    h.extraState = uint16_t(5 | (7 << 6));
    EXPECT_EQ(doc.getHexLandId(3, 3), 14);

    // Links: masks 18 on both sides of direction 1 join; 36 against 18 does not.
    doc.map().getHex(2, 2).land = 53;
    doc.map().getHex(2, 2).linkTile = 0; // mask 18: directions 1 and 4
    HexPos n = doc.map().neighbour(2, 2, 1);
    doc.map().getHex(n.col, n.row).land = 53;
    doc.map().getHex(n.col, n.row).linkTile = 0;
    EXPECT_TRUE(doc.isLinkedAcrossEdge(2, 2, 1, 0));
    // Mask 36 is bits 2 and 5. A link in direction 1 needs bit 4 on the neighbour, the side facing
    // back, and that bit is now missing.
    doc.map().getHex(n.col, n.row).linkTile = 1; // mask 36
    EXPECT_FALSE(doc.isLinkedAcrossEdge(2, 2, 1, 0));

    // An edge of kind 3 blocks only when its block bit is set on that side.
    doc.map().getHex(0, 0).SetEdgeKind(3, 3);
    EXPECT_TRUE(doc.map().canCrossHexEdge(0, 0, 3));
    doc.map().getHex(0, 0).owner1 = 1;
    // Crossing reads a stored mask, so it must be computed again after an owner changes. Hex (0,
    // 0) has neighbours only in directions 2 and 3, hence just those two bits; direction 6 is no
    // edge and does not block.
    doc.map().computeHexBorderMask(0, 0); // the neighbour has another owner: bit 3 set
    EXPECT_FALSE(doc.map().canCrossHexEdge(0, 0, 3));
    EXPECT_TRUE(doc.map().canCrossHexEdge(0, 0, 6));
    EXPECT_EQ(doc.getHexOccupancy(0, 0).edgeBlockMask, (1u << 2) | (1u << 3)); // two neighbours on the map
    doc.map().getHex(5, 5).owner1 = 0;
    doc.map().computeHexBorderMask(5, 5);
    EXPECT_EQ(doc.getHexOccupancy(5, 5).edgeBlockMask, 0);
}

TEST(BaseQueries, OwnershipLayersAndSupplyLine)
{
    MapFixture f;
    KVORDocument& doc = *f.doc;
    doc.bases().setBaseCount(1);
    BaseRecord& b = doc.bases().getBase(0);
    b.land = 0; // land 0 of the fixture: no slots and no masks
    EXPECT_FALSE(doc.baseCanEnterLayer(0, 0, 3));
    EXPECT_FALSE(doc.baseCanSupplyLayer(0, 0, 3)); // owned by nobody
    // Owners are stored as side plus one, so this is side 0. Ownership no longer explains a
    // refusal, and only the land is left to cause one.
    b.owner1 = 1;
    b.stateFlags = 1;
    EXPECT_FALSE(doc.baseCanProduceLayer(0, 0, 3)); // the land produces nothing
}

TEST(Calendar, DatesSeasonsAndSteps)
{
    struct Case
    {
        int days, year, month, day;
    };
    // Day 0 is 1 January 1900. As 1900 is no leap year, 31 + 28 = 59 days lead to 1 March. Four
    // years of 365 days plus 59 give 1519, which is 29 February in 1904.
    const Case cases[] = {{0, 1900, 1, 1},     {59, 1900, 3, 1},  {365 * 4 + 59, 1904, 2, 29},
                          {1519, 1904, 2, 29}, {365, 1901, 1, 1}, {36523, 1999, 12, 31}};
    for (const Case& c : cases) {
        GameDate d;
        GameDate::FromDayCount(c.days, 0, d);
        EXPECT_EQ(d.year, c.year) << c.days;
        EXPECT_EQ(d.month, c.month) << c.days;
        EXPECT_EQ(d.day, c.day) << c.days;
    }
    GameDate d{2015, 12, 31, 0};
    // A day has two steps: the first takes time from 0 to 1, the second moves to the next date
    // with time 0 again. That is why the leap date below gets its time set back to 1 before its
    // second step.
    GameDate::Advance(d, 1);
    GameDate::Advance(d, 1);
    EXPECT_EQ(d.year, 2016);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    GameDate leap{2016, 2, 28, 1};
    GameDate::Advance(leap, 1);
    EXPECT_EQ(leap.day, 29);
    leap.time = 1;
    GameDate::Advance(leap, 1);
    EXPECT_EQ(leap.month, 3);
    EXPECT_EQ(GameDate::SeasonOf(GameDate{2000, 12, 1, 0}), 1);
    EXPECT_EQ(GameDate::SeasonOf(GameDate{2000, 3, 1, 0}), 0);
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));

    auto doc = NewDoc();
    CWeather w;
    w.Init(0, nullptr);
    w.nextWeather_ = 0;
    EXPECT_EQ(w.DecideNext(0, 0.0f, *doc), 6); // weather 0 excluded: the last of the equal weights
}

TEST(Sorting, SelectionSortAndTroopOrders)
{
    auto doc = NewDoc();
    doc->sides().setTroopArray(0, 4);
    for (int i = 0; i < 4; ++i) {
        TroopRecord& t = doc->sides().getTroop(0, i);
        t.presence = 1;
        t.unitDefNo1 = 7;
    }
    doc->sides().getTroop(0, 2).presence = 2; // not on the map: sorts behind the valid keys
    std::vector<uint32_t> keys = {MakeTroopKey(0, 0), MakeTroopKey(0, 1), MakeTroopKey(0, 2),
                                  MakeTroopKey(0, 3)};
    // The keys carry only side and index, so the comparison looks up each troop's record in the
    // document.
    SortKeys(keys, [&](uint32_t a, uint32_t b) { return TroopOrderLess(*doc, 0, a, b); });
    EXPECT_EQ(keys[0], MakeTroopKey(0, 3)); // equal keys: the later one first
    EXPECT_EQ(keys[3], MakeTroopKey(0, 2));

    // Order 2 ranks the troop states.
    const uint16_t flags[] = {0x0040, 0x0001, 0x0004, 0x0002, 0x0008};
    doc->sides().setTroopArray(1, 5);
    doc->sides().getSide(1).unitCapacity = 5;
    for (int i = 0; i < 5; ++i) {
        doc->sides().getTroop(1, i).presence = 1;
        doc->sides().getTroop(1, i).flags = flags[i];
    }
    // The list is stored with the side and fetched afterwards. States rank 0x08, 0x02, 0x04, 0x01,
    // 0x40, which is not numeric order, and the troops are entered exactly backwards so that an
    // unsorted list would fail.
    doc->buildSortedTroopList(1, 2, false);
    const std::vector<uint32_t> want = {MakeTroopKey(1, 4), MakeTroopKey(1, 3), MakeTroopKey(1, 2),
                                        MakeTroopKey(1, 1), MakeTroopKey(1, 0)};
    EXPECT_EQ(doc->sides().getTroopOrderList(1), want);
}

TEST(Research, BonusesFromDevelopLevels)
{
    TempDataRoot root;
    root.Write("DATA/SLG/WARM.DAT", ArmamentLine("gun", "g", 0, 0, 50, 0, 0, 7).str());
    root.Write("DATA/SLG/WEAPON.DAT", WeaponLine(3801, "inf", 32, "gun", "g").str());
    std::string research(128, '\0');
    // A research record is 64 bytes of 32-bit values, so put(1, 3, 10) writes at byte 76.
    auto put = [&](int record, int value, int32_t v) {
        StoreU32(reinterpret_cast<uint8_t*>(&research[64 * record + 4 * value]), uint32_t(v));
    };
    put(1, 1, 2);  // level 1 ammunition
    put(1, 3, 10); // level 1 fuel percent
    put(1, 8, 7);  // level 2 fuel percent
    root.Write("DATA/SLG/RESEARCH.DAT", research);
    // A develop entry is 14 bytes: the weapon number in two, then three thresholds of four bytes
    // each. A threshold counts as reached when the points equal it, so 100 points already give
    // level 1.
    std::string develop(14, '\0');
    StoreU16(reinterpret_cast<uint8_t*>(&develop[0]), 3801);
    StoreU32(reinterpret_cast<uint8_t*>(&develop[2]), 100);
    StoreU32(reinterpret_cast<uint8_t*>(&develop[6]), 200);
    StoreU32(reinterpret_cast<uint8_t*>(&develop[10]), 300);
    root.Write("DATA/INTER/DEVELOP.DAT", develop);
    auto doc = NewDoc();
    doc->initialize();

    WeaponInfoAddSkill_t w;
    doc->buildSkilledWeapon(w, 3801, true);
    EXPECT_EQ(w.sets[0].fuel, 150); // below the first threshold: plain values
    doc->setDevelopPoints(3801, 100);
    EXPECT_EQ(doc->tables().getDevelopLevel(3801, 100), 1);
    // A built weapon does not follow later changes in points, so it is built again. Level 1 adds
    // 10 percent to the fuel: 150 + 15 = 165.
    doc->buildSkilledWeapon(w, 3801, true);
    EXPECT_EQ(w.sets[0].fuel, 165);
    EXPECT_EQ(w.sets[0].ammo[0], 7);
    EXPECT_EQ(w.sets[0].ammo[1], 0); // empty ammunition stays empty
    EXPECT_EQ(w.GetSlotAttack(*doc, 0, 3), 50);
    // Bonuses add up over the levels: 10 from level 1 and 7 from level 2 make 17 percent.
    EXPECT_EQ(doc->sumResearchBonus(3801, 2, 2), 17);
    EXPECT_EQ(doc->sumResearchBonus(3801, 2, 0), 0);
    EXPECT_EQ(doc->sumResearchBonus(3801, 5, 3), 0);
    EXPECT_EQ(doc->tables().getDevelopLevel(1, 0), -1); // no develop entry
}

TEST(Costs, PriceOfMembers)
{
    TempDataRoot root;
    auto doc = NewDoc();
    WeaponInfo_t w;
    w.members = 10;
    w.unitPrice = 100;
    w.layer = 3;
    // A factor of 1 keeps the sums plain: ten members at 100 make 1000, and 3 of 10 cost 300.
    doc->services().optionFactor = [](int, int) { return 1.0f; };
    EXPECT_EQ(w.CalcCost(*doc, 100, 3, 10), 300);
    EXPECT_EQ(w.CalcCost(*doc, 100, 3, 0), 1000); // of = 0: the count is capped at 1 of 1
    w.layer = 7;                                  // no factor for this layer
    EXPECT_EQ(w.CalcCost(*doc, 100, 3, 10), 1);
}

} // namespace
