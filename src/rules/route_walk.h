// A troop walking a route one hex at a time: treaty borders, other troops in
// its layer, mines, interception and zones of control decide at each hex
// whether it goes on; then it stands on its end hex and pays the fuel.
#pragma once

#include "rules/move_hazards.h"

#include <vector>

namespace ov::rules {

enum class WalkStop
{
    Completed = 0, // every route hex was entered
    MineDestroyed, // a mine left the troop without strength
    Intercepted,   // an interception left the troop without strength
    ZoneOfControl, // an enemy zone of control ended the walk
};

struct WalkResult
{
    std::vector<HexPos> entered; // route hexes counted, in order
    int minesExploded = 0;
    int interceptions = 0; // interceptions that began (interceptors were found)
    WalkStop stop = WalkStop::Completed;
    HexPos end{};
    HexPos stopHex{-1, -1}; // occupied hex that a zone of control stopped the troop on
    bool destroyedDuringMove = false;
    int cost = 0;     // movement cost of the counted hexes
    int fuelUsed = 0; // fuel actually taken
    int experienceGained = 0;
    std::vector<uint32_t> brokenTreaties; // side | other side << 16
};

// The fuel a move takes: a move beyond the normal range costs double; an
// aircraft that ends away from anything that refuels it pays at least a
// share of its normal range (`minimumRule` 0: half, 1: a quarter, 2: none,
// any other value: the full range).
int MoveFuelCost(int cost, int normalRange, bool aircraftAwayFromFuel, int minimumRule);

// Walks the acting troop (code, troop) along `route` (the start hex not
// included) toward the command's target (col, row). Commands 102, 108 and
// 115 end on the target whatever stands there; others end on the last hex
// that no other troop holds in the troop's layer.
WalkResult WalkTroopRoute(KVORDocument& doc, ActionState& state, ScreenLink& link,
                          const ActionSettings& settings, int code, int troop,
                          const std::vector<HexPos>& route, int col, int row, int command,
                          BattleForecastRecord& action);

// Crossing from `from` into the neighbour `to` breaks a treaty when `to` is
// owned by a treaty partner of `side` other than `from`'s owner and the edge
// of `to` in the direction of travel is a border (kind 2). Returns the
// partner side, or -1.
int TreatyBorderCrossed(KVORDocument& doc, int side, HexPos from, HexPos to);

} // namespace ov::rules
