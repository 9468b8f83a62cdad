// The corps' own operations: fund and stock caps, hangar units added,
// refilled and worn, the unit counts, the corps slots and the research entry.
#include "engine/core/byte_io.h"
#include "engine/core/c_rand.h"
#include "map_fixtures.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "system/media_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace ov::core;

using namespace ov;
using namespace ov::model;
using namespace ov::model::test;

namespace {

// One document with the demo tables for the whole suite (loading it is the slow part).
class CorpsUnits : public DemoDocumentSuite
{
protected:
    // The suite shares one document, so each test must start from a cleared corps. Without this
    // reset, units left by an earlier test would shift the slot numbers the tests expect, which
    // begin at 0. Side 0's weapon table is cleared too, because it decides which weapon a
    // placeholder receives.
    void SetUp() override
    {
        doc().corps().getCorpsInfo().Reset();
        doc().turn().phase().SetCurrentSide(0);
        doc().turn().setStory(false);
        doc().sides().getSideWeaponTable(0) = SideWeaponTable();
    }
    // This is a reference into the shared document, so a change made through it is seen by the
    // next doc() call.
    static MyCorpsInfo_t& corps() { return doc_->corps().getCorpsInfo(); }
};

// The achievement link as the media side would register it: what was
// unlocked, in order.
std::vector<int> g_unlocked;
bool FakeIsUnlocked(int number)
{
    return std::find(g_unlocked.begin(), g_unlocked.end(), number) != g_unlocked.end();
}
// Appends without looking for duplicates, so a second report of the same number would show up as
// an extra entry.
void FakeUnlock(int number, int)
{
    g_unlocked.push_back(number);
}

// Both ways of changing the funds share one cap, 99999999, and one mark, 1000000. The return value
// tells whether the mark is reached.
TEST(CorpsCaps, FundsAndTheMillionAchievement)
{
    struct Case
    {
        int start;
        bool set; // SetFunds, else AddFunds
        int amount, funds;
        bool million;
    };
    const Case cases[] = {
        {99999990, false, 50, 99999999, true}, // capped
        {0, true, 120000000, 99999999, true},  // capped
        {0, true, 999999, 999999, false},      // just below the mark
        {0, true, 1000000, 1000000, true},     // at the mark
        {999990, false, 9, 999999, false},     // adding up to just below
        {999990, false, 10, 1000000, true},    // adding up to the mark
        {500, false, -200, 300, false},        // spending
    };
    // The corps record is large: in its byte form the research entries alone start beyond byte
    // 608000. It therefore lives on the heap and not on the stack.
    auto c = std::make_unique<MyCorpsInfo_t>();
    ov::system::SetAchievementLink(FakeIsUnlocked, FakeUnlock);
    for (const Case& k : cases) {
        // The fake link answers from this list, so a 16 left by an earlier case would suppress the
        // next report.
        g_unlocked.clear();
        c->funds = k.start;
        bool million = k.set ? c->SetFunds(k.amount) : c->AddFunds(k.amount);
        EXPECT_EQ(c->funds, k.funds) << k.start << " " << k.amount;
        EXPECT_EQ(million, k.million) << k.start << " " << k.amount;
        EXPECT_EQ(g_unlocked, k.million ? std::vector<int>{16} : std::vector<int>{})
            << k.start << " " << k.amount;
    }
    // Once unlocked, the million is not reported again.
    g_unlocked = {16};
    c->funds = 0;
    // The result is still true with the achievement already unlocked: it speaks of the funds, not
    // of a new unlock.
    EXPECT_TRUE(c->SetFunds(2000000));
    EXPECT_EQ(g_unlocked, std::vector<int>{16});
    // Without a link (a program with no achievements) the funds still count.
    ov::system::SetAchievementLink(nullptr, nullptr);
    EXPECT_TRUE(c->SetFunds(3000000));
    EXPECT_EQ(c->funds, 3000000);
}

// The two writers stop at different limits: SetWeaponStock at 255, AddWeaponStock at 65535. The
// set values 256 and 70000 would become 0 and 4464 if they were merely cut to 8 and 16 bits, so
// the cases tell a cap from a wrap.
TEST(CorpsCaps, WeaponStockCounters)
{
    auto c = std::make_unique<MyCorpsInfo_t>();
    struct Case
    {
        int set, stored;
    };
    for (Case k : {Case{0, 0}, Case{255, 255}, Case{256, 255}, Case{300, 255}, Case{70000, 255}}) {
        c->SetWeaponStock(7, k.set);
        EXPECT_EQ(c->GetWeaponStock(7), k.stored) << k.set;
    }
    // Written straight into the array, since SetWeaponStock would cap it at 255. The first add
    // reaches 65535 and the second must not wrap to 0.
    c->weaponStock[8] = 65534;
    c->AddWeaponStock(8);
    c->AddWeaponStock(8); // stops at 65535
    EXPECT_EQ(c->GetWeaponStock(8), 65535);
    c->SetWeaponStock(9, 1);
    // Taking succeeds only while something is left: the single item goes, then the second call
    // fails and the counter stays at 0.
    EXPECT_TRUE(c->TakeWeaponStock(9));
    EXPECT_FALSE(c->TakeWeaponStock(9));
    EXPECT_EQ(c->GetWeaponStock(9), 0);
    // Indexes outside the 255 counters change nothing and read 0.
    c->SetWeaponStock(255, 5);
    c->AddWeaponStock(-1);
    EXPECT_EQ(c->GetWeaponStock(255), 0);
    EXPECT_FALSE(c->TakeWeaponStock(300));
}

TEST_F(CorpsUnits, AddedUnitIsFullyArmedAndCrewed)
{
    const WeaponInfo_t& tank = doc().tables().getWeaponInfo(3854);
    // The first -1 asks for the weapon's default armament set, the second for the generic soldier
    // in place of a named character.
    int slot = corps().AddUnit(doc(), 3854, -1, -1);
    ASSERT_EQ(slot, 0);
    const CorpsUnitRecord& u = corps().units[0];
    EXPECT_EQ(u.inUse, 1);
    EXPECT_EQ(u.nameKind, 5);
    EXPECT_STREQ(u.GetName(), tank.name);
    EXPECT_EQ(u.weaponNo, 3854);
    EXPECT_EQ(u.armamentSet, tank.defaultSet);
    EXPECT_EQ(u.fuel, tank.GetArmsFuel(tank.defaultSet));
    for (int s = 0; s < kWeaponSlots; ++s)
        EXPECT_EQ(u.ammo[s], tank.GetSlotAmmoAny(doc(), tank.defaultSet, s)) << s;
    EXPECT_EQ(u.memberSlots, tank.members);
    EXPECT_EQ(u.CountMembers(), tank.members);
    EXPECT_EQ(u.members[0], tank.strengthPerMember);
    EXPECT_EQ(u.characterIndex1, 502); // the generic soldier 501
    // Like the character index, the slot is stored plus one: slot 0 becomes 1.
    EXPECT_EQ(u.hangarSlot1, 1);
    // The seen flags are kept one below the weapon's index entry, hence the -1. Adding a unit sets
    // both low bits.
    EXPECT_EQ(doc().corps().getWeaponSeenFlags(doc().tables().getWeaponIndexEntry(3854) - 1) & 3, 3);
    // The byte form starts with the unit's key and holds the character index, again plus one, as a
    // word at byte 274. A slot number outside the hangar is refused.
    uint8_t bytes[kCorpsUnitRecordSize];
    ASSERT_TRUE(corps().GetHangarUnitBytes(0, bytes));
    EXPECT_EQ(LoadU32(bytes), u.key);
    EXPECT_EQ(LoadU16(bytes + 274), 502);
    EXPECT_FALSE(corps().GetHangarUnitBytes(300, bytes));

    // Keys of units added in turn differ; a chosen set and character are kept.
    ASSERT_EQ(corps().AddUnit(doc(), 3854, 0, 7), 1);
    EXPECT_NE(corps().units[1].key, u.key);
    EXPECT_EQ(corps().units[1].characterIndex1, 8);
    EXPECT_EQ(corps().units[1].armamentSet, 0);
}

// A unit of weapon 9999 is only a placeholder. It has no character and is not counted until
// AssignCharacter gives it a real weapon, chosen from those owned.
TEST_F(CorpsUnits, PlaceholderTakesTheFirstOwnedStandInWeapon)
{
    ASSERT_EQ(corps().AddUnit(doc(), 9999, -1, -1), 0);
    CorpsUnitRecord& u = corps().units[0];
    EXPECT_TRUE(u.IsPlaceholder());
    EXPECT_EQ(u.characterIndex1, 0); // no character for a placeholder
    EXPECT_EQ(corps().CountUnits(), 0);

    struct Case
    {
        bool story;
        std::vector<int> owned;
        int weapon;
    };
    const Case cases[] = {
        {false, {}, 3801},           // none owned: infantry
        {false, {3877, 3854}, 3854}, // the list's order decides, not the table's
        {true, {3867}, 3867},        // the story reads the corps' own table
    };
    for (const Case& k : cases) {
        // The previous case turned the unit into a real one, so it is made a placeholder again by
        // hand.
        u.weaponNo = 9999;
        u.characterIndex1 = 0;
        doc().turn().setStory(k.story);
        // Only the table in use is cleared. In the story case side 0's table still holds 3877 and
        // 3854, so getting 3867 proves that the corps' own table was read.
        SideWeaponTable& table = k.story ? corps().ownedWeapons : doc().sides().getSideWeaponTable(0);
        table = SideWeaponTable();
        for (int w : k.owned)
            table.AddWeapon(w);
        u.AssignCharacter(doc(), 12);
        EXPECT_EQ(u.weaponNo, k.weapon);
        // Weapon 3854 gets name kind 4 here but 5 from AddUnit, so the kind does not depend on the
        // weapon alone.
        EXPECT_EQ(u.nameKind, 4);
        EXPECT_STREQ(u.GetName(), doc().tables().getWeaponInfo(k.weapon).name);
        EXPECT_EQ(u.memberSlots, doc().tables().getWeaponInfo(k.weapon).members);
        EXPECT_EQ(u.characterIndex1, 13);
    }
}

TEST_F(CorpsUnits, HangarFullRefusesMoreUnits)
{
    const uint16_t equipment[8] = {3, 0, 0, 0, 0, 0, 0, 9};
    int first = corps().AddUnitWithValues(doc(), 3801, 4, equipment);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(corps().units[0].nameKind, 4);
    EXPECT_EQ(corps().units[0].equipment[7], 9);
    EXPECT_EQ(corps().units[0].characterIndex1, 5);
    // Slot 0 is already taken, so the loop starts at 1. Each unit must land in the next free slot
    // until the hangar is full.
    for (int i = 1; i < kCorpsUnitCapacity; ++i)
        ASSERT_EQ(corps().AddUnit(doc(), 3801, -1, -1), i);
    // This copy shows that the refused additions below leave all the units as they were, besides
    // returning -1.
    auto before = std::make_unique<MyCorpsInfo_t>(corps());
    EXPECT_EQ(corps().AddUnit(doc(), 3854, -1, -1), -1);
    EXPECT_EQ(corps().AddUnitWithValues(doc(), 3854, -1, nullptr), -1);
    EXPECT_TRUE(corps().units == before->units);
    CorpsUnitRecord extra;
    extra.inUse = 1;
    EXPECT_EQ(doc().corps().addHangarUnit(extra), -1);
    EXPECT_EQ(doc().corps().findFreeHangarSlot(), -1);
    EXPECT_EQ(doc().corps().getHangarUnit(300), nullptr);
}

TEST_F(CorpsUnits, CountsByClassAndSupplyNeed)
{
    for (int w : {3854, 3801, 2001, 4001, 9999})
        ASSERT_GE(corps().AddUnit(doc(), w, -1, -1), 0) << w;
    struct Case
    {
        int unitClass, count;
    };
    // 2001 flies in layer 1, 4001 sails in layer 4; the placeholder never counts.
    for (Case k : {Case{-1, 4}, Case{2, 1}, Case{3, 2}, Case{4, 1}, Case{0, 0}})
        EXPECT_EQ(corps().CountUnitsByClass(doc(), k.unitClass), k.count) << k.unitClass;
    EXPECT_EQ(corps().CountUnitsOfWeapon(9999), 1);
    EXPECT_EQ(corps().CountCrewedUnits(), 4);

    // Freshly added units need nothing except the placeholder's empty stand-in.
    int base = corps().CountUnitsNeedingSupply(doc());
    CorpsUnitRecord& tank = corps().units[0];
    CorpsUnitRecord full = tank;
    struct Wear
    {
        const char* what;
        void (*apply)(CorpsUnitRecord&);
    };
    const Wear wears[] = {
        {"fuel", [](CorpsUnitRecord& u) { u.fuel = uint16_t(u.fuel - 1); }},
        {"member", [](CorpsUnitRecord& u) { u.members[u.memberSlots - 1] -= 1; }},
        {"lost member", [](CorpsUnitRecord& u) { u.members[0] = 0; }},
    };
    for (const Wear& w : wears) {
        tank = full;
        // The tank is a reference to the hangar unit, so the wear applies to the corps itself and
        // RefillUnit can find it by key.
        w.apply(tank);
        EXPECT_EQ(corps().CountUnitsNeedingSupply(doc()), base + 1) << w.what;
        corps().RefillUnit(doc(), tank.key);
        // The whole record is compared, so a refill must restore the lost member as well as fuel
        // and strength, and alter nothing else.
        EXPECT_TRUE(tank == full) << w.what;
    }
}

TEST_F(CorpsUnits, WearingChangesOneUnitWithinItsLoad)
{
    EXPECT_FALSE(corps().WearRandomUnit(doc())); // nothing to wear
    for (int i = 0; i < 6; ++i)
        ASSERT_GE(corps().AddUnit(doc(), 3854, -1, -1), 0);
    auto full = std::make_unique<MyCorpsInfo_t>(corps());
    // Fixed seeds make the random choice of unit and wear repeatable.
    for (unsigned seed : {1u, 7u, 12345u}) {
        // Wear from the previous seed would add up and break the count of one changed unit, so the
        // full units are put back first.
        corps().units = full->units;
        ov::core::CSrand(seed);
        ASSERT_TRUE(corps().WearRandomUnit(doc())) << seed;
        int changed = 0;
        for (int i = 0; i < 6; ++i) {
            const CorpsUnitRecord& now = corps().units[i];
            const CorpsUnitRecord& was = full->units[i];
            changed += !(now == was);
            EXPECT_LE(now.fuel, was.fuel);
            for (int m = 0; m < 10; ++m)
                EXPECT_LE(now.members[m], was.members[m]);
            for (int s = 0; s < 5; ++s)
                EXPECT_LE(now.ammo[s], was.ammo[s]);
        }
        EXPECT_EQ(changed, 1) << seed;
    }
}

TEST_F(CorpsUnits, ResetByKeyFreesTheUnitAndItsCharacter)
{
    ASSERT_EQ(corps().AddUnit(doc(), 3854, -1, 20), 0);
    corps().characters[20].flags = CHARACTER_ABOARD | CHARACTER_DEAD;
    uint32_t key = corps().units[0].key;
    corps().ResetUnitByKey(key);
    EXPECT_EQ(corps().units[0].inUse, 0);
    // Only the aboard flag is cleared: a dead character stays dead when the unit is removed.
    EXPECT_EQ(corps().characters[20].flags, CHARACTER_DEAD);
    EXPECT_EQ(doc().corps().findFreeHangarSlot(), 0);
    corps().ResetUnitByKey(12345678); // no such unit: nothing happens
}

TEST_F(CorpsUnits, ConditionValueGoesToTheFirstRosteredCharacter)
{
    corps().characters[3].useByte = 1;
    corps().characters[3].conditionValue = 40;
    corps().characters[5].useByte = 1;
    corps().characters[9].useByte = 1;
    // Each call serves one character. Number 3 already has a value and keeps it, so the first
    // round reaches 5 and the second 9, which makes three in all.
    for (int round = 0; round < 2; ++round)
        corps().GiveConditionValue();
    EXPECT_EQ(corps().characters[3].conditionValue, 40);
    EXPECT_GE(corps().characters[5].conditionValue, 1);
    EXPECT_LE(corps().characters[5].conditionValue, 99);
    EXPECT_GE(corps().characters[9].conditionValue, 1);
    EXPECT_EQ(corps().CountConditionedCharacters(), 3);
}

TEST_F(CorpsUnits, OwnedWeaponsByLayerGroup)
{
    // The category lists are given room before any weapon is added to them.
    for (int c = 0; c < 3; ++c)
        corps().GrowCategory(c);
    corps().AddOwnedWeapon(doc(), 2001); // air
    corps().AddOwnedWeapon(doc(), 4001); // sea
    EXPECT_EQ(corps().ownedWeapons.categoryList[0][0], 2001);
    EXPECT_EQ(corps().ownedWeapons.categoryList[2][0], 4001);
    EXPECT_TRUE(corps().HasOwnedWeapon(doc(), 2001));
    EXPECT_TRUE(corps().IsWeaponOffered(4001));
    corps().RemoveOwnedWeapon(doc(), 4001);
    EXPECT_FALSE(corps().HasOwnedWeapon(doc(), 4001));
    EXPECT_TRUE(corps().TestWeaponBit(4001)); // still owned, no longer offered
    // MarkOwned works one below the number it is given: 5907 sets bit 5906 and leaves bit 5907
    // clear. UnmarkOwned clears the same bit.
    corps().MarkOwned(5907);
    EXPECT_TRUE(corps().TestWeaponBit(5906));
    EXPECT_FALSE(corps().TestWeaponBit(5907));
    corps().UnmarkOwned(5907);
    EXPECT_FALSE(corps().TestWeaponBit(5906));
}

TEST_F(CorpsUnits, SlotsCopyTheWholeCorps)
{
    CampaignProgress& progress = GetCampaignProgress();
    doc().corps().setCorpsSlot(2);
    corps().funds = 4321;
    corps().characters[7].flags = CHARACTER_ABOARD | CHARACTER_IN_SORTIE | CHARACTER_DEAD;
    EXPECT_TRUE(corps().StoreSlot(1));
    EXPECT_EQ(progress.slots[1].funds, 4321);
    // A value unlike the corps' 4321, so that an unwanted copy into the current slot would be
    // noticed.
    progress.slots[2].funds = 1;
    EXPECT_FALSE(corps().StoreSlotIfOther(doc(), 2)); // the current slot is left alone
    EXPECT_EQ(progress.slots[2].funds, 1);
    EXPECT_FALSE(corps().StoreSlot(4));
    EXPECT_FALSE(corps().StoreSlotIfOther(doc(), -1));

    // Storing one character drops the aboard and sortie flags, which belong to the running corps,
    // and keeps the dead flag. The current slot 2 is refused here too.
    EXPECT_TRUE(corps().StoreCharacterToSlot(doc(), 3, 7));
    EXPECT_EQ(progress.slots[3].characters[7].flags, CHARACTER_DEAD);
    EXPECT_FALSE(corps().StoreCharacterToSlot(doc(), 2, 7));

    // Cleared so that 4321 can only come from the slot.
    corps().funds = 0;
    EXPECT_TRUE(corps().LoadSlot(doc(), 1));
    EXPECT_EQ(corps().funds, 4321);
    EXPECT_EQ(doc().corps().getCorpsSlot(), 1);
    // The current slot number is held both in the document and in the progress record, and a load
    // must set both. A refused load changes neither the corps' slot nor its number.
    EXPECT_EQ(progress.currentSlot, 1);
    EXPECT_FALSE(corps().LoadSlot(doc(), 7));
    EXPECT_EQ(doc().corps().getCorpsSlot(), 1);
}

// The research entry of a weapon is two 32-bit values and a word: the
// laboratory's second value sits at byte 4, right after the points.
TEST_F(CorpsUnits, ResearchSecondValueIsStoredAtByte4)
{
    doc().setDevelopPoints(3854, 0x11223344);
    doc().setDevelopValue2(3854, 0xA1B2C3D4);
    doc().addDevelopValue2(3854, 1);
    EXPECT_EQ(doc().getDevelopValue2(3854), 0xA1B2C3D5u);
    // The amount is passed as 64 bits because it does not fit a signed 32-bit value. 0xA1B2C3D5
    // less 0xFFFFFFFF is negative, so the result stops at 0 and does not wrap.
    doc().addDevelopValue2(3854, -int64_t(0xFFFFFFFFll)); // not below 0
    EXPECT_EQ(doc().getDevelopValue2(3854), 0u);
    doc().setDevelopValue2(3854, 0xA1B2C3D5);
    int pos = doc().tables().getWeaponIndexEntry(3854);
    std::vector<uint8_t> bytes(kCorpsRecordSize);
    WriteCorpsRecord(corps(), bytes.data());
    // Entries are 10 bytes each, found by the weapon's index entry and not by its number: points
    // at byte 0, the second value at 4, a word at 8.
    const uint8_t* entry = &bytes[608678 + 10 * size_t(pos)];
    EXPECT_EQ(LoadU32(entry), 0x11223344u);
    EXPECT_EQ(LoadU32(entry + 4), 0xA1B2C3D5u);
    EXPECT_EQ(LoadU16(entry + 8), 0);
}

// Two resets of different depth: a new game clears the stock but keeps the research, while
// initCorps also clears research and funds and returns to slot 0. Both reload the characters from
// the templates.
TEST_F(CorpsUnits, ResetsTakeTheCharacterTemplates)
{
    CharacterRecord t;
    t.number = 42;
    std::strcpy(t.name.data(), "Ada");
    doc().tables().setCharacterTemplate(42, t);
    corps().funds = 77;
    corps().weaponStock[3] = 9;
    corps().develop[10].points = 5;
    doc().corps().setCorpsSlot(3);
    // A refused reset must change nothing, so the stock of 9 is still there.
    EXPECT_FALSE(doc().resetCorpsForNewGame(-1));
    EXPECT_EQ(corps().weaponStock[3], 9);
    EXPECT_TRUE(doc().resetCorpsForNewGame(0));
    EXPECT_EQ(corps().weaponStock[3], 0);
    EXPECT_EQ(corps().develop[10].points, 5u); // kept for a new game
    EXPECT_EQ(corps().characters[42], t);
    doc().initCorps();
    EXPECT_EQ(doc().corps().getCorpsSlot(), 0);
    EXPECT_EQ(corps().funds, 0);
    EXPECT_EQ(corps().develop[10].points, 0u);
    EXPECT_EQ(corps().characters[42], t);
    // Zeroed first, so that 0xFFFF can only have been written by the character reset.
    corps().selections = {};
    doc().resetCorpsCharacters();
    EXPECT_EQ(corps().selections[0], 0xFFFF);
    // An index beyond the last character is brought down to 799.
    EXPECT_EQ(doc().corps().getCharacterClamped(5000).number, corps().characters[799].number);
    // The templates belong to the shared tables, which SetUp does not reset, so the test puts back
    // an empty one itself.
    doc().tables().setCharacterTemplate(42, CharacterRecord());
}

} // namespace
