// Presence and threat checks, and the capital distance tables.
#include "rules/map/capital_maps.h"
#include "rules/map/hex_marks.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace ov::rules;
using namespace ov::model;

namespace {

// Checks the hex walks that look for enemies, interceptors, targets, bases and weapon types around
// a centre, then the slot queries and capital route tables. A test places troops with Put, builds
// a checker, sets its modes and only then calls run; the answer is read from found() or from the
// position list. Troops point at their weapon record, so several tests change that record after
// Put and expect the next walk to see it. Where two settings are compared, each gets its own
// checker, so no result carries over from an earlier run.
class ThreatChecks : public ov::rules::test::RulesWorld
{
};

TEST_F(ThreatChecks, EnemyCountsTreatyPartnersUnlessToldNot)
{
    Put(1, 0, 4, 2);
    // Masks hold one bit per side: bit 1 gives side 0 a treaty with side 1. The default check
    // still reports that troop, and setNonFriendlyCounts(false) drops it.
    doc().sides().getSide(0).treatyMask = 1 << 1;
    KVORHexRangeCheckEnemy byDefault(doc(), 0);
    byDefault.run(4, 4, 3);
    EXPECT_TRUE(byDefault.found());
    KVORHexRangeCheckEnemy strict(doc(), 0);
    strict.setNonFriendlyCounts(false);
    strict.run(4, 4, 3);
    EXPECT_FALSE(strict.found());
    KVORHexRangeCheckEnemy otherLayer(doc(), 0);
    // The mask holds layer 4 alone and the gun is on another layer, so the same troop in the same
    // range goes unreported.
    otherLayer.setLayerMask(1 << 4);
    otherLayer.run(4, 4, 3);
    EXPECT_FALSE(otherLayer.found());
}

TEST_F(ThreatChecks, EnemyCollectModeListsEveryTroopOfEveryHex)
{
    doc().turn().setRuleOption(ov::model::kOption28Stacking, 1);
    WeaponInfoAddSkill_t ship = gun;
    ship.layer = 4;
    Put(1, 0, 4, 3);
    Put(1, 1, 4, 3, &ship); // two troops on one hex
    Put(2, 0, 6, 4);
    KVORHexRangeCheckEnemy all(doc(), 0);
    // With collect set the walk does not end at the first hit but lists each troop. Rings go
    // outwards, so the two troops on (4, 3) in ring 1 come before the one on (6, 4).
    all.setCollect(true);
    all.run(4, 4, 3);
    EXPECT_EQ(all.getPositionList().Count(), 3);
    EXPECT_EQ(all.getPositionList().At(0).key, PackTroop(1, 0));
    EXPECT_EQ(all.getPositionList().At(1).key, PackTroop(1, 1));
    KVORHexRangeCheckEnemy first(doc(), 0);
    first.run(4, 4, 3);
    EXPECT_TRUE(first.found());
    // Without collect the hit shows in found() alone; the list stays empty.
    EXPECT_EQ(first.getPositionList().Count(), 0);
}

TEST_F(ThreatChecks, EnemyScoutNeedsSightForTheDistance)
{
    Put(0, 0, 4, 2); // two hexes from (4, 4)
    for (int sight : {1, 2}) {
        // Troop 0 points at gun, so a new sight applies without another Put. At distance 2, sight
        // 1 misses and sight 2 finds.
        for (int l = 0; l < 6; ++l)
            gun.sightRange[l] = uint8_t(sight);
        KVORHexRangeCheckEnemyScout scout(doc(), 0, 1, 3);
        scout.run(4, 4, 3);
        EXPECT_EQ(scout.found(), sight >= 2) << "sight " << sight;
    }
    for (int l = 0; l < 6; ++l)
        gun.sightRange[l] = 0; // sight 0 still counts as 1: ring 0 is always seen
    Put(0, 1, 4, 4);
    KVORHexRangeCheckEnemyScout onHex(doc(), 0, 1, 3);
    // Radius 0 visits the centre alone, so the first troop on (4, 2) cannot cause this hit.
    onHex.run(4, 4, 0);
    EXPECT_TRUE(onHex.found());
}

TEST_F(ThreatChecks, InterceptorsNearestFirstAndAdjacentOnlyWithCloseFire)
{
    WeaponInfoAddSkill_t far = gun;
    far.entries[0].flags = 0; // no close-range fire
    Put(1, 0, 5, 2);          // two hexes from (4, 4)... see the distances below
    Put(1, 1, 4, 3, &far);    // adjacent, cannot fire at adjacent hexes
    Put(1, 2, 5, 4);          // adjacent, can
    KVORHexRangeInterceptEnemy list(doc(), 0, 3, 3);
    list.run(4, 4, 3);
    const HexPositionList& l = list.getPositionList();
    // Three enemies lie within the radius, but the adjacent one without close fire is left out.
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.At(0).key, PackTroop(1, 2));
    EXPECT_EQ(l.At(0).value, 1);
    EXPECT_EQ(l.At(1).key, PackTroop(1, 0));
    // The value is the distance from the centre and sorts the list, so troop 2 at distance 1 leads
    // although troop 0 was placed first.
    EXPECT_EQ(l.At(1).value, HexDistance({4, 4}, {5, 2}));
    // A troop recorded as an interceptor is left out of later lists, so only troop 0 remains.
    recordInterceptor(doc(), 1, 2);
    KVORHexRangeInterceptEnemy again(doc(), 0, 3, 3);
    again.run(4, 4, 3);
    EXPECT_EQ(again.getPositionList().Count(), 1);
}

// The walk over the troops' hexes alone hands procHex the same troop hexes,
// with the same ring, side and step, as the full walk, and so lists the same
// interceptors in the same order (ties by distance keep the order of entry):
// random troops of four sides, stacked hexes, a destroyed troop whose slot
// is still on its hex, centres in the middle, on the rim, at the corners and
// off the map, on a map longer than the radius of 99.
TEST_F(ThreatChecks, WalkOverTroopsMatchesTheFullWalk)
{
    struct Visit
    {
        int col, row, ring, side, step;
        // The defaulted comparison covers all five fields, so a hex reached by another side or
        // step counts as a difference even when the hexes agree.
        bool operator==(const Visit&) const = default;
    };
    class TroopHexes : public KVORHexRangeProc
    {
    public:
        using KVORHexRangeProc::KVORHexRangeProc;
        std::vector<Visit> visits;
        size_t stopAt = 0; // stop at the nth troop hex (0: never)

    protected:
        void procHex(int col, int row) override
        {
            // The full walk also passes empty hexes, which the walk over troops may skip; dropping
            // them here makes the two logs comparable.
            if (HexTroops(doc_, col, row, nullptr) == 0)
                return;
            // The centre lies on no side of a ring, so side and step are logged as 0 there and
            // leftover values cannot make the logs differ.
            visits.push_back({col, row, ring_, ring_ ? walkSide_ : 0, ring_ ? walkStep_ : 0});
            // The size is at least 1 after the push, so a stopAt of 0 never matches.
            if (visits.size() == stopAt)
                stop();
        }
    };
    // Flattens a list into tuples, in list order, so that one comparison covers position, distance
    // and key, and also the order of ties.
    auto entries = [](const HexPositionList& l) {
        std::vector<std::tuple<int, int, int, int64_t>> v;
        for (int i = 0; i < l.Count(); ++i)
            v.emplace_back(l.At(i).col, l.At(i).row, l.At(i).value, l.At(i).key);
        return v;
    };
    doc().turn().setRuleOption(ov::model::kOption28Stacking, 1);
    // 120 exceeds the largest radius of 99, so range does not thin out the lists. This must
    // precede the copy into ship, which takes over the same reach.
    gun.entries[0].armsValue1 = 120; // fire range
    for (int l = 0; l < 6; ++l)
        gun.attackRange[l] = 120; // interception reach
    WeaponInfoAddSkill_t ship = gun;
    ship.layer = 4;
    // The fixed seed gives the same troops on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    size_t listed = 0;
    for (auto [w, h] : {std::pair{120, 40}, std::pair{17, 23}}) {
        Map(w, h);
        const int perSide = 60;
        for (int s = 0; s < 4; ++s) {
            // Each side gets 60 troops; indices divisible by 3 are ships, so 20 ships and 40 guns.
            doc().sides().setTroopArray(s, perSide);
            for (int i = 0; i < perSide; ++i)
                Put(s, i, int(rng() % unsigned(w)), int(rng() % unsigned(h)), i % 3 ? &gun : &ship);
        }
        Put(1, 0, 3, 3);
        Put(1, 1, 3, 3, &ship); // stacked
        Put(2, 2, 3, 4);
        doc().sides().getTroop(2, 2).weapon = nullptr; // destroyed, its slot still on the hex
        const std::vector<std::pair<int, int>> centres = {
            {w / 2, h / 2}, {3, 4},         {0, 0},         {w - 1, 0}, {0, h - 1},    {w - 1, h - 1},
            {w / 3, 0},     {0, h / 2 + 1}, {w - 1, h / 2}, {-2, 5},    {w + 1, h + 2}};
        for (auto [col, row] : centres)
            for (int radius : {0, 1, 5, 99}) {
                const std::string where = std::to_string(col) + "," + std::to_string(row) + " radius " +
                                          std::to_string(radius) + " map " + std::to_string(w);
                // The fast walk goes first: it meets the destroyed troop's slot unpurged.
                KVORHexRangeInterceptEnemy fast(doc(), 0, 3, 3), full(doc(), 0, 3, 3);
                fast.runOverTroops(col, row, radius);
                full.run(col, row, radius);
                ASSERT_EQ(entries(fast.getPositionList()), entries(full.getPositionList())) << where;
                listed += size_t(full.getPositionList().Count());
                // Each walk is compared both run to its end and stopped at the third troop hex,
                // with and without the two inner rings.
                for (size_t stopAt : {0, 3}) {
                    for (int minRing : {0, 2}) {
                        TroopHexes a(doc()), b(doc());
                        a.stopAt = b.stopAt = stopAt;
                        a.setMinRing(minRing), b.setMinRing(minRing);
                        a.runOverTroops(col, row, radius);
                        b.run(col, row, radius);
                        ASSERT_EQ(a.visits, b.visits) << where << " stop " << stopAt << " min " << minRing;
                        // The ring where the walk ended must agree too, also after an early stop.
                        EXPECT_EQ(a.ringNumber(), b.ringNumber()) << where;
                    }
                }
            }
    }
    EXPECT_GT(listed, 1000u); // the troops do intercept: the lists are long and full of ties
}

TEST_F(ThreatChecks, IndirectTargetsSkipTheCentreAndItsNeighbours)
{
    Map(5, 5);
    // Closes each hex at distance 2 or more, so only the centre and its neighbours could still be
    // open. The walk that finds nothing thus proves that those are skipped.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (HexDistance({2, 2}, {col, row}) >= 2)
                doc().map().getHex(col, row).land = 30; // never open
    KVORHexRangeCheckIndirectLandTargetPos none(doc(), 0);
    none.run(2, 2, 3);
    EXPECT_FALSE(none.found());
    doc().map().getHex(0, 0).land = 1; // grass (land 0 is never open)
    KVORHexRangeCheckIndirectLandTargetPos marks(doc(), 0);
    // In mark mode the walk writes 4 into the mark word of a target hex; the centre and the
    // neighbour (1, 2) keep 0.
    marks.setMarkMode(true);
    marks.run(2, 2, 3);
    EXPECT_EQ(HexMarkWord(doc(), 0, 0), 4);
    EXPECT_EQ(HexMarkWord(doc(), 2, 2), 0);
    EXPECT_EQ(HexMarkWord(doc(), 1, 2), 0);
}

TEST_F(ThreatChecks, BasesAndTypes)
{
    doc().bases().setBaseCount(1);
    BaseRecord& b = doc().bases().getBase(0);
    b = BaseRecord();
    b.land = 31;
    // Owners are stored as side plus one, so 2 means side 1, an enemy of side 0.
    b.owner1 = 2;
    b.col = 6, b.row = 6;
    // The hex refers to its base by index plus one, with 0 for none. It must match the record's
    // col and row.
    doc().getHexOccupancy(6, 6).base1 = 1;
    KVORHexRangeCheckEnemyBuild build(doc(), 0);
    build.run(4, 4, 3);
    EXPECT_TRUE(build.found());
    KVORHexRangeCheckEnemyBuild near(doc(), 0);
    near.run(4, 4, 1);
    EXPECT_FALSE(near.found());

    WeaponInfoAddSkill_t hq = gun;
    hq.unitType = UNIT_HQ;
    Put(0, 0, 3, 3, &hq);
    KVORHexRangeCheckProductCenterPoint centre(doc(), 0);
    centre.run(4, 4, 1);
    EXPECT_TRUE(centre.found());
    KVORHexRangeCheckTypeWeapon type(doc(), 0, UNIT_HQ);
    type.run(4, 4, 1);
    EXPECT_TRUE(type.found());
    KVORHexRangeCheckTypeWeapon otherSide(doc(), 1, UNIT_HQ);
    otherSide.run(4, 4, 1);
    EXPECT_FALSE(otherSide.found());
    doc().bases().setBaseCount(0);
    doc().getHexOccupancy(6, 6).base1 = 0;
}

TEST_F(ThreatChecks, OccupiersWeaponsAttackersAndDistances)
{
    WeaponInfoAddSkill_t occupier = gun;
    occupier.flags = 0x80;
    occupier.number = 3801;
    Put(1, 0, 4, 2, &occupier);
    KVORHexRangeOccupyTroop enemy(doc(), 0);
    // Bit 0 looks for enemy troops and bit 8 for own ones; side 1's troop answers only the first
    // when side 0 asks.
    enemy.setModes(1); // enemy mode alone
    enemy.run(4, 4, 2);
    EXPECT_TRUE(enemy.found());
    KVORHexRangeOccupyTroop own(doc(), 0);
    own.setModes(1 << 8);
    own.run(4, 4, 2);
    EXPECT_FALSE(own.found());

    KVORHexRangeCheckTroopNoWeapon weapon(doc(), 1, 3801);
    // The terrain check has its own result, terrainFound(), so the weapon can be found while the
    // terrain is not.
    weapon.setTerrainCheck(true);
    weapon.run(4, 4, 2);
    EXPECT_TRUE(weapon.found());
    EXPECT_FALSE(weapon.terrainFound()); // no land 29 or 30 near
    doc().map().getHex(5, 5).land = 30;
    KVORHexRangeCheckTroopNoWeapon both(doc(), 1, 3801);
    both.setTerrainCheck(true);
    both.run(4, 4, 2);
    EXPECT_TRUE(both.terrainFound());

    KVORHexRangeAttakingLayerEnemy attackers(doc(), 0, 3);
    attackers.run(4, 4, 3);
    ASSERT_EQ(attackers.getPositionList().Count(), 1);
    // Here the entry's value is -1, not a distance as in the interceptor list.
    EXPECT_EQ(attackers.getPositionList().At(0).value, -1);
    EXPECT_EQ(attackers.getPositionList().At(0).key, PackTroop(1, 0));

    KVORHexRangeCheckPurposeLayer purpose(doc(), 2, occupier.unitType, 3);
    purpose.run(4, 4, 3);
    EXPECT_FALSE(purpose.found()); // side 1's troop is not friendly to side 2
    Ally(1, 2);
    KVORHexRangeCheckPurposeLayer allied(doc(), 2, occupier.unitType, 3);
    allied.run(4, 4, 3);
    EXPECT_TRUE(allied.found());

    KVORHexRangeDistance near(doc(), 4, 4, 1, nullptr);
    near.run(4, 4, 3);
    // The limit of 1 decides, not the walk's radius of 3: the centre and its six neighbours make
    // 7.
    EXPECT_EQ(near.getPositionList().Count(), 7);
}

TEST_F(ThreatChecks, TypeThirtyPassesOverAnAlternateThatSeesAsFar)
{
    const int alternate = 3854; // the demo tank: layer-1 sight 1
    ASSERT_EQ(doc().tables().getWeaponInfo(alternate).sightRange[1], 1);
    WeaponInfoAddSkill_t type30 = gun;
    type30.unitType = 30;
    type30.upgradeTarget = alternate + 1;
    Put(0, 0, 4, 4, &type30);
    // Own sight 1 only equals the alternate's 1, so the troop is passed over; 2 is more, so it is
    // found.
    for (int own : {1, 2}) {
        type30.sightRange[1] = uint8_t(own);
        KVORHexRangeCheckTypeWeapon check(doc(), 0, 30);
        check.run(4, 4, 0);
        EXPECT_EQ(check.found(), own > 1) << "own layer-1 sight " << own;
    }
}

TEST_F(ThreatChecks, SlotQueries)
{
    WeaponInfoAddSkill_t two = gun;
    two.slots[1].armsNumber = 2;
    two.entries[0].armsValue6 = 1;
    two.entries[0].flags = 0x01;
    // The copy comes before the changes, so the second entry keeps the first one's other values.
    // It then reaches 6 against layer 1 and has no attack on layer 3.
    two.entries[1] = two.entries[0];
    two.entries[1].armsValue1 = 6;
    two.entries[1].attack[3] = 0;
    two.entries[1].attack[1] = 5;
    two.entries[1].flags = 0x80;
    TroopRecord& t = Put(0, 0, 2, 2, &two);
    t.ammo[1] = 2;
    bool adjacent = false;
    EXPECT_EQ(GetMaxRange(doc(), 0, 0), 6);
    // Only the first slot attacks layer 3: range 3, with close fire from flag 0x01. Layer 1 gets
    // range 6 from the second slot, which lacks that flag.
    EXPECT_EQ(GetMaxRangeAgainstLayer(doc(), 0, 0, 3, &adjacent), 3);
    EXPECT_TRUE(adjacent);
    EXPECT_EQ(GetMaxRangeAgainstLayer(doc(), 0, 0, 1, &adjacent), 6);
    EXPECT_FALSE(adjacent);
    EXPECT_FALSE(CanFireAdjacentAtLayer(doc(), 0, 0, 1));
    EXPECT_EQ(GetMaxSupportRange(doc(), 0, 0, true), 6);
    // The one-pass answers for many layers are the per-layer ones; unasked
    // layers stay zero.
    auto reachesAgree = [&](const char* state) {
        // The masks ask for all nine layers, for layers 1 and 3, and for layers 7 and 8.
        for (unsigned bits : {0x1FFu, 0x0Au, 0x180u}) {
            const LayerReaches r = GetLayerReaches(doc(), 0, 0, bits);
            for (int l = 0; l < 9; ++l) {
                const bool asked = (bits >> l) & 1;
                EXPECT_EQ(r.range[size_t(l)], asked ? GetMaxRangeAgainstLayer(doc(), 0, 0, l) : 0) << state << l;
                EXPECT_EQ(r.adjacent[size_t(l)], asked && CanFireAdjacentAtLayer(doc(), 0, 0, l)) << state << l;
            }
        }
    };
    reachesAgree("both slots loaded, layer ");
    two.entries[1].flags = 0x81;
    reachesAgree("close fire on the second slot, layer ");
    t.ammo[0] = 0;
    reachesAgree("first slot empty, layer ");
    t.ammo[0] = 5;
    two.entries[1].flags = 0x80;
    // The third argument from the end of the pair names flags a slot must have, the last one flags
    // it must not have: requiring 0x80 gives slot 1, barring it gives slot 0.
    EXPECT_EQ(FindFirstUsableSlot(doc(), 0, 0, 0x80, 0), 1);
    EXPECT_EQ(FindFirstUsableSlot(doc(), 0, 0, 0, 0x80), 0);
    doc().turn().setRuleOption(ov::model::kOption37Fatigue, 1);
    t.condition = 100; // worn out: nothing fires
    EXPECT_EQ(FindFirstUsableSlot(doc(), 0, 0, 0, 0), -1);
    EXPECT_EQ(GetMaxRange(doc(), 0, 0), 0);
    reachesAgree("worn out, layer ");
}

TEST_F(ThreatChecks, CapitalHexesAndDistanceTables)
{
    EXPECT_EQ(getCapitalHex(doc(), 8), (HexPos{4, 4}));
    SetSideCapitalHex(doc(), 1, 6, 5);
    EXPECT_EQ(getCapitalHex(doc(), 1), (HexPos{6, 5}));
    doc().bases().setBaseCount(1);
    BaseRecord& b = doc().bases().getBase(0);
    b = BaseRecord();
    b.land = 31, b.owner1 = 2, b.col = 6, b.row = 5;
    doc().getHexOccupancy(6, 5).base1 = 1;
    EXPECT_EQ(getCapitalBaseHex(doc(), 1), (HexPos{6, 5}));
    // The base query needs the side to still own the base there and answers (-1, -1) once it is
    // lost; the stored capital hex stays.
    b.owner1 = 1; // taken by side 0
    EXPECT_EQ(getCapitalBaseHex(doc(), 1), (HexPos{-1, -1}));
    EXPECT_EQ(getCapitalHex(doc(), 1), (HexPos{6, 5}));
    doc().bases().setBaseCount(0);
    doc().getHexOccupancy(6, 5).base1 = 0;

    // Starts with no tables, so the count up to the limit of 32 is exact.
    freeAllDistanceMaps(doc());
    EXPECT_EQ(getCapitalRouteCost(doc(), 1, 3, 6, 5), 0);
    EXPECT_EQ(getCapitalRouteCost(doc(), 1, 3, 2, 5), 4);
    // 32 tables in all; the 33rd pair answers -1 everywhere until a release.
    int built = 1;
    // built starts at 1 because the pair (1, 3) has its table already. Side 0 adds 26 and side 1
    // adds 5, which makes 32.
    for (int s = 0; s < 8 && built < 32; ++s)
        for (int k = 0; k < 26 && built < 32; ++k)
            if (!(s == 1 && k == 3)) {
                getCapitalRouteCost(doc(), s, k, 0, 0);
                ++built;
            }
    EXPECT_EQ(getCapitalRouteCost(doc(), 7, 25, 0, 0), -1); // even its own capital hex
    EXPECT_EQ(getCapitalRouteCost(doc(), 1, 3, 2, 5), 4);   // kept
    // Releasing takes two steps, marking side 1's tables and then freeing the marked ones. That
    // makes room for the pair refused before.
    invalidateDistanceMaps(doc(), 1);
    freeInvalidDistanceMaps(doc());
    EXPECT_EQ(getCapitalRouteCost(doc(), 7, 25, 0, 0), 0);
    freeAllDistanceMaps(doc());
}

} // namespace
