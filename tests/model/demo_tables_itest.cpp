// The demo tables hold what the computer player's behaviours need to be seen
// on the demo maps: each weapon and land is read back from the built tables.
#include "map_fixtures.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/land_table.h"
#include "model/map_loader.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"
#include "model/weapon_info.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ov::model;
using namespace ov::model::test;

namespace {

struct DemoTables : ::testing::Test
{
    static void SetUpTestSuite() { doc_ = DemoDocument().release(); }
    static void TearDownTestSuite()
    {
        delete doc_;
        doc_ = nullptr;
    }
    const WeaponInfo_t& W(int number) const
    {
        EXPECT_TRUE(doc_->tables().isWeaponKnown(number)) << number;
        return doc_->tables().getWeaponInfo(number);
    }
    const LandRecord& L(int number) const { return doc_->tables().getLandInfo(number); }
    int Alternate(int number) const { return W(number).upgradeTarget - 1; }
    // The first used slot whose armament is of `kind`, or -1.
    int SlotOfKind(int number, int kind) const
    {
        for (int s = 0; s < kWeaponSlots; ++s)
            if (W(number).IsSlotUsed(s) && W(number).GetSlotArmsKind(*doc_, s) == kind)
                return s;
        return -1;
    }
    inline static KVORDocument* doc_ = nullptr;
};

TEST_F(DemoTables, UnitTypesAndAlternates)
{
    for (int n : {3801, 3873})
        EXPECT_TRUE(W(n).flags & 0x80) << n << " may occupy";
    // The radar vehicle and its raised form are each other's alternate; the
    // raised one sees farther into high air and hardly moves.
    EXPECT_EQ(W(3950).unitType, 30);
    EXPECT_EQ(W(3951).unitType, 30);
    EXPECT_EQ(Alternate(3950), 3951);
    EXPECT_EQ(Alternate(3951), 3950);
    EXPECT_GT(W(3951).sightRange[1], W(3950).sightRange[1]);
    EXPECT_LT(W(3951).sets[0].moveRange, W(3950).sets[0].moveRange);
    // The ballistic missile vehicle travels; its launch form is slower.
    EXPECT_EQ(W(3943).unitType, 24);
    EXPECT_EQ(W(3944).unitType, 24);
    EXPECT_EQ(Alternate(3943), 3944);
    EXPECT_EQ(Alternate(3944), 3943);
    EXPECT_TRUE(W(3944).IsUpgradeFaster(*doc_));
    EXPECT_TRUE(W(3943).IsUpgradeNotFaster(*doc_));
    // One weapon of every unit type the think table lists for the land, air
    // and scouting rows.
    std::vector<int> types;
    for (int i = 0; i < doc_->tables().getWeaponCount(); ++i)
        types.push_back(doc_->tables().getWeaponAt(i).unitType);
    for (int t : {6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << "unit type " << t;
}

TEST_F(DemoTables, AbilitiesAndArmaments)
{
    // The APC and the IFV carry infantry on the ground (think filter 56).
    for (int n : {3840, 3927}) {
        EXPECT_EQ(W(n).GetMoveClass(), 3) << n;
        bool infantry = false;
        for (int c = 0; c < kCargoCompartments; ++c)
            infantry |= (W(n).cargoMask[c] & 4) != 0 && W(n).cargoCapacity[c] > 0;
        EXPECT_TRUE(infantry) << n;
    }
    // Engineers: engineering work, land mines cleared, more than 2 supplies.
    EXPECT_EQ(W(3900).flags & 0x1101, 0x1101);
    int work = SlotOfKind(3900, 11);
    ASSERT_GE(work, 0);
    EXPECT_GT(W(3900).sets[0].ammo[work], 2);
    // The guns carry an area armament (0x4) that fires indirectly (0x80), as
    // their main shells do.
    for (int n : {3877, 3882}) {
        bool area = false;
        for (int s = 0; s < kWeaponSlots; ++s)
            area |= W(n).IsSlotUsed(s) && W(n).GetSlotArmsFlags(*doc_, s) == 0x84 && W(n).sets[0].ammo[s] > 0;
        EXPECT_TRUE(area) << n;
    }
    // A bomb of at most 10 a unit in an attacker's first slot.
    EXPECT_EQ(W(2017).GetSlotArmsKind(*doc_, 0), 8);
    EXPECT_LE(W(2017).GetSlotArmsValue5(*doc_, 0), 10);
    // Jamming: an electronic-warfare aircraft with a kind-10 slot that reaches.
    EXPECT_EQ(W(2016).unitType, 6);
    int jam = SlotOfKind(2016, 10);
    ASSERT_GE(jam, 0);
    EXPECT_GT(W(2016).GetSlotArmsValue1(*doc_, jam), 0);
    EXPECT_GT(W(2016).sets[0].ammo[jam], 0);
    // Airborne infantry occupies and drops; the landing ship keeps its mark.
    EXPECT_EQ(W(3960).flags & 0x480, 0x480);
    EXPECT_TRUE(W(4004).flags & 0x4000);
}

TEST_F(DemoTables, Lands)
{
    EXPECT_EQ(L(14).kind, 1);
    EXPECT_TRUE(L(14).flags & 0x20) << "a river that can be bridged";
    EXPECT_EQ(L(53).kind, 10);
    EXPECT_EQ(L(49).kind, 20);
    EXPECT_EQ(L(48).kind, 7);
    EXPECT_TRUE(L(63).flags & 0x10) << "drops allowed";
    EXPECT_TRUE(DocumentTables::landHasFlagB(63)) << "counted as land by the computer player";
    // Factory, oil field and airport are bases; the airfields refuel and
    // re-arm the air layers.
    EXPECT_EQ(L(35).kind, 18);
    EXPECT_EQ(L(37).kind, 21);
    for (int n : {39, 40}) {
        EXPECT_EQ(L(n).kind, 16);
        EXPECT_EQ(L(n).layerMask[0] & 0x7, 0x7) << n;
        EXPECT_EQ(L(n).layerMask[1] & 0x7, 0x7) << n;
    }
    // Ports and shallows give the island access bits.
    EXPECT_EQ(L(41).kind, 17);
    EXPECT_EQ(L(5).kind, 5);
}

} // namespace

namespace {

// The demo maps of the computer player's land and island wars load with what
// their headers promise.
struct DemoMaps : ::testing::Test
{
    void Load(const char* name)
    {
        doc = DemoDocument();
        ASSERT_TRUE(loader.LoadMap(*doc, name)) << loader.lastError();
    }
    // Troops of the side with the weapon, by index.
    std::vector<int> Find(int side, int weapon) const
    {
        std::vector<int> out;
        for (int i = 0; i < doc->sides().getTroopCount(side); ++i)
            if (doc->sides().getTroop(side, i).IsValid() && doc->sides().getTroop(side, i).weaponNo == weapon)
                out.push_back(i);
        return out;
    }
    std::unique_ptr<KVORDocument> doc;
    MapDataLoader loader;
};

TEST_F(DemoMaps, BothPlayUnderRuleClassZero)
{
    for (const char* name : {"MAP4.JQM", "MAP5.JQM"}) {
        Load(name);
        for (int o : {1, 17, 21, 28, 29, 31, 35, 36, 41, 47})
            EXPECT_NE(doc->turn().getRuleOption(o), 0) << name << " option " << o;
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(doc->sides().isSideInPlay(s)) << name;
    }
}

TEST_F(DemoMaps, Map4CarriesStationsAndScouts)
{
    Load("MAP4.JQM");
    for (int s = 0; s < 3; ++s) {
        auto heli = Find(s, 2006), ship = Find(s, 4002), carrier = Find(s, 4006);
        ASSERT_EQ(heli.size(), 1u);
        ASSERT_EQ(ship.size(), 1u);
        ASSERT_EQ(carrier.size(), 1u);
        EXPECT_TRUE(doc->sides().getTroop(s, heli[0]).IsInBase());
        EXPECT_TRUE(doc->sides().getTroop(s, heli[0]).HasFlagBit2()) << "loaded";
        EXPECT_TRUE(doc->sides().getTroop(s, ship[0]).IsInBase());
        EXPECT_TRUE(doc->sides().getTroop(s, carrier[0]).HasFlagBit2());
        for (int w : {3950, 3921, 2011, 2013, 3888, 4005, 2008, 4001})
            EXPECT_FALSE(Find(s, w).empty()) << "side " << s << " weapon " << w;
    }
    int bases[64] = {};
    for (int n = 0; n < doc->bases().getBaseCount(); ++n)
        if (doc->bases().getBase(n).owner1 == 0)
            ++bases[doc->tables().getLandInfo(doc->bases().getBase(n).land).kind];
    EXPECT_GT(bases[14], 0) << "unowned cities";
    EXPECT_GT(bases[18], 0) << "unowned factories";
    EXPECT_GT(bases[21], 0) << "unowned oil fields";
    EXPECT_GT(bases[16], 0) << "unowned airports";
}

TEST_F(DemoMaps, Map5HoldsTheIslandWar)
{
    Load("MAP5.JQM");
    // Side 1 tanks on the two makeshift bridges across the north island's
    // deep river, which only a bridge crosses.
    ASSERT_EQ(doc->map().bridges().size(), 2u);
    for (int row : {6, 9}) {
        EXPECT_EQ(doc->map().getHex(23, row).land, 53);
        TroopRef ref;
        ASSERT_TRUE(doc->getHexTroop(23, row, 3, ref));
        EXPECT_EQ(ref.side, 1);
        EXPECT_EQ(doc->sides().getTroop(1, ref.index).weaponNo, 3854);
    }
    EXPECT_EQ(doc->map().getHex(23, 5).land, 15);
    // A mine field side 0 knows, a pillbox, a destroyed town.
    EXPECT_EQ(doc->map().getHex(11, 20).mineMark, 1);
    EXPECT_TRUE(doc->map().getHex(11, 20).sideMarkMask & 1);
    EXPECT_EQ(doc->map().pillboxes().size(), 1u);
    int town = doc->map().getHexBaseNo(40, 24);
    ASSERT_GT(town, 0);
    EXPECT_EQ(doc->bases().getBase(town - 1).destroyed, 1);
    for (int s = 0; s < 3; ++s) {
        for (int w : {4004, 4002, 2007})
            for (int i : Find(s, w))
                EXPECT_TRUE(doc->sides().getTroop(s, i).HasFlagBit2()) << "side " << s << " weapon " << w;
        // Two carriers a side: one with its aircraft aboard, one without.
        int loaded = 0, empty = 0;
        for (int i : Find(s, 4006))
            (doc->sides().getTroop(s, i).HasFlagBit2() ? loaded : empty) += 1;
        EXPECT_EQ(loaded, 1) << "side " << s;
        EXPECT_EQ(empty, 1) << "side " << s;
        for (int w : {3900, 2016, 2017, 3960, 3943, 3877, 3882, 3888, 4001})
            EXPECT_FALSE(Find(s, w).empty()) << "side " << s << " weapon " << w;
    }
}

TEST_F(DemoMaps, Map5TroopsStartOnAutomaticOrders)
{
    Load("MAP5.JQM");
    for (int s = 0; s < 3; ++s) {
        int columns = 0, followers = 0;
        for (int i = 0; i < doc->sides().getTroopCount(s); ++i) {
            const TroopRecord& t = doc->sides().getTroop(s, i);
            if (!t.HasAutoOrder())
                continue;
            if (!t.autoFollow && t.autoViaCount >= 2)
                ++columns;
            if (t.autoFollow && t.autoTargetA == s) {
                ASSERT_LT(t.autoTargetB, doc->sides().getTroopCount(s));
                EXPECT_EQ(doc->sides().getTroop(s, t.autoTargetB).weaponNo, 3854) << "side " << s;
                ++followers;
            }
        }
        EXPECT_GE(columns, 2) << "side " << s;
        EXPECT_GE(followers, 1) << "side " << s;
    }
}

} // namespace
