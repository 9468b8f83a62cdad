// What the map command thread needs beside its own fields.
//
// MapWinScreen holds the few values and calls of the tactical screen, the
// battle-screen windows and the scenario event manager that the thread uses
// (current command code, selected troop, forecast window, unit panel, panel
// reset, completion of tagged posts, occurrences, the occupation dialog).
// Until those screens exist it is a scriptable stand-in that records each
// call as one line.
//
// MapWinRules is the order block of a human order (active flag, acting troop,
// route and waypoints, popup flag, pending battle) and the document
// operations an order needs, each calling the rules. Operations whose data
// the document does not hold yet (automatic orders, the armament-change
// supply search, leaders, projectiles) answer "nothing
// found" and are marked so below; tests may override any of them.
#pragma once

#include "rules/battle/action_executor.h"
#include "rules/commands/command_route.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov::rules {

class MapWinScreen
{
public:
    // The tactical screen exists (without it there is no current code).
    std::atomic<bool> present{true};
    // The command code the screen shows (-1: none).
    std::atomic<int> code{-1};
    // The troop the screen has selected (side -1: none).
    std::atomic<int> selectedSide{-1}, selectedIndex{-1};

    int currentCode() const { return present.load() ? code.load() : -1; }
    bool selectedTroop(int& side, int& index) const;

    void closeForecast() { note("forecast-close"); }
    void unitPanel(int a, int b);
    void resetPanel() { note("panel-reset"); }
    // A tagged post of the thread was handled with this result.
    void tagDone(uint32_t msg, int tag, intptr_t result);
    // The event manager's update (the tutorial step after a command), then
    // the occurrence; both go to the hooks the screen set, on this thread.
    void notifyTrigger(int kind, int a, int b, int c, int d);
    std::function<void()> tutorialStep;
    std::function<void(int kind, int a, int b, int c, int d)> trigger;
    // The hex command result dialog of commands 103, 105, 106 and 107: the
    // target's terrain remembered before the command, the result after it
    // (both on the map command thread; the hooks are set before it starts).
    void showHexCommand(int command, int side, int troop, int col, int row);
    void rememberHexLand(int col, int row);
    std::function<void(int command, int side, int troop, int col, int row)> hexCommand;
    std::function<void(int col, int row)> rememberLand;

    void note(const std::string& line);
    // Where the notes go instead of the list (set before the thread starts).
    std::function<void(const std::string&)> sink;
    // The calls recorded since the last take, in order.
    std::vector<std::string> takeNotes();

private:
    std::mutex lock_;
    std::vector<std::string> notes_;
};

// A candidate of a list request: low half, high half.
inline uint32_t PackHalves(int low, int high)
{
    return (uint32_t(uint16_t(high)) << 16) | uint32_t(uint16_t(low));
}
inline int LowHalf(uint32_t v)
{
    return int16_t(v & 0xFFFF);
}
inline int HighHalf(uint32_t v)
{
    return int16_t(v >> 16);
}

class MapWinRules
{
public:
    MapWinRules(KVORDocument& doc, ScreenLink& link);
    virtual ~MapWinRules();
    MapWinRules(const MapWinRules&) = delete;
    MapWinRules& operator=(const MapWinRules&) = delete;

    KVORDocument& doc() { return doc_; }
    ScreenLink& link() { return link_; }
    ActionSettings& settings() { return settings_; }
    ActionState& actionState() { return state_; }

    // --- The order block ---
    std::atomic<uint8_t> orderActive{0};
    std::atomic<uint8_t> popupAllowed{1};
    std::atomic<uint8_t> forecastOpen{0};
    int actingSide() const { return side_; }
    int actingTroop() const { return troop_; }
    int waypointCount() const;
    // The last waypoint, or the troop's hex without one.
    HexPos lastPoint();
    void setActionRecord(const BattleForecastRecord& r) { pending_ = r; }
    BattleForecastRecord& actionRecord() { return pending_; }

    // --- Document state ---
    bool isGameRunning();
    bool isWaitingForUi();
    bool hasEndRequest();
    int phase();
    int phaseSide();

    // --- Beginning and ending a human command ---
    virtual void selectCommandTroop(int side, int troop);
    // Notice 1179, the hand-shake 1211, the end of the command, the refreshes.
    virtual void endHumanCommand(int code);

    // --- Route input ---
    virtual bool addWaypoint(int col, int row);
    virtual bool removeWaypoint(int& col, int& row);
    virtual void appendRouteHex(int col, int row);
    virtual void clearRoute();
    virtual void refreshMoveRange();
    // The leg from the last point to the hex, both ends included.
    virtual bool copyRouteToHex(int col, int row, std::vector<HexPos>& leg);
    // The troop's automatic order (in its record): whether it has one; clearing
    // it takes the via points, target and group link with it.
    virtual bool hasAutoOrder(int side, int troop);
    virtual void clearAutoOrder(int side, int troop);
    // Marks the legs of the acting troop's automatic order (0x8000, each
    // leg's end 0x4000) and a followed troop it may follow (0x4000).
    virtual void showAutoRoute();
    virtual void clearAutoRouteMarks();
    virtual int autoMovePointCount() { return 0; }

    // --- Questions ---
    // The side whose treaty the step breaks, or -1.
    virtual int treatyBorderSide(HexPos from, HexPos to);
    virtual bool canTroopStayAt(int col, int row);
    virtual bool canTroopAct(int side, int troop);
    // A carried troop that has not acted has another service provider on its hex.
    virtual bool hasOtherServiceProvider(int side, int troop);
    virtual int placeableLayerMask(int col, int row, int side);
    virtual bool canAttackFrom(HexPos from, int targetSide, int targetTroop, bool moved, int slot);
    // Troops a self-destruct attack from the hex can reach (packed troops).
    virtual std::vector<uint32_t> listSelfDestructTargets(HexPos from, bool neighbours);
    // Supply sources of an armament change (packed troops, 250 for a base).
    virtual std::vector<uint32_t> listSupplySources(HexPos from, HexPos to, bool moved);
    virtual std::vector<HexPos> listArmamentSupplyHexes(HexPos from, bool moved);
    virtual std::vector<HexPos> listMergePartners(HexPos at);
    // Carriers on the hex that can take the troop (packed troops).
    virtual std::vector<uint32_t> listServiceProviders(HexPos at);
    virtual std::vector<uint32_t> listCarriers(HexPos at);
    virtual std::vector<HexPos> listMineHexes(HexPos around, bool sea);
    virtual std::vector<HexPos> listAirDropHexes(HexPos from);
    virtual bool canBaseResupplyTroop(HexPos at);
    virtual bool hasServiceTroopAt(HexPos at);
    virtual int ammoCostOf(int set);
    // Production is played and the base has a production list.
    virtual bool baseHasProduction(int base);
    // The troop's character is a leader (not in the model yet: none).
    virtual bool isLeader(int side, int troop);
    // The document's story route (0 or 1).
    virtual int route();
    // The troop is named in a victory or defeat condition.
    virtual bool isConditionTroop(int side, int troop);
    // The pillbox or makeshift bridge at the hex is below its full value.
    virtual bool facilityBelowFull(int col, int row);
    // The weapon number of the projectile that the slot launches (0: none known).
    virtual int projectileOf(int slot);
    // Special actions: repair and strengthen targets around the hex, the
    // destroy action's targets within one slot's range, bridge hexes.
    virtual std::vector<HexPos> listRepairTargets(HexPos from, bool strengthen);
    virtual std::vector<HexPos> listBombTargets(int slot, HexPos from, bool moved);
    virtual std::vector<HexPos> listBridgeStarts(HexPos from);
    virtual std::vector<HexPos> listBridgeEnds(HexPos from, HexPos through);
    virtual bool hasBombPosition(int slot, HexPos from, bool moved);

    // --- Carrying an order out ---
    virtual void moveTroopToHex(HexPos to, int code, int a, int b, bool moveFirst);
    virtual void walkRouteInPlace(int code, int a, int b);
    virtual void breakTreaty(int a, int b);
    virtual void breakAlliance(int side);
    virtual void refreshTroopLayers();

    // Troops moved or hurt by the orders so far, one line each, and cleared.
    std::vector<std::string> takeChanges();

    // The answer event of a request. An event whose wait was given up on
    // (stop, no sub-window) is kept to the end of the process, since the
    // screens may still hold its address and signal it late.
    zqCEvent* freshEvent();
    void releaseEvent(zqCEvent* event, bool answered);

protected:
    void endOrderBlock();
    KVORDocument& doc_;
    ScreenLink& link_;
    ActionSettings settings_ = InPlaySettings();
    ActionState state_;
    // The acting troop: written by the map command thread, read by the screen.
    std::atomic<int> side_{-1}, troop_{-1};
    std::unique_ptr<CommandRoute> route_;
    std::vector<HexPos> airRoute_; // hexes appended to the route by hand (an air drop)
    BattleForecastRecord pending_;
    std::vector<std::string> changes_;
};

} // namespace ov::rules
