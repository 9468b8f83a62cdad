// The unit dialogs and notices of the battle screen driven directly: the
// merge, supply and repair, pack, income, spoils and occupation windows over
// a small document, each answering its request's event exactly once.
#include "tactical_windows/merge_window.h"
#include "tactical_windows/notice_windows.h"
#include "tactical_windows/supply_window.h"
#include "tactical_windows/weapon_change_window.h"

#include "app/dialog_sound.h"
#include "app/footer_util.h"
#include "model/document_event.h"
#include "model/side_record.h"
#include "rules/framework/user_options.h"
#include "tactical_windows/dialog_support.h"
#include "tactics/tac_fixture.h"

#include "model/game_messages.h"
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ov::app;
using namespace ov::tactical_windows;


namespace {

using ov::model::zqCEvent;

// Pad bits as HandleInput, ProcessPressed and HandlePressed take them. Footer presses go through
// OnPCFooterCallback with a button number instead: 1 is OK, 2 cancel, 7 and 8 the previous and
// next pack.
constexpr uint32_t DLG_DECIDE = 0x4, DLG_CANCEL = 0x2, DLG_LEFT = 0x100, DLG_RIGHT = 0x400;

// Hangs one dialog at a time under a visible parent window, over the small document of
// TacDocFixture. Troops have to be in place before a request is taken, since the dialogs work out
// their options from them.
struct DialogFixture : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        parent.SetVisible(true);
        RecordDialogSounds(true);
    }
    void TearDown() override
    {
        // The recording switch lives outside the fixture, so it is turned off here or it would
        // stay on for later tests.
        RecordDialogSounds(false);
        TacDocFixture::TearDown();
    }
    // Links window and parent both ways before OnCreate runs, so the window already has its place
    // when it sets itself up. No test deletes the window it passes in.
    template <class W> W* Attach(W* w, int id)
    {
        parent.SetChild(w, id);
        w->SetParent(&parent, id);
        w->OnCreate();
        return w;
    }
    // A troop of `members` members of 10 strength whose weapon holds five per unit.
    ov::model::TroopRecord& Unit(int side, int index, int members, int col = 2, int row = 2)
    {
        ov::model::TroopRecord& t = MakeTroop(side, index, col, row, 20, 5, 3, members);
        auto* w = const_cast<ov::model::WeaponInfoAddSkill_t*>(weapons.empty() ? nullptr : &weapons.back());
        // Five members is the cap the merge and repair numbers rest on: 4 and 3 members merge to
        // at most 5, and a troop of 3 has room for 2 more.
        w->members = 5;
        w->strengthPerMember = 10;
        return t;
    }
    GWindow parent{1920, 1080, 0, 0};
};

// --- Merge -----------------------------------------------------------------------

TEST_F(DialogFixture, MergeCountStaysWithinItsBoundsAndTheFooterAnswersIt)
{
    ov::model::TroopRecord& giver = Unit(0, 0, 4);
    ov::model::TroopRecord& receiver = Unit(0, 1, 3);
    giver.experience = 2250;
    receiver.experience = 2875;
    auto* merge = Attach(new GWinMerge(0, 0, 0, 0), 45);
    zqCEvent ev;
    // A value the dialog would not give, so the 4 read at the end must have been written by it.
    ev.setAnswer(-7);
    // The giver comes first, and the last number is the receiver's index. Read the other way
    // round, a receiver of 4 would give bounds of 5 and 5 instead of 4 and 5.
    const int16_t rec[4] = {0, 0, 0, 1};
    merge->TakeRequest({ov::REQ_MERGE_DIALOG, uintptr_t(rec), 0, 0}, &ev);
    ASSERT_TRUE(merge->IsVisible());
    // Totals are the receiver's members after the merge. At least one member moves, so the minimum
    // is 3 + 1 = 4; 4 + 3 = 7 is cut to the cap of 5. The dialog opens on the maximum.
    EXPECT_EQ(merge->MinimumTotal(), 4);
    EXPECT_EQ(merge->MaximumTotal(), 5);
    EXPECT_EQ(merge->ChosenTotal(), 5);
    // A decide press (key or click) off the arrows does nothing.
    merge->ProcessPressed(DLG_DECIDE, 5, 5);
    EXPECT_TRUE(merge->IsVisible());
    EXPECT_EQ(merge->ChosenTotal(), 5);
    // Steps stop at the bounds and still sound.
    merge->HandleInput(DLG_RIGHT);
    EXPECT_EQ(merge->ChosenTotal(), 5);
    // The first step goes from 5 to 4, the second is held at the minimum.
    merge->HandleInput(DLG_LEFT);
    merge->HandleInput(DLG_LEFT);
    EXPECT_EQ(merge->ChosenTotal(), 4);
    // One sound for each of the three arrow steps, the two held at a bound included; the decide
    // press off the arrows added none.
    EXPECT_EQ(DialogSounds(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(ev.signalCount(), 0);
    merge->OnPCFooterCallback(nullptr, 0, 1, 0, 0); // "OK"
    EXPECT_FALSE(merge->IsVisible());
    // The answer is the receiver's new total, not the one member that moves.
    EXPECT_EQ(ev.answer(), 4);
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(merge->Result(), 0);
}

TEST_F(DialogFixture, MergeCancelAnswersZeroAndAFullReceiverKeepsItsCount)
{
    Unit(0, 0, 3);
    Unit(0, 1, 5);
    auto* merge = Attach(new GWinMerge(0, 0, 0, 0), 45);
    zqCEvent ev;
    const int16_t rec[4] = {0, 0, 0, 1};
    merge->TakeRequest({ov::REQ_MERGE_DIALOG, uintptr_t(rec), 0, 0}, &ev);
    // One more than 5 would be 6, above the cap, so the minimum is pulled down to the maximum and
    // only one total is left.
    EXPECT_EQ(merge->MinimumTotal(), 5);
    EXPECT_EQ(merge->MaximumTotal(), 5);
    merge->HandleInput(DLG_LEFT);
    EXPECT_EQ(merge->ChosenTotal(), 5); // never above the cap, never below it either
    merge->HandleInput(DLG_CANCEL);
    EXPECT_EQ(ev.answer(), 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

// --- Supply and repair -----------------------------------------------------------

struct SupplyFixture : DialogFixture
{
    // The dialog gets the record by address and writes the choice back into its entries, so both
    // the record and the event must live until the dialog has been answered.
    GWinSupply* Open(ov::rules::SupplyDialogRecord& rec, zqCEvent& ev)
    {
        auto* w = Attach(new GWinSupply(0, 0, 0, 0), 7);
        w->TakeRequest({ov::MSG_RESUPPLY_DIALOG, uintptr_t(&rec), 0, 0}, &ev);
        return w;
    }
    // Entry 0 is fuel and entry 1 ammunition. The record names troop 0 of side 0, so a test places
    // that troop and sets the side's funds before calling Open.
    static ov::rules::SupplyDialogRecord Record(int fuelCost, int ammoCost)
    {
        ov::rules::SupplyDialogRecord r;
        r.side = 0;
        r.index = 0;
        r.entries[0] = {1, fuelCost, 1, 1};
        r.entries[1] = {1, ammoCost, 1, 1};
        return r;
    }
};

TEST_F(SupplyFixture, OnlyAffordableFuelIsOfferedAndDecideTakesNoAmmunition)
{
    Unit(0, 0, 3);
    // 50 covers the fuel at 40 but not the ammunition at 80, which leaves option 1 alone; left and
    // right then have nowhere to go.
    doc->sides().getSide(0).funds = 50;
    ov::rules::SupplyDialogRecord rec = Record(40, 80);
    zqCEvent ev;
    GWinSupply* w = Open(rec, ev);
    EXPECT_EQ(w->Option(), 1);
    w->HandleInput(DLG_RIGHT);
    w->HandleInput(DLG_LEFT);
    EXPECT_EQ(w->Option(), 1);
    w->ProcessPad(); // the decide key never confirms: only the footer's OK
    EXPECT_TRUE(w->IsVisible());
    w->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(rec.entries[0].chosen, 1);
    EXPECT_EQ(rec.entries[1].chosen, 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(SupplyFixture, BothServicesAreOfferedTogetherOnlyWhenTheFundsCoverTheirSum)
{
    Unit(0, 0, 3);
    // Each service at 100 fits into 120, but their sum of 200 does not. Option 3, both together,
    // is therefore off and the dialog opens on option 2, ammunition alone.
    doc->sides().getSide(0).funds = 120;
    ov::rules::SupplyDialogRecord rec = Record(100, 100);
    zqCEvent ev;
    GWinSupply* w = Open(rec, ev);
    EXPECT_FALSE(w->Enabled()[3]);
    EXPECT_EQ(w->Option(), 2);
    // What the dialog would charge never exceeds the funds.
    EXPECT_LE(w->CurrentCost(), 120);
    EXPECT_EQ(rec.entries[0].chosen, 0);
    // Ammunition was the option the dialog stood on; after a cancel the record must hold neither
    // service as chosen.
    w->HandleInput(DLG_CANCEL);
    EXPECT_EQ(rec.entries[1].chosen, 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(SupplyFixture, RepairModeOffersWhatTheRecordHoldsAndIgnoresTheSupplyMenu)
{
    ov::model::TroopRecord& t = Unit(0, 0, 3);
    // Member 0 is down to 4 of 10, yet repair is not offered for it: the options follow the
    // record, where only replenish is set.
    t.members[0] = 4;
    doc->sides().getSide(0).funds = 100000;
    ov::rules::SupplyRecord rec;
    rec.side = 0;
    rec.index = 0;
    rec.replenish = 2;
    zqCEvent ev;
    auto* w = Attach(new GWinSupply(0, 0, 0, 0), 7);
    // The message decides both the mode and the type read behind the pointer: this one goes with a
    // SupplyRecord, MSG_RESUPPLY_DIALOG with a SupplyDialogRecord. A mixed pair would be misread.
    w->TakeRequest({ov::MSG_SUPPLY_DIALOG, uintptr_t(&rec), 0, 0}, &ev);
    ASSERT_TRUE(w->InRepairMode());
    EXPECT_EQ(w->Option(), 2);
    // The record already carries the answer for the preselected option while the dialog is still
    // open.
    EXPECT_EQ(rec.replenishAnswer, 1);
    EXPECT_EQ(rec.repairAnswer, 0);
    // 3 members and the 2 to replenish; the large funds keep cost from cutting the number.
    EXPECT_EQ(w->MembersAfter(), 5);
    w->OnMenuDecided(false, 0); // a click on the supply menu in repair mode
    EXPECT_EQ(w->Option(), 2);
    w->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

// --- Weapon pack -------------------------------------------------------------------

TEST_F(DialogFixture, PackArrowsSkipUnusablePacksAndCancelAnswersTheCurrentPack)
{
    ov::model::TroopRecord& t = Unit(0, 0, 3);
    auto& w = weapons.back();
    w.defaultSet = 0;
    w.sets[2].ammo[0] = 4; // packs 0 and 2 are usable
    t.armamentSet = 0;
    auto* pack = Attach(new GWinWeaponChange(0, 0, 0, 0), 11);
    zqCEvent ev;
    pack->TakeRequest({ov::REQ_ARMAMENT, uintptr_t(0 | (0 << 16)), 0, 0}, &ev);
    ASSERT_TRUE(pack->IsVisible());
    EXPECT_EQ(pack->PackCount(), 2);
    // Next goes from 0 over the unusable 1 to 2, then over 3 and round to 0; previous goes from 0
    // back round to 2.
    pack->OnPCFooterCallback(nullptr, 0, 8, 0, 0);
    EXPECT_EQ(pack->CursorPack(), 2);
    pack->OnPCFooterCallback(nullptr, 0, 8, 0, 0);
    EXPECT_EQ(pack->CursorPack(), 0);
    pack->OnPCFooterCallback(nullptr, 0, 7, 0, 0);
    EXPECT_EQ(pack->CursorPack(), 2);
    // A click outside every column changes nothing and does not close.
    pack->ProcessPressed(DLG_DECIDE, 1, 1);
    // A close is carried out in FrameWork, so a frame has to run before the window can be said to
    // have stayed open.
    pack->FrameWork(0);
    EXPECT_TRUE(pack->IsVisible());
    EXPECT_EQ(pack->CursorPack(), 2);
    EXPECT_EQ(pack->ChangeCost(2), 0); // rule option 7 is off
    pack->OnPCFooterCallback(nullptr, 0, 2, 0, 0);
    pack->FrameWork(0);
    EXPECT_FALSE(pack->IsVisible());
    // The cursor stands on pack 2, but a cancel answers pack 0, the one the troop carries.
    EXPECT_EQ(ev.answer(), 0);
    EXPECT_EQ(ev.signalCount(), 1);
}

TEST_F(DialogFixture, PackOkAnswersThePackUnderTheCursor)
{
    ov::model::TroopRecord& t = Unit(0, 0, 3);
    weapons.back().sets[1].ammo[0] = 2;
    t.armamentSet = 0;
    auto* pack = Attach(new GWinWeaponChange(0, 0, 0, 0), 11);
    zqCEvent ev;
    ev.setAnswer(-1);
    pack->TakeRequest({ov::REQ_ARMAMENT, 0, 0, 0}, &ev);
    pack->OnPCFooterCallback(nullptr, 0, 8, 0, 0);
    pack->OnPCFooterCallback(nullptr, 0, 1, 0, 0);
    pack->FrameWork(0);
    EXPECT_EQ(ev.answer(), 1);
    EXPECT_EQ(ev.signalCount(), 1);
}

// --- Income ------------------------------------------------------------------------

TEST_F(DialogFixture, IncomeSlidesInAndOutInFourStepsAndSignalsOnce)
{
    auto* income = Attach(new GWinIncome(0, 0, 0, 0), 16);
    ov::rules::SetShownIncome(0);
    zqCEvent ev;
    income->TakeRequest({ov::MSG_INCOME, 0, 0, 0}, &ev);
    std::vector<int> xs, alphas;
    for (int i = 0; i < 6; ++i) {
        // Sampled before each Update, so the first entry is the state on opening. The first Update
        // still shows step 0, which is why 240 appears twice; each later one moves 60 and raises
        // alpha by a quarter of 255, rounded down.
        xs.push_back(income->Slide().x);
        alphas.push_back(income->Slide().alpha);
        income->Update(0);
    }
    EXPECT_EQ(xs[0], 240);
    // One frame a step: 240, 180, 120, 60, 0 and alpha 0, 63, 127, 191, 255.
    EXPECT_EQ(std::vector<int>(xs.begin() + 1, xs.end()), (std::vector<int>{240, 180, 120, 60, 0}));
    EXPECT_EQ(std::vector<int>(alphas.begin() + 1, alphas.end()), (std::vector<int>{0, 63, 127, 191, 255}));
    income->HandlePressed(DLG_DECIDE);
    EXPECT_EQ(income->HandlePressed(DLG_DECIDE), -1); // sliding out: a second press does nothing
    // The count limits the loop, so a dialog that never closes fails the test instead of hanging
    // it.
    for (int i = 0; i < 6 && income->IsVisible(); ++i)
        income->Update(0);
    EXPECT_FALSE(income->IsVisible());
    // It came in from +240 and leaves on the other side.
    EXPECT_EQ(income->Slide().x, -240);
    EXPECT_EQ(ev.signalCount(), 1);
    EXPECT_EQ(DialogSounds(), (std::vector<int>{301}));
}

// --- Spoils ------------------------------------------------------------------------

TEST_F(DialogFixture, SpoilsListUpToSixNamesAndCloseOnceAfterThePress)
{
    auto* spoil = Attach(new GWinSpoil, 44);
    zqCEvent ev;
    spoil->Open(0);
    spoil->TakeRequest({ov::REQ_SPOILS, 3, 0, 0}, &ev);
    EXPECT_EQ(spoil->LineCount(), 1);
    // The heading, one name and five empty rows.
    int rows = 1;
    // Counting starts at 1 because the last row has no line break after it. Empty rows keep the
    // text at seven rows whatever the number of names.
    for (char c : spoil->Text())
        rows += c == '\n';
    EXPECT_EQ(rows, 7);
    // With the name from the request this makes seven, and the list stops at six.
    for (int i = 0; i < 6; ++i)
        spoil->AddLine(3);
    EXPECT_EQ(spoil->LineCount(), 6);
    spoil->AddLine(-1);
    EXPECT_EQ(spoil->LineCount(), 6);
    spoil->HandlePressed(DLG_DECIDE);
    spoil->HandlePressed(DLG_DECIDE);
    // The presses only note the close; the first frame carries it out and signals, and the second
    // frame must not signal again.
    EXPECT_EQ(ev.signalCount(), 0);
    spoil->FrameWork(0);
    EXPECT_FALSE(spoil->IsVisible());
    spoil->FrameWork(0);
    EXPECT_EQ(ev.signalCount(), 1);
}

// --- Occupation --------------------------------------------------------------------

uint32_t g_occupyNow = 0;
// SetClock takes a plain function, so the time it returns sits in a global rather than in the
// fixture.
uint32_t OccupyTestClock()
{
    return g_occupyNow;
}

TEST_F(DialogFixture, OccupationOfAnUnknownTerrainSignalsAtOnce)
{
    GWinOccupy::SetClock(OccupyTestClock);
    auto* occupy = Attach(new GWinOccupy(0, 0, 0, 0), 6);
    zqCEvent ev;
    const int32_t rec[5] = {0, 1, 1, 10, 40};
    occupy->TakeRequest({ov::REQ_OCCUPATION, uintptr_t(rec), 0, 0}, &ev);
    EXPECT_EQ(occupy->Kind(), -1);
    EXPECT_FALSE(occupy->IsVisible());
    // No window opens that could be closed later, so the signal has to come from TakeRequest
    // itself, or the asker would go on waiting.
    EXPECT_EQ(ev.signalCount(), 1);
    // Names are matched as Shift-JIS bytes, so the literals are converted first. A name not known
    // gives -1, the same value Kind holds above.
    EXPECT_EQ(GWinOccupy::BaseKindOfName(tacdlg::Sjis("飛行場").c_str()), 4);
    EXPECT_EQ(GWinOccupy::BaseKindOfName(tacdlg::Sjis("捕虜収容所").c_str()), 18);
    EXPECT_EQ(GWinOccupy::BaseKindOfName("plain"), -1);
    // The clock is shared by the whole class and would otherwise carry over into later tests.
    GWinOccupy::SetClock(nullptr);
}

} // namespace
