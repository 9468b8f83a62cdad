/*
 * Sends troops to take bases, on foot or by transporter. The plan is a think task: 3 walks to a
 * base whose number plus one is in key, while 4 boards or rides the transporter in key and carries
 * the base in e. KVORThinkTroop_Occupy searches nearby bases first and distant areas after that,
 * comparing turns on foot with turns by transporter. KVORThinkTroop_NewOccupy serves a troop with
 * an assigned base and moves the transporter itself within the troop's action.
 * KVORThinkTroop_JustOccupy takes what can be reached this turn. Their decisions rest on route
 * maps, which hold for the hex they were built from.
 */
#include "ai/behaviours_occupy.h"

#include "ai/range_analyses.h"
#include "ai/ride_plan.h"
#include "ai/strategic_analysis.h"
#include "ai/think_ops.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/commands/command_rules.h"
#include "rules/map/troop_queries.h"

namespace ov::ai {

using namespace ov::rules;

namespace {

constexpr int kAbilityOccupies = 0x80;

// An unowned base is neither friendly nor hostile. The test for 0 must come first, since the owner
// is stored plus one and would become side -1.
bool OwnerIsFriendly(KVORDocument& doc, int side, const ov::model::BaseRecord& b)
{
    return b.owner1 != 0 && IsFriendly(doc, SideOfCode(side), b.owner1 - 1);
}

bool OwnerIsHostile(KVORDocument& doc, int side, const ov::model::BaseRecord& b)
{
    return b.owner1 != 0 && doc.sides().isEnemySide(SideOfCode(side), b.owner1 - 1);
}

// A map of another troop from its own hex: its fuel as limit, troops marked.
MapSlot TemporaryMap(KVORDocument& doc, int side, int troop, bool stopHexes)
{
    // The limit and the troop marks are set before the build that uses them, and the stop hexes
    // are marked on the finished map. The caller owns the result.
    MapSlot m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    m->setMoveLimit(Troop(doc, side, troop).fuel);
    m->setMarkTroops(true);
    m->buildMaps();
    if (stopHexes)
        m->markStopHexes(false);
    NoteMapBuilt(*m);
    return m;
}

// The troop directly carrying this one; -1 none.
int CarrierOf(KVORDocument& doc, int side, int troop)
{
    if (!Troop(doc, side, troop).IsCarried())
        return -1;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& o = Troop(doc, side, i);
        if (i != troop && o.IsValid() && o.IsCarrying(doc, side, troop, true, side))
            return i;
    }
    return -1;
}

} // namespace

bool IsObjectiveHex(KVORDocument& doc, int col, int row)
{
    // The hex stores its record number plus one, so 0 becomes -1 and means no record; 1 to 100
    // select entries 0 to 99.
    const int n = doc.map().getHexWord50(col, row) - 1;
    const ov::model::MapRecord* records = doc.map().mapRecords();
    return n >= 0 && n < 100 && records && records[n].bytes[36] != 0;
}

// Rounds up: a cost of 13 with range 5 takes 3 turns, and one of 15 takes 3 as well. A cost of -1
// with range 5 gives 0, the same as a cost of 0, so the result alone does not tell an unreachable
// hex from one already reached.
int TurnsToReach(int64_t cost, int moveRange)
{
    if (moveRange == 0)
        return 999;
    return int((cost + moveRange - 1) / moveRange);
}

// With treaty set, a treaty partner's bases and unowned bases on a partner's land are spared;
// without it both are targets. A number outside the base list yields true, so the caller has to
// check the range.
bool IsOccupationTarget(KVORDocument& doc, int basePlusOne, int side, bool treaty)
{
    if (basePlusOne <= 0 || basePlusOne > BaseCount(doc))
        return true;
    const ov::model::BaseRecord& b = Base(doc, basePlusOne - 1);
    const int own = SideOfCode(side);
    if (b.owner1 == 0)
        return !(treaty && doc.hasTreatyWithHexOwner(own, b.col, b.row));
    if (doc.sides().hasTreaty(own, b.owner1 - 1))
        return !treaty;
    return doc.sides().isEnemySide(own, b.owner1 - 1);
}

bool IsBaseTargetedByOccupier(KVORDocument& doc, int side, int troop, int basePlusOne)
{
    return TaskCensus(doc, side, troop).isBaseTargetedByOccupier(basePlusOne);
}

// The census counts troops from 1, hence the step down to -1 for none. Each call builds its own
// census, so a loop does better to keep one, as searchPlan does.
int FindAssignedTransport(KVORDocument& doc, int side, int troop)
{
    return TaskCensus(doc, side, troop).findAssignedTransport(troop) - 1;
}

// The weapon flag alone is not enough: a troop without fuel cannot walk into the base.
bool MayOccupy(KVORDocument& doc, int side, int troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    return w && (w->flags & kAbilityOccupies) && Troop(doc, side, troop).fuel != 0;
}

KVORHexRangeOccupationMap::KVORHexRangeOccupationMap(KVORDocument& doc, int side, const KVOROptimizeProc& map)
    : KVORHexRangeProc(doc), map_(map), side_(side)
{
}

// Adds an unowned or hostile base that the map can reach, with its score as value and its index,
// counted from 0, as key.
void KVORHexRangeOccupationMap::procHex(int col, int row)
{
    const int64_t cost = map_.getRouteCost(col, row, -1);
    const int b = HexBaseNo(doc_, col, row);
    if (cost < 0 || b <= 0)
        return;
    const ov::model::BaseRecord& base = Base(doc_, b - 1);
    if (base.owner1 != 0 && !OwnerIsHostile(doc_, side_, base))
        return;
    const ov::model::LandRecord& land = Land(doc_, base.land);
    // Land values of 50, 1, 2 and 1 for the fifth, sixth, fourth and layer value give 50 + 400 +
    // 200 + 100 = 750. The sixth counts as present or absent, not by its size.
    int score = uint16_t(land.landValue5) + (land.landValue6 != 0 ? 400 : 0) + 100 * land.landValue4 +
                100 * land.layerValue[0];
    // With a reach of 6 the bonus applies up to a cost of 30. It usually outweighs the other parts
    // of the score.
    if (cost <= 5 * int64_t(reach_) && IsObjectiveHex(doc_, col, row))
        score += 1000;
    list_.Add({int16_t(col), int16_t(row), int32_t(score), int64_t(b - 1)});
}

int KVORHexRangeOccupationMap::endRange()
{
    list_.Sort(HexPositionList::ValueDescending);
    return list_.Count();
}

int KVORThinkTroop_Occupy::transportTurns(int transporter, int col, int row)
{
    // The route cost is all that is read from this map, so the stop hexes are not marked. A whole
    // map is built for each call.
    MapSlot m = TemporaryMap(doc_, side_, transporter, false);
    return TurnsToReach(m->getRouteCost(col, row, -1), Troop(doc_, side_, transporter).GetMoveRange(doc_));
}

// Turns a walk into a ride when the troop can reach and board its assigned transporter this turn.
// The task's goal then becomes the transporter's hex, and the base moves from key to e.
bool KVORThinkTroop_Occupy::switchToTransport()
{
    const int tr = census().findAssignedTransport(troop_) - 1;
    if (tr < 0)
        return false;
    const TroopRecord& tt = Troop(doc_, side_, tr);
    const TroopRecord& t = troop();
    const int64_t reach = fullMap()->getRouteCost(tt.col, tt.row, -1);
    if (!fullMap()->isStopHex(tt.col, tt.row) || reach < 0 || reach > t.GetMoveRange(doc_) ||
        !tt.CanCarryTroop(doc_, side_, troop_) || tt.GetMoveRange(doc_) <= 0)
        return false;
    ThinkTask k = GetThinkTask(t);
    const int own = TurnsToReach(fullMap()->getRouteCost(k.a, k.b, -1), t.GetMoveRange(doc_));
    // The transporter must be strictly faster: against 3 turns on foot, 3 turns by transporter
    // keep the troop walking and 2 make it board. This test is last because it builds a map.
    if (transportTurns(tr, k.a, k.b) >= own)
        return false;
    SetThinkTask(troop(), 4, tt.col, tt.row, tr, 0, k.key);
    return true;
}

bool KVORThinkTroop_Occupy::tryInPlace()
{
    if (!MayOccupy(doc_, side_, troop_))
        return false;
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (k.task == 3) {
        // Another troop's assigned base is given up, so that two occupiers do not go for the same
        // one.
        if (k.key <= 0 || k.key > BaseCount(doc_) || census().isBaseAssigned(k.key))
            return false;
        // On foot or with the assigned transport; a base this troop cannot
        // reach either way is left to others.
        int64_t turns = 0, cost = 0;
        TravelEstimate estimate(doc_, side_, troop_);
        if (!estimate.estimate(k.key - 1, turns, cost) || !isOccupierBetterPlaced(k.key, turns, cost))
            return false;
        // The base has come into friendly hands since the plan was made, so there is nothing left
        // to take.
        if (OwnerIsFriendly(doc_, side_, Base(doc_, k.key - 1)))
            return false;
        // The result does not matter here: the task is valid whether it still walks or now rides.
        switchToTransport();
        return true;
    }
    if (k.task != 4)
        return false;
    if (t.IsCarried()) {
        // Aboard, the plan holds if the carrier is the one named in the task and the ride leads to
        // a real base. A ride with base 0, as a transporter may first write it, fails here.
        if (CarrierOf(doc_, side_, troop_) != k.key || k.e <= 0 || k.e > BaseCount(doc_))
            return false;
        return !OwnerIsFriendly(doc_, side_, Base(doc_, k.e - 1));
    }
    if (k.key < 0 || k.key >= TroopCount(doc_, side_))
        return false;
    // The transporter must still have a free compartment for this troop.
    const TroopRecord& tr = Troop(doc_, side_, k.key);
    const WeaponInfo_t* w = weapon();
    return tr.IsActive() && w && tr.FitsIntoCargo(doc_, side_, troop_) &&
           tr.HasCargoRoom(doc_, w->carrierClass, t.CountMembers(), side_);
}

bool KVORThinkTroop_Occupy::searchPlan()
{
    if (!MayOccupy(doc_, side_, troop_))
        return false;
    TroopRecord& t = troop();
    // An assigned base overrides the whole search and is taken without a test of its distance.
    if (int assigned = GetAssignedBase(t); assigned > 0 && assigned <= BaseCount(doc_)) {
        const auto& base = Base(doc_, assigned - 1);
        SetThinkTask(t, 3, base.col, base.row, assigned);
        return true;
    }
    const int range = t.GetMoveRange(doc_);
    const TaskCensus tasks = census();
    int transporter = tasks.findAssignedTransport(troop_) - 1;
    if (transporter < 0) {
        // Without an assigned transporter, the one the troop is aboard can serve if it is in layer
        // 2 or 3.
        const int c = CarrierOf(doc_, side_, troop_);
        const WeaponInfo_t* cw = c >= 0 ? TroopWeapon(doc_, side_, c) : nullptr;
        if (cw && (cw->GetLayer() == 2 || cw->GetLayer() == 3))
            transporter = c;
    }
    MapSlot trMap;
    if (transporter >= 0) {
        const TroopRecord& tt = Troop(doc_, side_, transporter);
        const int64_t reach = fullMap()->getRouteCost(tt.col, tt.row, -1);
        // The transporter counts if the troop can get to it this turn and is aboard or can board.
        // From here on trMap is set exactly when transporter is a valid index, which
        // searchFarTarget relies on.
        if (fullMap()->isStopHex(tt.col, tt.row) && reach >= 0 && reach <= range &&
            (tt.IsCarrying(doc_, side_, troop_, true, side_) || tt.CanCarryTroop(doc_, side_, troop_)))
            trMap = TemporaryMap(doc_, side_, transporter, true);
        else
            transporter = -1;
    }
    KVORHexRangeOccupationMap near(doc_, side_, *fullMap());
    near.setReach(canTroopAirDrop(doc_, side_, troop_) ? 1 : range);
    // A third of the fuel is the search range: with 30 the search goes out to 10.
    near.run(t.col, t.row, t.fuel / 3);
    bool found = false;
    const auto& list = near.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.At(i);
        // The occupation map's key counts bases from 0, while tasks and census count from 1.
        const int base1 = int(e.key) + 1;
        if (tasks.isBaseTargetedByOccupier(base1) || !IsOccupationTarget(doc_, base1, side_, treaty_ != 0))
            continue;
        const int own = TurnsToReach(fullMap()->getRouteCost(e.col, e.row, -1), range);
        bool ride = false;
        if (trMap) {
            const int64_t c = trMap->getRouteCost(e.col, e.row, -1);
            // The cost is tested before the turns, because an unreachable base would otherwise
            // come out at 0 turns and look faster than walking.
            ride = c >= 0 && TurnsToReach(c, Troop(doc_, side_, transporter).GetMoveRange(doc_)) < own;
        }
        // Every valid base overwrites the plan: the last one of the list stays.
        if (ride) {
            const TroopRecord& tt = Troop(doc_, side_, transporter);
            SetThinkTask(t, 4, tt.col, tt.row, transporter, 0, base1);
        } else {
            SetThinkTask(t, 3, e.col, e.row, base1);
        }
        found = true;
    }
    // The far search runs if no near base was valid. It borrows the transporter's map, which stays
    // owned here until the call returns.
    return found || searchFarTarget(transporter, trMap.get());
}

// Goes through areas in the order of their list and stops at the first one with a valid base, so a
// nearer base in a later area is not considered.
bool KVORThinkTroop_Occupy::searchFarTarget(int transporter, const KVOROptimizeProc* trMap)
{
    TroopRecord& t = troop();
    const int range = t.GetMoveRange(doc_);
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc_);
    KVORAnalyzeMapRangeOccupyRate areas(doc_, sa, 1, 14);
    // Hex coordinates are divided down to area coordinates, since this search moves over areas.
    areas.run(t.col / kAreaSize, t.row / kAreaSize, 0, 100);
    for (int i = 0; i < areas.list().Count(); ++i) {
        KVORAnalyzeAreaRangeBuild bases(doc_, sa, side_);
        bases.setCollect(true, true, false, false);
        bases.run(areas.list().At(i).col, areas.list().At(i).row);
        // Sort key: turns x 1000 + cost, -1 (last) for a base that cannot be reached.
        HexPositionList keyed;
        for (int j = 0; j < bases.list().Count(); ++j) {
            const auto& e = bases.list().At(j);
            int64_t cost = fullMap()->getRouteCost(e.col, e.row, -1);
            int turns = TurnsToReach(cost, range);
            int ride = 0;
            if (trMap) {
                const int64_t c = trMap->getRouteCost(e.col, e.row, -1);
                const int tt = TurnsToReach(c, Troop(doc_, side_, transporter).GetMoveRange(doc_));
                if (c >= 0 && tt < turns)
                    turns = tt, cost = c, ride = 1;
            }
            // Turns weigh more than cost: 2 turns at cost 40 give 2040 and come before 3 turns at
            // cost 12 with 3012.
            const int32_t key = turns < 1 ? -1 : int32_t(turns * 1000 + cost);
            // The lowest bit holds the ride and the rest the base number, which already counts
            // from 1 in this list. Base 7 by transporter becomes 15, and 15 / 2 and 15 % 2 give
            // back 7 and 1.
            keyed.Add({e.col, e.row, key, e.key * 2 + ride});
        }
        keyed.Sort(HexPositionList::ValueAscending);
        for (int j = 0; j < keyed.Count(); ++j) {
            const auto& e = keyed.At(j);
            const int base1 = int(e.key / 2);
            // Unreachable entries are passed over one at a time, so the choice does not depend on
            // where the sort places them.
            if (e.value == -1 || census().isBaseTargetedByOccupier(base1) ||
                !IsOccupationTarget(doc_, base1, side_, treaty_ != 0))
                continue;
            if (e.key % 2) {
                const TroopRecord& tt = Troop(doc_, side_, transporter);
                SetThinkTask(t, 4, tt.col, tt.row, transporter, 0, base1);
            } else {
                SetThinkTask(t, 3, e.col, e.row, base1);
            }
            return true;
        }
    }
    return false;
}

// Mode 2 walks to take a base, mode 0 is a plain move, and mode 3 boards the transporter given by
// side and index in the last two arguments.
void KVORThinkTroop_Occupy::carryOut()
{
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    int col = k.a, row = k.b, mode = 2;
    int64_t xa = 0, xb = 0;
    const int range = t.GetMoveRange(doc_);
    // Means reachable within this turn and allowed as a place to stop, not merely connected by a
    // route.
    auto inReach = [&](int c, int r) {
        const int64_t cost = fullMap()->getRouteCost(c, r, -1);
        return fullMap()->isStopHex(c, r) && cost >= 0 && cost <= range;
    };
    bool moves = true;
    if (k.task != 4) {
        // A carried troop that cannot get there by itself waits for its
        // carrier to bring it to a get-off hex, unless it stands on that hex.
        if (t.IsCarried() && !inReach(col, row) && HexBaseNo(doc_, col, row) > 0) {
            moves = false;
            if (const int carrier = CarrierOf(doc_, side_, troop_); carrier >= 0) {
                MapSlot cm = BuildFullMap(doc_, side_, carrier, Troop(doc_, side_, carrier).fuel);
                const RidePlan plan = MakeRidePlan(doc_, side_, troop_, carrier,
                                                   HexBaseNo(doc_, col, row) - 1, *fullMap(), *cm);
                moves = plan.getoffHex().col == t.col && plan.getoffHex().row == t.row;
            }
        }
    } else if (t.IsCarried() && CarrierOf(doc_, side_, troop_) == k.key) {
        moves = false;
        if (k.e > 0 && k.e <= BaseCount(doc_)) {
            const auto& base = Base(doc_, k.e - 1);
            // The troop leaves its transporter when d says it was brought to its set-down hex, or
            // when it can reach the base this turn. Changing to task 3 makes it go on by foot in
            // later turns; otherwise it stays aboard and holds.
            if (k.d == 1 || inReach(base.col, base.row)) {
                SetThinkTask(t, 3, base.col, base.row, k.e);
                col = base.col, row = base.row, moves = true;
            }
        }
    } else {
        mode = 0;
        if (k.key >= 0 && k.key < TroopCount(doc_, side_)) {
            const TroopRecord& tt = Troop(doc_, side_, k.key);
            // The task holds the hex where the transporter stood when the plan was made. If it has
            // left that hex or has no room now, the troop just walks there without boarding.
            if (tt.IsActive() && tt.col == col && tt.row == row && tt.CanCarryTroop(doc_, side_, troop_))
                mode = 3, xa = side_, xb = k.key;
        }
    }
    if (moves)
        moveToward(col, row, mode, xa, xb);
    else
        holdPosition();
}

bool KVORThinkTroop_NewOccupy::tryInPlace()
{
    const int assigned = GetAssignedBase(troop());
    if (assigned <= 0 || assigned > BaseCount(doc_))
        return false;
    const auto& base = Base(doc_, assigned - 1);
    // Rewrites the task each time, so an older ride or another base gives way to the assigned one.
    SetThinkTask(troop(), 3, base.col, base.row, assigned);
    return true;
}

// Moves the transporter to the hex at once over its full map (the one given
// while it is still where the map was built, else a new one), unless it
// stands there or has acted; true when it stands there afterwards.
bool KVORThinkTroop_NewOccupy::bringTransporter(int transporter, HexPos hex, MapSlot& map)
{
    const TroopRecord& tt = Troop(doc_, side_, transporter);
    if ((tt.col != hex.col || tt.row != hex.row) && !tt.HasActed()) {
        if (!map)
            map = BuildFullMap(doc_, side_, transporter, tt.fuel);
        // Runs a complete move for the other troop from within this one's action.
        KVORThinkTroop_MoveTo go(doc_, side_, transporter, param_);
        go.setMaps(map.get(), nullptr, nullptr);
        go.setDestination(hex.col, hex.row);
        go.run();
        // The map was built from the hex the transporter has now left. Dropping it makes the next
        // call, for the get-off leg, build a new one.
        map.reset();
    }
    return tt.col == hex.col && tt.row == hex.row;
}

void KVORThinkTroop_NewOccupy::carryOut()
{
    TroopRecord& t = troop();
    const int base = GetAssignedBase(t) - 1;
    if (base < 0 || base >= BaseCount(doc_))
        return;
    const HexPos goal{Base(doc_, base).col, Base(doc_, base).row};
    const WeaponInfo_t* w = weapon();
    const int64_t cost = fullMap()->getRouteCost(goal.col, goal.row, -1);
    // A set without movement counts as far away rather than dividing by 0.
    const int setRange = w ? w->GetArmsParam0(t.armamentSet) : 0;
    const int64_t turns = setRange > 0 ? (cost + setRange - 1) / setRange : 999;
    const int tr = census().findAssignedTransport(troop_) - 1;
    // With a range of 6, a cost of 6 is one turn and is walked, 12 is two turns and is walked
    // unless the troop is aboard, and 13 is three turns and calls for the transporter. Without one
    // the troop walks in any case.
    if ((cost >= 0 && (turns < 2 || (turns <= 2 && !t.IsCarried()))) || tr < 0) {
        moveToward(goal.col, goal.row, 2, 0, 0);
        return;
    }
    MapSlot trMap = BuildFullMap(doc_, side_, tr, Troop(doc_, side_, tr).fuel);
    const RidePlan plan = MakeRidePlan(doc_, side_, troop_, tr, base, *fullMap(), *trMap);
    // Noted before the transporter moves, because a troop aboard moves with it and its own maps
    // are then out of date.
    const HexPos start{t.col, t.row};
    if (plan.pickupHex().col < 0) {
        // Aboard already (or no meeting hex): the transporter drives to the
        // get-off hex, from where this troop walks on to the base.
        if (plan.getoffHex().col >= 0 && bringTransporter(tr, plan.getoffHex(), trMap))
            moveFrom(start, goal, 2, 0, 0);
        return;
    }
    // The transporter comes to the pickup hex first; the troop boards there
    // when it stands on it, else it walks toward the hex.
    const TroopRecord& tt = Troop(doc_, side_, tr);
    if (bringTransporter(tr, plan.pickupHex(), trMap))
        moveFrom(start, plan.pickupHex(), 3, side_, tr);
    else
        moveFrom(start, plan.pickupHex(), 0, 0, 0);
    // Aboard: the transporter carries it on to the get-off hex.
    if (tt.IsCarrying(doc_, side_, troop_, true, side_) && plan.getoffHex().col >= 0)
        bringTransporter(tr, plan.getoffHex(), trMap);
}

void KVORThinkTroop_NewOccupy::moveFrom(HexPos start, HexPos goal, int mode, int64_t a, int64_t b)
{
    const TroopRecord& t = troop();
    if (t.col != start.col || t.row != start.row) {
        // It rode along meanwhile: its maps start from where it stands now.
        KVOROptimizeProc* plain = ensurePlainMap();
        // All three maps must start from the new hex, or the move would be planned from the old
        // one. The plain map gets no stop hexes, unlike the other two.
        for (KVOROptimizeProc* m : {fullMap(), ensureRouteMap(), plain}) {
            m->setOrigin({t.col, t.row});
            m->buildMaps();
            if (m != plain)
                m->markStopHexes(false);
            NoteMapBuilt(*m);
        }
    }
    moveToward(goal.col, goal.row, mode, a, b);
}

bool KVORThinkTroop_JustOccupy::canAct()
{
    return KVORThinkTroopPattern::canAct() && MayOccupy(doc_, side_, troop_) &&
           GetThinkTask(troop()).task != 23;
}

bool KVORThinkTroop_JustOccupy::searchPlan()
{
    TroopRecord& t = troop();
    const int range = t.GetMoveRange(doc_);
    auto costTo = [&](int c, int r) { return fullMap()->getRouteCost(c, r, -1); };
    if (int assigned = GetAssignedBase(t); assigned > 0 && assigned <= BaseCount(doc_)) {
        const auto& base = Base(doc_, assigned - 1);
        const int64_t c = costTo(base.col, base.row);
        // The assigned base is taken at once if it can be reached this turn. If it is too far and
        // not hostile, the troop does nothing here; if it is hostile, another base in reach may be
        // taken instead.
        if (c >= 0 && c <= range) {
            col_ = base.col, row_ = base.row;
            return true;
        }
        if (!OwnerIsHostile(doc_, side_, base))
            return false;
    }
    int64_t best = 10000;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if (!IsOccupationTarget(doc_, b + 1, side_, treaty_ != 0))
            continue;
        const int64_t c = costTo(base.col, base.row);
        // The comparison is strict, so of two bases at the same cost the one earlier in the base
        // list stays.
        if (c >= 0 && c <= range && c < best)
            best = c, col_ = base.col, row_ = base.row;
    }
    return col_ >= 0;
}

void KVORThinkTroop_JustOccupy::carryOut()
{
    TroopRecord& t = troop();
    // Without a hex from searchPlan, the base in field e of the task is used, provided it is not
    // hostile and can be reached this turn.
    if (col_ < 0) {
        ThinkTask k = GetThinkTask(t);
        if (k.e <= 0 || k.e > BaseCount(doc_))
            return;
        const auto& base = Base(doc_, k.e - 1);
        const int64_t c = fullMap()->getRouteCost(base.col, base.row, -1);
        if (OwnerIsHostile(doc_, side_, base) || c < 0 || c > t.GetMoveRange(doc_))
            return;
        col_ = base.col, row_ = base.row;
    }
    const WeaponInfo_t* w = weapon();
    TroopRef blocker;
    // An own troop in the same layer may be what keeps the hex from being a stop hex. It is asked
    // to move off, and the troop itself is ruled out as its own blocker.
    if (!fullMap()->isStopHex(col_, row_) && w && HexTroop(doc_, col_, row_, w->GetLayer(), blocker) &&
        blocker.side == side_ && blocker.index != troop_ && makeWayFor(blocker.index)) {
        // The map still shows the blocker in place, so it is built again and its stop hexes are
        // marked anew before the test below.
        fullMap()->buildMaps();
        fullMap()->markStopHexes(false);
    }
    // Tested again because the hex can remain closed, in which case the troop does not move.
    if (fullMap()->isStopHex(col_, row_))
        moveToward(col_, row_, 2, 0, 0);
}

} // namespace ov::ai
