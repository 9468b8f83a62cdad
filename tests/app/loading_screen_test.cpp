// The loading screen: its finished flag around Begin and End, the layout it
// loads once and again after ReleaseLayout, and what it shows.
#include "app/loading_screen.h"
#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

#include <gtest/gtest.h>

using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;

namespace {

struct Loading : ::testing::Test
{
    void SetUp() override
    {
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateUIPlayerMgr();
    }
    void TearDown() override { DestroyUIPlayerMgr(); }
    static bool Shown(UIPlayer* p, const char* name)
    {
        UIBaseObject* o = p->FindObject(CalcNameHash(name));
        return o && o != GetNullUIObject() && o->IsVisible();
    }
};

TEST_F(Loading, FinishedOnlyBetweenEndAndTheNextBegin)
{
    LoadingScreen l;
    EXPECT_FALSE(l.IsFinished());
    l.Begin(0);
    EXPECT_FALSE(l.IsFinished());
    EXPECT_TRUE(l.IsActive());
    ASSERT_NE(l.Layout(), nullptr);
    EXPECT_EQ(GetUIPlayerMgr()->LayerOf(l.Layout()), LoadingScreen::LAYER);
    EXPECT_TRUE(Shown(l.Layout(), "LOAD_CNT_NOW_LOADING"));
    EXPECT_FALSE(Shown(l.Layout(), "LOAD_CNT_PUSH"));
    l.End();
    EXPECT_TRUE(l.IsFinished());
    EXPECT_FALSE(l.IsActive());
    EXPECT_TRUE(l.Layout()->IsPaused());
    EXPECT_FALSE(l.Layout()->IsShown()); // nothing of it stays over the screen

    // A second use keeps the layout; after ReleaseLayout it is loaded again.
    UIPlayer* first = l.Layout();
    l.Begin(0);
    EXPECT_EQ(l.Layout(), first);
    EXPECT_FALSE(l.IsFinished());
    EXPECT_TRUE(l.Layout()->IsShown());
    l.End();
    GetUIPlayerMgr()->DeleteAllPlayers();
    l.ReleaseLayout();
    EXPECT_EQ(l.Layout(), nullptr);
    l.Begin(0);
    EXPECT_NE(l.Layout(), nullptr);
}

} // namespace
