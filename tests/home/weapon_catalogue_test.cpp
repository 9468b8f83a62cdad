// The weapon catalogue on small weapon lists made for the test: its sort
// orders, the filter rows and their stepping, the property flags of the
// detail panel, the description records and the preview camera.
#include "home/weapon_catalogue.h"
#include "model/data_access.h"
#include "model/game_document.h"
#include "model/map_fixtures.h"
#include "model/model_fixtures.h"
#include "model/turn_state.h"
#include "model/weapon_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace ov::ui;

namespace {

using namespace ov::home;
using ov::model::WeaponInfo_t;

// A weapon with just the fields that listing, sorting and filtering need. Layer, type and member
// count are narrowed to 8 bits and the number to 16, so test values have to fit.
WeaponInfo_t Weapon(int number, const char* name, int layer = 3, int type = 16, int members = 1, int price = 0)
{
    WeaponInfo_t w;
    w.number = uint16_t(number);
    w.name = name;
    w.layer = uint8_t(layer);
    w.unitType = uint8_t(type);
    w.members = uint8_t(members);
    w.unitPrice = price;
    return w;
}

// Reduces a list to its weapon numbers, so that order and content are compared in one step and a
// failure prints readable values.
std::vector<int> Numbers(const CatalogueList& list)
{
    std::vector<int> out;
    for (const WeaponInfo_t* w : list)
        out.push_back(w->number);
    return out;
}

class Catalogue : public ov::model::test::DemoDocumentSuite
{
protected:
    // The tests share a document, so rule options set by one would carry over. Option 21 left on,
    // for instance, would add icon 66 to the property lists.
    void SetUp() override { doc().turn().ruleOptions().fill(0); }
    // A catalogue over the weapons, lists built and the filter applied.
    void Load(GDatabase& db, const std::vector<WeaponInfo_t>& weapons)
    {
        CatalogueList list;
        for (const WeaponInfo_t& w : weapons)
            list.push_back(&w);
        // The list holds pointers into the caller's vector, so that vector has to stay alive and
        // unchanged in size for as long as the catalogue is used.
        db.SetWeaponList(list);
        // The filter comes after the sorted lists because the display takes its order from them.
        db.BuildSortedLists();
        db.ApplyFilter();
    }
};

TEST_F(Catalogue, SortOrdersKeepEqualKeysInListOrder)
{
    // Full price is members x unit value: 2 x 50 = 100 = 1 x 100.
    const std::vector<WeaponInfo_t> w = {Weapon(1, "C", 3, 16, 2, 50), Weapon(2, "A", 3, 16, 1, 300),
                                         Weapon(3, "B", 3, 16, 1, 100), Weapon(4, "A", 3, 16, 1, 10)};
    GDatabase db(&doc());
    Load(db, w);
    struct Case
    {
        int order;
        std::vector<int> numbers;
    };
    // Order 0 is the list's own, 1 and 2 are by name up and down, 3 and 4 by full price up and
    // down. The full prices are 100, 300, 100 and 10. Order 3 would look the same by unit price;
    // order 4 tells them apart, since unit prices would put weapon 3 before weapon 1.
    for (const Case& c : {Case{0, {1, 2, 3, 4}}, Case{1, {2, 4, 3, 1}}, Case{2, {1, 3, 2, 4}},
                          Case{3, {4, 1, 3, 2}}, Case{4, {2, 1, 3, 4}}})
        EXPECT_EQ(Numbers(db.Sorted(c.order)), c.numbers) << "order " << c.order;

    // A sort alone (the other rows all) lists every weapon in that order.
    db.Edited().value = {3, 0, 0, 0};
    // Edited values have no effect on the display until they are applied.
    ASSERT_TRUE(db.ApplyEditedFilter());
    EXPECT_EQ(Numbers(db.Display()), (std::vector<int>{4, 1, 3, 2}));
}

TEST_F(Catalogue, HeightAndTypeListOnlyTheirWeaponsAndZeroMeansAll)
{
    std::vector<WeaponInfo_t> w;
    // Weapons 10 to 15 stand on layers 0 to 5 with types 0 and 17 to 21. Each layer and each type
    // thus belongs to exactly one weapon, and number 13 is layer 3 with type 19.
    for (int layer = 0; layer <= 5; ++layer)
        w.push_back(Weapon(10 + layer, "W", layer, layer == 0 ? 0 : 16 + layer));
    GDatabase db(&doc());
    Load(db, w);
    EXPECT_EQ(db.Display().size(), 6u);
    struct Case
    {
        CatalogueFilter filter;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {{{0, 1, 0, 0}}, {11}},  // high air only
        {{{0, 5, 0, 0}}, {15}},  // underwater only
        {{{0, 0, 19, 0}}, {13}}, // one type
        {{{2, 3, 19, 0}}, {13}}, // both must hold
    };
    for (const Case& c : cases) {
        db.Edited() = c.filter;
        ASSERT_TRUE(db.ApplyEditedFilter());
        EXPECT_EQ(Numbers(db.Display()), c.numbers);
        // The count made without applying must agree with the list that applying produces.
        EXPECT_EQ(db.CountMatches(c.filter), int(c.numbers.size()));
    }
    // No height or type value lists the layer-0, type-0 weapon.
    for (int h = 1; h <= 5; ++h)
        EXPECT_EQ(db.CountMatches({{0, h, 0, 0}}), 1);
    // Each value has a weapon by itself, 12 on height 2 and 13 of type 19, but no weapon has both.
    CatalogueFilter none{{0, 2, 19, 0}};
    EXPECT_EQ(db.CountMatches(none), 0);
}

TEST_F(Catalogue, SteppingSkipsValuesThatLeaveNoWeaponAndAFilterOfNoneIsNotApplied)
{
    // Types 16 and 21 are on height 3 and type 37 on height 4. These are the only values with a
    // weapon, so every other one is skipped in stepping.
    const std::vector<WeaponInfo_t> w = {Weapon(1, "A", 3, 16), Weapon(2, "B", 3, 21), Weapon(3, "C", 4, 37)};
    GDatabase db(&doc());
    Load(db, w);
    db.OpenFilterEdit();
    // Type left from 0 wraps to the largest type that leaves a weapon (37,
    // not 47), then on down past the empty values.
    db.StepFilterValue(FILTER_TYPE, -1);
    EXPECT_EQ(db.Edited().value[FILTER_TYPE], 37);
    db.StepFilterValue(FILTER_TYPE, -1);
    EXPECT_EQ(db.Edited().value[FILTER_TYPE], 21);
    db.StepFilterValue(FILTER_TYPE, -1);
    EXPECT_EQ(db.Edited().value[FILTER_TYPE], 16);
    db.StepFilterValue(FILTER_TYPE, -1);
    EXPECT_EQ(db.Edited().value[FILTER_TYPE], 0);
    // Under height 3 (ground) type 37 leaves nothing: 21 wraps up to 0.
    db.Edited().value = {0, 3, 21, 0};
    db.StepFilterValue(FILTER_TYPE, +1);
    EXPECT_EQ(db.Edited().value[FILTER_TYPE], 0);
    // The sort row wraps 4 -> 0 whatever the weapons.
    db.Edited().value = {4, 0, 0, 0};
    db.StepFilterValue(FILTER_SORT, +1);
    EXPECT_EQ(db.Edited().value[FILTER_SORT], 0);

    // A filter of no weapon is refused and the list stays as it was.
    db.Edited().value = {0, 1, 0, 0};
    // Height 1 has no weapon in this list. The refusal must leave the applied filter and the
    // display untouched, not just return false.
    EXPECT_FALSE(db.ApplyEditedFilter());
    EXPECT_TRUE(db.Applied().AllZero());
    EXPECT_EQ(db.Display().size(), 3u);

    // An empty list steps through every value once and stops where it began.
    GDatabase empty(&doc());
    // With no weapons even value 0 counts nothing, so the search cannot end on a match and has to
    // end after one full round.
    empty.OpenFilterEdit();
    empty.StepFilterValue(FILTER_FEATURE, +1);
    EXPECT_EQ(empty.Edited().value[FILTER_FEATURE], 0);
}

TEST_F(Catalogue, PropertyFlagsShowTheTwelveLowestAndGradesPastTheirGroupShowNothing)
{
    // Only 0x1000 and 0x4000, no armament, rule option 21 off: six icons.
    WeaponInfo_t carrier = Weapon(1, "A");
    carrier.flags = 0x1000 | 0x4000;
    EXPECT_EQ(ShownPropertyIcons(GDatabase::BuildPropertyFlags(doc(), carrier)),
              (std::vector<int>{56, 57, 58, 59, 60, 65}));

    struct Case
    {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing. Each one gets a
        // fresh weapon, so no field carries over from case to case.
        void (*set)(WeaponInfo_t&);
        std::vector<int> icons;
    };
    // The percent value picks an icon by its tens, from 41 to 50: 35 gives 40 + 3 = 43, 109 gives
    // 50, while 9 has no full ten and 110 would land on 51. The four grades have nine icons each,
    // starting at 1, 10, 19 and 28, so a grade of 9 gives the last icon of its group and 10 gives
    // none.
    const Case cases[] = {
        {"value 6 of 35", [](WeaponInfo_t& w) { w.percentValue = 35; }, {43}},
        {"value 6 of 9", [](WeaponInfo_t& w) { w.percentValue = 9; }, {}},
        {"value 6 of 109", [](WeaponInfo_t& w) { w.percentValue = 109; }, {50}},
        {"value 6 of 110 reaches past its group", [](WeaponInfo_t& w) { w.percentValue = 110; }, {}},
        {"grades 9 in the four groups",
         [](WeaponInfo_t& w) { w.rating1 = w.rating2 = w.rating3 = w.weaponValue3 = 9; },
         {9, 18, 27, 36}},
        {"grades above 9", [](WeaponInfo_t& w) { w.rating1 = w.rating2 = w.rating3 = w.weaponValue3 = 10; }, {}},
        {"value array entry 7", [](WeaponInfo_t& w) { w.serviceFlags = 0x7; }, {53, 54, 55}},
        {"cargo needs a mask and a capacity",
         [](WeaponInfo_t& w) {
             // The mask is in entry 0 and the capacity in entry 1. They only count together when
             // they share an entry, as in the next cargo case.
             w.cargoMask[0] = 0x180;
             w.cargoCapacity[1] = 4;
         },
         {}},
        {"cargo", [](WeaponInfo_t& w) { w.cargoMask[2] = 0x8, w.cargoCapacity[2] = 1; }, {52}},
        {"an alternative weapon", [](WeaponInfo_t& w) { w.upgradeTarget = 3856; }, {63}},
        {"more than twelve",
         [](WeaponInfo_t& w) {
             // The grades give 1, 11, 21 and 31, in the order rating1, rating2, weaponValue3,
             // rating3. The flags add 37 to 40 and 56 to 60 with 65, and the percent value adds
             // 42. That makes fifteen, so 59, 60 and 65 fall off the end.
             w.rating1 = 1, w.rating2 = 2, w.weaponValue3 = 3, w.rating3 = 4;
             w.flags = 0x40 | 0x80 | 0x400 | 0x1 | 0x1000 | 0x4000;
             w.percentValue = 20;
         },
         {1, 11, 21, 31, 37, 38, 39, 40, 42, 56, 57, 58}},
    };
    for (const Case& c : cases) {
        WeaponInfo_t w = Weapon(1, "A");
        c.set(w);
        EXPECT_EQ(ShownPropertyIcons(GDatabase::BuildPropertyFlags(doc(), w)), c.icons) << c.what;
    }
    // Rule option 21 turns flag 65 on for the 0x1100 flags.
    WeaponInfo_t air = Weapon(1, "A");
    // With the option off this flag gives icon 65 alone; with it on, icon 66 joins it.
    air.flags = 0x100;
    EXPECT_EQ(ShownPropertyIcons(GDatabase::BuildPropertyFlags(doc(), air)), (std::vector<int>{65}));
    doc().turn().setRuleOption(21, 1);
    EXPECT_EQ(ShownPropertyIcons(GDatabase::BuildPropertyFlags(doc(), air)), (std::vector<int>{65, 66}));
}

TEST_F(Catalogue, FeaturesFollowTheSameFieldsAsTheFlags)
{
    struct Case
    {
        int feature;
        void (*set)(WeaponInfo_t&);
    };
    // The feature test is looser than the icons: a rating1 of 12 has feature 1, although a grade
    // above 9 shows no icon.
    const Case cases[] = {
        {1, [](WeaponInfo_t& w) { w.rating1 = 12; }},    {2, [](WeaponInfo_t& w) { w.rating2 = 1; }},
        {3, [](WeaponInfo_t& w) { w.weaponValue3 = 1; }}, {4, [](WeaponInfo_t& w) { w.rating3 = 1; }},
        {5, [](WeaponInfo_t& w) { w.flags = 0x40; }},     {8, [](WeaponInfo_t& w) { w.flags = 0x1; }},
        {9, [](WeaponInfo_t& w) { w.percentValue = 10; }}, {13, [](WeaponInfo_t& w) { w.serviceFlags = 1; }},
        {17, [](WeaponInfo_t& w) { w.upgradeTarget = 1; }}, {19, [](WeaponInfo_t& w) { w.flags = 0x100; }},
        {22, [](WeaponInfo_t& w) { w.flags = 0x1000; }},  {25, [](WeaponInfo_t& w) { w.flags = 0x4000; }},
    };
    // The plain weapon must lack every feature listed, which ties each result to the one field its
    // case sets.
    const WeaponInfo_t plain = Weapon(1, "A");
    for (const Case& c : cases) {
        WeaponInfo_t w = Weapon(1, "A");
        c.set(w);
        EXPECT_TRUE(WeaponHasFeature(doc(), w, c.feature)) << c.feature;
        EXPECT_FALSE(WeaponHasFeature(doc(), plain, c.feature)) << c.feature;
        // The filter's fourth row must give the same answer as the direct question, with the other
        // three rows at zero.
        EXPECT_TRUE(WeaponMatchesFilter(doc(), w, {{0, 0, 0, c.feature}})) << c.feature;
    }
    EXPECT_FALSE(WeaponHasFeature(doc(), plain, 26));
    WeaponInfo_t w = Weapon(1, "A");
    // 9 lies just below the first full ten, the value at which feature 9 begins in the cases
    // above.
    w.percentValue = 9;
    EXPECT_FALSE(WeaponHasFeature(doc(), w, 9));
}

// Value 0 is an order of its own in the sort row, with its own key, while in the other rows it
// means no condition and they share the "all" key. The numbers are padded to two digits.
TEST(CatalogueLabels, KeysOfTheFilterRows)
{
    EXPECT_EQ(FilterLabelKey(FILTER_SORT, 0), "ID_DB_SORT_00");
    EXPECT_EQ(FilterLabelKey(FILTER_SORT, 4), "ID_DB_SORT_04");
    EXPECT_EQ(FilterLabelKey(FILTER_HEIGHT, 0), "ID_DB_FILTER_ALL");
    EXPECT_EQ(FilterLabelKey(FILTER_HEIGHT, 5), "ID_DB_FILTER_HEIGHT_05");
    EXPECT_EQ(FilterLabelKey(FILTER_TYPE, 47), "ID_DB_FILTER_TYPE_47");
    EXPECT_EQ(FilterLabelKey(FILTER_FEATURE, 25), "ID_DB_FILTER_FEATURE_25");
}

TEST(CataloguePreview, CameraCirclesAtTheZoomsDistanceAndZoomZeroActsAsTen)
{
    // The distance is 3000 divided by the zoom: 10 gives 300 and 30 gives 100. Zero would divide
    // by nothing, so it is taken as 10.
    EXPECT_FLOAT_EQ(PreviewDistance(10), 300.0f);
    EXPECT_FLOAT_EQ(PreviewDistance(0), 300.0f);
    EXPECT_FLOAT_EQ(PreviewDistance(30), 100.0f);
    // The eye moves on a horizontal circle: cosine times the distance on axis 0, sine times the
    // distance on axis 2, at a height of 100. Angle 0 therefore puts it at (300, 100, 0).
    const PreviewCamera ground = PreviewCameraAt(300.0f, 0.0f, 3);
    EXPECT_FLOAT_EQ(ground.eye[0], 300.0f);
    EXPECT_FLOAT_EQ(ground.eye[1], 100.0f);
    EXPECT_FLOAT_EQ(ground.eye[2], 0.0f);
    EXPECT_FLOAT_EQ(ground.target[1], 0.0f);
    // For the two upper layers the camera aims 50 lower than the zero height used for the ground
    // weapon.
    for (int layer : {1, 2})
        EXPECT_FLOAT_EQ(PreviewCameraAt(300.0f, 1.0f, layer).target[1], -50.0f);
    const PreviewCamera quarter = PreviewCameraAt(300.0f, float(std::numbers::pi / 2), 4);
    // The float cosine of a quarter turn is not exactly zero, and multiplying by 300 enlarges the
    // remainder, so these compare with a tolerance.
    EXPECT_NEAR(quarter.eye[0], 0.0f, 1e-3);
    EXPECT_NEAR(quarter.eye[2], 300.0f, 1e-3);
}

TEST(CataloguePages, PagesWrapAndTheTerrainPagesHaveTheirCells)
{
    // A null document is enough here: stepping pages only needs the page number.
    GDatabase db(nullptr);
    db.ChangePage(-1);
    EXPECT_EQ(db.Page(), 2);
    db.ChangePage(+1);
    EXPECT_EQ(db.Page(), 0);
    db.ChangePage(+1);
    db.ChangePage(+1);
    db.ChangePage(+1);
    EXPECT_EQ(db.Page(), 0);
    EXPECT_EQ(DetailPageTerrains(1).size(), 27u);
    EXPECT_EQ(DetailPageTerrains(2).size(), 26u);
    // Position 5 holds terrain 8, so a position on the page must not be used as a terrain number.
    EXPECT_EQ(DetailPageTerrains(1)[5], 8);
    EXPECT_EQ(DetailPageTerrains(2).back(), 53);
}

// A WEAPONDESC.DAT of the given records under a data root of its own.
class CatalogueDescription : public ::testing::Test
{
protected:
    // Builds one record of the file. Texts longer than their field are cut to its width, and
    // shorter ones are followed by zero bytes.
    static std::string Record(int number, const std::string& name, const std::string& shortText,
                              const std::string& description)
    {
        // 1114 bytes are 2 for the number, 64 for the name, three short texts of 8 each and 1024
        // for the description. The fields thus start at 0, 2, 66 and 90; only the first short text
        // is filled.
        std::string r(1114, '\0');
        // The number is stored low byte first, so 7 becomes the bytes 7 and 0.
        r[0] = char(number & 0xFF), r[1] = char(number >> 8);
        std::memcpy(&r[2], name.data(), std::min<size_t>(name.size(), 64));
        std::memcpy(&r[66], shortText.data(), std::min<size_t>(shortText.size(), 8));
        std::memcpy(&r[90], description.data(), std::min<size_t>(description.size(), 1024));
        return r;
    }
    void Write(const std::string& data) { root_.Write("DATA/SYS/WEAPONDESC.DAT", data); }
    ov::model::test::TempDataRoot root_;
};

TEST_F(CatalogueDescription, TheWeaponsRecordIsWrappedAndAWeaponWithoutOneGetsAnEmptyWindow)
{
    const std::string hundred(100, 'x');
    // The four trailing bytes are too few for another record and must not disturb the two before
    // them. In the first description the line break is written as a backslash and an n, two
    // characters that the wrapping turns into a new line.
    Write(Record(7, "Seven", "abc", "line one\\nline two") + Record(8, std::string(64, 'N'), "12345678", hundred) +
          "rest");
    GDatabase db(nullptr);
    WeaponInfo_t w = Weapon(7, "Seven");
    // A zoom of 20 gives the distance 3000 / 20 = 150 expected below.
    w.lastNumber = 20;
    db.LoadDescription(w);
    EXPECT_EQ(db.Description().name, "Seven");
    EXPECT_EQ(db.Description().shortTexts[0], "abc");
    EXPECT_EQ(db.DescriptionLines(), (StringList{"line one", "line two"}));
    EXPECT_FLOAT_EQ(db.PreviewDistanceNow(), 150.0f);

    // Fields filled to their width end at the field; 100 characters give 38, 38, 24.
    db.LoadDescription(Weapon(8, "Eight"));
    // The name fills all 64 bytes without a closing zero, so reading on to the next zero would run
    // into the short text.
    EXPECT_EQ(db.Description().name, std::string(64, 'N'));
    EXPECT_EQ(db.Description().shortTexts[0], "12345678");
    ASSERT_EQ(db.DescriptionLines().size(), 3u);
    EXPECT_EQ(db.DescriptionLines()[0].size(), 38u);
    EXPECT_EQ(db.DescriptionLines()[2].size(), 24u);

    // No record: every text empty, no lines, the preview still set up.
    WeaponInfo_t none = Weapon(9, "Nine");
    none.lastNumber = 0;
    db.LoadDescription(none);
    // The number drops back to 0 instead of keeping the 8 loaded before, so nothing of the
    // previous weapon is left in the window.
    EXPECT_EQ(db.Description().weapon, 0);
    EXPECT_TRUE(db.Description().name.empty());
    EXPECT_TRUE(db.DescriptionLines().empty());
    EXPECT_FLOAT_EQ(db.PreviewDistanceNow(), 300.0f);
}

TEST_F(CatalogueDescription, NoFileGivesTheSameEmptyWindow)
{
    // Nothing has been written under the fixture's data root here, so loading has to cope with a
    // missing file.
    GDatabase db(nullptr);
    db.LoadDescription(Weapon(7, "Seven"));
    EXPECT_TRUE(db.Description().name.empty());
    EXPECT_TRUE(db.DescriptionLines().empty());
}

} // namespace
