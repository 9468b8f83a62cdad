/*
 * Answers what a troop's behaviours need to know before they take on a task: who holds it already,
 * how long the way is with or without a transport, and which base or drop hex to choose.
 * TaskCensus reads the tasks kept in the side's troop records, so a task given to one troop is
 * seen when the next one asks. TravelEstimate uses it to find a transport and has RidePlan work
 * out the ride. releaseTasks and chooseAirborneTarget also write tasks back into those records.
 */
#include "ai/think_ops.h"

#include "ai/ride_searches.h"
#include "ai/strategic_analysis.h"
#include "ai/think_pattern.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

// ---- Task census ----

int TaskCensus::scan(bool othersOnly, bool firstOnly, const Test& test) const
{
    // With firstOnly the result is the index plus one, so a match at troop 0 gives 1 and still
    // reads as true, while 0 means no match. Without it the result is the number of matches.
    // Inactive troops never count.
    int n = 0;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& t = Troop(doc_, side_, i);
        if ((othersOnly && i == self_) || !t.IsActive() || !test(i, t, GetThinkTask(t)))
            continue;
        if (firstOnly)
            return i + 1;
        ++n;
    }
    return n;
}

int TaskCensus::unitTypeOf(int index) const
{
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    return w ? w->unitType : -1;
}

// The asking troop is left out, so its own claim does not make the base look taken. The key is the
// base index plus one, as in the other base tasks here.
bool TaskCensus::isBaseTargetedByOccupier(int key) const
{
    return scan(true, true,
                [&](int, const TroopRecord&, const ThinkTask& k) { return k.task == 3 && k.key == key; });
}

int TaskCensus::countBaseDefenders(int key, int category) const
{
    return scan(false, false, [&](int i, const TroopRecord&, const ThinkTask& k) {
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, i);
        return k.task == 10 && k.key == key && w && w->GetRoleClass() == category;
    });
}

int TaskCensus::countCautionBuilders(int key) const
{
    return scan(false, false,
                [&](int, const TroopRecord&, const ThinkTask& k) { return k.task == 12 && k.key == key; });
}

bool TaskCensus::hasShipGuard(int key, int unitType) const
{
    return scan(false, true, [&](int i, const TroopRecord&, const ThinkTask& k) {
        return k.task == 14 && k.key == key && unitTypeOf(i) == unitType;
    });
}

bool TaskCensus::hasAirGuard(int key, int unitType) const
{
    return scan(false, true, [&](int i, const TroopRecord&, const ThinkTask& k) {
        return k.task == 15 && k.key == key && unitTypeOf(i) == unitType;
    });
}

int TaskCensus::countProviders(int key) const
{
    return scan(false, false,
                [&](int, const TroopRecord&, const ThinkTask& k) { return k.task == 16 && k.key == key; });
}

// Unit type 48 acts as a wildcard that matches every type. The asking troop is not counted.
int TaskCensus::countTransporters(int key, int unitType) const
{
    return scan(true, false, [&](int i, const TroopRecord&, const ThinkTask& k) {
        return k.task == 23 && k.key == key && (unitType == 48 || unitTypeOf(i) == unitType);
    });
}

bool TaskCensus::isJammerAssigned(int key, int d) const
{
    return scan(false, true, [&](int, const TroopRecord&, const ThinkTask& k) {
        return k.task == 24 && k.key == key && k.d == d;
    });
}

bool TaskCensus::isTroopSupplierAssigned(int key) const
{
    return scan(false, true,
                [&](int, const TroopRecord&, const ThinkTask& k) { return k.task == 25 && k.key == key; });
}

// The argument must be at least 1: 0 means unassigned and would match any active troop without a
// base.
bool TaskCensus::isBaseAssigned(int basePlusOne) const
{
    return scan(false, true, [&](int, const TroopRecord& t, const ThinkTask&) {
        return GetAssignedBase(t) == basePlusOne;
    });
}

int TaskCensus::findEscort(int key, int unitType) const
{
    return scan(false, true, [&](int i, const TroopRecord&, const ThinkTask& k) {
        return k.task == 6 && k.key == key && unitTypeOf(i) == unitType;
    });
}

// Here the key is the passenger's plain index, not index plus one, but the result is the
// transport's index plus one, or 0 for none. A transport with task 5 for this passenger qualifies
// if it already carries it or has room for its class and member count. Without a weapon record for
// the passenger, only the first case can apply.
int TaskCensus::findAssignedTransport(int passenger) const
{
    if (passenger < 0 || passenger >= TroopCount(doc_, side_))
        return 0;
    const TroopRecord& p = Troop(doc_, side_, passenger);
    const WeaponInfo_t* pw = TroopWeapon(doc_, side_, passenger);
    return scan(false, true, [&](int, const TroopRecord& t, const ThinkTask& k) {
        if (k.task != 5 || k.key != passenger)
            return false;
        // One that carries the passenger already counts even when full.
        if (t.HasFlagBit2() && t.IsCarrying(doc_, side_, passenger, true, side_))
            return true;
        return pw && t.HasCargoRoom(doc_, pw->carrierClass, p.CountMembers(), side_);
    });
}

void TaskCensus::releaseTasks(int key, int task1, int task2)
{
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        TroopRecord& t = Troop(doc_, side_, i);
        ThinkTask k = GetThinkTask(t);
        if (t.IsActive() && (k.task == task1 || k.task == task2) && k.key == key)
            SetThinkTask(t, 0);
    }
}

// ---- Ride plan and travel estimate ----

namespace {

// A map of the troop from a hex: its fuel as budget, the area limit and
// mine avoidance on, troop marks off.
std::unique_ptr<KVOROptimizeProc> MapFrom(KVORDocument& doc, int side, int troop, HexPos origin)
{
    auto m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    m->setOrigin(origin);
    m->setMoveLimit(Troop(doc, side, troop).fuel);
    m->setAreaLimit(true);
    m->setAvoidMines(true);
    m->buildMaps();
    NoteMapBuilt(*m);
    return m;
}

// A troop's map for the estimate: its fuel, troop marks, area limit and
// mine avoidance on, stop hexes marked.
std::unique_ptr<KVOROptimizeProc> EstimateMap(KVORDocument& doc, int side, int troop, bool safeRoute)
{
    auto m = std::make_unique<KVOROptimizeProc>(doc, side, troop);
    m->setMoveLimit(Troop(doc, side, troop).fuel);
    m->setMarkTroops(true);
    m->setAreaLimit(true);
    m->setAvoidMines(true);
    m->setSafeRoute(safeRoute);
    m->buildMaps();
    m->markStopHexes(false);
    NoteMapBuilt(*m);
    return m;
}

// The ring from which a meeting search starts: 1 for a ground transport
// or without rule option 28 (no two troops on one hex), else 0.
int MeetingMinRing(KVORDocument& doc, const WeaponInfo_t* transportWeapon)
{
    return (transportWeapon && transportWeapon->GetLayer() == 3) || RuleOption(doc, kOption28Stacking) == 0
               ? 1
               : 0;
}

} // namespace

RidePlan::RidePlan(KVORDocument& doc, int side, int troop, int transportSide, int transport, int base,
                   const KVOROptimizeProc& troopMap, const KVOROptimizeProc& transportMap)
    : doc_(doc), side_(side), troop_(troop), transportSide_(transportSide), transport_(transport),
      base_(base), troopMap_(troopMap), transportMap_(transportMap)
{
}

// Plans the ride from its end: first the hex where the troop gets off for the base, then the hex
// where it boards. Turns and cost are the sums of both legs, so a pickup of 2 turns and a second
// leg of 3 give 5. A troop already aboard this transport needs only the second leg. An invalid
// base or a failed getoff search returns before any result is written.
void RidePlan::run()
{
    if (base_ < 0 || base_ >= BaseCount(doc_))
        return;
    const TroopRecord& p = Troop(doc_, side_, troop_);
    const TroopRecord& tr = Troop(doc_, transportSide_, transport_);
    const WeaponInfo_t* tw = TroopWeapon(doc_, transportSide_, transport_);
    const auto& base = Base(doc_, base_);
    // The transport's leg ends where the troop gets off to walk to the base.
    auto fromBase = MapFrom(doc_, side_, troop_, {base.col, base.row});
    KVORHexRangeRideTroopGetoff getoff(doc_, transportSide_, transport_, side_, troop_, transportMap_,
                                       *fromBase);
    getoff.setMinRing(MeetingMinRing(doc_, tw));
    getoff.run(base.col, base.row, p.fuel);
    if (!getoff.found())
        return;
    getoff_ = {getoff.bestCol(), getoff.bestRow()};
    turns_ = getoff.bestTurns(), cost_ = getoff.bestCost();
    if (p.IsCarried() && tr.IsCarrying(doc_, side_, troop_, false, transportSide_))
        return; // aboard already: no pickup
    // Where the two meet for boarding.
    KVORHexRangeRideTroopRiding riding(doc_, transportSide_, transport_, side_, troop_, transportMap_,
                                       troopMap_);
    if (tr.IsStandingOnMap())
        riding.setMinRing(MeetingMinRing(doc_, tw));
    riding.run(p.col, p.row, p.fuel);
    if (!riding.found()) {
        // The getoff hex stays filled in although the plan failed, so callers have to test the
        // turns before using it.
        turns_ = cost_ = -1;
        return;
    }
    pickup_ = {riding.bestCol(), riding.bestRow()};
    turns_ += riding.bestTurns(), cost_ += riding.bestCost();
}

// The maps are built once here, so several bases can be estimated without new searches. The census
// gives index plus one, hence transport_ is -1 when there is none, and then no transport map
// exists; estimate tests for that before it uses the map.
TravelEstimate::TravelEstimate(KVORDocument& doc, int side, int troop) : doc_(doc), side_(side), troop_(troop)
{
    troopMap_ = EstimateMap(doc, side, troop, false);
    transport_ = TaskCensus(doc, side, troop).findAssignedTransport(troop) - 1;
    if (transport_ >= 0)
        transportMap_ = EstimateMap(doc, side, transport_, true);
}

// Writes turns and cost only when it returns true. A troop without a route of its own is given up
// at once unless it is being carried, as then a ride may still bring it there.
bool TravelEstimate::estimate(int base, int64_t& turns, int64_t& cost)
{
    if (base < 0 || base >= BaseCount(doc_))
        return false;
    const TroopRecord& t = Troop(doc_, side_, troop_);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    const int64_t c = troopMap_->getRouteCost(Base(doc_, base).col, Base(doc_, base).row, -1);
    if (c < 0 && !t.IsCarried())
        return false;
    const int r = w ? w->GetArmsParam0(t.armamentSet) : 0;
    if (r <= 0)
        return false;
    bool set = false;
    if (c >= 0) {
        turns = RideTurns(c, r), cost = c;
        set = true;
    }
    // Planning a ride takes further searches, so it is skipped when the troop gets there by itself
    // within one turn.
    if (transport_ < 0 || !(c < 0 || turns > 1))
        return set;
    RidePlan plan(doc_, side_, troop_, side_, transport_, base, *troopMap_, *transportMap_);
    plan.run();
    // The ride must be strictly faster: at 3 turns each way the troop goes by itself, whatever the
    // costs.
    if (plan.turns() >= 0 && (c < 0 || plan.turns() < turns)) {
        turns = plan.turns(), cost = plan.cost();
        set = true;
    }
    return set;
}

// ---- The pattern's shared operations ----

TaskCensus KVORThinkTroopPattern::census() const
{
    return TaskCensus(doc_, side_, troop_);
}

// Returns true when no other active troop with task 3 for this base would do at least as well, and
// false at the first that would. Against 2 turns and cost 10, a rival with 2 and 10 gives false,
// one with 2 and 11 does not. Each rival needs a TravelEstimate with its own maps, which makes
// this an expensive call.
bool KVORThinkTroopPattern::isOccupierBetterPlaced(int key, int64_t turns, int64_t cost)
{
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& o = Troop(doc_, side_, i);
        ThinkTask k = GetThinkTask(o);
        if (i == troop_ || !o.IsActive() || k.task != 3 || k.key != key)
            continue;
        int64_t t = 0, c = 0;
        TravelEstimate other(doc_, side_, i);
        if (other.estimate(key - 1, t, c) && (t < turns || (t == turns && c <= cost)))
            return false;
    }
    return true;
}

// The first pass leaves out bases where the move would be intercepted; the second accepts them.
// Within a pass a producing base beats a supplying one even if it is farther away, but a supply
// base from the first pass beats any producer found only in the second. Returns the plain base
// index, or -1.
int KVORThinkTroopPattern::chooseSupplyBase(int index, const KVOROptimizeProc& map, bool wantProduction)
{
    const TroopRecord& t = Troop(doc_, side_, index);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    if (!w)
        return -1;
    const int side = SideOfCode(side_), moveClass = w->GetMoveClass();
    for (int pass = 0; pass < 2; ++pass) {
        int supply = -1, produce = -1;
        int64_t supplyCost = 0, produceCost = 0;
        for (int b = 0; b < BaseCount(doc_); ++b) {
            const auto& base = Base(doc_, b);
            const int64_t c = map.getRouteCost(base.col, base.row, -1);
            if (c < 0 || (pass == 0 && isMoveIntercepted(doc_, side_, index, base.col, base.row)))
                continue;
            // The fuel must cover the whole way: with fuel 30 a cost of 30 qualifies and 31 does
            // not. The production choice below has no such limit.
            if (c < int64_t(t.fuel) + 1 && doc_.baseCanSupplyLayer(b, side, moveClass) &&
                (supply < 0 || c < supplyCost))
                supply = b, supplyCost = c;
            if (wantProduction && doc_.baseCanProduceLayer(b, side, moveClass) &&
                (produce < 0 || c < produceCost))
                produce = b, produceCost = c;
        }
        if (produce >= 0)
            return produce;
        if (supply >= 0)
            return supply;
    }
    return -1;
}

// Sides with a treaty are listed only when no living enemy exists. The random swaps keep callers
// that take the first entry from always picking the lowest side number.
void KVORThinkTroopPattern::listWarSides(std::vector<int>& out)
{
    out.clear();
    const int own = SideOfCode(side_);
    for (int pass = 0; pass < 2 && out.empty(); ++pass)
        for (int s = 0; s < 8; ++s)
            if (IsSideAlive(doc_, s) &&
                (pass == 0 ? doc_.sides().isEnemySide(own, s) : doc_.sides().hasTreaty(own, s)))
                out.push_back(s);
    const int n = int(out.size());
    for (int i = 0; i < n; ++i) {
        int j = GetRandom(doc_, 0, n - 1);
        if (j != i)
            std::swap(out[size_t(i)], out[size_t(j)]);
    }
}

// Lists unowned and enemy bases that no other troop has claimed with task 3, sorted by distance in
// hexes, not by route cost, so an early entry may be out of reach. The entry's key is the plain
// base index, while the census is asked with index plus one.
void KVORThinkTroopPattern::listTargetBases(HexPositionList& out)
{
    out.Clear();
    const TroopRecord& t = troop();
    const int own = SideOfCode(side_);
    const TaskCensus tasks = census();
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if (base.owner1 != 0 && !doc_.sides().isEnemySide(own, base.owner1 - 1))
            continue;
        if (tasks.isBaseTargetedByOccupier(b + 1))
            continue;
        const int d = ov::model::HexDistance({t.col, t.row}, {base.col, base.row});
        out.Add({int16_t(base.col), int16_t(base.row), int32_t(d), int64_t(b)});
    }
    out.Sort(HexPositionList::ValueAscending);
}

// Looks for a drop hex near a listed base first, then in the troop's own region, and finally falls
// back on the hex it stands on. Once a full map is at hand, task 26 is therefore always written;
// without one the old task stays untouched.
void KVORThinkTroopPattern::chooseAirborneTarget()
{
    TroopRecord& t = troop();
    const int own = SideOfCode(side_);
    RegionMap& regions = StrategicAnalysisOf(doc_).getRegionMap();
    const int region = regions.getRegion(t.col, t.row);
    const TaskCensus tasks = census();
    HexPositionList other, same;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if ((base.owner1 != 0 && !IsFriendly(doc_, own, base.owner1 - 1)) ||
            tasks.isBaseTargetedByOccupier(b + 1))
            continue;
        const int d = ov::model::HexDistance({t.col, t.row}, {base.col, base.row});
        const HexPositionEntry e{int16_t(base.col), int16_t(base.row), int32_t(d), int64_t(b)};
        // Bases in another region are always taken. In the same region a base must be 20 hexes
        // away, or 10 if its land kind is 16: at distance 12 only kind 16 passes, at 9 neither
        // does. These serve only when the other list is empty.
        if (regions.getRegion(base.col, base.row) != region)
            other.Add(e);
        else if (!(d < 20 && (ov::rules::LandKind(doc_, base.land) != 16 || d < 10)))
            same.Add(e);
    }
    HexPositionList& list = other.IsEmpty() ? same : other;
    list.Sort(HexPositionList::ValueAscending);
    const int half = t.fuel / 2;
    KVOROptimizeProc* full = fullMap();
    if (!full)
        return;
    auto writeDrop = [&](const HexPositionEntry& hit, int d) {
        // The key packs the hex into one number: row 3 and column 5 give 3 * 256 + 5 = 773.
        SetThinkTask(t, 26, hit.col, hit.row, hit.row * 256 + hit.col, d, 0);
    };
    for (int i = 0; i < list.Count(); ++i) {
        const HexPositionEntry& e = list.At(i);
        if (full->getRouteCost(e.col, e.row, -1) >= half)
            continue;
        KVORHexRangeAirborneTarget drop(doc_, side_, half, *full, regions.getRegion(e.col, e.row));
        drop.setMinRing(1);
        if (drop.run(e.col, e.row, 6) > 0) {
            writeDrop(drop.getPositionList().At(0), int(e.key) + 1);
            return;
        }
    }
    KVORHexRangeAirborneTarget drop(doc_, side_, half, *full, region);
    // Keeps the drop away from the start by a third of the fuel, at most 20 rings: fuel 45 gives
    // 15, fuel 90 gives 20.
    drop.setMinRing(std::min(int(t.fuel) / 3, 20));
    if (drop.run(t.col, t.row, half) > 0) {
        writeDrop(drop.getPositionList().At(0), 1);
        return;
    }
    writeDrop({int16_t(t.col), int16_t(t.row), 0, 0}, 1);
}

bool KVORThinkTroopPattern::mayLeaveCarrier()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w || !t.IsCarried() || w->GetLayer() > 2)
        return true;
    // A carried aircraft stays aboard unless its carrier has lost members
    // (the count is kept up to date by the check itself) and an enemy that
    // can fire at the carrier is near.
    if (!t.CheckCarrierLoss(doc_, side_))
        return false;
    const int carrier = t.carrierIndex;
    // The index is checked against the troop count before the lookup; without a valid carrier
    // weapon the troop stays aboard.
    const WeaponInfo_t* cw = carrier < TroopCount(doc_, side_) ? TroopWeapon(doc_, side_, carrier) : nullptr;
    if (!cw)
        return false;
    const TroopRecord& c = Troop(doc_, side_, carrier);
    // The search is centred on the carrier and uses the carrier's layer, since the danger to the
    // carrier decides, not the danger to the aircraft. Enemies beyond 8 hexes do not count.
    KVORHexRangeAttakingLayerEnemy enemy(doc_, SideOfCode(side_), cw->GetEffectiveLayer());
    enemy.run(c.col, c.row, 8);
    return !enemy.getPositionList().IsEmpty();
}

} // namespace ov::ai
