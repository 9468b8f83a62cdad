// A human player's command troop: its route object, the move and act ranges
// shown on the map, and the waypoints of the route being put in.
#pragma once

#include "rules/doc_adapter.h"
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
    // 0x0008 on those only the act range reaches.
    void showMoveRange(int64_t used);
    // Appends the leg to (col, row); false when unreachable or empty. A
    // waypoint inside a strong enemy zone of control ends the move there:
    // only its neighbouring ring is marked.
    bool addWaypoint(int col, int row);
    // Drops the last leg; false (and the range shown again) without waypoints.
    bool removeWaypoint(HexPos& end);

private:
    KVORDocument& doc_;
    int side_, index_;
    int move_ = 0, act_ = 0;
    std::unique_ptr<KVOROptimizeProc> opt_;
    std::vector<HexPos> route_;
    std::vector<CommandWaypoint> waypoints_;
};

} // namespace ov::rules
