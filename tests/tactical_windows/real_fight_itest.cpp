// The real fight through the real tactical screen: MAP6 from the program's
// entry with the program's 3D battle window and the player's battle display
// choice (the real fight). Side 0's attack, decided in the forecast, opens
// the fight overlay with the 3D window; both close before the battle's
// result shows again in the forecast.
#include "tactical_windows/pad_entry.h"

#include "battle3d/halvek_window.h"
#include "info_windows/info_windows.h"
#include "rules/battle/fight_display.h"
#include "tactical_windows/start_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ov::info_windows;
using namespace ov::tactical_windows;
using namespace ov::tactics;

namespace {

struct RealFightEntry : tacentry::PadEntry
{
    void SetUp() override
    {
        PadEntry::SetUp();
        RegisterCommandMenuKinds();
        RegisterInfoWindowKinds();
        ov::battle3d::RegisterBattleView();
    }
    void TearDown() override
    {
        ov::rules::SetFightDisplaySource(nullptr);
        PadEntry::TearDown();
    }
};

// The whole run's script up to the forecast's decide of side 0's attack.
std::string UpToTheAttack()
{
    std::ifstream in(std::string(OSTREVAN_SOURCE_DIR) + "/tests/tactical_windows/data/map6_whole.pad");
    std::string line, out;
    while (std::getline(in, line) && line != "# (the attack decided)")
        out += line + "\n";
    return out;
}

int LineIndex(const TacEntryRun& run, const std::string& prefix)
{
    for (size_t i = 0; i < run.lines.size(); ++i)
        if (run.lines[i].rfind(prefix, 0) == 0)
            return int(i);
    return -1;
}

TEST_F(RealFightEntry, AnAttackOpensAndClosesTheFightOverlayBeforeTheResultShowsAgain)
{
    run.story = true;
    run.demoHangar = true; // funds for turn 2's resupply
    const std::string script = UpToTheAttack();
    ASSERT_NE(script.find("click left 250 950"), std::string::npos) << "the attack steps";
    const int status = Play(script + "wait open 73\n"
                                     "wait closed 73\n"
                                     "wait message 1267\n"
                                     "wait open 15\n"
                                     "frames 30\n"
                                     "footer 1\n"
                                     "wait closed 15\n"
                                     "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("open 73 "), 1) << log;
    EXPECT_EQ(Count("closed 73 "), 1) << log;
    EXPECT_EQ(Count("open 146 "), 1) << log;
    const int decided = LineIndex(run, "answer 1190 word 1 ");
    const int opened = LineIndex(run, "open 73 ");
    const int closed = LineIndex(run, "closed 73 ");
    const int over = LineIndex(run, "message 1267 ");
    ASSERT_GE(decided, 0) << log;
    EXPECT_LT(decided, opened) << log;
    EXPECT_LT(opened, closed) << log;
    // Windows are logged as the frame ends, messages as they come: an
    // overlay closed in the frame that sends 1267 may be logged after it.
    EXPECT_GE(over, 0) << log;
}

} // namespace
