// KVORMapWin: the map command thread. One object that is a thread, a window
// of the platform's message emulation and the engine window's sub-window. The
// tactical screen posts the player's clicks, menu choices and answers to its
// window (messages 1204-1259); the thread takes one message per 34 ms slice
// and, while the turn thread waits for the human side, selects the acting
// troop, prepares the command (marks, lists, weapon choice, waypoints), asks
// the confirmations that a treaty or an alliance needs and carries the order
// out through the rules. It asks the screens through requests sent to the
// application window, each answered through an event.
#pragma once

#include "model/game_messages.h"
#include "model/zq_thread.h"
#include "rules/framework/engine_window.h"
#include "rules/mapwin/map_answers.h"
#include "rules/mapwin/map_orders.h"
#include "rules/mapwin/map_win_services.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ov::rules {

// The order's input state (KVORMapWin::state): what the next hex click means.
enum MapWinState : int
{
    kOrderIdle = 0,
    kOrderAttackTargets = 1,       // attack targets shown (code 101)
    kOrderMergePartners = 2,       // merge partners shown (code 109)
    kOrderFireTargets = 3,         // fire targets shown (code 121)
    kOrderDestroyTargets = 4,      // destroy targets shown, or a destroy weapon to choose (code 103)
    kOrderBridgeStarts = 5,        // bridge start hexes shown (code 110)
    kOrderBridgeEnds = 6,          // bridge end hexes shown
    kOrderResupplyHexes = 7,       // resupply hexes shown (code 123)
    kOrderRepairTargets = 8,       // repair or strengthen targets shown (codes 105, 106)
    kOrderState9 = 9,              // never set; the cancel step steps back from it like the others
    kOrderStarted = 10,            // order started: destination and waypoints are chosen
    kOrderDestinationChosen = 11,  // destination chosen, waiting for the confirming click
    kOrderAirDropHexes = 12,       // air-drop hexes shown (code 116)
    kOrderAirDropChosen = 13,      // air-drop hex chosen, waiting for confirmation
    kOrderSupplyHex = 14,          // armament change: supply hex to be chosen (code 102)
    kOrderLandMines = 15,          // land mine hexes shown (code 117)
    kOrderSeaMines = 16,           // sea mine hexes shown (code 124)
    kOrderSelfDestructTargets = 17, // self-destruct targets shown (code 104)
    kOrderNoTarget = 18,           // command without target: the next click sets the order hex
    kOrderDisbandDeclined = 19,    // disband declined (code 118)
    kOrderJammingArea = 20,        // jamming area shown (code 114)
};

// The record of request 1187 (wparam): candidates, mode word, list kind.
struct CandidateListRequest
{
    const uint32_t* entries = nullptr;
    int count = 0;
    int mode = 0;
    int kind = 0;
};
// The record of request 1146: the acting troop and its merge partner.
struct MergeRequest
{
    int16_t side = 0, index = 0, partnerSide = 0, partnerIndex = 0;
};
// The record of request 1190: the battle record and two zero words.
struct ForecastRequest
{
    BattleForecastRecord* record = nullptr;
    int a = 0, b = 0;
};

// The thread's window procedure: passes the message to the engine window's sub-window.
LRESULT MapWinProc(int window, UINT message, WPARAM wparam, LPARAM lparam);

class KVORMapWin : public ov::model::zqCThread, public zqCWin, public KVORSubWindow
{
public:
    KVORMapWin(KVORDocument& doc, MapWinScreen& screen);
    ~KVORMapWin() override;

    void run() override;
    int onMessage(zqCMessage& record) override;
    // Runs an order's handler; the message result (1 taken, 0 for the orders
    // whose senders read no answer).
    int takeOrder(const MapOrder& order);

    // KVORSubWindow
    bool isStopRequested() const override { return zqCThread::isStopRequested(); }
    void refreshScreen(zqCEvent* event) override;
    bool startThread() override { return start("KVORMapWin", 117); }
    void requestStop() override { stopRequest.store(1); }
    // Raises the stop and waits up to ms for the body to end; on the main
    // thread the sends that the body may sit in are run meanwhile.
    bool stopWithin(int ms) override;
    bool hasThreadEnded() const { return !isRunning() || isFinished(); }

    // The start event: whoever starts the thread may leave an event here,
    // which the thread signals and clears once it has initialised (the turn
    // thread waits on it before the game starts).
    static std::atomic<zqCEvent*> startEventSlot;
    // The lock the thread holds around each message its loop dispatches (null:
    // none). The screen's sends to the window, which run the handlers on the
    // sending thread, take the same lock, so two handlers never run at once.
    // A handler waiting on a request's answer event leaves it meanwhile.
    static std::atomic<std::recursive_mutex*> handlerLock;

    MapWinRules& rules() { return *rules_; }
    // The link through which the rules called by the thread reach the screens.
    ScreenLink& screenLink();
    MapWinScreen& screen() { return screen_; }
    // Replaces the document operations (tests); before the thread starts.
    void setRules(std::unique_ptr<MapWinRules> rules);

    // What the scripts and tests look at.
    int state() const { return m_state.load(); }
    bool ordering() const { return m_ordering.load() != 0; }
    HexPos orderHex() const { return {m_col.load(), m_row.load()}; }
    int weaponSlot() const { return m_weaponSlot; }
    int choice() const { return m_choice; }
    bool declined() const { return m_declined != 0; }
    bool replaying() const { return m_replaying != 0; }
    int pickMode() const { return m_pickMode; }
    int nextCode() const { return m_nextCode; }
    int crossedSides() const { return m_crossedSides; }
    bool busy() const { return m_busy.load() != 0; }
    // The request the thread waits on (0 none).
    uint32_t waitingOn() const { return waitingOn_.load(); }
    // Messages dispatched so far.
    uint64_t handled() const { return handled_.load(); }
    const std::vector<uint16_t>& savedMarks() const { return m_savedMarks; }
    // Runs a message's handler on the calling thread (tests without the loop).
    int handle(uint32_t msg, uint32_t wparam, uint32_t lparam);
    // Sets the state fields as a test starts from them.
    void setStateForTest(int state, bool ordering, int col, int row);

    // --- Handlers (Algorithms of the map command thread) ---
    void initialize();
    void onHexClick(int col, int row);
    void onPlacementClick(int col, int row);
    void onOrderClick(int col, int row);
    void onDestination(int col, int row, int code);
    bool pickTroopAt(int col, int row, int& a, int& b);
    bool pickTargetAt(int col, int row, int& a, int& b);
    void onCandidateChosen(int a, int b);
    void startOrder(int side, int index, int col, int row);
    void onSelectTroop(int side, int index);

    // --- Preparation, confirmations and execution ---
    void attackWithForecast(int a, int b);
    void attackSelfDestruct(int a, int b);
    void confirmFire(int col, int row);
    void chooseDestroyWeapon(int col, int row);
    void markFireTargets(int slot);
    void markDestroyTargets(int slot);
    void chooseArmament(int a, int b);
    void markBridgeStarts();
    void markAirDropHexes();
    void prepareCommand(int code);
    void executeCommand(int code, int a, int b);
    void cancelStep();
    void onWeaponChoice(int c);
    void prepareAgain(int code, int slot);
    void saveMarks();
    void restoreMarks();
    void clearSavedMarks();
    void chooseSpecialTroop(int col, int row);

private:
    // Sends (or posts) a request to the screen with a fresh event in it, and
    // waits in 34 ms slices. False when the wait ended without an answer: the
    // stop was raised or the engine window lost its sub-window.
    bool request(ScreenAnswer ask, int& answer, int preset = 0, bool post = false);
    void inputPhase(int phase, int flag);
    // The confirmed attack: a friendly target's question, then the command
    // with the prepared record, or the declined mark.
    void carryOutAttack(const BattleForecastRecord& r, bool friendly, int code, int target, int slot);
    int messageBox(const char* text, const char* title, unsigned type);
    void taggedPost(uint32_t msg, uint32_t wparam, int tag);
    bool moved();
    bool isFriendlyOrTreaty(int side);
    bool hasTreaty(int a, int b);
    const char* sideName(int side);
    void refresh();
    // The candidate list request; the answer word, or a Cancel when given up.
    uint32_t askList(std::vector<uint32_t>& list, int mode, int kind);
    bool canPickTroop(int side, int index);
    bool isTargetMarked(int col, int row);
    void repairOrStrengthen(int col, int row);
    void markAllHexesDirtyForPlacement();
    // Text of a box from its UTF-8 form (with one side name).
    std::string boxText(const char* utf8, int side);
    void endOrderState();
    void prepareBoarding(HexPos at);
    // The steps of prepareCommand, one a command code or a group, with the
    // acting troop, its hex and whether it moved this turn.
    struct Acting
    {
        int code, side, troop;
        HexPos at;
        bool mv;
        ov::model::TroopRecord& t;
    };
    void prepareAttack(const Acting& p);
    void prepareArmamentChange(const Acting& p);
    void prepareDestroy(const Acting& p);
    void prepareSelfDestruct(const Acting& p);
    void prepareRepair(const Acting& p);
    void prepareOccupy(const Acting& p);
    void prepareAtOnce(const Acting& p);
    void prepareMerge(const Acting& p);
    void prepareBridge(const Acting&);
    void preparePillbox(const Acting& p);
    void prepareRoad(const Acting& p);
    void prepareJamming(const Acting& p);
    void prepareBoardingAt(const Acting& p);
    void prepareAirDrop(const Acting& p);
    void prepareMines(const Acting& p);
    void prepareDisband(const Acting&);
    void prepareStand(const Acting&);
    void prepareCancel(const Acting&);
    void prepareMissile(const Acting& p);
    void prepareResupply(const Acting& p);
    void fitSavedMarks();
    // The owner side of the hex, or -1.
    int HexOwnerSide(int col, int row);

    KVORDocument& doc_;
    MapWinScreen& screen_;
    std::unique_ptr<ScreenLink> link_;
    std::unique_ptr<MapWinRules> rules_;

    int m_pickMode = 0;
    std::atomic<uint8_t> m_ordering{0};
    std::atomic<int> m_state{0};
    std::atomic<int> m_col{0}, m_row{0};
    uint8_t m_moveFirst = 0;
    int m_savedCol = 0, m_savedRow = 0;
    int m_execArg = 0, m_execArg2 = 0;
    int m_bridgeCol = 0, m_bridgeRow = 0;
    int m_pendingTroop = 0, m_pendingHex = 0;
    int m_weaponSlot = -1;
    int m_choice = 1;
    uint8_t m_replaying = 0;
    int m_nextCode = -1;
    std::vector<uint16_t> m_savedMarks;
    int m_savedWidth = 0, m_savedHeight = 0;
    uint8_t m_declined = 0;
    std::atomic<uint8_t> m_busy{0};
    uint16_t m_crossedSides = 0;

    std::atomic<uint32_t> waitingOn_{0};
    std::atomic<uint64_t> handled_{0};
};

} // namespace ov::rules
