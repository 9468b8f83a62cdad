// The campaign from the real entry through playrun scripts on the demo data:
// the whole round from the title to the home base after a won battle, the
// same round after a battle lost by the turn limit, and a briefing backed
// out of. Each transcript must hold the expected lines in this order (other
// lines, such as sounds and the battle's windows, may come between them).
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string RunWalk(const std::string& script, int& status)
{
    return ov::test::RunBuiltTool("playrun " + std::string(OSTREVAN_SOURCE_DIR) + "/tests/home/data/" + script, status,
                                  false);
}

std::string MissingInOrder(const std::string& transcript, const std::vector<std::string>& expected)
{
    return ov::test::FirstLineMissingInOrder(transcript, expected);
}

TEST(PlayrunWalk, TheCampaignGoesFromTheTitleThroughABattleBackToTheHomeBase)
{
    int status = -1;
    const std::string out = RunWalk("campaign_walk.play", status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> expected{
        "screen 2", "screen 9", "voice VOICE\\VOICE001.voi", "window 23 8", "enter 1 0",
        // Group 0 item 0: the script comes back with command 1 for the request page.
        "notice 8 1", "enter 0 0", "row 1 国境の朝", "page title 国境の朝",
        // Stage 1 chosen: its title for the battle, notice 3, the stage preparation.
        "notice 8 3", "screen 10", "title 8 国境の朝", "window 59 0",
        // The footer's confirm starts CAMP1: the adjutant's report, a tank's
        // attack through the forecast, then the infantry takes the red
        // headquarters: banner, the blue troops as they stand (the infantry
        // on the headquarters) and the results.
        "screen 11", "window 31 12", "window 77 15", "window 39 13", "troop 0 3801 14 8 10 100",
        "window 130 49",
        // The story goes on after its map command: home again with the
        // battle's last turn (3), the mission cleared and the next offered.
        "screen 9", "window 23 8", "enter 2 3", "var m001_clear_flag 1", "var Select_Stage_ID -1",
        "row 1 国境の朝 cleared", "row 2 河川渡河作戦"};
    EXPECT_EQ(MissingInOrder(out, expected), "") << out;
    EXPECT_EQ(out.find("troop 1 "), std::string::npos) << "red is eliminated: no red troop is left";
    EXPECT_GT(out.find("row 2 "), out.find("enter 2 3")) << "the second mission is offered once the first is cleared";
}

TEST(PlayrunWalk, BackingOutOfTheBriefingLeavesNoRankAndNoStageAndGoesHomeAgain)
{
    int status = -1;
    const std::string out = RunWalk("briefing_cancel.play", status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> expected{
        "notice 8 3", "screen 10", "window 59 0", "var Rank -1", "var Select_Stage_ID -1",
        // Back in the story, which goes on into the home base (its entry sets Rank 0).
        "screen 9", "window 23 8", "enter 3 0", "var Rank 0", "var Select_Stage_ID -1"};
    EXPECT_EQ(MissingInOrder(out, expected), "") << out;
    EXPECT_EQ(out.find("screen 11"), std::string::npos) << "no battle";
}

// The lines of the transcript that start with one of the prefixes.
std::vector<std::string> LinesStartingWith(const std::string& transcript, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> out;
    std::istringstream in(transcript);
    std::string line;
    while (std::getline(in, line))
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0)
                out.push_back(line);
    return out;
}

// Saved from the home base's system menu, the funds changed, the options
// opened and closed, the save loaded from the same menu: the story resumes
// at its home command (entered as after a load) with the corps as saved.
TEST(PlayrunWalk, AGameSavedAtTheHomeBaseLoadsBackWithItsCorpsAndFunds)
{
    int status = -1;
    const std::string out = RunWalk("home_save_load.play", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(MissingInOrder(out, {"enter 1 0", "funds 123456", "adjutant 1 -1", "notice 8 2", "screen 2", "screen 9", "window 23 8",
                                   "enter 1 0", "funds 123456"}),
              "")
        << out;
    const size_t loaded = out.find("enter 1 0", out.find("notice 8 2"));
    ASSERT_NE(loaded, std::string::npos) << out;
    const std::vector<std::string> corps{"funds ", "adjutant ", "member "};
    const auto saved = LinesStartingWith(out.substr(0, loaded), corps);
    EXPECT_EQ(LinesStartingWith(out.substr(loaded), corps), saved) << out;
    EXPECT_FALSE(saved.empty());
}

// The first mission lost by the rules: a data root whose CAMP1 has a turn
// limit of 1 (the rest linked from the build's loose data), a save made at the
// home base before the battle, the turn passed without an order. The limit
// passed ends the battle in a defeat: the banner, the results, then the
// story takes the player back to the home base with the mission still open
// and chosen again up to its briefing, and the save made before the battle
// loads back as it was written.
TEST(PlayrunWalk, AMissionLostByTheTurnLimitLeavesItOpenForAnotherTryAndTheSaveWhole)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/ov_defeat_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    struct Remove
    {
        fs::path dir;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removeRoot{root};
    const fs::path from = fs::path(OSTREVAN_BINARY_DIR) / "windowsroot";
    // The loose data only (no packs), so that the map below is the one read.
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().filename() != "Map" && e.path().filename() != "PK")
            fs::create_symlink(e.path(), root / e.path().filename());
    fs::create_directories(root / "Map");
    for (const auto& e : fs::directory_iterator(from / "Map"))
        if (e.path().filename() != "CAMP1.JQM")
            fs::create_symlink(e.path(), root / "Map" / e.path().filename());
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/data/maps/camp1.map");
    std::ostringstream source;
    for (std::string line; std::getline(in, line);)
        source << (line.rfind("turns ", 0) == 0 ? "turns 1" : line) << "\n";
    const std::string mapSource = (root / "camp1.map").string();
    std::ofstream(mapSource) << source.str();
    int status = -1;
    const std::string made =
        ov::test::RunBuiltTool("mapc " + mapSource + " " + (root / "Map" / "CAMP1.JQM").string(), status);
    ASSERT_EQ(status, 0) << made;

    const std::string out =
        ov::test::RunBuiltTool("playrun --root " + root.string() + " " + std::string(OSTREVAN_SOURCE_DIR) +
                                   "/tests/home/data/campaign_defeat.play",
                               status, false);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> expected{
        "enter 1 0", "row 1 国境の朝", "notice 8 3", "screen 10", "screen 11",
        // The defeat banner (the commander's defeat line) and the results, then
        // the story and the home base again, the mission not cleared.
        "window 39 13", "voice VOICE/OFFICER/A/A51.ogg", "window 130 49", "screen 9", "window 23 8",
        "var m001_clear_flag 0",
        // The mission is offered again and chosen: its briefing opens.
        "row 1 国境の朝", "notice 8 3", "screen 10", "title 8 国境の朝", "window 59 0",
        // Backed out of, home again; the save loaded.
        "screen 9", "window 23 8", "screen 2", "screen 9", "window 23 8"};
    EXPECT_EQ(MissingInOrder(out, expected), "") << out;
    EXPECT_EQ(out.find("row 1 国境の朝 cleared"), std::string::npos) << "the lost mission is not cleared\n"
                                                                     << out;
    EXPECT_EQ(out.find("row 2 "), std::string::npos) << "no next mission after a defeat\n" << out;
    const size_t loaded = out.rfind("screen 2");
    ASSERT_NE(loaded, std::string::npos) << out;
    const std::vector<std::string> corps{"funds ", "adjutant ", "member "};
    const size_t battle = out.find("screen 11");
    const auto saved = LinesStartingWith(out.substr(0, battle), corps);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(LinesStartingWith(out.substr(loaded), corps), saved) << out;
}

// The home base's footer bar shows its system menu button and a click on it
// opens the system menu (the walk waits for it, or ends with exit 1); the bar
// is hidden while a page with its own footer is open.
TEST(PlayrunWalk, TheHomeFooterBarsButtonOpensTheSystemMenu)
{
    int status = -1;
    const std::string out = RunWalk("home_footer.play", status);
    ASSERT_EQ(status, 0) << out;
    const std::string button = "name=CMN_TXT_KEY_ASSIGN_01 value=システムメニュー";
    const size_t shown = out.find(button);
    ASSERT_NE(shown, std::string::npos) << out;
    EXPECT_EQ(out.find(button, shown + 1), std::string::npos) << "not shown over the sale page\n" << out;
    EXPECT_NE(out.find("text layer=19 name=CMN_TXT_KEY_ASSIGN_01", shown), std::string::npos)
        << "the page's own footer is shown instead\n" << out;
}

// A script that cannot be read ends before the program starts (exit 2,
// naming its line); an until that is not met within its limit (1,800 frames
// unless a `limit` step sets another) ends the run with exit 1, naming its
// line; so does a battle step whose pad script (named from the play
// script's folder) is missing, cannot be read or waits for messages, which
// only tacrun counts.
TEST(PlayrunWalk, AnUnreadableLineAndAWaitThatNeverEndsNameTheirLine)
{
    struct Case
    {
        const char* script;
        const char* pad; // written beside the script as playrun_PID.pad (null: none)
        int status;
        std::string message;
    };
    const std::string pad = "playrun_" + std::to_string(getpid()) + ".pad";
    const std::string battle = "battle " + pad + "\n";
    const Case cases[] = {
        {"wait 5\njump 3\n", nullptr, 2, "2: cannot read \"jump 3\""},
        {"until screen 7x\n", nullptr, 1, "line 1 (until screen 7x): KIND is not a window kind"},
        {"# the title never becomes the battle\nlimit 90\nuntil screen 11\n", nullptr, 1,
         "line 3 (until screen 11): not met in 90 frames"},
        {"seed -2\n", nullptr, 1, "line 1 (seed -2): N is not a seed"},
        {battle.c_str(), nullptr, 1, "line 1 (battle " + pad + "): cannot read"},
        {battle.c_str(), "frames 5\nclick left 10\n", 1, ".pad:2: cannot read \"click left 10\""},
        {battle.c_str(), "frames 5\nwait message 1267\n", 1,
         ".pad:2: playrun's battles wait for phases and windows, not for messages or answers"},
    };
    for (const Case& c : cases) {
        const std::string path = testing::TempDir() + "/playrun_" + std::to_string(getpid()) + ".play";
        std::ofstream(path) << c.script;
        const std::string padPath = testing::TempDir() + "/" + pad;
        if (c.pad)
            std::ofstream(padPath) << c.pad;
        int status = -1;
        const std::string out = ov::test::RunBuiltTool("playrun " + path, status);
        std::filesystem::remove(path);
        std::filesystem::remove(padPath);
        EXPECT_EQ(status, c.status) << c.script << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.script << out;
    }
}

} // namespace
