// What the rules ask of the screens around a fight and a service: the fight
// confirmation carries {record, half, 2}, the executor waits while the
// result shows again, the services follow "AskSupply", and the resupply
// request reaches the dialog in its own order.
#include "rules/battle/action_executor.h"
#include "rules/actions/after_move_exec.h"
#include "rules/battle/battle_calc.h"
#include "rules/rules_fixtures.h"
#include "rules/framework/screen_waits.h"
#include "rules/turn/troop_service.h"
#include "rules/framework/user_options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace ov::rules;

// Records each 1190 request's block while its sender still holds it.
class AskingLink : public RecordingScreenLink
{
public:
    struct Ask
    {
        const BattleForecastRecord* record;
        int half, mode;
    };
    std::vector<Ask> asks;
    bool raiseOn1267 = false;
    void sendRequest(int number, intptr_t param, zqCEvent& ev) override
    {
        if (number == 1190) {
            const auto* r = reinterpret_cast<const AttackConfirmRequest*>(param);
            asks.push_back({r->record, r->who, r->kind});
        }
        RecordingScreenLink::sendRequest(number, param, ev);
    }
    void notify(int number, int p1, int p2) override
    {
        if (number == 1267 && raiseOn1267)
            SetForecastUp(true); // the result shows again
        RecordingScreenLink::notify(number, p1, p2);
    }
};

class FightRequests : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        Put(0, 0, 3, 3);
        Put(1, 0, 4, 3);
        SetAttacker(doc(), record, 0, 0, 3, 3, false);
        SetDefender(doc(), record, 1, 0);
        record.half[0].slot = 0;
        record.half[1].slot = 0;
        Calculate(doc(), record);
        settings = InPlaySettings();
        doc().turn().phase().SetCurrentSide(0);
    }
    void TearDown() override
    {
        SetForecastUp(false);
        RulesWorld::TearDown();
    }
    BattleForecastRecord record;
    ActionState state;
    ActionSettings settings;
    AskingLink screens;
};

TEST_F(FightRequests, APersonsDefenderConfirmsWithTheRecordItsHalfAndForm2)
{
    executeAction(doc(), record, state, screens, settings);
    ASSERT_EQ(screens.asks.size(), 1u);
    EXPECT_EQ(screens.asks[0].record, &record);
    EXPECT_EQ(screens.asks[0].half, 1);
    EXPECT_EQ(screens.asks[0].mode, 2);
}

TEST_F(FightRequests, ThePersonsAttackerOutsideItsPhaseConfirmsAsHalf0)
{
    doc().sides().getSide(1).inPlay = 2; // the defender is the computer's
    record.half[1].slot = -1;
    doc().turn().phase().SetCurrentSide(1);
    executeAction(doc(), record, state, screens, settings);
    ASSERT_EQ(screens.asks.size(), 1u);
    EXPECT_EQ(screens.asks[0].half, 0);
    EXPECT_EQ(screens.asks[0].mode, 2);
}

TEST_F(FightRequests, TheExecutorWaitsWhileTheResultShowsAgain)
{
    screens.raiseOn1267 = true;
    std::atomic<bool> done{false};
    std::thread fight([&] {
        executeAction(doc(), record, state, screens, settings);
        done = true;
    });
    while (!IsForecastUp())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load()); // still held by the result on show
    SetForecastUp(false);      // the player's "決定"
    fight.join();
    EXPECT_TRUE(done.load());
}

TEST_F(FightRequests, AStoppingGameEndsTheWaitAfterTheBattle)
{
    screens.raiseOn1267 = true;
    doc().turn().handOver().endRequest = 1;
    executeAction(doc(), record, state, screens, settings); // returns although the result stays up
    EXPECT_TRUE(IsForecastUp());
    doc().turn().handOver().endRequest = 0;
}

int g_askSupply = 0;
int OptionsForTest(UserOption option)
{
    return option == UserOption::AskSupply ? g_askSupply : 0;
}

TEST_F(FightRequests, AskSupplySetAppliesEveryServiceUnasked)
{
    ov::model::TroopRecord& t = doc().sides().getTroop(0, 0);
    gun.members = 5;
    gun.strengthPerMember = 10;
    t.members = {4, 10, 0, 0, 0, 0, 0, 0, 0, 0};
    doc().sides().getSide(0).funds = 100000;
    int asked = 0;
    SetSupplyAsk([&](SupplyRecord& rec) {
        ++asked;
        rec.repairAnswer = rec.replenishAnswer = 0; // the person declines
    });
    SetUserOptionReader(OptionsForTest);
    g_askSupply = 1;
    ServiceTroop(doc(), 0, 0, false, true);
    EXPECT_EQ(asked, 0);
    EXPECT_GT(t.members[0], 4); // repaired without asking
    t.members[0] = 4;
    g_askSupply = 0;
    ServiceTroop(doc(), 0, 0, false, true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.members[0], 4); // declined
    SetSupplyAsk(nullptr);
    SetUserOptionReader(nullptr);
}

TEST(ResupplyDialogRecord, EntriesGoInTheDialogsOrderAndOnlyChosenOnesStayGranted)
{
    ov::model::SupplyRequest req;
    req.side = 2;
    req.index = 5;
    req.fuel = {1, 1, 0, 30};
    req.ammo[0] = {1, 1, 0, 11}; // kind 11
    req.ammo[1] = {1, 0, 0, 6};  // kind 6, not granted
    req.ammo[2] = {1, 1, 0, 99}; // ordinary
    const SupplyDialogRecord r = SupplyDialogOf(req);
    EXPECT_EQ(r.side, 2);
    EXPECT_EQ(r.index, 5);
    EXPECT_EQ(r.entries[0].cost, 30);
    EXPECT_EQ(r.entries[1].cost, 99);
    EXPECT_EQ(r.entries[2].cost, 11);
    EXPECT_EQ(r.entries[3].cost, 6);
    EXPECT_EQ(r.entries[3].available, 0);
    EXPECT_EQ(r.entries[1].chosen, 1);
    SupplyDialogRecord answer = r;
    answer.entries[0].chosen = 0; // fuel refused
    answer.entries[3].chosen = 1; // a choice of what was never granted grants nothing
    TakeSupplyChoice(answer, req);
    EXPECT_EQ(req.fuel.granted, 0);
    EXPECT_EQ(req.ammo[2].granted, 1);
    EXPECT_EQ(req.ammo[1].granted, 0);
}

} // namespace
