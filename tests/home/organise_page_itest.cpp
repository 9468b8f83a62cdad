// The troop organisation page on the demo tables, headless (its layouts are
// not made): crews moved between units, armament sets chosen, costed and
// applied or discarded, tab stepping past empty classes, and units renamed
// through the name dialog; plus the small rules behind the sets and costs.
#include "app/document_link.h"
#include "engine/core/data_file.h"
#include "engine/ui/list_object.h"
#include "home/hangar_units.h"
#include "home/home_screen.h"
#include "home/organise_page.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/script_variables.h"
#include "model/weapon_info.h"
#include "platform/startup_dialogs.h"

#include "support/demo_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace {

using namespace ov;
using namespace ov::home;
using ov::model::CorpsUnitRecord;

// The demo fighter has two usable sets (set 1: two missiles at 20, twenty
// rounds at 2, for four members); the tank has one.
constexpr int kOrgFighter = 2001, kOrgTank = 3854;
// Comes to 80. With three of four members present the share is 80 * 3 / 4 = 60, which the armament
// test plays against funds of 50 (refused) and 1000 (940 left).
constexpr long long kFighterSet1FullCost = 2 * 20 + 20 * 2;

// The set number runs from 0 to usable - 1 and wraps at both ends. A lone set steps onto itself,
// and with none usable the number comes back as it went in.
TEST(OrganiseRules, SetsStepAndWrapAmongTheUsableOnes)
{
    struct Case
    {
        int set, delta, usable, expected;
    } cases[] = {
        {0, -1, 3, 2}, // back from the first gives the last
        {2, +1, 3, 0}, // past the last gives the first
        {1, +1, 3, 2}, {1, -1, 2, 0}, {0, +1, 1, 0},
        {1, +1, 0, 1}, // nothing usable: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepArmamentSet(c.set, c.delta, c.usable), c.expected)
            << c.set << " " << c.delta << " of " << c.usable;
}

// The result is the length of the unbroken run of usable sets from set 0, not a total. One
// non-zero value, be it a round, fuel, move range or set value, is enough to make a set usable.
TEST(OrganiseRules, UsableSetsStopAtTheFirstUnusableOne)
{
    model::WeaponInfo_t w;
    EXPECT_EQ(CountUsableSets(w), 0);
    w.sets[0].ammo[2] = 1;
    w.sets[1].fuel = 5;
    w.sets[3].moveRange = 2; // after the empty set 2: not counted
    EXPECT_EQ(CountUsableSets(w), 2);
    // Filling the gap at set 2 joins set 3 to the run as well, so the count jumps from 2 to 4.
    w.sets[2].setValue = 1;
    EXPECT_EQ(CountUsableSets(w), 4);
}

TEST(OrganiseRules, TheMembersShareIsRoundedUpAndNoMembersCostNothing)
{
    // The share is full * present / members, rounded up: 10 * 1 / 3 is 3.33 and costs 4, 10 * 2 /
    // 3 is 6.67 and costs 7. Exact shares such as 80 * 3 / 4 = 60 must not gain one.
    struct Case
    {
        long long full;
        int present, members;
        long long expected;
    } cases[] = {
        {80, 4, 4, 80}, {80, 3, 4, 60}, {10, 1, 3, 4}, {10, 2, 3, 7}, {10, 0, 3, 0},
        {500, 3, 6, 250}, // half the members: half the price
        {80, 2, 0, 0},    // a weapon type of no members: no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberShareCost(c.full, c.present, c.members), c.expected)
            << c.full << " x " << c.present << "/" << c.members;
}

model::KVORDocument& OrgDoc()
{
    return *model::GetGameDocument();
}

// The corps belongs to the shared game document, so changes made by one test are still there for
// the next until SetUp clears them.
model::MyCorpsInfo_t& OrgCorps()
{
    return OrgDoc().corps().getCorpsInfo();
}

// The name dialog's answer in these tests.
std::string g_orgTyped;
bool g_orgOk = true;
// The text the page passed in as the starting name at the latest call, kept so that a test can
// check what the player would have seen.
std::string g_orgOffered;
// The typed text is handed over even when the answer is false, so the cancel case shows that the
// page goes by the return value and not by an empty string.
bool OrgTypeName(const std::string& initial, std::string* typed)
{
    g_orgOffered = initial;
    *typed = g_orgTyped;
    return g_orgOk;
}

// Drives the page by calling its key and list handlers directly. A test first fills the corps with
// Add and Enlist, then calls Open, and only then picks a mode, moves the cursor and sends events;
// the results are read from the page and from the corps records themselves.
class OrganisePage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string root = std::string(OSTREVAN_BINARY_DIR) + "/windowsroot/";
        SetDataRoot(root.c_str());
        model::SetModelDataRoot(root);
        CreateGameSingletons();
        LoadDemoSystemTexts();
    }

    // The document outlives the single test, so corps, units, rule options and campaign variables
    // are all reset here. The page is not made yet, since a test has to add its units before Open.
    void SetUp() override
    {
        OrgCorps().Init();
        OrgCorps().ClearUnits();
        OrgDoc().turn().ruleOptions().fill(0);
        model::GetCampaignVariables().Clear();
        home_ = std::make_unique<GMainWinHome>(1920, 1080);
        SetNameEntryProvider(OrgTypeName);
    }
    void TearDown() override
    {
        SetNameEntryProvider(nullptr);
        // The page was built with a plain pointer to the home screen, so it has to go first.
        page_.reset();
        home_.reset();
    }

    // The reference leads into the corps' own unit array, not to a copy, so a test sees what the
    // page writes to the unit.
    CorpsUnitRecord& Add(int weapon)
    {
        const int slot = OrgCorps().AddUnit(OrgDoc(), weapon, -1, -1);
        EXPECT_GE(slot, 0);
        return OrgCorps().units[size_t(slot)];
    }
    // The record's number equals its place in the roster, so a unit whose character index is 3 is
    // crewed by characters[3].
    model::CharacterRecord& Enlist(int i, const char* name)
    {
        model::CharacterRecord& c = OrgCorps().characters[size_t(i)];
        c.number = uint16_t(i);
        std::strcpy(c.name.data(), name);
        c.useByte = 1;
        c.joined = 1;
        return c;
    }
    GHomeFacilityOrganize& Open()
    {
        page_ = std::make_unique<GHomeFacilityOrganize>(home_.get());
        page_->Open();
        return *page_;
    }
    // The mode menu opened and its row chosen that selects `mode`.
    void ChooseMode(int mode)
    {
        page_->OnUnitKeys(kOrganiseModeMenu);
        ASSERT_TRUE(page_->ModeMenuOpen());
        // The menu lists the modes starting from the current one, so the row is the distance
        // forward, modulo 3. Adding 3 keeps it from going negative: from mode 2 to mode 0 it is (0
        // - 2 + 3) % 3 = 1.
        page_->OnModeMenuEvent(UI_LIST_EVENT_DECIDE, (mode - page_->Mode() + 3) % 3);
        ASSERT_EQ(page_->Mode(), mode);
        ASSERT_FALSE(page_->ModeMenuOpen());
    }
    // Units are matched by address because two units of one weapon look alike. Tests ask for the
    // row this way instead of relying on the order of the list; -1 means the unit is not shown.
    int RowOf(const CorpsUnitRecord& u) const
    {
        for (size_t i = 0; i < page_->Units().size(); ++i)
            if (page_->Units()[i] == &u)
                return int(i);
        return -1;
    }
    // Runs the page's updates, which is how the switch delay after a change of list runs out.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            page_->Update(0);
    }

    std::unique_ptr<GMainWinHome> home_;
    std::unique_ptr<GHomeFacilityOrganize> page_;
};

TEST_F(OrganisePage, AChosenCharacterLeavesTheUnitItCrewedForTheSelectedOne)
{
    CorpsUnitRecord& a = Add(kOrgTank);
    CorpsUnitRecord& b = Add(kOrgTank);
    // Zero means no crew, while a real crew is stored as its index plus one. A new unit comes with
    // a generic crew, which is taken off here so that the later checks see just the chosen
    // character.
    a.characterIndex1 = 0;
    b.characterIndex1 = 0;
    Enlist(3, "Aoki");
    Enlist(4, "Baba").treatment = 1; // under treatment: not offered
    Enlist(5, "Chiba");
    a.AssignCharacter(OrgDoc(), 3);
    GHomeFacilityOrganize& page = Open();
    // Aoki is offered although already crewing the first unit; that is what makes the move between
    // units possible.
    ASSERT_EQ(page.Characters().size(), 2u);
    EXPECT_EQ(page.Characters()[0], &OrgCorps().characters[3]);
    EXPECT_EQ(page.Characters()[1], &OrgCorps().characters[5]);

    // The second decide on the unit's row opens the list (the first only taps it).
    page.SetUnitCursor(RowOf(b));
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, RowOf(b));
    ASSERT_EQ(page.Mode(), ORGANISE_CHARACTERS);
    EXPECT_EQ(page.SwitchDelay(), GHomeFacilityOrganize::kSwitchFrames);
    page.OnUnitKeys(kOrganiseModeMenu);
    EXPECT_FALSE(page.ModeMenuOpen()) << "no mode menu over the character list";
    page.OnCharacterListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(b.characterIndex1, 0) << "a decide inside the switch delay is ignored";
    // One frame more than the delay, so that the next decide falls clearly after it.
    Frames(GHomeFacilityOrganize::kSwitchFrames + 1);

    page.SetCharacterCursor(0);
    page.OnCharacterListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(page.Mode(), ORGANISE_CREW);
    EXPECT_EQ(b.GetCharacterIndex(), 3);
    EXPECT_FALSE(a.HasMember()) << "the other unit loses its crew";
    EXPECT_EQ(OrgCorps().characters[3].useByte, 1) << "the character stays in the corps";
    EXPECT_EQ(page.TappedRow(), 0);

    // Back out of the list: nothing changes.
    Frames(3);
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, page.Cursor());
    EXPECT_EQ(page.Mode(), ORGANISE_CREW) << "the first decide on another row taps it";
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, page.Cursor());
    ASSERT_EQ(page.Mode(), ORGANISE_CHARACTERS);
    // No frames pass between opening the list and this cancel: the switch delay holds back a
    // decide, not a cancel.
    page.OnCharacterListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_EQ(page.Mode(), ORGANISE_CREW);
    EXPECT_EQ(b.GetCharacterIndex(), 3);
}

TEST_F(OrganisePage, ASetChangeCostsTheMembersShareAndApplyingRefillsTheUnit)
{
    CorpsUnitRecord& fighter = Add(kOrgFighter);
    CorpsUnitRecord& tank = Add(kOrgTank);
    fighter.members[3] = 0; // three of four members left
    // Nearly empty, so that the refill on applying can be told from fuel left untouched.
    fighter.fuel = 1;
    OrgCorps().SetFunds(50);
    GHomeFacilityOrganize& page = Open();
    ChooseMode(ORGANISE_ARMAMENT);
    EXPECT_EQ(CalcSetChangeCost(OrgDoc(), fighter, 1), kFighterSet1FullCost * 3 / 4);

    // The tank has one usable set: no stepping, no choice.
    page.SetUnitCursor(RowOf(tank));
    // Even set 0, which the tank already carries, is refused as a choice, so no pending entry
    // appears for it.
    EXPECT_FALSE(page.StepPendingSet(+1));
    EXPECT_FALSE(page.SetPendingSet(0));
    EXPECT_TRUE(page.Pending().empty());

    page.SetUnitCursor(RowOf(fighter));
    page.OnUnitKeys(kOrganiseSetForward);
    ASSERT_EQ(page.Pending().size(), 1u);
    EXPECT_EQ(page.Pending()[0].set, 1);
    EXPECT_EQ(page.PendingTotal(), 60);
    page.OnUnitKeys(kOrganiseSetForward);
    EXPECT_EQ(page.Pending()[0].set, 0) << "past the last usable set: back to set 0";
    EXPECT_EQ(page.Pending().size(), 1u) << "one entry per unit";
    EXPECT_EQ(page.CountPendingSetChanges(), 0) << "the unit's own set is no change";
    // Back from set 0 wraps to set 1, the last of the two, which makes the entry a real change
    // again.
    page.OnUnitKeys(kOrganiseSetBack);
    EXPECT_EQ(page.CountPendingSetChanges(), 1);

    page.OpenCheck(GHomeFacilityOrganize::CHECK_APPLY);
    page.OnCheckKeys(kOrganiseAccept);
    EXPECT_EQ(page.CheckOpen(), GHomeFacilityOrganize::CHECK_APPLY) << "50 does not pay 60: the dialog stays";
    EXPECT_EQ(fighter.armamentSet, 0);
    OrgCorps().SetFunds(1000);
    // The refused attempt kept the pending entry, so the same dialog can be accepted once the
    // funds suffice: 1000 - 60 = 940.
    page.OnCheckKeys(kOrganiseAccept);
    EXPECT_EQ(page.CheckOpen(), GHomeFacilityOrganize::CHECK_NONE);
    EXPECT_EQ(OrgCorps().funds, 940);
    EXPECT_EQ(fighter.armamentSet, 1);
    // The fourth member returns although the price covered only the three present.
    EXPECT_EQ(fighter.CountMembers(), 4) << "every member back";
    const model::WeaponInfo_t& w = OrgDoc().tables().getWeaponInfo(kOrgFighter);
    EXPECT_EQ(fighter.fuel, w.GetArmsFuel(1));
    EXPECT_EQ(fighter.ammo[0], 2);
    EXPECT_EQ(fighter.ammo[1], 20);
    EXPECT_TRUE(page.Pending().empty());
}

TEST_F(OrganisePage, BackingOutWithRealChangesAsksFirstAndDiscardingAppliesNothing)
{
    CorpsUnitRecord& fighter = Add(kOrgFighter);
    OrgCorps().SetFunds(1000);
    GHomeFacilityOrganize& page = Open();
    ChooseMode(ORGANISE_ARMAMENT);
    page.SetUnitCursor(0);
    // Choosing a set only records a pending entry; the unit and the funds stay as they are until
    // the apply dialog is accepted, as the checks after the discard show.
    ASSERT_TRUE(page.SetPendingSet(1));
    page.OnUnitListEvent(UI_LIST_EVENT_CANCEL, 0);
    ASSERT_EQ(page.CheckOpen(), GHomeFacilityOrganize::CHECK_DISCARD);
    EXPECT_FALSE(page.IsFinished());
    page.OnCheckKeys(kOrganiseBack);
    EXPECT_EQ(page.CheckOpen(), GHomeFacilityOrganize::CHECK_NONE);
    EXPECT_EQ(page.CountPendingSetChanges(), 1) << "back keeps the changes";

    page.OnUnitListEvent(UI_LIST_EVENT_CANCEL, 0);
    page.OnCheckKeys(kOrganiseAccept);
    EXPECT_TRUE(page.Pending().empty());
    EXPECT_EQ(fighter.armamentSet, 0);
    EXPECT_EQ(OrgCorps().funds, 1000);
    // Nothing pending: back leaves the page at once.
    page.OnUnitListEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_TRUE(page.IsFinished());
}

// With tanks alone, only tabs 0 (all) and 2 (land) have units. Stepping wraps at both ends and
// passes over 1 and 3.
TEST_F(OrganisePage, TabsSkipClassesWithoutUnitsBothWays)
{
    Add(kOrgTank);
    Add(kOrgTank);
    GHomeFacilityOrganize& page = Open();
    EXPECT_EQ(page.Units().size(), 2u);
    page.OnUnitKeys(kOrganiseNextTab);
    EXPECT_EQ(page.ClassTab(), 2) << "past the empty air tab to land";
    page.OnUnitKeys(kOrganiseNextTab);
    EXPECT_EQ(page.ClassTab(), 0) << "past the empty sea tab to all";
    // Backwards from 0 wraps to the empty tab 3 and goes on to 2.
    page.OnUnitKeys(kOrganisePreviousTab);
    EXPECT_EQ(page.ClassTab(), 2);
    EXPECT_EQ(page.Units().size(), 2u);
}

TEST_F(OrganisePage, TheNameDialogNamesTheUnitAndCancelOrEmptyKeepsItsName)
{
    CorpsUnitRecord& tank = Add(kOrgTank);
    // Taken as a string of its own, so the comparison still holds the old text if the unit's name
    // changes.
    const std::string weaponName = tank.GetName();
    GHomeFacilityOrganize& page = Open();
    ChooseMode(ORGANISE_NAME);
    page.SetUnitCursor(0);

    // A usable text together with a cancel: only the refusal can keep the name here. The next step
    // turns this round, with an accepted but empty text.
    g_orgOk = false;
    g_orgTyped = "Ignored";
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(g_orgOffered, "Name") << "a unit without its own name offers \"Name\"";
    EXPECT_EQ(tank.GetName(), weaponName);
    g_orgOk = true;
    g_orgTyped = "";
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(tank.GetName(), weaponName) << "an empty name changes nothing";

    g_orgTyped = "Hawk Eleven!"; // twelve characters: the dialog keeps nine
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(tank.nameKind, 1);
    EXPECT_STREQ(tank.GetName(), "Hawk Elev");
    g_orgTyped = "Kite";
    page.OnUnitListEvent(UI_LIST_EVENT_DECIDE, 0);
    EXPECT_EQ(g_orgOffered, "Hawk Elev") << "a named unit offers its own name";
    EXPECT_STREQ(tank.GetName(), "Kite");
}

TEST_F(OrganisePage, TheModeMenuListsTheModesFromTheCurrentOneAndBackKeepsIt)
{
    Add(kOrgTank);
    GHomeFacilityOrganize& page = Open();
    ChooseMode(ORGANISE_NAME);
    page.OnUnitKeys(kOrganiseModeMenu);
    page.OnModeMenuEvent(UI_LIST_EVENT_CANCEL, 0);
    EXPECT_FALSE(page.ModeMenuOpen());
    EXPECT_EQ(page.Mode(), ORGANISE_NAME);
    page.OnUnitKeys(kOrganiseModeMenu);
    // The rows start at the current mode, so row 2 from mode 2 gives (2 + 2) % 3 = 1.
    page.OnModeMenuEvent(UI_LIST_EVENT_DECIDE, 2); // two on from the name mode
    EXPECT_EQ(page.Mode(), ORGANISE_ARMAMENT);
    // Outside the armament mode the set keys show the transformed type.
    ChooseMode(ORGANISE_CREW);
    page.OnUnitKeys(kOrganiseSetForward);
    EXPECT_TRUE(page.ShowTransformed());
    // Moving to another row drops the transformed view, so it does not carry over to the next
    // unit.
    page.OnUnitListEvent(UI_LIST_EVENT_ROW_MOVED, 0);
    EXPECT_FALSE(page.ShowTransformed());
}

} // namespace
