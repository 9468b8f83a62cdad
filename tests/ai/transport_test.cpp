// Transports between islands on small worlds built in code: landing hexes,
// waiting for riders, holding a landed transport, moving into another
// friendly base, and the landing-hex ring walk.
#include "ai/ai_world_fixture.h"
#include "ai/behaviours_naval.h"
#include "ai/behaviours_transport.h"
#include "ai/land_sets.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "ai/transport_searches.h"
#include "model/game_document.h"

#include <gtest/gtest.h>

#include <set>

namespace ov::ai {
namespace {

using namespace ov::model;
using namespace ov::rules;

// Land codes written straight into the map hexes. The port code 41 also appears as the land value
// in some Bases lists below, where the other bases use 31.
constexpr int kIsleGround = 60, kIsleSea = 98, kIsleBeach = 52, kIslePort = 41;

// Troops built here point at the fixture's weapon records instead of owning one, so changing ship
// or gun inside a test changes every troop that uses it, including those already placed.
class TransportWorld : public test::AiWorldFixture
{
protected:
    void SetUp() override
    {
        AiWorldFixture::SetUp();
        // Later tests count from turn 5: the wait in port runs over turns 5 to 7, and the transit
        // limit is 5 + 8.
        doc().turn().phase().SetTurn(5);
        gun.unitType = 32; // infantry
        gun.sets[0].moveRange = 3;
        // The ship starts as a copy of gun, so gun must be set up first. Changes made to gun
        // later, such as its carrierClass in the tests below, do not reach the ship.
        ship = gun;
        ship.layer = 4;
        ship.moveType = 17;
        ship.unitType = 43; // landing ship
        ship.sets[0].moveRange = 6;
        ship.sets[0].fuel = 100;
        ship.cargoMask[0] = ship.cargoMask[1] = 4;
        ship.cargoCapacity[0] = ship.cargoCapacity[1] = 10; // members
        Islands(20, 8);
    }
    // Home island in columns 0-5, sea in 6-13, a second island in 14-19
    // whose west shore (column 14) is beach with a port at (14, 4): the one
    // hex there where a ship may stay.
    void Islands(int w, int h)
    {
        Map(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                doc().map().getHex(c, r).land = uint8_t(c < 6 || c > 14 ? kIsleGround
                                                        : c == 14       ? kIsleBeach
                                                                        : kIsleSea);
        // This must follow the loop, which has just made the whole of column 14 beach. The map
        // therefore needs at least 15 columns and 5 rows.
        doc().map().getHex(14, 4).land = kIslePort;
    }
    // Each entry is column, row, owner, land. Owner 0 is nobody, 1 is side 0, whose troops these
    // tests drive, and 2 is the enemy.
    void Bases(std::vector<std::array<int, 4>> list)
    {
        doc().bases().setBaseCount(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            BaseRecord& b = doc().bases().getBase(int(i));
            // Starting from a fresh record keeps values of an earlier base at this index from
            // showing through in fields not set below.
            b = BaseRecord();
            b.land = uint8_t(list[i][3]);
            b.count = 10;
            b.stateFlags = 1;
            b.owner1 = uint8_t(list[i][2]);
            b.col = list[i][0], b.row = list[i][1];
            // The base's land replaces whatever terrain was there, so a test that repaints the map
            // has to do it before calling Bases.
            doc().map().getHex(b.col, b.row).land = b.land;
            // The hex stores the base number counted from 1. Task keys that name a base count the
            // same way, so key 2 means Base(doc(), 1).
            doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
        }
    }
    // Puts a troop of side 0 on the map as a ship. The entry on layer 3 is cleared and the troop
    // entered on the ship's own layer, so the hex does not show it twice.
    TroopRecord& Ship(int index, int col, int row)
    {
        TroopRecord& t = Troop10(0, index, col, row);
        t.weapon = &ship;
        doc().setHexTroop(col, row, 3, 0, 0);
        doc().setHexTroop(col, row, ship.layer, 1, index);
        return t;
    }
    // Troop `rider` aboard the transport.
    void Aboard(int rider, int transport)
    {
        TroopRecord& r = Troop(doc(), 0, rider);
        TroopRecord& t = Troop(doc(), 0, transport);
        // The old hex must be cleared before the position changes. Afterwards r.col and r.row name
        // the transport's hex, and the rider would stay behind on the map as a ghost.
        doc().setHexTroop(r.col, r.row, r.weapon->GetLayer(), 0, 0);
        r.col = t.col, r.row = t.row;
        r.flags |= TROOP_CARRIED;
        // The carrier is stored by its plain troop index, while the cargo slots below hold index +
        // 1 because 0 marks a free slot: troop 0 is stored as 1.
        r.carrierIndex = uint16_t(transport);
        for (auto& e : t.cargo)
            if (e == 0) {
                // The rider takes the first free slot; without the break it would fill the
                // remaining free ones as well.
                e = uint16_t(rider + 1);
                break;
            }
        t.flags |= TROOP_CARRIES;
    }
    // Runs the analysis for side 0 on the document as it stands. The result is a snapshot, so
    // tests that change an owner run it again before asking about island work.
    KVORStrategicAnalysis& Analyse()
    {
        KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc());
        sa.run(doc(), 0);
        return sa;
    }
    WeaponInfoAddSkill_t ship;
};

TEST_F(TransportWorld, IslandsAndTheirAccess)
{
    Bases({{2, 4, 1, 31}, {17, 4, 0, 31}});
    Analyse();
    // Island numbers start above 0, because 0 is the answer for sea. The tests compare the numbers
    // with each other and do not rely on a particular value.
    const int home = IslandOf(doc(), 2, 2), far = IslandOf(doc(), 16, 2);
    ASSERT_GT(home, 0);
    ASSERT_GT(far, 0);
    EXPECT_NE(home, far);
    EXPECT_EQ(IslandOf(doc(), 9, 4), 0) << "sea";
    EXPECT_EQ(IslandOf(doc(), 14, 4), far) << "the beach belongs to the island";
    EXPECT_TRUE(IslandRecord(doc(), far).bytes[6] & kIslandBeach);
    EXPECT_TRUE(IslandHasWork(doc(), far)) << "an unowned base";
    EXPECT_FALSE(IslandHasWork(doc(), home));
}

TEST_F(TransportWorld, TheLandingWalkStopsAfterARingWithoutAReachableHex)
{
    // Plain ground everywhere leaves movement range as the only limit on what can be reached.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 20; ++c)
            doc().map().getHex(c, r).land = kIsleGround;
    Troop10(0, 0, 2, 4);
    Analyse();
    MapSlot near = BuildFullMap(doc(), 0, 0, 2); // reaches two hexes around (2, 4)
    auto walk = [&](int col) {
        KVORHexRangeTransportTarget hexes(doc(), 0, gun, *near);
        // The walk starts at ring 1, so the centre hex itself is never a candidate.
        hexes.setMinRing(1);
        hexes.run(col, 4, 8);
        hexes.sortByValue();
        return hexes.getPositionList().Count();
    };
    EXPECT_GT(walk(5), 0) << "ring 1 of (5, 4) holds (4, 4)";
    // This shows that (4, 4) can be reached, so the empty result below comes from the walk
    // stopping and not from the range. Ring 1 of (6, 4) comes no closer than column 5, three hexes
    // from the troop with a reach of two. The walk gives up there although it was allowed 8 rings.
    ASSERT_GE(near->getRouteCost(4, 4, -1), 0);
    EXPECT_EQ(walk(6), 0) << "ring 1 of (6, 4) is out of reach: ring 2, with (4, 4), is never looked at";
}

TEST_F(TransportWorld, ALandingShipHeadsForTheBeachOfAnIslandWithWork)
{
    // The home base is already ours and the far one has no owner, so only the far island has work.
    Bases({{2, 4, 1, 31}, {17, 4, 0, 31}});
    Ship(1, 9, 4);
    Troop10(0, 0, 3, 3);
    Analyse();
    EXPECT_FALSE(Plan<KVORThinkTroop_TransportTarget>(1)) << "an empty ship may not stay at sea";
    Aboard(0, 1);
    ASSERT_TRUE(Plan<KVORThinkTroop_TransportTarget>(1));
    const ThinkTask k = GetThinkTask(Troop(doc(), 0, 1));
    EXPECT_EQ(k.task, 22);
    // For task 22 the key is a packed hex and has to be unpacked before its column and row can be
    // compared.
    const HexPos to = UnpackHex(k.key);
    EXPECT_EQ(to.col, 14) << "the port";
    EXPECT_EQ(to.row, 4);
    EXPECT_TRUE(Keeps<KVORThinkTroop_TransportTarget>(1)) << "the island still has work";
    // Taken: the target is dropped.
    Base(doc(), 1).owner1 = 1;
    // Whether an island has work comes from the analysis, so the new owner counts only after
    // another run.
    Analyse();
    EXPECT_FALSE(Keeps<KVORThinkTroop_TransportTarget>(1));
    EXPECT_FALSE(Plan<KVORThinkTroop_TransportTarget>(1)) << "no island with work: no plan";
}

TEST_F(TransportWorld, TheLeastLandingDistanceOnTheOwnIsland)
{
    struct Case
    {
        int w, h, want;
    } cases[] = {{60, 40, 10}, {66, 40, 11}, {20, 8, 10}, {40, 72, 12}, {59, 59, 10}};
    // The expected values fit a sixth of the longer side, but at least 10: 66 / 6 = 11 and 72 / 6
    // = 12, while 20 and 59 would give less than 10 and are raised to it.
    for (const Case& c : cases)
        EXPECT_EQ(MinLandingDistance(c.w, c.h), c.want) << c.w << "x" << c.h;
}

class LoadedShip : public TransportWorld
{
protected:
    void SetUp() override
    {
        TransportWorld::SetUp();
        // Column 6 is the first sea column, so this port touches the home shore and gives the ship
        // a berth there.
        doc().map().getHex(6, 4).land = kIslePort; // the home port
        Bases({{2, 4, 1, 31}, {17, 4, 0, 31}});
        doc().turn().setRuleOption(kOption17Stowing, 1);
    }
    // Ship 1 with a tank aboard, heading for the far port.
    TroopRecord& Loaded(int col, int row)
    {
        TroopRecord& s = Ship(1, col, row);
        TroopRecord& tank = Troop10(0, 0, col - 1, row);
        // The tank's weapon is set before boarding because Aboard asks the weapon for the layer to
        // clear. The record is a copy of gun, so that is the layer the troop was entered on.
        tank.weapon = &tankWeapon;
        Aboard(0, 1);
        SetThinkTask(s, 22, 0, 0, PackHex(14, 4));
        // A rider's task 23 names its transport in the key, by plain troop index, and the packed
        // hex where the transport stood in d.
        SetThinkTask(tank, 23, 0, 0, 1, PackHex(col, row));
        return s;
    }
    // This initializer runs when the fixture is constructed, before SetUp, so the copy lacks what
    // SetUp later changes in gun, such as the move range of 3. Type 16 instead of 32 keeps the
    // tank from counting as infantry in the port test.
    WeaponInfoAddSkill_t tankWeapon = [this] {
        WeaponInfoAddSkill_t w = gun;
        w.unitType = 16;
        return w;
    }();
};

TEST_F(LoadedShip, WaitsForARiderAshoreThenSails)
{
    TroopRecord& s = Loaded(9, 4);
    TroopRecord& rider = Troop10(0, 2, 3, 4);
    // The rider's task names ship 1 and its present hex. That task alone ties the rider to the
    // ship, as the second half shows by clearing it.
    SetThinkTask(rider, 23, 0, 0, 1, PackHex(9, 4));
    Analyse();
    EXPECT_TRUE(Keeps<KVORThinkTroop_TransportMove>(1));
    EXPECT_TRUE(Run<KVORThinkTroop_TransportMove>(1)) << "the row ends for the ship";
    EXPECT_EQ(s.col, 9) << "one rider is still ashore";
    // The rider gives up: the ship at sea sails at once.
    SetThinkTask(rider, 0);
    // Out at sea there is no further wait: with the last rider gone, the ship moves in the same
    // turn.
    Run<KVORThinkTroop_TransportMove>(1);
    EXPECT_GT(s.col, 9);
}

TEST_F(LoadedShip, InPortWithoutInfantryWaitsThreeTurnsThenLandsAndTakesTheLandedTask)
{
    TroopRecord& s = Loaded(6, 4);
    Analyse();
    // Turn 5 comes twice on purpose. The fourth run falls on the third turn, so a ship that
    // counted runs instead of turns would sail too early.
    for (int turn : {5, 5, 6, 7}) {
        doc().turn().phase().SetTurn(turn);
        Run<KVORThinkTroop_TransportMove>(1);
        EXPECT_EQ(s.col, 6) << "turn " << turn;
    }
    EXPECT_EQ(GetThinkTask(s).d, 1);
    doc().turn().phase().SetTurn(8);
    Run<KVORThinkTroop_TransportMove>(1);
    EXPECT_GT(s.col, 6) << "sails on the fourth turn";
    // Within one move of the port it lands and switches to the landed task.
    s.flags &= uint16_t(~TROOP_ACTED);
    // Moving a troop by hand takes three steps in this order: clear the old hex, change the
    // position, enter the new hex. Column 11 is three hexes from the port, within the ship's range
    // of 6.
    doc().setHexTroop(s.col, s.row, ship.layer, 0, 0);
    s.col = 11;
    doc().setHexTroop(11, 4, ship.layer, 1, 1);
    // Writing the task anew with d and e at 0 drops what the wait in port had stored there.
    SetThinkTask(s, 22, 0, 0, PackHex(14, 4), 0, 0);
    Analyse();
    Run<KVORThinkTroop_TransportMove>(1);
    EXPECT_EQ(s.col, 14);
    EXPECT_EQ(GetThinkTask(s).task, 32);
    // Landed: it holds while the island has work ...
    s.flags &= uint16_t(~TROOP_ACTED);
    EXPECT_TRUE(Keeps<KVORThinkTroop_TransportArrivedLanding>(1));
    EXPECT_EQ(GetThinkTask(s).task, 32);
    // ... and lets go once it has none.
    s.flags &= uint16_t(~TROOP_ACTED);
    Base(doc(), 1).owner1 = 1;
    Analyse();
    EXPECT_FALSE(Keeps<KVORThinkTroop_TransportArrivedLanding>(1));
    // A failed Keeps also clears the task, so the ship is free for a new plan.
    EXPECT_EQ(GetThinkTask(s).task, 0);
}

TEST_F(TransportWorld, ATroopMovesIntoAnotherFriendlyBase)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 20; ++c)
            doc().map().getHex(c, r).land = kIsleGround;
    Bases({{2, 4, 1, 31}, {5, 4, 1, 31}, {8, 4, 2, 31}});
    doc().turn().setRuleOption(kOption17Stowing, 1);
    TroopRecord& t = Troop10(0, 0, 2, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_MoveContain>(0));
    EXPECT_EQ(GetThinkTask(t).task, 17);
    // Bases are counted from 1 here, so key 2 is the base at (5, 4), three hexes away and just
    // within the infantry's range.
    EXPECT_EQ(GetThinkTask(t).key, 2) << "the other own base; the enemy's is no candidate";
    Run<KVORThinkTroop_MoveContain>(0);
    EXPECT_TRUE(Said("troop=0 code=0 action=108")) << All();
    // A single friendly base in reach: nowhere else to go.
    Base(doc(), 1).owner1 = 2;
    SetThinkTask(t, 0);
    t.flags &= uint16_t(~TROOP_ACTED);
    EXPECT_FALSE(Plan<KVORThinkTroop_MoveContain>(0));
}

TEST_F(LoadedShip, InfantryPicksTheShipInPortAndBoardsIt)
{
    gun.carrierClass = 4;
    TroopRecord& s = Ship(1, 6, 4);
    // The ship already has its landing task when the infantry looks for a ride, as a ship under
    // way would.
    SetThinkTask(s, 22, 0, 0, PackHex(14, 4));
    TroopRecord& inf = Troop10(0, 0, 4, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_TransportRide>(0));
    ThinkTask k = GetThinkTask(inf);
    EXPECT_EQ(k.task, 23);
    EXPECT_EQ(k.key, 1);
    // d remembers where the ship stood when it was chosen. Keeps can then notice that the ship has
    // moved, which the next test checks.
    EXPECT_EQ(UnpackHex(k.d).col, 6);
    EXPECT_TRUE(Keeps<KVORThinkTroop_TransportRide>(0));
    Run<KVORThinkTroop_TransportRide>(0);
    EXPECT_TRUE(Said("troop=0 code=0 action=115")) << All();
    EXPECT_TRUE(inf.IsCarried());
    // Aboard, it holds while the ship is under way, and keeps its task.
    inf.flags &= uint16_t(~TROOP_ACTED);
    // Once aboard, the rider no longer has a way to the ship to check, yet the task must survive
    // the ride.
    EXPECT_TRUE(Keeps<KVORThinkTroop_TransportRide>(0));
    EXPECT_EQ(GetThinkTask(inf).task, 23);
}

TEST_F(LoadedShip, WithoutATransportInReachARiderMakesNoPlan)
{
    gun.carrierClass = 4;
    TroopRecord& inf = Troop10(0, 0, 4, 4);
    Analyse();
    EXPECT_FALSE(Plan<KVORThinkTroop_TransportRide>(0));
    EXPECT_EQ(GetThinkTask(inf).task, 0);
    // A transport that moved away from where it was chosen is given up.
    TroopRecord& s = Ship(1, 6, 4);
    SetThinkTask(s, 22, 0, 0, PackHex(14, 4));
    SetThinkTask(inf, 23, 0, 0, 1, PackHex(9, 4));
    EXPECT_FALSE(Keeps<KVORThinkTroop_TransportRide>(0));
    EXPECT_EQ(GetThinkTask(inf).task, 0);
}

// Both bases belong to side 0, so neither island has work. That is the condition for fetching
// troops away instead of landing them.
class IslandFetch : public TransportWorld
{
protected:
    void SetUp() override
    {
        TransportWorld::SetUp();
        gun.carrierClass = 4;
        Bases({{2, 4, 1, 31}, {14, 4, 1, 41}}); // an own port on the far island: no work there
    }
};

TEST_F(IslandFetch, AShipGoesToFetchATroopFromAnIslandWithoutWork)
{
    Ship(1, 10, 4);
    // The troop is two hexes from the port at (14, 4), within its range of 3, so both sides can
    // get to the meeting hex.
    Troop10(0, 0, 16, 4);
    Analyse();
    ASSERT_TRUE(IslandRecord(doc(), IslandOf(doc(), 16, 4)).bytes[6] & kIslandPort);
    ASSERT_TRUE(Plan<KVORThinkTroop_IslandLoadingShip>(1));
    const ThinkTask k = GetThinkTask(Troop(doc(), 0, 1));
    EXPECT_EQ(k.task, 35);
    EXPECT_EQ(k.a, 14) << "the port, where both can stop";
    EXPECT_EQ(k.b, 4);
    EXPECT_TRUE(Keeps<KVORThinkTroop_IslandLoadingShip>(1));
    // An island with work is not cleared, and an air transport needs an airfield.
    EXPECT_FALSE(Plan<KVORThinkTroop_IslandLoadingAir>(1));
    // Without an owner the port becomes work again, and the fetch is dropped because the troop is
    // needed where it is.
    Base(doc(), 1).owner1 = 0;
    Analyse();
    EXPECT_FALSE(Keeps<KVORThinkTroop_IslandLoadingShip>(1));
}

TEST_F(IslandFetch, NoMeetingHexMeansNoPlan)
{
    Ship(1, 10, 4);
    // The port is four hexes away, too far for the fuel left. The ship could still reach it, but a
    // meeting needs both.
    Troop10(0, 0, 18, 4).fuel = 1; // cannot get to the port
    Analyse();
    EXPECT_FALSE(Plan<KVORThinkTroop_IslandLoadingShip>(1));
    EXPECT_EQ(GetThinkTask(Troop(doc(), 0, 1)).task, 0) << "no task towards (-1, -1)";
}

TEST_F(TransportWorld, ADestroyerMakesForAnEnemyPort)
{
    Bases({{2, 4, 1, 31}, {14, 4, 2, 41}});
    SetSideCapitalHex(doc(), 1, 14, 4);
    // The troop keeps a pointer to this local record, so it has to live until the last call that
    // uses the troop.
    WeaponInfoAddSkill_t destroyer = ship;
    destroyer.unitType = 20;
    TroopRecord& d = Ship(1, 8, 4);
    d.weapon = &destroyer;
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_InroadSea>(1));
    const ThinkTask k = GetThinkTask(d);
    EXPECT_EQ(k.task, 13);
    // For task 13 key and d hold a plain column and row, not a packed hex, and repeat a and b.
    EXPECT_EQ(k.a, k.key);
    EXPECT_EQ(k.b, k.d);
    EXPECT_LT(HexDistance({k.key, k.d}, {14, 4}), HexDistance({8, 4}, {14, 4})) << "towards the port";
    EXPECT_TRUE(Keeps<KVORThinkTroop_InroadSea>(1));
    Run<KVORThinkTroop_InroadSea>(1);
    EXPECT_GT(d.col, 8);
}

TEST_F(TransportWorld, WithoutACoastTheSeaAdvanceHeadsForTheSeaNearestTheEnemyCapital)
{
    // No ports and no beaches: the fallback walk still finds a goal at sea.
    for (int r = 0; r < 8; ++r)
        doc().map().getHex(14, r).land = kIsleGround;
    // The loop above also removed the port at (14, 4), so no coastal target is left on the map.
    Bases({{2, 4, 1, 31}});
    // The enemy capital lies inland, where a ship cannot go, so the goal can only be a sea hex
    // near it.
    SetSideCapitalHex(doc(), 1, 17, 4);
    TroopRecord& d = Ship(1, 8, 4);
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_InroadSea>(1));
    const ThinkTask k = GetThinkTask(d);
    EXPECT_EQ(k.task, 13);
    EXPECT_EQ(IslandOf(doc(), k.key, k.d), 0) << "a sea hex";
}

TEST_F(TransportWorld, ACarrierWithAircraftInvadesAnEnemyBaseAndLeavesTheLandingHexAfterFourTurns)
{
    Bases({{2, 4, 1, 31}, {17, 4, 2, 31}});
    WeaponInfoAddSkill_t carrier = ship;
    carrier.unitType = 41;
    TroopRecord& c = Ship(1, 9, 4);
    c.weapon = &carrier;
    Analyse();
    EXPECT_FALSE(Plan<KVORThinkTroop_NewInroadSea>(1)) << "no aircraft aboard";
    // The rider uses the ordinary gun record, not an aircraft's. What changes between the two
    // plans is that the hold is no longer empty.
    Troop10(0, 0, 3, 3);
    Aboard(0, 1);
    ASSERT_TRUE(Plan<KVORThinkTroop_NewInroadSea>(1));
    ThinkTask k = GetThinkTask(c);
    EXPECT_EQ(k.task, 33);
    EXPECT_EQ(k.key, 2);
    // The landing hex is stored twice, packed in d and plain in a and b, and both must agree.
    const HexPos at = UnpackHex(k.d);
    EXPECT_EQ(at.col, k.a);
    EXPECT_EQ(at.row, k.b);
    EXPECT_LE(HexDistance(at, {17, 4}), 6 + 6);
    // On the landing hex: four more turns, then it lets go.
    doc().setHexTroop(c.col, c.row, ship.layer, 0, 0);
    c.col = uint8_t(at.col), c.row = uint8_t(at.row);
    doc().setHexTroop(at.col, at.row, ship.layer, 1, 1);
    // The turn number stays at 5 here: it is the calls to Keeps on the landing hex that are
    // counted in e. Four calls bring it to 4 and the fifth one lets go.
    for (int turn = 0; turn < 4; ++turn)
        EXPECT_TRUE(Keeps<KVORThinkTroop_NewInroadSea>(1)) << turn;
    EXPECT_EQ(GetThinkTask(c).e, 4);
    EXPECT_FALSE(Keeps<KVORThinkTroop_NewInroadSea>(1));
    // A base that is ours now is no target.
    SetThinkTask(c, 33, k.a, k.b, k.key, PackHex(9, 4), 0);
    EXPECT_TRUE(Keeps<KVORThinkTroop_NewInroadSea>(1));
    Base(doc(), 1).owner1 = 1;
    EXPECT_FALSE(Keeps<KVORThinkTroop_NewInroadSea>(1));
    EXPECT_FALSE(Plan<KVORThinkTroop_NewInroadSea>(1)) << "nothing to invade: no plan";
}

TEST_F(LoadedShip, AMarkedLandingShipInPortLandsNearTheCheapestIslandWithBasesToTake)
{
    // The mark is set on the weapon record, not on the troop, so it holds for every troop that
    // uses ship.
    ship.flags |= 0x4000;
    TroopRecord& s = Loaded(6, 4);
    // Loaded has given the ship a landing task already; it is cleared so that the target seen
    // below comes from Plan.
    SetThinkTask(s, 0);
    Analyse();
    ASSERT_GT(IslandOf(doc(), 6, 4), 0) << "the home port is on the home island";
    TroopRecord& t = s;
    ASSERT_TRUE(Plan<KVORThinkTroop_TransportTarget>(1));
    EXPECT_EQ(GetThinkTask(t).task, 22);
    EXPECT_EQ(UnpackHex(GetThinkTask(t).key).col, 14);
    // No island with bases to take: no landing hex to draw from, and no plan.
    SetThinkTask(t, 0);
    Base(doc(), 1).owner1 = 1;
    Analyse();
    EXPECT_FALSE(Plan<KVORThinkTroop_TransportTarget>(1));
    EXPECT_EQ(GetThinkTask(t).task, 0);
}

TEST_F(TransportWorld, ALandingShipOnItsOwnIslandLandsOnlyInTheFarHalfOfTheAcceptedHexes)
{
    // A long island along the top with ports on its shore, sea below.
    Map(30, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 30; ++c)
            doc().map().getHex(c, r).land = uint8_t(r < 2 ? kIsleGround : kIsleSea);
    for (int c : {3, 15, 18, 21, 24, 27})
        doc().map().getHex(c, 1).land = kIslePort;
    doc().map().getHex(0, 1).land = kIsleBeach; // landing ships may come ashore here
    Bases({{10, 0, 0, 31}});                    // work at home: an unowned base
    TroopRecord& s = Ship(1, 3, 1);
    // The rider is placed at sea only to exist; Aboard takes it off that hex at once.
    Troop10(0, 0, 3, 6);
    Aboard(0, 1);
    Analyse();
    std::set<int> picked;
    // The target is drawn at random, so one plan proves little. The near half, 15 and 18, must
    // never come up. With three hexes left and even odds, twelve equal picks would happen about
    // once in 177,000 runs.
    for (int i = 0; i < 12; ++i) {
        SetThinkTask(s, 0);
        ASSERT_TRUE(Plan<KVORThinkTroop_TransportTarget>(1));
        picked.insert(UnpackHex(GetThinkTask(s).key).col);
    }
    // Accepted (10 hexes away at least): 15, 18, 21, 24, 27, nearest first.
    for (int col : picked)
        EXPECT_GE(col, 21) << col;
    EXPECT_GT(picked.size(), 1u) << "a random one of the far half";
}

class TransitWorld : public TransportWorld
{
protected:
    void SetUp() override
    {
        TransportWorld::SetUp();
        // The islands are painted over before Bases is called, as Bases writes its own land into
        // the base hexes.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 20; ++c)
                doc().map().getHex(c, r).land = kIsleGround;
        fast = gun, slow = gun;
        fast.unitType = slow.unitType = 24;
        fast.number = 3943, slow.number = 3944;
        fast.sets[0].moveRange = 8, slow.sets[0].moveRange = 2;
        // The two forms point at each other. The links come after both copies from gun, which
        // would otherwise overwrite them.
        fast.alternate = &slow, slow.alternate = &fast;
        Bases({{0, 4, 1, 31}, {9, 4, 1, 31}}); // the capital's base and a forward one
    }
    WeaponInfoAddSkill_t fast, slow;
};

TEST_F(TransitWorld, TravelsToAForwardBaseChangesFormThereAndChangesBackAfterEightIdleTurns)
{
    TroopRecord& t = Troop10(0, 0, 1, 4);
    t.weapon = &fast;
    Analyse();
    ASSERT_TRUE(Plan<KVORThinkTroop_Transit>(0));
    ThinkTask k = GetThinkTask(t);
    EXPECT_EQ(k.task, 20);
    EXPECT_EQ(k.key, 2) << "not the base on the capital";
    // d is 0 while the troop is still on its way and later holds the turn it came into position; e
    // holds the number of the form to take there, here that of slow.
    EXPECT_EQ(k.d, 0);
    EXPECT_EQ(k.e, 3944);
    EXPECT_LE(HexDistance({k.a, k.b}, {9, 4}), 4);
    // Standing on its hex, it takes its combat form.
    doc().setHexTroop(t.col, t.row, 3, 0, 0);
    t.col = uint8_t(k.a), t.row = uint8_t(k.b);
    doc().setHexTroop(k.a, k.b, 3, 1, 0);
    // The troop was moved by hand, so the analysis is brought up to date before it acts from the
    // new hex.
    Analyse();
    Run<KVORThinkTroop_Transit>(0);
    EXPECT_TRUE(Said("troop=0 code=0 action=111")) << All();
    t.weapon = &slow; // what the change of form does (its own rules are tested with them)
    // In position from this turn; it holds, then changes back after eight turns without a shot.
    t.flags &= uint16_t(~TROOP_ACTED);
    EXPECT_TRUE(Keeps<KVORThinkTroop_Transit>(0));
    EXPECT_EQ(GetThinkTask(t).d, 5);
    // The earlier change of form is still in the log and has the same action number, so without
    // clearing it the next check would find the old line.
    lines.clear();
    doc().turn().phase().SetTurn(13);
    t.flags &= uint16_t(~TROOP_ACTED);
    Run<KVORThinkTroop_Transit>(0);
    EXPECT_FALSE(Said("action=111")) << "5 + 8 is not below 13";
    // Turn 14 is the first for which 5 + 8 is lower than the turn number, so the change back comes
    // here and ends the task.
    doc().turn().phase().SetTurn(14);
    t.flags &= uint16_t(~TROOP_ACTED);
    Run<KVORThinkTroop_Transit>(0);
    EXPECT_TRUE(Said("troop=0 code=0 action=111")) << All();
    EXPECT_EQ(GetThinkTask(t).task, 0);
}

TEST_F(TransitWorld, InPositionWithNothingLeftToFireItChangesBackAtOnce)
{
    TroopRecord& t = Troop10(0, 0, 8, 4);
    t.weapon = &slow;
    // In order: the hex (8, 4), base 2, in position since turn 5, combat form 3944. The turn is
    // still 5, so the limit of eight idle turns cannot cause the change below.
    SetThinkTask(t, 20, 8, 4, 2, 5, 3944);
    Analyse();
    EXPECT_TRUE(Keeps<KVORThinkTroop_Transit>(0));
    EXPECT_EQ(GetThinkTask(t).task, 20) << "armed: it stays";
    t.ammo.fill(0);
    Run<KVORThinkTroop_Transit>(0);
    EXPECT_TRUE(Said("troop=0 code=0 action=111")) << All();
    EXPECT_EQ(GetThinkTask(t).task, 0);
    // A forward base lost to the enemy ends the transit.
    t.ammo[0] = 5;
    t.flags &= uint16_t(~TROOP_ACTED);
    SetThinkTask(t, 20, 8, 4, 2, 5, 3944);
    Base(doc(), 1).owner1 = 2;
    EXPECT_FALSE(Keeps<KVORThinkTroop_Transit>(0));
}

} // namespace
} // namespace ov::ai
