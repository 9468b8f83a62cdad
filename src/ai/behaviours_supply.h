// Behaviours that keep the computer's troops supplied and at strength: a
// troop low on fuel or ammunition goes to a base or a supplying troop (code
// 7), a weakened troop goes to a base that refills it (code 21), and support
// troops keep next to the troop they accompany (codes 17-19).
#pragma once

#include "ai/think_pattern.h"
#include "rules/search/hex_range_proc.h"

#include <functional>
#include <limits>

namespace ov::ai {

// The reached hex with the lowest route cost on the map (mode 0), or with the
// highest (mode 1); ties keep the earlier hex of the walk.
class KVORHexRangeOptimizeMoveCost : public ov::rules::KVORHexRangeProc
{
public:
    KVORHexRangeOptimizeMoveCost(KVORDocument& doc, const KVOROptimizeProc& map, int mode)
        : KVORHexRangeProc(doc), map_(map), mode_(mode), bestCost_(mode == 1 ? -1 : 10000)
    {
    }
    int bestCol = -1, bestRow = -1;

protected:
    void procHex(int col, int row) override
    {
        const int64_t c = map_.getRouteCost(col, row, -1);
        if (c < 0)
            return;
        if (mode_ == 1 ? c > bestCost_ : c < bestCost_)
            bestCost_ = c, bestCol = col, bestRow = row;
    }

private:
    const KVOROptimizeProc& map_;
    int mode_;
    int64_t bestCost_;
};

// The own troop other than this one with the least route cost on the map
// (unreached ones never; at most the limit; the first wins a tie) that
// passes the test; -1 none.
int NearestOwnTroop(KVORDocument& doc, int side, int troop, const KVOROptimizeProc& map,
                    const std::function<bool(int)>& accepts,
                    int64_t costLimit = std::numeric_limits<int64_t>::max());
// The land of the base lets troops of the move class in (any of its four
// layer masks; a land without masks takes ground troops only).
bool LandAdmits(KVORDocument& doc, int base, int moveClass);
// The fuel test of a supply trip: cost + 2.5 moves of its own + half a move of
// the supplier covers the fuel left (all in integer steps).
bool IsSupplyTripDue(int64_t cost, int moveRange, int supplierRange, int fuel);
// Own active troops with think task 16 for the troop.
int CountProviders(KVORDocument& doc, int side, int troop);
// Clears the think tasks of the own active troops of task 14 or 15 (or 5 or 6)
// that serve the troop.
void ReleaseTroopsWithTask1415(KVORDocument& doc, int side, int troop);
void ReleaseTroopsWithTask56(KVORDocument& doc, int side, int troop);

// Code 7.
class KVORThinkTroop_Supply : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // The main slot is empty (a ship: more than one slot empty, or one and
    // less than 40 % of its full load), or the loadout plan wants another set.
    bool needsAmmo();

private:
    // A base that can supply the troop, and that chooseSupplyBase's first
    // pass would take, has a cost within limit in the troop's full map (its
    // safe table's cost, which the full map gives such a base).
    bool supplyBaseWithin(int64_t limit);
};

// Code 21.
class KVORThinkTroop_Fill : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // Below full (strict) or half strength, and the side can pay to restore it.
    virtual bool needsFill(bool strict);
};

// The accompanying family (codes 17-19).
class KVORThinkTroop_BeProvide : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // A troop of this unit type is to be accompanied.
    virtual bool isTargetKind(int /*unitType*/) { return false; }
    // This troop may take the task up.
    virtual bool isReady() { return true; }
    // The most troops that accompany one troop.
    virtual int getProvideKind() { return 2; }

protected:
    bool accepts(int index);
};

// Code 17: interceptors, fighters and VTOL aircraft; never while carried.
class KVORThinkTroop_BeProvideAir : public KVORThinkTroop_BeProvide
{
public:
    using KVORThinkTroop_BeProvide::KVORThinkTroop_BeProvide;
    bool isTargetKind(int unitType) override;
    bool isReady() override { return !troop().IsCarried(); }
};

// Code 18: tanks.
class KVORThinkTroop_BeProvideLand : public KVORThinkTroop_BeProvide
{
public:
    using KVORThinkTroop_BeProvide::KVORThinkTroop_BeProvide;
    bool isTargetKind(int unitType) override { return unitType == 16 || unitType == 20; }
};

// Code 19: surface warships.
class KVORThinkTroop_BeProvideShip : public KVORThinkTroop_BeProvide
{
public:
    using KVORThinkTroop_BeProvide::KVORThinkTroop_BeProvide;
    bool isTargetKind(int unitType) override { return unitType >= 35 && unitType <= 39; }
};

} // namespace ov::ai
