/*
 * Plans the sea advance, the sea invasion and the transit of a troop with two weapon forms. Each
 * behaviour keeps its plan in the troop's think task: searchPlan writes it, tryInPlace decides
 * whether it still holds, and carryOut acts on it. The two sea behaviours share AttackOrMove,
 * which prefers a fight to the voyage. The transit uses field d of its task as a clock, with 0
 * while it travels and otherwise the turn from which its wait is counted. It also passes decisions
 * to carryOut through changeBack_, next_ and attack_, so carryOut must run on the same object.
 */
#include "ai/behaviours_naval.h"

#include "ai/behaviours_scout.h"
#include "ai/move_ranges.h"
#include "ai/think_state.h"
#include "ai/transport_searches.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <vector>

namespace ov::ai {

using namespace ov::rules;

namespace {

// A ship on its way fights what it finds, else sails on towards the hex.
void AttackOrMove(KVORThinkTroopPattern& p, HexPos to)
{
    AttackChoice c;
    if (p.searchAttackTarget(c)) {
        p.attackTarget(c);
        return;
    }
    p.moveToward(to.col, to.row, 1, 0, 0);
}

// A weapon's movement range under its own default armament set.
int DefaultRange(const WeaponInfo_t& w)
{
    // Uses the default set, not the one in use, so comparing the two forms of a troop gives the
    // same answer whatever it has loaded.
    return w.GetArmsParam0(w.defaultSet);
}

} // namespace

bool KVORThinkTroop_InroadSea::tryInPlace()
{
    const TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    // The goal's column is in key and its row in d. Arrival makes the plan fail, so that a new
    // coast can be searched.
    return k.task == 13 && !(t.col == k.key && t.row == k.d);
}

bool KVORThinkTroop_InroadSea::searchPlan()
{
    TroopRecord& t = troop();
    std::vector<int> sides;
    listWarSides(sides);
    const int own = SideOfCode(side_);
    // The sides are tried in list order, and the first one that yields a goal ends the search.
    for (int enemy : sides) {
        // Ports held by the enemy or by us, and beaches our ships reach.
        std::vector<HexPos> coast;
        for (int row = 0; row < MapHeight(doc_); ++row)
            for (int col = 0; col < MapWidth(doc_); ++col) {
                const int kind = Land(doc_, HexLandId(doc_, col, row)).kind;
                const int b = HexBaseNo(doc_, col, row);
                if (kind == 17 && b > 0) {
                    // An unowned port gives -1 here, which matches neither side, so it is not a
                    // candidate.
                    const int owner = Base(doc_, b - 1).owner1 - 1;
                    if (owner == enemy || owner == own)
                        coast.push_back({col, row});
                } else if (kind == 5 && b == 0 && getCapitalRouteCost(doc_, own, 9, col, row) >= 0) {
                    coast.push_back({col, row});
                }
            }
        HexPos goal{-1, -1};
        if (!coast.empty()) {
            // The upper bound is inclusive: five candidates give an index from 0 to 4. The empty
            // list is excluded above, as it would give a bound of -1.
            const HexPos c = coast[size_t(GetRandom(doc_, 0, int(coast.size()) - 1))];
            goal = pickStagingHex(*fullMap(), c.col, c.row, enemy);
        }
        if (goal.col < 0) {
            // No coast to make for: towards the enemy capital by sea.
            KVORHexRangeMinEnemyCaptial_MoveArea near(doc_, enemy, 1, *fullMap());
            // The hex found within range 10 is a direction, not yet the goal; a random hex within
            // 3 of it is taken, which spreads the ships out.
            near.run(t.col, t.row, 10);
            if (near.result().col >= 0) {
                KVORHexRangeRandomMoveArea2 around(doc_, *fullMap());
                around.run(near.result().col, near.result().row, 3);
                goal = around.result();
            }
        }
        if (goal.col >= 0) {
            SetThinkTask(t, 13, goal.col, goal.row, goal.col, goal.row);
            return true;
        }
    }
    return false;
}

void KVORThinkTroop_InroadSea::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    AttackOrMove(*this, {k.key, k.d});
}

// ---- Code 41 ----

bool KVORThinkTroop_NewInroadSea::isInvasionTarget(int base)
{
    const auto& b = Base(doc_, base);
    if (b.owner1 == 0)
        return false;
    const int own = SideOfCode(side_), owner = b.owner1 - 1;
    if (doc_.sides().isEnemySide(own, owner))
        return true;
    // A treaty partner's base is a target when the hex under it belongs to someone with whom there
    // is no treaty, since base and hex can have different owners.
    if (doc_.sides().hasTreaty(own, owner))
        return !doc_.hasTreatyWithHexOwner(own, b.col, b.row);
    return false;
}

bool KVORThinkTroop_NewInroadSea::tryInPlace()
{
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (k.task != 33 || k.key <= 0 || k.key > BaseCount(doc_) || !isInvasionTarget(k.key - 1))
        return false;
    const HexPos at = UnpackHex(k.d);
    if (!(t.col == at.col && t.row == at.row))
        return true;
    // On the landing hex: four turns at most.
    if (k.e > 3)
        return false;
    SetThinkTask(t, 33, k.a, k.b, k.key, k.d, k.e + 1);
    return true;
}

bool KVORThinkTroop_NewInroadSea::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    // Ships of these two unit types have no invasion to make without troops aboard.
    if (!w || ((w->unitType == 41 || w->unitType == 42) && !t.HasFlagBit2()))
        return false;
    const KVOROptimizeProc& plain = *ensurePlainMap();
    std::vector<int> bases;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        if (!isInvasionTarget(b))
            continue;
        // A base counts if the ship can find a place to stand within 6 of it, which leaves inland
        // bases out.
        KVORHexRangeMoveablePos near(doc_, plain);
        near.run(Base(doc_, b).col, Base(doc_, b).row, 6);
        if (near.result().col >= 0)
            bases.push_back(b);
    }
    if (bases.empty()) {
        // The target side's capital is taken without the tests above; the approach search below
        // still has to find a hex for it.
        const HexPos cap = getCapitalBaseHex(doc_, SideTargetSide(doc_, side_));
        if (const int b = cap.col >= 0 ? HexBaseNo(doc_, cap.col, cap.row) : 0; b > 0)
            bases.push_back(b - 1);
    }
    if (bases.empty())
        return false; // nothing to invade: no plan
    const int base = bases[size_t(GetRandom(doc_, 0, int(bases.size()) - 1))];
    KVORHexRangeMoveablePos approach(doc_, plain);
    approach.run(Base(doc_, base).col, Base(doc_, base).row, t.fuel);
    const HexPos from = approach.result();
    if (from.col < 0)
        return false;
    // Landing hexes around the approach: from the third ring out, else close by.
    KVORHexRangeMoveableAllPos landing(doc_, plain);
    landing.setMinRing(3);
    landing.run(from.col, from.row, 6);
    if (landing.getPositionList().IsEmpty()) {
        KVORHexRangeMoveableAllPos close(doc_, plain);
        close.setMinRing(1);
        close.run(from.col, from.row, 2);
        return takeLanding(close.getPositionList(), base);
    }
    return takeLanding(landing.getPositionList(), base);
}

bool KVORThinkTroop_NewInroadSea::takeLanding(const HexPositionList& list, int base)
{
    if (list.IsEmpty())
        return false; // no landing hex: no plan
    const auto& e = list.At(GetRandom(doc_, 0, list.Count() - 1));
    // The landing hex is packed into d because key holds the base and e the turn counter.
    SetThinkTask(troop(), 33, e.col, e.row, base + 1, PackHex(e.col, e.row), 0);
    return true;
}

void KVORThinkTroop_NewInroadSea::carryOut()
{
    AttackOrMove(*this, UnpackHex(GetThinkTask(troop()).d));
}

// ---- Code 23 ----

bool KVORThinkTroop_Transit::tryInPlace()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const WeaponInfo_t* alt = t.GetAlternateWeaponInfo();
    if (!w || !alt)
        return false;
    const int turn = CurrentTurn(doc_);
    ThinkTask k = GetThinkTask(t);
    if (k.task != 20) {
        // The form with the shorter default range is the combat form. A troop with range 3 now and
        // 8 in its other form starts its clock here, while one with 8 now and 3 in the other goes
        // on to searchPlan.
        if (DefaultRange(*alt) <= DefaultRange(*w))
            return false;
        // Already in the combat form: in position where it stands.
        SetThinkTask(t, 20, t.col, t.row, -1, turn, w->number);
        k = GetThinkTask(t);
    }
    // A key of -1 marks a position taken up without a base, so there is no owner to check. In the
    // other case losing the base ends the plan.
    if (k.key != -1 && (k.key < 1 || k.key > BaseCount(doc_) || Base(doc_, k.key - 1).owner1 != side_ + 1))
        return false;
    if (k.d != 0) {
        AttackChoice c;
        if (GetMaxRange(doc_, side_, troop_) == 0) {
            changeBack_ = 1; // nothing left to fire
        } else if (searchAttackTarget(c) && c.col == t.col && c.row == t.row) {
            // The attack is accepted if it is made from the hex the troop stands on. It is kept
            // for carryOut, and the clock restarts with this turn.
            next_ = 101, attack_ = c;
            SetThinkTask(t, 20, k.a, k.b, k.key, turn, k.e);
        } else if (k.d + 8 < turn) {
            // With the clock at turn 10 the troop still waits in turn 18 and changes back in turn
            // 19.
            changeBack_ = 1; // waited long enough without a shot
        }
        return true;
    }
    // The troop now has the weapon number noted in the plan, so the change is done and the clock
    // starts.
    if (w->number == k.e) {
        SetThinkTask(t, 20, k.a, k.b, k.key, turn, k.e);
        return true;
    }
    if (!fullMap()->isStopHex(k.a, k.b))
        return false;
    // Another troop of the combat form within 4 of the goal makes this one superfluous there, so
    // the plan is dropped.
    KVORHexRangeCheckTroopNoWeapon other(doc_, side_, k.e);
    other.run(k.a, k.b, 4);
    return !other.found();
}

bool KVORThinkTroop_Transit::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const WeaponInfo_t* alt = t.GetAlternateWeaponInfo();
    if (!w || !alt)
        return false;
    // A troop in the combat form, or one whose two forms have equal range, gets no journey but a
    // change of form.
    if (DefaultRange(*alt) >= DefaultRange(*w)) {
        changeBack_ = 1;
        return true;
    }
    // In the travelling form: a forward own base without a troop of the combat form near it.
    const HexPos capital = SideCapitalHex(doc_, side_);
    const int target = SideTargetSide(doc_, side_);
    const int64_t here = getCapitalRouteCost(doc_, target, w->moveType, t.col, t.row);
    // Bases closer to the target side's capital than the troop is now are preferred; the others
    // serve when there are none.
    std::vector<int> nearer, others;
    for (int b = 0; b < BaseCount(doc_); ++b) {
        const auto& base = Base(doc_, b);
        if (base.owner1 != side_ + 1 ||
            (!RuleOption(doc_, kOption17Stowing) && base.col == capital.col && base.row == capital.row))
            continue;
        KVORHexRangeCheckTroopNoWeapon check(doc_, side_, alt->number);
        check.setTerrainCheck(alt->unitType == 29);
        check.run(base.col, base.row, 4);
        if (check.found() || !check.terrainFound())
            continue;
        (getCapitalRouteCost(doc_, target, w->moveType, base.col, base.row) < here ? nearer : others)
            .push_back(b);
    }
    const std::vector<int>& bases = nearer.empty() ? others : nearer;
    if (bases.empty())
        return false; // no forward base: no plan
    const int b = bases[size_t(GetRandom(doc_, 0, int(bases.size()) - 1))];
    const auto& base = Base(doc_, b);
    // Never less than 4: a base 2 hexes from the capital counts as 4, one at 7 as 7.
    const int distance = std::max(HexDistance(capital, {base.col, base.row}), 4);
    KVORHexRangeDistance hexes(doc_, capital.col, capital.row, distance, fullMap());
    hexes.run(base.col, base.row, 4);
    const HexPositionList& list = hexes.getPositionList();
    if (list.IsEmpty())
        return false; // no hex by the base: no plan
    const auto& e = list.At(GetRandom(doc_, 0, list.Count() - 1));
    // The 0 in d marks the troop as travelling, and e names the form it must have on arrival.
    SetThinkTask(t, 20, e.col, e.row, b + 1, 0, alt->number);
    return true;
}

void KVORThinkTroop_Transit::carryOut()
{
    TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    // Tested first because d is still set when tryInPlace decides to change back. Mode 7 on the
    // troop's own hex changes the form, and clearing the task lets a new journey be planned.
    if (changeBack_) {
        moveToward(t.col, t.row, 7, 0, 0);
        SetThinkTask(t, 0);
    } else if (k.d != 0 && next_ == 101) {
        attackTarget(attack_);
    } else if (k.d != 0) {
        holdPosition();
        doc_.stepThinkProgress();
    } else {
        // On the goal hex the same call changes into the combat form; the next tryInPlace then
        // sees the new weapon number.
        moveToward(k.a, k.b, t.col == k.a && t.row == k.b ? 7 : 0, 0, 0);
    }
}

} // namespace ov::ai
