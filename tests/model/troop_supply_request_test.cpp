// Supply requests: who resupplies a troop (its carrier, the base at its hex,
// a neighbouring service troop) and the notice when its side cannot pay.
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/troop_supply_notice.h"
#include "model/turn_state.h"
#include "model_fixtures.h"
#include "system/p_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ov::model;
using namespace ov::model::test;
using namespace ov::system;

namespace {

// A tank needing fuel (40 of 100) and shells (2 of 6) at (2, 2).
struct SupplyWorld : TroopWorld
{
    WeaponInfoAddSkill_t& tank = Weapon(UNIT_MAIN_TANK, 3, 4, 10, 100);
    int supplied = 0;
    SupplyWorld()
    {
        Slot(tank, 0, ARMS_KIND_GUN, 6, 2);
        tank.serviceFlags = 0x1;
        TroopRecord& t = Troop(0, 0, tank, 2, 2, 4);
        t.fuel = 40;
        t.ammo[0] = 2;
        GetTroopNotices().supplied = [this](int, int) { ++supplied; };
    }
    ~SupplyWorld() { GetTroopNotices() = TroopNotices(); }
    TroopRecord& tankTroop() { return doc->sides().getTroop(0, 0); }
};

TEST(TroopSupplyRequest, TheBaseAtTheHexRefillsFuelAndAmmunition)
{
    struct Case
    {
        const char* name;
        int owner;
        bool option17, inBase;
        int fuel, shells;
    };
    const Case cases[] = {
        {"own base", 0, false, false, 100, 6},
        {"enemy base", 1, false, false, 40, 2},
        {"option 17: beside the base", 0, true, false, 40, 2},
        {"option 17: inside the base", 0, true, true, 100, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SupplyWorld w;
        w.Base(0, TroopWorld::kPort, c.owner, 2, 2);
        w.doc->turn().setRuleOption(ov::model::kOption17Stowing, c.option17);
        TroopRecord& t = w.tankTroop();
        if (c.inBase)
            t.flags |= TROOP_IN_BASE;
        t.RequestSupply(*w.doc, 0, 0);
        EXPECT_EQ(t.fuel, c.fuel);
        EXPECT_EQ(t.ammo[0], c.shells);
        EXPECT_EQ(w.supplied, c.fuel == 100 ? 1 : 0);
    }
}

TEST(TroopSupplyRequest, ACarrierGivesFuelOnlyAndSpendsARound)
{
    SupplyWorld w;
    WeaponInfoAddSkill_t& carrier = w.Weapon(UNIT_CARRIER, 4);
    TroopWorld::Slot(carrier, 1, ARMS_KIND_SUPPLY, 9);
    TroopRecord& c = w.Troop(0, 1, carrier, 2, 2, 2);
    c.ammo[1] = 3;
    TroopRecord& t = w.tankTroop();
    t.flags |= TROOP_CARRIED;
    t.carrierIndex = 1;
    t.RequestSupply(*w.doc, 0, 0);
    EXPECT_EQ(t.fuel, 100);
    EXPECT_EQ(t.ammo[0], 2); // no base: the shells stay short
    EXPECT_EQ(c.ammo[1], 2);
}

TEST(TroopSupplyRequest, ANeighbouringSupplyTruckServicesAndLearns)
{
    SupplyWorld w;
    int before = -1, after = -1;
    GetTroopNotices().experience = [&](int, int, int b, int a) { before = b, after = a; };
    WeaponInfoAddSkill_t& truck = w.Weapon(UNIT_SUPPLY_TRUCK, 3);
    TroopWorld::Slot(truck, 0, ARMS_KIND_SUPPLY, 9);
    HexPos n = w.doc->map().neighbour(2, 2, 3);
    TroopRecord& s = w.Troop(0, 1, truck, n.col, n.row, 2);
    s.ammo[0] = 4;
    w.doc->setHexTroop(n.col, n.row, 3, 1, 1); // code: side + 1
    TroopRecord& t = w.tankTroop();

    t.RequestSupplyFree(*w.doc, 0, 0);
    EXPECT_EQ(t.fuel, 100);
    EXPECT_EQ(t.ammo[0], 6);
    EXPECT_EQ(s.ammo[0], 3); // one round for the fuel
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 10);

    t.fuel = 10; // the same through the full request, with no base at the hex
    t.RequestSupply(*w.doc, 0, 0);
    EXPECT_EQ(t.fuel, 100);
    EXPECT_EQ(s.GetExperience(), 20);
    t.flags |= TROOP_IN_BASE; // a troop in a base is not served by trucks
    t.fuel = 10;
    t.RequestSupply(*w.doc, 0, 0);
    EXPECT_EQ(t.fuel, 10);
}

TEST(TroopSupplyRequest, AChosenServiceTroopServesOnlyWhenItCan)
{
    SupplyWorld w;
    WeaponInfoAddSkill_t& truck = w.Weapon(UNIT_SUPPLY_TRUCK, 3);
    TroopWorld::Slot(truck, 0, ARMS_KIND_SUPPLY, 9);
    HexPos n = w.doc->map().neighbour(2, 2, 3);
    TroopRecord& s = w.Troop(0, 1, truck, n.col, n.row, 2);
    w.doc->setHexTroop(n.col, n.row, 3, 1, 1);
    TroopRecord& t = w.tankTroop();

    s.ammo[0] = 0; // a truck with nothing left cannot serve
    EXPECT_FALSE(t.RequestSupplyFrom(*w.doc, 0, 0, 1));
    EXPECT_FALSE(t.RequestSupplyFrom(*w.doc, 0, 0, 0)) << "not itself";
    EXPECT_FALSE(t.RequestSupplyFrom(*w.doc, 0, 0, 7)) << "no such troop";
    EXPECT_EQ(t.fuel, 40);

    s.ammo[0] = 4;
    EXPECT_TRUE(t.RequestSupplyFrom(*w.doc, 0, 0, 1));
    EXPECT_EQ(t.fuel, 100);
    EXPECT_EQ(t.ammo[0], 6);
    EXPECT_EQ(s.ammo[0], 3);
}

TEST(TroopSupplyRequest, WhatATroopNeeds)
{
    SupplyWorld w;
    WeaponInfoAddSkill_t& truck = w.Weapon(UNIT_SUPPLY_TRUCK, 3, 4, 10, 50);
    TroopWorld::Slot(truck, 0, ARMS_KIND_SUPPLY, 9);
    TroopWorld::Slot(truck, 1, ARMS_KIND_ENGINEERING, 4);
    TroopWorld::Slot(truck, 2, ARMS_KIND_GUN, 0); // no load in this set
    TroopRecord& t = w.Troop(0, 1, truck, 1, 1, 2);
    t.fuel = 50;
    t.ammo = {9, 4, 0, 0, 0};
    EXPECT_FALSE(t.NeedsResupply(*w.doc));
    EXPECT_FALSE(t.NeedsRefill(*w.doc));
    t.fuel = 10; // fuel alone is not a resupply need
    EXPECT_TRUE(t.NeedsFuel(*w.doc));
    EXPECT_FALSE(t.NeedsResupply(*w.doc));
    t.ammo[1] = 2;
    EXPECT_TRUE(t.NeedsResupply(*w.doc));
    EXPECT_TRUE(t.NeedsSupplyOfKind(*w.doc, ARMS_KIND_ENGINEERING));
    EXPECT_FALSE(t.NeedsSupplyOfKind(*w.doc, ARMS_KIND_SUPPLY));
    EXPECT_FALSE(t.NeedsRefill(*w.doc)); // still holds some
    t.ammo[0] = 0;
    EXPECT_TRUE(t.NeedsRefill(*w.doc));
}

// The side cannot pay (paid supply, no funds) while it is in play in phase 5.
struct BrokeWorld : SupplyWorld
{
    BrokeWorld()
    {
        doc->turn().setRuleOption(ov::model::kOption7SupplyCostsFunds, 1);
        doc->sides().getSide(0).funds = 0;
        doc->turn().phase().SetPhase(5);
    }
    ~BrokeWorld() { SetSupplyNoticeWindow(0); }
};

std::atomic<int> g_noticeFirst{0};
LRESULT AnswerNotice(int, UINT message, WPARAM first, LPARAM second)
{
    if (message == ov::MSG_SUPPLY_NOTICE) {
        g_noticeFirst = int(first);
        reinterpret_cast<zqCEvent*>(second)->signal();
    }
    return 0;
}

TEST(TroopSupplyRequest, NoFundsSendsTheNoticeToTheMainWindow)
{
    p_message_reset();
    p_message_init();
    BrokeWorld w;
    TroopRecord& t = w.tankTroop();

    // No main window: nothing is sent and nobody waits.
    t.RequestSupply(*w.doc, 0, 0);
    EXPECT_EQ(t.fuel, 40);

    // The main thread's own window answers at once.
    g_noticeFirst = 0;
    int window = p_create_window(&AnswerNotice);
    SetSupplyNoticeWindow(window);
    t.RequestSupplyFree(*w.doc, 0, 0);
    EXPECT_EQ(g_noticeFirst, SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY);

    // A main-thread window that does not answer at once is not waited for.
    SetSupplyNoticeWindow(p_create_window([](int, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }));
    EXPECT_FALSE(SendSupplyNotice(*w.doc));
    SetSupplyNoticeWindow(window);

    // From the turn thread: the main thread dispatches the notice.
    g_noticeFirst = 0;
    std::atomic<bool> done{false};
    std::thread turn([&] {
        t.RequestSupply(*w.doc, 0, 0);
        done = true;
    });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < limit) {
        PMessage m;
        if (p_peek_message(&m, 0, 0, 0, PM_REMOVE))
            p_dispatch_message(&m);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done)
        SetSupplyNoticeWindow(0); // release the waiter before failing
    turn.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(g_noticeFirst, SYSTEM_MESSAGE_NO_FUNDS_FOR_SUPPLY);

    // Outside phase 5, or with an end request, there is no notice.
    g_noticeFirst = 0;
    w.doc->turn().phase().SetPhase(4);
    t.RequestSupply(*w.doc, 0, 0);
    w.doc->turn().phase().SetPhase(5);
    w.doc->turn().handOver().endRequest = 1;
    t.RequestSupply(*w.doc, 0, 0);
    EXPECT_EQ(g_noticeFirst, 0);
    p_message_reset();
}

TEST(TroopSupplyRequest, ANoticeNobodyAnswersEndsWhenTheWindowGoes)
{
    p_message_reset();
    p_message_init();
    BrokeWorld w;
    // A window named for the notice that has no procedure: the message is
    // never run (not delivered), so only the window's going away ends the wait.
    SetSupplyNoticeWindow(7);
    std::atomic<int> result{-1};
    std::thread turn([&] { result = SendSupplyNotice(*w.doc) ? 1 : 0; });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool dispatched = false;
    while (!dispatched && std::chrono::steady_clock::now() < limit) {
        PMessage m;
        if (p_peek_message(&m, 0, 0, 0, PM_REMOVE)) {
            p_dispatch_message(&m);
            dispatched = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result, -1); // still waiting for an answer
    SetSupplyNoticeWindow(0);
    turn.join();
    EXPECT_TRUE(dispatched);
    EXPECT_EQ(result, 0);
    p_message_reset();
}

} // namespace
