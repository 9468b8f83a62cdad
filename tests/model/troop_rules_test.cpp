// Rules on troops: cargo compartments, supply slots, sight, skills and the
// bonus pipeline of skilled weapons.
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/skill_bonus.h"
#include "model/turn_state.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ov::model;

namespace {

// The troops point straight at the two weapon records held here, so a test can change a record and
// the troop sees it at once. Moving the fixture would leave those pointers on the old object.
struct Troops
{
    std::unique_ptr<KVORDocument> doc = std::make_unique<KVORDocument>();
    WeaponInfoAddSkill_t carrier, infantry;
    Troops()
    {
        doc->sides().setTroopArray(0, 4);
        // The infantry's class bit 1 is in both masks, so either compartment accepts it and the
        // choice falls to capacity, counted in members.
        carrier.cargoMask[0] = 1, carrier.cargoCapacity[0] = 4;
        carrier.cargoMask[1] = 3, carrier.cargoCapacity[1] = 10;
        infantry.carrierClass = 1;
        infantry.members = 10;
        for (int i = 0; i < 4; ++i) {
            TroopRecord& t = doc->sides().getTroop(0, i);
            t.presence = 1;
            t.weapon = i == 0 ? &carrier : &infantry;
        }
    }
    // Fills the first n members with strength 10 and zeroes the rest, so a second call with a
    // smaller n also shrinks the troop.
    void SetMembers(int index, int n)
    {
        for (int m = 0; m < 10; ++m)
            doc->sides().getTroop(0, index).members[m] = m < n ? 10 : 0;
    }
};

TEST(TroopCargo, PassengersTakeTheSmallestFittingCompartment)
{
    Troops f;
    TroopRecord& carrier = f.doc->sides().getTroop(0, 0);
    f.SetMembers(1, 4);
    f.SetMembers(2, 6);
    f.SetMembers(3, 1);
    ASSERT_TRUE(carrier.LoadTroop(*f.doc, 0, 1, 0)); // 4 members: the (1, 4) compartment
    EXPECT_TRUE(carrier.HasCargoRoom(*f.doc, 1, 6, 0));
    ASSERT_TRUE(carrier.LoadTroop(*f.doc, 0, 2, 0)); // 6 members need the (3, 10) compartment
    // Six members sit in a compartment for ten, yet not even one more fits: a compartment holds a
    // single passenger, whatever space it has left.
    EXPECT_FALSE(carrier.HasCargoRoom(*f.doc, 1, 1, 0));
    EXPECT_FALSE(carrier.LoadTroop(*f.doc, 0, 3, 0));
    EXPECT_EQ(carrier.CountFreeCompartments(*f.doc, 1, 0), 0);
    EXPECT_TRUE(carrier.IsCarrying(*f.doc, 0, 2, true, 0));
    EXPECT_EQ(carrier.CountCarriedDeep(*f.doc, 0), 2);
    carrier.RemoveCargo(0, 1, 0);
    carrier.RemoveCargo(0, 2, 0);
    // The flag is checked after both passengers are out, since it stands for having any cargo.
    EXPECT_FALSE(carrier.HasFlagBit2());
}

TEST(TroopCargo, ACargoLoopDoesNotHang)
{
    Troops f;
    // Cargo entries are one above the troop index, so 3 means troop 2 and the 2 below means troop
    // 1.
    f.doc->sides().getTroop(0, 1).cargo[0] = 3; // troop 1 carries troop 2, which carries troop 1
    f.doc->sides().getTroop(0, 2).cargo[0] = 2;
    // The exact count in a loop is left open; what matters is that the walk ends.
    EXPECT_GT(f.doc->sides().getTroop(0, 1).CountCarriedDeep(*f.doc, 0), 0);
    // Troop 3 is not in the loop, so the search has to exhaust it before it can answer false.
    EXPECT_FALSE(f.doc->sides().getTroop(0, 1).IsCarrying(*f.doc, 0, 3, false, 0));
    // There is no result to check here: returning at all is the test.
    f.doc->sides().getTroop(0, 1).SetPresenceWithCargo(*f.doc, 0, 1);
}

TEST(TroopSupply, ServiceAmmunitionAndSight)
{
    Troops f;
    WeaponInfoAddSkill_t& w = f.carrier;
    for (int s : {0, 1}) {
        w.slots[s].armsNumber = uint16_t(s + 1);
        w.entries[s].kind = ARMS_KIND_SUPPLY;
    }
    TroopRecord& t = f.doc->sides().getTroop(0, 0);
    t.ammo[0] = 3;
    t.ammo[1] = 4;
    EXPECT_EQ(t.SumAmmoOfKind6(*f.doc), 7);
    // Rounds are taken in slot order: the first slot gives its 3, and the second gives the
    // remaining 2 and keeps 2.
    t.UseAmmoOfKind6(*f.doc, 5);
    EXPECT_EQ(t.ammo[0], 0);
    EXPECT_EQ(t.ammo[1], 2);

    w.sightRange[3] = 20;
    EXPECT_EQ(t.GetSightRange(*f.doc, 3), 20);
    t.experience = 12500; // level 5
    EXPECT_EQ(t.GetSightRange(*f.doc, 3), 23);
    // Blindness overrides both the weapon's 20 and the 3 added for experience.
    t.blinded = 1;
    EXPECT_EQ(t.GetSightRange(*f.doc, 3), 1);
}

TEST(TroopSkills, AdditiveAndProportionalValues)
{
    Troops f;
    TroopRecord& t = f.doc->sides().getTroop(0, 0);
    EXPECT_EQ(t.GetSkillValueA(*f.doc), 0); // no skill: every query answers 0
    // The stand-by skill for an unknown number is zeroed and additive.
    t.skillList[0] = 31;
    EXPECT_EQ(t.GetSkillValueA(*f.doc), 0);
    EXPECT_EQ(f.doc->tables().findSkill(30).skillValueA, 0);
}

TEST(SkillBonus, ProportionalRatingsAndClamps)
{
    SkillRecord prop;
    prop.proportional = 1;
    prop.ratingBonus = 10;
    WeaponInfoAddSkill_t r;
    r.layerRating[1] = 60;
    r.layerRating[2] = 100;
    WeaponBonus x;
    AddSkillBonus(x, prop, r);
    // The proportional bonus works on the distance to 100: 10 % of the missing 40 is 4, and a
    // rating already at 100 gains nothing.
    EXPECT_EQ(x.layerRating[1], 4);
    EXPECT_EQ(x.layerRating[2], 0);

    WeaponBonus neg;
    neg.rating[0] = -5;
    neg.strength = -50;
    r.rating1 = 3;
    r.strengthPerMember = 10;
    // Each field has its own floor: 3 - 5 stops at 1, and 10 - 50 stops at 0. FinishRecord then
    // lifts the zero strength to 1, so it has to run after the bonuses.
    ApplyBonus(neg, r);
    EXPECT_EQ(r.rating1, 1);
    EXPECT_EQ(r.strengthPerMember, 0);
    FinishRecord(r);
    EXPECT_EQ(r.strengthPerMember, 1);
}

TEST(SkillBonus, TroopStateWithEquipmentAndSkill)
{
    auto doc = std::make_unique<KVORDocument>();
    doc->sides().setTroopArray(0, 1);
    doc->sides().setSideWeaponCapacity(0, 1, 0);
    TroopRecord& t = doc->sides().getTroop(0, 0);
    t.presence = 1;
    t.members[0] = 10;
    t.weaponNo = 1; // unknown number: the first (empty) weapon record
    EquipmentRecord cheap;
    cheap.number = 146;
    cheap.unitTypeMask[0] = 1; // unit type 0
    doc->sides().setEquipment(146, cheap);
    t.equipment[0] = 146;
    CharacterRecord& c = doc->corps().getCorpsInfo().characters[0];
    c.number = 1;
    c.skillEntry[0] = -1; // any layer
    c.skillEntry[1] = 30; // a skill number past the table
    // Character numbers are one-based, so 1 refers to characters[0], filled in above.
    t.characterNo1 = 1;
    const_cast<WeaponInfo_t&>(doc->tables().getWeaponInfo(1)).unitPrice = 1000;
    // The build comes last because it works from the price, equipment and character set before it.
    // The price goes from 1000 to 750 in the troop's own weapon state.
    doc->buildTroopWeaponState(0, 0, true);
    ASSERT_NE(t.weapon, nullptr);
    EXPECT_EQ(t.weapon->unitPrice, 750);
    EXPECT_EQ(t.skillList[0], 25); // recorded as min(skill, 24) + 1
    EXPECT_EQ(t.skillList[1], 147);
    EXPECT_EQ(t.weapon->strengthPerMember, 1);
}

} // namespace

namespace {

TEST(TroopSupply, PaidSupplyGrantsWhatTheSideCanPay)
{
    Troops f;
    f.doc->turn().setRuleOption(ov::model::kOption7SupplyCostsFunds, 1);
    WeaponInfoAddSkill_t& w = f.carrier;
    w.members = 10;
    w.sets[0].fuel = 100;
    w.sets[0].ammo[0] = 10;
    w.slots[0].armsNumber = 1;
    w.entries[0].kind = ARMS_KIND_GUN;
    w.entries[0].armsValue5 = 3;
    TroopRecord& t = f.doc->sides().getTroop(0, 0);
    f.SetMembers(0, 5);
    t.fuel = 40;
    t.ammo[0] = 4;
    // Funds of 20 lie between the two costs, 30 for fuel and 9 for ammunition, which shows that
    // each item is granted on its own.
    f.doc->sides().getSide(0).funds = 20;

    SupplyRequest req;
    t.BuildSupplyRequest(*f.doc, req, 0, 0);
    EXPECT_TRUE(req.fuel.needed);
    EXPECT_EQ(req.FuelCost(), 30); // ceil(60 x 5 / 10)
    EXPECT_FALSE(req.fuel.granted);
    // The gun sits in slot 0 but its request is entry 2, so request entries do not follow slot
    // numbers.
    EXPECT_EQ(req.ammo[2].cost, 9);   // ceil(6 x 5 x 3 / 10)
    EXPECT_TRUE(req.ammo[2].granted); // the ammunition alone is affordable

    f.doc->sides().getSide(0).funds = 100;
    f.doc->sides().getSide(0).maxFunds = 1000;
    t.BuildSupplyRequest(*f.doc, req, 0, 0);
    ASSERT_TRUE(req.fuel.granted && req.ammo[2].granted);
    t.ApplySupply(*f.doc, req);
    EXPECT_EQ(t.fuel, 100);
    EXPECT_EQ(t.ammo[0], 10);
    // Building the request twice charged nothing; the 39 leaves the funds when the supply is
    // applied.
    EXPECT_EQ(f.doc->sides().getSide(0).funds, 100 - 30 - 9);
}

TEST(TroopHelpers, SlotPositionsAndMines)
{
    Troops f;
    WeaponInfoAddSkill_t& w = f.carrier;
    for (int s : {0, 3}) {
        w.slots[s].armsNumber = uint16_t(s + 1);
        w.sets[0].ammo[s] = 5;
    }
    // The result is the position among the loaded slots: slot 3 is the second of them, so 1, and
    // the empty slot 1 gives -1.
    EXPECT_EQ(f.doc->getWeaponSlotIndex(0, 0, 3), 1);
    EXPECT_EQ(f.doc->getWeaponSlotIndex(0, 0, 1), -1);

    f.doc->map().createMap(3, 3);
    HexRecord& h = f.doc->map().getHex(1, 1);
    h.mineMark = 1;
    h.mineCount = 1;
    // Removing the last mine also clears the hex's mark, and a second try on the cleared hex
    // reports 0.
    EXPECT_EQ(f.doc->clearSomeMines(1, 1), 1);
    EXPECT_EQ(h.mineMark, 0);
    EXPECT_EQ(f.doc->clearSomeMines(1, 1), 0);
}

} // namespace
