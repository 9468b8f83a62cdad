// The map command thread: orders put in through its messages against a
// headless document, with the scriptable responder answering its requests.
// Most cases run the handlers on the test thread (its requests are then
// answered at once); the stop and sequence cases run the real thread, a
// std::thread under zqCThread, with the test thread pumping the main queue.
#include "model/document_parts.h"
#include "model/game_document.h"
#include "system/p_message.h"
#include "rules/map/hex_marks.h"
#include "rules/map/map_state.h"
#include "harness/rules/map_win_harness.h"
#include "harness/rules/order_script.h"
#include "rules_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>

namespace ov::rules {
namespace {

using namespace ov::model;

// Document operations whose rules are not built yet, given by the test.
class ScriptedRules : public MapWinRules
{
public:
    using MapWinRules::MapWinRules;
    // Returned for any pair of hexes. A side number raises the border question; -1 names no side.
    int border = -1;
    // Returned for any hex. Zero means that no layer is free, and a placement click then asks
    // nothing.
    int placeable = 0;
    bool production = false;
    // The entries are PackHalves(side, index) values. The carriers list answers both
    // listServiceProviders and listCarriers, so a test that fills it changes both.
    std::vector<uint32_t> carriers, supplySources;
    // Setting this to a huge value makes a chosen pack unaffordable, which leads the order to the
    // system message.
    int ammoCost = 0;
    // Collects the slot of each listBombTargets call, so a test can tell that the call came and
    // with which slot.
    std::vector<int> bombSlotsAsked;

    int treatyBorderSide(HexPos, HexPos) override { return border; }
    int placeableLayerMask(int, int, int) override { return placeable; }
    bool baseHasProduction(int) override { return production; }
    std::vector<uint32_t> listServiceProviders(HexPos) override { return carriers; }
    std::vector<uint32_t> listCarriers(HexPos) override { return carriers; }
    std::vector<uint32_t> listSupplySources(HexPos, HexPos, bool) override { return supplySources; }
    int ammoCostOf(int) override { return ammoCost; }
    // No targets are offered; only the request itself is recorded.
    std::vector<HexPos> listBombTargets(int slot, HexPos, bool) override
    {
        bombSlotsAsked.push_back(slot);
        return {};
    }
};

class MapWinWorld : public test::RulesWorld
{
protected:
    // The order matters: the gun and the document come from the base fixture, the phase is set
    // before the harness is built on the document, and the scripted rules go in before
    // initialize() so that the window starts with them. The last step drops the log of the
    // start-up, leaving each test with its own lines.
    void SetUp() override
    {
        RulesWorld::SetUp();
        gun.sets[0].moveRange = 4;
        // A gun that can fire: armed against the ground with a loaded slot.
        gun.flags = 0;
        gun.entries[0].attack[6] = 10;
        gun.entries[0].flags = 0x01 | 0x02 | 0x08;
        gun.entries[0].armsValue3 = 5;
        gun.slots[0].slotCount = 1;
        gun.members = 10;
        ClearAllHexMarks(doc(), 0xFFFF);
        doc().turn().phase().SetTurn(1);
        EnterHumanCommandPhase(doc(), 0);
        stage = std::make_unique<MapWinHarness>(doc());
        auto r = std::make_unique<ScriptedRules>(doc(), win().screenLink());
        // The pointer is kept before ownership moves to the window. It lets a test change the
        // scripted answers later, and it is good only as long as that window keeps these rules.
        rules = r.get();
        win().setRules(std::move(r));
        win().initialize();
        stage->takeLog();
    }
    // The harness was built on the document, so it goes first, while the document still exists.
    // The hand-over state is cleared afterwards so that nothing of the human wait stays behind.
    void TearDown() override
    {
        stage.reset();
        doc().turn().handOver().clear();
        RulesWorld::TearDown();
    }
    KVORMapWin& win() { return *stage->mapWin(); }
    // Runs one message through the window's handler and returns its result. The handler goes
    // through stage->call, and not straight from the test, because it may send requests that have
    // to be answered before it can return.
    int Handle(uint32_t msg, uint32_t w = 0, uint32_t l = 0)
    {
        return stage->call([&] { return win().handle(msg, w, l); });
    }
    // Runs a handler of the thread on a thread of its own.
    void Call(const std::function<void()>& fn)
    {
        // stage->call wants a result, so a handler without one is wrapped to return 0.
        stage->call([&] {
            fn();
            return 0;
        });
    }
    // The side goes in the low half and the index in the high half of the first word: side 0,
    // troop 1 gives 0x00010000.
    void Select(int side, int index) { Handle(MW_SELECT, uint32_t(index << 16 | side)); }
    // The hex travels in the second word, column low and row high: 4,2 gives 0x00020004.
    void Click(int col, int row) { Handle(MW_HEX_CLICK, 0, uint32_t(row << 16 | col)); }
    // Returns the wanted requests in the order they were sent, repeats included. Taking the
    // requests empties the stage's list, so those filtered out are lost to later calls as well.
    std::vector<uint32_t> Requests(const std::set<uint32_t>& only)
    {
        std::vector<uint32_t> out;
        for (uint32_t m : stage->takeRequests())
            if (only.count(m))
                out.push_back(m);
        return out;
    }
    // The logged lines that contain the text.
    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        // The log is emptied here too, including the lines that do not match. A test that needs
        // two different texts from the same stretch must take the log once and search it itself.
        for (const std::string& l : stage->takeLog())
            if (l.find(text) != std::string::npos)
                out.push_back(l);
        return out;
    }
    std::unique_ptr<MapWinHarness> stage;
    // Not owned: the window holds the object, and each SetUp points this at a new one.
    ScriptedRules* rules = nullptr;
};

// The same hex is clicked three times and means something else each time, because the window's
// state moves on: the first click adds a waypoint, the second confirms it as the destination, the
// third carries out the move.
TEST_F(MapWinWorld, SelectWaypointConfirmAndMoveSendTheRequestsInOrder)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    EXPECT_EQ(win().state(), kOrderStarted);
    EXPECT_TRUE(win().ordering());
    Click(4, 2); // a waypoint
    EXPECT_EQ(win().rules().waypointCount(), 1);
    Click(4, 2); // the same point again confirms
    EXPECT_EQ(win().state(), kOrderDestinationChosen);
    Click(4, 2); // on the order hex: the move
    EXPECT_FALSE(win().ordering());
    EXPECT_EQ(Troop(doc(), 0, 0).col, 4);
    // Only the listed kinds are compared, so other messages may come in between. Among these the
    // order is strict: the walked route comes before the map refresh, and the end of the order
    // comes last.
    EXPECT_EQ(Requests({MSG_ORDER_ENDED, MSG_COMMAND_PANEL, MSG_ROUTE_WALKED, MSG_MAP_REFRESH, REQ_SYNC,
                        REQ_SCREEN_REFRESH, MSG_DAMAGE}),
              (std::vector<uint32_t>{MSG_COMMAND_PANEL, REQ_SCREEN_REFRESH, REQ_SCREEN_REFRESH,
                                     REQ_SCREEN_REFRESH, MSG_ROUTE_WALKED, MSG_DAMAGE, MSG_MAP_REFRESH,
                                     REQ_SYNC, REQ_SCREEN_REFRESH, MSG_ORDER_ENDED}));
    EXPECT_EQ(Lines("event kind").size(), 1u);
}

TEST_F(MapWinWorld, ASelectedTroopShowsItsAutomaticOrderWhichAnExecutedOrderClearsAndACancelledOneKeeps)
{
    // Fills in an automatic order by hand. The via bytes are column and row pairs, so {6, 2, 6, 4}
    // with a count of 2 means hexes 6,2 and 6,4, and the target 7,5 follows them.
    auto giveOrder = [](TroopRecord& t) {
        t.autoOrder = 1;
        t.autoVia = {6, 2, 6, 4};
        t.autoViaCount = 2;
        t.autoTargetA = 7, t.autoTargetB = 5;
        // The link is read as one number, 1 * 256 + 3 = 0x103, which is the value checked after
        // the cancelled order.
        t.defByte122 = 3, t.groupLinkHigh = 1; // the group link goes with the order
    };
    TroopRecord& t = Put(0, 0, 2, 2);
    t.fuel = 50;
    giveOrder(t);
    Select(0, 0);
    // The selection shows the order: each leg's end, through the via points.
    for (HexPos end : {HexPos{6, 2}, HexPos{6, 4}, HexPos{7, 5}})
        EXPECT_EQ(HexMarkWord(doc(), end.col, end.row) & 0xC000, 0xC000) << end.col << "," << end.row;
    // Hex 4,2 lies on the first leg, between 2,2 and 6,2, so it is checked for the 0x8000 bit
    // alone, while a leg's end must hold both bits of 0xC000.
    EXPECT_TRUE(HexMarkWord(doc(), 4, 2) & 0x8000);
    Click(4, 2);
    // Two cancel steps are needed because a waypoint has been set: the first takes it back and
    // leaves the order open, the second ends the order.
    Handle(MW_PREPARE, 120); // the waypoint taken back
    Handle(MW_PREPARE, 120); // and the order given up
    EXPECT_FALSE(win().ordering());
    EXPECT_TRUE(Troop(doc(), 0, 0).HasAutoOrder()) << "nothing was executed";
    EXPECT_EQ(Troop(doc(), 0, 0).GetGroupLink(), 0x103);

    Select(0, 0);
    Click(4, 2);
    Click(4, 2);
    Click(4, 2); // the move
    const TroopRecord& after = Troop(doc(), 0, 0);
    EXPECT_EQ(after.col, 4);
    EXPECT_FALSE(after.HasAutoOrder());
    // All sixteen bytes must be zero, not just the four that the order used.
    EXPECT_EQ(after.autoVia, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(after.autoViaCount + after.autoFollow + after.autoTargetA + after.autoTargetB, 0);
    EXPECT_EQ(after.GetGroupLink(), 0);
}

TEST_F(MapWinWorld, AnAttackGoesThroughTheForecastAndItsAnswer)
{
    // The three answers lead to three outcomes: 1 carries out the attack and ends the order, -1
    // counts as declined, and 0 does neither. After -1 and 0 the order is still open.
    struct Case
    {
        int answer;
        bool executed, declined;
    };
    for (Case c : {Case{1, true, false}, Case{-1, false, true}, Case{0, false, false}}) {
        // Both troops are put down anew on each pass, since an attack carried out in the pass
        // before may have changed them. The scouted layers are then rebuilt to match.
        Put(0, 0, 2, 2).fuel = 50;
        Put(1, 0, 4, 2);
        rebuildScoutedLayers(doc());
        ClearAllHexMarks(doc(), 0xFFFF);
        stage->setAnswer(REQ_FORECAST, {false, c.answer});
        // The screen's code is set to that of the prepared command, so the click is read as part
        // of the attack.
        stage->screen().code = 101;
        Select(0, 0);
        Handle(MW_PREPARE, 101);
        ASSERT_TRUE(HexMarkWord(doc(), 4, 2) & 0x0004) << "the enemy is a target";
        // Drops what the selection and the preparation logged, so the first 1215 line found below
        // belongs to the click.
        stage->takeLog();
        Click(4, 2);
        std::vector<std::string> lines = Lines("1215");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "send 1215 (3, 1)");
        // Both kinds of pass begin with (3, 1); only an attack that is carried out ends with (6,
        // 0).
        EXPECT_EQ(lines.back() == "send 1215 (6, 0)", c.executed) << c.answer;
        EXPECT_EQ(win().declined(), c.declined) << c.answer;
        EXPECT_EQ(win().ordering(), !c.executed) << c.answer;
        Handle(MW_PREPARE, 120); // leaves an order that is still open
        stage->screen().code = -1;
    }
}

TEST_F(MapWinWorld, AForecastLeftUnansweredReadsAsClosed)
{
    Put(0, 0, 2, 2).fuel = 50;
    Put(1, 0, 4, 2);
    rebuildScoutedLayers(doc());
    stage->screen().code = 101;
    Select(0, 0);
    Handle(MW_PREPARE, 101);
    // The leading true holds the answer back, so the request stays open.
    stage->setAnswer(REQ_FORECAST, {true, 0});
    // Without its sub-window the wait ends unanswered: the preset -1 stands.
    stage->mainWindow().setSubWindow(nullptr);
    Click(4, 2);
    // Put back once the click has returned, so that the harness finds its window again when it is
    // taken down.
    stage->mainWindow().setSubWindow(&win());
    EXPECT_TRUE(win().declined());
    EXPECT_TRUE(win().ordering());
}

TEST_F(MapWinWorld, APlacementClickInThePlacementWaitAsksThePlace)
{
    // Phase 6 with waitingForUi set is the placement wait. The flag is already set from the human
    // command phase entered in SetUp, which is why clearing it below is enough to leave the wait.
    doc().turn().phase().SetPhase(6);
    rules->placeable = 0;
    Click(3, 3);
    EXPECT_TRUE(Requests({REQ_PLACE}).empty()) << "no layer free: nothing asked";
    rules->placeable = 1;
    Click(3, 3);
    EXPECT_EQ(Lines("1192"), (std::vector<std::string>{"send 1192 place at 3,3"}));
    // Lines() emptied only the log. The request list still holds the second click's REQ_PLACE,
    // which would spoil the final check.
    stage->takeRequests();
    doc().turn().handOver().waitingForUi = 0;
    Click(3, 3);
    EXPECT_TRUE(Requests({REQ_PLACE}).empty()) << "not waiting: an order click, and no order starts";
}

TEST_F(MapWinWorld, BoardingWithSeveralCarriersAsksTheList)
{
    Put(0, 0, 2, 2).fuel = 50;
    Put(0, 1, 2, 2);
    Put(0, 2, 2, 2);
    // Two candidates are given so that the window has to ask which one to board.
    rules->carriers = {PackHalves(0, 1), PackHalves(0, 2)};
    Select(0, 0);
    stage->takeLog();
    Handle(MW_PREPARE, 115);
    std::vector<std::string> lists = Lines("1187");
    ASSERT_EQ(lists.size(), 1u);
    // The list opens with an entry of its own, -32768:0, ahead of the two carriers.
    EXPECT_EQ(lists[0], "send 1187 list mode 2 kind 27: -32768:0 0:1 0:2");
    EXPECT_EQ(win().pickMode(), 2);
}

TEST_F(MapWinWorld, TheCancelStepWalksTheStatesBack)
{
    // One cancel step from a given state: whether a waypoint is set first, the state expected
    // afterwards, and whether the order is still open.
    struct Case
    {
        int state;
        bool waypoint;
        int after; // m_state afterwards
        bool stillOrdering;
    };
    const Case cases[] = {
        {kOrderIdle, false, kOrderIdle, true},
        {kOrderNoTarget, false, kOrderNoTarget, true},
        {kOrderDestinationChosen, false, kOrderStarted, true},
        {kOrderAirDropChosen, false, kOrderAirDropHexes, true},
        {kOrderBridgeEnds, false, kOrderBridgeStarts, true},
        {kOrderAttackTargets, true, kOrderStarted, true},
        {kOrderStarted, true, kOrderStarted, true},
        {kOrderDestinationChosen, true, kOrderStarted, true},
        {kOrderJammingArea, true, kOrderStarted, true},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Without a waypoint these states have nothing to step back to, so the cancel ends the order
    // and leaves the state value as it was.
    for (int s : {kOrderAttackTargets, kOrderMergePartners, kOrderFireTargets, kOrderDestroyTargets, kOrderBridgeStarts,
                  kOrderResupplyHexes, kOrderRepairTargets, kOrderState9, kOrderStarted, kOrderAirDropHexes,
                  kOrderSupplyHex, kOrderLandMines, kOrderSeaMines, kOrderSelfDestructTargets, kOrderDisbandDeclined,
                  kOrderJammingArea})
        all.push_back({s, false, s, false}); // no waypoint: the order ends
    for (const Case& c : all) {
        Put(0, 0, 2, 2).fuel = 50;
        ClearAllHexMarks(doc(), 0xFFFF);
        Select(0, 0);
        if (c.waypoint)
            Click(3, 2);
        // With a waypoint the order stands at 3,2, otherwise still at 2,2. Passing this hex on
        // keeps the forced state in line with the route.
        const HexPos before = win().orderHex();
        win().setStateForTest(c.state, true, before.col, before.row);
        Handle(MW_PREPARE, 120);
        EXPECT_EQ(win().state(), c.after) << "state " << c.state;
        EXPECT_EQ(win().ordering(), c.stillOrdering) << "state " << c.state;
        if (c.waypoint) {
            // Taking back the only waypoint must also return the order to the troop's own hex.
            EXPECT_EQ(win().rules().waypointCount(), 0) << "state " << c.state;
            EXPECT_EQ(win().orderHex(), (HexPos{2, 2})) << "state " << c.state;
        }
        // Some states, such as kOrderIdle, do not end on a cancel. Forcing kOrderStarted without a
        // waypoint makes the next cancel close the order, so the following case starts clean.
        if (win().ordering()) {
            win().setStateForTest(kOrderStarted, true, 2, 2);
            Handle(MW_PREPARE, 120);
        }
    }
}

TEST_F(MapWinWorld, TheBorderQuestionIsAskedOncePerSideAndNoKeepsTheRoute)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    rules->border = 1;
    // 7 is the message box's No. The waypoint must then not be added, and the side must not be
    // remembered as agreed.
    stage->setBoxAnswer(7);
    Click(4, 2);
    EXPECT_EQ(win().rules().waypointCount(), 0);
    EXPECT_EQ(win().orderHex(), (HexPos{2, 2}));
    EXPECT_EQ(win().crossedSides(), 0);
    EXPECT_EQ(Lines("box").size(), 1u);
    stage->setBoxAnswer(0); // the platform's box: not No, so it goes on
    Click(4, 2);
    EXPECT_EQ(win().rules().waypointCount(), 1);
    // Agreed sides are kept as bits, so side 1 gives 1 << 1 = 0x02.
    EXPECT_EQ(win().crossedSides(), 0x02);
    Click(4, 4);
    // The earlier count emptied the log, so this single box is the one from the second click; the
    // third click added none.
    EXPECT_EQ(Lines("box").size(), 1u) << "side 1 was agreed in this order";
}

TEST_F(MapWinWorld, ALoneCandidateIsTakenWithoutAList)
{
    Put(0, 0, 2, 2).fuel = 50;
    // With one troop on the hex, the click starts its order directly.
    Click(2, 2);
    EXPECT_TRUE(win().ordering());
    EXPECT_TRUE(Requests({REQ_LIST}).empty());
    Handle(MW_PREPARE, 120);
    // Two troops on the hex: the list, and the answer starts the chosen one's order.
    doc().turn().setRuleOption(kOption28Stacking, 1);
    // The second troop is put on layer 2, so that the two can share the hex without taking each
    // other's place.
    WeaponInfoAddSkill_t plane = gun;
    plane.layer = 2;
    Put(0, 1, 2, 2, &plane).fuel = 50;
    stage->setAnswer(REQ_LIST, {false, int(PackHalves(0, 1))});
    stage->takeLog();
    Click(2, 2);
    std::vector<std::string> asked = Lines("1187");
    ASSERT_EQ(asked.size(), 1u);
    // rfind from position 0 tests for a prefix; the entries after the colon are left open.
    EXPECT_EQ(asked[0].rfind("send 1187 list mode 0 kind 27:", 0), 0u) << asked[0];
    EXPECT_TRUE(win().ordering());
    EXPECT_EQ(win().rules().actingTroop(), 1);
    Handle(MW_PREPARE, 120);
    doc().turn().setRuleOption(kOption28Stacking, 0);
    stage->clearAnswer(REQ_LIST);
    // A base alone on its hex is picked as the base itself.
    doc().bases().setBaseCount(1);
    BaseRecord& b = Base(doc(), 0);
    b = BaseRecord();
    // Owners are stored as the side plus one, so 1 means side 0. The occupancy entry works the
    // same way: 1 is base 0.
    b.col = 5, b.row = 5, b.owner1 = 1;
    doc().getHexOccupancy(5, 5).base1 = 1;
    rules->production = true;
    int a = 0, i = 0;
    bool picked = false;
    Call([&] { picked = win().pickTroopAt(5, 5, a, i); });
    EXPECT_TRUE(picked);
    // A first value of 200 stands for a base instead of a side, and the second value is then the
    // base's index.
    EXPECT_EQ(a, 200);
    EXPECT_EQ(i, 0);
}

TEST_F(MapWinWorld, ALoadedCarrierAloneOnItsHexAsksTheListWithoutItsCargo)
{
    // The carried troop counts as a candidate, so the list is asked; the
    // list names the carrier only (the popup shows its cargo below it), for
    // whichever side plays.
    EnterHumanCommandPhase(doc(), 1);
    doc().turn().setRuleOption(kOption28Stacking, 1);
    ov::model::TroopRecord& carrier = Put(1, 0, 2, 2);
    carrier.fuel = 50;
    carrier.flags |= 0x04;
    // Cargo entries are the troop's index plus one, so 2 is troop 1. The rider's carrierIndex
    // below is the plain index, 0.
    carrier.cargo[0] = 2;
    ov::model::TroopRecord& rider = Put(1, 1, 2, 2);
    rider.flags |= 0x02;
    rider.carrierIndex = 0;
    // Written after both troops were put down, so that the hex ends up naming troop 0. The side is
    // again given plus one.
    doc().setHexTroop(2, 2, gun.GetLayer(), 2, 0); // the hex shows the carrier alone
    stage->setAnswer(REQ_LIST, {false, int(PackHalves(1, 0))});
    stage->takeLog();
    int a = 0, i = 0;
    Call([&] { win().pickTroopAt(2, 2, a, i); });
    std::vector<std::string> asked = Lines("1187");
    ASSERT_EQ(asked.size(), 1u);
    // The rider must be absent from the entries, although its presence is what made the window
    // ask.
    EXPECT_EQ(asked[0], "send 1187 list mode 0 kind 27: 1:0");
    doc().turn().setRuleOption(kOption28Stacking, 0);
    stage->clearAnswer(REQ_LIST);
}

TEST_F(MapWinWorld, SelfDestructOfTheLastTroopNeedsYes)
{
    Put(0, 0, 2, 2).fuel = 50;
    // Only 6, the box's Yes, may go on. No (7) and an answer of 0 both have to leave the
    // self-destruct state unset.
    for (int answer : {0, 7, 6}) {
        Select(0, 0);
        stage->setBoxAnswer(answer);
        Handle(MW_PREPARE, 104);
        std::vector<std::string> boxes = Lines("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("最後の部隊"), std::string::npos);
        EXPECT_EQ(win().state() == kOrderSelfDestructTargets, answer == 6) << answer;
        // Brings all three passes to the same state, from which the cancel ends the order.
        win().setStateForTest(kOrderStarted, true, 2, 2);
        Handle(MW_PREPARE, 120);
    }
}

TEST_F(MapWinWorld, ASelectionStartsAnOrderOnlyInTheHumanWaitAndForAnExistingTroop)
{
    Put(0, 0, 2, 2).fuel = 50;
    struct Case
    {
        int phase, waiting, side, index;
    };
    // Each case breaks one condition: the wrong phase, no wait, side 9, troop index 40, and a side
    // half of 0xFFFF.
    for (Case c :
         {Case{6, 1, 0, 0}, Case{5, 0, 0, 0}, Case{5, 1, 9, 0}, Case{5, 1, 0, 40}, Case{5, 1, 0xFFFF, 0}}) {
        doc().turn().phase().SetPhase(c.phase);
        doc().turn().handOver().waitingForUi = uint8_t(c.waiting);
        // The hash shows that a refused selection leaves the document untouched, beyond merely
        // starting no order.
        const uint64_t before = DocumentHash(doc());
        Handle(MW_SELECT, uint32_t(c.index << 16 | c.side));
        EXPECT_FALSE(win().ordering()) << c.phase << " " << c.waiting << " " << c.side << ":" << c.index;
        EXPECT_EQ(DocumentHash(doc()), before);
    }
    // The same selection as in the first two cases now succeeds, so it was the phase and the wait
    // that refused it.
    doc().turn().phase().SetPhase(5);
    doc().turn().handOver().waitingForUi = 1;
    Select(0, 0);
    EXPECT_TRUE(win().ordering());
    Handle(MW_PREPARE, 120);
}

TEST_F(MapWinWorld, AnUnlistedMessageAnswersZeroAndChangesNothing)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    // Taken while an order is open, so the check covers a document in the middle of an order; the
    // state is compared separately because it belongs to the window.
    const uint64_t before = DocumentHash(doc());
    for (uint32_t msg : {1205u, 1233u, 1300u, 0u})
        EXPECT_EQ(Handle(msg, 7, 9), 0) << msg;
    EXPECT_EQ(DocumentHash(doc()), before);
    EXPECT_EQ(win().state(), kOrderStarted);
    // Listed messages whose result is 0.
    EXPECT_EQ(Handle(MW_NEXT_CODE, 107), 0);
    EXPECT_EQ(win().nextCode(), 107);
}

TEST_F(MapWinWorld, FiringAtATreatySidesHexWithAnAlliedBuildingAsksTwice)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    // The treaty is entered on both sides, each mask holding the other side's bit: 1 << 1 for side
    // 1 and 1 << 0 for side 0.
    doc().sides().getSide(0).treatyMask = 0x02;
    doc().sides().getSide(1).treatyMask = 0x01;
    Ally(0, 2);
    doc().map().getHex(5, 2).owner1 = 2; // side 1's territory
    doc().bases().setBaseCount(1);
    BaseRecord& b = Base(doc(), 0);
    b = BaseRecord();
    b.col = 5, b.row = 2, b.owner1 = 3; // side 2's building
    doc().getHexOccupancy(5, 2).base1 = 1;
    for (int answer : {7, 6}) {
        win().setStateForTest(kOrderFireTargets, true, 2, 2);
        // One answer serves both boxes of a pass.
        stage->setBoxAnswer(answer);
        Call([&] { win().confirmFire(5, 2); });
        std::vector<std::string> boxes = Lines("box");
        // Two boxes are expected for No as well: the second question is asked whatever the first
        // answer was.
        ASSERT_EQ(boxes.size(), 2u) << answer;
        EXPECT_NE(boxes[0].find("陣営領"), std::string::npos);
        EXPECT_NE(boxes[1].find("同盟国の建物"), std::string::npos);
        // Yes drops the treaty bit of side 1 and leaves side 0 with only its own bit, 0x01, as a
        // friend. No must leave the treaty standing.
        if (answer == 6) {
            EXPECT_EQ(doc().sides().getSide(0).treatyMask & 0x02, 0u);
            EXPECT_EQ(doc().sides().getSide(0).friendMask, 0x01) << "all alliances broken";
        } else {
            EXPECT_EQ(doc().sides().getSide(0).treatyMask & 0x02, 0x02u);
        }
        Select(0, 0);
    }
}

TEST_F(MapWinWorld, WeaponChoiceOneWithSlotTwoPreparesTheDestroyCommand)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    // Code 103 selects slot 2, and that slot has to survive the weapon choice that follows.
    Handle(MW_WEAPON_SLOT_CODE, 103);
    EXPECT_EQ(win().weaponSlot(), 2);
    Handle(MW_WEAPON_CHOICE, 1);
    // A single request for bomb targets, made with slot 2, shows that the choice prepared the
    // command for the slot picked before.
    EXPECT_EQ(rules->bombSlotsAsked, (std::vector<int>{2}));
    EXPECT_EQ(win().weaponSlot(), 2);
    EXPECT_EQ(win().choice(), 1);
    EXPECT_FALSE(win().replaying());
}

TEST_F(MapWinWorld, FireWithoutAFireableSlotReportsTheWaitAndCancels)
{
    Put(0, 0, 2, 2).fuel = 50;
    Select(0, 0);
    Handle(MW_PREPARE, 121);
    std::vector<std::string> boxes = Lines("box");
    ASSERT_EQ(boxes.size(), 1u);
    // The line holds the box's title, type and text, and after the arrow the answer it was given.
    EXPECT_EQ(boxes[0], "box 報告 type 0: 射撃可能まで、後 0 ターン必要です。 -> 0");
    EXPECT_FALSE(win().ordering()) << "the cancel step ended the order";
}

TEST_F(MapWinWorld, SelfDestructWithoutAQualifyingSlotExecutesNothing)
{
    Put(0, 0, 2, 2).fuel = 50;
    Put(1, 0, 3, 2);
    Select(0, 0);
    win().setStateForTest(kOrderSelfDestructTargets, true, 2, 2);
    // Called directly, since the state was forced and no target was marked for a click to find.
    Call([&] { win().attackSelfDestruct(1, 0); });
    EXPECT_EQ(win().state(), kOrderStarted);
    EXPECT_TRUE(win().ordering());
    // The target still has all 10 members that the gun was given in SetUp, so nothing struck it.
    EXPECT_EQ(Troop(doc(), 1, 0).SumMembers(), 10);
}

TEST_F(MapWinWorld, SavedMarksFollowAChangeOfMapSize)
{
    setHexMarks(doc(), 1, 1, 0x0004);
    Handle(MW_SAVE_MARKS);
    Map(12, 10);
    setHexMarks(doc(), 11, 9, 0x0800);
    // Saving again after the map has changed must fit the store to the new size, 12 * 10 = 120
    // words.
    Handle(MW_SAVE_MARKS);
    EXPECT_EQ(win().savedMarks().size(), 120u);
    // Wipes the document's marks, so the mark found after the restore can only come from the saved
    // copy. It sits on the last hex, 11,9, where a store of the old size would fall short.
    clearHexMarks(doc(), 0xFFFF);
    Handle(MW_RESTORE_MARKS);
    EXPECT_EQ(HexMarkWord(doc(), 11, 9), 0x0800);
    Map(4, 4);
    Handle(MW_RESTORE_MARKS); // a smaller map: nothing written past it
    // Restoring fits the store to the map too: 4 * 4 = 16 words.
    EXPECT_EQ(win().savedMarks().size(), 16u);
    Handle(MW_ZERO_MARKS);
    EXPECT_TRUE(
        std::all_of(win().savedMarks().begin(), win().savedMarks().end(), [](uint16_t v) { return v == 0; }));
}

// --- The running thread ---

class MapWinThread : public MapWinWorld
{
protected:
    // Runs again in the middle of a test for the stop cases, so it must build a complete stage
    // each time. What the thread logs and requests while starting is thrown away.
    void SetUp() override
    {
        MapWinWorld::SetUp();
        ASSERT_TRUE(stage->start());
        stage->takeLog();
        stage->takeRequests();
    }
    void Post(uint32_t msg, uint32_t w = 0, uint32_t l = 0)
    {
        stage->post(msg, w, l);
        // Returns only when the thread has settled, so the next message or check sees the finished
        // result of this one.
        ASSERT_TRUE(stage->settle());
    }
};

TEST_F(MapWinThread, OneOrderThroughTheMessageLoop)
{
    Put(0, 0, 2, 2).fuel = 50;
    Post(MW_SELECT, 0);
    Post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 4));
    Post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 4));
    Post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 4));
    EXPECT_EQ(Troop(doc(), 0, 0).col, 4);
    // The very sequence expected when the handlers run without the message loop; the two lists
    // have to change together.
    EXPECT_EQ(Requests({MSG_ORDER_ENDED, MSG_COMMAND_PANEL, MSG_ROUTE_WALKED, MSG_MAP_REFRESH, REQ_SYNC,
                        REQ_SCREEN_REFRESH, MSG_DAMAGE}),
              (std::vector<uint32_t>{MSG_COMMAND_PANEL, REQ_SCREEN_REFRESH, REQ_SCREEN_REFRESH,
                                     REQ_SCREEN_REFRESH, MSG_ROUTE_WALKED, MSG_DAMAGE, MSG_MAP_REFRESH,
                                     REQ_SYNC, REQ_SCREEN_REFRESH, MSG_ORDER_ENDED}));
    EXPECT_FALSE(win().busy());
    EXPECT_TRUE(stage->shutdown());
}

// The same order given as typed values: each travels by its ticket through
// the thread's queue and the move ends as the numbered one does.
TEST_F(MapWinThread, TypedOrdersTakeTheSamePathThroughTheMessageLoop)
{
    Put(0, 0, 2, 2).fuel = 50;
    PostMapOrder(stage->mapWindowHandle(), SelectTroopOrder{0, 0});
    ASSERT_TRUE(stage->settle());
    // The three clicks are waypoint, confirmation and move, as with numbered messages.
    for (int i = 0; i < 3; ++i) {
        PostMapOrder(stage->mapWindowHandle(), HexClickOrder{4, 2});
        ASSERT_TRUE(stage->settle());
    }
    EXPECT_EQ(Troop(doc(), 0, 0).col, 4);
    EXPECT_EQ(Requests({MSG_ORDER_ENDED, MSG_COMMAND_PANEL, MSG_ROUTE_WALKED, MSG_MAP_REFRESH, REQ_SYNC,
                        REQ_SCREEN_REFRESH, MSG_DAMAGE}),
              (std::vector<uint32_t>{MSG_COMMAND_PANEL, REQ_SCREEN_REFRESH, REQ_SCREEN_REFRESH,
                                     REQ_SCREEN_REFRESH, MSG_ROUTE_WALKED, MSG_DAMAGE, MSG_MAP_REFRESH,
                                     REQ_SYNC, REQ_SCREEN_REFRESH, MSG_ORDER_ENDED}));
    // A ticket already taken (or never given) is an unlisted message.
    Post(MW_ORDER, 0x7FFFFFF0u);
    // The thread must still shut down in good order after the unknown ticket.
    EXPECT_TRUE(stage->shutdown());
}

// The thread stops while it waits on each of its requests.
TEST_F(MapWinThread, StopWhileWaitingOnEachRequest)
{
    // The request on which the thread is to be caught, and the steps that bring it there. The last
    // message of each lead is posted without settling, because the loop below does that itself.
    struct Case
    {
        uint32_t request;
        std::function<void()> lead;
    };
    // This and the leads reach the stage and the scripted rules through the fixture, so they work
    // on the fresh ones that the loop makes, although they are written before those exist.
    auto ordering = [&] {
        Put(0, 0, 2, 2).fuel = 50;
        Post(MW_SELECT, 0);
    };
    const Case cases[] = {
        {REQ_SCREEN_REFRESH,
         [&] {
             // Selecting a troop already asks for a screen refresh, so no open order is needed
             // first.
             Put(0, 0, 2, 2).fuel = 50;
             stage->post(MW_SELECT, 0, 0);
         }},
        {REQ_DIALOG,
         [&] {
             ordering();
             stage->post(MW_PREPARE, 118, 0);
         }},
        {REQ_LIST,
         [&] {
             ordering();
             Put(0, 1, 2, 2);
             Put(0, 2, 2, 2);
             rules->carriers = {PackHalves(0, 1), PackHalves(0, 2)};
             stage->post(MW_PREPARE, 115, 0);
         }},
        {REQ_FORECAST,
         [&] {
             Put(1, 0, 4, 2);
             rebuildScoutedLayers(doc());
             stage->screen().code = 101;
             ordering();
             Post(MW_PREPARE, 101);
             stage->post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 4));
         }},
        {REQ_MERGE_DIALOG,
         [&] {
             Put(0, 1, 3, 2);
             stage->screen().code = 109;
             ordering();
             // Gives the neighbouring hex the partner mark by hand and clears the 0x000B bits, so
             // that the click goes to the merge dialog without a preparation step.
             clearHexMarksAt(doc(), 3, 2, 0x000B);
             setHexMarks(doc(), 3, 2, 0x0800);
             stage->post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 3));
         }},
        {REQ_PLACE,
         [&] {
             doc().turn().phase().SetPhase(6);
             rules->placeable = 1;
             stage->post(MW_HEX_CLICK, 0, uint32_t(3 << 16 | 3));
         }},
        {REQ_ARMAMENT,
         [&] {
             ordering();
             rules->supplySources = {PackHalves(250, 0)};
             // The mark and the state are set directly, which spares the steps that normally lead
             // to the choice of a supply hex.
             setHexMarks(doc(), 2, 2, 0x0004);
             win().setStateForTest(kOrderSupplyHex, true, 2, 2);
             stage->post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 2));
         }},
        {REQ_SYSTEM_MESSAGE,
         [&] {
             ordering();
             rules->supplySources = {PackHalves(250, 0)};
             // 1 << 30 is over a thousand million, far too much to pay. The pack dialog is
             // answered here, so the thread passes it and stops at the message that follows.
             rules->ammoCost = 1 << 30;
             stage->setAnswer(REQ_ARMAMENT, {false, 1});
             setHexMarks(doc(), 2, 2, 0x0004);
             win().setStateForTest(kOrderSupplyHex, true, 2, 2);
             stage->post(MW_HEX_CLICK, 0, uint32_t(2 << 16 | 2));
         }},
    };
    (void)cases;
    for (const Case& c : cases) {
        // A fresh stage for each reques
        stage.reset();
        // Does by hand what TearDown does between tests, since SetUp is about to run a second
        // time.
        doc().turn().handOver().clear();
        SetUp();
        // Withheld before the lead runs, so the thread cannot slip past the request. settle() then
        // comes back with the thread still waiting on it.
        stage->setAnswer(c.request, {true, 0});
        c.lead();
        ASSERT_TRUE(stage->settle()) << c.request;
        EXPECT_EQ(win().waitingOn(), c.request) << c.request;
        // The engine window's 30 stop attempts suffice: the wait ends on the stop.
        int tries = 0;
        // Each try gives the thread a short while to end; staying below 30 tries means that it
        // stopped by itself.
        while (tries < 30 && !win().stopWithin(34))
            ++tries;
        EXPECT_LT(tries, 30) << c.request;
        EXPECT_TRUE(stage->shutdown()) << c.request;
        // A finished thread must also have left the main window's sub-window slot.
        EXPECT_EQ(stage->mainWindow().getSubWindow(), nullptr) << c.request;
    }
}

} // namespace
} // namespace ov::rules

namespace ov::rules {
namespace {

TEST_F(MapWinWorld, APackDialogThatWritesNoAnswerKeepsTheTroopsOwnPack)
{
    struct Case
    {
        ScriptedAnswer answer;
        bool changed;
    };
    // Signalled without an answer (a missing window), the troop's own pack
    // chosen again, and another pack chosen.
    const Case cases[] = {{{false, 0, true}, false}, {{false, 2, false}, false}, {{false, 0, false}, true}};
    for (const Case& c : cases) {
        // Pack 2 is the troop's own, so an answer of 2 changes nothing and an answer of 0 picks
        // another. With keepStart set, the 0 is not written and the preset stands, which must also
        // change nothing.
        Put(0, 0, 2, 2).armamentSet = 2;
        rules->supplySources = {PackHalves(250, 0)};
        Select(0, 0);
        setHexMarks(doc(), 2, 2, 0x0004);
        Call([&] { win().setStateForTest(kOrderSupplyHex, true, 2, 2); });
        stage->setAnswer(REQ_ARMAMENT, c.answer);
        stage->takeLog();
        Click(2, 2);
        const std::vector<std::string> log = stage->takeLog();
        SCOPED_TRACE(testing::Message() << "answer " << c.answer.value << " keep " << c.answer.keepStart);
        int asked = 0;
        bool executed = false;
        for (const std::string& l : log) {
            // Adds one for each line that names the request's number.
            asked += l.find(std::to_string(REQ_ARMAMENT)) != std::string::npos;
            executed = executed || l == "screen forecast-close"; // the command's first step
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(executed, c.changed);
        Handle(MW_PREPARE, 120);
    }
}

TEST_F(MapWinWorld, MergePartnersAreMarkedAndAClickAsksTheMergeDialog)
{
    Put(0, 0, 2, 2).fuel = 50;
    // The partner's hex is asked of the map, because the hex next to 2,2 in direction 3 depends on
    // the row layout.
    const HexPos n = Neighbour(doc(), 2, 2, 3);
    Put(0, 1, n.col, n.row);
    Select(0, 0);
    Handle(MW_PREPARE, 109);
    EXPECT_EQ(win().state(), kOrderMergePartners);
    EXPECT_NE(HexMarkWord(doc(), n.col, n.row) & 0x0800, 0);
    stage->screen().code = 109;
    // These bits are cleared so that the click meets the hex with its partner mark and none of
    // them.
    clearHexMarksAt(doc(), n.col, n.row, 0x000B);
    stage->setAnswer(REQ_MERGE_DIALOG, {false, 0}); // declined: nothing is posted on
    stage->takeLog();
    Click(n.col, n.row);
    EXPECT_EQ(Lines("1146"), (std::vector<std::string>{"send 1146 merge 0:0 with 0:1"}));
    EXPECT_TRUE(win().ordering());
}

// Resupply picked on the command strip or menu: the screen's letter is then
// that of the resupply item (106), which must neither turn the order into
// another command nor leave the choice of the serving hex.
TEST_F(MapWinWorld, AResupplyPickedOnTheStripRefillsTheTroopFromTheChosenServer)
{
    // Copied before the gun is changed below, so the truck does not get the tank's type, service
    // flag or fuel and ammunition capacity.
    WeaponInfoAddSkill_t truck = gun;
    truck.unitType = UNIT_SUPPLY_TRUCK;
    truck.entries[0].kind = ARMS_KIND_SUPPLY;
    truck.sets[0].ammo[0] = 9;
    gun.unitType = UNIT_MAIN_TANK;
    gun.serviceFlags = 0x1;
    gun.sets[0].fuel = 100;
    gun.sets[0].ammo[0] = 6;
    // Ample funds, so that a charge for the refill cannot be what stops it.
    doc().sides().getSide(0).funds = 100000;
    const HexPos n1 = Neighbour(doc(), 2, 2, 1), n4 = Neighbour(doc(), 2, 2, 4);
    struct Case
    {
        const char* name;
        bool twoServers;
    };
    // The single server has to come first: troop 2 from the other case would stay on the map and
    // turn this one into a choice between two.
    for (const Case c : {Case{"one server: at once", false}, Case{"two servers: the clicked one", true}}) {
        SCOPED_TRACE(c.name);
        ClearAllHexMarks(doc(), 0xFFFF);
        TroopRecord& t = Put(0, 0, 2, 2);
        t.fuel = 40;
        t.ammo[0] = 2;
        TroopRecord& first = Put(0, 1, n1.col, n1.row, &truck);
        first.ammo[0] = 4;
        TroopRecord* second = nullptr;
        if (c.twoServers) {
            second = &Put(0, 2, n4.col, n4.row, &truck);
            second->ammo[0] = 4;
        }
        stage->screen().code = 106; // the strip's cursor on its resupply cell
        Select(0, 0);
        Handle(MW_PREPARE, 123);
        // With two servers the order stops and marks both hexes; with one it has already finished
        // inside the prepare message.
        if (c.twoServers) {
            ASSERT_EQ(win().state(), kOrderResupplyHexes);
            EXPECT_NE(HexMarkWord(doc(), n1.col, n1.row) & 0x0800, 0);
            EXPECT_NE(HexMarkWord(doc(), n4.col, n4.row) & 0x0800, 0);
            EXPECT_EQ(t.fuel, 40) << "nothing before the server is chosen";
            Click(n4.col, n4.row);
        }
        EXPECT_FALSE(win().ordering());
        EXPECT_EQ(t.fuel, 100);
        EXPECT_EQ(t.ammo[0], 6);
        // The refill from 40 to 100 fuel and from 2 to 6 rounds costs the serving truck one unit,
        // 4 to 3. With two trucks the first keeps its 4, since the second was clicked.
        EXPECT_EQ(first.ammo[0], c.twoServers ? 4 : 3);
        if (second) {
            EXPECT_EQ(second->ammo[0], 3);
        }
    }
}

} // namespace
} // namespace ov::rules
