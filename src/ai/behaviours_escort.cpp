/*
 * Keeps own troops together in pairs, with the think task records as the shared state. A
 * transporter holds its passenger as the key of task 5, while the passenger's task 4 holds the
 * other half: the transporter's index in key, the base number plus one in e, and 1 in d once it
 * has been brought to its set-down hex. KVORThinkTroop_Occupy in behaviours_occupy.cpp reads that
 * half when the passenger acts. Escorts hold their charge as the key of task 14 or 15. In both
 * families tryInPlace tests a stored pairing, searchPlan makes a new one, and carryOut works from
 * the stored key.
 */
#include "ai/behaviours_escort.h"

#include "ai/behaviours_occupy.h"
#include "ai/behaviours_supply.h"
#include "ai/rank_maps_targets.h"
#include "ai/ride_plan.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

namespace {

// The same weapon flag bit as kAbilityOccupies in behaviours_occupy.cpp; if the two differed, a
// transporter could pair with a troop that MayOccupy refuses.
constexpr int kPassengerOccupies = 0x80;

bool IsOccupier(KVORDocument& doc, int side, int index)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, index);
    return w && (w->flags & kPassengerOccupies);
}

// The index is checked before the record is read, so a key from a stored task can be passed as it
// is, -1 included.
bool IsActiveOccupier(KVORDocument& doc, int side, int index)
{
    return index >= 0 && index < TroopCount(doc, side) && Troop(doc, side, index).IsActive() &&
           IsOccupier(doc, side, index);
}

// A base the side still has to take: unowned or held by a hostile side.
bool IsBaseToTake(KVORDocument& doc, int side, int basePlusOne)
{
    // Base numbers count from 1 here, so the 0 of a ride without a base fails this test.
    if (basePlusOne <= 0 || basePlusOne > BaseCount(doc))
        return false;
    const auto& b = Base(doc, basePlusOne - 1);
    return b.owner1 == 0 || doc.sides().isEnemySide(SideOfCode(side), b.owner1 - 1);
}

} // namespace

// ---- Codes 4 and 5 ----

bool KVORThinkTroop_SupportInf::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    return k.task == 5 && IsActiveOccupier(doc_, side_, k.key);
}

bool KVORThinkTroop_SupportInf::searchPlan()
{
    if (IsOccupier(doc_, side_, troop_))
        return false;
    TroopRecord& t = troop();
    if (t.HasFlagBit2()) {
        // The search counts from 1, so finding nothing gives -1 and is refused by the range test
        // below.
        const int carried = t.FindCargoOfUnitType(doc_, side_, 32) - 1;
        // Only an own troop aboard (a cargo entry may name another side's).
        if (carried < 0 || carried >= TroopCount(doc_, side_) ||
            !t.IsCarrying(doc_, side_, carried, true, side_) || !IsOccupier(doc_, side_, carried))
            return false;
        SetThinkTask(t, 5, 0, 0, carried);
        return true;
    }
    // Pairs with the nearest candidate that is not aboard here already and that no other
    // transporter has claimed; without the last test two transporters would go for the same
    // passenger.
    const int best = NearestOwnTroop(doc_, side_, troop_, *fullMap(), [&](int i) {
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, i);
        return w && w->unitType == 32 && IsActiveOccupier(doc_, side_, i) &&
               !t.IsCarrying(doc_, side_, i, false, side_) && FindAssignedTransport(doc_, side_, i) < 0;
    });
    if (best < 0)
        return false;
    SetThinkTask(t, 5, 0, 0, best);
    return true;
}

HexPos KVORThinkTroop_SupportInf::setDownHex(int passenger, int goalCol, int goalRow)
{
    const TroopRecord& p = Troop(doc_, side_, passenger);
    const WeaponInfo_t* w = weapon();
    KVORHexRangeRideTroopLandMap land(doc_, side_, passenger, goalCol, goalRow, p.fuel, w);
    // Ring 0 is the goal hex itself. It is left out when this transporter is in layer 3 or when
    // the stacking option is off.
    if ((w && w->GetLayer() == 3) || RuleOption(doc_, kOption28Stacking) == 0)
        land.setMinRing(1);
    land.run(goalCol, goalRow, p.fuel);
    const auto& list = land.getPositionList();
    for (int i = 0; i < list.Count(); ++i)
        if (fullMap()->isStopHex(list.At(i).col, list.At(i).row))
            return {list.At(i).col, list.At(i).row};
    return {-1, -1};
}

// Takes the first target base that passes all tests, in the order listTargetBases gives. Success
// also rewrites the passenger's task, so calling this is more than a query.
HexPos KVORThinkTroop_SupportInf::findLandingPoint(int passenger)
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return {-1, -1};
    HexPositionList targets;
    listTargetBases(targets);
    const int minRing = RuleOption(doc_, kOption28Stacking) == 0 ? 1 : 0;
    for (int i = 0; i < targets.Count(); ++i) {
        const HexPositionEntry& target = targets.At(i);
        const int b = int(target.key);
        const auto& base = Base(doc_, b);
        // A free base the transporter could enter itself is left to it.
        if (base.owner1 == 0 && base.IsOperational() && LandAdmits(doc_, b, w->GetMoveClass()))
            continue;
        const HexPos hex =
            FindGetoffHex(doc_, side_, troop_, passenger, *fullMap(), {target.col, target.row}, minRing);
        if (hex.col < 0)
            continue;
        // Enough fuel left after the trip to come back to a supply base.
        const int64_t c = fullMap()->getRouteCost(hex.col, hex.row, -1);
        // More than half a tank must remain after the trip. With a tank of 100 and 80 in it, a
        // trip of 30 leaves 50 and is refused, while one of 29 leaves 51 and passes.
        const int64_t left = int64_t(t.fuel) - c;
        if (c < 0 || 2 * left <= w->GetArmsFuel(t.armamentSet))
            continue;
        // A second map, from the landing hex with the remaining fuel, answers whether a supply
        // base is in reach from there. It comes last because it means building a whole map.
        MapSlot from = BuildFullMap(doc_, side_, troop_, int(left), hex);
        if (chooseSupplyBase(troop_, *from, false) < 0)
            continue;
        SetThinkTask(Troop(doc_, side_, passenger), 4, t.col, t.row, troop_, 0, b + 1);
        return hex;
    }
    return {-1, -1};
}

void KVORThinkTroop_SupportInf::carryOut()
{
    TroopRecord& t = troop();
    int passenger = GetThinkTask(t).key;
    if (!IsActiveOccupier(doc_, side_, passenger))
        return;
    HexPos goal{-1, -1};
    bool setDown = false;
    if (GetAssignedBase(Troop(doc_, side_, passenger)) == 0) {
        // Without an occupier aboard the goal is the passenger's own surroundings, so the
        // transporter goes to fetch it.
        HexPos area{Troop(doc_, side_, passenger).col, Troop(doc_, side_, passenger).row};
        if (t.HasFlagBit2()) {
            // The occupier aboard: the paired one, else the first carried one
            // that may occupy, which is paired now.
            int aboard = t.IsCarrying(doc_, side_, passenger, true, side_) ? passenger : -1;
            // Cargo entries count from 1 and may belong to another side, so both the index and the
            // side are checked before an entry is used as an own troop.
            for (int e = 0; e < ov::model::kMaxCarriedTroops && aboard < 0 && e < int(t.cargo.size()); ++e) {
                int cargoSide = side_;
                const int index = t.GetCargoEntry(e, cargoSide) - 1;
                if (index >= 0 && index < TroopCount(doc_, side_) && cargoSide == side_ &&
                    IsOccupier(doc_, side_, index)) {
                    aboard = index;
                    // The new ride starts with base 0, which makes the test below fail and sends
                    // the transporter to findLandingPoint for a base.
                    SetThinkTask(Troop(doc_, side_, index), 4, t.col, t.row, troop_, 0, 0);
                    SetThinkTask(t, 5, 0, 0, index);
                }
            }
            if (aboard >= 0) {
                passenger = aboard;
                const int base1 = GetThinkTask(Troop(doc_, side_, aboard)).e;
                // A base chosen earlier is kept while it is still to be taken, so the transporter
                // does not change its destination under way.
                if (IsBaseToTake(doc_, side_, base1))
                    area = {Base(doc_, base1 - 1).col, Base(doc_, base1 - 1).row};
                else
                    area = findLandingPoint(aboard);
                if (area.col < 0)
                    return;
                setDown = true;
            }
        }
        goal = setDownHex(passenger, area.col, area.row);
    } else {
        // With a base of its own the passenger's ride plan leads: to the
        // pickup hex, or with the passenger aboard to the get-off hex.
        const TroopRecord& p = Troop(doc_, side_, passenger);
        const int base = GetAssignedBase(p) - 1;
        if (base < BaseCount(doc_)) {
            // The ride plan weighs both troops' routes, so the passenger needs a map of its own,
            // from its own hex and with its own fuel.
            MapSlot own = BuildFullMap(doc_, side_, passenger, p.fuel, {p.col, p.row});
            const RidePlan plan = MakeRidePlan(doc_, side_, passenger, troop_, base, *own, *fullMap());
            goal = plan.pickupHex().col >= 0 ? plan.pickupHex() : plan.getoffHex();
        }
    }
    // No hex to go to: the transporter waits (its task's own values name no hex).
    if (goal.col < 0 || (goal.col == t.col && goal.row == t.row))
        return;
    moveToward(goal.col, goal.row, 0, 0, 0);
    // The move may end short of the goal, so the position is compared again. Setting d to 1 tells
    // KVORThinkTroop_Occupy::carryOut to leave the transporter and walk to the base, even if that
    // takes more than this turn.
    if (setDown && t.col == goal.col && t.row == goal.row) {
        TroopRecord& p = Troop(doc_, side_, passenger);
        // Read again at this point because findLandingPoint may have written a new base into the
        // passenger's task.
        ThinkTask k = GetThinkTask(p);
        SetThinkTask(p, k.task, k.a, k.b, k.key, 1, k.e);
    }
}

// ---- Codes 15 and 16 ----

bool KVORThinkTroop_GuradShip::isEscortTarget(int index)
{
    // The range test must come first, since tryInPlace passes a key straight from the stored task.
    return index >= 0 && index < TroopCount(doc_, side_) && Troop(doc_, side_, index).IsActive() &&
           isCarrierKind(index);
}

bool KVORThinkTroop_GuradAir::isEscortTarget(int index)
{
    if (index < 0 || index >= TroopCount(doc_, side_))
        return false;
    const TroopRecord& o = Troop(doc_, side_, index);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, index);
    const WeaponInfo_t* own = weapon();
    if (!w || !own || !o.IsActive() || !o.HasFlagBit2() || w->GetLayer() > 2)
        return false;
    // Unit types that get no air escort even with troops aboard.
    static constexpr int kNotEscorted[] = {0, 1, 2, 7, 9, 12, 14};
    if (std::find(std::begin(kNotEscorted), std::end(kNotEscorted), int(w->unitType)) !=
        std::end(kNotEscorted))
        return false;
    // A helicopter keeps up with helicopters only.
    return own->GetMoveClass() != 2 || w->GetMoveClass() == 2;
}

// Counts escorts of the same unit type and the same task. A charge with an escort of one type is
// closed to a second of that type but still open to one of another.
bool KVORThinkTroop_GuradShip::isEscorted(int index)
{
    const WeaponInfo_t* own = weapon();
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& o = Troop(doc_, side_, i);
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, i);
        const ThinkTask k = GetThinkTask(o);
        if (i != troop_ && o.IsActive() && w && own && k.task == escortTask() && k.key == index &&
            w->unitType == own->unitType)
            return true;
    }
    return false;
}

bool KVORThinkTroop_GuradShip::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    return k.task == escortTask() && k.key != troop_ && isEscortTarget(k.key);
}

bool KVORThinkTroop_GuradShip::searchPlan()
{
    // The isEscorted test applies to new pairings; tryInPlace keeps an existing one without asking
    // it.
    const int best = NearestOwnTroop(doc_, side_, troop_, *fullMap(),
                                     [&](int i) { return isEscortTarget(i) && !isEscorted(i); });
    if (best < 0)
        return false;
    SetThinkTask(troop(), escortTask(), 0, 0, best);
    return true;
}

// Fighting comes before following: an escort that finds a target attacks and does not move with
// its charge this time.
void KVORThinkTroop_GuradShip::carryOut()
{
    AttackChoice choice;
    if (searchAttackTarget(choice)) {
        attackTarget(choice);
        return;
    }
    const int charge = GetThinkTask(troop()).key;
    if (charge < 0 || charge >= TroopCount(doc_, side_) || !Troop(doc_, side_, charge).IsActive())
        return;
    const TroopRecord& c = Troop(doc_, side_, charge);
    if (!c.HasActed()) {
        // The escort waits for its charge and moves along with it.
        finished_ = 1;
        return;
    }
    // Looks for a place within range 3 of the charge, judged by this escort's own map. If there is
    // none, the escort heads for the charge's hex itself.
    KVORHexRangeOptimizeMoveCost near(doc_, *fullMap(), 1);
    near.run(c.col, c.row, 3);
    if (near.bestCol >= 0)
        moveToward(near.bestCol, near.bestRow, 0, 0, 0);
    else
        moveToward(c.col, c.row, 0, 0, 0);
}

} // namespace ov::ai
