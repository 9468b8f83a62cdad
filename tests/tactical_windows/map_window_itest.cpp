// The map window and the stack popup on the real screen: MAP6 from the
// program's entry, input played through the real pad path.
#include "tactical_windows/pad_entry.h"

namespace {

using MapWindowEntry = tacentry::PadEntry;

const std::string LIST = MapWindowEntry::N(ov::REQ_LIST);
// Side 0's command phase, the pointer on the transport's hex, a click: the
// map command thread asks the stack popup.
const std::string OPEN_POPUP = "wait phase 0 5\n"
                               "hex 4 4\n"
                               "frames 5\n"
                               "click left\n"
                               "wait open 5\n"
                               "frames 3\n";
// The popup's rows follow the pointer: take it off the popup before the pad
// picks a row.
const std::string OFF_POPUP = "move 5 5\n"
                              "frames 3\n";

TEST_F(MapWindowEntry, TheTransportsHexAsksTheStackPopupAndCancelAnswersOnce)
{
    const int status = Play(OPEN_POPUP + "click right\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_FALSE(pad.Failed()) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("answer " + LIST + " word 8 signals 1"), 1) << log;
    EXPECT_GE(Count("open 5 "), 1) << log;
    EXPECT_GE(Count("closed 5 "), 1) << log;
}

TEST_F(MapWindowEntry, ALoadedTroopDecidedAtTheSecondLevelAnswersItsWord)
{
    const int status = Play(OPEN_POPUP + OFF_POPUP + "pad 1024\n" // right: into the carrier's cargo
                                         "frames 3\n"
                                         "row 1\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    // The carrier's second passenger: troop 4 of side 0.
    EXPECT_EQ(Count("answer " + LIST + " word " + std::to_string(4 * 65536) + " signals 1"), 1) << log;
}

TEST_F(MapWindowEntry, CancelBelowTheTopAscendsAndAtTheTopAnswersEightOnce)
{
    const int status = Play(OPEN_POPUP + OFF_POPUP + "pad 1024\n"
                                         "frames 3\n"
                                         "click right\n" // up a level: still open
                                         "frames 5\n"
                                         "wait open 5\n"
                                         "click right\n"
                                         "wait answer " + LIST + "\n"
                                         "frames 5\n"
                                         "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(run.unanswered, 0) << log;
    EXPECT_EQ(Count("answer " + LIST + " "), 1) << log;
    EXPECT_EQ(Count("answer " + LIST + " word 8 signals 1"), 1) << log;
    EXPECT_EQ(Count("closed 5 "), 1) << log;
}

TEST_F(MapWindowEntry, RightClicksOnTheMapAskForTheMenuOnce)
{
    const int status = Play("wait phase 0 5\n"
                            "hex 6 6\n"
                            "wheel 1\n"
                            "frames 3\n"
                            "click right\n"
                            "frames 3\n"
                            "click right\n"
                            "frames 10\n"
                            "quit\n");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(Count("open 59 "), 1) << log;
}

TEST_F(MapWindowEntry, ARequestLeftOpenAtTheEndIsUnsignalled)
{
    Play("wait phase 0 5\n"
         "hex 4 4\n"
         "frames 5\n"
         "click left\n"
         "wait open 5\n"
         "quit\n");
    EXPECT_EQ(run.unanswered, 1) << log;
    EXPECT_EQ(Count("unsignalled " + LIST), 1) << log;
}

} // namespace
