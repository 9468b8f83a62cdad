// The hangar pages on the demo tables, headless (their layouts are not
// made, but for the weapon detail's property icons and the unit detail):
// buying from a broker file made for the test, selling marked units across
// tabs, and maintaining them, each step checked against the corps.
#include "app/broker_table.h"
#include "app/document_link.h"
#include "app/layout_link.h"
#include "engine/core/byte_io.h"
#include "engine/core/data_file.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "home/hangar_buy.h"
#include "home/hangar_sell.h"
#include "home/hangar_units.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/weapon_catalogue.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/rule_tables.h"
#include "model/script_variables.h"
#include "platform/p_achievement.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace {

using namespace ov;
using namespace ov::home;
using ov::model::CorpsUnitRecord;
using ov::model::WeaponInfo_t;

// Checks the rules of the buy, sale and maintenance pages by calling their key and list handlers
// and reading the step, the marks, the funds and the units afterwards. The fixture resets the
// shared document before each test: invest records, corps, campaign variables and the achievement
// queue. OpenBuy puts a small broker record made in memory in place of the demo's, and ToQuantity
// goes on from there to the quantity panel. Pages run without layouts unless a test creates the UI
// player manager first, and such a test destroys it again at its end.
constexpr int kAirWeapon = 2001, kGroundWeapon = 3854, kSeaWeapon = 4001;
constexpr uint32_t kLeft = 0x0100, kRight = 0x0400, kDecide = 0x0004, kMark = 0x0010;

model::KVORDocument& Doc()
{
    return *model::GetGameDocument();
}

model::MyCorpsInfo_t& Corps()
{
    return Doc().corps().getCorpsInfo();
}

// The achievements reported since the queue was last reset.
std::vector<int> Reported()
{
    // Negative entries are empty places and are left out; the rest keep the order of the queue,
    // which the tests compare too.
    std::vector<int> out;
    for (int i = 0; i < ACHIEVEMENT_QUEUE; ++i)
        if (AchievementQueueEntry(i) >= 0)
            out.push_back(AchievementQueueEntry(i));
    return out;
}

// Resets the achievements between deleting the control and creating it anew, so that a test starts
// with an empty queue whatever ran before it.
void ClearReports()
{
    DeleteAchievementControl();
    ResetAchievements();
    CreateAchievementControl();
}

// Sets the same factor for all ten levels, as floats at bytes 81 to 117 in steps of 4. In records
// 0 to 2 it is the room of the air, ground and sea hangar: 10.0 gives ten units.
model::InvestRecord Factors(float f)
{
    model::InvestRecord r;
    for (int level = 0; level < 10; ++level)
        std::memcpy(&r.bytes[size_t(81 + 4 * level)], &f, sizeof f);
    return r;
}

class HangarPages : public ::testing::Test
{
protected:
    // Runs once for the suite. Both data roots are set before the singletons are created, and no
    // UI player manager is made, which is why pages come up without layouts.
    static void SetUpTestSuite()
    {
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
        SetDataRoot(root.c_str());
        model::SetModelDataRoot(root);
        CreateGameSingletons();
        LoadDemoSystemTexts();
    }

    // Keeps the invest records before overwriting them, then empties what an earlier test may have
    // left in the corps, the rule options and the campaign variables. The flag for m002 counts
    // stage 2 as cleared, which opens the sea weapon's offer in OpenBuy.
    void SetUp() override
    {
        for (int i = 0; i < 9; ++i)
            kept_[size_t(i)] = Doc().tables().getInvestRecord(i);
        // Hangars of ten units each, maintenance at 100 %.
        for (int i = 0; i < 9; ++i)
            Doc().tables().setInvestRecord(i, Factors(i < 3 ? 10.0f : 1.0f));
        Corps().Init();
        Corps().ClearUnits();
        Corps().stageNumbers = {0xFFFF, 0xFFFF};
        Doc().turn().ruleOptions().fill(0);
        model::GetCampaignVariables().Clear();
        model::GetCampaignVariables().Declare(0, "broker01", 100);
        model::GetCampaignVariables().Declare(1, "m002_clear_flag", 1);
        home_ = std::make_unique<GMainWinHome>(1920, 1080);
        ClearReports();
    }
    // The pages are locals of the tests and are gone by now, so none of them still points at home_
    // when it is released.
    void TearDown() override
    {
        DeleteAchievementControl();
        home_.reset();
        for (int i = 0; i < 9; ++i)
            Doc().tables().setInvestRecord(i, kept_[size_t(i)]);
    }

    // Broker 1 lists an air weapon at once, a ground weapon never and a sea
    // weapon once stage 2 is cleared.
    std::unique_ptr<GHomeHangarBuy> OpenBuy()
    {
        // One record: the broker's number in byte 0, its name from byte 1 and the offers from byte
        // 17. The zero fill ends the name and leaves the remaining offers empty.
        std::vector<uint8_t> file(BROKER_RECORD_BYTES, 0);
        file[0] = 1;
        std::memcpy(&file[1], "Alpha", 5);
        const int offers[3][2] = {{kAirWeapon, 999}, {kGroundWeapon, 0}, {kSeaWeapon, 2}};
        for (int k = 0; k < 3; ++k) {
            // Each offer takes four bytes, the weapon and then its condition: weapons at 17, 21
            // and 25, conditions at 19, 23 and 27.
            StoreLE<uint16_t>(&file[size_t(17 + 4 * k)], uint16_t(offers[k][0]));
            StoreLE<uint16_t>(&file[size_t(19 + 4 * k)], uint16_t(offers[k][1]));
        }
        // Cleared here so that the report checked after Open can only come from opening the page.
        ClearReports();
        auto page = std::make_unique<GHomeHangarBuy>(home_.get());
        page->Open();
        // The demo's broker file names a fourth broker with offers.
        EXPECT_EQ(Reported(), std::vector<int>{6});
        page->LoadBrokersFrom(file.data(), file.size());
        // Drops the report of the demo's broker file; a test then sees only what its own purchase
        // reports.
        ClearReports();
        return page;
    }

    // The buy page on the quantity panel of the weapon in the list's row.
    void ToQuantity(GHomeHangarBuy& page, int row)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. It expects the
        // page on the broker step, with a broker under the cursor that has offers.
        page.OnBrokerKey(kDecide);
        ASSERT_EQ(page.CurrentStep(), GHomeHangarBuy::STEP_WEAPONS);
        page.OnWeaponListEvent(UI_LIST_EVENT_ROW_MOVED, row);
        page.OnWeaponListEvent(UI_LIST_EVENT_DECIDE, row);
        ASSERT_EQ(page.CurrentStep(), GHomeHangarBuy::STEP_QUANTITY);
    }

    // The document's own invest records, put back after each test because the document outlives
    // the fixture.
    std::array<model::InvestRecord, 9> kept_;
    // Pages get this as a bare pointer, so it has to outlive them.
    std::unique_ptr<GMainWinHome> home_;
};

TEST_F(HangarPages, BuyingQuantitiesWrapAndTheConfirmedOrderEntersTheHangar)
{
    auto page = OpenBuy();
    EXPECT_EQ(page->Entry(0).name, "Alpha");
    EXPECT_EQ(page->Entry(0).CountOffered(), 2) << "the air weapon and the sea weapon behind stage 2";
    // The file holds only one record, so the second broker has nothing to offer and deciding on it
    // stays on the broker step.
    page->SetBrokerCursor(1);
    page->OnBrokerKey(kDecide);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_BROKERS) << "a broker without offers";
    page->SetBrokerCursor(0);
    page->OnBrokerKey(kDecide);
    // Row 1 is the ground weapon, listed with condition 0: it has a row but cannot be bought.
    page->OnWeaponListEvent(UI_LIST_EVENT_DECIDE, 1);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_WEAPONS) << "a weapon not offered";
    page->OnWeaponListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_BROKERS);

    const model::WeaponInfo_t& w = Doc().tables().getWeaponInfo(kAirWeapon);
    const int price = w.CalcPrice(100, true);
    // Three and a half prices: the maximum must round down to 3. The hangar has room for ten, so
    // here the funds are the limit.
    Corps().SetFunds(price * 3 + price / 2);
    ToQuantity(*page, 0);
    EXPECT_EQ(page->GetUnitPrice(true), price);
    EXPECT_EQ(page->GetMaxQuantity(), 3) << "the funds pay three";
    page->AdjustQuantity(0, kLeft, 0, 0);
    EXPECT_EQ(page->Quantity(0), 3) << "left at 0 jumps to the maximum";
    page->AdjustQuantity(0, kRight, 0, 0);
    EXPECT_EQ(page->Quantity(0), 0) << "right at the maximum jumps to 0";
    // The third argument is the wheel; two steps up from 0 give 2.
    page->AdjustQuantity(0, 0, +1, 0);
    page->AdjustQuantity(0, 0, +1, 0);
    EXPECT_EQ(page->Quantity(0), 2) << "the wheel counts like the keys";
    EXPECT_EQ(page->GetOrderTotal(), 2LL * price);
    page->AdjustQuantity(kDecide, 0, 0, 0);
    ASSERT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_CONFIRM);
    page->OnConfirmKey(kDecide, 0);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_WEAPONS);
    EXPECT_EQ(Corps().CountUnitsByClass(Doc(), HANGAR_CLASS_AIR), 2);
    // Three and a half prices less two leave one and a half.
    EXPECT_EQ(Corps().funds, price * 3 + price / 2 - 2 * price);
    EXPECT_EQ(Reported(), std::vector<int>{23});
    page->Close();
}

TEST_F(HangarPages, TheWeaponDetailShowsThePropertyIconsOfTheWeaponUnderTheCursor)
{
    // This test makes the layouts (the suite's other tests go without).
    CreateUIPlayerMgr();
    auto page = OpenBuy();
    UIPlayer* l = page->Layout(GHomeHangarBuy::STEP_WEAPONS);
    ASSERT_NE(l, nullptr);
    page->OnBrokerKey(kDecide);
    UIListObject* list = PageList(l);
    ASSERT_NE(list, nullptr);
    // Counts the visible icons and checks that they have no gap: with icons 0, 1 and 3 shown, n is
    // 2 when i is 3, and the check fails.
    auto shownIcons = [&] {
        int n = 0;
        for (int i = 0; i < kPropertyIconsShown; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "WEP_PROP_%d", i);
            UIBaseObject* icon = FindPageObject(l, name);
            EXPECT_NE(icon, nullptr) << name;
            if (icon && icon->IsVisible()) {
                EXPECT_EQ(i, n) << "the icons fill their places from the first";
                ++n;
            }
        }
        return n;
    };
    // The sea weapon after the air weapon: each shows its own icons, the
    // places it does not use hidden again.
    for (int row : {0, 2, 0}) {
        // Moving the cursor in the list and telling the page about it are done separately here;
        // the detail is refreshed by the event.
        list->SetCursor(0, 0, 0, row, false);
        page->OnWeaponListEvent(UI_LIST_EVENT_ROW_MOVED, row);
        const int weapon = page->SelectedWeapon();
        const WeaponInfo_t& w = Doc().tables().getWeaponInfo(weapon);
        const size_t expected = ShownPropertyIcons(GDatabase::BuildPropertyFlags(Doc(), w)).size();
        // With no icon expected, a page that shows none at all would pass.
        ASSERT_GT(expected, 0u) << weapon;
        EXPECT_EQ(size_t(shownIcons()), expected) << weapon;
    }
    // The page is closed while the manager its layouts came from still exists.
    page->Close();
    DestroyUIPlayerMgr();
}

TEST_F(HangarPages, TheUnitDetailShowsItsCrewsSkillAndOneClassTabMarker)
{
    // This test makes the unit list's layout (the suite's other tests go without).
    CreateUIPlayerMgr();
    UIPlayer* l = CreateLayoutOnLayer("UI/130_KYOTEN_UNITLIST.MNU", 10);
    ASSERT_NE(l, nullptr);
    // A missing object counts as hidden, so a check for true also proves that the object is in the
    // layout.
    auto shown = [&](const char* name) {
        UIBaseObject* o = FindPageObject(l, name);
        return o != nullptr && o->IsVisible();
    };
    auto text = [&](const char* name) {
        UIBaseObject* o = FindPageObject(l, name);
        return std::string(o && o->GetText() ? o->GetText() : "");
    };

    // Tab 3 is shown first so that its marker has to be hidden again when tab 0 takes over.
    ShowClassTab(l, 3);
    ShowClassTab(l, 0);
    for (int tab = 0; tab < kHangarTabCount; ++tab)
        EXPECT_EQ(shown(kTabMarkers[tab]), tab == 0) << kTabMarkers[tab];

    const model::SkillRecord& skill = Doc().tables().findSkill(12);
    ASSERT_NE(skill.name[0], '\0');
    // Characters 4 and 5 differ in the skill entry used here: 12 against 0, which means no skill.
    model::CharacterRecord& skilled = Corps().characters[4];
    skilled.skillEntry[1] = 12;
    Corps().SetCharacterFlag(4);
    model::CharacterRecord& plain = Corps().characters[5];
    plain.skillEntry[1] = 0;
    Corps().SetCharacterFlag(5);
    // The loop keeps the last match, so the sea weapon wins if both qualify. Without a target, the
    // transformed view has to fall back to the weapon itself.
    int plainWeapon = 0;
    for (int w : {kAirWeapon, kSeaWeapon})
        if (Doc().tables().getWeaponInfo(w).upgradeTarget == 0)
            plainWeapon = w;
    ASSERT_NE(plainWeapon, 0) << "a demo weapon that transforms into nothing";
    const int slot = Corps().AddUnit(Doc(), plainWeapon, -1, 0);
    ASSERT_GE(slot, 0);
    CorpsUnitRecord& unit = Corps().units[size_t(slot)];
    const std::string ownName = Doc().tables().getWeaponInfo(plainWeapon).name;

    struct Case
    {
        int crew; // character index + 1, 0 none
        bool transformed;
        bool panel;
        std::string skillName;
    };
    // The cases share one layout and run in this order on purpose: the skill text of the first
    // must be gone in the second, and the panel shown in both must be hidden in the third.
    const Case cases[] = {
        {5, false, true, skill.name.data()},
        {6, true, true, ""},
        {0, false, false, ""},
    };
    for (const Case& c : cases) {
        // Crew 5 leads to character 4 with skill 12, crew 6 to character 5 without one, and 0 to
        // nobody.
        unit.characterIndex1 = uint16_t(c.crew);
        ShowUnitDetail(l, Doc(), unit, c.transformed);
        EXPECT_EQ(text("KYO_UL_WEAPON_NAME"), ownName) << "a weapon without a transform target shows itself";
        EXPECT_EQ(shown("KYO_UL_CREW"), c.panel) << c.crew;
        if (!c.panel)
            continue;
        EXPECT_EQ(text("KYO_UL_CREW_SKILL"), c.skillName) << c.crew;
        EXPECT_EQ(text("KYO_UL_CREW_SKILL_DESC").empty(), c.skillName.empty()) << c.crew;
    }
    // The tank's transformed view is its target's.
    const int target = Doc().tables().getWeaponInfo(kGroundWeapon).upgradeTarget;
    ASSERT_NE(target, 0);
    const int tank = Corps().AddUnit(Doc(), kGroundWeapon, -1, 0);
    ASSERT_GE(tank, 0);
    ShowUnitDetail(l, Doc(), Corps().units[size_t(tank)], true);
    EXPECT_EQ(text("KYO_UL_WEAPON_NAME"), std::string(Doc().tables().getWeaponInfo(target - 1).name));
    DeleteLayout(l);
    DestroyUIPlayerMgr();
}

// The unit detail's armament rows: per used slot the armament's values
// (reach, second value, attacks on layers 1-5, byte 20, price), the slot's
// count, the property, fire and flag texts and the attack value; unused
// slots hidden.
TEST_F(HangarPages, TheUnitDetailsSlotRowsShowTheArmamentsValues)
{
    CreateUIPlayerMgr(); // this test makes the unit list's layout
    UIPlayer* l = CreateLayoutOnLayer("UI/130_KYOTEN_UNITLIST.MNU", 10);
    ASSERT_NE(l, nullptr);
    const int tank = Corps().AddUnit(Doc(), kGroundWeapon, -1, 0);
    ASSERT_GE(tank, 0);
    ShowUnitDetail(l, Doc(), Corps().units[size_t(tank)], false);
    // The same object names occur in each slot's row, so the row is found first and the text
    // inside it. A missing object gives a text of its own, which keeps it apart from an empty one.
    auto rowText = [&](int slot, const char* name) {
        UIBaseObject* row = FindPageObject(l, ("KYO_UL_SLOT_" + std::to_string(slot)).c_str());
        UIBaseObject* o = row ? FindRowObject(row, name) : nullptr;
        return std::string(o && o->GetText() ? o->GetText() : "<none>");
    };
    struct Slot
    {
        std::string values, count, attack;
    };
    // The demo tank: a 120 mm gun (attack value 6) and a machine gun (3).
    const Slot slots[] = {{"1  1  0  0  60  15  0  0  5", "1", "6"}, {"1  1  0  10  20  5  0  0  1", "2", "3"}};
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(FindPageObject(l, ("KYO_UL_SLOT_" + std::to_string(slot)).c_str())->IsVisible()) << slot;
        EXPECT_EQ(rowText(slot, "KYO_UL_SLOT_VALUES"), slots[slot].values) << slot;
        EXPECT_EQ(rowText(slot, "KYO_UL_SLOT_COUNT"), slots[slot].count) << slot;
        EXPECT_EQ(rowText(slot, "KYO_UL_SLOT_ATTACK"), slots[slot].attack) << slot;
        EXPECT_NE(rowText(slot, "KYO_UL_SLOT_PROP_B"), "") << slot;
    }
    // The demo tank uses two slots; the other three rows must not show what the layout holds by
    // default.
    for (int slot = 2; slot < 5; ++slot)
        EXPECT_FALSE(FindPageObject(l, ("KYO_UL_SLOT_" + std::to_string(slot)).c_str())->IsVisible()) << slot;
    DeleteLayout(l);
    DestroyUIPlayerMgr();
}

TEST_F(HangarPages, ZeroRoomKeepsTheQuantityAtZeroAndAnUnpaidOrderOpensNoConfirmation)
{
    // Room for one air unit, and the unit added next fills it. With funds to spare, the zero
    // maximum can only come from the room.
    Doc().tables().setInvestRecord(0, Factors(1.0f));
    Corps().AddUnit(Doc(), kAirWeapon, -1, -1);
    Corps().SetFunds(99999999);
    auto page = OpenBuy();
    ToQuantity(*page, 0);
    EXPECT_EQ(page->GetMaxQuantity(), 0);
    // Left at 0 jumps to the maximum, which is 0 as well; right must not step past it either.
    page->AdjustQuantity(0, kLeft, 0, 0);
    EXPECT_EQ(page->Quantity(0), 0);
    page->AdjustQuantity(0, kRight, 0, 0);
    EXPECT_EQ(page->Quantity(0), 0);
    page->AdjustQuantity(kDecide, 0, 0, 0);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_QUANTITY) << "a total of 0";
    page->Close();
}

TEST_F(HangarPages, AnOrderLargerThanTheFreeRecordsIsRefusedAndNothingChanges)
{
    // Placeholders take every record but two.
    for (int i = 0; i < model::kCorpsUnitCapacity - 2; ++i)
        ASSERT_GE(Corps().AddUnit(Doc(), CorpsUnitRecord::kPlaceholderWeapon, -1, -1), 0);
    Corps().SetFunds(99999999);
    auto page = OpenBuy();
    ToQuantity(*page, 0);
    // Three units fit the hangar's room of ten and the funds, but only two records are free.
    page->SetQuantity(0, 3);
    page->AdjustQuantity(kDecide, 0, 0, 0);
    ASSERT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_CONFIRM);
    page->OnConfirmKey(kDecide, 0);
    EXPECT_EQ(page->CurrentStep(), GHomeHangarBuy::STEP_CONFIRM) << "the dialog stays";
    EXPECT_EQ(Corps().funds, 99999999);
    EXPECT_EQ(Corps().CountUnits(), 0);
    // The quantity is lowered with the confirmation still open, and the same dialog then accepts
    // the order.
    page->SetQuantity(0, 2);
    page->OnConfirmKey(kDecide, 0);
    EXPECT_EQ(Corps().CountUnits(), 2) << "two records are free";
    page->Close();
}

TEST_F(HangarPages, TheThirtiethUnitUnlocksItsAchievement)
{
    // Room for forty sea units, as the usual ten would not hold the 29 added here.
    Doc().tables().setInvestRecord(2, Factors(40.0f));
    for (int i = 0; i < 29; ++i)
        Corps().AddUnit(Doc(), kSeaWeapon, -1, -1);
    Corps().SetFunds(100000);
    auto page = OpenBuy();
    ToQuantity(*page, 2);
    page->SetQuantity(0, 1);
    page->AdjustQuantity(kDecide, 0, 0, 0);
    page->OnConfirmKey(kDecide, 0);
    EXPECT_EQ(Corps().CountUnits(), 30);
    // The order counts: 23, which the purchase reports, comes before 11 for the thirtieth unit.
    EXPECT_EQ(Reported(), (std::vector<int>{23, 11}));
    page->Close();
}

TEST_F(HangarPages, SellingMarkedUnitsAcrossTabs)
{
    Corps().AddUnit(Doc(), kAirWeapon, -1, -1);
    Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    Corps().SetFunds(1000);
    GHomeHangarSell page(home_.get());
    page.Open();
    EXPECT_EQ(page.Units().size(), 3u);
    page.OpenConfirm();
    EXPECT_FALSE(page.ConfirmOpen()) << "nothing marked";

    page.OnListKey(kRight);
    EXPECT_EQ(page.Tab(), 1);
    // Marks the air unit, the only row of tab 1. The marks belong to the page and not to the tab,
    // so this one survives the change to tab 2.
    page.OnListKey(kMark);
    page.OnListKey(kRight);
    EXPECT_EQ(page.Tab(), 2);
    page.SetListCursor(1);
    page.OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    ASSERT_EQ(page.Marked().size(), 2u) << "the air unit stays marked on the ground tab";
    page.OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    EXPECT_EQ(page.Marked().size(), 1u) << "deciding again unmarks";
    // Marked once more, so that two units are sold below.
    page.OnListEvent(UI_LIST_EVENT_DECIDE, 1);
    // Worked out before the sale, as the records are no longer there to price afterwards. Row 1 of
    // the ground tab is the second ground unit; corps record 0 is the air unit.
    const long long value =
        UnitSaleValue(Doc(), *page.Units()[1]) + UnitSaleValue(Doc(), Corps().units[0]);
    EXPECT_EQ(page.GetTotal(), value);

    page.OpenConfirm();
    ASSERT_TRUE(page.ConfirmOpen());
    page.OnConfirmKey(kDecide);
    EXPECT_EQ(Corps().funds, 1000 + value);
    EXPECT_EQ(Corps().CountUnits(), 1);
    // Two units were sold and the ground tab listed two, so the page returns to tab 0 although one
    // ground unit is left.
    EXPECT_EQ(page.Tab(), 0) << "the ground tab's list held no more than the sold units";
    EXPECT_EQ(page.Units().size(), 1u);
    EXPECT_FALSE(page.IsFinished());

    page.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    page.OpenConfirm();
    page.OnConfirmKey(kDecide);
    EXPECT_EQ(Corps().CountUnits(), 0);
    EXPECT_TRUE(page.IsFinished()) << "nothing left to sell";
    page.Close();
}

TEST_F(HangarPages, SellingAWholeTabGoesBackToTheAllTab)
{
    Corps().AddUnit(Doc(), kAirWeapon, -1, -1);
    Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    GHomeHangarSell page(home_.get());
    page.Open();
    page.OnListKey(kRight);
    ASSERT_EQ(page.Tab(), 1);
    // The tab lists one unit and one is sold, which meets the rule for going back to the first
    // tab; the ground unit keeps the page open.
    page.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    page.OpenConfirm();
    page.OnConfirmKey(kDecide);
    EXPECT_EQ(page.Tab(), 0);
    EXPECT_EQ(page.Units().size(), 1u);
    EXPECT_FALSE(page.IsFinished());
    // Within capacity the page can be left.
    page.OnListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_FALSE(page.WarningOpen());
    EXPECT_TRUE(page.IsFinished());
    page.Close();
}

// The footer's decide on the real layouts: with nothing marked the sale page
// opens no confirmation and keeps its list; a maintenance the funds do not
// cover closes its confirmation, spends nothing and keeps the page, its list
// and its marks as they were.
TEST_F(HangarPages, TheFootersDecideWithNothingMarkedOrTooLittleMoneyChangesNothing)
{
    CreateUIPlayerMgr(); // this test makes the layouts
    const int worn = Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    // Ten fuel less puts this unit on the maintenance list; the second one stays complete and must
    // not appear there.
    Corps().units[size_t(worn)].fuel = uint16_t(Corps().units[size_t(worn)].fuel - 10);
    // A copy, so it still holds the fuel from before the maintenance was tried.
    const CorpsUnitRecord before = Corps().units[size_t(worn)];
    constexpr int kFooterDecide = 1;

    {
        Corps().SetFunds(1000);
        GHomeHangarSell sale(home_.get());
        sale.Open();
        ASSERT_NE(sale.ListLayout(), nullptr);
        ASSERT_TRUE(sale.Marked().empty());
        sale.OnPCFooterCallback(0, kFooterDecide, 0, 0, 0);
        EXPECT_FALSE(sale.ConfirmOpen()) << "nothing marked";
        // The list pauses under a confirmation. Paused with no dialog open, it would take no more
        // keys.
        EXPECT_FALSE(sale.ListLayout()->IsPaused()) << "the list still takes its keys";
        EXPECT_EQ(Corps().funds, 1000);
        EXPECT_EQ(Corps().CountUnits(), 2);
        // The list goes on: a mark, then the decide opens the confirmation.
        sale.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
        sale.OnPCFooterCallback(0, kFooterDecide, 0, 0, 0);
        EXPECT_TRUE(sale.ConfirmOpen());
        sale.Close();
    }
    {
        GHomeHangarMaintenance maintenance(home_.get());
        maintenance.Open();
        ASSERT_EQ(maintenance.Units().size(), 1u) << "only the unit that lacks fuel";
        maintenance.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
        const long long cost = maintenance.GetTotal();
        ASSERT_GT(cost, 0);
        // One short of the price, the closest case that must still be refused.
        Corps().SetFunds(int(cost - 1));
        maintenance.OnPCFooterCallback(0, kFooterDecide, 0, 0, 0);
        ASSERT_TRUE(maintenance.ConfirmOpen()) << "the confirmation opens whatever the funds";
        // Paused while the dialog is up; the refusal below has to undo this as well as close the
        // dialog.
        EXPECT_TRUE(maintenance.ListLayout()->IsPaused());
        maintenance.OnConfirmKey(kDecide);
        EXPECT_FALSE(maintenance.ConfirmOpen()) << "the confirmation closes";
        EXPECT_FALSE(maintenance.ListLayout()->IsPaused()) << "and gives the list back";
        EXPECT_EQ(Corps().funds, cost - 1) << "nothing spent";
        EXPECT_EQ(Corps().units[size_t(worn)].fuel, before.fuel) << "nothing restored";
        EXPECT_EQ(maintenance.Marked().size(), 1u) << "the mark stays";
        EXPECT_EQ(maintenance.Units().size(), 1u);
        EXPECT_FALSE(maintenance.IsFinished());
        maintenance.Close();
    }
    DestroyUIPlayerMgr();
}

// On the real layouts: each page shows its own list title only (the titles
// share one place); a unit back from a battle without a name shows its
// weapon type's name in its row and its crew panel; the confirmation's keys
// are the mouse's, not the pad's.
TEST_F(HangarPages, TheSaleAndMaintenanceListsShowTheirTitleAndNameEveryUnit)
{
    CreateUIPlayerMgr(); // this test makes the layouts
    const int returned = Corps().AddUnit(Doc(), kGroundWeapon, -1, 1);
    ASSERT_GE(returned, 0);
    CorpsUnitRecord& unit = Corps().units[size_t(returned)];
    unit.nameKind = 2; // named after a troop without a name
    unit.weaponName.fill(0);
    // One fuel less is enough for the maintenance page to list the unit, so both pages have a row
    // to show.
    unit.fuel = uint16_t(unit.fuel - 1);
    const std::string typeName = Doc().tables().getWeaponInfo(kGroundWeapon).name;
    // Looks inside the given row if there is one, and otherwise on the whole page.
    auto text = [](UIPlayer* l, UIBaseObject* under, const char* name) {
        UIBaseObject* o = under ? FindRowObject(under, name) : FindPageObject(l, name);
        return std::string(o && o->GetText() ? o->GetText() : "<none>");
    };
    // Joins the names of the visible titles in a fixed order, so comparing the whole string also
    // proves that the other titles are hidden.
    auto shownTitles = [](UIPlayer* l) {
        std::string out;
        for (const char* t : {"TITLE_SELL", "TITLE_MENTE", "TITLE_MAINTE", "TITLE_CHANGE"})
            if (UIBaseObject* o = FindPageObject(l, t); o && o->IsVisible())
                out += std::string(out.empty() ? "" : " ") + t;
        return out;
    };
    {
        GHomeHangarSell sale(home_.get());
        sale.Open();
        UIPlayer* l = sale.ListLayout();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(shownTitles(l), "TITLE_SELL");
        UIListObject* list = PageList(l);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(text(l, list->GetRowCell(0), kRowUnitName), typeName);
        EXPECT_EQ(text(l, nullptr, "KYO_UL_CREW_UNIT"), typeName);
        sale.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
        sale.OpenConfirm();
        ASSERT_TRUE(sale.ConfirmOpen());
        // A pad key would appear in the text as an icon tag beginning with <ICN.
        EXPECT_EQ(text(sale.ConfirmLayout(), nullptr, "ICN_KEY_ACKNOW_TXT").find("<ICN"), std::string::npos);
        sale.Close();
    }
    {
        GHomeHangarMaintenance maintenance(home_.get());
        maintenance.Open();
        // Maintenance shows two title objects together, and the sale's title must not be among
        // them.
        EXPECT_EQ(shownTitles(maintenance.ListLayout()), "TITLE_MENTE TITLE_MAINTE");
        maintenance.Close();
    }
    DestroyUIPlayerMgr();
}

TEST_F(HangarPages, MaintenanceListsWhatLacksAndRestoresItForItsPrice)
{
    Corps().AddUnit(Doc(), kAirWeapon, -1, -1);
    const int worn = Corps().AddUnit(Doc(), kGroundWeapon, -1, -1);
    const int worn2 = Corps().AddUnit(Doc(), kSeaWeapon, -1, -1);
    // The two units lack different things: the ground unit ten fuel, the sea unit its first
    // members. The air unit stays complete so that its tab has nothing to list.
    Corps().units[size_t(worn)].fuel = uint16_t(Corps().units[size_t(worn)].fuel - 10);
    Corps().units[size_t(worn2)].members[0] = 0;
    const long long cost = UnitMaintenanceCost(Doc(), Corps().units[size_t(worn)]);
    ASSERT_EQ(cost, 10) << "ten fuel at 100 %";
    GHomeHangarMaintenance page(home_.get());
    page.Open();
    EXPECT_EQ(page.Mode(), 1);
    ASSERT_EQ(page.Units().size(), 2u);
    // From tab 0 the key passes the empty air tab 1 and stops at ground tab 2.
    page.OnListKey(kRight);
    EXPECT_EQ(page.Tab(), 2) << "the complete air unit's tab is skipped";
    page.OnListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(page.GetTotal(), cost);

    // With 9 in funds against a price of 10 the order fails, but the mark stays, so the second
    // attempt needs no new one.
    Corps().SetFunds(int(cost - 1));
    page.OpenConfirm();
    page.OnConfirmKey(kDecide);
    EXPECT_FALSE(page.ConfirmOpen()) << "the confirmation closes";
    EXPECT_EQ(Corps().funds, cost - 1) << "and nothing changes";
    EXPECT_TRUE(UnitNeedsMaintenance(Doc(), Corps().units[size_t(worn)]));

    // Funds equal to the price are enough and leave exactly 0.
    Corps().SetFunds(int(cost));
    page.OpenConfirm();
    page.OnConfirmKey(kDecide);
    EXPECT_EQ(Corps().funds, 0);
    EXPECT_FALSE(UnitNeedsMaintenance(Doc(), Corps().units[size_t(worn)]));
    EXPECT_TRUE(page.IsFinished()) << "the shown tab is done, though the sea unit still waits";
    page.Close();
}

} // namespace
