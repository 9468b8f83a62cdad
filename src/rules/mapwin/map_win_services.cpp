// The screen stand-ins and the document operations of a human order.
#include "rules/mapwin/map_win_services.h"

#include "model/document_parts.h"
#include "rules/actions/after_move_exec.h"
#include "rules/commands/command_cycle.h"
#include "rules/commands/command_rules.h"
#include "rules/framework/engine_window.h"
#include "rules/mapwin/map_answers.h"
#include "rules/map/hex_marks.h"
#include "rules/battle/level_notes.h"
#include "rules/map/map_state.h"
#include "rules/moves/route_walk.h"
#include "rules/search/bomb_checks.h"
#include "rules/actions/facility_action_helpers.h"
#include "rules/actions/facility_actions.h"
#include "rules/actions/troop_merge.h"
#include "rules/map/troop_queries.h"
#include "rules/actions/troop_removal.h"
#include "rules/turn/phase_steps.h"

#include <chrono>
#include <cstdio>
#include <map>

namespace ov::rules {

using namespace ov::model;

// --- MapWinScreen ---

bool MapWinScreen::selectedTroop(int& side, int& index) const
{
    // With nothing present the two outputs stay untouched. Otherwise both are written even when
    // the side is negative, which means no selection, so the caller has to go by the return value
    // and not by the outputs.
    if (!present.load())
        return false;
    side = selectedSide.load();
    index = selectedIndex.load();
    return side >= 0;
}

void MapWinScreen::note(const std::string& line)
{
    // An installed sink takes the line at once and nothing is stored, so takeNotes() then has
    // nothing to give for it. The sink runs outside lock_, so it may call back into this object,
    // but it must cope by itself with calls from several threads.
    if (sink) {
        sink(line);
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    notes_.push_back(line);
}

std::vector<std::string> MapWinScreen::takeNotes()
{
    // Swapping under the lock hands over the whole backlog and leaves an empty list in one step,
    // so a line noted meanwhile by another thread lands either in this batch or in the next, never
    // in both.
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

void MapWinScreen::unitPanel(int a, int b)
{
    note("unit-panel " + std::to_string(a) + " " + std::to_string(b));
}

void MapWinScreen::tagDone(uint32_t msg, int tag, intptr_t result)
{
    // The tag comes first in the text and the message second, the reverse of the parameter order.
    note("tag " + std::to_string(tag) + " " + std::to_string(msg) + " -> " + std::to_string(result));
}

void MapWinScreen::notifyTrigger(int kind, int a, int b, int c, int d)
{
    char line[96];
    std::snprintf(line, sizeof line, "event kind %d (%d, %d, %d, %d)", kind, a, b, c, d);
    note(line);
    // The tutorial step runs before the trigger handler, and the note is written before both, so
    // the log shows the event ahead of whatever the handlers note themselves. Either handler may
    // be unset.
    if (tutorialStep)
        tutorialStep();
    if (trigger)
        trigger(kind, a, b, c, d);
}

void MapWinScreen::showHexCommand(int command, int side, int troop, int col, int row)
{
    char line[96];
    std::snprintf(line, sizeof line, "hex-command %d troop %d:%d at %d,%d", command, side, troop, col, row);
    note(line);
    if (hexCommand)
        hexCommand(command, side, troop, col, row);
}

void MapWinScreen::rememberHexLand(int col, int row)
{
    if (rememberLand)
        rememberLand(col, row);
}

// --- MapWinRules ---

MapWinRules::MapWinRules(KVORDocument& doc, ScreenLink& link) : doc_(doc), link_(link) {}

// Defined here, where CommandRoute is a complete type, as destroying the owning pointer in route_
// requires.
MapWinRules::~MapWinRules() = default;

// The caller owns the raw pointer and has to give it to releaseEvent() exactly once, together with
// whether the wait was answered.
zqCEvent* MapWinRules::freshEvent()
{
    return new zqCEvent();
}

void MapWinRules::releaseEvent(zqCEvent* event, bool answered)
{
    // An answered event has been signalled and is finished with, so it can be deleted at once.
    if (answered) {
        delete event;
        return;
    }
    // Given up on: its request may still sit in the screens' queue, or a
    // screen may keep its address and signal it late, even after this
    // object is gone. Such events live until the process ends (one per
    // wait that a stop cut short).
    static std::mutex parkLock;
    // One list serves all MapWinRules objects, hence the lock. The unique_ptr built by
    // emplace_back takes over the ownership from the caller.
    static std::vector<std::unique_ptr<zqCEvent>> parked;
    std::lock_guard<std::mutex> hold(parkLock);
    parked.emplace_back(event);
}

// Zero stands both for no route object and for a route without waypoints; moveTroopToHex() treats
// the two alike when it chooses how to carry out an order.
int MapWinRules::waypointCount() const
{
    return route_ ? int(route_->waypoints().size()) : 0;
}

HexPos MapWinRules::lastPoint()
{
    // The next leg starts at the last waypoint, or at the troop's own hex while none is set. Hexes
    // in airRoute_ are not looked at.
    if (route_ && !route_->waypoints().empty())
        return route_->waypoints().back().hex;
    const TroopRecord& t = Troop(doc_, side_, troop_);
    return {t.col, t.row};
}

bool MapWinRules::isGameRunning()
{
    // The hand-over flags are numbers that are loaded afresh on each call; anything but zero
    // counts as set.
    return doc_.turn().handOver().running.load() != 0;
}

bool MapWinRules::isWaitingForUi()
{
    return doc_.turn().handOver().waitingForUi.load() != 0;
}

bool MapWinRules::hasEndRequest()
{
    return doc_.turn().handOver().endRequest.load() != 0;
}

int MapWinRules::phase()
{
    return doc_.turn().phase().GetPhase();
}

int MapWinRules::phaseSide()
{
    return doc_.turn().phase().GetCurrentSide();
}

void MapWinRules::selectCommandTroop(int side, int troop)
{
    // These two fields name the acting troop for most of the queries below, so they are set before
    // anything else. The route object must also exist before showAutoRoute(), which returns
    // without drawing when route_ is null.
    side_ = side;
    troop_ = troop;
    beginCommand(doc_, state_, side, troop);
    route_ = std::make_unique<CommandRoute>(doc_, side, troop);
    if (hasAutoOrder(side, troop))
        showAutoRoute();
    // The range marks are on the map: the screens draw them again.
    if (KVORMainWindow* w = GetAppMainWin())
        w->notifySubWindow(nullptr);
}

// Drops the route without going through endCommand(), unlike endHumanCommand(). Hexes gathered in
// airRoute_ stay.
void MapWinRules::endOrderBlock()
{
    route_.reset();
    orderActive = 0;
}

void MapWinRules::endHumanCommand(int)
{
    // Without a main window there is nobody to wait for, so the hand-over is skipped, but the
    // command is still ended and the marks are still cleared.
    KVORMainWindow* w = GetAppMainWin();
    NotifyScreenAnswer(link_, MapRefreshAnswer{});
    if (w) {
        // The hand-over with the screens: they answer once their display work is done.
        zqCEvent* ev = freshEvent();
        PostScreenAnswer(SyncAnswer{0, ev});
        bool answered = false;
        // A wait result of 258 counts as no answer yet and leads to another round. Asking
        // hasSubWindow() before each round ends the loop when the screens go away; answered is
        // then still false, and releaseEvent() parks the event instead of deleting it.
        while (link_.hasSubWindow() && !answered)
            answered = ev->wait(34) != 258;
        releaseEvent(ev, answered);
    }
    VictoryInputs inputs;
    endCommand(doc_, state_, link_, inputs);
    // The mask 0xDF3F holds every bit of the 16-bit mark word except 0x2000, 0x0080 and 0x0040. It
    // therefore includes the 0x4000 mark of a followed troop and the 0x0001, 0x0020 and 0x0200
    // marks that clearRoute() works with.
    clearHexMarks(doc_, 0xDF3F);
    route_.reset();
    if (w)
        w->refreshAll(nullptr, 0, false);
}

bool MapWinRules::addWaypoint(int col, int row)
{
    // False both when no command route is open and when the route refuses the hex; in neither case
    // is a redraw asked for.
    const bool added = route_ && route_->addWaypoint(col, row);
    // The range shown anew: the screens draw it.
    if (added)
        if (KVORMainWindow* w = GetAppMainWin())
            w->notifySubWindow(nullptr);
    return added;
}

bool MapWinRules::removeWaypoint(int& col, int& row)
{
    // Without a route col and row keep the caller's values. With one they are overwritten even if
    // no waypoint was there to remove, so they mean something only when the result is true.
    if (!route_)
        return false;
    HexPos end{};
    bool had = route_->removeWaypoint(end);
    col = end.col;
    row = end.row;
    if (KVORMainWindow* w = GetAppMainWin())
        w->notifySubWindow(nullptr);
    return had;
}

void MapWinRules::appendRouteHex(int col, int row)
{
    // These hexes are kept apart from the waypoints in route_. moveTroopToHex() puts them behind
    // the waypoint legs and empties the list once the order is carried out.
    airRoute_.push_back({col, row});
    clearHexMarks(doc_, 0x000B);
    if (KVORMainWindow* w = GetAppMainWin())
        w->notifySubWindow(nullptr);
}

void MapWinRules::clearRoute()
{
    const TroopRecord& t = Troop(doc_, side_, troop_);
    clearHexMarksAt(doc_, t.col, t.row, 0x0200);
    setHexMarks(doc_, t.col, t.row, 0x0020);
    // The first air hex is read here, so this has to come before airRoute_.clear(). The 0x0001
    // mark is set on the troop's hex only afterwards.
    if (!airRoute_.empty())
        clearHexMarksAt(doc_, airRoute_[0].col, airRoute_[0].row, 0x0220);
    setHexMarks(doc_, t.col, t.row, 0x0001);
    airRoute_.clear();
    if (KVORMainWindow* w = GetAppMainWin())
        w->notifySubWindow(nullptr);
}

void MapWinRules::refreshMoveRange()
{
    if (route_)
        route_->showMoveRange(0);
}

bool MapWinRules::copyRouteToHex(int col, int row, std::vector<HexPos>& leg)
{
    // The leg is emptied first, so a failed search leaves an empty list and not the steps of an
    // earlier call.
    leg.clear();
    if (!route_)
        return false;
    std::vector<HexPos> path;
    if (!route_->routeObject().getRoute(col, row, path, -1))
        return false;
    // The leg begins with its starting point, followed by the path found. A path of two hexes
    // gives a leg of three, and moveTroopToHex() skips the first when it joins the leg to a route.
    leg.push_back(lastPoint());
    leg.insert(leg.end(), path.begin(), path.end());
    return true;
}

bool MapWinRules::hasAutoOrder(int side, int troop)
{
    return Troop(doc_, side, troop).HasAutoOrder();
}

void MapWinRules::clearAutoOrder(int side, int troop)
{
    Troop(doc_, side, troop).ClearRoute();
}

void MapWinRules::showAutoRoute()
{
    const TroopRecord& t = Troop(doc_, side_, troop_);
    if (!route_ || !t.HasAutoOrder())
        return;
    std::vector<HexPos> stops;
    // Stops are stored as column and row pairs in one flat array: stop 2 sits in elements 4 and 5.
    // The limit of 8 keeps the reads within 16 elements even if the stored count is larger.
    for (int i = 0; i < t.autoViaCount && i < 8; ++i)
        stops.push_back({t.autoVia[size_t(2 * i)], t.autoVia[size_t(2 * i + 1)]});
    // The two target fields have a double meaning. Without autoFollow they are the column and row
    // of the final hex, which becomes the last stop; with it they are the side code and index of
    // the troop to follow, and must not be used as a position.
    if (!t.autoFollow)
        stops.push_back({t.autoTargetA, t.autoTargetB});
    // Stops outside the map are dropped before the route is shown; the others keep their order.
    std::erase_if(stops, [&](HexPos h) { return !IsInsideMap(doc_, h.col, h.row); });
    route_->showAutoRoute(stops);
    // A followed troop is marked while the side may still follow it.
    const int code = t.autoTargetA, index = t.autoTargetB;
    // The stored code and index are checked against the eight sides and the side's present troop
    // count before the record is fetched, since the lookup below relies on them.
    if (!t.autoFollow || code >= 8 || index >= TroopCount(doc_, code))
        return;
    const TroopRecord& f = Troop(doc_, code, index);
    // A friendly troop is marked whether seen or not, any other only while it is visible to the
    // acting side. A troop that is inactive or being carried gets no mark.
    if (f.IsActive() && !f.IsCarried() &&
        (IsFriendly(doc_, side_, code) || IsTroopVisibleToSide(doc_, side_, code, index)))
        setHexMarks(doc_, f.col, f.row, 0x4000);
}

void MapWinRules::clearAutoRouteMarks()
{
    // Removes 0x8000 as well as 0x4000, the latter being the mark showAutoRoute() puts on a
    // followed troop.
    clearHexMarks(doc_, 0xC000);
}

int MapWinRules::treatyBorderSide(HexPos from, HexPos to)
{
    return TreatyBorderCrossed(doc_, side_, from, to);
}

bool MapWinRules::canTroopStayAt(int col, int row)
{
    // The full qualification is needed: inside the class the bare name finds this member and hides
    // the free function of the same name. The other forwarding methods do the same.
    return ov::rules::canTroopStayAt(doc_, side_, troop_, col, row, false);
}

bool MapWinRules::canTroopAct(int side, int troop)
{
    return ov::rules::canTroopAct(doc_, side, troop, false);
}

bool MapWinRules::hasOtherServiceProvider(int side, int troop)
{
    const TroopRecord& t = Troop(doc_, side, troop);
    // Asked only for a troop that is being carried and has not acted yet; the carrier is looked
    // for on the troop's own hex.
    return t.IsCarried() && !t.HasActed() && hasCarrierForTroopAt(doc_, side, troop, t.col, t.row);
}

int MapWinRules::placeableLayerMask(int col, int row, int side)
{
    return doc_.getPlaceableLayerMask(col, row, side, true);
}

bool MapWinRules::canAttackFrom(HexPos from, int targetSide, int targetTroop, bool moved, int slot)
{
    // A slot of 0 or more limits the check to that slot; a negative one asks the general question
    // without naming a slot.
    if (slot >= 0)
        return canAttackTroopFromWithSlot(doc_, side_, troop_, from, targetSide, targetTroop, moved, slot);
    return canAttackTroopFrom(doc_, side_, troop_, from, targetSide, targetTroop, moved);
}

std::vector<uint32_t> MapWinRules::listSelfDestructTargets(HexPos from, bool neighbours)
{
    std::vector<uint32_t> out;
    auto look = [&](int col, int row) {
        std::vector<TroopRef> list;
        ListHexTroops(doc_, col, row, list);
        // A listed side value goes through SideOfCode() before it is compared with the acting
        // side, while the visibility test and the packed result keep the raw value. Own and
        // friendly troops are left out, and so are those the side cannot see.
        for (const TroopRef& r : list)
            if (SideOfCode(r.side) != side_ && !IsFriendly(doc_, side_, SideOfCode(r.side)) &&
                IsTroopVisibleToSide(doc_, side_, r.side, r.index))
                out.push_back(PackHalves(r.side, r.index));
    };
    // The troop must be able to make this attack from the given hex at all; otherwise the list
    // stays empty whatever stands around it.
    if (!canTroopSelfDestructAttack(doc_, side_, troop_, from.col, from.row))
        return out;
    look(from.col, from.row);
    if (neighbours)
        for (int d = 0; d < 6; ++d) {
            HexPos n = Neighbour(doc_, from.col, from.row, d);
            if (IsInsideMap(doc_, n.col, n.row))
                look(n.col, n.row);
        }
    return out;
}

std::vector<uint32_t> MapWinRules::listSupplySources(HexPos, HexPos, bool)
{
    return {}; // the armament-change supply search is not built yet
}

std::vector<HexPos> MapWinRules::listArmamentSupplyHexes(HexPos, bool)
{
    return {}; // not built yet
}

std::vector<HexPos> MapWinRules::listMergePartners(HexPos at)
{
    // Partners stand next to the hex in the troop's layer, across an edge it can cross.
    std::vector<HexPos> out;
    // The weapon supplies the layer to search in, so a troop without one has no partners.
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    if (!w)
        return out;
    for (int d = 0; d < 6; ++d) {
        const HexPos n = Neighbour(doc_, at.col, at.row, d);
        TroopRef other;
        if (n.col < 0 || !IsInsideMap(doc_, n.col, n.row) ||
            !HexTroop(doc_, n.col, n.row, w->GetLayer(), other))
            continue;
        // The edge is tested from the given hex in direction d, so the same d must serve for the
        // neighbour and for the edge.
        if (canMergeTroops(doc_, side_, troop_, other.side, other.index) &&
            CanCrossHexEdge(doc_, at.col, at.row, d))
            out.push_back(n);
    }
    return out;
}

std::vector<uint32_t> MapWinRules::listCarriers(HexPos at)
{
    std::vector<uint32_t> out;
    std::vector<TroopRef> list;
    ListHexTroops(doc_, at.col, at.row, list);
    ListBaseOccupants(doc_, at.col, at.row, list);
    const TroopRecord& me = Troop(doc_, side_, troop_);
    for (const TroopRef& r : list) {
        // Only the acting side's own troops can carry, and the troop itself is left out because it
        // stands among the candidates when the hex is its own.
        if (r.side != side_ || r.index == troop_)
            continue;
        const TroopRecord& c = Troop(doc_, r.side, r.index);
        // The acting troop is the cargo and the candidate the carrier. Each hit is packed as side
        // and index into one 32-bit value.
        if (c.IsValid() && me.FitsIntoCargo(doc_, r.side, r.index))
            out.push_back(PackHalves(r.side, r.index));
    }
    return out;
}

std::vector<uint32_t> MapWinRules::listServiceProviders(HexPos at)
{
    return listCarriers(at);
}

std::vector<HexPos> MapWinRules::listMineHexes(HexPos around, bool sea)
{
    // The hex and its six neighbours with mines of the kind that the side knows.
    std::vector<HexPos> out;
    const int side = SideOfCode(side_);
    for (int d = 0; d < 7; ++d) {
        // Directions 0 to 5 are the neighbours and 6 stands for the hex itself, which therefore
        // comes last in the result.
        const HexPos n = d < 6 ? Neighbour(doc_, around.col, around.row, d) : around;
        if (n.col < 0 || !IsInsideMap(doc_, n.col, n.row))
            continue;
        const HexRecord& h = doc_.map().getHex(n.col, n.row);
        // The mark value must match the kind exactly: 2 for sea, 1 otherwise. Knowledge is one bit
        // per side, so side 3 is tested with 1 << 3, or 0x08.
        if (h.mineMark == (sea ? 2 : 1) && (h.sideMarkMask & (1 << side)))
            out.push_back(n);
    }
    return out;
}

std::vector<HexPos> MapWinRules::listAirDropHexes(HexPos from)
{
    // The six neighbours and the hex itself: free for the troop, land that
    // takes a drop, and for a neighbour an edge that can be crossed.
    std::vector<HexPos> out;
    for (int d = 0; d < 7; ++d) {
        const HexPos n = d < 6 ? Neighbour(doc_, from.col, from.row, d) : from;
        if (n.col < 0 || !IsInsideMap(doc_, n.col, n.row))
            continue;
        // An occupied hex still counts as free when the troop could enter a base there or finds a
        // carrier on it.
        const bool free = !IsVisibleTroopOnHex(doc_, n.col, n.row, 3, side_, troop_) ||
                          canTroopEnterBaseAt(doc_, side_, troop_, n.col, n.row) ||
                          hasCarrierForTroopAt(doc_, side_, troop_, n.col, n.row);
        // The hex itself, d == 6, has no edge to cross, and the direction would be out of range
        // for the edge test, so that test is skipped by the short circuit.
        if (free && HexHasLandFlag10(doc_, n.col, n.row) &&
            (d == 6 || CanCrossHexEdge(doc_, from.col, from.row, d)))
            out.push_back(n);
    }
    return out;
}

bool MapWinRules::canBaseResupplyTroop(HexPos at)
{
    // Base numbers on the map start at 1 and anything lower means no base, while the document
    // counts bases from 0: number 5 is looked up as 4.
    const int b = HexBaseNo(doc_, at.col, at.row);
    if (b <= 0)
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    return w && doc_.baseCanSupplyWeapon(b - 1, side_, *w);
}

bool MapWinRules::hasServiceTroopAt(HexPos at)
{
    // A troop of the side standing on this hex (not one next to the acting
    // troop) that can serve the acting troop where it stands.
    return TroopRecord::FindServiceTroopOn(doc_, side_, troop_, at.col, at.row, -1, -1) >= 0;
}

int MapWinRules::ammoCostOf(int set)
{
    return getAmmoCostOf(doc_, side_, troop_, set);
}

bool MapWinRules::baseHasProduction(int base)
{
    // Production is played (rule option 1) and the base has a list.
    return RuleOption(doc_, kOption1Production) != 0 && base >= 0 && base < BaseCount(doc_) &&
           BaseProductionList(Base(doc_, base)) > 0;
}

int MapWinRules::route()
{
    // This value comes from the turn object and has nothing to do with the command route in
    // route_.
    return doc_.turn().getRoute();
}

bool MapWinRules::isConditionTroop(int side, int troop)
{
    // A key troop or escort unit (second flag bits 0-2).
    return (Troop(doc_, side, troop).flags2 & 0x07) != 0;
}

bool MapWinRules::isLeader(int, int)
{
    return false;
}

bool MapWinRules::facilityBelowFull(int col, int row)
{
    using namespace special;
    // The kind is settled first because it also selects which value is read below. Any other hex
    // is never below full.
    const int kind = SpecialHexKind(doc_, col, row);
    if (kind != kSpecialPillboxKind && kind != kSpecialBridgeKind)
        return false;
    // The hex's present value is compared with the landValue1 of its land type. The test is
    // strict, so a facility standing exactly at that value gives false.
    return SpecialFacilityValue(doc_, col, row, kind) < Land(doc_, HexLandId(doc_, col, row)).landValue1;
}

int MapWinRules::projectileOf(int)
{
    return 0; // the armament record carries no projectile weapon yet
}

std::vector<HexPos> MapWinRules::listRepairTargets(HexPos from, bool strengthen)
{
    std::vector<HexPos> out;
    if (strengthen)
        KVORTroopStrengthenAction(doc_, side_, troop_).listTargets(out, from.col, from.row);
    else
        KVORTroopRepairAction(doc_, side_, troop_).listTargets(out, from.col, from.row);
    return out;
}

std::vector<HexPos> MapWinRules::listBombTargets(int slot, HexPos from, bool moved)
{
    // The slot is the first parameter here but the last one of the walk. The position list is read
    // only after runAround() has done the search.
    KVORHexRangeCheckBombBuildArm walk(doc_, side_, troop_, from.col, from.row, moved, slot);
    walk.runAround();
    std::vector<HexPos> out;
    const HexPositionList& list = walk.getPositionList();
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({list.At(i).col, list.At(i).row});
    return out;
}

std::vector<HexPos> MapWinRules::listBridgeStarts(HexPos from)
{
    std::vector<HexPos> out;
    KVORTroopBuildBridgeAction(doc_, side_, troop_).listStartHexes(out, from.col, from.row);
    return out;
}

std::vector<HexPos> MapWinRules::listBridgeEnds(HexPos from, HexPos through)
{
    std::vector<HexPos> out;
    KVORTroopBuildBridgeAction(doc_, side_, troop_)
        .listEndHexes(out, from.col, from.row, through.col, through.row);
    return out;
}

bool MapWinRules::hasBombPosition(int slot, HexPos from, bool moved)
{
    // Uses a different walk class from listBombTargets(), as only the presence of a position
    // matters and not the list.
    KVORHexRangeCheckOnlyBombBuildArm walk(doc_, side_, troop_, from.col, from.row, moved, slot);
    walk.runAround();
    return !walk.getPositionList().IsEmpty();
}

namespace {
// The few values of a troop that are compared before and after an order, copied so that later
// changes to the record do not reach them.
struct TroopSnapshot
{
    int col, row, members;
    bool valid;
};
using Snapshot = std::map<std::pair<int, int>, TroopSnapshot>;

Snapshot TakeSnapshot(KVORDocument& doc)
{
    Snapshot s;
    // All troops of the eight sides are taken, invalid ones too, under the key of side and index.
    // The valid flag is what later tells a lost troop from one that merely moved.
    for (int side = 0; side < 8; ++side)
        for (int i = 0; i < TroopCount(doc, side); ++i) {
            const TroopRecord& t = Troop(doc, side, i);
            s[{side, i}] = {t.col, t.row, t.SumMembers(), t.IsValid()};
        }
    return s;
}

void DiffSnapshot(KVORDocument& doc, const Snapshot& before, std::vector<std::string>& out)
{
    Snapshot after = TakeSnapshot(doc);
    for (const auto& [key, b] : before) {
        // A key absent from the second snapshot is created here with zeros and valid false, so a
        // troop that was valid before and has left the lists is reported as gone. Troops found
        // only in the second snapshot are not reported.
        const TroopSnapshot& a = after[key];
        char line[128];
        // A lost troop gets this one line and skips the other comparisons. One that moves from
        // 10,4 to 11,4 and drops from 12 to 9 members gets two lines, "moved 10,4 -> 11,4" and
        // "strength 12 -> 9".
        if (b.valid && !a.valid) {
            std::snprintf(line, sizeof line, "troop %d:%d gone", key.first, key.second);
            out.push_back(line);
            continue;
        }
        if (b.col != a.col || b.row != a.row) {
            std::snprintf(line, sizeof line, "troop %d:%d moved %d,%d -> %d,%d", key.first, key.second, b.col,
                          b.row, a.col, a.row);
            out.push_back(line);
        }
        if (b.members != a.members) {
            std::snprintf(line, sizeof line, "troop %d:%d strength %d -> %d", key.first, key.second,
                          b.members, a.members);
            out.push_back(line);
        }
    }
}
} // namespace

void MapWinRules::moveTroopToHex(HexPos to, int code, int a, int b, bool moveFirst)
{
    // Taken before any of the three branches can change the map, so that the difference at the end
    // covers the walk and the command carried out after it.
    Snapshot before = TakeSnapshot(doc_);
    const TroopRecord& t = Troop(doc_, side_, troop_);
    if (waypointCount() == 0 && airRoute_.empty() && t.col == to.col && t.row == to.row) {
        // Carried out where the troop stands.
        const RouteWalkWorld world{doc_, state_, link_, settings_, pending_};
        const RouteWalkOrder order{.code = side_,
                                   .troop = troop_,
                                   .route = {},
                                   .target = to,
                                   .command = code,
                                   .param1 = a,
                                   .param2 = b};
        const WalkResult r = WalkTroopRoute(world, order);
        // WalkTroopRoute() gets an empty route, and its result decides with the order what
        // AfterMoveCommand::Of() builds.
        executeAfterMove(world, AfterMoveCommand::Of(order, r), r);
    } else if (waypointCount() == 0 && airRoute_.empty()) {
        // No route was put in and the target is another hex, so the way there is left to the free
        // function, which also receives the command and moveFirst.
        MoveTroopToHex(doc_, state_, link_, settings_, side_, troop_, to.col, to.row, code, a, b, moveFirst,
                       pending_);
    } else {
        // The route put in: the legs of the waypoints (or the air-drop hex),
        // then the way from the last point to the hex.
        std::vector<HexPos> route;
        // A pure waypoint route is built to the target in one go. With air hexes, or with
        // moveFirst, the pieces are joined by hand in the other branch.
        if (route_ && airRoute_.empty() && !moveFirst) {
            route_->buildRouteTo(route, to.col, to.row);
        } else {
            if (route_)
                route = route_->route();
            route.insert(route.end(), airRoute_.begin(), airRoute_.end());
            std::vector<HexPos> leg;
            // With moveFirst the last leg is left out: the walk ends where the entered route ends,
            // while the order still names the hex as its target. Otherwise leg[0] is skipped,
            // being the starting point from lastPoint() and not a step to take.
            if (!moveFirst && copyRouteToHex(to.col, to.row, leg) && leg.size() > 1)
                route.insert(route.end(), leg.begin() + 1, leg.end());
        }
        const RouteWalkOrder order{.code = side_,
                                   .troop = troop_,
                                   .route = route,
                                   .target = to,
                                   .command = code,
                                   .param1 = a,
                                   .param2 = b};
        const RouteWalkWorld world{doc_, state_, link_, settings_, pending_};
        const WalkResult r = WalkTroopRoute(world, order);
        // The route can be empty here, for instance when no leg was found, and back() must not be
        // called then. For a real route only bit 0x0020 is taken off its last hex, and the screens
        // are told about that hex before the command runs.
        if (!route.empty()) {
            HexMarkWord(doc_, route.back().col, route.back().row) &= uint16_t(~0x0020);
            Notify(link_, DamageNote{route.back()});
        }
        executeAfterMove(world, AfterMoveCommand::Of(order, r), r);
    }
    // Emptied after every branch, so that the next order does not walk these hexes again. The
    // waypoints in route_ are not touched here.
    airRoute_.clear();
    DiffSnapshot(doc_, before, changes_);
}

void MapWinRules::walkRouteInPlace(int code, int a, int b)
{
    Snapshot before = TakeSnapshot(doc_);
    const TroopRecord& t = Troop(doc_, side_, troop_);
    // Copied because t refers to the live record, whose position may change while the order is
    // carried out.
    const int col = t.col, row = t.row;
    const RouteWalkWorld world{doc_, state_, link_, settings_, pending_};
    const RouteWalkOrder order{.code = side_,
                               .troop = troop_,
                               .route = {},
                               .target = {col, row},
                               .command = code,
                               .param1 = a,
                               .param2 = b};
    // The empty route and the troop's own hex as target carry the command out on the spot.
    // Waypoints and air hexes are neither used nor cleared, unlike in moveTroopToHex().
    const WalkResult r = WalkTroopRoute(world, order);
    executeAfterMove(world, AfterMoveCommand::Of(order, r), r);
    DiffSnapshot(doc_, before, changes_);
}

void MapWinRules::breakTreaty(int a, int b)
{
    ov::rules::breakTreaty(doc_, a, b);
}

void MapWinRules::breakAlliance(int side)
{
    ov::rules::breakAlliance(doc_, side);
}

void MapWinRules::refreshTroopLayers()
{
    ov::rules::refreshTroopLayers(doc_);
}

std::vector<std::string> MapWinRules::takeChanges()
{
    std::vector<std::string> out;
    // Gives the lines gathered over all orders since the last call and starts afresh. Unlike
    // takeNotes() it takes no lock, so it belongs on the thread that carries out the orders.
    out.swap(changes_);
    return out;
}

} // namespace ov::rules
