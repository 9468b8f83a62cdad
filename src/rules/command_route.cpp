// The command troop's route object, ranges and waypoints.
#include "rules/command_route.h"

#include "model/game_document.h"

#include <algorithm>

namespace ov::rules {

namespace {
// Keeps the route a player builds for one troop, leg by leg, with the map marks that show it.
// addWaypoint moves the route object's origin to each new waypoint, so the next leg is measured
// from there, while the waypoints carry the total cost that showMoveRange takes off both ranges.
// removeWaypoint reverses the last leg in the same way.
constexpr uint16_t kCommandRouteRangeMarks = 0x000B;
} // namespace

CommandRoute::CommandRoute(KVORDocument& doc, int side, int index) : doc_(doc), side_(side), index_(index)
{
    opt_ = std::make_unique<KVOROptimizeProc>(doc, side, index);
    opt_->setSafeRoute(true);
    opt_->setMarkTroops(true);
    TroopRecord& t = Troop(doc, side, index);
    const bool canAct = doc.canTroopAct(side, index, false);
    move_ = canAct ? t.GetMoveRange(doc) : 0;
    act_ = (RuleOption(doc, 40) && canAct) ? t.GetMoveRangeHalfFuel(doc) : 0;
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
    // b may fall to -1, so that the act band starts at cost 0. With move 5, act 8 and 6 used, b is
    // -1 and c is 2, and costs 0 to 2 get 0x0008.
    const int64_t b = std::max<int64_t>(-1, move_ - used);
    const int64_t c = std::max<int64_t>(0, act_ - used);
    // Clears only the range bits; route marks 0x0020 and 0x0200 stay.
    ClearAllHexMarks(doc_, kCommandRouteRangeMarks);
    opt_->setMoveLimit(int(std::max(b, c)));
    opt_->buildMaps();
    if (move_ < act_) {
        if (b >= 0)
            opt_->showMoveMarks(0, b);
        opt_->markHexesByCost(b + 1, c, 0x0008);
    } else {
        opt_->showMoveMarks(0, b);
    }
}

bool CommandRoute::addWaypoint(int col, int row)
{
    std::vector<HexPos> leg;
    const int64_t cost = opt_->getRouteCost(col, row, -1);
    if (cost < 0 || !opt_->getRoute(col, row, leg, -1) || leg.empty())
        return false;
    CommandWaypoint w;
    w.hex = {col, row};
    // Taken before the leg is appended, so removeWaypoint can cut the route back to this length.
    w.entries = route_.size();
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
    opt_->setMoveLimit(0);
    opt_->buildMaps();
    // Once the total cost exceeds the move range, the ring gets the act mark instead.
    if (move_ < w.cost)
        opt_->markHexesByCost(0, 1, 0x0008);
    else
        opt_->showMoveMarks(0, 1);
    return true;
}

bool CommandRoute::removeWaypoint(HexPos& end)
{
    const TroopRecord& t = Troop(doc_, side_, index_);
    const HexPos own{t.col, t.row};
    if (waypoints_.empty()) {
        HexMarkWord(doc_, own.col, own.row) |= 0x0020;
        opt_->setOrigin(own);
        showMoveRange(0);
        return false;
    }
    const CommandWaypoint last = waypoints_.back();
    HexMarkWord(doc_, last.hex.col, last.hex.row) &= uint16_t(~0x0020);
    for (size_t i = last.entries; i < route_.size(); ++i)
        HexMarkWord(doc_, route_[i].col, route_[i].row) &= uint16_t(~0x0200);
    route_.resize(last.entries);
    if (waypoints_.size() <= 2)
        HexMarkWord(doc_, own.col, own.row) &= uint16_t(~0x0200);
    // The dropped leg may have crossed hexes of the remaining route, so their marks are set again.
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

} // namespace ov::rules
