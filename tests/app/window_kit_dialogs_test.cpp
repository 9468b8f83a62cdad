// The question dialog, the footer bars and the key-assignment frames.
#include "app/footer_util.h"
#include "app/gdialog.h"
#include "app/key_assign_frame.h"
#include "model/document_event.h"
#include "platform/p_pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ov::platform;
using namespace ov::app;

namespace {

// Stands in for the window that owns the dialog, footer or frames. It appends child reports and
// footer clicks to lists in order of arrival, so a test can prove that something was reported
// once, or not at all. It makes itself visible because footer ownership depends on visibility up
// the tree.
struct Parent : GWindow
{
    Parent() : GWindow(1920, 1080, 0, 0) { SetVisible(true); }
    std::vector<std::pair<int, int>> notices;
    void OnChildNotify(int id, int value) override { notices.emplace_back(id, value); }
    struct Click
    {
        int menu, command, event, item;
    };
    std::vector<Click> clicks;
    void OnPCFooterCallback(void*, int menu, int command, int event, int item) override
    {
        clicks.push_back({menu, command, event, item});
    }
};

// Clears the pads, then sets just the triggered mask of pad 0. The press stays there until the
// next p_pad_reset, so a test clears it before it runs further frames.
void Press(uint32_t mask)
{
    p_pad_reset();
    p_pad_get_state(0)->triggered = mask;
}

struct DialogTest : ::testing::Test
{
    Parent parent;
    GDialog* dialog = new GDialog(8, -1, -1);
    void SetUp() override
    {
        p_pad_reset();
        // Both calls use id 7, which comes back as the return value of ProcessPad and as the id in
        // the parent's notice.
        parent.SetChild(dialog, 7);
        dialog->SetParent(&parent, 7);
    }
    void TearDown() override { p_pad_reset(); }
    // Runs the slide-in to the waiting state.
    void OpenAndWait()
    {
        dialog->Open(0);
        for (int i = 0; i < 6; ++i)
            dialog->Animate();
        ASSERT_TRUE(dialog->IsWaiting());
    }
};

TEST_F(DialogTest, AnswerByMaskThenFiveFrameSlideAndOneReport)
{
    struct Case
    {
        uint32_t mask;
        int answer;
    };
    // 0x4 answers 0 and 0x2 answers 1; with both pressed (0x6) the answer is 0, so 0x4 wins. The
    // same dialog serves the three rounds, which also proves that it can be opened again after it
    // has hidden itself.
    for (const Case c : {Case{0x4, 0}, Case{0x2, 1}, Case{0x6, 0}}) {
        SCOPED_TRACE(c.mask);
        parent.notices.clear();
        ov::model::zqCEvent event;
        // Each round hands over a fresh event before opening, so a signal from an earlier round
        // cannot satisfy the waits below.
        dialog->SetAnswerEvent(&event);
        OpenAndWait();
        EXPECT_EQ(dialog->x(), 0);
        Press(c.mask);
        EXPECT_EQ(dialog->ProcessPad(), 7);
        EXPECT_EQ(dialog->GetAnswer(), c.answer);
        EXPECT_EQ(dialog->GetState(), GDialog::Answered);
        p_pad_reset();
        dialog->Animate(); // the answered frame turns into the slide-out
        EXPECT_EQ(dialog->GetState(), GDialog::Leaving);
        // The slide-out runs from 0 to -240. The parent must hear nothing during these five
        // frames, even on the one that reaches the target.
        for (int frame = 1; frame <= 5; ++frame) {
            dialog->Animate();
            EXPECT_TRUE(parent.notices.empty()) << "frame " << frame;
        }
        EXPECT_EQ(dialog->x(), -240) << "the fifth frame reaches the target";
        dialog->Animate(); // the sixth frame ends the slide and reports
        ASSERT_EQ(parent.notices.size(), 1u);
        EXPECT_EQ(parent.notices[0], std::make_pair(7, c.answer));
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(event.wait(0), 0) << "signalled";
        EXPECT_EQ(event.answer(), c.answer);
        // The first wait used up the signal, so a second wait with no timeout gives 258 unless the
        // dialog signalled twice.
        EXPECT_EQ(event.wait(0), 258) << "signalled once";
    }
}

TEST_F(DialogTest, KeysDuringTheSlideInAreIgnoredAndAReopenSlidesFromTheRight)
{
    dialog->Open(0);
    EXPECT_EQ(dialog->x(), 240);
    // A press during the slide-in is dropped, not stored: the answer stays at -1, which means none
    // yet.
    Press(0x4);
    dialog->ProcessPad();
    EXPECT_EQ(dialog->GetAnswer(), -1);
    EXPECT_EQ(dialog->GetState(), GDialog::Opening);
    p_pad_reset();

    // Close on an invisible dialog reports at once; without an event only the parent.
    dialog->SetVisible(false);
    dialog->Close(0);
    EXPECT_EQ(parent.notices.size(), 1u);

    // Reopening must set the start position again instead of going on from where the dialog was
    // hidden; the question number 8 from the constructor is kept.
    dialog->Open(0);
    EXPECT_EQ(dialog->x(), 240);
    EXPECT_EQ(dialog->GetQuestion(), 8);
}

TEST_F(DialogTest, AChildsReportIsTheAnswer)
{
    OpenAndWait();
    // The answer is the child's id, 3; the value 0 passed with it is not used as the answer.
    dialog->OnChildNotify(3, 0);
    EXPECT_EQ(dialog->GetAnswer(), 3);
    EXPECT_EQ(dialog->GetState(), GDialog::Answered);
}

TEST(FooterBar, ButtonNumbersGiveTheirPadMasks)
{
    // The index is the button number. Buttons 1 and 2 give 0x4 and 0x2, the masks that answer the
    // question dialog with 0 and 1.
    const uint32_t masks[] = {0x1000, 0x4, 0x2, 0x8, 0x1, 0x800, 0x200, 0x100, 0x400};
    for (int b = 0; b < 9; ++b) {
        const PadRecord* r = FooterButtonToPadInput(b);
        EXPECT_EQ(r->held, masks[b]) << b;
        EXPECT_EQ(r->triggered, masks[b]) << b;
        EXPECT_EQ(r->repeat, 0u);
    }
    // The second call overwrites what the first returned, so a caller must read the record before
    // asking for another button. Numbers outside the table, such as 9 and -1, give an empty record
    // and not a null pointer.
    const PadRecord* first = FooterButtonToPadInput(1);
    const PadRecord* second = FooterButtonToPadInput(9);
    EXPECT_EQ(first, second) << "one shared record";
    EXPECT_EQ(second->held, 0u);
    EXPECT_EQ(second->triggered, 0u);
    EXPECT_EQ(FooterButtonToPadInput(-1)->held, 0u);
}

FooterEntry Entry(int command, const char* text)
{
    FooterEntry e;
    e.command = command;
    // strncpy fills the rest with zeros for a short text but writes no terminator for one that
    // fills the count, so keep test texts shorter than the field.
    std::strncpy(e.text, text, sizeof(e.text) - 1);
    return e;
}

TEST(FooterBar, MenusSelectClicksAndTheIgnoredBadInput)
{
    Parent owner;
    CFooterUtil footer;
    const int ids[] = {0, 3};
    // Two layouts, with ids 0 and 3, and three menus: menu numbers 0-2 are valid, which is why
    // menu 3 is refused below.
    ASSERT_TRUE(footer.Init(2, ids, &owner, 3, FOOTER_OWNER_SCREEN, nullptr));
    footer.PauseCurrent(); // nothing current: nothing happens
    EXPECT_FALSE(footer.IsCurrentInputEnabled());

    const FooterEntry two[] = {Entry(1, "OK"), Entry(2, "Back")};
    const FooterEntry four[] = {Entry(1, "A"), Entry(2, "B"), Entry(3, "C"), Entry(4, "D")};
    EXPECT_TRUE(footer.SetMenuEntries(1, 0, 2, two));
    EXPECT_TRUE(footer.SetMenuEntries(2, 3, 4, four));
    EXPECT_FALSE(footer.SetMenuEntries(3, 0, 2, two));
    EXPECT_FALSE(footer.SetMenuEntries(-1, 0, 2, two));

    EXPECT_TRUE(footer.Select(2));
    EXPECT_EQ(footer.GetCurrentMenu(), 2);
    EXPECT_EQ(footer.CurrentTexts().size(), 4u);
    EXPECT_FALSE(footer.Select(7)) << "a menu that does not exist changes nothing";
    EXPECT_EQ(footer.GetCurrentMenu(), 2);

    const FooterCallbackRecord* rec = footer.GetRecord(1);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->layoutId, 3);
    // Items count from 1 while entries count from 0: item 2 is four[1], whose command is 2. The
    // owner gets the item number unchanged. Of these four calls just the last one reaches it.
    footer.DispatchButton(rec, 3, 0, 0); // item 0: nothing
    footer.DispatchButton(rec, 2, 2, 0); // not a choice: nothing
    footer.DispatchButton(rec, 3, 5, 0); // past the four entries: ignored
    footer.DispatchButton(rec, 3, 2, 0);
    ASSERT_EQ(owner.clicks.size(), 1u);
    EXPECT_EQ(owner.clicks[0].menu, 2);
    EXPECT_EQ(owner.clicks[0].command, 2) << "entry 1's command";
    EXPECT_EQ(owner.clicks[0].item, 2);

    // More than ten layouts: the first ten are kept.
    CFooterUtil many;
    // The ids repeat on purpose: there are six different ones, so a count of 10 shows that repeats
    // take a place of their own.
    const int ids12[12] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
    many.Init(12, ids12, &owner, 1, FOOTER_OWNER_WINDOW, nullptr);
    EXPECT_EQ(many.GetLayoutCount(), 10);
}

struct FrameTest : ::testing::Test
{
    Parent root;
    GWinLBFrame* a = new GWinLBFrame(0, 0, 0, 0);
    GWinLBFrame* b = new GWinLBFrame(0, 0, 0, 0);
    void SetUp() override
    {
        // Frame a is constructed, added and created before b; the registry test relies on a
        // standing first.
        root.SetChild(a, 2);
        a->SetParent(&root, 2);
        root.SetChild(b, 3);
        b->SetParent(&root, 3);
        a->OnCreate();
        b->OnCreate();
    }
};

TEST_F(FrameTest, TheFirstShownTakingPartFrameOwnsTheFooter)
{
    // This puts b behind a, which keeps priority 0, so a comes first in the registry and owns the
    // footer while it is open.
    b->SetPriority(-0.1f);
    a->SetFlagAt148();
    b->SetFlagAt148();
    a->UpdateFooter();
    b->UpdateFooter();
    EXPECT_TRUE(a->IsFooterShown());
    EXPECT_FALSE(b->IsFooterShown());

    a->Close(0);
    // The footer that a gave up shows on b once b is updated. The IsFooterOwner checks further
    // down need no update in between: they follow the current state.
    b->UpdateFooter();
    EXPECT_TRUE(b->IsFooterShown());
    a->Open(0);
    root.SetVisible(false); // invisible up the tree: no frame owns the footer
    EXPECT_FALSE(a->IsFooterOwner());
    EXPECT_FALSE(b->IsFooterOwner());
    root.SetVisible(true);
    a->SetLevel(0);
    EXPECT_TRUE(b->IsFooterOwner()) << "level 0 does not compete";
}

TEST_F(FrameTest, RegistryOrderAndTheFrameThatDoesNotTakePart)
{
    const auto& reg = GWinLBFrame::Registry();
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg[0], a);
    // Setting an unchanged priority is not without effect: the frame is queued again behind its
    // equals, so the order turns from a, b to b, a.
    a->SetPriority(0.0f); // same value: behind the others of that priority
    EXPECT_EQ(reg[0], b);
    EXPECT_EQ(reg[1], a);
    a->UpdateFooter();
    EXPECT_FALSE(a->IsFooterShown()) << "not marked: never shows";
}

} // namespace
