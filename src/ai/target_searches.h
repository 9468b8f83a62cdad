// Ring walks that pick where a special weapon or a mine clearer acts: hexes
// worth a guided weapon because many enemy ground troops stand in and around
// them, firing hexes for an area weapon, hexes from which several known
// mines are in reach, and hexes next to which a known mine can be cleared.
// The fire-target check of bases and pillboxes is shared with the map
// command thread and lives in the rules' searches.
#pragma once

#include "ai/rank_maps.h"
#include "model/hex_record.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <memory>

namespace ov::ai {

using ov::model::HexPos;
using ov::model::KVORDocument;
using ov::rules::KVORHexRangeProc;
using ov::rules::KVOROptimizeProc;

// The layer of ground troops on the hex map.
inline constexpr int kGroundLayer = 3;

// Hexes in a guided weapon's reach with at least four visible enemy ground
// troops on them and their neighbours that the weapon can hurt.
class KVORHexRangeCheckFireTroopTarget : public KVORHexRangeProc
{
public:
    KVORHexRangeCheckFireTroopTarget(KVORDocument& doc, int side, int weapon, int col, int row);
    int runAround() { return run(col_, row_, range_); }
    int range() const { return range_; }

protected:
    void procHex(int col, int row) override;

private:
    int side_, weapon_, col_, row_;
    int range_ = 0;
    std::unique_ptr<KVOROptimizeProc> reach_;
};

// Stop hexes of the map within a cost: where an area weapon may fire from.
class KVORHexRangeSpecialMegaAttack : public KVORHexRangeProc
{
public:
    KVORHexRangeSpecialMegaAttack(KVORDocument& doc, int side, int maxCost, const KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), side_(side), maxCost_(maxCost), map_(map)
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int side_; // kept as the callers give it; the walk does not read it
    int maxCost_;
    const KVOROptimizeProc& map_;
};

// Hexes open to the side from which at least two ground mines the side knows
// of are in reach (the hex and, with the around flag, its neighbours). Most
// mines first, ties in random order.
class KVORHexRangeAttackMine : public KVORHexRangeProc
{
public:
    KVORHexRangeAttackMine(KVORDocument& doc, int side, bool around) : KVORHexRangeProc(doc), side_(side)
    {
        around_ = around ? 1 : 0;
    }
    void setIgnoreTreaty(bool on) { ignoreTreaty_ = on ? 1 : 0; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int side_;
    uint8_t around_ = 0;
    uint8_t ignoreTreaty_ = 1;
};

// Known mine hexes that a clearer can reach a neighbour of within the cost;
// cheapest first. A mine the scenario marks for the side must also sit
// between two blocked arcs of its neighbours.
class KVORHexRangeDisposalMine : public KVORHexRangeProc
{
public:
    KVORHexRangeDisposalMine(KVORDocument& doc, int side, int maxCost, const KVOROptimizeProc& map)
        : KVORHexRangeProc(doc), side_(side), maxCost_(maxCost), map_(map)
    {
    }
    void setClearsGroundMines(bool on) { kind1_ = on ? 1 : 0; }
    void setClearsSeaMines(bool on) { kind2_ = on ? 1 : 0; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int countBlockedArcs(int col, int row, int mark) const;
    int side_, maxCost_;
    const KVOROptimizeProc& map_;
    uint8_t kind1_ = 0, kind2_ = 0;
};

// Damaged bases the troop can repair: (column, row, value, key), cheapest
// first. Key 1 + work row x 256 + work column when the troop works from a
// neighbour (bridge bases, or a hex an engineer cannot stand on), else 0.
class KVORHexRangeRepairTarget : public KVORHexRangeRankMap
{
public:
    using KVORHexRangeRankMap::KVORHexRangeRankMap;
    // Only the side's bases, or unowned and friendly ones on its own ground.
    void setOwnHexMode() { ownHex_ = 1; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    bool isRepairable(int base, int col, int row);
    // The reached neighbour with the lowest cost, optionally free of other
    // engineers of the side; (-1, -1) for none.
    HexPos cheapestNeighbour(int col, int row, bool freeOfEngineers);
    uint8_t ownHex_ = 0;
};

// The second per-side mask of a hex, which only the scenario map sets.
int HexScenarioSideMask(const KVORDocument& doc, int col, int row);

} // namespace ov::ai
