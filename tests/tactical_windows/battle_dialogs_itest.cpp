// The battle screen's dialogs on the real screen: MAP6 from the program's
// entry with the real turn-start banner, which holds the turn thread's
// phase start until it has gone, 1.5 s or more after it opened.
#include "tactical_windows/pad_entry.h"

namespace {

using BattleDialogEntry = tacentry::PadEntry;

TEST_F(BattleDialogEntry, TheTurnStartBannerAnswersThePhaseStartOnceAfterItsDisplayTime)
{
    const std::string start = N(ov::REQ_PHASE_START);
    const int status = Play("wait answer " + start + "\nframes 5\nquit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(Count("answer " + start + " word 0 signals 1"), 1) << log;
    const long long opened = MsOf("open 14 "), answered = MsOf("answer " + start + " ");
    ASSERT_GE(opened, 0) << log;
    ASSERT_GE(answered, 0) << log;
    EXPECT_GE(answered - opened, 1500) << log;
}

} // namespace
