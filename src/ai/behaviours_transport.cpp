/*
 * Plans and carries out sea and air transport: a carrier gets a landing hex, its riders walk to it
 * and board, it sails or flies once they are aboard, and idle islands are emptied. The steps are
 * linked through the think tasks stored in the troops, so a method must re-read a task after
 * changing it. Tasks 22 and 26 keep a packed target hex in the key, task 23 the carrier's index,
 * task 17 a base number, and task 35 a hex in a and b. tryInPlace tests a stored task, searchPlan
 * writes a new one, and carryOut acts on it. Arrival turns task 22 into 32, which code 29 then
 * looks for.
 */
#include "ai/behaviours_transport.h"

#include "ai/behaviours_scout.h"
#include "ai/ride_searches.h"
#include "ai/think_ops.h"
#include "ai/think_state.h"
#include "ai/transport_searches.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"

#include <algorithm>
#include <vector>

namespace ov::ai {

using namespace ov::rules;
using ov::model::HexDistance;

namespace {

constexpr int kLandingShip = 43, kHovercraft = 44, kInfantry = 32;

// The weapon's own hex-entry test for the side.
bool MayEnter(KVORDocument& doc, int side, const WeaponInfo_t* w, int col, int row)
{
    // A null weapon counts as not allowed, so callers may pass weapon() unchecked.
    return w && CanWeaponEnterHex(doc, *w, col, row, SideOfCode(side));
}

// Move mode 4 (into the base) with rule option 17 when a base on the hex
// admits the troop, else the given mode.
int ModeInto(KVORDocument& doc, int side, const WeaponInfo_t* w, int col, int row, int otherwise)
{
    // Base numbers on the map start at 1 and 0 means no base, hence b - 1 for the index.
    const int b = HexBaseNo(doc, col, row);
    if (RuleOption(doc, kOption17Stowing) && b > 0 && w &&
        BaseCanEnterLayer(doc, b - 1, side, w->GetMoveClass()))
        return 4;
    return otherwise;
}

int HalfFuelCapacity(const TroopRecord& t, const WeaponInfo_t& w)
{
    // The modulo keeps the set number inside the array; the division drops the remainder, so a
    // capacity of 75 gives 37.
    return w.sets[t.armamentSet % ov::model::kArmamentSets].fuel / 2;
}

// One entry of the list, chosen at random between lo and hi.
HexPos PickBetween(KVORDocument& doc, const std::vector<HexPos>& list, int lo, int hi)
{
    // Both bounds are inclusive and index the list directly: it must not be empty, and hi may be
    // at most its size less one.
    return list[size_t(GetRandom(doc, lo, hi))];
}

// The troop is done for the whole turn: later rows of the table do not offer
// it another code (the move of a transport is code 28's, in an earlier row; a
// later row's code must not send it elsewhere meanwhile).
void MarkDoneForTurn(TroopRecord& t)
{
    t.flags |= ov::model::TROOP_AI_DONE;
}

// The weapon has a cargo compartment for one of the load kinds.
bool HasCompartmentFor(const WeaponInfo_t& w, int loadKinds)
{
    // One shared bit is enough. This looks at the compartment's kind, not at whether it is free;
    // CanLoadTroop answers that separately.
    for (int k = 0; k < ov::model::kCargoCompartments; ++k)
        if (w.cargoMask[k] & loadKinds)
            return true;
    return false;
}

} // namespace

// ---- Code 26 ----

bool KVORThinkTroop_TransportTarget::tryInPlace()
{
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (k.task != 22 && k.task != 26)
        return false;
    // Task 26 can be set before a target is known; d == 0 marks that state. k is a copy, so it is
    // read again after the choice.
    if (k.task == 26 && k.d == 0) {
        chooseAirborneTarget();
        k = GetThinkTask(t);
    }
    const HexPos to = UnpackHex(k.key);
    // arrived_ makes carryOut leave the troop free for later rows of the table in this turn.
    if (t.col == to.col && t.row == to.row) {
        arrived_ = 1;
        return true;
    }
    // A landing target lapses once its island has no more work or the hex is closed to the weapon;
    // false then lets the plan be dropped.
    if (k.task == 22)
        return MayEnter(doc_, side_, weapon(), to.col, to.row) &&
               IslandHasWork(doc_, IslandOf(doc_, to.col, to.row));
    return HexHasLandFlag10(doc_, to.col, to.row);
}

// Looks for a hex on another island, within half a tank or the fuel left if that is less. The
// troop must itself stand on a numbered island, otherwise chosen stays 0 and there is no target.
// On failure the stored task is untouched, and searchPlan goes on with its general search.
bool KVORThinkTroop_TransportTarget::findSeaLandingTarget()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    KVORHexRangeTransportTarget hexes(doc_, side_, *w, *fullMap());
    hexes.setMinRing(1);
    hexes.run(t.col, t.row, std::min(int(t.fuel), HalfFuelCapacity(t, *w)));
    hexes.sortByValue();
    const HexPositionList& list = hexes.getPositionList();
    const int own = IslandOf(doc_, t.col, t.row);
    int chosen = 0;
    int64_t reference = 0;
    // The loop has no break: the last matching entry in sorted order sets both the island and the
    // reference value.
    if (own > 0) {
        for (int i = 0; i < list.Count(); ++i) {
            const auto& e = list.At(i);
            const int island = IslandOf(doc_, e.col, e.row);
            const auto& r = IslandRecord(doc_, island).bytes;
            if (island > 0 && island != own && r[2] + r[3] > 0)
                chosen = island, reference = e.value;
        }
    }
    // Hexes of the chosen island up to 10 above the reference value take part in the draw: with a
    // reference of 40, a value of 50 is in and 51 is out.
    std::vector<HexPos> near;
    for (int i = 0; chosen > 0 && i < list.Count(); ++i) {
        const auto& e = list.At(i);
        if (IslandOf(doc_, e.col, e.row) == chosen && e.value <= reference + 10)
            near.push_back({e.col, e.row});
    }
    if (near.empty())
        return false; // nothing to land on: no plan
    const HexPos to = PickBetween(doc_, near, 0, int(near.size()) - 1);
    SetThinkTask(t, 22, 0, 0, PackHex(to.col, to.row));
    return true;
}

// Tries the sea landing first where the weapon allows it, then walks the accessible islands in
// random order and settles on the first with an acceptable hex.
bool KVORThinkTroop_TransportTarget::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    if (!MayEnter(doc_, side_, w, t.col, t.row) && !t.HasFlagBit2())
        return false;
    if (w->GetLayer() > 3 && (w->flags & 0x4000) && findSeaLandingTarget())
        return true;
    // The mask selects the access bit in byte 6 of the island record. The unit type is tested
    // before the layer, so landing ships and hovercraft keep their own bits. A weapon on layer 3
    // that is neither keeps mask 0, matches no island and gets no plan.
    int mask = 0;
    if (w->unitType == kLandingShip)
        mask = 4;
    else if (w->unitType == kHovercraft)
        mask = w->moveType == 22 ? 32 : 64;
    else if (w->GetLayer() <= 2)
        mask = 16;
    else if (w->GetLayer() > 3)
        mask = 8;
    std::vector<int> islands;
    const RegionMap& regions = StrategicAnalysisOf(doc_).getRegionMap();
    for (int i = 1; i <= regions.regionCount(); ++i)
        if ((IslandRecord(doc_, i).bytes[6] & mask) && IslandHasWork(doc_, i))
            islands.push_back(i);
    const int n = int(islands.size());
    // The order matters because the first island with an accepted hex wins. With no islands the
    // loop does not run, so no draw with an upper bound of -1 is made.
    for (int i = 0; i < n; ++i)
        std::swap(islands[size_t(i)], islands[size_t(GetRandom(doc_, 0, n - 1))]);
    if (islands.empty())
        return false;
    KVORHexRangeTransportTarget hexes(doc_, side_, *w, *fullMap());
    hexes.setMinRing(1);
    // Here the whole remaining fuel counts, unlike the half tank of findSeaLandingTarget.
    hexes.run(t.col, t.row, t.fuel);
    const HexPositionList& list = hexes.getPositionList();
    const int own = IslandOf(doc_, t.col, t.row);
    const int target = SideTargetSide(doc_, side_);
    // Route cost from the target side's capital to the present hex. A landing hex with a higher
    // cost is refused, so the trip does not lead away from the enemy; a negative value switches
    // this test off.
    const int64_t baseCost = getCapitalRouteCost(doc_, target, 3, t.col, t.row);
    const int minDistance = MinLandingDistance(MapWidth(doc_), MapHeight(doc_));
    const bool landingShip = w->unitType == kLandingShip;
    for (int island : islands) {
        std::vector<HexPos> accepted;
        // For carriers other than landing ships the first accepted hex shortens the scan to itself
        // and the next four entries: accepted at j = 12, the scan ends before 17. Landing ships
        // scan the whole list.
        int end = list.Count();
        for (int j = 0; j < end; ++j) {
            const auto& e = list.At(j);
            if (IslandOf(doc_, e.col, e.row) != island)
                continue;
            // On its own island a transport must go at least the minimum landing distance, or the
            // trip would not be worth loading for.
            if (island == own && HexDistance({e.col, e.row}, {t.col, t.row}) < minDistance)
                continue;
            if (baseCost >= 0 && getCapitalRouteCost(doc_, target, 3, e.col, e.row) > baseCost)
                continue;
            if (accepted.empty() && !landingShip)
                end = std::min(j + 5, list.Count());
            accepted.push_back({e.col, e.row});
        }
        if (accepted.empty())
            continue;
        const int count = int(accepted.size());
        // On another island the draw is among the first five accepted hexes at most; on the own
        // island it runs to the end. A landing ship on its own island skips the first half: with 9
        // hexes it draws from indexes 4 to 8.
        const int hi = island != own ? std::min(count - 1, 4) : count - 1;
        const int lo = landingShip && island == own ? count / 2 : 0;
        const HexPos to = PickBetween(doc_, accepted, lo, hi);
        SetThinkTask(t, 22, 0, 0, PackHex(to.col, to.row));
        return true;
    }
    return false;
}

void KVORThinkTroop_TransportTarget::carryOut()
{
    // The move itself is code 28's; until the transport has arrived it is done
    // for this turn.
    if (!arrived_) {
        // A plan fresh from searchPlan also ends here, because that method does not set arrived_.
        finished_ = 1;
        MarkDoneForTurn(troop());
    }
}

// ---- Code 28 ----

bool KVORThinkTroop_TransportMove::tryInPlace()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    // With flag bit 2 clear and nobody counted for this transport there is no reason to set out.
    if (!t.HasFlagBit2() && census().countTransporters(troop_, 48) == 0)
        return false;
    ThinkTask k = GetThinkTask(t);
    if (k.task == 22) {
        const HexPos to = UnpackHex(k.key);
        // Standing on the target already is no move, so this fails where code 26 would report an
        // arrival.
        return MayEnter(doc_, side_, w, to.col, to.row) && !(t.col == to.col && t.row == to.row) &&
               IslandHasWork(doc_, IslandOf(doc_, to.col, to.row));
    }
    if (t.HasFlagBit2() && w->GetLayer() <= 2) {
        // An air carrier with an airborne passenger becomes an airborne transport.
        for (uint16_t entry : t.cargo) {
            // The low 15 bits hold the troop index plus one, so an empty entry 0 becomes -1 and is
            // skipped, and 5 means troop 4. Entries with the high bit set are passed over.
            const int p = int(entry & 0x7FFF) - 1;
            if ((entry & 0x8000) || p < 0 || p >= TroopCount(doc_, side_))
                continue;
            const WeaponInfo_t* pw = TroopWeapon(doc_, side_, p);
            if (!pw || !(pw->flags & 0x400))
                continue;
            SetThinkTask(t, 26);
            TroopRecord& rider = Troop(doc_, side_, p);
            // The passenger gets a ride task with this transport as its key, so that the boarding
            // check in carryOut and code 27 both recognise it. One already riding keeps its task.
            if (GetThinkTask(rider).task != 23)
                SetThinkTask(rider, 23, 0, 0, troop_, PackHex(t.col, t.row));
            k = GetThinkTask(t);
            break;
        }
    }
    if (k.task != 26)
        return false;
    // The target is chosen late, so a transport just converted above passes through here as well.
    if (k.d == 0) {
        chooseAirborneTarget();
        k = GetThinkTask(t);
    }
    const HexPos to = UnpackHex(k.key);
    return HexHasLandFlag10(doc_, to.col, to.row) && !(t.col == to.col && t.row == to.row);
}

void KVORThinkTroop_TransportMove::carryOut()
{
    // Set before the early returns below: a transport that waits for riders has also used its
    // turn.
    finished_ = 1;
    TroopRecord& t = troop();
    MarkDoneForTurn(t);
    const WeaponInfo_t* w = weapon();
    if (!t.HasFlagBit2() || !w)
        return;
    // Every rider must be aboard first.
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        if (i == troop_)
            continue;
        // A single active rider with task 23 for this transport that is not yet aboard holds it
        // back. Code 27 clears the tasks of riders whose ride is no longer possible, which ends
        // the wait.
        const TroopRecord& r = Troop(doc_, side_, i);
        const ThinkTask rk = GetThinkTask(r);
        if (r.IsActive() && rk.task == 23 && rk.key == troop_ && !(r.IsCarried() && r.carrierIndex == troop_))
            return;
    }
    ThinkTask k = GetThinkTask(t);
    if (k.task == 22 && MayEnter(doc_, side_, w, t.col, t.row) &&
        t.FindCargoOfUnitType(doc_, side_, kInfantry) == 0 && t.CountFreeCompartments(doc_, 4, side_) >= 1) {
        // Room for infantry: wait up to three turns for some to come.
        const int turn = CurrentTurn(doc_);
        // d counts the waiting turns left and e holds the turn last counted, so a second call in
        // the same turn does not count twice. Starting in turn 10, d is 3, then 2 in turn 11 and 1
        // in turn 12; in turn 13 it reaches 0 and the transport leaves.
        if (k.d == 0)
            k.d = 3, k.e = turn;
        else if (k.e != turn)
            k.d -= 1, k.e = turn;
        // k is only a copy; without this write the countdown would be lost between turns.
        SetThinkTask(t, k.task, k.a, k.b, k.key, k.d, k.e);
        if (k.d > 0)
            return;
    }
    const HexPos to = UnpackHex(k.key);
    moveToward(to.col, to.row, ModeInto(doc_, side_, w, to.col, to.row, 17), 0, 0);
    // t refers to the live record, so this compares the position after the move. Task 32 hands the
    // transport over to code 29; an airborne transport keeps task 26.
    if (k.task == 22 && t.col == to.col && t.row == to.row)
        SetThinkTask(t, 32);
}

// ---- Code 20 ----

bool KVORThinkTroop_MoveContain::tryInPlace()
{
    const TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    // The key is a base number from 1, so 0 or a number beyond the last base is rejected before it
    // is used as an index.
    if (k.task != 17 || k.key < 1 || k.key > BaseCount(doc_))
        return false;
    const auto& base = Base(doc_, k.key - 1);
    // The base may have changed hands since the plan was made. A troop already in it fails too,
    // which ends this trip.
    return base.owner1 != 0 && IsFriendly(doc_, base.owner1 - 1, side_) &&
           !(t.col == base.col && t.row == base.row);
}

// Picks a random friendly base that the troop can reach and enter, other than the one it stands
// in.
bool KVORThinkTroop_MoveContain::searchPlan()
{
    if (!mayLeaveCarrier())
        return false;
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    std::vector<int> others;
    int total = 0;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if (fullMap()->getRouteCost(base.col, base.row, -1) == -1 || base.owner1 == 0 ||
            !IsFriendly(doc_, base.owner1 - 1, side_) || Land(doc_, base.land).landValue4 == 0 ||
            !BaseCanEnterLayer(doc_, b, side_, w->GetMoveClass()))
            continue;
        // total includes the base the troop stands in, others does not. From one of two bases the
        // troop moves to the other; from open ground with just one base in reach it gets no plan.
        ++total;
        if (!(t.col == base.col && t.row == base.row))
            others.push_back(b);
    }
    if (total < 2 || others.empty())
        return false;
    const int b = others[size_t(GetRandom(doc_, 0, int(others.size()) - 1))];
    SetThinkTask(t, 17, 0, 0, b + 1);
    return true;
}

void KVORThinkTroop_MoveContain::carryOut()
{
    TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    if (k.key < 1 || k.key > BaseCount(doc_))
        return;
    const auto& base = Base(doc_, k.key - 1);
    int mode = 0;
    if (RuleOption(doc_, kOption17Stowing)) {
        // Entering mode is considered only if the base is within this move's range: at range 8 a
        // cost of 8 qualifies, while 9 gives mode 0, a plain approach.
        const int64_t c = fullMap()->getRouteCost(base.col, base.row, -1);
        const int range =
            canUseLongMove(base.col, base.row) ? t.GetMoveRangeHalfFuel(doc_) : t.GetMoveRange(doc_);
        if (c >= 0 && c <= range)
            mode = ModeInto(doc_, side_, weapon(), base.col, base.row, 0);
    }
    moveToward(base.col, base.row, mode, 0, 0);
}

// ---- Code 29 ----

bool KVORThinkTroop_TransportArrivedLanding::tryInPlace()
{
    TroopRecord& t = troop();
    if (GetThinkTask(t).task != 32) {
        // True together with this flag makes carryOut return at once, so a troop without task 32
        // is left as it is.
        notLanding_ = 1;
        return true;
    }
    if (MayEnter(doc_, side_, weapon(), t.col, t.row) && t.HasFlagBit2() &&
        IslandHasWork(doc_, IslandOf(doc_, t.col, t.row))) {
        holdPosition();
        return true;
    }
    // The landing is over, as the hex, the load or the work is gone; clearing the task frees the
    // troop for a new plan.
    SetThinkTask(t, 0);
    return false;
}

void KVORThinkTroop_TransportArrivedLanding::carryOut()
{
    const TroopRecord& t = troop();
    // A task still at 32 means the transport was told to hold above and must not be sent to a
    // base.
    if (notLanding_ || !t.IsActive() || t.HasActed() || GetThinkTask(t).task == 32)
        return;
    KVORThinkTroop_MoveContain::carryOut();
}

// ---- Code 27 ----

bool KVORThinkTroop_TransportRide::tryInPlace()
{
    TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    if (k.task != 23)
        return false;
    // The key of task 23 is a troop index from 0, unlike the base numbers of task 17, so 0 is
    // valid here.
    const bool validKey = k.key >= 0 && k.key < TroopCount(doc_, side_) && k.key != troop_;
    if (validKey && t.IsCarried() && t.carrierIndex == k.key) {
        const TroopRecord& tr = Troop(doc_, side_, k.key);
        const ThinkTask tk = GetThinkTask(tr);
        // Only under these two tasks is the carrier's key read as a packed hex; under others it
        // can mean something else.
        if (tk.task == 22 || tk.task == 26) {
            const HexPos to = UnpackHex(tk.key);
            if (tr.col == to.col && tr.row == to.row)
                SetThinkTask(t, 0); // there: the ride is over
            else
                holdPosition();
        }
        riding_ = 1;
        return true;
    }
    if (validKey) {
        const TroopRecord& tr = Troop(doc_, side_, k.key);
        // d holds the hex where the transport stood when the ride was planned. If it has moved
        // since, the meeting is off and the task is cleared below.
        const HexPos was = UnpackHex(k.d);
        if (tr.IsActive() && tr.col == was.col && tr.row == was.row &&
            tr.CanLoadTroop(doc_, side_, troop_, side_, k.key, -1, -1, false))
            return true;
    }
    SetThinkTask(t, 0);
    return false;
}

// Finds a carrier for a troop that has nothing to do where it is. Troops on the capital's island
// may look for a ride even while there is work, but then only close by.
bool KVORThinkTroop_TransportRide::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w || t.IsCarried())
        return false;
    const int own = IslandOf(doc_, t.col, t.row);
    const HexPos capital = SideCapitalHex(doc_, side_);
    const bool work = IslandHasWork(doc_, own);
    if (own != IslandOf(doc_, capital.col, capital.row) && work)
        return false; // there is work here
    // With work at hand the troop goes no further than twice its range parameter for a ride;
    // without work it may spend all its fuel.
    const int64_t reach = work ? 2 * int64_t(w->GetArmsParam0(t.armamentSet)) : int64_t(t.fuel);
    const bool airborne = w->flags & 0x400;
    const TaskCensus tasks = census();
    std::vector<int> candidates;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        if (i == troop_)
            continue;
        const TroopRecord& c = Troop(doc_, side_, i);
        const WeaponInfo_t* cw = TroopWeapon(doc_, side_, i);
        const ThinkTask ck = GetThinkTask(c);
        if (!c.IsValid() || !cw || ck.task == 32)
            continue;
        // The comparison of the rider's own ranges under the two set indexes, as kept.
        const bool faster =
            airborne && !c.HasFlagBit2() && w->GetArmsParam0(c.armamentSet) > w->GetArmsParam0(t.armamentSet);
        // A carrier with a landing target, or one that passed the comparison above, needs no
        // matching compartment here; CanLoadTroop below still has the last word.
        if (ck.task != 22 && !faster && !HasCompartmentFor(*cw, w->carrierClass))
            continue;
        const int64_t cost = fullMap()->getRouteCost(c.col, c.row, -1);
        if (cost < 0 || cost > reach || !c.CanLoadTroop(doc_, side_, troop_, side_, i, -1, -1, false))
            continue;
        // Limits how many of a kind gather at one transport: infantry is turned away when two are
        // already counted, other unit types when there is one of the same type.
        if (w->unitType == kInfantry ? tasks.countTransporters(i, kInfantry) >= 2
                                     : tasks.countTransporters(i, w->unitType) > 0)
            continue;
        // Such a load must leave a compartment of kind 4 free, so two are needed: the room for
        // infantry that code 28 waits to fill.
        if (w->unitType != kInfantry && (w->carrierClass & 0x3c) &&
            c.CountFreeCompartments(doc_, 4, side_) <= 1)
            continue;
        candidates.push_back(i);
    }
    if (candidates.empty())
        return false; // no transport: no plan
    const int pick = candidates[size_t(GetRandom(doc_, 0, int(candidates.size()) - 1))];
    TroopRecord& tr = Troop(doc_, side_, pick);
    const WeaponInfo_t* tw = TroopWeapon(doc_, side_, pick);
    // The transport's present hex goes along in d, for tryInPlace to notice if it moves off.
    SetThinkTask(t, 23, 0, 0, pick, PackHex(tr.col, tr.row));
    // An airborne troop makes an air carrier with no load and no other riders into an airborne
    // transport; its target is left to codes 26 and 28.
    if (airborne && tw->GetLayer() <= 2 && !tr.HasFlagBit2() && tasks.countTransporters(pick, 48) == 0)
        SetThinkTask(tr, 26);
    return true;
}

void KVORThinkTroop_TransportRide::carryOut()
{
    if (riding_)
        return;
    const ThinkTask k = GetThinkTask(troop());
    if (k.task != 23 || k.key < 0 || k.key >= TroopCount(doc_, side_))
        return;
    const TroopRecord& tr = Troop(doc_, side_, k.key);
    // Mode 3 is used while the transport can still take the troop; otherwise the troop just moves
    // up to it.
    const int mode = tr.CanLoadTroop(doc_, side_, troop_, side_, k.key, -1, -1, false) ? 3 : 0;
    moveToward(tr.col, tr.row, mode, side_, k.key);
}

// ---- Codes 44-46 ----

bool KVORThinkTroop_IslandLoading::checkIsland(int island, int& found)
{
    // The reverse of the landing test: an island that still has work keeps its troops, and just
    // those without any are emptied.
    if (island <= 0 || !(IslandRecord(doc_, island).bytes[6] & access_) || IslandHasWork(doc_, island))
        return false;
    const TroopRecord& t = troop();
    found = -1;
    // Without a troop that can take bases the last one that fits wins. If 3 and 7 fit, 7 is taken;
    // if 5 also fits and has flag 0x80, the search stops at 5.
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& p = Troop(doc_, side_, i);
        const WeaponInfo_t* pw = TroopWeapon(doc_, side_, i);
        if (i == troop_ || !p.IsValid() || !pw || !p.IsStandingOnMap() ||
            IslandOf(doc_, p.col, p.row) != island)
            continue;
        // The room must do for all members of the troop, not just one.
        if (!t.HasCargoRoom(doc_, pw->carrierClass, p.CountMembers(), side_))
            continue;
        found = i;
        if (pw->flags & 0x80)
            break; // one that can take bases: at once
    }
    return found >= 0;
}

// Finds the hex where transport and passenger can meet, from the transport's own map and a second
// one built here for the passenger. On failure the stored task stays as it was.
bool KVORThinkTroop_IslandLoading::planPickup(int index)
{
    const TroopRecord& p = Troop(doc_, side_, index);
    KVOROptimizeProc map(doc_, side_, index);
    map.setSafeRoute(false);
    map.setMarkTroops(false);
    map.setAreaLimit(true);
    map.setAvoidMines(true);
    // The passenger may spend all its fuel on the way, and the meeting search below uses the same
    // limit.
    map.setMoveLimit(p.fuel);
    map.buildMaps();
    map.markStopHexes(false);
    NoteMapBuilt(map);
    KVORHexRangeRideTroopRiding meet(doc_, side_, troop_, side_, index, *fullMap(), map);
    meet.run(p.col, p.row, p.fuel);
    if (!meet.found())
        return false; // no meeting hex: no plan
    // Overwrites the island hex that searchPlan stored with the meeting hex, the one carryOut goes
    // to.
    SetThinkTask(troop(), 35, meet.bestCol(), meet.bestRow());
    return true;
}

bool KVORThinkTroop_IslandLoading::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    int found = -1;
    // The task does not name the passenger, so both it and the meeting hex are worked out afresh.
    // The order counts: checkIsland fills found before planPickup uses it.
    return k.task == 35 && checkIsland(IslandOf(doc_, k.a, k.b), found) && planPickup(found);
}

bool KVORThinkTroop_IslandLoading::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w || t.IsCarried())
        return false;
    KVORHexRangeTransportTarget hexes(doc_, side_, *w, *fullMap());
    // Half a tank at most, as in findSeaLandingTarget.
    hexes.run(t.col, t.row, std::min(int(t.fuel), HalfFuelCapacity(t, *w)));
    hexes.sortByValue();
    const HexPositionList& list = hexes.getPositionList();
    // Many hexes share an island; this list spares it a second scan of the side's troops.
    std::vector<int> tried;
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.At(i);
        const int island = IslandOf(doc_, e.col, e.row);
        if (island <= 0 || std::find(tried.begin(), tried.end(), island) != tried.end())
            continue;
        tried.push_back(island);
        int found = -1;
        if (!checkIsland(island, found))
            continue;
        SetThinkTask(t, 35, e.col, e.row);
        if (planPickup(found))
            return true;
        // The first island with a fitting passenger decides: if the two cannot meet, the
        // provisional task is removed and no further island is tried.
        SetThinkTask(t, 0);
        return false;
    }
    return false;
}

void KVORThinkTroop_IslandLoading::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    // Only the transport is moved here; it enters a base on the meeting hex where ModeInto allows
    // it, else it uses mode 0.
    moveToward(k.a, k.b, ModeInto(doc_, side_, weapon(), k.a, k.b, 0), 0, 0);
}

} // namespace ov::ai
