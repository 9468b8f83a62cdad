// Deployment of hangar units into a small battle map: which hexes take a
// unit, the troop a sortie makes, its price and its cancellation.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/corps_deploy.h"
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ov::model;
using namespace ov::model::test;

namespace {

constexpr int kCapitalLand = 31, kBaseLand = 43, kRuinLand = 49;

// An 8x8 plain map: side 0 holds a base at (2,2) and its capital at (5,5);
// sides 0 and 1 are in play with room for three troops each; side 0 moves.
class CorpsDeploy : public DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        KVORDocument& d = doc();
        d.corps().getCorpsInfo().Reset();
        d.map().createMap(8, 8);
        for (int s = 0; s < 2; ++s) {
            d.sides().getSide(s) = SideRecord();
            d.sides().getSide(s).inPlay = 1;
            d.sides().getSide(s).unitCapacity = 3;
            d.sides().getSide(s).funds = 10000;
            d.sides().setTroopArray(s, 3);
        }
        d.turn().phase().SetCurrentSide(0);
        AddBase(0, 2, 2, kBaseLand, 0);
        AddBase(1, 5, 5, kCapitalLand, 0);
        d.bases().setBaseCount(2);
        calls.clear();
        SetCorpsAppCommandSender([this](int command, uintptr_t first, uintptr_t second) {
            TroopChangeNotice n;
            if (command == ov::MSG_TROOPS_CHANGED)
                n = *reinterpret_cast<const TroopChangeNotice*>(second);
            calls.push_back({command, first, n});
        });
    }
    void TearDown() override { SetCorpsAppCommandSender(nullptr); }

    static void AddBase(int n, int col, int row, int land, int owner)
    {
        doc().map().getHex(col, row).land = uint8_t(land);
        BaseRecord& b = doc().bases().getBase(n);
        b = BaseRecord();
        b.land = uint8_t(land);
        b.owner1 = uint8_t(owner + 1);
        b.col = col;
        b.row = row;
        b.stateFlags = 1; // on its owner's supply line
        doc().getHexOccupancy(col, row).base1 = uint16_t(n + 1);
    }
    // A valid troop of the side standing at (col, row).
    static void PlaceTroop(int side, int index, int col, int row)
    {
        TroopRecord& t = doc().sides().getTroop(side, index);
        t = TroopRecord();
        t.presence = 1;
        t.weaponNo = 3801;
        t.members[0] = 10;
        t.col = uint8_t(col);
        t.row = uint8_t(row);
        t.unitDefNo1 = uint16_t(index + 1);
        doc().buildTroopWeaponState(side, index, false);
        doc().setHexTroop(col, row, 3, side + 1, index);
    }
    static uint32_t AddTank(int character = 30)
    {
        int slot = corps().AddUnit(doc(), 3854, -1, character);
        EXPECT_GE(slot, 0);
        return corps().units[slot].key;
    }
    static MyCorpsInfo_t& corps() { return doc_->corps().getCorpsInfo(); }

    struct Call
    {
        int command;
        uintptr_t first;
        TroopChangeNotice notice;
    };
    std::vector<Call> calls;
};

TEST_F(CorpsDeploy, WhereAUnitMayBeDeployed)
{
    ASSERT_TRUE(doc().tables().getLandInfo(kBaseLand).layerMask[1] & 0x08)
        << "the base must produce ground troops";
    AddTank();
    struct Case
    {
        const char* what;
        int col, row, side;
        bool ok;
    };
    const Case cases[] = {
        {"own base", 2, 2, 0, true},          {"other side's turn", 2, 2, 1, false},
        {"open plain", 0, 0, 0, false},       {"next to the capital", 4, 5, 0, true},
        {"below the capital", 5, 6, 0, true}, {"two hexes off the capital", 3, 5, 0, false},
        {"off the map", -1, 5, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc().deployment().canDeployAt(c.col, c.row, c.side), c.ok) << c.what;

    // A troop on the ground layer blocks the capital's neighbour, not the base.
    PlaceTroop(1, 0, 4, 5);
    EXPECT_EQ(doc().deployment().getFreeGroundMask(4, 5), 0);
    EXPECT_FALSE(doc().deployment().canDeployAt(4, 5, 0));
    EXPECT_TRUE(doc().deployment().canDeployAt(2, 2, 0));

    // A destroyed base of the bridge facility takes no troop; another ruin does.
    AddBase(2, 6, 4, kRuinLand, 0);
    doc().bases().setBaseCount(3);
    doc().bases().getBase(2).destroyed = 1;
    EXPECT_EQ(doc().deployment().getFreeGroundMask(6, 4), 0);
    doc().bases().getBase(2).land = kBaseLand;
    EXPECT_EQ(doc().deployment().getFreeGroundMask(6, 4), 0x08);

    // A full side deploys nothing.
    PlaceTroop(0, 0, 0, 1);
    PlaceTroop(0, 1, 1, 1);
    PlaceTroop(0, 2, 2, 1);
    EXPECT_EQ(doc().sides().getSideFreeTroopCapacity(0), 0);
    EXPECT_FALSE(doc().deployment().canDeployAt(2, 2, 0));
    EXPECT_FALSE(doc().deployment().canSideDeployMore(0, true));
    EXPECT_TRUE(doc().deployment().canSideDeployMore(1, false)); // not the moving side
}

TEST_F(CorpsDeploy, PlaceableLayersFollowTheRuleOptions)
{
    int produced = doc().tables().getLandInfo(kBaseLand).layerMask[1];
    ASSERT_TRUE(produced & 0x08);
    PlaceTroop(1, 0, 2, 2); // a troop stands on the base's ground layer
    struct Case
    {
        const char* what;
        int option17, option18, col, row, side;
        bool production;
        int mask; // the bits of interest: the ground layer
    };
    const Case cases[] = {
        {"occupied base", 0, 0, 2, 2, 0, true, 0},
        {"stowing ignores occupancy", 1, 0, 2, 2, 0, true, 0x08},
        {"another side's base", 1, 0, 2, 2, 1, true, 0},
        {"capital neighbour without option 18", 0, 0, 4, 5, 0, true, 0},
        {"capital neighbour with option 18", 0, 1, 4, 5, 0, true, 0x08},
        {"not for a deployment query", 0, 1, 4, 5, 0, false, 0},
        {"not for another side", 0, 1, 4, 5, 1, true, 0},
        {"option 17 turns option 18 off", 1, 1, 4, 5, 0, true, 0},
    };
    for (const Case& c : cases) {
        doc().turn().setRuleOption(ov::model::kOption17Stowing, c.option17);
        doc().turn().setRuleOption(ov::model::kOption18CapitalNeighbours, c.option18);
        EXPECT_EQ(doc().getPlaceableLayerMask(c.col, c.row, c.side, c.production) & 0x08, c.mask) << c.what;
    }
    // With stowing on, a unit needs a base it may enter: the base's free slot decides.
    doc().turn().setRuleOption(ov::model::kOption17Stowing, 1);
    doc().turn().setRuleOption(ov::model::kOption18CapitalNeighbours, 0);
    AddTank();
    EXPECT_TRUE(doc().deployment().canDeployAt(2, 2, 0));
    for (BaseOccupant& o : doc().bases().getBase(0).occupants)
        o = {2, 9};
    EXPECT_FALSE(doc().deployment().canDeployAt(2, 2, 0));
    doc().turn().setRuleOption(ov::model::kOption17Stowing, 0);
}

TEST_F(CorpsDeploy, NoUnitInTheHangarNoDeployment)
{
    EXPECT_FALSE(doc().deployment().canDeployAt(2, 2, 0));
    uint32_t key = AddTank();
    int unit = 0;
    EXPECT_TRUE(doc().deployment().canDeployUnitByClass(
        unit, 2, 2, 1 << doc().tables().getWeaponInfo(3854).GetMoveClass()));
    EXPECT_FALSE(doc().deployment().canDeployUnitByClass(unit, 2, 2, 0));
    corps().ResetUnitByKey(key);
    EXPECT_FALSE(doc().deployment().canDeployAt(2, 2, 0));
}

TEST_F(CorpsDeploy, SortieMakesAStationedTroop)
{
    PlaceTroop(0, 1, 7, 7); // troop number 2 is taken, slot 0 is free
    uint32_t key = AddTank(30);
    corps().characters[30].conditionValue = 64;
    corps().characters[30].flags = CHARACTER_ABOARD;
    CorpsUnitRecord unit = corps().units[0];

    int index = doc().deployment().deployHangarUnit(key, 2, 2);
    ASSERT_EQ(index, 0);
    const TroopRecord& t = doc().sides().getTroop(0, 0);
    EXPECT_TRUE(t.IsValid());
    EXPECT_TRUE(t.IsInBase());
    EXPECT_EQ(t.unitDefNo1, 1);
    EXPECT_EQ(t.weaponNo, 3854);
    EXPECT_EQ(t.col, 2);
    EXPECT_EQ(t.row, 2);
    EXPECT_EQ(t.hangarKey, key);
    EXPECT_EQ(t.GetCharacterIndex(), 30);
    EXPECT_EQ(t.condition, 64);
    EXPECT_EQ(t.members, unit.members);
    EXPECT_EQ(t.side, 0);
    EXPECT_NE(t.weapon, nullptr); // its skilled record was built
    EXPECT_EQ(doc().bases().getBase(0).occupants[0], (BaseOccupant{1, 0}));
    EXPECT_EQ(corps().units[0].inUse, 0); // the hangar slot is free again
    EXPECT_EQ(corps().characters[30].flags & CHARACTER_ABOARD, 0);

    // Refusals: an unknown key, a hex off the map.
    uint32_t key2 = AddTank(31);
    EXPECT_EQ(doc().deployment().deployHangarUnit(987654, 2, 2), -1);
    EXPECT_EQ(doc().deployment().deployHangarUnit(key2, 9, 2), -1);
    EXPECT_EQ(corps().units[0].inUse, 1); // a refused unit stays in the hangar

    // The next sortie takes the next free number and slot.
    EXPECT_EQ(doc().deployment().deployHangarUnit(key2, 2, 2), 2);
    EXPECT_EQ(doc().sides().getTroop(0, 2).unitDefNo1, 3);
    EXPECT_EQ(doc().bases().getBase(0).occupants[1], (BaseOccupant{1, 2}));

    // A side without a free troop number deploys nothing.
    uint32_t key3 = AddTank(32);
    EXPECT_EQ(doc().deployment().deployHangarUnit(key3, 2, 2), -2);
    EXPECT_EQ(corps().units[0].inUse, 1);

    // Cancelling the first sortie frees its own base slot only.
    doc().deployment().cancelDeployment(0);
    EXPECT_FALSE(doc().sides().getTroop(0, 0).IsValid());
    EXPECT_EQ(doc().bases().getBase(0).occupants[0], BaseOccupant());
    EXPECT_EQ(doc().bases().getBase(0).occupants[1], (BaseOccupant{1, 2}));
}

TEST_F(CorpsDeploy, SortiePrice)
{
    EquipmentRecord e146, e147;
    e146.number = 146;
    e147.number = 147;
    doc().sides().setEquipment(146, e146);
    doc().sides().setEquipment(147, e147);
    ASSERT_EQ(doc().tables().getWeaponInfo(3854).unitPrice, 150) << "the demo tank's price";
    // cost = m x p / 20 + the character's fee, less m x p / 40 for equipment
    // 146 and m x p x 2 / 40 for 147, each term truncated.
    struct Case
    {
        const char* what;
        int members;
        std::vector<uint16_t> equipment;
        int characterCost, cost;
    };
    const Case cases[] = {
        {"plain", 10, {}, 0, 75},
        {"lighter frame", 10, {146}, 0, 75 - 37},
        {"lightest frame", 10, {147}, 0, 75 - 75},
        {"both and an officer's fee", 7, {147, 146}, 120, 52 - 52 - 26 + 120},
    };
    for (const Case& c : cases) {
        corps().Reset();
        doc().sides().getSide(0).funds = 100000;
        doc().sides().getSide(0).spentTotal = 0;
        doc().sides().getSide(0).memberTotal = 5;
        calls.clear();
        uint32_t key = AddTank(40);
        CorpsUnitRecord& u = corps().units[0];
        u.members = {};
        for (int m = 0; m < c.members; ++m)
            u.members[m] = 10;
        for (size_t k = 0; k < c.equipment.size(); ++k)
            u.equipment[k] = c.equipment[k];
        corps().characters[40].cost = c.characterCost;
        corps().characters[40].number = 40;
        int cost = c.cost;
        doc().deployment().payHangarUnitDeployment(key, 77);
        EXPECT_EQ(doc().sides().getSide(0).funds, 100000 - cost) << c.what;
        EXPECT_EQ(doc().sides().getSide(0).spentTotal, cost) << c.what;
        EXPECT_EQ(doc().sides().getSide(0).memberTotal, uint32_t(5 + c.members)) << c.what;
        EXPECT_EQ(corps().units[0].inUse, 0) << c.what;
        EXPECT_TRUE(corps().characters[40].flags & CHARACTER_ABOARD) << c.what;
        ASSERT_EQ(calls.size(), 2u) << c.what;
        EXPECT_EQ(calls[0].command, ov::MSG_SORTIE_PAID);
        EXPECT_EQ(calls[1].command, ov::MSG_TROOPS_CHANGED);
        EXPECT_EQ(calls[1].notice.side, 0);
        EXPECT_EQ(calls[1].notice.value, 77);
        EXPECT_EQ(calls[1].notice.side2, 0);
    }
    // A generic soldier (key 500 or more) is not marked aboard; an unknown key pays nothing.
    corps().Reset();
    uint32_t key = AddTank(501);
    corps().characters[501].number = 501;
    doc().deployment().payHangarUnitDeployment(key, 0);
    EXPECT_EQ(corps().characters[501].flags & CHARACTER_ABOARD, 0);
    int funds = doc().sides().getSide(0).funds;
    doc().deployment().payHangarUnitDeployment(123456, 0);
    EXPECT_EQ(doc().sides().getSide(0).funds, funds);
    doc().sides().setEquipment(146, EquipmentRecord());
    doc().sides().setEquipment(147, EquipmentRecord());
}

} // namespace
