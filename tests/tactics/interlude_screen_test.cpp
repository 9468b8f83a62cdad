// The interlude screen (kind 140) in a small host window: its menu, the
// item windows, the way out, and the items whose window the game lacks.
#include "tactics/screen/interlude_screen.h"

#include "app/window_maker.h"
#include "platform/p_pad.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::tactics;

namespace {

// Parent window that records what its child reports. The leaving test reads the list to see when
// the notice comes and with which id and code.
struct InterludeHost : GWindow
{
    InterludeHost() : GWindow(1920, 1080, 0, 0) {}
    void OnChildNotify(int id, int code) override { notices.push_back({id, code}); }
    std::vector<std::pair<int, int>> notices;
};

// A formation window stand-in: remembers how it was opened.
struct FormationStandin : GWindow
{
    FormationStandin() : GWindow(100, 100, 0, 0) {}
    void Open(int mode) override
    {
        opens.push_back(mode);
        SetVisible(true);
    }
    std::vector<int> opens;
};

// Kept outside the fixture because the screen is handed a function without arguments. SetUp puts
// it back to 10, so a test that fills the hangar does not affect the next.
int g_hangarUnits = 0;
int HangarUnits()
{
    return g_hangarUnits;
}

struct InterludeTest : ::testing::Test
{
    void SetUp() override
    {
        GWindowMaker::ResetRegistrations();
        g_hangarUnits = 10;
    }
    void TearDown() override
    {
        // The pad record is shared too, and a key left set would reach the next test.
        Press(0);
        GWindowMaker::ResetRegistrations();
    }
    void Make()
    {
        RegisterInterludeWindowKind();
        GWindow* w = GWindowMaker::Create(KIND_INTERLUDE, 0, 0, 1920, 1080, &host, 5);
        screen = dynamic_cast<GWinScriptInter*>(w);
        ASSERT_NE(screen, nullptr);
        // Attaches the screen only if Create has not done so, since its notices need the parent
        // and the id 5.
        if (!host.FindChild(5))
            host.SetChild(screen, 5);
        // Must come before Open, which compares the count with the limit to choose between the
        // menu and the formation window.
        screen->SetHangarCountSource(HangarUnits);
        screen->Open(0);
    }
    static void Press(uint32_t bits)
    {
        PadRecord* pad = p_pad_get_state(0);
        pad->triggered = bits;
    }
    // Shows the key to exactly one ProcessPad call and then clears it, so that one Key is one
    // press.
    void Key(uint32_t bits)
    {
        Press(bits);
        screen->ProcessPad();
        Press(0);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            screen->FrameWork(0);
    }
    InterludeHost host;
    GWinScriptInter* screen = nullptr;
};

TEST_F(InterludeTest, OpensOnTheMenuAndMovesTheCursorInsideTheGrid)
{
    Make();
    EXPECT_EQ(screen->GetState(), GWinScriptInter::OPENING);
    EXPECT_EQ(screen->SoundsPlayed(), std::vector<int>{305});
    // One frame more than the tween: the frame after its end is the one that has surely changed
    // the state.
    Frames(GWinScriptInter::TWEEN_FRAMES + 1);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::MENU);
    EXPECT_GT(screen->GetPhase(), 0.0f);

    // The four items form a grid of two columns, numbered by row. From 0, right gives 1, down
    // gives 3, left gives 2 and up gives 0 again. A move against an edge keeps the cursor and
    // plays nothing.
    const struct
    {
        uint32_t key;
        int cursor;
        bool sound;
    } steps[] = {
        {0x100, 0, false}, // left at the left edge
        {0x800, 0, false}, // up at the top
        {0x400, 1, true},  {0x400, 1, false}, {0x200, 3, true}, {0x200, 3, false},
        {0x100, 2, true},  {0x800, 0, true},
    };
    for (const auto& s : steps) {
        // Comparing counts catches a sound played for a refused move, which looking at the last
        // sound alone would miss.
        const size_t before = screen->SoundsPlayed().size();
        Key(s.key);
        EXPECT_EQ(screen->GetCursor(), s.cursor) << s.key;
        EXPECT_EQ(screen->SoundsPlayed().size(), before + (s.sound ? 1 : 0)) << s.key;
        if (s.sound) {
            EXPECT_EQ(screen->SoundsPlayed().back(), 309);
        }
    }
}

TEST_F(InterludeTest, AFullHangarOpensTheFormationWindowAtOnce)
{
    GWindowMaker::Register(110, [](int, int, int, int, int) -> GWindow* { return new FormationStandin; });
    // Exactly at the limit, so the limit itself already counts as full. The menu and its opening
    // sound are skipped.
    g_hangarUnits = GWinScriptInter::HANGAR_LIMIT;
    Make();
    EXPECT_EQ(screen->GetState(), GWinScriptInter::CHILD_OPEN);
    auto* form = dynamic_cast<FormationStandin*>(screen->FindChild(0));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsVisible());
    EXPECT_TRUE(screen->SoundsPlayed().empty());
    // Child 1 is made hidden, children of kinds the game lacks stay empty.
    ASSERT_NE(screen->FindChild(1), nullptr);
    EXPECT_FALSE(screen->FindChild(1)->IsVisible());
    EXPECT_EQ(screen->FindChild(2), nullptr);
}

TEST_F(InterludeTest, ItemsOpenTheirWindowOrBringTheMenuBack)
{
    GWindowMaker::Register(110, [](int, int, int, int, int) -> GWindow* { return new FormationStandin; });
    Make();
    Frames(GWinScriptInter::TWEEN_FRAMES + 1);
    Key(0x400); // item 1: the formation window in mode 5
    // Choosing does not open the window at once; the screen first passes through CHOSEN for one
    // tween.
    Key(0x4);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::CHOSEN);
    Frames(GWinScriptInter::TWEEN_FRAMES + 1);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::CHILD_OPEN);
    auto* form = dynamic_cast<FormationStandin*>(screen->FindChild(1));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->opens.back(), 5);
    Key(0x4); // the open window has the input
    EXPECT_EQ(screen->GetState(), GWinScriptInter::CHILD_OPEN);
    // The window's notice brings the menu back.
    screen->OnChildNotify(1, 0);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::OPENING);
    EXPECT_EQ(screen->SoundsPlayed().back(), 305);
    Frames(GWinScriptInter::TWEEN_FRAMES + 1);

    // Items 2 and 3 have no window in this game: the menu comes back.
    for (uint32_t key : {0x200u, 0x400u}) {
        Key(key);
        Key(0x4);
        // The first run of frames ends the choice and, with no window to open, starts the menu's
        // opening; the second ends that opening, so the next pass can press keys.
        Frames(GWinScriptInter::TWEEN_FRAMES + 1);
        EXPECT_EQ(screen->GetState(), GWinScriptInter::OPENING) << screen->GetCursor();
        Frames(GWinScriptInter::TWEEN_FRAMES + 1);
        EXPECT_EQ(screen->GetState(), GWinScriptInter::MENU);
    }
    EXPECT_EQ(screen->GetCursor(), 3);
}

// Key 0x2 asks whether to leave and pressed again withdraws the question; 0x4 confirms it. The
// parent hears of it only after the leaving frames have run.
TEST_F(InterludeTest, LeavingAsksFirstAndTellsTheParent)
{
    Make();
    Frames(GWinScriptInter::TWEEN_FRAMES + 1);
    Key(0x2);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::LEAVE_QUESTION);
    Key(0x2); // back to the menu
    EXPECT_EQ(screen->GetState(), GWinScriptInter::MENU);
    EXPECT_EQ(screen->SoundsPlayed().back(), 4);
    Key(0x2);
    Key(0x4);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::LEAVING);
    // Stops one frame short to fix the moment of the notice: nothing yet, then exactly one with
    // the next frame. Its id 5 is the one given in Make.
    Frames(GWinScriptInter::LEAVE_FRAMES - 1);
    EXPECT_TRUE(host.notices.empty());
    Frames(1);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], std::make_pair(5, 0));
    EXPECT_EQ(screen->GetState(), GWinScriptInter::LEFT);
    // A notice of type -1 shows the menu again.
    screen->OnChildNotify(-1, 0);
    EXPECT_EQ(screen->GetState(), GWinScriptInter::MENU);
}

} // namespace
