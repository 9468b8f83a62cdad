// Waits without a time limit end when the game stops.
#include "model/game_document.h"
#include "rules/framework/screen_waits.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ov::rules {
namespace {

// Checks that waiting for a screen ends by an answer, by the window closing or by the game
// stopping. This link leaves requests unanswered, so a second thread has to set a stop flag while
// the test's own thread waits. Those threads use locals by reference and are joined before the
// locals go away.
class UnansweredScreen : public RecordingScreenLink
{
public:
    UnansweredScreen()
    {
        answerNow = false;
        subWindow = false;
    }
};

TEST(ScreenWaits, AnUnansweredRequestReturnsWhenTheGameStops)
{
    auto doc = test::BareDocument(4, 4);
    UnansweredScreen link;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        doc->turn().handOver().endRequest = 1;
    });
    // Nothing answers, so the call can return just because endRequest is set after 60
    // milliseconds; the result is then 1.
    EXPECT_EQ(SendRequestAndWaitNoLimit(*doc, link, REQ_SPOILS, 0), 1);
    stopper.join();
    ASSERT_EQ(link.log.size(), 1u);
    EXPECT_EQ(link.log[0].number, REQ_SPOILS);
    // Sent while the game is already stopping: returns at once.
    EXPECT_EQ(SendRequestAndWaitNoLimit(*doc, link, REQ_SPOILS_COMPUTER, 0), 1);
    EXPECT_EQ(SendRequestAndWait(*doc, link, REQ_FORECAST, 0), 1);
}

TEST(ScreenWaits, AnAnswerCountsWithoutTheSubWindow)
{
    auto doc = test::BareDocument(4, 4);
    RecordingScreenLink link;
    link.subWindow = false;
    link.answer = -1;
    // The link's own answer, -1, must come through, which tells it from the 1 of a stopped game.
    EXPECT_EQ(SendRequestAndWaitNoLimit(*doc, link, REQ_FORECAST, 0), -1);
}

TEST(ScreenWaits, TheYieldLoopEndsWithTheWindowOrWhenTheGameStops)
{
    auto doc = test::BareDocument(4, 4);
    int polls = 0;
    // The third poll reports the window gone, so the loop ends with true after exactly three
    // calls.
    EXPECT_TRUE(YieldWhileBusy(*doc, [&] { return ++polls < 3; }));
    EXPECT_EQ(polls, 3);
    std::atomic<bool> windowUp{true};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        doc->turn().handOver().endRequest2 = 1;
    });
    // windowUp stays true throughout, so false here means that the stop flag ended the loop.
    EXPECT_FALSE(YieldWhileBusy(*doc, [&] { return windowUp.load(); }));
    stopper.join();
}

} // namespace
} // namespace ov::rules
