/*
 * Plans how troops renew fuel, ammunition, members and strength, and how providers keep close to
 * the troops they serve. In each behaviour searchPlan writes a think task, tryInPlace tells
 * whether it still holds, and carryOut turns it into a move with a mode and two arguments. Route
 * costs from the full map are compared with fuel to judge whether a trip is due, and with the move
 * range to judge what is reached now. The task's key changes meaning: a base index in task 8, a
 * side code in 30 (the troop is in d), a base index + 1 in 18 and a troop index in 16.
 */
#include "ai/behaviours_supply.h"

#include "ai/loadout_plan.h"
#include "ai/rank_maps_targets.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/commands/command_rules.h"
#include "rules/search/deploy_search.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

namespace {

// The own troop directly carrying this one; -1 none.
int CarrierIndex(KVORDocument& doc, int side, int troop)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const int c = t.carrierIndex;
    // The stored index counts only when it is in range, is not the troop itself, and the troop it
    // names confirms that it carries this one.
    if (!t.IsCarried() || c < 0 || c >= TroopCount(doc, side) || c == troop ||
        !Troop(doc, side, c).IsCarrying(doc, side, troop, true, side))
        return -1;
    return c;
}

bool HoldsSupplies(KVORDocument& doc, int side, int troop)
{
    return Troop(doc, side, troop).SumAmmoOfKind6(doc) > 0;
}

bool CanLoad(KVORDocument& doc, int side, int troop, int carrierSide, int carrier)
{
    // Loading is judged at the carrier's own hex, not at the place where the troop stands now.
    const TroopRecord& c = Troop(doc, carrierSide, carrier);
    return c.CanLoadTroop(doc, side, troop, carrierSide, carrier, c.col, c.row, false);
}

// The base is given as index + 1, or -1 when the supplier is a troop. Callers read a negative
// result as no set to change to.
int LoadoutSet(KVORDocument& doc, int side, int troop, int base)
{
    KVORLoadoutPlan plan(doc, side, troop, base);
    return plan.chooseSet();
}

} // namespace

bool LandAdmits(KVORDocument& doc, int base, int moveClass)
{
    // One set bit for the move class in any of the four layer masks is enough: a mask of 0x28
    // admits classes 3 and 5. A land whose four masks are all zero admits class 3 alone.
    const auto& land = Land(doc, Base(doc, base).land);
    bool any = false;
    for (int m = 0; m < 4; ++m) {
        any = any || land.layerMask[m] != 0;
        if (moveClass >= 0 && moveClass < 16 && ((land.layerMask[m] >> moveClass) & 1))
            return true;
    }
    return !any && moveClass == 3;
}

int NearestOwnTroop(KVORDocument& doc, int side, int troop, const KVOROptimizeProc& map,
                    const std::function<bool(int)>& accepts, int64_t costLimit)
{
    int best = -1;
    int64_t bestCost = 0;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        if (i == troop)
            continue;
        const TroopRecord& o = Troop(doc, side, i);
        const int64_t c = map.getRouteCost(o.col, o.row, -1);
        // The limit itself is still allowed, and on equal cost the lower index stays. The caller's
        // test comes last, so it is asked only about troops that would become the new best.
        if (c < 0 || c > costLimit || (best >= 0 && c >= bestCost) || !accepts(i))
            continue;
        best = i, bestCost = c;
    }
    return best;
}

bool IsSupplyTripDue(int64_t cost, int moveRange, int supplierRange, int fuel)
{
    // The trip is due while there is still fuel for the route, two and a half moves and half a
    // move of the supplier, all in whole numbers. With cost 10, move range 5 and supplier range 6
    // the sum is 10 + 12 + 3 = 25: due at fuel 25, not yet at 26.
    return cost + moveRange * 5 / 2 + supplierRange / 2 >= fuel;
}

int CountProviders(KVORDocument& doc, int side, int troop)
{
    int n = 0;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& o = Troop(doc, side, i);
        // The asking troop is counted too when it already has this target, which matters to the
        // limits in tryInPlace and searchPlan below.
        if (o.IsActive() && GetThinkTask(o).task == 16 && GetThinkTask(o).key == troop)
            ++n;
    }
    return n;
}

namespace {

void ReleaseTasks(KVORDocument& doc, int side, int troop, int taskA, int taskB)
{
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        TroopRecord& o = Troop(doc, side, i);
        const ThinkTask k = GetThinkTask(o);
        // For these tasks the key is the index of the troop being followed. Inactive troops keep
        // their task.
        if (o.IsActive() && (k.task == taskA || k.task == taskB) && k.key == troop)
            SetThinkTask(o, 0);
    }
}

} // namespace

void ReleaseTroopsWithTask1415(KVORDocument& doc, int side, int troop)
{
    ReleaseTasks(doc, side, troop, 14, 15);
}

void ReleaseTroopsWithTask56(KVORDocument& doc, int side, int troop)
{
    ReleaseTasks(doc, side, troop, 5, 6);
}

// ---- Code 7 ----

bool KVORThinkTroop_Supply::needsAmmo()
{
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    bool need = false;
    if (w->GetLayer() != 4) {
        // Outside layer 4 only the slot belonging to the current set matters, and it must be quite
        // empty to count.
        const int slot = w->ChooseSlotForSet(doc_, t.armamentSet);
        need = slot >= 0 && t.GetSlotAmmo(slot) == 0;
    } else {
        // In layer 4 all fitted slots are weighed together. Slots of 10 and 5 give a threshold of
        // (60 + 9) / 10 = 6: with 10 and 0 left there is no need, with 0 and 5 left there is.
        int slots = 0, empty = 0, current = 0, full = 0;
        for (int s = 0; s < ov::model::kWeaponSlots; ++s) {
            const int f = t.GetAmmo(doc_, s);
            if (f <= 0)
                continue;
            ++slots;
            empty += t.GetSlotAmmo(s) == 0;
            current += t.GetSlotAmmo(s);
            full += f;
        }
        // One empty slot is tolerated while 40 % (rounded up) of the load is left.
        need = slots > 0 && (empty > 1 || current < (4 * full + 9) / 10);
    }
    // A troop with ammunition left still asks for a trip when the loadout plan does not prefer its
    // current set.
    if (!need && w->HasSeveralLoadoutSets()) {
        KVORLoadoutPlan plan(doc_, side_, troop_, -1);
        need = !plan.isCurrentSetPreferred();
    }
    return need;
}

bool KVORThinkTroop_Supply::tryInPlace()
{
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const ThinkTask k = GetThinkTask(t);
    if (!w)
        return false;
    if (k.task == 8) {
        // Only fuel decides here, not ammunition: with 60 as the set's fuel the trip goes on at 29
        // and is dropped at 30. The way must also stay clear of interception and the base able to
        // supply.
        return k.key >= 0 && k.key < BaseCount(doc_) && 2 * int(t.fuel) < w->GetArmsFuel(t.armamentSet) &&
               !isMoveIntercepted(doc_, side_, troop_, k.a, k.b) &&
               doc_.baseCanSupplyLayer(k.key, SideOfCode(side_), w->GetMoveClass());
    }
    if (k.task == 30) {
        if (k.key < 0 || k.key > 7 || k.d < 0 || k.d >= TroopCount(doc_, k.key))
            return false;
        const TroopRecord& s = Troop(doc_, k.key, k.d);
        if (!s.IsActive() || !HoldsSupplies(doc_, k.key, k.d))
            return false;
        // An e of 2 means the troop is to go aboard the supplier, so there must be room for it;
        // otherwise the supplier must be able to service it from outside.
        return k.e == 2 ? CanLoad(doc_, side_, troop_, k.key, k.d)
                        : s.CanServiceTroop(doc_, side_, troop_, -1, -1);
    }
    return false;
}

bool KVORThinkTroop_Supply::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    const ThinkTask k = GetThinkTask(t);
    // Carried by a troop that holds supplies: it is served aboard.
    if (const int c = CarrierIndex(doc_, side_, troop_); c >= 0 && HoldsSupplies(doc_, side_, c))
        return false;
    // A transporter about to set its occupier down at a free base stays on course.
    if (t.HasFlagBit2() && k.task == 5 && k.key >= 0 && k.key < TroopCount(doc_, side_)) {
        // The key names the passenger, whose task 4 holds the base to occupy as index + 1 in e.
        const ThinkTask p = GetThinkTask(Troop(doc_, side_, k.key));
        if (p.task == 4 && p.e > 0 && p.e <= BaseCount(doc_)) {
            const auto& base = Base(doc_, p.e - 1);
            if (base.owner1 == 0 && base.IsOperational() && LandAdmits(doc_, p.e - 1, w->GetMoveClass()))
                return false;
        }
    }
    const bool ammo = needsAmmo();
    const int range = t.GetMoveRange(doc_), fuel = t.fuel;
    // The home carrier, when it can take the troop back, settles the question.
    if (const int home = t.GetOriginCarrier();
        home >= 0 && home < TroopCount(doc_, side_) && home != troop_) {
        const TroopRecord& c = Troop(doc_, side_, home);
        const int64_t cost = fullMap()->getRouteCost(c.col, c.row, -1);
        if (c.IsActive() && HoldsSupplies(doc_, side_, home) && cost >= 0 &&
            CanLoad(doc_, side_, troop_, side_, home)) {
            // Returning here ends the whole search: while the home carrier can take the troop back
            // and the trip is not due, no other supplier is considered.
            if (!ammo && !IsSupplyTripDue(cost, range, c.GetMoveRange(doc_), fuel))
                return false;
            SetThinkTask(t, 30, c.col, c.row, side_, home, 2);
            return true;
        }
    }
    // States 2 and 3 look only to supplying troops and never to bases: 2 wants one that can load
    // this troop, 3 one that can service it.
    const int status = ThinkState().supplyAccess;
    if (status == 2 || status == 3) {
        // The cost limit is the fuel in hand, so a supplier beyond it is not chosen.
        const int best = NearestOwnTroop(
            doc_, side_, troop_, *fullMap(),
            [&](int i) {
                const TroopRecord& o = Troop(doc_, side_, i);
                if (!o.IsActive() || !HoldsSupplies(doc_, side_, i))
                    return false;
                return status == 2 ? CanLoad(doc_, side_, troop_, side_, i)
                                   : o.CanServiceTroop(doc_, side_, troop_, -1, -1);
            },
            fuel);
        if (best < 0)
            return false;
        const TroopRecord& o = Troop(doc_, side_, best);
        const int64_t bestCost = fullMap()->getRouteCost(o.col, o.row, -1);
        // In state 2 a lack of ammunition is reason enough to go; in state 3 the trip must be due
        // by fuel as well.
        if (!(ammo && status == 2) && !IsSupplyTripDue(bestCost, range, o.GetMoveRange(doc_), fuel))
            return false;
        // The state goes into e, where tryInPlace and carryOut read whether to board.
        SetThinkTask(t, 30, o.col, o.row, side_, best, status);
        return true;
    }
    // With fuel to spare (a third of the set's load or more) and no need of
    // ammunition, no plan is made while the trip to the nearest base is not
    // due: a base the first pass of chooseSupplyBase would take, whose cost
    // lies below the due trip, settles that, and a search of the safe table
    // that stops at such a base finds it without the whole full map.
    if (!ammo && !hasFullMap() && 3 * fuel >= w->GetArmsFuel(t.armamentSet) &&
        supplyBaseWithin(int64_t(fuel) - range * 5 / 2 - 1))
        return false;
    const int b = chooseSupplyBase(troop_, *fullMap(), ammo);
    if (b < 0)
        return false;
    const auto& base = Base(doc_, b);
    const int64_t cost = fullMap()->getRouteCost(base.col, base.row, -1);
    // A base does not move, so its range is given as 0. A base within one move is also taken early
    // when fuel is below a third. With range 6, cost 3 and fuel 19 of 60 the trip is not due (3 +
    // 15 = 18), but 57 < 60 makes the plan.
    if (!ammo && !IsSupplyTripDue(cost, range, 0, fuel) &&
        !(cost <= range && 3 * fuel < w->GetArmsFuel(t.armamentSet)))
        return false;
    SetThinkTask(t, 8, base.col, base.row, b);
    return true;
}

// The limit handed in is the highest cost at which a trip is not yet due. With fuel 40 and range 6
// it is 40 - 15 - 1 = 24, and 24 + 15 = 39 is still below 40.
bool KVORThinkTroop_Supply::supplyBaseWithin(int64_t limit)
{
    const WeaponInfo_t* w = weapon();
    if (!w || limit < 0)
        return false;
    // The bases chooseSupplyBase's first pass takes for a troop that needs
    // no ammunition: on the map, not intercepted, able to supply its class.
    const int side = SideOfCode(side_), moveClass = w->GetMoveClass();
    const size_t width = size_t(MapWidth(doc_));
    // The table is kept from call to call and has to be all zero on entry. The hexes set are
    // therefore noted in marked and cleared at the end, which spares wiping the whole map. A
    // return between marking and clearing would leave false bases for the next call.
    thread_local std::vector<uint8_t> takes;
    takes.resize(width * size_t(MapHeight(doc_)));
    std::vector<size_t> marked;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if (!IsInsideMap(doc_, base.col, base.row) || isMoveIntercepted(doc_, side_, troop_, base.col, base.row) ||
            !doc_.baseCanSupplyLayer(b, side, moveClass))
            continue;
        const size_t hex = size_t(base.col) + size_t(base.row) * width;
        takes[hex] = 1;
        marked.push_back(hex);
    }
    const bool found =
        !marked.empty() && FullMapReachesSafely(doc_, side_, troop_, limit, [](size_t hex) { return takes[hex] != 0; });
    for (const size_t hex : marked)
        takes[hex] = 0;
    return found;
}

void KVORThinkTroop_Supply::carryOut()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return;
    // A faster alternate form is taken first (it carries the troop farther).
    if (w->upgradeTarget != 0 && doc_.tables().isWeaponKnown(w->upgradeTarget - 1) &&
        WeaponInfo(doc_, w->upgradeTarget - 1).GetArmsParam0(t.armamentSet) >
            w->GetArmsParam0(t.armamentSet)) {
        // The goal is the troop's own hex, so this call only changes the form. The task stays as
        // it was, and the supply trip is not begun here.
        moveToward(t.col, t.row, 7, 0, 0);
        return;
    }
    const ThinkTask k = GetThinkTask(t);
    const bool ammo = needsAmmo();
    const int range = t.GetMoveRange(doc_);
    // The supplier may have moved since the plan was made, so its hex is read from its record now.
    // A key or d that names no troop gives -1, -1.
    auto supplierHex = [&]() -> HexPos {
        if (k.key < 0 || k.key > 7 || k.d < 0 || k.d >= TroopCount(doc_, k.key))
            return {-1, -1};
        const TroopRecord& s = Troop(doc_, k.key, k.d);
        return {s.col, s.row};
    };
    // A supply place within this move is looked for when ammunition is not the reason for the
    // trip. In task 30 this is overruled: a supplier whose route cost is within the fuel is kept,
    // and only one out of reach starts the search.
    bool search = !ammo;
    if (k.task == 30) {
        const HexPos s = supplierHex();
        const int64_t c = s.col >= 0 ? fullMap()->getRouteCost(s.col, s.row, -1) : -1;
        search = !(c >= 0 && c <= t.fuel);
    }
    int col = -1, row = -1, mode = 0;
    int64_t xa = 0, xb = 0;
    int kind = -1, supplier = 0;
    if (search) {
        KVORHexRangefromSupplyMap near(doc_, side_, troop_, *fullMap(), range, w->GetMoveClass());
        near.setProduceMode(ammo);
        near.setNeighbourMode(!t.NeedsRefill(doc_));
        near.run(t.col, t.row, range);
        near.getResult(col, row, kind, supplier);
    }
    const bool option17 = RuleOption(doc_, kOption17Stowing) != 0;
    // A column still below 0 means nothing was searched for or found, so the planned supplier or
    // base is the goal.
    if (col < 0) {
        if (k.task == 30) {
            const HexPos s = supplierHex();
            if (s.col < 0)
                return;
            col = s.col, row = s.row;
            const int64_t c = fullMap()->getRouteCost(col, row, -1);
            const int reach = canUseLongMove(col, row) ? t.GetMoveRangeHalfFuel(doc_) : range;
            // Mode 3 boards the supplier and takes its side and index. It needs a task made for
            // boarding, a hex the troop can stop on and a cost within this move; otherwise mode 0
            // only brings it nearer.
            if (k.e == 2 && fullMap()->isStopHex(col, row) && c >= 0 && c <= reach)
                mode = 3, xa = k.key, xb = k.d;
        } else if (k.task == 8) {
            if (k.key < 0 || k.key >= BaseCount(doc_))
                return;
            col = Base(doc_, k.key).col, row = Base(doc_, k.key).row;
            const int64_t c = fullMap()->getRouteCost(col, row, -1);
            // A base beyond this move is approached in mode 16, and neither stowing nor a new
            // loadout set is settled until it is in range.
            if (c < 0 || c > range) {
                mode = 16;
            } else {
                mode = option17 ? 4 : 0;
                // A set to change to takes precedence over stowing, as mode 6 replaces the mode
                // chosen just above.
                if (const int set = LoadoutSet(doc_, side_, troop_, k.key + 1); set >= 0)
                    mode = 6, xa = set, xb = 8;
            }
        } else {
            return;
        }
    } else if (kind == KVORHexRangefromSupplyMap::BASE) {
        const int64_t c = fullMap()->getRouteCost(col, row, -1);
        mode = option17 && c >= 0 && c <= range ? 4 : 0;
        if (const int set = LoadoutSet(doc_, side_, troop_, HexBaseNo(doc_, col, row)); set >= 0)
            mode = 6, xa = set, xb = 8;
    } else if (kind == KVORHexRangefromSupplyMap::SUPPLIER_ON_HEX) {
        // The side is in the low 16 bits and the troop index in the high ones: 0x00050001 is troop
        // 5 of side 1.
        const int sSide = supplier & 0xFFFF, sIndex = (supplier >> 16) & 0xFFFF;
        const int set = LoadoutSet(doc_, side_, troop_, -1);
        // Without a set to change to, mode 3 takes side and index separately. In mode 6 the set
        // fills the first argument, so the supplier has to be packed into the second.
        mode = set < 0 ? 3 : 6;
        xa = set < 0 ? sSide : set;
        xb = set < 0 ? sIndex : PackTroop(sSide, sIndex);
    }
    // A carrier in high air leaves its escorts behind.
    if (w->GetLayer() < 2 && t.HasFlagBit2())
        ReleaseTroopsWithTask1415(doc_, side_, troop_);
    moveToward(col, row, mode, xa, xb);
}

// ---- Code 21 ----

bool KVORThinkTroop_Fill::needsFill(bool strict)
{
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    // A weapon without members has nothing to restore (and nothing to divide by).
    if (!w || w->GetMemberCount() <= 0)
        return false;
    // The strict test keeps a trip going while anything is missing; the loose one starts it only
    // below half. For a weapon of 10 members a plan begins at 4 or fewer and holds up to 9, so a
    // half-filled troop does not turn back.
    const int divisor = strict ? 1 : 2;
    const int weaponMembers = w->GetMemberCount(), members = t.CountMembers();
    const auto& s = doc_.sides().getSide(SideOfCode(side_));
    // The side must have more money than filling all the missing members costs; equal funds are
    // not enough.
    if (RuleOption(doc_, kOption35Replenishment) && members < t.MemberSlotCount() &&
        members < weaponMembers / divisor &&
        w->CalcCost(doc_, s.costPercent, weaponMembers - members, weaponMembers) < s.funds)
        return true;
    if (RuleOption(doc_, kOption36Repair)) {
        // The strength is used on a scale of 10, as the cost of the missing part shows. The
        // threshold shrinks with the member slots: for 4 slots and a weapon of 8 members it is 10
        // * 4 / 8 = 5 in the strict test and 5 * 4 / 8 = 2 in the loose one.
        const int tenths = t.GetStrengthPercent(doc_);
        if (tenths < (10 / divisor) * t.MemberSlotCount() / weaponMembers &&
            w->CalcCost(doc_, s.costPercent, 10 - tenths, 10) < s.funds)
            return true;
    }
    return false;
}

bool KVORThinkTroop_Fill::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    const WeaponInfo_t* w = weapon();
    return w && k.task == 18 && k.key > 0 && k.key <= BaseCount(doc_) && needsFill(true) &&
           doc_.baseCanSupplyLayer(k.key - 1, SideOfCode(side_), w->GetMoveClass());
}

bool KVORThinkTroop_Fill::searchPlan()
{
    if (!needsFill(false))
        return false;
    TroopRecord& t = troop();
    // The fuel serves as the limit, so a base several moves away can be chosen.
    KVORHexRangeReplaceMap bases(doc_, side_, troop_, t.fuel, fullMap());
    bases.setBestOnly(true);
    bases.run(t.col, t.row, t.fuel);
    if (bases.getPositionList().IsEmpty())
        return false;
    const HexPositionEntry& e = bases.getPositionList().At(0);
    // The search gives the base index, while task 18 stores index + 1, so that 0 can mean no base.
    SetThinkTask(t, 18, e.col, e.row, int(e.key) + 1);
    return true;
}

void KVORThinkTroop_Fill::carryOut()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const ThinkTask k = GetThinkTask(t);
    if (!w || k.key <= 0 || k.key > BaseCount(doc_))
        return;
    // Any base here that can supply the weapon will do, not just the planned one, and the troop
    // waits on it.
    if (const int here = HexBaseNo(doc_, t.col, t.row);
        here > 0 && here <= BaseCount(doc_) && doc_.baseCanSupplyWeapon(here - 1, SideOfCode(side_), *w)) {
        holdPosition();
        return;
    }
    // Troops with task 5 or 6 for this one are set free, since it now goes off to be filled.
    if (w->unitType == 32)
        ReleaseTroopsWithTask56(doc_, side_, troop_);
    const auto& base = Base(doc_, k.key - 1);
    const bool option17 = RuleOption(doc_, kOption17Stowing) != 0;
    auto reachOf = [&](int col, int row) {
        return canUseLongMove(col, row) ? t.GetMoveRangeHalfFuel(doc_) : t.GetMoveRange(doc_);
    };
    auto inReach = [&](int col, int row) {
        const int64_t c = fullMap()->getRouteCost(col, row, -1);
        return c >= 0 && c <= reachOf(col, row);
    };
    int col = base.col, row = base.row, mode = 0;
    int64_t xa = 0, xb = 0;
    // While the planned base is out of reach, a base within this move is preferred. If none is
    // found, the troop heads for the planned one in mode 0.
    if (!inReach(base.col, base.row)) {
        KVORHexRangeReplaceMap near(doc_, side_, troop_, t.GetMoveRange(doc_), fullMap());
        near.setBestOnly(true);
        near.setEnterCheck();
        near.run(t.col, t.row, t.GetMoveRange(doc_));
        if (!near.getPositionList().IsEmpty()) {
            const HexPositionEntry& e = near.getPositionList().At(0);
            col = e.col, row = e.row;
            if (inReach(col, row)) {
                mode = option17 ? 4 : 0;
                if (const int set = LoadoutSet(doc_, side_, troop_, int(e.key) + 1); set >= 0)
                    mode = 6, xa = set, xb = 8;
            }
        }
    } else {
        mode = option17 ? 4 : 0;
        const int set = LoadoutSet(doc_, side_, troop_, k.key);
        // Under option 17 the base must also admit the move class before a set is changed; if it
        // does not, mode 4 stays.
        if (set >= 0 &&
            (!option17 || BaseCanEnterLayer(doc_, k.key - 1, SideOfCode(side_), w->GetMoveClass())))
            mode = 6, xa = set, xb = 8;
    }
    moveToward(col, row, mode, xa, xb);
}

// ---- Codes 17-19 ----

bool KVORThinkTroop_BeProvideAir::isTargetKind(int unitType)
{
    return unitType == 0 || unitType == 1 || unitType == 2 || unitType == 4 || unitType == 8;
}

bool KVORThinkTroop_BeProvide::accepts(int index)
{
    if (index < 0 || index >= TroopCount(doc_, side_) || index == troop_)
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    return w && Troop(doc_, side_, index).IsActive() && isTargetKind(w->unitType);
}

bool KVORThinkTroop_BeProvide::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    // The count includes this troop, hence <= here and < in searchPlan, which looks for a free
    // place. With a limit of 2, this troop and one other may both stay, and a third makes the test
    // fail.
    return k.task == 16 && accepts(k.key) && CountProviders(doc_, side_, k.key) <= getProvideKind();
}

bool KVORThinkTroop_BeProvide::searchPlan()
{
    if (!isReady())
        return false;
    const int best = NearestOwnTroop(doc_, side_, troop_, *fullMap(), [&](int i) {
        return accepts(i) && CountProviders(doc_, side_, i) < getProvideKind();
    });
    if (best < 0)
        return false;
    // No hex is stored, because the target moves; carryOut reads its position afresh.
    SetThinkTask(troop(), 16, 0, 0, best);
    return true;
}

void KVORThinkTroop_BeProvide::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    const WeaponInfo_t* w = weapon();
    if (!w || k.key < 0 || k.key >= TroopCount(doc_, side_) || !Troop(doc_, side_, k.key).IsActive())
        return;
    const TroopRecord& o = Troop(doc_, side_, k.key);
    KVORHexRangeOptimizeMoveCost near(doc_, *fullMap(), 0);
    // The provider goes to the cheapest hex found near the target, within 2 hexes in layer 3 and
    // within 4 otherwise. If there is none, it heads for the target's own hex.
    near.run(o.col, o.row, w->GetLayer() == 3 ? 2 : 4);
    if (near.bestCol >= 0)
        moveToward(near.bestCol, near.bestRow, 1, 0, 0);
    else
        moveToward(o.col, o.row, 1, 0, 0);
}

} // namespace ov::ai
