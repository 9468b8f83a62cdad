// The orderscript tool on the demo map: scripted orders give the stored output.
#include "tool_goldens.h"

#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "rules/framework/engine_window.h"
#include "harness/rules/order_script.h"
#include "harness/rules/tool_map_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::rules {
namespace {

std::string Script(const char* name)
{
    return std::string(OSTREVAN_SOURCE_DIR) + "/tests/rules/orderscripts/" + name;
}

TEST(OrderScriptTool, DemoMapScriptsMatchTheGoldens)
{
    struct Case
    {
        const char* name;
        const char* args;
    };
    // The game runs on the real turn thread; "turns" ends three turns
    // through the engine window, walking a troop up to the enemy's line.
    const Case cases[] = {{"move", ""}, {"cancel", ""}, {"stop", ""}, {"turns", " --option 37=0 --seed 3"}};
    for (const Case& c : cases) {
        int status = 0;
        const std::string script = Script(("map2_" + std::string(c.name) + ".txt").c_str());
        std::string out =
            test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM") + " " + script + c.args, status);
        EXPECT_EQ(status, 0) << c.name;
        test::ExpectToolGolden("map2_orders_" + std::string(c.name) + ".txt", out);
    }
}

TEST(OrderScriptTool, RefusesBadInput)
{
    int status = 0;
    test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM"), status);
    EXPECT_EQ(status, 2) << "no script";
    test::RunRulesTool("orderscript",
                       test::DemoMapPath("MAP2.JQM") + " " + Script("map2_move.txt") + " --human 9", status);
    EXPECT_EQ(status, 2) << "no such side";
    test::RunRulesTool("orderscript", test::DemoMapPath("MAP2.JQM") + " /nonexistent/script.txt", status);
    EXPECT_EQ(status, 1);
    test::RunRulesTool("orderscript", test::DemoMapPath("NOSUCH.JQM") + " " + Script("map2_move.txt"),
                       status);
    EXPECT_EQ(status, 1);
}

// The script's game in process: the turn thread started the map command
// thread and waits for the human side; the map thread is stopped while it
// waits on a request that is never answered, and the turn goes on without a
// map window to the production wait.
TEST(OrderScriptGame, TheTurnThreadWaitsForTheHumanAndGoesOnWithoutTheMapThread)
{
    ov::model::KVORDocument doc;
    ov::model::SetGameDocument(&doc);
    std::string error;
    ASSERT_TRUE(SetUpToolMap(doc, test::DemoMapPath("MAP2.JQM"), {}, error)) << error;
    SeedRandomTable(doc, 1);
    {
        MapWinHarness stage(doc);
        OrderGame game(doc, stage, 0);
        ASSERT_TRUE(game.start(error)) << error;
        EXPECT_EQ(game.where(), "turn 1 phase 5 side 0 waiting 1");
        ASSERT_NE(stage.mapWin(), nullptr);
        stage.setAnswer(REQ_SCREEN_REFRESH, {true, 0});
        stage.post(MW_SELECT, PackHalves(0, 2), 0);
        ASSERT_TRUE(stage.settle());
        EXPECT_EQ(stage.mapWin()->waitingOn(), uint32_t(REQ_SCREEN_REFRESH));
        EXPECT_TRUE(stage.shutdown());
        EXPECT_EQ(stage.mainWindow().getSubWindow(), nullptr);
        game.postToEngine(MSG_END_HUMAN_TURN);
        ASSERT_TRUE(game.waitForHuman());
        EXPECT_EQ(game.where(), "turn 1 phase 6 side 0 waiting 1");
    }
    ov::model::SetGameDocument(nullptr);
}

} // namespace
} // namespace ov::rules
