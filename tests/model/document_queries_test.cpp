// Map queries of the rules on the document: movement costs of a hex with its
// road, neighbour service, visibility, friendly layers, supply of aircraft,
// the troop of a character, the acting test and selection cycling.
#include "model/base_table.h"
#include "model/document_services.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ov::model;
using namespace ov::model::test;

namespace {

constexpr int kPlain = 0, kRoad = 1, kAirbase = 2;

// Lands: 0 plain, 1 road, 2 an airbase that supplies layers 0-2; a 6x6 map and
// two sides with four troops each.
struct QueryFixture
{
    TempDataRoot root;
    std::unique_ptr<KVORDocument> doc = std::make_unique<KVORDocument>();
    WeaponInfoAddSkill_t ground, truck, jet, heli;

    QueryFixture()
    {
        Line plain = LandLine("plain", kPlain, kTerrainKeywords[0]);
        Line road = LandLine("road", kRoad, kTerrainKeywords[9]);
        Line airbase = LandLine("airbase", kAirbase, kTerrainKeywords[16]);
        for (int k = 0; k < 26; ++k) {
            plain.set(3 + k, std::to_string(10 + k)); // movement cost of type k
            road.set(3 + k, k == 3 ? "0" : "2");
            plain.set(29 + k, "99"); // evasions
        }
        plain.set(1, "0");
        for (int n = 0; n < 3; ++n)
            airbase.set(58 + n, kMarkCircle);  // first mask: supplies layers 0-2
        airbase.set(58 + 12 + 3, kMarkCircle); // third mask: supplies ground weapons
        airbase.set(58 + 18 + 3, kMarkCircle); // fourth mask: serves the ground layer
        airbase.set(94, "2");
        root.Write("DATA/SLG/LAND.DAT", plain.str() + road.str() + airbase.str());
        doc->loadLandTable();
        doc->map().createMap(6, 6);

        ground.layer = 3;
        ground.moveType = 3;
        ground.serviceFlags = 0x1;
        truck = ground;
        truck.unitType = UNIT_SUPPLY_TRUCK;
        truck.slots[0].armsNumber = 1;
        truck.entries[0].kind = ARMS_KIND_SUPPLY;
        jet.layer = 1; // fixed-wing aircraft: kind group 0, move class 0
        heli = jet;
        heli.unitType = 12; // move class 2
        for (int s = 0; s < 2; ++s) {
            SideRecord& side = doc->sides().getSide(s);
            side.inPlay = 1;
            side.unitCapacity = 4;
            doc->sides().setTroopArray(s, 4);
            for (int i = 0; i < 4; ++i) {
                TroopRecord& t = doc->sides().getTroop(s, i);
                t.presence = 1;
                t.members[0] = 10;
                t.characterNo1 = uint16_t(10 * s + i + 1);
                t.weapon = &ground;
            }
        }
    }
    // Puts troop (side, index) on the map at the hex, slot 0.
    void Place(int side, int index, int col, int row)
    {
        TroopRecord& t = doc->sides().getTroop(side, index);
        t.col = uint8_t(col);
        t.row = uint8_t(row);
        doc->setHexTroop(col, row, 0, side + 1, index);
    }
};

TEST(HexLandValue, MovementCostOfTheTypeWithTheRoadsLowerCost)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    // Position k is movement type k, not the k-th byte of the name.
    EXPECT_EQ(doc.getHexLandValue(1, 1, 0), 10);
    EXPECT_EQ(doc.getHexLandValue(1, 1, 14), 24);
    EXPECT_EQ(doc.getHexLandValue(1, 1, 25), 35);
    EXPECT_EQ(doc.getHexLandValue(1, 1, 26), 99); // the evasions follow
    EXPECT_EQ(doc.getHexLandValue(1, 1, -1), 0);
    EXPECT_EQ(doc.getHexLandValue(1, 1, 200), 0);
    doc.map().getHex(1, 1).road = 1;
    EXPECT_EQ(doc.getHexLandValue(1, 1, 14), 2); // the smaller non-zero of the two
    EXPECT_EQ(doc.getHexLandValue(1, 1, 3), 13); // the road's 0 does not count
}

TEST(HexNeighbourhood, ServiceVisibilityAndFriendlyLayers)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    doc.sides().getTroop(0, 0).weapon = &f.truck;
    doc.sides().getTroop(0, 0).ammo[0] = 5;
    f.Place(0, 0, 2, 2); // the supply truck
    HexPos east = doc.map().neighbour(2, 2, 3);
    f.Place(0, 1, east.col, east.row); // a tank of its side next to it
    f.Place(1, 0, 1, 2);               // an enemy tank west of the truck

    EXPECT_TRUE(doc.canServiceAdjacentTroop(2, 2, 0, 0));
    EXPECT_TRUE(doc.isServiceableFromAdjacent(east.col, east.row, 0, 1));
    EXPECT_FALSE(doc.isServiceableFromAdjacent(1, 2, 1, 0)); // nobody of side 1 can
    doc.sides().getTroop(0, 0).ammo[0] = 0;                  // no service ammunition left
    EXPECT_FALSE(doc.canServiceAdjacentTroop(2, 2, 0, 0));

    // Friendly troops on a layer: without option 28 slot 0 must also be on that layer.
    EXPECT_TRUE(doc.isFriendlyTroopOnHexLayer(2, 2, 3, 0));
    EXPECT_FALSE(doc.isFriendlyTroopOnHexLayer(2, 2, 1, 0));
    EXPECT_FALSE(doc.isFriendlyTroopOnHexLayer(1, 2, 3, 0)); // an enemy there
    EXPECT_EQ(doc.countFriendlyAdjacentOnLayer(2, 2, 0, 3), 1);
    EXPECT_EQ(doc.countFriendlyAdjacentOnLayer(2, 2, 0, 1), 0);

    // Visibility: on the map the screens' fog of war decides; in a base only
    // the owner and the sides it counts as friends see the troop.
    doc.services().isTroopVisibleToSide = [](int viewer, int, int) { return viewer == 0; };
    EXPECT_TRUE(doc.isVisibleTroopOnHex(1, 2, 0, 0, -1));
    EXPECT_FALSE(doc.isVisibleTroopOnHex(1, 2, 0, 1, 0));  // itself does not count
    EXPECT_FALSE(doc.isVisibleTroopOnHex(2, 2, 0, 1, -1)); // side 1 sees nothing there
    doc.sides().getTroop(0, 0).flags |= TROOP_IN_BASE;
    EXPECT_FALSE(doc.isTroopVisibleToSide(1, 0, 0));
    doc.sides().getSide(0).friendMask = 1u << 1;
    EXPECT_TRUE(doc.isTroopVisibleToSide(1, 0, 0));
    EXPECT_TRUE(doc.isTroopVisibleToSide(0, 0, 0));
    EXPECT_FALSE(doc.isTroopVisibleToSide(0, 0, 9));            // no such troop
    EXPECT_EQ(doc.countFriendlyAdjacentOnLayer(2, 2, 0, 3), 2); // side 1 is a friend now
}

TEST(HexNeighbourhood, AircraftOutOfSupportAwayFromTheirBases)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    doc.sides().getTroop(0, 2).weapon = &f.jet;
    EXPECT_TRUE(doc.isTroopOutOfSupportAt(0, 2, 3, 3)); // no base
    doc.map().getHex(3, 3).land = kAirbase;
    doc.bases().setBaseCount(1);
    BaseRecord& b = doc.bases().getBase(0);
    b.land = kAirbase;
    b.owner1 = 1;
    b.col = b.row = 3;
    b.stateFlags = 1; // on the supply line
    doc.getHexOccupancy(3, 3).base1 = 1;
    EXPECT_FALSE(doc.isTroopOutOfSupportAt(0, 2, 3, 3));
    EXPECT_FALSE(doc.isTroopOutOfSupportAt(1, 0, 0, 0)); // ground troops never are
    b.stateFlags = 0;
    EXPECT_TRUE(doc.isTroopOutOfSupportAt(0, 2, 3, 3));
    b.stateFlags = 1;
    doc.turn().setRuleOption(ov::model::kOption17Stowing, 1); // stowing rules: the base is not asked
    EXPECT_TRUE(doc.isTroopOutOfSupportAt(0, 2, 3, 3));
    doc.turn().setRuleOption(ov::model::kOption17Stowing, 0);
    doc.sides().getTroop(0, 2).weapon = &f.heli; // helicopters: out of support away from a base...
    EXPECT_FALSE(doc.isTroopOutOfSupportAt(0, 2, 3, 3));
    EXPECT_TRUE(doc.isTroopOutOfSupportAt(0, 2, 0, 0)); // ...and off heliport land
}

// With options 12 and 13 a base serves the sides that count its owner as a friend.
TEST(BaseQueries, AlliedBasesServeTheSidesThatCountTheOwnerAsFriend)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    doc.bases().setBaseCount(1);
    BaseRecord& b = doc.bases().getBase(0);
    b.land = kAirbase;
    b.owner1 = 2; // side 1
    b.stateFlags = 1;
    EXPECT_TRUE(doc.baseCanSupplyWeapon(0, 1, f.ground));
    EXPECT_FALSE(doc.baseCanSupplyWeapon(0, 0, f.ground));
    doc.turn().setRuleOption(ov::model::kOption12AlliedReplenish, 1);
    doc.turn().setRuleOption(ov::model::kOption13AlliedRepair, 1);
    doc.sides().getSide(1).friendMask = 1u << 0; // the owner counts side 0 as a friend: not enough
    EXPECT_FALSE(doc.baseCanSupplyWeapon(0, 0, f.ground));
    EXPECT_FALSE(doc.baseCanServeLayer4(0, 0, 3));
    doc.sides().getSide(1).friendMask = 0;
    doc.sides().getSide(0).friendMask = 1u << 1; // side 0 counts the owner as a friend
    EXPECT_TRUE(doc.baseCanSupplyWeapon(0, 0, f.ground));
    EXPECT_TRUE(doc.baseCanServeLayer4(0, 0, 3));
    EXPECT_FALSE(doc.baseCanServeLayer4(0, 0, 4));
}

TEST(TroopSearch, CharacterActingAndSelectionCycling)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    // Character 2 leads troop 1 of side 0 and, later, troop 3 of side 1: the last side wins.
    EXPECT_EQ(doc.sides().findTroopByCharacter(1), &doc.sides().getTroop(0, 1));
    doc.sides().getTroop(1, 3).characterNo1 = 2;
    EXPECT_EQ(doc.sides().findTroopByCharacter(1), &doc.sides().getTroop(1, 3));
    doc.sides().getSide(1).inPlay = 0;
    EXPECT_EQ(doc.sides().findTroopByCharacter(1), &doc.sides().getTroop(0, 1));
    doc.sides().getSide(0).unitCapacity = 1; // only indexes below the capacity are searched
    EXPECT_EQ(doc.sides().findTroopByCharacter(1), nullptr);
    EXPECT_EQ(doc.sides().findTroopByCharacter(500), nullptr);
    doc.sides().getSide(0).unitCapacity = 4;
    doc.sides().getSide(1).inPlay = 1;

    // Acting: a character is needed; acted troops only when allowed; a troop
    // in a base cannot act beside a hostile troop; carried troops ask the rules.
    doc.sides().getTroop(0, 3).characterNo1 = 0;
    EXPECT_FALSE(doc.canTroopAct(0, 3, true));
    doc.sides().getTroop(0, 2).flags |= TROOP_ACTED;
    EXPECT_FALSE(doc.canTroopAct(0, 2, false));
    EXPECT_TRUE(doc.canTroopAct(0, 2, true));
    EXPECT_FALSE(doc.canTroopAct(0, 9, true));
    f.Place(1, 0, 4, 4);
    TroopRecord& inBase = doc.sides().getTroop(0, 1);
    inBase.flags |= TROOP_IN_BASE;
    inBase.col = inBase.row = 4;
    EXPECT_FALSE(doc.canTroopAct(0, 1, false));
    doc.sides().getSide(0).friendMask = 1u << 1;
    EXPECT_TRUE(doc.canTroopAct(0, 1, false));
    inBase.flags = TROOP_CARRIED;
    EXPECT_FALSE(doc.canTroopAct(0, 1, false));
    doc.services().canCarriedTroopAct = [](int, int) { return true; };
    EXPECT_TRUE(doc.canTroopAct(0, 1, false));

    // Cycling through side 0: troops 0 and 1 may act (2 has acted, 3 has no character).
    std::vector<HexPos> centred;
    doc.services().centreMapOn = [&](int col, int row) { centred.push_back({col, row}); };
    doc.turn().phase().SetCurrentSide(0);
    EXPECT_EQ(doc.selectNextActableTroop(), 0);
    EXPECT_EQ(doc.selectNextActableTroop(), 1);
    EXPECT_EQ(doc.selectNextActableTroop(), 0);
    ASSERT_EQ(centred.size(), 3u);
    EXPECT_EQ(centred[1], (HexPos{4, 4}));
    doc.turn().phase().SetCurrentSide(5); // a side without troops
    EXPECT_EQ(doc.selectNextActableTroop(), -1);

    // Bases of side 0: 0 and 2; in phase 6 only where it may place a unit.
    doc.bases().setBaseCount(3);
    for (int i = 0; i < 3; ++i) {
        doc.bases().getBase(i).owner1 = i == 1 ? 2 : 1;
        doc.bases().getBase(i).col = i;
    }
    doc.turn().phase().SetCurrentSide(0);
    EXPECT_EQ(doc.selectNextOwnBase(), 0);
    EXPECT_EQ(doc.selectNextOwnBase(), 2);
    EXPECT_EQ(doc.selectNextOwnBase(), 0);
    doc.turn().phase().SetPhase(6);
    doc.services().placeableLayerMask = [](int col, int, int) { return col == 2 ? 0x08 : 0; };
    EXPECT_EQ(doc.selectNextOwnBase(), 2);
    EXPECT_EQ(doc.selectNextOwnBase(), 2);
    doc.services().placeableLayerMask = nullptr;
    EXPECT_EQ(doc.selectNextOwnBase(), -1);
}

TEST(HexNeighbourhood, PillboxAndBridgeRecordsAndTroopLists)
{
    QueryFixture f;
    KVORDocument& doc = *f.doc;
    doc.map().addPillbox({2, 3, 5, 5});
    MakeshiftBridgeRecord bridge;
    bridge.col = 4;
    doc.map().addBridge(bridge);
    ASSERT_NE(doc.map().getPillbox(0), nullptr);
    EXPECT_EQ(doc.map().getPillbox2(0)->row, 3);
    EXPECT_EQ(doc.map().getPillbox(1), nullptr);
    EXPECT_EQ(doc.map().getBridge(-1), nullptr);
    EXPECT_EQ(doc.map().getBridge2(0)->col, 4);

    f.Place(0, 2, 1, 1);
    TroopRef refs[6];
    EXPECT_EQ(doc.countHexTroops(1, 1, refs), 1);
    EXPECT_EQ(refs[0].index, 2);
    EXPECT_EQ(doc.countHexTroops(0, 0, refs), 0);
    EXPECT_FALSE(doc.hasHexTroopAlt(1, 1, 0));
    doc.turn().setRuleOption(ov::model::kOption4ProductionCount, 1);
    doc.setHexTroopAlt(1, 1, 0, 2, 0);
    EXPECT_TRUE(doc.hasHexTroopAlt(1, 1, 0));

    // A fresh lists object for the next game.
    doc.createHelperObjects();
    EXPECT_EQ(doc.map().getPillbox(0), nullptr);
    doc.destroyHelperObjects();
    EXPECT_EQ(doc.map().findBridgeAt(4, 0), -1);
}

} // namespace
