// The command troop's route object, ranges and waypoints.
#include "rules/commands/command_route.h"

#include "model/game_document.h"
#include "rules/map/hex_marks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::rules {

namespace {
// These are the three range bits, 0x0001, 0x0002 and 0x0008, the same set isHexInMoveArea tests.
// Clearing them leaves the route bit 0x0200 and the position bit 0x0020 alone.
constexpr uint16_t kCommandRouteRangeMarks = 0x000B;
} // namespace

CommandRoute::CommandRoute(KVORDocument& doc, int side, int index) : doc_(doc), side_(side), index_(index)
{
    opt_ = std::make_unique<KVOROptimizeProc>(doc, side, index);
    opt_->setSafeRoute(true);
    opt_->setMarkTroops(true);
    TroopRecord& t = Troop(doc, side, index);
    // A troop that may not act gets 0 for both ranges, yet the route object and marks are still
    // set up, so the other methods can rely on opt_.
    const bool canAct = doc.canTroopAct(side, index, false);
    move_ = canAct ? t.GetMoveRange(doc) : 0;
    act_ = (RuleOption(doc, kOption40HighSpeedMove) && canAct) ? t.GetMoveRangeHalfFuel(doc) : 0;
    HexMarkWord(doc, t.col, t.row) |= 0x0010;
    // A key troop or escort unit: its own map row is drawn again.
    if (t.HasFlagByteBit1() || t.HasFlagByteBits0Or2())
        for (int col = 0; col < MapWidth(doc); ++col)
            MarkHexDirty(doc, col, t.row);
    HexMarkWord(doc, t.col, t.row) |= 0x0020;
    showMoveRange(0);
}

void CommandRoute::showMoveRange(int64_t used)
{
    // What is left of the move range stops at -1 rather than 0, so that b + 1 below starts the act
    // marks at cost 0 once the move range is overspent. With move 6, act 10 and used 7, b is -1
    // and c is 3, and costs 0 to 3 all get 0x0008.
    const int64_t b = std::max<int64_t>(-1, move_ - used);
    const int64_t c = std::max<int64_t>(0, act_ - used);
    ClearAllHexMarks(doc_, kCommandRouteRangeMarks);
    if (canTroopAirDrop(doc_, side_, index_)) {
        // An air drop ignores both ranges: the limit is 2 before anything is spent and 0
        // afterwards.
        const int limit = used <= 0 ? 2 : 0;
        opt_->setMoveLimit(limit);
        opt_->buildMaps();
        opt_->showMoveMarks(0, limit);
    } else {
        // The maps have to reach as far as the longer remainder, because both kinds of mark are
        // read from them.
        opt_->setMoveLimit(int(std::max(b, c)));
        opt_->buildMaps();
        if (move_ < act_) {
            if (b >= 0)
                opt_->showMoveMarks(0, b);
            // The act marks begin one past the move marks so the two do not overlap. With move 6,
            // act 10 and used 4, costs 0 to 2 are move marks and 3 to 6 act marks.
            opt_->markHexesByCost(b + 1, c, 0x0008);
        } else {
            opt_->showMoveMarks(0, b);
        }
    }
    opt_->showFireMarks();
    opt_->trimMoveMarks();
}

bool CommandRoute::addWaypoint(int col, int row)
{
    std::vector<HexPos> leg;
    const int64_t cost = opt_->getRouteCost(col, row, -1);
    // Failing here leaves the route, the waypoints and the marks as they were.
    if (cost < 0 || !opt_->getRoute(col, row, leg, -1) || leg.empty())
        return false;
    CommandWaypoint w;
    w.hex = {col, row};
    // The length is taken before the leg is appended; removeWaypoint cuts route_ back to it.
    w.entries = route_.size();
    // The leg's cost is added to the previous waypoint's running total: legs of 3 and 4 give
    // waypoints with costs 3 and 7.
    w.cost = cost + (waypoints_.empty() ? 0 : waypoints_.back().cost);
    route_.insert(route_.end(), leg.begin(), leg.end());
    waypoints_.push_back(w);
    opt_->setOrigin(w.hex);
    if (opt_->isFreeOfStrongZone(col, row)) {
        showMoveRange(w.cost);
        return true;
    }
    // The troop must stop here: only the ring around the waypoint is marked.
    ClearAllHexMarks(doc_, kCommandRouteRangeMarks);
    // The ring around it is what a troop held there may still reach: the
    // map is built one step deep so that ring gets its cost.
    opt_->setMoveLimit(1);
    opt_->buildMaps();
    // If the cumulative cost is already beyond the move range, the ring belongs to the act range:
    // move 6 and a cost of 8 mark it 0x0008.
    if (move_ < w.cost)
        opt_->markHexesByCost(0, 1, 0x0008);
    else
        opt_->showMoveMarks(0, 1);
    opt_->showFireMarks();
    opt_->trimMoveMarks();
    return true;
}

bool CommandRoute::removeWaypoint(HexPos& end)
{
    const TroopRecord& t = Troop(doc_, side_, index_);
    const HexPos own{t.col, t.row};
    // With nothing to drop, `end` is not written, so the caller must look at the result before
    // using it.
    if (waypoints_.empty()) {
        HexMarkWord(doc_, own.col, own.row) |= 0x0020;
        opt_->setOrigin(own);
        showMoveRange(0);
        return false;
    }
    const CommandWaypoint last = waypoints_.back();
    HexMarkWord(doc_, last.hex.col, last.hex.row) &= uint16_t(~0x0020);
    // Only the dropped leg loses its route marks here, from the length stored when the waypoint
    // was added.
    for (size_t i = last.entries; i < route_.size(); ++i)
        HexMarkWord(doc_, route_[i].col, route_[i].row) &= uint16_t(~0x0200);
    route_.resize(last.entries);
    if (waypoints_.size() <= 2)
        HexMarkWord(doc_, own.col, own.row) &= uint16_t(~0x0200);
    // The dropped leg may have crossed hexes of earlier legs and wiped their marks, so the
    // remaining route is marked afresh.
    for (const HexPos& h : route_)
        HexMarkWord(doc_, h.col, h.row) |= 0x0200;
    waypoints_.pop_back();
    end = waypoints_.empty() ? own : waypoints_.back().hex;
    if (!waypoints_.empty())
        HexMarkWord(doc_, end.col, end.row) |= 0x0200;
    HexMarkWord(doc_, end.col, end.row) |= 0x0020;
    opt_->setOrigin(end);
    showMoveRange(waypoints_.empty() ? 0 : waypoints_.back().cost);
    return true;
}

// The hex goes in without a waypoint, so the cumulative costs and the planner's origin do not
// change.
void CommandRoute::appendRouteHex(int col, int row)
{
    route_.push_back({col, row});
    ClearAllHexMarks(doc_, kCommandRouteRangeMarks);
}

void CommandRoute::clearRoute()
{
    const TroopRecord& t = Troop(doc_, side_, index_);
    HexMarkWord(doc_, t.col, t.row) &= uint16_t(~0x0200);
    HexMarkWord(doc_, t.col, t.row) |= 0x0020;
    if (!route_.empty())
        HexMarkWord(doc_, route_.front().col, route_.front().row) &= uint16_t(~0x0220);
    // This bit makes isHexInMoveArea accept the troop's own hex again.
    HexMarkWord(doc_, t.col, t.row) |= 0x0001;
    MarkHexDirty(doc_, t.col, t.row);
    route_.clear();
}

bool CommandRoute::buildRouteTo(std::vector<HexPos>& list, int col, int row)
{
    // A stored route is returned whole and the target hex is not looked at.
    if (!auto_.empty()) {
        list.insert(list.end(), auto_.begin(), auto_.end());
        return true;
    }
    std::vector<HexPos> leg;
    const bool found = opt_->getRoute(col, row, leg, -1);
    if (waypoints_.empty()) {
        list.insert(list.end(), leg.begin(), leg.end());
        return found;
    }
    // Hexes are appended to `list` without emptying it, and the route so far goes in even when the
    // result is false, so the result has to be checked before the list is used.
    list.insert(list.end(), route_.begin(), route_.end());
    list.insert(list.end(), leg.begin(), leg.end());
    return opt_->getRouteCost(col, row, -1) >= 0;
}

void CommandRoute::showAutoRoute(const std::vector<HexPos>& stops)
{
    const TroopRecord& t = Troop(doc_, side_, index_);
    // A planner of its own keeps the origin and maps of opt_, and with them the range now shown,
    // out of this.
    KVOROptimizeProc plan(doc_, side_, index_);
    plan.setMoveLimit(t.fuel);
    plan.setMarkTroops(false);
    HexPos from{t.col, t.row};
    for (const HexPos& to : stops) {
        plan.setOrigin(from);
        plan.buildMaps();
        std::vector<HexPos> leg;
        if (plan.getRoute(to.col, to.row, leg, -1) && !leg.empty()) {
            for (const HexPos& h : leg)
                setHexMarks(doc_, h.col, h.row, 0x8000);
            setHexMarks(doc_, leg.back().col, leg.back().row, 0x4000);
        }
        // The next leg starts from this stop even when no path to it was found, so one unreachable
        // stop costs only its own marks.
        from = to;
    }
}

void CommandRoute::clearAutoRouteMarks()
{
    // The mask joins the two marks showAutoRoute sets, 0x8000 and 0x4000.
    clearHexMarks(doc_, 0xC000);
}

} // namespace ov::rules
