// The footer bars that share a layer: the one up hides the others while it is
// up, and what it hid shows again when it goes down (a screen's bar under a
// window's bar, the window's bar paused under the screen's bar again).
#include "app/footer_util.h"
#include "engine/core/data_file.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

#include <gtest/gtest.h>

using namespace ov::ui;
using namespace ov::app;

namespace {

struct FooterCover : ::testing::Test
{
    void SetUp() override
    {
        SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
        CreateUIPlayerMgr();
    }
    void TearDown() override { DestroyUIPlayerMgr(); }

    // A bar with one menu on footer layout `id`, on `layer` (-1: the default).
    static void Make(CFooterUtil& footer, int id, int layer = -1)
    {
        ASSERT_TRUE(footer.InitSingleMenu(id, &footer, FOOTER_OWNER_WINDOW, layer, {{1, "ID_QDIALOG_01"}}));
        ASSERT_NE(footer.GetLayout(0), nullptr) << "footer layout " << id << " not built";
    }
    static bool Shown(const CFooterUtil& footer, int slot = 0) { return footer.GetLayout(slot)->IsShown(); }
};

TEST_F(FooterCover, AWindowsBarHidesTheScreensWhileUpAndItComesBackAfter)
{
    CFooterUtil screen, forecast;
    Make(screen, 2);
    Make(forecast, 3);
    forecast.PauseCurrent(); // nothing current yet: stays as built
    screen.Select(0);
    screen.ResumeCurrent();
    EXPECT_TRUE(Shown(screen));

    // The forecast opens: the screen's bar is paused, the forecast's is up.
    screen.PauseCurrent();
    forecast.Select(0);
    forecast.ResumeCurrent();
    EXPECT_TRUE(forecast.IsUp());
    EXPECT_FALSE(Shown(screen)) << "a paused bar would still draw under the forecast's";
    EXPECT_TRUE(Shown(forecast));

    // The forecast closes, the screen's bar resumes: the forecast's paused
    // bar goes under it.
    forecast.PauseCurrent();
    EXPECT_TRUE(Shown(screen)) << "nothing is up: what was hidden comes back";
    screen.ResumeCurrent();
    EXPECT_TRUE(Shown(screen));
    EXPECT_FALSE(Shown(forecast)) << "the closed forecast's labels stay off the screen's bar";

    // Opened again, it is up again on top.
    screen.PauseCurrent();
    forecast.Select(0);
    forecast.ResumeCurrent();
    EXPECT_TRUE(Shown(forecast));
    EXPECT_FALSE(Shown(screen));
}

TEST_F(FooterCover, AWithdrawnOrReleasedBarAndOtherLayers)
{
    CFooterUtil screen, results, other;
    Make(screen, 2);
    Make(results, 1);
    Make(other, 0, 14);
    screen.Select(0);
    other.Select(0);
    EXPECT_TRUE(Shown(other));
    results.Select(0);
    results.ResumeCurrent();
    EXPECT_FALSE(Shown(screen));
    EXPECT_TRUE(Shown(other)) << "a bar on another layer is left as it is";

    // The battle's bar goes for good: a question over the results pauses
    // their bar, and the battle's does not come back under it.
    screen.Withdraw();
    results.PauseCurrent();
    EXPECT_FALSE(Shown(screen));
    EXPECT_TRUE(Shown(results));

    // A bar that is released while up gives the layer back.
    CFooterUtil popup;
    Make(popup, 3);
    popup.Select(0);
    EXPECT_FALSE(Shown(results));
    popup.Release();
    EXPECT_TRUE(Shown(results));
}

TEST_F(FooterCover, OnlyTheSelectedLayoutOfABarShows)
{
    CFooterUtil forecast;
    const int ids[] = {3, 2, 1};
    ASSERT_TRUE(forecast.Init(3, ids, &forecast, 3, FOOTER_OWNER_WINDOW, nullptr));
    const FooterEntry one[] = {{1, "A"}}, two[] = {{1, "A"}, {4, "B"}}, three[] = {{1, "A"}, {4, "B"}, {2, "C"}};
    forecast.SetMenuEntries(0, 3, 3, three);
    forecast.SetMenuEntries(1, 2, 2, two);
    forecast.SetMenuEntries(2, 1, 1, one);
    forecast.Select(0);
    EXPECT_TRUE(Shown(forecast, 0));
    forecast.Select(2);
    EXPECT_FALSE(Shown(forecast, 0)) << "the three-button bar would draw under the one-button bar";
    EXPECT_FALSE(Shown(forecast, 1));
    EXPECT_TRUE(Shown(forecast, 2));
}

} // namespace
