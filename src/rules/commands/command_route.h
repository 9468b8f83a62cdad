// A human player's command troop: its route object, the move and act ranges
// shown on the map, and the waypoints of the route being put in.
#pragma once

#include "rules/framework/doc_adapter.h"
#include "rules/search/optimize_proc.h"

#include <memory>
#include <vector>

namespace ov::rules {

struct CommandWaypoint
{
    HexPos hex;
    int64_t cost = 0;   // cumulative cost up to this waypoint
    size_t entries = 0; // route-list length before this waypoint's leg
};

class CommandRoute
{
public:
    // Begins the command of troop (side, index): route object, ranges
    // (0 when the troop may not act; the act range only with rule option
    // 40), start marks, then the range shown from 0.
    CommandRoute(KVORDocument& doc, int side, int index);

    int moveRange() const { return move_; }
    int actRange() const { return act_; }
    const std::vector<HexPos>& route() const { return route_; }
    const std::vector<CommandWaypoint>& waypoints() const { return waypoints_; }
    KVOROptimizeProc& routeObject() { return *opt_; }

    // Marks 0x0001 on hexes within the move range left after `used`, and
    // 0x0008 on those only the act range reaches (a troop that can drop
    // from the air: the hexes of its drop); hexes under enemy fire carry
    // 0x0002 instead, and hexes where the troop may not end are left out.
    void showMoveRange(int64_t used);
    // Appends the leg to (col, row); false when unreachable or empty. A
    // waypoint inside a strong enemy zone of control ends the move there:
    // only its neighbouring ring is marked.
    bool addWaypoint(int col, int row);
    // Drops the last leg; false (and the range shown again) without waypoints.
    bool removeWaypoint(HexPos& end);
    // Appends a hex to the route list; the range marks go.
    void appendRouteHex(int col, int row);
    // Empties the route: its end mark returns to the troop's hex.
    void clearRoute();
    // The route the troop would walk to (col, row): a stored automatic route
    // being replayed as it stands; else the route list so far followed by
    // the leg from the last waypoint (or the troop) to the hex. False when
    // the hex cannot be reached.
    bool buildRouteTo(std::vector<HexPos>& list, int col, int row);

    // A stored automatic route replayed for this command (empty: none).
    void setAutoRoute(std::vector<HexPos> hexes) { auto_ = std::move(hexes); }
    // Marks a stored automatic route leg by leg from the troop's hex through
    // `stops` (its waypoints, then its target): 0x8000 on every hex of a
    // leg, 0x4000 on the leg's last hex. Legs are planned within the troop's
    // fuel, other troops not counted.
    void showAutoRoute(const std::vector<HexPos>& stops);
    void clearAutoRouteMarks();

private:
    KVORDocument& doc_;
    int side_, index_;
    int move_ = 0, act_ = 0;
    std::unique_ptr<KVOROptimizeProc> opt_;
    std::vector<HexPos> route_;
    std::vector<CommandWaypoint> waypoints_;
    std::vector<HexPos> auto_;
};

} // namespace ov::rules
