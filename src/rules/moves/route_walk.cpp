// The route walk of a moving troop.
#include "rules/moves/route_walk.h"
#include "rules/actions/after_move_exec.h"

#include "model/game_document.h"
#include "rules/battle/battle_calc.h"
#include "rules/actions/build_actions.h"
#include "rules/search/optimize_proc.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <memory>

namespace ov::rules {

namespace {

// The screens animate the hexes walked since the last notification; only
// the first and the last are passed on.
void RouteWalkNotify(ScreenLink& link, std::vector<HexPos>& walked)
{
    // The list is left as it is; a caller that goes on walking must restart it, or the same hexes
    // would be shown again.
    if (walked.empty())
        return;
    Notify(link, RouteWalkedNote{walked.front(), walked.back()});
}

bool RouteWalkOtherTroopOn(KVORDocument& doc, int col, int row, int layer, int code, int troop)
{
    TroopRef r;
    if (!HexTroop(doc, col, row, layer, r))
        return false;
    // The walking troop's own entry does not count, so a route that touches its start hex is not
    // seen as blocked by itself.
    return !(r.side == code && r.index == troop);
}

bool RouteWalkAlive(const TroopRecord& t)
{
    return t.IsActive() && t.CountMembers() > 0;
}

bool RouteWalkCarriesTroops(const TroopRecord& t)
{
    // Only the low 15 bits tell whether a cargo place is taken; 0x8000 alone counts as empty.
    return std::any_of(t.cargo.begin(), t.cargo.end(), [](uint16_t c) { return (c & 0x7FFF) != 0; });
}

void RouteWalkPlace(TroopRecord& t, HexPos p)
{
    // Changes only the troop's record. The troop entry of the map hex is set apart, through
    // setHexTroop, so the two differ while a walk is under way.
    t.col = uint8_t(p.col);
    t.row = uint8_t(p.row);
}

// The troop at the top of the carrier chain of (code, index) (itself when not carried).
int RouteWalkOutermost(KVORDocument& doc, int code, int index)
{
    // The depth limit ends the search even if the carrier indexes form a loop. An index outside
    // the side's troops ends it too, and the troop reached so far is the answer.
    for (int depth = 0; depth < 16; ++depth) {
        const TroopRecord& t = Troop(doc, code, index);
        if (!t.IsCarried() || t.carrierIndex >= TroopCount(doc, code))
            return index;
        index = t.carrierIndex;
    }
    return index;
}

} // namespace

int MoveFuelCost(int cost, int normalRange, bool aircraftAwayFromFuel, int minimumRule)
{
    int m = std::max(0, cost);
    // The whole cost doubles, not just the part beyond the range: with range 10, a cost of 10
    // stays 10 but 11 becomes 22.
    if (m > normalRange)
        m *= 2;
    if (aircraftAwayFromFuel) {
        int least = normalRange;
        if (minimumRule == 0)
            least = normalRange / 2;
        else if (minimumRule == 1)
            least = normalRange / 4;
        else if (minimumRule == 2)
            least = 0;
        // The minimum is a floor applied after the doubling, not an extra charge: with range 10
        // and rule 0, a cost of 3 becomes 5 while 22 stays 22.
        m = std::max(m, least);
    }
    return m;
}

bool HexRefuelsWeapon(KVORDocument& doc, int col, int row, const WeaponInfo_t& w)
{
    if (!IsInsideMap(doc, col, row))
        return false;
    const ov::model::LandRecord& land = Land(doc, HexLandId(doc, col, row));
    // Each movement class has its own bit in the mask; class 3 tests the value 8.
    return land.layerMask[0] & (1u << (w.GetMoveClass() & 15));
}

AmbushCheck CheckAmbushAt(KVORDocument& doc, int code, int troop, int col, int row)
{
    AmbushCheck res;
    const int side = SideOfCode(code);
    // owner1 holds the side number plus one, so 3 means side 2; the values 0 and 9 pass for any
    // side.
    auto unownedOrFriendOf = [&doc](HexPos p, int s) {
        const int owner1 = doc.map().getHex(p.col, p.row).owner1;
        return owner1 == 0 || owner1 == 9 || owner1 - 1 == s || IsFriendly(doc, s, owner1 - 1);
    };
    std::vector<TroopRef> list;
    for (int d = 0; d < 6; ++d) {
        const HexPos p = Neighbour(doc, col, row, d);
        if (p.col < 0 || !IsInsideMap(doc, p.col, p.row))
            continue;
        list.clear();
        ListHexTroops(doc, p.col, p.row, list);
        for (const TroopRef& e : list) {
            const int es = SideOfCode(e.side);
            if (e.side >= 100 || es == side || IsFriendly(doc, side, es) ||
                IsTroopVisibleToSide(doc, side, e.side, e.index))
                continue;
            const bool treaty = doc.sides().getSide(side).HasTreatyWith(es);
            // Each troop's hex is judged from its own side: the mover's hex for the mover, the
            // neighbour hex for the hidden troop. If either stands on land that fails the test,
            // the treaty does not hold back the shot.
            const bool candidate =
                !(treaty && unownedOrFriendOf({col, row}, side) && unownedOrFriendOf(p, es));
            // Set before the treaty test, so a hidden partner that holds its fire is still
            // reported as met.
            res.hiddenEnemy = true;
            if (!candidate)
                continue;
            SlotChoice c;
            c.fromCol = p.col, c.fromRow = p.row;
            c.targetSide = code, c.targetTroop = troop;
            c.col = col, c.row = row;
            c.required = 9;
            // The slot is chosen as if the mover stood on (col, row), whatever its record says at
            // this moment. The first troop with a slot ends the search, so one walk meets at most
            // one ambusher.
            if (ChooseAttackSlot(doc, e.side, e.index, c) >= 0) {
                res.ambush = true;
                res.code = e.side, res.troop = e.index;
                return res;
            }
        }
    }
    return res;
}

bool MoveTroopToHex(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                    int code, int troop, int col, int row, int command, int param1, int param2, bool direct,
                    BattleForecastRecord& action, WalkResult* result)
{
    if (code < 0 || code > 7 || !IsInsideMap(doc, col, row))
        return false;
    std::vector<HexPos> route;
    if (direct) {
        // The single hex is taken as given; no route search or range limit applies to it here.
        route.push_back({col, row});
    } else {
        TroopRecord& t = Troop(doc, code, troop);
        KVOROptimizeProc opt(doc, code, troop);
        // The larger of the two ranges limits the search, so a hex that only one of them reaches
        // can still be found.
        opt.setMoveLimit(std::max(t.GetMoveRange(doc), t.GetMoveRangeHalfFuel(doc)));
        opt.setSafeRoute(true);
        opt.setMarkTroops(true);
        opt.buildMaps();
        if (!opt.getRoute(col, row, route, -1))
            return false;
    }
    const RouteWalkWorld world{doc, state, link, settings, action};
    const RouteWalkOrder order{code, troop, route, {col, row}, command, param1, param2};
    WalkResult r = WalkTroopRoute(world, order);
    if (!route.empty()) {
        const HexPos last = route.back();
        // This is the end of the ordered route, not of the walk, so the mark goes even when the
        // troop was stopped earlier.
        HexMarkWord(doc, last.col, last.row) &= uint16_t(~0x0020);
        Notify(link, DamageNote{last});
    }
    executeAfterMove(world, AfterMoveCommand::Of(order, r), r);
    if (result)
        *result = r;
    return true;
}

int TreatyBorderCrossed(KVORDocument& doc, int side, HexPos from, HexPos to)
{
    if (from == to || side < 0 || side > 7)
        return -1;
    for (int d = 0; d < 6; ++d) {
        // The direction is needed for the edge test below. If no direction leads from one hex to
        // the other they are not adjacent, and the result is -1.
        if (!(Neighbour(doc, from.col, from.row, d) == to))
            continue;
        const auto& hTo = doc.map().getHex(to.col, to.row);
        const auto& hFrom = doc.map().getHex(from.col, from.row);
        const int owner = hTo.owner1 - 1;
        // Owner values 0 and 9 become -1 and 8 and drop out as no side. Equal owners on both hexes
        // mean that no border lies between them.
        if (owner < 0 || owner > 7 || hTo.owner1 == hFrom.owner1)
            return -1;
        if (!doc.sides().getSide(side).HasTreatyWith(owner) || hTo.GetEdgeKind(d) != 2)
            return -1;
        return owner;
    }
    return -1;
}

// The walk of a command given where the troop stands: the mine under a
// troop leaving its carrier or base, then interception.
void WalkInPlace(const RouteWalkWorld& world, const RouteWalkOrder& order, TroopRecord& t, WalkResult& res)
{
    KVORDocument& doc = world.doc;
    ActionState& state = world.state;
    ScreenLink& link = world.link;
    const ActionSettings& settings = world.settings;
    BattleForecastRecord& action = world.action;
    const int code = order.code, troop = order.troop, command = order.command;
    const int param1 = order.param1, param2 = order.param2;
    const int side = SideOfCode(code);
    const HexPos start{t.col, t.row};
    // Holds just the one hex, so the first and last hex passed to the screens are the same.
    std::vector<HexPos> walked{start};
    // Given where the troop stands: one leaving a carrier or a base
    // meets the mine under it, unless it only boards another carrier of
    // the same outermost carrier.
    const bool boardsSameChain =
        command == 115 && t.IsCarried() && int16_t(param1 & 0xFFFF) == code && param2 >= 0 &&
        param2 < TroopCount(doc, code) &&
        RouteWalkOutermost(doc, code, param2) == RouteWalkOutermost(doc, code, troop);
    if (!t.IsStandingOnMap() && !boardsSameChain &&
        isMineHexForTroop(doc, start.col, start.row, code, troop)) {
        RouteWalkNotify(link, walked);
        const int kind = doc.map().getHex(start.col, start.row).mineMark;
        if (IsHumanSide(doc, side))
            SendRequestAndWait(doc, link, REQ_WARNING, kind == 2 ? 16 : 15);
        explodeMine(doc, link, settings, start.col, start.row, code, troop, 10);
        ++res.minesExploded;
        MarkHexDirty(doc, start.col, start.row);
    }
    if (RuleOption(doc, kOption41Interception) && isInterceptedAt(doc, start.col, start.row, code, troop)) {
        std::vector<int64_t> list;
        if (listInterceptors(doc, side, code, troop, list)) {
            RouteWalkNotify(link, walked);
            // Counted once for the whole list, not once for each interceptor that fires.
            ++res.interceptions;
            performInterception(doc, state, link, settings, code, troop, command, list, action);
            if (!RouteWalkAlive(t)) {
                res.destroyedDuringMove = true;
                res.stop = WalkStop::Intercepted;
            }
        }
    }
    // Interception sets its own stop reason above, so a troop without strength whose stop is still
    // Completed was lost to the mine.
    if (!RouteWalkAlive(t) && res.stop == WalkStop::Completed)
        res.stop = WalkStop::MineDestroyed;
    res.end = start;
}

// The ambusher fires first from its own hex, with no return fire; a hidden
// enemy met without an ambush is only reported.
void MeetAmbush(const RouteWalkWorld& world, const RouteWalkOrder& order, const TroopRecord& t,
                const WalkResult& res)
{
    KVORDocument& doc = world.doc;
    ScreenLink& link = world.link;
    const int code = order.code, troop = order.troop;
    const int side = SideOfCode(code);
    if (res.ambushed && RouteWalkAlive(t)) {
        // A separate record is used for this shot, which leaves the prepared action in
        // world.action for the command after the walk.
        BattleForecastRecord r;
        SetAttackerTroop(doc, r, res.ambusherCode, res.ambusherTroop);
        SetDefender(doc, r, code, troop);
        ChooseSlots(doc, r);
        r.half[1].slot = kNoSlot;
        Calculate(doc, r);
        if (r.HasTroop(1))
            r.half[1].revealed = 1;
        if (IsHumanSide(doc, side))
            SendRequestAndWait(doc, link, REQ_WARNING, 6);
        const int ambusherSide = SideOfCode(res.ambusherCode);
        // At most one of the two panel events is sent; a human ambusher takes precedence over a
        // human mover.
        if (IsHumanSide(doc, ambusherSide))
            doc.events().notifyTacticsPanel64(45);
        else if (IsHumanSide(doc, side))
            doc.events().notifyTacticsPanel64(49);
        executeAction(doc, r, world.state, link, world.settings);
    } else if (res.hiddenEnemy && IsHumanSide(doc, side)) {
        SendRequestAndWait(doc, link, REQ_WARNING, 6);
        // The surprise clears the forecast and brings the heads-up windows back.
        link.showHiddenEnemy();
    }
}

// The fuel of the walk; a troop standing on the map takes its place on the end hex.
void PayMoveFuel(KVORDocument& doc, const RouteWalkOrder& order, TroopRecord& t, const WeaponInfo_t* w,
                 WalkResult& res, HexPos start, int layer)
{
    // A troop wiped out on the way or by the ambush pays nothing and is not entered on the end
    // hex.
    if (RouteWalkAlive(t)) {
        const int normal = w ? w->GetArmsParam0(t.armamentSet) : 0;
        // A troop that moved out of its base or carrier leaves it after the walk.
        const bool outside = t.IsStandingOnMap() || !(res.end == start);
        const bool away =
            w && w->GetKindGroup() == 0 && outside && !HexRefuelsWeapon(doc, res.end.col, res.end.row, *w);
        const int m = MoveFuelCost(res.cost, normal, away, RuleOptionRaw(doc, kOption39MinimumMoveCost));
        // No more is taken than the troop has: with fuel 4 and a cost of 6, fuelUsed is 4 and the
        // unsigned fuel ends at 0 instead of wrapping.
        res.fuelUsed = std::min<int>(t.fuel, m);
        t.fuel = uint16_t(t.fuel - res.fuelUsed);
        // The entry stores the side code plus one, since 0 marks an empty place. A troop still
        // recorded as inside a base or carrier is not entered here.
        if (t.IsStandingOnMap())
            doc.setHexTroop(res.end.col, res.end.row, layer, order.code + 1, order.troop);
    }
}

namespace {

// The walk's bookkeeping while it goes hex by hex.
struct WalkProgress
{
    HexPos lastFree, prev;      // the last hex no other troop holds; the hex before the one entered
    int stacked = 0;            // route hexes since lastFree that another troop holds
    std::vector<HexPos> walked; // the hexes the screens are shown next
};

// A treaty partner's border crossed: the treaty is broken both ways.
void BreakCrossedTreaty(KVORDocument& doc, int side, HexPos from, HexPos to, WalkResult& res)
{
    const int partner = TreatyBorderCrossed(doc, side, from, to);
    if (partner < 0)
        return;
    // Clearing both bits at once also keeps a later crossing on the same walk from breaking, and
    // reporting, the same treaty again.
    doc.sides().getSide(side).SetTreatyBit(partner, false);
    doc.sides().getSide(partner).SetTreatyBit(side, false);
    // Packed with the acting side low: side 2 breaking with side 5 gives 0x00050002.
    res.brokenTreaties.push_back(uint32_t(side | (partner << 16)));
}

// A mine on the hex explodes under the troop, which stands on the last free
// hex meanwhile. False when it left the troop without strength.
bool MeetMine(const RouteWalkWorld& world, const RouteWalkOrder& order, TroopRecord& t, HexPos h,
              WalkProgress& walk, WalkResult& res)
{
    KVORDocument& doc = world.doc;
    const int code = order.code, troop = order.troop;
    if (!isMineHexForTroop(doc, h.col, h.row, code, troop))
        return true;
    // If h itself is free, lastFree is already h, because EnterRouteHex updates it before the mine
    // is met. Otherwise the troop waits on an earlier hex and does not share the held one.
    RouteWalkPlace(t, walk.lastFree);
    // The walk so far is shown before the warning and the explosion, so the screens have the troop
    // at the mine when it goes off.
    RouteWalkNotify(world.link, walk.walked);
    const int kind = doc.map().getHex(h.col, h.row).mineMark;
    if (IsHumanSide(doc, SideOfCode(code)))
        SendRequestAndWait(doc, world.link, REQ_WARNING, kind == 2 ? 16 : 15);
    // The hexes before h have just been shown, so the next stretch begins at h.
    walk.walked.assign(1, h);
    explodeMine(doc, world.link, world.settings, h.col, h.row, code, troop, 10);
    ++res.minesExploded;
    // A troop lost here leaves h out of the entered hexes, unlike one lost to interception, so h
    // adds nothing to the movement cost.
    if (!RouteWalkAlive(t)) {
        res.stop = WalkStop::MineDestroyed;
        return false;
    }
    MarkHexDirty(doc, h.col, h.row);
    return true;
}

// Interceptors that reach the hex (rule option 41) fire at the troop, which
// stands on the last free hex meanwhile. False when they left it without
// strength (the hex counts as entered).
bool MeetInterception(const RouteWalkWorld& world, const RouteWalkOrder& order, TroopRecord& t, HexPos h,
                      WalkProgress& walk, WalkResult& res)
{
    KVORDocument& doc = world.doc;
    const int code = order.code, troop = order.troop;
    if (!RuleOption(doc, kOption41Interception) || !isInterceptedAt(doc, h.col, h.row, code, troop))
        return true;
    // Must come before listInterceptors, which searches around the troop's recorded position;
    // otherwise it would look from wherever the record was left last.
    RouteWalkPlace(t, walk.lastFree);
    std::vector<int64_t> list;
    // With no interceptors found, the walk goes on without a notification, and neither the counter
    // nor the list of walked hexes changes.
    if (!listInterceptors(doc, SideOfCode(code), code, troop, list))
        return true;
    RouteWalkNotify(world.link, walk.walked);
    walk.walked.assign(1, h);
    ++res.interceptions;
    performInterception(doc, world.state, world.link, world.settings, code, troop, order.command, list,
                        world.action);
    if (!RouteWalkAlive(t)) {
        res.destroyedDuringMove = true;
        res.stop = WalkStop::Intercepted;
        res.entered.push_back(h);
        return false;
    }
    MarkHexDirty(doc, h.col, h.row);
    return true;
}

// One hex of the route entered: a treaty border, the troops already there,
// a mine, interception and an enemy zone of control. False when the walk
// ends on it.
bool EnterRouteHex(const RouteWalkWorld& world, const RouteWalkOrder& order, TroopRecord& t, int layer,
                   HexPos h, WalkProgress& walk, WalkResult& res)
{
    KVORDocument& doc = world.doc;
    const int code = order.code, troop = order.troop;
    const int side = SideOfCode(code);
    walk.walked.push_back(h);
    // Compared with the hex just left, not with lastFree, because a border lies between adjacent
    // hexes and lastFree may be several steps back.
    BreakCrossedTreaty(doc, side, walk.prev, h, res);
    // Settled before the hazards, since mines and interception place the troop on lastFree.
    if (RouteWalkOtherTroopOn(doc, h.col, h.row, layer, code, troop)) {
        ++walk.stacked;
    } else {
        walk.lastFree = h;
        walk.stacked = 0;
    }
    // The mine comes first, and the short circuit spares a troop it destroyed from being
    // intercepted as well.
    if (!MeetMine(world, order, t, h, walk, res) || !MeetInterception(world, order, t, h, walk, res))
        return false;
    // Tested last, so a troop held by a zone has already met the mine and the interceptors of this
    // hex. The hex still counts as entered and is paid for.
    if (!isHexFreeOfZoc(doc, side, code, troop, h.col, h.row)) {
        // A value of 1 means h is the first held hex after a free one, so the troop falls back one
        // step to the hex before it.
        if (walk.stacked == 1)
            res.stopHex = h;
        res.entered.push_back(h);
        res.stop = WalkStop::ZoneOfControl;
        return false;
    }
    walk.prev = h;
    res.entered.push_back(h);
    return true;
}

// Where the walk ends. Commands 102, 108 and 115 that entered every hex end
// on the target; otherwise the troop ends on the last hex no other troop
// holds, and a walk that went on to its end does not count the held hexes
// after it.
void SettleWalkEnd(const RouteWalkOrder& order, bool ended, WalkProgress& walk, WalkResult& res)
{
    const int command = order.command;
    // A route that ran off the map also arrives with ended false, but it entered fewer hexes than
    // planned and so does not end on the target.
    if (!ended && res.entered.size() == order.route.size() &&
        (command == 102 || command == 108 || command == 115)) {
        res.end = order.target;
        return;
    }
    if (!ended) {
        // With hexes A, B, C and D entered and C and D held by others, stacked is 2, so A and B
        // are kept and the troop ends on B. A mine or interception may have restarted the walked
        // list, which can then be shorter than the cut; it becomes empty in that case.
        const size_t back = std::min<size_t>(size_t(walk.stacked), res.entered.size());
        res.entered.resize(res.entered.size() - back);
        walk.walked.resize(walk.walked.size() > back ? walk.walked.size() - back : 0);
    }
    // After a stop the held hexes stay in entered, so their movement cost is paid although the
    // troop stands further back.
    res.end = walk.lastFree;
}

// The movement cost of the counted hexes; road work (command 113) lays the
// road behind the troop step by step.
void CountWalkCost(KVORDocument& doc, const RouteWalkOrder& order, const WeaponInfo_t* w, HexPos start,
                   WalkResult& res)
{
    HexPos from = start;
    for (const HexPos& h : res.entered) {
        // A negative hex cost counts as zero and cannot make the rest of the walk cheaper.
        res.cost += std::max(0, HexMoveCost(doc, h.col, h.row, w ? MoveKind(*w) : 0));
        if (order.command == 113 && buildRoadBetween(doc, from, h))
            res.roadBuilt = true;
        // Moves on even when no road was laid, so that each piece joins two successive hexes.
        from = h;
    }
    // Done once after the last step, and only if at least one piece of road was laid.
    if (res.roadBuilt)
        res.roadLevelUp = finishRoadWork(doc, order.code, order.troop);
}

} // namespace

WalkResult WalkTroopRoute(const RouteWalkWorld& world, const RouteWalkOrder& order)
{
    KVORDocument& doc = world.doc;
    ScreenLink& link = world.link;
    const int code = order.code, troop = order.troop;
    const std::vector<HexPos>& route = order.route;
    WalkResult res;
    res.command = order.command;
    // Held as a reference through the whole walk: the hazards look the troop up by code and index,
    // and the strength checks here rely on seeing their losses.
    TroopRecord& t = Troop(doc, code, troop);
    res.start = {t.col, t.row};
    const WeaponInfo_t* w = t.Weapon(doc);
    const int layer = w ? w->GetLayer() : 0;
    // Kept apart because the hazards move the troop's record; the clean-up, the cost and the fuel
    // rule all need the true start.
    const HexPos start{t.col, t.row};

    if (route.empty()) {
        WalkInPlace(world, order, t, res);
        return res;
    }

    // The start counts as the last free hex, so a troop that finds every route hex held ends where
    // it began.
    WalkProgress walk{start, start, 0, {start}};
    bool ended = false;
    for (const HexPos& h : route) {
        if (!IsInsideMap(doc, h.col, h.row))
            break;
        if (!EnterRouteHex(world, order, t, layer, h, walk, res)) {
            ended = true;
            break;
        }
    }
    SettleWalkEnd(order, ended, walk, res);
    const int counted = int(res.entered.size());
    // Only a troop with something in its cargo gains from the walk, one point for each counted
    // hex.
    if (RouteWalkCarriesTroops(t) && counted > 0) {
        t.AddExperience(doc, counted);
        res.experienceGained = counted;
    }
    if (walk.walked.size() > 0)
        RouteWalkNotify(link, walk.walked);

    // Back on the start hex for the ambush check and the clean-up of its entry.
    RouteWalkPlace(t, start);
    if (RouteWalkAlive(t)) {
        // Asked about the end hex while the record still stands on the start. The result is only
        // stored; the shot falls in MeetAmbush, once the troop has been placed there.
        const AmbushCheck a = CheckAmbushAt(doc, code, troop, res.end.col, res.end.row);
        res.hiddenEnemy = a.hiddenEnemy;
        res.ambushed = a.ambush;
        res.ambusherCode = a.code, res.ambusherTroop = a.troop;
    }
    TroopRef onStart;
    // The entry is cleared only if it names this troop. One that leaves a base or carrier may find
    // another troop's entry on the hex, which must stay.
    if (HexTroop(doc, start.col, start.row, layer, onStart) && onStart.side == code && onStart.index == troop)
        doc.setHexTroop(start.col, start.row, layer, 0, 0);

    if (!(res.end == start) || counted > 0)
        CountWalkCost(doc, order, w, start, res);
    if (res.stopHex.col >= 0)
        MarkHexDirty(doc, res.stopHex.col, res.stopHex.row);

    // The order matters from here: the ambush needs the troop on its end hex, and the fuel comes
    // after it so that a troop destroyed there neither pays nor appears on the map.
    RouteWalkPlace(t, res.end);
    MeetAmbush(world, order, t, res);
    PayMoveFuel(doc, order, t, w, res, start, layer);
    // One warning for each treaty broken on the way, held back until the walk is settled.
    for (size_t i = 0; i < res.brokenTreaties.size(); ++i)
        SendRequestAndWait(doc, link, REQ_WARNING, 13);
    return res;
}

std::vector<HexPos> CutRouteToReach(KVORDocument& doc, int code, int troop, const std::vector<HexPos>& route,
                                    const std::function<int64_t(HexPos)>& costOf, int64_t reach, int col,
                                    int row, int command, int param1, int param2)
{
    const TroopRecord& t = Troop(doc, code, troop);
    const WeaponInfo_t* w = t.Weapon(doc);
    const int layer = w ? w->GetLayer() : 0;
    size_t keep = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        const HexPos h = route[i];
        // The first hex beyond the reach ends the loop, even if a later one had a lower cost.
        if (!IsInsideMap(doc, h.col, h.row) || costOf(h) > reach)
            break;
        bool possible = !RouteWalkOtherTroopOn(doc, h.col, h.row, layer, code, troop);
        if (!possible && h.col == col && h.row == row) {
            if (command == 102 || command == 108) {
                const int b = HexBaseNo(doc, h.col, h.row);
                // Base numbers on the map start at 1, and 0 means no base, hence the b - 1.
                possible = b > 0 && b <= BaseCount(doc) &&
                           Base(doc, b - 1).HasFreeSlot(Land(doc, Base(doc, b - 1).land));
            } else if (command == 115) {
                // The low 16 bits are read as a signed side code. Both the range 0 to 7 and the
                // range 100 to 107 are accepted, and the index is checked before the carrier is
                // looked up.
                const int cs = int16_t(param1 & 0xFFFF);
                possible = ((cs >= 0 && cs < 8) || (cs >= 100 && cs < 108)) && param2 >= 0 &&
                           param2 < TroopCount(doc, cs) &&
                           Troop(doc, cs, param2).CanFitLoad(doc, code, troop, SideOfCode(cs));
            }
        }
        // Held hexes may be passed but not ended on: if four hexes are within reach and the fourth
        // is held, keep stays 3. If none will do it stays 0, and the empty route becomes a command
        // given on the spot.
        if (possible)
            keep = i + 1;
    }
    return std::vector<HexPos>(route.begin(), route.begin() + std::ptrdiff_t(keep));
}

bool MoveTroopByPlan(KVORDocument& doc, ActionState& state, ScreenLink& link, const ActionSettings& settings,
                     int code, int troop, int col, int row, int command, int param1, int param2,
                     bool highSpeed, BattleForecastRecord& action, WalkResult* result,
                     const KVOROptimizeProc* plan)
{
    if (code < 0 || code > 7)
        return false;
    TroopRecord& t = Troop(doc, code, troop);
    const int64_t reach = highSpeed ? t.GetMoveRangeHalfFuel(doc) : t.GetMoveRange(doc);
    // Owns the map built here until the function ends, since plan and the cost lookup below point
    // into it.
    std::unique_ptr<KVOROptimizeProc> own;
    if (!plan) {
        // The plan looks across the whole map; the reach cuts it afterwards.
        own = std::make_unique<KVOROptimizeProc>(doc, code, troop);
        own->setMoveLimit(1 << 20);
        own->buildMaps();
        plan = own.get();
    }
    const KVOROptimizeProc& opt = *plan;
    std::vector<HexPos> planned;
    if (!opt.getRoute(col, row, planned, -1))
        return false;
    // The costs come from the same map that gave the route, so the reach is measured along the
    // path actually planned.
    const std::vector<HexPos> route = CutRouteToReach(
        doc, code, troop, planned, [&](HexPos h) { return opt.getRouteCost(h.col, h.row, -1); }, reach, col,
        row, command, param1, param2);
    const HexPos here{t.col, t.row};
    const HexPos target{col, row};
    // An empty route has no last hex, so the troop's present position is compared with the target
    // instead; a troop already standing there keeps its command.
    if (route.empty() ? !(here == target) : !(route.back() == target))
        command = 100;
    const RouteWalkWorld world{doc, state, link, settings, action};
    const RouteWalkOrder order{code, troop, route, {col, row}, command, param1, param2};
    WalkResult r = WalkTroopRoute(world, order);
    executeAfterMove(world, AfterMoveCommand::Of(order, r), r);
    if (result)
        *result = r;
    return true;
}

} // namespace ov::rules
