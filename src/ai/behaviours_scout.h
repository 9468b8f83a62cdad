// The scout (code 1): looks for the least scouted areas nearby, watches an
// unowned base in them from the nearest free hex for a few turns, or else
// stands where it sees most of the area; the side's scout levels are
// recomputed after every scouting move. Also the nearby-occupation step
// that scouts and battle-line troops take first: an own base threatened by
// an enemy occupier gets the troop on it.
#pragma once

#include "ai/think_pattern.h"

namespace ov::ai {

// The game's turn number, as the think tasks record it.
int CurrentTurn(KVORDocument& doc);

// A ground troop moves onto an own base within its move range near which an
// enemy troop able to occupy stands; true when it moved.
bool OccupyNearbyBuildings(KVORDocument& doc, int side, int troop, KVOROptimizeProc& map);

// Scouting needs by unit type: 1 land set B (types 8, 14), 2 land set A
// (types 7, 9, 15), 0 neither.
int ScoutLandNeed(int unitType);

// Code 1.
class KVORThinkTroop_Scout : public KVORThinkTroopPattern
{
public:
    using KVORThinkTroopPattern::KVORThinkTroopPattern;
    bool needsMaps() const override { return true; }
    bool tryInPlace() override;
    bool searchPlan() override;
    void carryOut() override;
    // Another active own troop watches the base (index + 1) in the same sight layer.
    bool isBaseScouted(int basePlusOne, int layer);

private:
    int bestLayer();
};

} // namespace ov::ai
