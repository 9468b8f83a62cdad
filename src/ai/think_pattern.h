// The base of every computer behaviour: one object per behaviour code and
// troop visit. The driver hands it the troop's movement maps and runs it;
// the behaviour decides whether it applies (tryInPlace, searchPlan) and acts
// (carryOut) through the rules' commands. Shared here: the move toward a
// hex, holding position, making way, the attack target search and the
// attack itself.
#pragma once

#include "rules/framework/doc_adapter.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ov::ai {

using ov::model::HexPos;
using ov::model::KVORDocument;
using ov::model::TroopRecord;
using ov::model::WeaponInfo_t;
using ov::rules::KVOROptimizeProc;

using ov::rules::HexPositionList;

using MapSlot = std::unique_ptr<KVOROptimizeProc>;

class TaskCensus;

// The troop's full map: its fuel as budget, troop marks, safe routes, the
// area limit and mine avoidance on, stop hexes marked. The same map of the
// troop from another hex (and another budget) where an origin is given.
MapSlot BuildFullMap(KVORDocument& doc, int side, int troop, int budget, HexPos origin = {-1, -1});
// Whether the safe table of the troop's full map (BuildFullMap from its hex
// with its fuel) holds a cost within limit on a hex that accepts takes
// (KVOROptimizeProc::reachesSafely), found without building the map.
bool FullMapReachesSafely(KVORDocument& doc, int side, int troop, int64_t limit,
                          const std::function<bool(size_t hex)>& accepts);
// Counts a map the computer player built and keeps its search queue's peak.
void NoteMapBuilt(const KVOROptimizeProc& map);
// The troop's fuel (its movement budget on the maps).
int TroopFuel(KVORDocument& doc, int side, int troop);

// What an exchange of fire is expected to do.
struct ExchangeForecast
{
    int ours = 0, oursValue = 0, theirs = 0, theirsValue = 0;
};

// A chosen attack: target (side code, index), firing hex, slot (+100 self-destruct).
struct AttackChoice
{
    int targetSide = -1, targetIndex = -1, col = -1, row = -1, slot = -1;
};

class KVORThinkTroopPattern
{
public:
    KVORThinkTroopPattern(KVORDocument& doc, int side, int troop, int param);
    virtual ~KVORThinkTroopPattern() = default;
    KVORThinkTroopPattern(const KVORThinkTroopPattern&) = delete;
    KVORThinkTroopPattern& operator=(const KVORThinkTroopPattern&) = delete;

    // The run protocol: true when the troop is finished.
    bool run();
    void setMaps(KVOROptimizeProc* full, MapSlot* routeSlot, MapSlot* plainSlot);
    // Where the full map comes from when none was set: asked on first use,
    // so a behaviour that never reads it costs no map.
    void setFullMapSource(std::function<KVOROptimizeProc*()> source) { fullSource_ = std::move(source); }
    // Gives the troop's full map when the source holds one already (null otherwise).
    void setFullMapHeld(std::function<KVOROptimizeProc*()> held) { fullHeld_ = std::move(held); }

    // A behaviour that reads the troop's maps (the stand-ins do not).
    virtual bool needsMaps() const { return false; }
    virtual bool canAct();
    virtual bool tryInPlace() { return false; }
    virtual bool searchPlan() { return false; }
    virtual void carryOut() {}

    KVOROptimizeProc* ensureRouteMap();
    KVOROptimizeProc* ensurePlainMap();
    void moveToward(int col, int row, int mode, int64_t a, int64_t b);
    void holdPosition();
    bool makeWayFor(int blocker);
    bool isCarrierKind(int troop);

    bool searchAttackTarget(AttackChoice& out);
    void attackTarget(const AttackChoice& c);
    int forecastExchange(int targetSide, int targetIndex, int distance, bool afterMove, int& slot,
                         ExchangeForecast& f);
    bool isTargetUnescorted(int targetSide, int targetIndex);
    bool isApproachSafe(int col, int row);
    // The self-destruct mode of the attack search: a firing hex within the
    // move range whose blast is worth more than the troop (slot + 100).
    bool searchSelfDestructTarget(AttackChoice& out);
    // With rule option 47 an area weapon fires at the blast centre around
    // its target that hits the most enemies; true when it fired.
    bool fireAreaAttack(const AttackChoice& c);
    // Enemy ground troops an area attack centred on the hex hits (a
    // neighbour counts 1, the centre 2); 0 when the centre holds another.
    int countAreaHits(int col, int row, int layerMask);
    // The troop's self-destruct slots are ready: not worn out, one loaded.
    bool isSelfDestructReady();
    // The hex where the troop ends this turn on its way to the target, or (-1, -1).
    HexPos pickStagingHex(const KVOROptimizeProc& map, int col, int row, int capitalSide);

    // Shared think operations (think_ops.cpp).
    // Who of the side already does which job.
    TaskCensus census() const;
    // No other occupier of the base (index + 1) gets there sooner or as soon at no higher cost.
    bool isOccupierBetterPlaced(int key, int64_t turns, int64_t cost);
    // The base where the troop (of this side) is best resupplied, or -1.
    int chooseSupplyBase(int index, const KVOROptimizeProc& map, bool wantProduction);
    // The sides at war with ours (else those with a treaty), in random order.
    void listWarSides(std::vector<int>& out);
    // Bases to take (column, row, distance, base index), nearest first.
    void listTargetBases(HexPositionList& out);
    // Writes the troop's airborne drop target (think task 26).
    void chooseAirborneTarget();
    bool mayLeaveCarrier();

    void setRememberMove(bool on) { rememberMove_ = on; }
    void setEscortMove(bool on) { escortMove_ = on; }
    int side() const { return side_; }
    int troopIndex() const { return troop_; }

protected:
    TroopRecord& troop();
    const WeaponInfo_t* weapon();
    KVOROptimizeProc* fullMap()
    {
        if (!full_ && fullSource_)
            full_ = fullSource_();
        return full_;
    }
    // The full map was taken already, or its source holds it (fullMap gives
    // it at no cost).
    bool hasFullMap()
    {
        if (!full_ && fullHeld_)
            full_ = fullHeld_();
        return full_ != nullptr;
    }
    // Begins a computer command, orders the move and ends the command.
    void executeOrder(int col, int row, int action, int64_t a, int64_t b, bool longMove,
                      const KVOROptimizeProc* route);
    HexPos clipRouteToArea(const KVOROptimizeProc& map, int a, int b, int col, int row);
    bool canUseLongMove(int col, int row);
    bool checkServiceAfterMove(int col, int row, int fuelLeft);
    void moveEscorts(int fromCol, int fromRow, int toCol, int toRow);

    KVORDocument& doc_;
    int side_, troop_, param_;
    uint8_t treaty_ = 1;
    uint8_t finished_ = 0;
    uint8_t rememberMove_ = 1;
    uint8_t layerMask_ = 0;
    uint8_t escortMove_ = 0;

private:
    KVOROptimizeProc* full_ = nullptr;
    std::function<KVOROptimizeProc*()> fullSource_, fullHeld_;
    MapSlot* routeSlot_ = nullptr;
    MapSlot* plainSlot_ = nullptr;
    // Maps built for a behaviour that was given no slots.
    MapSlot ownRoute_, ownPlain_, ownFull_;
};

// A single move to a hex (made by other behaviours and holdPosition).
class KVORThinkTroop_MoveTo : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override { return true; }
    void carryOut() override
    {
        if (col_ != -1)
            moveToward(col_, row_, 0, 0, 0);
    }
    void setDestination(int col, int row) { col_ = col, row_ = row; }

private:
    int col_ = -1, row_ = -1;
};

} // namespace ov::ai
