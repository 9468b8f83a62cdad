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

int RouteWalkPack(HexPos p)
{
    return (p.row << 16) | (p.col & 0xFFFF);
}

// The screens animate the hexes walked since the last notification; only
// the first and the last are passed on.
void RouteWalkNotify(ScreenLink& link, std::vector<HexPos>& walked)
{
    if (walked.empty())
        return;
    link.notify(MSG_ROUTE_WALKED, RouteWalkPack(walked.front()), RouteWalkPack(walked.back()));
}

bool RouteWalkOtherTroopOn(KVORDocument& doc, int col, int row, int layer, int code, int troop)
{
    TroopRef r;
    if (!HexTroop(doc, col, row, layer, r))
        return false;
    return !(r.side == code && r.index == troop);
}

bool RouteWalkAlive(const TroopRecord& t)
{
    return t.IsActive() && t.CountMembers() > 0;
}

bool RouteWalkCarriesTroops(const TroopRecord& t)
{
    return std::any_of(t.cargo.begin(), t.cargo.end(), [](uint16_t c) { return (c & 0x7FFF) != 0; });
}

void RouteWalkPlace(TroopRecord& t, HexPos p)
{
    t.col = uint8_t(p.col);
    t.row = uint8_t(p.row);
}

// The troop at the top of the carrier chain of (code, index) (itself when not carried).
int RouteWalkOutermost(KVORDocument& doc, int code, int index)
{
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
        m = std::max(m, least);
    }
    return m;
}

bool HexRefuelsWeapon(KVORDocument& doc, int col, int row, const WeaponInfo_t& w)
{
    if (!IsInsideMap(doc, col, row))
        return false;
    const ov::model::LandRecord& land = Land(doc, HexLandId(doc, col, row));
    return land.layerMask[0] & (1u << (w.GetMoveClass() & 15));
}

AmbushCheck CheckAmbushAt(KVORDocument& doc, int code, int troop, int col, int row)
{
    AmbushCheck res;
    const int side = SideOfCode(code);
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
            const bool candidate =
                !(treaty && unownedOrFriendOf({col, row}, side) && unownedOrFriendOf(p, es));
            res.hiddenEnemy = true;
            if (!candidate)
                continue;
            SlotChoice c;
            c.fromCol = p.col, c.fromRow = p.row;
            c.targetSide = code, c.targetTroop = troop;
            c.col = col, c.row = row;
            c.required = 9;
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
        route.push_back({col, row});
    } else {
        TroopRecord& t = Troop(doc, code, troop);
        KVOROptimizeProc opt(doc, code, troop);
        opt.setMoveLimit(std::max(t.GetMoveRange(doc), t.GetMoveRangeHalfFuel(doc)));
        opt.setSafeRoute(true);
        opt.setMarkTroops(true);
        opt.buildMaps();
        if (!opt.getRoute(col, row, route, -1))
            return false;
    }
    WalkResult r = WalkTroopRoute({doc, state, link, settings, action},
                                  {code, troop, route, {col, row}, command, param1, param2});
    if (!route.empty()) {
        const HexPos last = route.back();
        HexMarkWord(doc, last.col, last.row) &= uint16_t(~0x0020);
        link.notify(MSG_DAMAGE, RouteWalkPack(last), -1);
    }
    executeAfterMove(doc, state, link, settings, code, troop, r, col, row, r.command, param1, param2, action);
    if (result)
        *result = r;
    return true;
}

int TreatyBorderCrossed(KVORDocument& doc, int side, HexPos from, HexPos to)
{
    if (from == to || side < 0 || side > 7)
        return -1;
    for (int d = 0; d < 6; ++d) {
        if (!(Neighbour(doc, from.col, from.row, d) == to))
            continue;
        const auto& hTo = doc.map().getHex(to.col, to.row);
        const auto& hFrom = doc.map().getHex(from.col, from.row);
        const int owner = hTo.owner1 - 1;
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
            ++res.interceptions;
            performInterception(doc, state, link, settings, code, troop, command, list, action);
            if (!RouteWalkAlive(t)) {
                res.destroyedDuringMove = true;
                res.stop = WalkStop::Intercepted;
            }
        }
    }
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
    if (RouteWalkAlive(t)) {
        const int normal = w ? w->GetArmsParam0(t.armamentSet) : 0;
        // A troop that moved out of its base or carrier leaves it after the walk.
        const bool outside = t.IsStandingOnMap() || !(res.end == start);
        const bool away =
            w && w->GetKindGroup() == 0 && outside && !HexRefuelsWeapon(doc, res.end.col, res.end.row, *w);
        const int m = MoveFuelCost(res.cost, normal, away, RuleOptionRaw(doc, kOption39MinimumMoveCost));
        res.fuelUsed = std::min<int>(t.fuel, m);
        t.fuel = uint16_t(t.fuel - res.fuelUsed);
        if (t.IsStandingOnMap())
            doc.setHexTroop(res.end.col, res.end.row, layer, order.code + 1, order.troop);
    }
}

WalkResult WalkTroopRoute(const RouteWalkWorld& world, const RouteWalkOrder& order)
{
    KVORDocument& doc = world.doc;
    ScreenLink& link = world.link;
    const ActionSettings& settings = world.settings;
    ActionState& state = world.state;
    BattleForecastRecord& action = world.action;
    const int code = order.code, troop = order.troop, command = order.command;
    const std::vector<HexPos>& route = order.route;
    WalkResult res;
    res.command = command;
    TroopRecord& t = Troop(doc, code, troop);
    res.start = {t.col, t.row};
    const WeaponInfo_t* w = t.Weapon(doc);
    const int side = SideOfCode(code);
    const int layer = w ? w->GetLayer() : 0;
    const HexPos start{t.col, t.row};
    HexPos lastFree = start, prev = start;
    int stacked = 0;
    std::vector<HexPos> walked{start};
    bool ended = false;

    if (route.empty()) {
        WalkInPlace(world, order, t, res);
        return res;
    }

    for (const HexPos& h : route) {
        if (!IsInsideMap(doc, h.col, h.row))
            break;
        walked.push_back(h);
        const int partner = TreatyBorderCrossed(doc, side, prev, h);
        if (partner >= 0) {
            doc.sides().getSide(side).SetTreatyBit(partner, false);
            doc.sides().getSide(partner).SetTreatyBit(side, false);
            res.brokenTreaties.push_back(uint32_t(side | (partner << 16)));
        }
        if (RouteWalkOtherTroopOn(doc, h.col, h.row, layer, code, troop)) {
            ++stacked;
        } else {
            lastFree = h;
            stacked = 0;
        }
        if (isMineHexForTroop(doc, h.col, h.row, code, troop)) {
            RouteWalkPlace(t, lastFree);
            RouteWalkNotify(link, walked);
            const int kind = doc.map().getHex(h.col, h.row).mineMark;
            if (IsHumanSide(doc, side))
                SendRequestAndWait(doc, link, REQ_WARNING, kind == 2 ? 16 : 15);
            walked.assign(1, h);
            explodeMine(doc, link, settings, h.col, h.row, code, troop, 10);
            ++res.minesExploded;
            if (!RouteWalkAlive(t)) {
                res.stop = WalkStop::MineDestroyed;
                ended = true;
                break;
            }
            MarkHexDirty(doc, h.col, h.row);
        }
        if (RuleOption(doc, kOption41Interception) && isInterceptedAt(doc, h.col, h.row, code, troop)) {
            RouteWalkPlace(t, lastFree);
            std::vector<int64_t> list;
            if (listInterceptors(doc, side, code, troop, list)) {
                RouteWalkNotify(link, walked);
                walked.assign(1, h);
                ++res.interceptions;
                performInterception(doc, state, link, settings, code, troop, command, list, action);
                if (!RouteWalkAlive(t)) {
                    res.destroyedDuringMove = true;
                    res.stop = WalkStop::Intercepted;
                    res.entered.push_back(h);
                    ended = true;
                    break;
                }
                MarkHexDirty(doc, h.col, h.row);
            }
        }
        if (!isHexFreeOfZoc(doc, side, code, troop, h.col, h.row)) {
            if (stacked == 1)
                res.stopHex = h;
            res.entered.push_back(h);
            res.stop = WalkStop::ZoneOfControl;
            ended = true;
            break;
        }
        prev = h;
        res.entered.push_back(h);
    }

    if (!ended && res.entered.size() == route.size() &&
        (command == 102 || command == 108 || command == 115)) {
        res.end = order.target;
    } else {
        if (!ended) {
            const size_t back = std::min<size_t>(size_t(stacked), res.entered.size());
            res.entered.resize(res.entered.size() - back);
            walked.resize(walked.size() > back ? walked.size() - back : 0);
        }
        res.end = lastFree;
    }
    const int counted = int(res.entered.size());
    if (RouteWalkCarriesTroops(t) && counted > 0) {
        t.AddExperience(doc, counted);
        res.experienceGained = counted;
    }
    if (walked.size() > 0)
        RouteWalkNotify(link, walked);

    // Back on the start hex for the ambush check and the clean-up of its entry.
    RouteWalkPlace(t, start);
    if (RouteWalkAlive(t)) {
        const AmbushCheck a = CheckAmbushAt(doc, code, troop, res.end.col, res.end.row);
        res.hiddenEnemy = a.hiddenEnemy;
        res.ambushed = a.ambush;
        res.ambusherCode = a.code, res.ambusherTroop = a.troop;
    }
    TroopRef onStart;
    if (HexTroop(doc, start.col, start.row, layer, onStart) && onStart.side == code && onStart.index == troop)
        doc.setHexTroop(start.col, start.row, layer, 0, 0);

    if (!(res.end == start) || counted > 0) {
        HexPos from = start;
        for (const HexPos& h : res.entered) {
            res.cost += std::max(0, HexMoveCost(doc, h.col, h.row, w ? MoveKind(*w) : 0));
            // Road work lays the road behind the troop step by step.
            if (command == 113 && buildRoadBetween(doc, from, h))
                res.roadBuilt = true;
            from = h;
        }
        if (res.roadBuilt)
            res.roadLevelUp = finishRoadWork(doc, code, troop);
    }
    if (res.stopHex.col >= 0)
        MarkHexDirty(doc, res.stopHex.col, res.stopHex.row);

    RouteWalkPlace(t, res.end);
    MeetAmbush(world, order, t, res);
    PayMoveFuel(doc, order, t, w, res, start, layer);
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
        if (!IsInsideMap(doc, h.col, h.row) || costOf(h) > reach)
            break;
        bool possible = !RouteWalkOtherTroopOn(doc, h.col, h.row, layer, code, troop);
        if (!possible && h.col == col && h.row == row) {
            if (command == 102 || command == 108) {
                const int b = HexBaseNo(doc, h.col, h.row);
                possible = b > 0 && b <= BaseCount(doc) &&
                           Base(doc, b - 1).HasFreeSlot(Land(doc, Base(doc, b - 1).land));
            } else if (command == 115) {
                const int cs = int16_t(param1 & 0xFFFF);
                possible = ((cs >= 0 && cs < 8) || (cs >= 100 && cs < 108)) && param2 >= 0 &&
                           param2 < TroopCount(doc, cs) &&
                           Troop(doc, cs, param2).CanFitLoad(doc, code, troop, SideOfCode(cs));
            }
        }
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
    const std::vector<HexPos> route = CutRouteToReach(
        doc, code, troop, planned, [&](HexPos h) { return opt.getRouteCost(h.col, h.row, -1); }, reach, col,
        row, command, param1, param2);
    const HexPos here{t.col, t.row};
    const HexPos target{col, row};
    if (route.empty() ? !(here == target) : !(route.back() == target))
        command = 100;
    WalkResult r = WalkTroopRoute({doc, state, link, settings, action},
                                  {code, troop, route, {col, row}, command, param1, param2});
    executeAfterMove(doc, state, link, settings, code, troop, r, col, row, r.command, param1, param2, action);
    if (result)
        *result = r;
    return true;
}

} // namespace ov::rules
