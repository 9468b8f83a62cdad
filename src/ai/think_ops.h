// What the behaviours share to coordinate through the troops' think tasks:
// the task census (who already does which job), the travel estimate of a
// troop to a base with its assigned transport, and the ride plan that the
// estimate makes for the transport (where to pick the troop up and where to
// put it down). The pattern's own shared operations that read these (the
// better-placed occupier, the supply base, the war sides, the target bases,
// the airborne target, leaving a carrier) are defined in think_ops.cpp.
#pragma once

#include "model/document_parts.h"
#include "rules/search/optimize_proc.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ov::ai {

using ov::model::HexPos;
using ov::model::KVORDocument;
using ov::model::TroopRecord;
using ov::rules::KVOROptimizeProc;

struct ThinkTask;

// Counts, finds or releases over the active troops of a side, in index
// order; self is the asking troop (left out where only others count).
class TaskCensus
{
public:
    TaskCensus(KVORDocument& doc, int side, int self) : doc_(doc), side_(side), self_(self) {}

    bool isBaseTargetedByOccupier(int key) const;
    int countBaseDefenders(int key, int category) const;
    int countCautionBuilders(int key) const;
    bool hasShipGuard(int key, int unitType) const;
    bool hasAirGuard(int key, int unitType) const;
    int countProviders(int key) const;
    // Unit type 48 counts transporters of every type.
    int countTransporters(int key, int unitType) const;
    bool isJammerAssigned(int key, int d) const;
    bool isTroopSupplierAssigned(int key) const;
    bool isBaseAssigned(int basePlusOne) const;
    // Index + 1 of the first match, 0 none.
    int findEscort(int key, int unitType) const;
    int findAssignedTransport(int passenger) const;
    void releaseTroopsWithTask56(int key) { releaseTasks(key, 5, 6); }
    void releaseTroopsWithTask1415(int key) { releaseTasks(key, 14, 15); }

private:
    using Test = std::function<bool(int index, const TroopRecord& t, const ThinkTask& k)>;
    // The number of active troops that pass (stopping at the first when
    // asked, then answering its index + 1).
    int scan(bool othersOnly, bool firstOnly, const Test& test) const;
    int unitTypeOf(int index) const;
    // Clears the think task of every active troop with either task and the key.
    void releaseTasks(int key, int task1, int task2);

    KVORDocument& doc_;
    int side_, self_;
};

// A transport's way to carry a troop to a base: the pickup hex where the
// troop boards, the get-off hex from where it walks on, and the turns and
// cost of the whole plan (-1 when there is none).
class RidePlan
{
public:
    RidePlan(KVORDocument& doc, int side, int troop, int transportSide, int transport, int base,
             const KVOROptimizeProc& troopMap, const KVOROptimizeProc& transportMap);
    void run();
    int64_t turns() const { return turns_; }
    int64_t cost() const { return cost_; }
    HexPos getoffHex() const { return getoff_; }
    HexPos pickupHex() const { return pickup_; }

private:
    KVORDocument& doc_;
    int side_, troop_, transportSide_, transport_, base_;
    const KVOROptimizeProc& troopMap_;
    const KVOROptimizeProc& transportMap_;
    int64_t turns_ = -1, cost_ = -1;
    HexPos getoff_{-1, -1}, pickup_{-1, -1};
};

// How many turns and how much cost a troop needs to a base, on foot or with
// its assigned transport when that is quicker or the only way.
class TravelEstimate
{
public:
    TravelEstimate(KVORDocument& doc, int side, int troop);
    bool estimate(int base, int64_t& turns, int64_t& cost);
    const KVOROptimizeProc& troopMap() const { return *troopMap_; }
    // Index of the assigned transport, -1 none.
    int transport() const { return transport_; }

private:
    KVORDocument& doc_;
    int side_, troop_;
    int transport_ = -1;
    std::unique_ptr<KVOROptimizeProc> troopMap_, transportMap_;
};

} // namespace ov::ai
