// The turn thread on a bare two-side document with the stub screens: the
// order of the screens' messages, the turn limit, the game result and the
// stop of a game whose screens do not answer.
#include "model/save_game.h"
#include "rules/turn/turn_game.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ov::rules {
namespace {

std::unique_ptr<KVORDocument> TwoSideGame(int turnLimit, int sides = 2)
{
    auto doc = test::BareDocument(4, 4);
    doc->turn().ruleOptions().fill(0);
    doc->turn().setRuleOption(kOption1Production, 1);
    for (int s = 0; s < 8; ++s) {
        auto& side = doc->sides().getSide(s);
        side.inPlay = s < sides ? 2 : 0;
        side.state = s < sides ? 1 : 0;
    }
    doc->map().mapHeader().bytes[536] = uint8_t(turnLimit);
    doc->map().mapHeader().bytes[537] = uint8_t(turnLimit >> 8);
    doc->turn().phase().bytes[8] = 8;
    return doc;
}

// Pumps the screens on this thread until the turn thread has finished.
bool PumpUntilDone(KVORGameMainThread& t, StubScreens& screens, int seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!t.isFinished()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        screens.pump(5);
    }
    screens.pump(0);
    return true;
}

// The stub screens release the document's scroll slot when they bring a
// hex into view (1222) or are told to give up the scroll (1179): the
// turn thread's scroll wait ends there, not on its fallback.
TEST(TurnThread, StubScreensReleaseTheScrollSlotOnScrollAndOnGiveUp)
{
    auto doc = TwoSideGame(2);
    StubScreens screens;
    KVORGameMainThread thread(*doc, screens); // hands the release over
    for (uint32_t msg : {1222u, 1179u}) {
        SCOPED_TRACE(msg);
        ov::model::zqCEvent ev;
        doc->turn().setScrollEvent(&ev);
        screens.post(MSG_SHOW_SIDE, 0, 0); // any other message leaves the slot alone
        screens.pump(0);
        EXPECT_EQ(ev.wait(0), 258);
        screens.post(msg, (2 << 16) | 3, 0);
        screens.pump(0);
        EXPECT_NE(ev.wait(0), 258);
        doc->turn().releaseScrollEvent(); // an empty slot: nothing happens
    }
}

TEST(TurnThread, TwoSidesTwoTurnsSendTheMessagesInOrder)
{
    auto doc = TwoSideGame(2);
    StubScreens screens;
    // All sides computer: the view follows the side whose phase begins.
    std::string views;
    screens.onMessage = [&](const StubScreens::Entry& e) {
        if (e.msg == REQ_PHASE_START)
            views += std::to_string(doc->turn().phase().GetCurrentSide()) + "/" +
                     std::to_string(doc->turn().getViewSide()) + " ";
    };
    auto t = std::make_unique<KVORGameMainThread>(*doc, screens);
    t->setPassSleep(0);
    doc->turn().setTurnThread(t.get());
    ASSERT_TRUE(t->start("KVORGameMainThread", 0));
    ASSERT_TRUE(PumpUntilDone(*t, screens, 20));
    EXPECT_EQ(views, "0/0 1/1 0/0 1/1 ");
    const std::string turn = "KVORGameMainThread 1262\n"
                             "KVORGameMainThread 1208\nKVORGameMainThread 1209\nKVORGameMainThread 1207\n"
                             "KVORGameMainThread 1208\nKVORGameMainThread 1209\n";
    EXPECT_EQ(screens.text({MSG_NEW_SIDE, MSG_NEW_TURN, REQ_PHASE_START, REQ_PRODUCTION, MSG_PHASE_END,
                            REQ_GAME_OVER, MSG_TURN_THREAD_DONE}),
              turn + "KVORGameMainThread 1263\nKVORGameMainThread 1207\n" + turn +
                  "KVORGameMainThread 1207\nKVORGameMainThread 1195\nKVORGameMainThread 1202\n");
    // The final advance is followed by 1207 and 1211 as every other side's end.
    auto log = screens.log();
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].msg == MSG_PHASE_END) {
            EXPECT_EQ(log[i + 1].msg, 1211u);
        }
    for (const auto& e : log)
        EXPECT_EQ(e.ranOn, "main");
    EXPECT_TRUE(t->isGameOver());
    doc->turn().setTurnThread(nullptr);
}

TEST(TurnThread, TurnLimitThirtyPlaysThirtyTurnsAndEndsWithMarkerFive)
{
    auto doc = TwoSideGame(30, 3);
    StubScreens screens;
    KVORGameMainThread t(*doc, screens);
    t.setPassSleep(0);
    ASSERT_TRUE(t.start("KVORGameMainThread", 0));
    ASSERT_TRUE(PumpUntilDone(t, screens, 60));
    int newTurns = 0;
    for (const auto& e : screens.log())
        newTurns += e.msg == MSG_NEW_SIDE;
    EXPECT_EQ(newTurns, 30);
    EXPECT_EQ(doc->turn().phase().GetTurn(), 31);
    EXPECT_EQ(doc->turn().phase().bytes[9], 5);
    EXPECT_EQ(GameResult(*doc), 3); // no human side, limit passed
    // The last side keeps its phase: its phase 7 ran again and ended the game.
    EXPECT_EQ(doc->turn().phase().GetPhase(), 7);
    EXPECT_EQ(doc->turn().phase().GetCurrentSide(), 2);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(doc->sides().getSide(s).resultReason, 3);
}

TEST(TurnThread, OneSideAndTurnLimitZero)
{
    struct Case
    {
        int sides, limit, turnsPlayed, newTurns;
    } cases[] = {
        {1, 2, 2, 1}, // one alive side still runs its turns; the last advance ends the game
        {2, 0, 1, 0}, // limit 0: the first advance ends the game
    };
    for (const auto& c : cases) {
        auto doc = TwoSideGame(c.limit, c.sides);
        StubScreens screens;
        KVORGameMainThread t(*doc, screens);
        t.setPassSleep(0);
        ASSERT_TRUE(t.start("KVORGameMainThread", 0));
        ASSERT_TRUE(PumpUntilDone(t, screens, 20));
        int starts = 0, turns = 0, steps = 0;
        for (const auto& e : screens.log()) {
            starts += e.msg == MSG_NEW_SIDE;
            turns += e.msg == MSG_NEW_TURN;
            steps += e.msg == REQ_PHASE_START;
        }
        EXPECT_EQ(starts, c.turnsPlayed) << c.sides << "/" << c.limit;
        EXPECT_EQ(turns, c.newTurns) << c.sides << "/" << c.limit;
        EXPECT_EQ(steps, c.turnsPlayed * c.sides) << c.sides << "/" << c.limit;
        EXPECT_EQ(doc->turn().phase().bytes[9], 5);
    }
}

TEST(TurnThread, UnansweredRequestDoesNotHoldTheStop)
{
    auto doc = TwoSideGame(5);
    StubScreens screens;
    screens.mute(REQ_PHASE_START);
    auto t = std::make_unique<KVORGameMainThread>(*doc, screens);
    t->setPassSleep(0);
    doc->turn().setTurnThread(t.get());
    ASSERT_TRUE(t->start("KVORGameMainThread", 0));
    screens.pump(200);
    EXPECT_FALSE(t->isFinished());
    EXPECT_FALSE(doc->turn().stopTurnThread());
    ASSERT_TRUE(PumpUntilDone(*t, screens, 10));
    EXPECT_TRUE(doc->turn().isTurnThreadDone());
    doc->turn().setTurnThread(nullptr);
}

TEST(TurnThread, GameIsStoppedAndDeletedOnlyAfterItsBodyEnded)
{
    auto doc = TwoSideGame(5);
    StubScreens screens;
    screens.mute(REQ_PRODUCTION);
    {
        TurnGame game(*doc, screens, [&](int ms) { screens.pump(ms); });
        ASSERT_TRUE(game.startGame(0));
        EXPECT_FALSE(game.startGame(0));
        EXPECT_EQ(doc->turn().getTurnThread(), game.thread());
        screens.pump(200);
        EXPECT_FALSE(game.thread()->isFinished()); // held on the unanswered 1209
        // Leaving the scope stops the game, answers the queue until the body
        // ended and only then deletes the thread.
    }
    EXPECT_EQ(doc->turn().getTurnThread(), nullptr);
    auto log = screens.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().msg, 1202u);
}

TEST(TurnThread, MarketAndIncomeArithmetic)
{
    struct Case
    {
        uint32_t spend;
        int income, level, want;
    };
    for (Case c : {Case{900, 100, 100, 150}, Case{0, 0, 70, 70}, Case{0, 50, 200, 150},
                   Case{90000, 0, 100, 200}, Case{3, 1, 70, 77}})
        EXPECT_EQ(MarketPriceLevel(c.spend, c.income, c.level), c.want) << c.spend << " " << c.income;
    EXPECT_EQ(FundsAfterIncome(100, 50, 120), 120);
    EXPECT_EQ(FundsAfterIncome(100, 50, 0), 150); // no limit stored
    EXPECT_EQ(FundsAfterIncome(INT32_MAX, 10, 0), INT32_MAX);
}

TEST(TurnThread, LoadedFinishedGameEndsBeforeAnyPhase)
{
    auto doc = TwoSideGame(5);
    doc->turn().phase().SetTurn(3);
    doc->turn().phase().bytes[9] = 2;
    StubScreens screens;
    KVORGameMainThread t(*doc, screens);
    t.setPassSleep(0);
    ASSERT_TRUE(t.start("KVORGameMainThread", 0));
    ASSERT_TRUE(PumpUntilDone(t, screens, 10));
    EXPECT_EQ(screens.text({MSG_NEW_SIDE, REQ_PHASE_START, REQ_GAME_OVER, MSG_TURN_THREAD_DONE}),
              "KVORGameMainThread 1195\nKVORGameMainThread 1202\n");
}

TEST(TurnThread, RandomOrderNeverRepeatsTheLastSideFirst)
{
    for (int seed = 0; seed < 40; ++seed) {
        auto doc = TwoSideGame(5, 3);
        doc->turn().setRuleOption(kOption9RandomSidePhases, 1);
        doc->turn().setRuleOption(kOption10SameSideTwice, 0);
        auto& pool = doc->turn().randomPool();
        for (size_t i = 0; i < pool.pool.size(); ++i)
            pool.pool[i] = uint8_t((i * 131 + size_t(seed) * 977) >> 3);
        pool.poolOn = 1;
        StubScreens screens;
        KVORGameMainThread t(*doc, screens);
        doc->turn().phase().bytes[8] = 8;
        t.prepareCountryOrder(); // turn 1 order is 0..7 (zeroed record reads as side 0 only)
        for (int i = 0; i < 8; ++i)
            doc->turn().phase().bytes[24 + i] = uint8_t(i);
        t.prepareCountryOrder();
        int first = -1;
        for (uint8_t s : t.nextSideOrder())
            if (s < 3) {
                first = s;
                break;
            }
        EXPECT_NE(first, 2) << seed;
    }
}

TEST(TurnThread, CargoCheckKeepsOnlyCarriedTroopsOfTheSide)
{
    auto doc = TwoSideGame(5);
    doc->sides().setTroopArray(0, 3);
    auto& carrier = doc->sides().getTroop(0, 0);
    carrier.presence = 1;
    carrier.flags = 0x04;
    auto& carried = doc->sides().getTroop(0, 1);
    carried.presence = 1;
    carried.flags = ov::model::TROOP_CARRIED;
    carrier.SetCargoEntry(0, 1);      // troop 1: kept
    carrier.SetCargoEntry(1, 2);      // troop 2: not present
    carrier.SetCargoEntry(2, 40);     // past the side's troop count
    carrier.SetCargoEntrySide8(3, 0); // side code 8: always cleared
    CheckCargo(*doc, 0);
    EXPECT_EQ(carrier.cargo[0], 2);
    for (int e = 1; e < 8; ++e)
        EXPECT_EQ(carrier.cargo[e], 0) << e;
    EXPECT_TRUE(carrier.flags & 0x04);
    carried.flags = 0;
    CheckCargo(*doc, 0);
    EXPECT_EQ(carrier.cargo[0], 0);
    EXPECT_FALSE(carrier.flags & 0x04);
}

TEST(TurnThread, SaveWithAPhaseOutsideTheLoopIsRefused)
{
    auto doc = TwoSideGame(5);
    for (int phase : {7, 8}) {
        doc->turn().phase().SetPhase(phase);
        std::vector<uint8_t> bytes(ov::model::WriteSaveGame(*doc, nullptr));
        bytes.resize(ov::model::WriteSaveGame(*doc, bytes.data()));
        ov::model::SaveImage img;
        std::string error;
        EXPECT_EQ(ov::model::ParseSaveGame(bytes.data(), bytes.size(), img, &error), phase == 7) << error;
        if (phase == 8) {
            EXPECT_NE(error.find("phase"), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace ov::rules
