// The investment window: raising rows, paying, switches paid once, the
// questions before leaving and confirming, and the three-row scroll.
#include "app/invest_table.h"
#include "app/invest_window.h"
#include "app/system_data_service.h"
#include "app/warning_window.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::app;


namespace {

InvestWorkRow Row(int kind, int levels, int cost)
{
    InvestWorkRow r;
    r.kindId = kind;
    r.stepKind = IsSwitchKind(kind) ? 1 : 0;
    r.levelCount = levels;
    // costs[l] is the price of the step up to level l and grows with it: 3 levels at 100 cost 100,
    // then 200, so 300 in all.
    for (int l = 1; l < levels; ++l)
        r.costs[static_cast<size_t>(l)] = cost * l;
    r.unlocked = true;
    return r;
}

struct Parent : GWindow
{
    Parent() : GWindow(1920, 1080, 0, 0) { SetVisible(true); }
};

struct ExtendTest : ::testing::Test
{
    Parent parent;
    GWinExtend* window = new GWinExtend(0, 0, 0, 0);
    void SetUp() override
    {
        // The save block and the row table outlive a test, so both are filled afresh before the
        // window is created and opened.
        std::memset(SystemSaveDataBlock(), 0, SYSTEM_SAVE_BLOCK_BYTES);
        SystemSaveDataBlock()[SYSTEM_BLOCK_INVEST_UNLOCK] = 1;
        // Tests address rows by index, not by kind: index 2 is kind 15, the switch at 500, and
        // index 1 is the free one.
        InvestRows() = {Row(0, 3, 100), Row(1, 2, 0), Row(15, 2, 500), Row(2, 2, 50), Row(3, 2, 50)};
        SetCorpsFunds(1000);
        parent.SetChild(window, 4);
        window->SetParent(&parent, 4);
        window->OnCreate();
        window->Open(0);
        // Open only starts the opening; the window needs some frames to reach Input, the state the
        // tests begin from.
        for (int i = 0; i < 10; ++i)
            window->FrameWork(0);
        ASSERT_EQ(window->GetState(), GWinExtend::Input);
    }
    void TearDown() override { FreeInvestTable(); }
};

TEST_F(ExtendTest, LevelsCostUntilTheLastAndFundsLimitTheSteps)
{
    // The answer is 1 for a step taken, 0 at the last level and -1 when the funds do not suffice.
    EXPECT_EQ(window->RaiseCurrent(), 1);
    EXPECT_EQ(window->GetTotal(), 100);
    EXPECT_EQ(window->RaiseCurrent(), 1);
    EXPECT_EQ(window->GetTotal(), 300);
    EXPECT_EQ(window->RaiseCurrent(), 0) << "the last level does not rise";
    EXPECT_EQ(window->GetTotal(), 300) << "and costs nothing";
    EXPECT_EQ(window->GetFundsLeft(), 700);

    // 300 is already chosen, and 300 + 500 exceeds 400.
    SetCorpsFunds(400);
    window->Handle(0, 0x200);
    window->Handle(0, 0x200); // the switch row, 500
    EXPECT_EQ(window->RaiseCurrent(), -1) << "not enough funds";
    EXPECT_EQ(InvestRows()[2].current, 0) << "the step is undone";
}

TEST_F(ExtendTest, ASwitchPaidOnceFlipsFreely)
{
    window->Handle(0, 0x200);
    window->Handle(0, 0x200);
    ASSERT_EQ(window->CurrentRow(), 2);
    EXPECT_EQ(window->RaiseCurrent(), 1);
    EXPECT_EQ(window->GetTotal(), 500);
    EXPECT_EQ(window->RaiseCurrent(), 1); // off again: paid, so free
    EXPECT_EQ(window->RaiseCurrent(), 1);
    // Three flips leave the switch on with its 500 counted once.
    EXPECT_EQ(window->GetTotal(), 500);
}

TEST_F(ExtendTest, LeavingAsksOnlyAfterChangesAndFreeStepsNeedNoQuestion)
{
    window->Handle(0x2, 0);
    EXPECT_EQ(window->GetState(), GWinExtend::Closing) << "no changes: leaves at once";

    // The window is closing after the first part, so it is opened again and run back to Input.
    window->Open(0);
    for (int i = 0; i < 10; ++i)
        window->FrameWork(0);
    window->Handle(0, 0x200); // row 1 costs nothing
    window->Handle(0x4, 0);
    EXPECT_TRUE(window->IsChanged());
    window->Handle(0x2, 0);
    EXPECT_EQ(window->GetState(), GWinExtend::Input) << "asks first";
    EXPECT_FALSE(window->GetMessage().empty());
    window->Handle(0x1000, 0);
    EXPECT_EQ(window->GetState(), GWinExtend::Closing) << "free steps confirm without a question";
}

TEST_F(ExtendTest, ThreeRowsShownTheListScrolls)
{
    for (int i = 0; i < 6; ++i)
        window->Handle(0, 0x200);
    // Five rows with three in view: the row is scroll + cursor, 2 + 2 = 4. Six presses for four
    // possible steps show that the cursor stops at the end; wrapping round would give row 1.
    EXPECT_EQ(window->GetCursor(), 2);
    EXPECT_EQ(window->GetScroll(), 2);
    EXPECT_EQ(window->CurrentRow(), 4);
    for (int i = 0; i < 6; ++i)
        window->Handle(0, 0x800);
    EXPECT_EQ(window->CurrentRow(), 0);
}

// A raise the funds refuse opens the window's own warning with message 39;
// a raise that fits opens nothing.
struct ExtendWarningTest : ExtendTest
{
    void SetUp() override
    {
        // Must come first: the base SetUp runs OnCreate, and the warning looked up as child 1
        // needs its kind registered by then.
        RegisterWarningWindowKind();
        ExtendTest::SetUp();
    }
};

TEST_F(ExtendWarningTest, ARefusedRaiseShowsMessageThirtyNine)
{
    auto* warning = dynamic_cast<GWinWarning*>(window->FindChild(1));
    ASSERT_NE(warning, nullptr);
    window->Handle(0x4, 0); // row 0: 100 of 1000
    EXPECT_FALSE(warning->IsVisible());
    // Row 0 has taken 100, so the switch would bring the total to 600.
    SetCorpsFunds(400);
    window->Handle(0, 0x200);
    window->Handle(0, 0x200); // the switch row, 500
    window->Handle(0x4, 0);
    EXPECT_TRUE(warning->IsVisible());
    EXPECT_EQ(warning->GetMessageNumber(), 39);
}

} // namespace
