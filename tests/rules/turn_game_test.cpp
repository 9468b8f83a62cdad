// The hand-shakes of a running game: the human turn and production waits,
// the engine window's stop, retry and game-end handling, the game start of
// the document, and the phase arithmetic of income, pay, missiles and base
// production.
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/game_document.h"
#include "model/side_weapon_table.h"
#include "model/troop_create.h"
#include "system/p_message.h"
#include "rules/framework/engine_window.h"
#include "rules/turn/capital_hex.h"
#include "rules/turn/game_start.h"
#include "rules/turn/phase_steps.h"
#include "rules/turn/turn_game.h"
#include "rules_fixtures.h"
#include "system/p_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace ov::system;

namespace ov::rules {
namespace {

std::unique_ptr<KVORDocument> HandShakeGame(int turnLimit)
{
    auto doc = test::BareDocument(4, 4);
    doc->turn().ruleOptions().fill(0);
    doc->turn().setRuleOption(kOption1Production, 1);
    for (int s = 0; s < 8; ++s) {
        auto& side = doc->sides().getSide(s);
        side.inPlay = s == 0 ? 1 : s == 1 ? 2 : 0; // side 0 human, side 1 computer
        side.state = s < 2 ? 1 : 0;
        side.friendMask = uint8_t(1 << s);
    }
    doc->map().mapHeader().bytes[536] = uint8_t(turnLimit);
    doc->turn().phase().bytes[8] = 8;
    return doc;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The human side's turn and production are answered by the screens; an
// answer other than 1 keeps the phase and the wait comes again.
TEST(TurnHandShake, HumanTurnAndProductionWaitForTheScreens)
{
    auto doc = HandShakeGame(1);
    StubScreens screens;
    TurnGame game(*doc, screens, [&](int ms) { screens.pump(ms); });
    // The pass sleep leaves the waiting byte clear between two waits.
    ASSERT_TRUE(game.startGame(10));
    auto& hand = doc->turn().handOver();
    std::string answers;
    int turnAnswers = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!game.thread()->isFinished() && std::chrono::steady_clock::now() < until) {
        screens.pump(2);
        if (!hand.waitingForUi.load())
            continue;
        int phase = doc->turn().phase().GetPhase();
        if (phase == 5) {
            int a = turnAnswers++ == 0 ? 0 : 1;
            answers += "turn " + std::to_string(a) + " ";
            AnswerHumanTurn(*doc, a);
        } else {
            answers += "production ";
            AnswerProduction(*doc, 1);
        }
        ASSERT_TRUE(WaitUntil([&] { return !hand.waitingForUi.load(); }));
    }
    ASSERT_TRUE(game.thread()->isFinished());
    EXPECT_EQ(answers, "turn 0 turn 1 production ");
    // The human side has not finished (turn limit, outcome not 1): 1194.
    EXPECT_NE(screens.text({REQ_GAME_OVER_OPEN}), "");
    EXPECT_EQ(screens.text({REQ_GAME_OVER}), "");
}

// A human player who asked for the end has the side played by the computer.
TEST(TurnHandShake, EndRequestHandsTheHumanSideToTheComputer)
{
    auto doc = HandShakeGame(1);
    doc->turn().setRuleOption(kOption1Production, 0);
    StubScreens screens;
    // The player asks for the end as the side's phase starts.
    screens.onMessage = [&](const StubScreens::Entry& e) {
        if (e.msg == REQ_PHASE_START && doc->turn().phase().GetCurrentSide() == 0)
            doc->turn().handOver().endRequest.store(1);
    };
    TurnGame game(*doc, screens, [&](int ms) { screens.pump(ms); });
    std::string played;
    game.setThreadSetup([&](KVORGameMainThread& t) {
        t.setThinkHook([&](KVORDocument&, int side, const std::atomic<uint8_t>&) {
            played += std::to_string(side) + " ";
            return 0;
        });
    });
    ASSERT_TRUE(game.startGame(0));
    ASSERT_TRUE(WaitUntil([&] {
        screens.pump(1);
        return game.thread()->isFinished();
    }));
    EXPECT_EQ(played, "0 1 ");
}

TEST(TurnHandShake, ResetReleasesTheWaitAndLateAnswersAreLost)
{
    auto doc = HandShakeGame(5);
    AnswerHumanTurn(*doc, 1); // no wait open: nothing
    auto& hand = doc->turn().handOver();
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> result{-1};
        std::thread waiter([&] { result = WaitHumanTurn(*doc, nullptr) ? 1 : 0; });
        ASSERT_TRUE(WaitUntil([&] { return hand.waitingForUi.load() != 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(result.load(), -1) << round; // an earlier answer does not count
        if (round == 0) {
            AnswerHumanTurn(*doc, 1);
        } else if (round == 1) {
            AnswerHumanTurn(*doc, 1);
            waiter.join();
            EXPECT_EQ(result.load(), 1);
            AnswerHumanTurn(*doc, 1); // after the wait: lost
            continue;
        } else {
            ResetGameDocument(*doc);
        }
        waiter.join();
        EXPECT_EQ(result.load(), round == 0 ? 1 : 0) << round;
    }
}

// The application window of these tests: records what reaches it.
std::vector<UINT> g_appSeen;
LRESULT AppRecord(int, UINT msg, WPARAM, LPARAM)
{
    g_appSeen.push_back(msg);
    return 0;
}

int DrainAppQueue()
{
    int n = 0;
    PMessage m{};
    while (p_peek_message(&m, App.appWindow, 0, 0, 1)) {
        p_dispatch_message(&m);
        ++n;
    }
    return n;
}

TEST(TurnHandShake, StopWhileTheTurnThreadRunsComesBackUntilItEnded)
{
    p_message_init();
    App.appWindow = p_create_window(AppRecord);
    g_appSeen.clear();
    auto doc = HandShakeGame(5);
    doc->sides().getSide(0).inPlay = 2;
    StubScreens screens;
    screens.mute(REQ_PRODUCTION); // the turn thread is held in its production request
    int deleted = 0, rebuilt = 0;
    {
        TurnGame game(*doc, screens, [&](int ms) { screens.pump(ms); });
        KVORMainWindow win;
        win.attachGame(doc.get(), &game);
        win.setFrameHooks({nullptr, [&] { ++deleted; }, [&] { ++rebuilt; }, nullptr});
        ASSERT_TRUE(game.startGame(0));
        ASSERT_TRUE(WaitUntil([&] {
            screens.pump(1);
            return screens.text({REQ_PRODUCTION}) != "";
        }));
        zqCMessage stop(MSG_STOP_GAME, 0, 0);
        // The first answer may come before the body has ended: 0, and 1129 again.
        int handled = win.onMessage(stop);
        EXPECT_EQ(handled, 1);
        if (stop.result == 0) {
            EXPECT_EQ(KVORMainWindow::abortFlag.load(), 1);
            DrainAppQueue();
            EXPECT_EQ(g_appSeen.back(), 1129u);
            ASSERT_TRUE(WaitUntil([&] {
                screens.pump(1);
                zqCMessage again(MSG_STOP_GAME, 0, 0);
                win.onMessage(again);
                return again.result == 1;
            }));
        }
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(game.thread(), nullptr); // ended, then deleted
        EXPECT_EQ(doc->turn().handOver().running.load(), 0);
        EXPECT_EQ(doc->sides().getTroopCount(0), 0);

        // The retry after the game has gone resets and sets the caption.
        zqCMessage retry(MSG_RETRY_STOP, 0, 0);
        EXPECT_EQ(win.onMessage(retry), 1);
        EXPECT_EQ(rebuilt, 1);
        EXPECT_EQ(win.caption(), "Ostrevan");
        zqCMessage other(MSG_CHARACTER_VOICE, 0, 0);
        EXPECT_EQ(win.onMessage(other), 0);
    }
    p_destroy_window(App.appWindow);
    App.appWindow = 0;
}

TEST(TurnHandShake, MapThreadShutdownWithoutSubWindowOnlyReleasesAndCaptions)
{
    auto doc = HandShakeGame(5);
    doc->turn().handOver().running.store(1);
    const char title[] = "MAP";
    std::copy(title, title + 4, doc->map().mapHeader().bytes.begin() + 538);
    KVORMainWindow win;
    win.attachGame(doc.get(), nullptr);
    int rebuilt = 0;
    std::string shown;
    win.setFrameHooks({nullptr, nullptr, [&] { ++rebuilt; }, [&](const std::string& c) { shown = c; }});
    zqCEvent slot;
    KVORMainWindow::requestEventSlot = &slot;
    win.shutdownMapThread(0);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(slot.wait(0), 0);
    EXPECT_EQ(KVORMainWindow::requestEventSlot.load(), nullptr);
    EXPECT_EQ(shown, "Ostrevan [MAP]-\x90\x56\x8B\x4B\x83\x51\x81\x5B\x83\x80");
    win.setScenarioName("S1");
    win.shutdownMapThread(1);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(shown, "Ostrevan [MAP]-S1");
}

// A map command window whose thread never ends in time.
class StuckMapWindow : public KVORSubWindow
{
public:
    StuckMapWindow(int& tries, int& gone) : tries_(tries), gone_(gone) {}
    ~StuckMapWindow() override { ++gone_; }
    bool isStopRequested() const override { return stopRequested_; }
    void refreshScreen(zqCEvent* e) override
    {
        if (e)
            e->signal();
    }
    void requestStop() override { stopRequested_ = true; }
    bool stopWithin(int) override
    {
        EXPECT_TRUE(stopRequested_);
        ++tries_;
        return false;
    }

private:
    bool stopRequested_ = false;
    int& tries_;
    int& gone_;
};

TEST(TurnHandShake, MapThreadShutdownGivesUpAfterThirtyTriesAndDeletesAnyway)
{
    KVORMainWindow win;
    int tries = 0, gone = 0;
    win.setSubWindow(new StuckMapWindow(tries, gone));
    win.shutdownMapThread(1);
    EXPECT_EQ(tries, 30);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(win.getSubWindow(), nullptr);
}

class TurnGameStart : public test::RulesWorld
{
};

TEST_F(TurnGameStart, AbsentSidesLoseTroopsHexesAndCapitals)
{
    using namespace ov::model;
    doc().sides().getSide(2).inPlay = 0; // side 2 does not take part
    Put(2, 0, 5, 5);
    Put(0, 0, 1, 1);
    doc().map().getHex(5, 5).owner1 = 3;
    doc().map().getHex(1, 1).owner1 = 1;
    doc().bases().setBaseCount(2);
    // Side 2's capital, garrisoned by a troop of side 0.
    BaseRecord& cap = doc().bases().getBase(0);
    cap = BaseRecord();
    int capitalLand = -1;
    for (int l = 0; l < 64 && capitalLand < 0; ++l)
        if (LandKind(doc(), l) == 12)
            capitalLand = l;
    ASSERT_GE(capitalLand, 0);
    cap.land = uint8_t(capitalLand);
    cap.owner1 = 3;
    cap.col = 6, cap.row = 6;
    cap.occupants[0] = {1, 1};
    // Side 0's base with a garrison of side 1, not friendly.
    BaseRecord& own = doc().bases().getBase(1);
    own = BaseRecord();
    own.land = 31;
    own.owner1 = 1;
    own.col = 2, own.row = 2;
    own.occupants[0] = {2, 0};
    own.occupants[1] = {1, 2};
    doc().turn().phase().SetTurn(0);

    StartGameDocument(doc());
    EXPECT_EQ(doc().sides().getTroopCount(2), 0);
    TroopRef r;
    EXPECT_FALSE(doc().getHexTroop(5, 5, gun.GetLayer(), r));
    EXPECT_TRUE(doc().getHexTroop(1, 1, gun.GetLayer(), r));
    EXPECT_EQ(doc().map().getHex(5, 5).owner1, 0);
    EXPECT_EQ(doc().map().getHex(1, 1).owner1, 1);
    EXPECT_EQ(cap.owner1, 0);
    EXPECT_EQ(cap.land, 32);
    EXPECT_EQ(cap.occupants[0].side1, 0);
    EXPECT_EQ(own.occupants[0].side1, 0); // side 1 is no friend of side 0
    EXPECT_EQ(own.occupants[1].side1, 1);
    EXPECT_EQ(doc().turn().handOver().running.load(), 1);
    EXPECT_EQ(doc().sides().getSide(0).startingFunds, doc().sides().getSide(0).funds);
}

// Victory conditions nobody taking part uses leave no marks behind: without
// a key-troop condition the key-troop flags go (the escort flag stays with a
// side that has an escort share); without an objective condition the
// objective marks go. The start counts follow what is left.
TEST_F(TurnGameStart, UnusedVictoryConditionsAreClearedAndStartCountsTaken)
{
    using namespace ov::model;
    for (bool keyCondition : {false, true}) {
        SCOPED_TRACE(keyCondition);
        for (int s = 0; s < 4; ++s) {
            SetSideByte(doc(), s, SideByte::ObjectiveCondition, 0);
            SetSideByte(doc(), s, SideByte::KeyTroopCondition, keyCondition && s == 1 ? 1 : 0);
            SetSideByte(doc(), s, SideByte::EscortPercentage, s == 0 ? 50 : 0);
        }
        doc().map().mapRecords()[3].bytes[36] = 1;
        TroopRecord& escort = Put(0, 0, 1, 1);
        escort.flags2 = 0x07;
        escort.members = {10, 10, 10};
        TroopRecord& key = Put(1, 0, 5, 5);
        key.flags2 = 0x07;
        doc().turn().phase().SetTurn(0);
        StartGameDocument(doc());
        EXPECT_EQ(doc().map().mapRecords()[3].bytes[36], 0);
        EXPECT_EQ(escort.flags2, keyCondition ? 0x07 : 0x02);
        EXPECT_EQ(key.flags2, keyCondition ? 0x07 : 0x00);
        EXPECT_EQ(PhaseSideCount(doc(), 0, 1), keyCondition ? 1 : 0); // key troops at the start
        EXPECT_EQ(PhaseSideCount(doc(), 1, 0), 3);                    // escort members at the start
        EXPECT_EQ(doc().turn().getCycleCursor(0), -1);
    }
    for (int s = 0; s < 4; ++s) {
        SetSideByte(doc(), s, SideByte::KeyTroopCondition, 0);
        SetSideByte(doc(), s, SideByte::EscortPercentage, 0);
    }
}

// In a story the human side starts with the corps' funds, its funds limit
// raised to them where the map's is lower (the income step caps the funds at
// the limit, and the results give the side's funds back to the corps); every
// side's starting funds are what it starts with.
TEST_F(TurnGameStart, AStorysHumanSideStartsWithTheCorpsFunds)
{
    struct Case
    {
        bool story;
        uint32_t limit;
        int32_t funds, maxFunds;
    };
    for (const Case c : {Case{false, 10000, 500, 10000}, Case{true, 10000, 77000, 77000},
                         Case{true, 90000, 77000, 90000}}) {
        SCOPED_TRACE(testing::Message() << c.story << " " << c.limit);
        doc().turn().setStory(c.story);
        doc().corps().getCorpsInfo().SetFunds(77000);
        doc().sides().getSide(0).inPlay = 1;
        doc().sides().getSide(1).inPlay = 2;
        doc().sides().getSide(0).funds = 500;
        doc().sides().getSide(1).funds = 600;
        doc().sides().getSide(0).maxFunds = c.limit;
        doc().sides().getSide(1).maxFunds = 1000;
        doc().turn().phase().SetTurn(0);
        StartGameDocument(doc());
        EXPECT_EQ(doc().sides().getSide(0).funds, c.funds);
        EXPECT_EQ(doc().sides().getSide(0).startingFunds, c.funds);
        EXPECT_EQ(doc().sides().getSide(0).maxFunds, uint32_t(c.maxFunds));
        EXPECT_EQ(doc().sides().getSide(1).funds, 600);
        EXPECT_EQ(doc().sides().getSide(1).startingFunds, 600);
        EXPECT_EQ(doc().sides().getSide(1).maxFunds, 1000u);
    }
    doc().turn().setStory(false);
}

// A new game gives each troop without a character one: from the side's
// character-use set, then the generic crew 501; generic keys pass even when
// dead, named ones only when neither aboard nor dead; the smallest ordering
// word below 0x8FFF wins. A named character chosen goes aboard, so it leads
// one troop only.
TEST_F(TurnGameStart, TroopsWithoutACharacterGetOneAtTheStart)
{
    using namespace ov::model;
    const std::vector<int> used{3, 4, 6};
    std::vector<std::pair<int, CharacterRecord>> kept;
    for (int c : {3, 4, 6, 501})
        kept.emplace_back(c, *doc().corps().getCharacter(c));
    const SideWeaponTable keptUses = doc().sides().getSideWeaponTable(0);
    auto character = [&](int c, int key, int order, uint8_t flags) {
        CharacterRecord& r = *doc().corps().getCharacter(c);
        r = CharacterRecord();
        r.number = uint16_t(key);
        r.hiringCost = uint16_t(order);
        r.flags = flags;
    };
    character(3, 3, 5, 0);
    character(4, 4, 1, CHARACTER_ABOARD);
    character(6, 600, 9, CHARACTER_DEAD);
    character(501, 501, 7, 0);
    for (int c : used)
        doc().sides().getSideWeaponTable(0).SetCharacterUsed(c);

    struct
    {
        int side, order501, want;
    } cases[] = {
        {0, 7, 3},       // 3 (5) before 501 (7) and 6 (9); 4 is aboard
        {1, 7, 501},     // nobody in side 1's set
        {1, 0x8FFF, -1}, // the ordering limit leaves nobody
        {0, 0x8FFF, 3},  // a named character below the limit still wins
        {9, 7, -1},      // no such side
    };
    for (const auto& c : cases) {
        doc().corps().getCharacter(501)->hiringCost = uint16_t(c.order501);
        EXPECT_EQ(ChooseCharacter(doc(), 0, c.side), c.want) << "side " << c.side << " order " << c.order501;
    }
    doc().corps().getCharacter(501)->hiringCost = 7;

    TroopRecord& first = Put(0, 0, 1, 1);
    TroopRecord& second = Put(0, 1, 2, 2);
    TroopRecord& led = Put(1, 0, 4, 4);
    first.characterNo1 = second.characterNo1 = 0;
    doc().turn().phase().SetTurn(0);
    StartGameDocument(doc());
    EXPECT_EQ(first.GetCharacterIndex(), 3);
    EXPECT_TRUE(doc().corps().getCharacter(3)->IsAboard());
    EXPECT_EQ(second.GetCharacterIndex(), 501) << "3 leads the first troop already";
    EXPECT_FALSE(doc().corps().getCharacter(501)->IsAboard()) << "the generic crew leads any number";
    EXPECT_EQ(led.GetCharacterIndex(), 4) << "a troop's own character stays";

    for (auto& [c, r] : kept)
        *doc().corps().getCharacter(c) = r;
    doc().sides().getSideWeaponTable(0) = keptUses;
}

TEST_F(TurnGameStart, SavedGameMovesTheViewToTheNextHumanSide)
{
    doc().turn().phase().SetTurn(4);
    doc().turn().phase().bytes[8] = 1;
    for (int s : {1, 2})
        doc().sides().getSide(s).inPlay = 2;
    StartGameDocument(doc());
    EXPECT_EQ(doc().turn().getViewSide(), 3);
}

TEST_F(TurnGameStart, CapitalHexFallsBackToBasesThenTheCentre)
{
    EXPECT_EQ(FindCapitalHex(doc(), 0), (HexPos{4, 4})); // nothing at all: the centre
    doc().bases().setBaseCount(3);
    const int places[3][2] = {{1, 1}, {5, 2}, {6, 6}};
    for (int i = 0; i < 3; ++i) {
        auto& b = doc().bases().getBase(i);
        b = ov::model::BaseRecord();
        b.land = 31;
        b.owner1 = i < 2 ? 1 : 2;
        b.col = places[i][0], b.row = places[i][1];
        doc().getHexOccupancy(b.col, b.row).base1 = uint16_t(i + 1);
    }
    // Two bases of equal score: the stored capital hex is kept when it is one of them.
    SetSideCapitalHex(doc(), 0, 5, 2);
    EXPECT_EQ(FindCapitalHex(doc(), 0), (HexPos{5, 2}));
    SetSideCapitalHex(doc(), 0, 1, 1);
    EXPECT_EQ(FindCapitalHex(doc(), 0), (HexPos{1, 1}));
    // A garrison raises a base's score.
    doc().bases().getBase(1).occupants[0] = {1, 0};
    UpdateCapitalHex(doc(), 0);
    EXPECT_EQ(SideCapitalHex(doc(), 0), (HexPos{5, 2}));
}

TEST_F(TurnGameStart, PhaseArithmetic)
{
    // Missiles: the fuel left after a step.
    struct MissileCase
    {
        int start, burn, fuel, want;
    } missiles[] = {
        {10, 4, 10, 6}, // burns from what it had
        {4, 4, 7, 0},   // nothing left: falls
        {3, 5, 2, 0},   // not below 0
        {9, 1, 5, 5},   // only ever lower than the present fuel
        {5, 5, 0, 0},   // already empty: unchanged
    };
    for (const auto& c : missiles)
        EXPECT_EQ(MissileFuelAfterStep(c.start, c.burn, c.fuel), c.want) << c.start << "/" << c.burn;

    // Officers' pay: the characters of the side's valid troops.
    Put(0, 0, 1, 1).characterNo1 = 3;
    Put(0, 1, 2, 2).characterNo1 = 0;
    doc().corps().getCharacterClamped(2).cost = 25;
    EXPECT_EQ(OfficerPay(doc(), 0), 25);

    // Base production counters: only the side's working bases with a list.
    doc().bases().setBaseCount(4);
    struct BaseCase
    {
        int owner1, destroyed, list, counter, want;
    } bases[] = {
        {1, 0, 1, 3, 2},
        {1, 0, 0, 3, 3}, // no production list
        {1, 1, 1, 3, 3}, // destroyed
        {2, 0, 1, 0, 0}, // another side's; and never below 0
    };
    for (int i = 0; i < 4; ++i) {
        auto& b = doc().bases().getBase(i);
        b = ov::model::BaseRecord();
        b.owner1 = uint8_t(bases[i].owner1);
        b.destroyed = uint8_t(bases[i].destroyed);
        BaseProductionList(b) = uint8_t(bases[i].list);
        BaseProductionCounter(b) = uint8_t(bases[i].counter);
    }
    CountDownBaseProduction(doc(), 0);
    CountDownBaseProduction(doc(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BaseProductionCounter(doc().bases().getBase(i)), bases[i].want) << i;
}

} // namespace
} // namespace ov::rules
