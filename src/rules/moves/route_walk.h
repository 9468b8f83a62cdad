// A troop walking a route one hex at a time: treaty borders, other troops in
// its layer, mines, interception and zones of control decide at each hex
// whether it goes on; then it stands on its end hex and pays the fuel.
#pragma once

#include "rules/moves/move_hazards.h"

#include <functional>
#include <vector>

namespace ov::rules {

class KVOROptimizeProc;

enum class WalkStop
{
    Completed = 0, // every route hex was entered
    MineDestroyed, // a mine left the troop without strength
    Intercepted,   // an interception left the troop without strength
    ZoneOfControl, // an enemy zone of control ended the walk
};

struct WalkResult
{
    int command = 0;             // the command the walk carried toward its target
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
    bool hiddenEnemy = false;             // an unseen enemy stood next to the end hex
    bool ambushed = false;                // and one of them fired first
    int ambusherCode = -1, ambusherTroop = -1;
    bool roadBuilt = false;   // command 113 laid road along the walk
    bool roadLevelUp = false; // and the work raised the troop's level
    // Where the troop stood before the walk ((-1, -1): not known, as for a
    // command carried out without a walk).
    HexPos start{-1, -1};
};

struct AmbushCheck
{
    bool hiddenEnemy = false, ambush = false;
    int code = -1, troop = -1;
};

// Looks at the six neighbours of (col, row) in direction order for troops
// the acting side cannot see and that are neither its own nor friendly; the
// first that can fire at the acting troop there ambushes it. A treaty
// partner does not while both stand on unowned or friendly land.
AmbushCheck CheckAmbushAt(KVORDocument& doc, int code, int troop, int col, int row);

// The fuel a move takes: a move beyond the normal range costs double; an
// aircraft that ends away from anything that refuels it pays at least a
// share of its normal range (`minimumRule` 0: half, 1: a quarter, 2: none,
// any other value: the full range).
int MoveFuelCost(int cost, int normalRange, bool aircraftAwayFromFuel, int minimumRule);
// The land of the hex refuels the weapon's movement class (its first land mask).
bool HexRefuelsWeapon(KVORDocument& doc, int col, int row, const WeaponInfo_t& w);

// Walks the acting troop (code, troop) along `route` (the start hex not
// included) toward the command's target. An empty route is a
// command given where the troop stands: only a mine under a troop leaving
// its carrier or base, and interception, can meet it there. Commands 102, 108 and
// 115 end on the target whatever stands there; others end on the last hex
// that no other troop holds in the troop's layer.
struct RouteWalkOrder
{
    int code = 0, troop = 0; // the acting troop: side code and index
    std::vector<HexPos> route;
    HexPos target{-1, -1};
    int command = 0, param1 = 0, param2 = 0;
};
// What a walk and the command after it work with: the document, the
// executor's state, the screens, the display settings and the action record
// (a fight on the way fills it; an attack after the walk is the one prepared
// in it).
struct RouteWalkWorld
{
    KVORDocument& doc;
    ActionState& state;
    ScreenLink& link;
    const ActionSettings& settings;
    BattleForecastRecord& action;
};
WalkResult WalkTroopRoute(const RouteWalkWorld& world, const RouteWalkOrder& order);

// A computer troop's planned route cut to what it reaches this turn: the
// walk stops before the first hex whose cost (`costOf`) exceeds `reach`, and
// the route runs to the last hex before it where the troop may end: a hex
// no other troop holds in its layer, or the target itself for command 102
// or 108 with a free slot in the base there, or 115 with cargo room in the
// carrier (param1 side code, param2 troop index).
std::vector<HexPos> CutRouteToReach(KVORDocument& doc, int code, int troop, const std::vector<HexPos>& route,
                                    const std::function<int64_t(HexPos)>& costOf, int64_t reach, int col,
                                    int row, int command, int param1, int param2);

// A computer order: the optimisation map's route to (col, row) cut to the
// reach (the high-speed range with `highSpeed`, else the normal one, both
// capped by the fuel); the command becomes 100 when the troop will not end
// on (col, row); then the walk. False when there is no route. `plan` is the
// map the command was begun with (the computer player's map of the troop);
// without one a map over the whole map is built.
bool MoveTroopByPlan(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                     int code, int troop, int col, int row, int command, int param1, int param2,
                     bool highSpeed, BattleForecastRecord& action, WalkResult* result = nullptr,
                     const KVOROptimizeProc* plan = nullptr);

// A human order for the acting troop to (col, row): with `direct` the
// single hex, otherwise the route of the troop's optimisation map within its
// move range. After the walk the route-end mark of the last hex is cleared
// and the map shows that hex again. False when there is no route.
bool MoveTroopToHex(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                    int code, int troop, int col, int row, int command, int param1, int param2, bool direct,
                    BattleForecastRecord& action, WalkResult* result = nullptr);

// Crossing from `from` into the neighbour `to` breaks a treaty when `to` is
// owned by a treaty partner of `side` other than `from`'s owner and the edge
// of `to` in the direction of travel is a border (kind 2). Returns the
// partner side, or -1.
int TreatyBorderCrossed(KVORDocument& doc, int side, HexPos from, HexPos to);

} // namespace ov::rules
