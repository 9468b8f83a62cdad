// Stored record layouts: every record type round-trips through its writer and
// reader, named fields land at their offsets, pointer fields are written 0.
#include "engine/core/byte_io.h"
#include "model/base_record.h"
#include "model/corps_record.h"
#include "model/hex_record.h"
#include "model/land_table.h"
#include "harness/model/model_util.h"
#include "model/side_record.h"
#include "model/troop_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace ov;
using namespace ov::model;

namespace {

// Fills every byte with a pattern, reads it, writes it back: equal bytes prove
// that the listing covers the layout (except padding and pointer fields).
template <class R, class Read, class Write>
void ExpectBytesRoundTrip(size_t size, Read read, Write write, std::vector<size_t> zeroed)
{
    std::vector<uint8_t> in(size), out(size, 0xEE);
    // The pattern wraps at 256 and steps by 7: byte 0 is 3, byte 36 is 255, byte 37 is 6.
    // Neighbouring bytes always differ, so fields that are swapped or read one byte off break the
    // comparison.
    for (size_t i = 0; i < size; ++i)
        in[i] = uint8_t(i * 7 + 3);
    // The writer emits 0 at these positions, so the input must hold 0 there too or the final
    // comparison would fail. Each index has to be below size, since operator[] does not check it.
    for (size_t z : zeroed)
        in[z] = 0;
    auto rec = std::make_unique<R>();
    read(in.data(), *rec);
    write(*rec, out.data());
    EXPECT_EQ(in, out);
}

TEST(Records, TroopLayout)
{
    // Padding (51, 109, 123, 155), pointers (0-3, 188-191) and the last byte of the name come back 0.
    std::vector<size_t> zeroed = {0, 1, 2, 3, 39, 51, 109, 123, 155, 188, 189, 190, 191};
    ExpectBytesRoundTrip<TroopRecord>(kTroopRecordSize, ReadTroopRecord, WriteTroopRecord, zeroed);

    TroopRecord t;
    // The two bytes of presence are stored apart: the low byte 0x01 at offset 4 and the high byte
    // 0x02 at 98. Two different bytes make an exchanged order visible.
    t.presence = 0x0201;
    t.weaponNo = 3801;
    t.flags = 0xC001;
    t.cargo[7] = 0x8005;
    t.experience = 40500;
    t.equipment[7] = 0xBEEF;
    // A non-null value is needed so that the zero words checked below come from the writer and not
    // from an empty field.
    t.weapon = reinterpret_cast<WeaponInfoAddSkill_t*>(0x1234);
    t.displayName = "x";
    uint8_t b[kTroopRecordSize];
    WriteTroopRecord(t, b);
    EXPECT_EQ(b[4], 0x01);
    EXPECT_EQ(b[98], 0x02);
    EXPECT_EQ(LoadU16(b + 40), 3801);
    EXPECT_EQ(LoadU16(b + 54), 0xC001);
    EXPECT_EQ(LoadU16(b + 74), 0x8005);
    EXPECT_EQ(LoadU32(b + 184), 40500u);
    EXPECT_EQ(LoadU16(b + 206), 0xBEEF);
    EXPECT_EQ(LoadU32(b + 0), 0u);
    EXPECT_EQ(LoadU32(b + 188), 0u);
    TroopRecord back;
    ReadTroopRecord(b, back);
    EXPECT_EQ(back.weapon, nullptr);
    EXPECT_EQ(back.presence, 0x0201);
}

TEST(Records, SideBaseHexAndListRecords)
{
    ExpectBytesRoundTrip<SideRecord>(kSideRecordSize, ReadSideRecord, WriteSideRecord, {41});
    ExpectBytesRoundTrip<BaseRecord>(kBaseRecordSize, ReadBaseRecord, WriteBaseRecord, {});
    ExpectBytesRoundTrip<HexRecord>(kHexRecordSize, ReadHexRecord, WriteHexRecord, {});
    ExpectBytesRoundTrip<SideLogEntry>(kSideLogEntrySize, ReadSideLogEntry, WriteSideLogEntry, {2, 3, 4, 5});
    ExpectBytesRoundTrip<PillboxRecord>(PillboxRecord::kSize, ReadPillboxRecord, WritePillboxRecord,
                                        {10, 11});
    ExpectBytesRoundTrip<MakeshiftBridgeRecord>(MakeshiftBridgeRecord::kSize, ReadBridgeRecord,
                                                WriteBridgeRecord, {13, 14, 15});
    ExpectBytesRoundTrip<SituationRecord>(SituationRecord::kSize, ReadSituationRecord, WriteSituationRecord,
                                          {});

    SideRecord s;
    s.funds = -5;
    s.spentTotal = 0x0102030405060708ll;
    s.maxFunds = 99;
    s.productionShares = {1, 30, 50, 20};
    uint8_t b[kSideRecordSize];
    WriteSideRecord(s, b);
    EXPECT_EQ(int32_t(LoadU32(b + 52)), -5);
    EXPECT_EQ(LoadU32(b + 144), 0x05060708u);
    EXPECT_EQ(LoadU32(b + 148), 0x01020304u);
    EXPECT_EQ(LoadU32(b + 168), 99u);
    EXPECT_EQ(b[173], 30);

    // Setters of the map set-up: out-of-range arguments change nothing or clear.
    s.treatyMask = 0;
    // Side 3 is bit 1 << 3, or 0x08. Sides 8 and -1 lie outside the eight sides and must leave the
    // mask alone.
    s.SetTreatyBit(3, true);
    s.SetTreatyBit(8, true);
    s.SetTreatyBit(-1, true);
    EXPECT_EQ(s.treatyMask, 0x08u);
    s.SetTreatyBit(3, false);
    EXPECT_EQ(s.treatyMask, 0u);
    HexRecord h;
    // The marker holds the picture number plus one, leaving 0 for no bridge. The same hex serves
    // all four cases, so 9 right after 8 shows that a number out of range wipes the marker stored
    // before it.
    for (auto [v, stored] : {std::pair{0, 1}, {8, 9}, {9, 0}, {-1, 0}}) {
        h.SetBridgePicture(v);
        EXPECT_EQ(h.bridgeMarker, stored) << v;
    }
    h.SetBridgePicture(4);
    h.ClearBridgePicture();
    EXPECT_EQ(h.bridgeMarker, 0);
}

TEST(Records, CorpsLayout)
{
    // The stored corps record is over 668,000 bytes, so the objects and buffers go on the heap; as
    // locals they could exhaust the stack.
    auto corps = std::make_unique<MyCorpsInfo_t>();
    corps->funds = 1234;
    // High indexes test the base offset and the stride together. Characters start at 93052 with
    // 636 bytes each, so 800 of them end at 601852, just where the weapon stock begins.
    corps->units[299].key = 777;
    corps->units[299].hangarSlot1 = 3;
    corps->characters[799].number = 799;
    corps->characters[799].unused635 = 9;
    corps->weaponStock[254] = 65535;
    corps->ownedWeapons.AddWeapon(19999);
    corps->ownedWeapons.categoryCount = {1, 2, 3};
    corps->develop[5999] = {10, 20, 30};
    corps->value668724 = 0x7F000000;
    std::vector<uint8_t> b(kCorpsRecordSize);
    WriteCorpsRecord(*corps, b.data());
    EXPECT_EQ(LoadU32(&b[0]), 0u); // the table reference
    EXPECT_EQ(LoadU32(&b[45]), 1234u);
    EXPECT_EQ(LoadU32(&b[49 + 299 * 310]), 777u);
    EXPECT_EQ(LoadU16(&b[49 + 299 * 310 + 308]), 3);
    EXPECT_EQ(LoadU16(&b[93052 + 799 * 636]), 799);
    EXPECT_EQ(b[93052 + 799 * 636 + 635], 9);
    EXPECT_EQ(LoadU16(&b[601852 + 254 * 2]), 65535);
    // Weapon 19999 is bit 7 of byte 2499 in the owned bits, so the byte must read 128. Comparing
    // the whole byte also shows that its other bits stay clear.
    EXPECT_EQ(b[602362 + 2534 + 19999 / 8], 1u << (19999 % 8));
    EXPECT_EQ(b[602362 + 6236], 3);
    EXPECT_EQ(LoadU16(&b[608678 + 5999 * 10 + 8]), 30);
    EXPECT_EQ(LoadU32(&b[668724]), 0x7F000000u);
    auto back = std::make_unique<MyCorpsInfo_t>();
    ReadCorpsRecord(b.data(), *back);
    std::vector<uint8_t> again(kCorpsRecordSize);
    WriteCorpsRecord(*back, again.data());
    EXPECT_EQ(b, again);

    ExpectBytesRoundTrip<CharacterRecord>(kCharacterRecordSize, ReadCharacterRecord, WriteCharacterRecord,
                                          {65, 129});
    ExpectBytesRoundTrip<CorpsUnitRecord>(kCorpsUnitRecordSize, ReadCorpsUnitRecord, WriteCorpsUnitRecord,
                                          {135, 263});
}

TEST(Corps, FundsStockAndOwnedWeapons)
{
    auto c = std::make_unique<MyCorpsInfo_t>();
    c->funds = 99999990;
    c->AddFunds(50);
    EXPECT_EQ(c->funds, kCorpsMaxFunds);
    EXPECT_FALSE(c->SetFunds(999999));
    EXPECT_TRUE(c->SetFunds(1000000));
    c->SetWeaponStock(3, 300);
    EXPECT_EQ(c->GetWeaponStock(3), 255);
    // Written straight to the array, since SetWeaponStock would cut it to 255. Adding one must
    // neither wrap the 16-bit count to 0 nor pull it down to 255.
    c->weaponStock[4] = 65535;
    c->AddWeaponStock(4);
    EXPECT_EQ(c->GetWeaponStock(4), 65535);
    EXPECT_FALSE(c->TakeWeaponStock(5));

    c->GrowCategory(1);
    c->GrowCategory(1);
    c->GrowCategory(1);
    c->AddOwnedWeapon(10, 1);
    c->AddOwnedWeapon(11, 1);
    c->AddOwnedWeapon(12, 1);
    c->AddOwnedWeapon(13, 1); // no free entry: owned but not offered
    EXPECT_TRUE(c->ownedWeapons.HasWeapon(13));
    EXPECT_FALSE(c->ownedWeapons.IsOffered(13));
    // Removal closes the gap: 10, 11, 12 becomes 11, 12, 0, so the free entry is at the end.
    c->RemoveOwnedWeapon(10, 1);
    EXPECT_EQ(c->ownedWeapons.categoryList[1][0], 11);
    EXPECT_EQ(c->ownedWeapons.categoryList[1][1], 12);
    EXPECT_EQ(c->ownedWeapons.categoryList[1][2], 0);
    EXPECT_FALSE(c->ownedWeapons.IsOffered(10));
    EXPECT_FALSE(c->ownedWeapons.IsOffered(20000)); // outside the bit tables

    // Called with 5 while keys 5 and 6 are taken, NewUnitKey must give 7, a key no unit holds.
    c->units[0].key = 5;
    c->units[1].key = 6;
    EXPECT_EQ(c->NewUnitKey(5), 7u);
}

TEST(Troop, StatesLevelsAndCargo)
{
    TroopRecord t;
    t.presence = 2;
    t.members[0] = 10;
    t.characterNo1 = 1;
    EXPECT_TRUE(t.IsValid());
    EXPECT_FALSE(t.IsActive());
    t.flags = 0x4000;
    EXPECT_FALSE(t.IsStandingOnMap());

    struct Case
    {
        int experience, level, next, start;
    };
    // Level n starts at 500 * n * n: 500, 2000, 4500, and 40500 for level 9. Level 9 is the last,
    // and there the start stays at 32000, so next minus start is 8500 and not zero.
    const Case cases[] = {{0, 0, 500, 0},          {499, 0, 500, 0},         {500, 1, 2000, 500},
                          {2000, 2, 4500, 2000},   {32000, 8, 40500, 32000}, {40499, 8, 40500, 32000},
                          {40500, 9, 40500, 32000}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExperienceLevel(c.experience), c.level) << c.experience;
        EXPECT_EQ(ExperienceNextThreshold(c.experience), c.next) << c.experience;
        EXPECT_EQ(ExperienceLevelStart(c.experience), c.start) << c.experience;
    }
    t.experience = 40499;
    EXPECT_TRUE(t.SetExperience(40499 + 10));
    EXPECT_EQ(t.experience, 40500u);
    EXPECT_FLOAT_EQ(t.GetLevelProgress(), 1.0f);

    t.SetCargoEntrySide8(2, 4);
    // Starting at 3 proves that GetCargoEntry sets side. Index 4 comes back as 5, one higher than
    // the value passed in.
    int side = 3;
    EXPECT_EQ(t.GetCargoEntry(2, side), 5);
    EXPECT_EQ(side, 8);
    EXPECT_TRUE(t.HasCargoOfSide8());
}

TEST(Base, SlotsAndPictures)
{
    LandRecord land{};
    land.landValue4 = 2;
    BaseRecord b;
    EXPECT_TRUE(b.AddOccupant(land, 0, 1));
    EXPECT_TRUE(b.AddOccupant(land, 0, 2));
    EXPECT_FALSE(b.AddOccupant(land, 0, 3)); // slots 3-6 stay unused
    b.RemoveOccupant(4, 4);
    EXPECT_EQ(b.CountOccupants(), 2);
    struct Case
    {
        int in, out;
    };
    // The mapping is no fixed offset: 738 to 746 is a step of 8, while 4754 to 4765 is one of 11.
    // 737 gives 0, and 4000 and 0 pass through unchanged.
    for (Case c : {Case{737, 0}, Case{738, 4754}, Case{746, 4765}, Case{4000, 4000}, Case{0, 0}}) {
        b.pictureNumber = uint16_t(c.in);
        EXPECT_EQ(b.GetPictureNumber(), c.out) << c.in;
    }
}

} // namespace

namespace {

TEST(Corps, HangarUnitBecomesATroop)
{
    CorpsUnitRecord u;
    u.key = 42;
    u.nameKind = 1;
    // MakeTroop must cut the name and end it with a zero byte, as strlen below would otherwise run
    // on: 33 of the 40 characters remain.
    std::memset(u.ownName.data(), 'N', 40); // longer than a troop name holds
    u.weaponNo = 3801;
    u.members = {10, 10, 9};
    u.characterIndex1 = 6;
    u.experience = 50000;
    CharacterRecord c;
    c.conditionValue = 77;
    TroopRecord t;
    u.MakeTroop(t, &c);
    EXPECT_EQ(t.presence, 1);
    EXPECT_EQ(std::strlen(t.name.data()), 33u);
    EXPECT_EQ(t.GetCharacterIndex(), 5);
    EXPECT_EQ(t.condition, 77);
    EXPECT_EQ(t.experience, 40500u);
    EXPECT_EQ(t.hangarKey, 42u);
    EXPECT_EQ(t.CountMembers(), 3);
}

TEST(Util, CursorsAndTexts)
{
    uint8_t block[4] = {};
    // WriteCursor returns the length asked for even when it copies nothing, so adding up the
    // results gives the size needed. The first write leaves 1 byte of 4, too few for the next 3.
    ByteCursor c{block, sizeof block};
    const uint8_t src[3] = {1, 2, 3};
    EXPECT_EQ(WriteCursor(c, src, 3), 3u);
    EXPECT_EQ(block[2], 3);
    EXPECT_EQ(WriteCursor(c, src, 3), 3u); // does not fit: nothing written, cursor dropped
    EXPECT_EQ(c.p, nullptr);
    ByteCursor none;
    EXPECT_EQ(WriteCursor(none, src, 3), 3u);
    // In Shift-JIS 0x81 0x40 is the wide blank, so both bytes go together; looking at the last
    // byte alone would split pairs such as 0x83 0x40.
    EXPECT_EQ(TrimTrailingBlanks("ab \x81\x40 "), "ab");
    EXPECT_EQ(TrimTrailingBlanks("\x83\x40"), "\x83\x40"); // a trail byte 0x40 is not a blank
    char buf[256];
    FormatText256(buf, 3, "%d", 123456);
    EXPECT_STREQ(buf, "123");
}

} // namespace
