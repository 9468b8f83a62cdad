// The weather lookups and holder, the member flags and the item slots of
// hangar units and troops.
#include "model/corps_record.h"
#include "model/troop_record.h"
#include "model/weather_holder.h"

#include <gtest/gtest.h>

using namespace ov::model;

namespace {

TEST(Weather, EffectMasksAndRates)
{
    // Mask 31 sets all five low bits, so false here comes from the level itself and not from a
    // missing bit.
    for (int mask : {1, 4, 8, 16, 31}) {
        EXPECT_FALSE(IsFeatureOnForLevel(mask, 0));
        EXPECT_FALSE(IsFeatureOnForLevel(mask, -1));
        EXPECT_FALSE(IsFeatureOnForLevel(mask, 9)); // unknown weather counts as clear
    }
    EXPECT_FALSE(IsFeatureOnForLevel(4, 2));
    // The level is no plain shift into the mask: 4 matches bit 2 and 6 matches bit 4, yet 5 does
    // not match bit 3.
    EXPECT_TRUE(IsFeatureOnForLevel(4, 4));
    EXPECT_TRUE(IsFeatureOnForLevel(16, 6));
    EXPECT_FALSE(IsFeatureOnForLevel(8, 5));
    EXPECT_EQ(70, GetWeatherRatePercent(6));
    EXPECT_EQ(100, GetWeatherRatePercent(-1));
    EXPECT_EQ(90, GetWeatherRatePercent(2));
    EXPECT_EQ(100, GetWeatherRatePercent(77));
}

TEST(Weather, HolderForwardsToItsModel)
{
    WeatherHolder h;
    EXPECT_EQ(-1, h.GetCurrent());
    EXPECT_EQ(-1, h.GetNext());
    EXPECT_TRUE(h.LoadTable(0, nullptr, 3, 5));
    EXPECT_EQ(3, h.GetCurrent());
    EXPECT_EQ(5, h.GetNext());
    h.ApplyNext();
    EXPECT_EQ(5, h.GetCurrent());
    // Next reads 0 after this, not the -1 of a holder with nothing loaded.
    h.ClearNext(0);
    EXPECT_EQ(0, h.GetNext());
    h.SetFlag(1, 12);
    EXPECT_EQ(12, h.GetFlag(1));
    h.Release();
    EXPECT_EQ(-1, h.GetCurrent());
    // Release is final: a released holder refuses another load, so this check has to come last.
    EXPECT_FALSE(h.LoadTable(0, nullptr, 1, 1));
}

TEST(CorpsMembers, FlagsAndLayerSkills)
{
    CharacterRecord c;
    c.number = 500;
    EXPECT_TRUE(c.HasIdFrom500());
    c.number = 499;
    EXPECT_FALSE(c.HasIdFrom500());
    EXPECT_FALSE(c.HasName());
    c.flags = CHARACTER_FALLEN;
    EXPECT_TRUE(c.IsFallen());
    c.SetAboard();
    c.SetSortied();
    // Both setters add their bits to the fallen flag already there: 0x01, 0x04 and 0x10 together.
    EXPECT_EQ(0x15, c.flags);
    // Layers 0 and 1 share bit 0; ground is bit 2; sea surface bit 4.
    c.layerMask = 0x01 | 0x04 | 0x10;
    // Layer numbers are not bit numbers: 3 passes with bit 3 clear, and 2 fails below with bit 2
    // set.
    for (int layer : {0, 1, 3, 4})
        EXPECT_TRUE(c.CanUseLayer(layer)) << layer;
    for (int layer : {2, 5, 6, -1, 8})
        EXPECT_FALSE(c.CanUseLayer(layer)) << layer;
    c.SetLastSortieTurn(-7);
    EXPECT_EQ(-7, c.GetLastSortieTurn());
}

TEST(CorpsMembers, ItemSlots)
{
    CorpsUnitRecord u;
    // Slot -1 means the first free one, so the calls fill 0 to 7 in order and slot 7 gets 10 + 7.
    for (int i = 0; i < 8; ++i)
        u.SetItem(-1, 10 + i);
    EXPECT_EQ(17, u.GetItem(7));
    auto before = u.equipment;
    u.SetItem(-1, 99); // all taken: nothing
    u.SetItem(8, 99);  // no such slot: nothing
    EXPECT_EQ(before, u.equipment);
    u.ClearItem(3);
    EXPECT_FALSE(u.HasItem(3));
    // Slot 3 is the only gap, so the search must land there.
    u.SetItem(-1, 42);
    EXPECT_EQ(42, u.GetItem(3));
    EXPECT_EQ(0, u.GetItem(9));

    TroopRecord t;
    EXPECT_FALSE(t.HasAnyItem());
    t.SetItem(2, 5);
    EXPECT_TRUE(t.HasAnyItem());
    // Two different bytes, so that a swap of the separately stored halves would show.
    t.SetPresenceCount(0x0102);
    uint8_t bytes[kTroopRecordSize] = {};
    WriteTroopRecord(t, bytes);
    EXPECT_EQ(0x02, bytes[4]);  // low byte
    EXPECT_EQ(0x01, bytes[98]); // high byte
    t.ClearPresence();
    EXPECT_EQ(0, t.presence);
}

} // namespace
