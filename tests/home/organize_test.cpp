// The army organisation on the demo tables: the corps set-up, moving members,
// generic crews, disbanding, the placement limits, and the refusals that
// leave the corps unchanged.
#include "home/organize.h"
#include "model/document_parts.h"
#include "model/map_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ov::home;
using namespace ov::model;

namespace {

class Organize : public test::DemoDocumentSuite
{
protected:
    void SetUp() override
    {
        corps().Reset();
        corps().funds = 0;
        doc().turn().setStory(false);
        doc().turn().phase().SetCurrentSide(0);
        doc().sides().getSideWeaponTable(0) = SideWeaponTable();
    }
    static MyCorpsInfo_t& corps() { return doc().corps().getCorpsInfo(); }
    static CharacterRecord& Enlist(int i)
    {
        CharacterRecord& c = corps().characters[size_t(i)];
        c.number = uint16_t(i);
        std::strcpy(c.name.data(), "兵");
        c.joined = 1;
        return c;
    }
    static int Units(int weapon)
    {
        int n = 0;
        for (auto& u : corps().units)
            n += u.inUse && u.weaponNo == weapon;
        return n;
    }
    // A 6 x 6 map whose hex (2, 2) admits the weapon; side 0 in play with room
    // and funds. False when no demo land admits it.
    static bool PrepareHex(int weapon)
    {
        doc().map().createMap(6, 6);
        doc().sides().setTroopArray(0, 8);
        SideRecord& side = doc().sides().getSide(0);
        side.inPlay = 1;
        side.unitCapacity = 8;
        side.funds = 100000;
        const WeaponInfo_t& w = doc().tables().getWeaponInfo(weapon);
        for (int l = 0; l < doc().tables().getLandCount(); ++l)
            if (doc().tables().getLandInfo(l).moveCost[w.moveType] != 0) {
                doc().map().getHex(2, 2).land = uint8_t(l);
                return true;
            }
        return false;
    }
    static std::vector<uint8_t> Snapshot()
    {
        std::vector<uint8_t> b(kCorpsRecordSize);
        WriteCorpsRecord(corps(), b.data());
        return b;
    }
};

TEST_F(Organize, InitGivesEveryFreeEnlistedMemberAUnit)
{
    Enlist(3);
    Enlist(4).flags = CHARACTER_FALLEN;
    Enlist(5).flags = CHARACTER_DEAD;
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    CorpsUnitRecord* u = corps().FindUnitOfCharacter(3);
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(3801, u->weaponNo); // no starter weapon owned: the default infantry
    EXPECT_TRUE(corps().characters[3].IsAboard());
    EXPECT_EQ(nullptr, corps().FindUnitOfCharacter(4));
    EXPECT_EQ(nullptr, corps().FindUnitOfCharacter(5));
    ASSERT_NE(nullptr, o.GetFreeSlot());
    EXPECT_EQ(1, Units(kWeaponless));

    // A second set-up changes nothing but the free slot.
    auto before = corps().units;
    o.Setup(2, 0, 0, 0);
    for (size_t i = 0; i < before.size(); ++i) {
        if (!(before[i].inUse && before[i].weaponNo == kWeaponless)) {
            EXPECT_TRUE(before[i] == corps().units[i] || !before[i].inUse) << i;
        }
    }
    EXPECT_EQ(1, Units(kWeaponless));
    EXPECT_EQ(1, Units(3801));
    // Purposes without a free slot drop it.
    o.Setup(3, 0, 0, 0);
    EXPECT_EQ(nullptr, o.GetFreeSlot());
    EXPECT_EQ(0, Units(kWeaponless));
}

TEST_F(Organize, MovingFromTheFreeSlotNeedsFunds)
{
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    corps().AddUnit(doc(), 3854, -1, -1);
    o.SetView(2, 0);
    CorpsUnitRecord* target = corps().FindUnitOfCharacter(kGenericCrew);
    ASSERT_NE(nullptr, target);
    corps().funds = -5;
    auto before = Snapshot();
    EXPECT_FALSE(o.MoveMember(target, o.GetFreeSlot()));
    EXPECT_EQ(before, Snapshot());
    corps().funds = 0;
    CorpsUnitRecord* oldSlot = o.GetFreeSlot();
    ASSERT_TRUE(o.MoveMember(target, oldSlot));
    EXPECT_EQ(kGenericCrew, oldSlot->GetCharacterIndex());
    EXPECT_EQ(3801, oldSlot->weaponNo);
    ASSERT_NE(nullptr, o.GetFreeSlot());
    EXPECT_NE(oldSlot, o.GetFreeSlot());
}

TEST_F(Organize, MovingAMemberOntoTheFreeSlotAndSwapping)
{
    Enlist(7);
    Enlist(8);
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    CorpsUnitRecord* a = corps().FindUnitOfCharacter(7);
    CorpsUnitRecord* b = corps().FindUnitOfCharacter(8);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(o.MoveMember(a, b)); // swap
    EXPECT_EQ(8, a->GetCharacterIndex());
    EXPECT_EQ(7, b->GetCharacterIndex());
    EXPECT_EQ(8, o.GetSelectedMember());
    CorpsUnitRecord* slot = o.GetFreeSlot();
    ASSERT_TRUE(o.MoveMember(slot, a));
    EXPECT_EQ(8, slot->GetCharacterIndex());
    EXPECT_FALSE(a->HasMember());
    ASSERT_NE(nullptr, o.GetFreeSlot());
}

TEST_F(Organize, DisbandingSellsAFullUnit)
{
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    corps().AddUnit(doc(), 3894, -1, -1); // 4 members at a unit value of 100
    CorpsUnitRecord* u = corps().FindUnitOfCharacter(kGenericCrew);
    ASSERT_NE(nullptr, u);
    u->members[0] = 1; // members lost do not lower the price
    o.SetView(2, 0);
    int n = -1;
    for (int i = 0; i < o.CountUnits(true); ++i)
        if (o.GetUnit(i, true) == u)
            n = i;
    ASSERT_GE(n, 0);
    ASSERT_TRUE(o.DisbandUnit(n));
    EXPECT_EQ(240, corps().funds); // 4 x 100 x 0.6
    EXPECT_EQ(0, Units(3894));
    // The free slot has nothing to disband.
    o.SetView(2, 0);
    int slot = -1;
    for (int i = 0; i < o.CountUnits(true); ++i)
        if (o.IsFreeSlot(o.GetUnit(i, true)))
            slot = i;
    ASSERT_GE(slot, 0);
    auto before = Snapshot();
    EXPECT_FALSE(o.DisbandUnit(slot));
    EXPECT_EQ(before, Snapshot());
}

TEST_F(Organize, AFullHangarRefusesActionsThatNeedANewFreeSlot)
{
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    for (int i = 0; i < 299; ++i)
        ASSERT_GE(corps().AddUnit(doc(), 3854, -1, -1), 0) << i;
    o.SetView(2, 0);
    auto before = Snapshot();
    EXPECT_FALSE(o.MoveMember(o.GetUnit(0, true), o.GetFreeSlot()));
    EXPECT_FALSE(o.MoveMemberToFreeSlot(0));
    EXPECT_EQ(before, Snapshot());
    EXPECT_EQ(ORGANIZE_HANGAR_FULL, o.CheckLimits()); // 250 or more armed units
}

// Releasing: a protected member stays; an individual leaves the roster and
// its unit; a generic crew is only untied.
TEST_F(Organize, DismissingReleasesIndividualsAndUntiesCrews)
{
    Enlist(3).useByte = 1;
    Enlist(4).protectedFlag = 1; // protected
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    corps().AddUnit(doc(), 3854, -1, -1);
    o.SetView(2, 0);
    auto shownIndex = [&](const CorpsUnitRecord* u) {
        for (int i = 0; i < o.CountUnits(true); ++i)
            if (o.GetUnit(i, true) == u)
                return i;
        return -1;
    };
    CorpsUnitRecord* protectedUnit = corps().FindUnitOfCharacter(4);
    ASSERT_NE(nullptr, protectedUnit);
    auto before = Snapshot();
    EXPECT_FALSE(o.IsMemberReleasableAt(shownIndex(protectedUnit)));
    EXPECT_FALSE(o.DismissMember(shownIndex(protectedUnit)));
    EXPECT_FALSE(o.DismissMember(shownIndex(o.GetFreeSlot()))); // nobody to release
    EXPECT_EQ(before, Snapshot());

    CorpsUnitRecord* own = corps().FindUnitOfCharacter(3);
    ASSERT_NE(nullptr, own);
    ASSERT_TRUE(o.DismissMember(shownIndex(own)));
    const CharacterRecord& c = corps().characters[3];
    EXPECT_EQ(0, c.useByte);
    EXPECT_FALSE(c.IsEnlisted());
    EXPECT_FALSE(c.IsAboard());
    EXPECT_EQ(nullptr, corps().FindUnitOfCharacter(3));
    EXPECT_TRUE(own->inUse); // armed: the unit stays without a member
    EXPECT_EQ(3801, own->weaponNo);

    CorpsUnitRecord* crewed = corps().FindUnitOfCharacter(kGenericCrew);
    ASSERT_NE(nullptr, crewed);
    ASSERT_TRUE(o.DismissMember(shownIndex(crewed)));
    EXPECT_FALSE(crewed->HasMember());
    EXPECT_EQ(3854, crewed->weaponNo);
    EXPECT_NE(nullptr, o.GetFreeSlot());
}

// The production list: offered weapons with the production flag (and the
// alternative of such a weapon), sorted by unit type, at most 511 of them;
// the layer tab filters the shown list.
TEST_F(Organize, ProductionListOfTheOfferedWeapons)
{
    DocumentTables& tables = doc().tables();
    // The demo weapons carry no production flag: lend it to three of them.
    const int flagged[] = {3854, 3855, 2001};
    for (int n : flagged)
        const_cast<WeaponInfo_t&>(tables.getWeaponInfo(n)).flags |= 0x800;
    SideWeaponTable& offer = doc().sides().getSideWeaponTable(0);
    for (int n : {3801, 3854, 2001})
        offer.AddOffered(n);
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    o.SetView(4, 0);
    std::vector<int> list;
    for (int i = 0; i < o.GetWeaponCount(false); ++i)
        list.push_back(o.GetListWeaponNumber(i));
    std::vector<int> expected = {3854, 2001};
    if (tables.getWeaponInfo(3855).sets[0].moveRange <= tables.getWeaponInfo(3854).sets[0].moveRange)
        expected.push_back(3855);
    EXPECT_EQ(expected.size(), list.size());
    for (int n : expected)
        EXPECT_NE(list.end(), std::find(list.begin(), list.end(), n)) << n;
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(tables.getWeaponInfo(list[i - 1]).unitType, tables.getWeaponInfo(list[i]).unitType);
    const int layer = tables.getWeaponInfo(2001).layer;
    o.FilterView(layer);
    ASSERT_EQ(1, o.GetWeaponCount(true));
    EXPECT_EQ(2001, o.GetListWeaponNumber(0));

    // Six hundred more numbers of a producible weapon: the list stops at 511.
    const int entry = tables.getWeaponIndexEntry(2001);
    std::vector<int> added;
    for (int n = 1; n < 2000 && added.size() < 600; ++n)
        if (!tables.isWeaponKnown(n)) {
            tables.setWeaponIndexEntry(n, entry);
            offer.AddOffered(n);
            added.push_back(n);
        }
    ASSERT_EQ(600u, added.size());
    o.SetView(4, 0);
    EXPECT_EQ(kProductionListLimit, o.GetWeaponCount(false));
    for (int n : added)
        tables.setWeaponIndexEntry(n, 0);
    for (int n : flagged)
        const_cast<WeaponInfo_t&>(tables.getWeaponInfo(n)).flags &= uint16_t(~0x800);
    offer = SideWeaponTable();
}

TEST_F(Organize, TroopEntriesByIndex)
{
    Enlist(9).protectedFlag = 1; // protected
    std::vector<TroopEntry> entries(3);
    entries[0].weapon = 3854;
    entries[1].weapon = 3854;
    entries[1].member = 9;
    entries[2].weapon = kWeaponless;
    entries[2].member = 9;
    COrganize o(doc());
    o.SetupTroopList(0, &entries);
    o.SetView(5, 0);
    EXPECT_EQ(2, o.CountTroopEntries(true)); // a protected member on no weapon is not listed
    EXPECT_TRUE(o.RemoveEntry(0));
    EXPECT_EQ(1, entries[0].removed);
    EXPECT_TRUE(o.RemoveEntry(1)); // protected: kept, but without a weapon
    EXPECT_EQ(0, entries[1].removed);
    EXPECT_EQ(kWeaponless, entries[1].weapon);
    EXPECT_EQ(1, entries[1].changed);
    EXPECT_FALSE(o.RemoveEntry(3));
}

// Placing troops at a hex of the demo lands that admits the weapon, and
// taking them back by the troop each temporary record names.
TEST_F(Organize, DeployAndUndo)
{
    ASSERT_TRUE(PrepareHex(3894));
    Enlist(3);
    COrganize o(doc());
    o.Setup(4, 0, 2, 2);
    o.SetView(1, 0); // weaponless units with a member: none, the member rides infantry
    o.SetView(0, 0);
    ASSERT_TRUE(o.SelectUnit(0));
    ASSERT_EQ(3, o.GetSelectedMember());
    EXPECT_EQ(ORGANIZE_OK, o.CheckDeploy(-1, 3894));
    ASSERT_TRUE(o.Deploy(-1, 3894));
    TroopRecord* t = o.GetPlacedTroop();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(3, t->GetCharacterIndex());
    EXPECT_TRUE(corps().characters[3].IsSortied());
    EXPECT_EQ(ORGANIZE_HEX_FULL, o.CheckDeploy(-1, 3894)); // a troop stands there in that layer
    // The hangar unit keeps its weapon with the generic crew.
    EXPECT_NE(nullptr, corps().FindUnitOfCharacter(kGenericCrew));

    // The view lists the troops placed this turn in the base, then the free slot.
    o.SetView(2, 0);
    EXPECT_EQ(1, o.CountUnits(true)); // not in a base: only the free slot
    t->flags |= TROOP_IN_BASE;
    o.SetView(2, 0);
    ASSERT_EQ(2, o.CountUnits(true));
    EXPECT_TRUE(o.UndoDeploy(0)); // its member is aboard: refused
    corps().characters[3].flags = 0;
    EXPECT_FALSE(o.UndoDeploy(0));
    EXPECT_EQ(0, t->presence);
    EXPECT_EQ(1, o.CountUnits(true));
}

// Units that may stand at the target hex: its land admits the unit's move
// class while the side has room for a troop, or a neighbouring land admits
// the weapon's movement.
TEST_F(Organize, UnitsThatMayStandAtTheHex)
{
    doc().map().createMap(6, 6);
    const WeaponInfo_t& w = doc().tables().getWeaponInfo(3801);
    const int moveClass = w.GetMoveClass();
    ASSERT_GE(moveClass, 0);
    int open = -1, closed = -1;
    for (int l = 0; l < doc().tables().getLandCount(); ++l) {
        const LandRecord& land = doc().tables().getLandInfo(l);
        if (land.layerMask[2] & (1 << moveClass))
            open = open < 0 ? l : open;
        else if (land.moveCost[w.moveType] == 0)
            closed = closed < 0 ? l : closed;
    }
    if (open < 0 || closed < 0)
        GTEST_SKIP() << "the demo lands have no such pair";
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            doc().map().getHex(c, r).land = uint8_t(closed);
    doc().map().getHex(2, 2).land = uint8_t(open);
    SideRecord& side = doc().sides().getSide(0);
    doc().sides().setTroopArray(0, 8);
    side.unitCapacity = 8;
    Enlist(3);
    COrganize o(doc());
    o.Setup(0, 0, 2, 2);
    o.SetView(2, 0);
    EXPECT_EQ(1, o.CountUnits(true));
    side.unitCapacity = 0; // no room for a troop: the land test fails
    o.SetView(2, 0);
    EXPECT_EQ(0, o.CountUnits(true));
    const HexPos n = doc().map().neighbour(2, 2, 0);
    ASSERT_TRUE(doc().map().isInsideMap(n.col, n.row));
    doc().map().getHex(n.col, n.row).land = uint8_t(open);
    o.SetView(2, 0);
    EXPECT_EQ(doc().tables().getLandInfo(open).moveCost[w.moveType] != 0 ? 1 : 0, o.CountUnits(true));
    side.unitCapacity = 8;
}

// Units for a sortie: members that did not sortie in the tactical screen's
// current turn, on weapons the target hex's land admits.
TEST_F(Organize, SortieSkipsMembersOutThisTurn)
{
    doc().map().createMap(6, 6);
    const WeaponInfo_t& w = doc().tables().getWeaponInfo(3801);
    int land = -1, closed = -1;
    for (int l = 0; l < doc().tables().getLandCount(); ++l)
        (doc().tables().getLandInfo(l).moveCost[w.moveType] != 0 ? land : closed) = l;
    ASSERT_GE(land, 0);
    doc().map().getHex(2, 2).land = uint8_t(land);
    Enlist(3);
    Enlist(4).SetLastSortieTurn(5);
    COrganize o(doc());
    o.Setup(1, 0, 2, 2);
    o.SetView(2, 0);
    EXPECT_EQ(2, o.CountUnits(true)); // no tactical screen: turn -1
    SetTacticalTurnQuery([] { return 5; });
    o.SetView(2, 0);
    ASSERT_EQ(1, o.CountUnits(true));
    EXPECT_EQ(3, o.GetUnit(0, true)->GetCharacterIndex());
    if (closed >= 0) {
        doc().map().getHex(2, 2).land = uint8_t(closed);
        o.SetView(2, 0);
        EXPECT_EQ(0, o.CountUnits(true));
    }
    SetTacticalTurnQuery(nullptr);
    EXPECT_EQ(-1, GetTacticalTurn());
}

// Purpose 6 lists the corps' owned weapons of the chosen category as
// temporary units, the empty entries as the free slot.
TEST_F(Organize, StockShowsOwnedWeaponsOfACategory)
{
    auto& lists = corps().ownedWeapons.categoryList;
    lists[0][0] = 2001;
    lists[1][0] = 3854;
    lists[1][2] = 3801;
    COrganize o(doc());
    o.Setup(6, 0, 0, 0);
    EXPECT_FALSE(o.SetStockCategory(3));
    ASSERT_TRUE(o.SetStockCategory(1));
    o.SetView(3, 0);
    ASSERT_EQ(3, o.CountUnits(true));
    std::vector<int> weapons;
    for (int i = 0; i < 3; ++i) {
        const CorpsUnitRecord* u = o.GetUnit(i, true);
        weapons.push_back(u->weaponNo);
        if (o.IsFreeSlot(u))
            continue;
        EXPECT_EQ(u->weaponNo, int(u->key));
        EXPECT_EQ(3, u->nameKind);
        EXPECT_FALSE(u->HasMember());
        const WeaponInfo_t& w = doc().tables().getWeaponInfo(u->weaponNo);
        EXPECT_EQ(w.defaultSet % kArmamentSets, u->armamentSet);
        EXPECT_EQ(w.strengthPerMember, u->members[0]);
    }
    std::sort(weapons.begin(), weapons.end());
    EXPECT_EQ((std::vector<int>{3801, 3854, kWeaponless}), weapons);
    EXPECT_EQ(1, Units(kWeaponless)); // nothing of the stock went into the hangar
    EXPECT_EQ(0, Units(3854));

    ASSERT_TRUE(o.SetStockCategory(0));
    o.SetView(3, 0);
    ASSERT_EQ(2, o.CountUnits(true));
    lists = {};
}

// In a corps game an individual leaving on the route's starter weapon takes
// the hangar unit with it; on another weapon the unit stays with a crew.
TEST_F(Organize, DeployOnTheStarterWeaponClearsTheHangarUnit)
{
    ASSERT_TRUE(PrepareHex(3894));
    doc().turn().setStory(true);
    doc().turn().setRoute(0);
    Enlist(3);
    COrganize o(doc());
    o.Setup(4, 0, 2, 2);
    o.SetView(0, 0);
    ASSERT_TRUE(o.SelectUnit(0));
    ASSERT_EQ(3801, o.GetSelectedUnit()->weaponNo);
    ASSERT_TRUE(o.Deploy(-1, 3894));
    EXPECT_EQ(0, Units(3801));
    EXPECT_EQ(nullptr, corps().FindUnitOfCharacter(kGenericCrew));
    EXPECT_TRUE(corps().characters[3].IsAboard());
    EXPECT_TRUE(corps().characters[3].IsSortied());
    doc().turn().setStory(false);
}

TEST_F(Organize, ItemsChangeTheUnitAndTheStock)
{
    EquipmentRecord e;
    e.number = 5;
    e.fuelBonus = 10;
    e.strengthBonus = 2;
    e.ammoBonus = 3;
    e.price = 500;
    doc().sides().setEquipment(5, e);
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    corps().AddUnit(doc(), 3854, -1, -1);
    CorpsUnitRecord* u = corps().FindUnitOfCharacter(kGenericCrew);
    ASSERT_NE(nullptr, u);
    const CorpsUnitRecord plain = *u;
    corps().SetWeaponStock(5, 2);
    o.SetItemList({5});

    o.SetView(2, 0);
    ASSERT_TRUE(o.SelectUnit(0));
    ASSERT_EQ(u, o.GetSelectedUnit());
    ASSERT_TRUE(o.EquipItem(1, 0));
    EXPECT_FALSE(o.EquipItem(1, 0)); // the slot already holds it
    EXPECT_EQ(plain.fuel + 10, u->fuel);
    EXPECT_EQ(plain.members[0] + 2, u->members[0]);
    EXPECT_EQ(1, o.GetItemStock(0));
    EXPECT_EQ(5, o.GetSlotItem(1));
    EXPECT_EQ(-1, o.GetSlotItem(0));

    EXPECT_EQ(5, o.UnequipSlot(1));
    EXPECT_EQ(-1, o.UnequipSlot(1));
    EXPECT_EQ(plain.fuel, u->fuel);
    EXPECT_EQ(plain.members, u->members);
    EXPECT_EQ(2, o.GetItemStock(0));

    ASSERT_TRUE(o.SellItem(0));
    EXPECT_EQ(500, corps().funds);
    EXPECT_EQ(1, o.GetItemStock(0));
    corps().SetWeaponStock(5, 0);
    EXPECT_FALSE(o.SellItem(0));
    EXPECT_EQ(500, corps().funds);
}

// The detail panel: a hangar unit's or a troop entry's record with the
// skilled weapon as its rider and items make it (item 146 cuts the price to
// three quarters), and the entries found by their index.
TEST_F(Organize, DetailsOfUnitsAndEntries)
{
    EquipmentRecord e;
    e.number = 146;
    e.unitTypeMask = {0xFFFF, 0xFFFF, 0xFFFF};
    doc().sides().setEquipment(146, e);
    const WeaponInfo_t& w = doc().tables().getWeaponInfo(3854);
    COrganize o(doc());
    o.Setup(2, 0, 0, 0);
    corps().AddUnit(doc(), 3854, -1, -1);
    CorpsUnitRecord* u = corps().FindUnitOfCharacter(kGenericCrew);
    ASSERT_NE(nullptr, u);
    u->SetItem(0, 146);
    o.SetItemList({146, 300});
    EXPECT_EQ(146, o.GetItemRecord(0)->number);
    EXPECT_EQ(nullptr, o.GetItemRecord(1)); // no such item record
    EXPECT_EQ(nullptr, o.GetItemRecord(2));
    o.SetItemList({146});

    o.SetView(2, 0);
    ASSERT_TRUE(o.SelectUnit(0));
    EXPECT_EQ(&w, o.GetUnitWeapon(0));
    EXPECT_EQ(146, o.GetSlotItemRecord(0)->number);
    EXPECT_EQ(nullptr, o.GetSlotItemRecord(1));
    EXPECT_TRUE(o.SetUnitArmamentSet(0, 1));
    EXPECT_FALSE(o.SetUnitArmamentSet(0, kArmamentSets));
    EXPECT_FALSE(o.SetUnitArmamentSet(7, 0));
    EXPECT_EQ(1, u->armamentSet);
    o.LoadSelectedDetail();
    const UnitDetailRecord* d = o.GetDetail();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(3854, d->weapon);
    EXPECT_EQ(1, d->set);
    EXPECT_EQ(u->key, d->key);
    EXPECT_EQ(kGenericCrew + 1, d->member1);
    EXPECT_EQ(3854, d->skilled.number);
    EXPECT_EQ(w.unitPrice * 3 / 4, d->skilled.unitPrice);
    EXPECT_EQ(w.upgradeTarget != 0, d->alternate != nullptr);
    if (d->alternate) {
        EXPECT_EQ(w.upgradeTarget - 1, d->alternate->number);
    }
    o.LoadDetail(nullptr, -1);
    EXPECT_EQ(nullptr, o.GetDetail());

    std::vector<TroopEntry> entries(3);
    entries[0].weapon = 3854;
    entries[0].items[0] = 146;
    entries[1] = entries[0];
    entries[1].changed = 1; // lost its weapon's items
    entries[1].member = 4;
    entries[2].weapon = kWeaponless;
    o.SetupTroopList(0, &entries);
    EXPECT_EQ(2, o.CountLiveEntries());
    EXPECT_EQ(3854, o.GetEntryWeaponNumber(1));
    EXPECT_EQ(4, o.GetEntryMember(1));
    EXPECT_EQ(&w, o.GetEntryWeapon(0));
    EXPECT_EQ(kWeaponless, o.GetEntryWeaponNumber(2));
    EXPECT_EQ(-1, o.GetEntryWeaponNumber(3));
    o.LoadEntryDetailAt(0, -1);
    ASSERT_NE(nullptr, o.GetDetail());
    EXPECT_EQ(w.defaultSet, o.GetDetail()->set);
    EXPECT_EQ(std::min<int>(w.members, 10), o.GetDetail()->memberCount);
    EXPECT_EQ(w.strengthPerMember, o.GetDetail()->strengths[0]);
    EXPECT_EQ(0, o.GetDetail()->member1);
    EXPECT_EQ(w.unitPrice * 3 / 4, o.GetDetail()->skilled.unitPrice);
    o.LoadEntryDetailAt(1, 2);
    EXPECT_EQ(2, o.GetDetail()->set);
    EXPECT_EQ(5, o.GetDetail()->member1);
    EXPECT_EQ(0, o.GetDetail()->items[0]);
    EXPECT_EQ(w.unitPrice, o.GetDetail()->skilled.unitPrice);
    o.LoadEntryDetailAt(3, -1);
    EXPECT_EQ(nullptr, o.GetDetail());
}

TEST(TroopGroup, RemoveAtOutsideTheListRefuses)
{
    CMyTroopGroup g;
    CorpsUnitRecord a, b;
    g.Add(&a);
    g.Add(&b);
    g.SetShown(0, false);
    EXPECT_FALSE(g.RemoveAt(2));
    EXPECT_FALSE(g.RemoveAt(-1));
    EXPECT_EQ(2, g.Count());
    EXPECT_EQ(&b, g.ShownAt(0));
    EXPECT_TRUE(g.RemoveAt(0)); // the flags move down with the entries
    EXPECT_EQ(&b, g.At(0));
    EXPECT_TRUE(g.IsShown(0));
}

} // namespace
