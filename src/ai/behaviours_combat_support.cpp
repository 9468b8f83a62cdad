// Jamming, troop supply and area weapon behaviours.
#include "ai/behaviours_combat_support.h"

#include "ai/move_ranges.h"
#include "ai/target_searches.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {
constexpr int TASK_JAM = 24;
constexpr int TASK_SUPPLY_TROOP = 25;
constexpr int TASK_WAITING_FOR_SUPPLY = 8;
// Bit 1 of the layer mask, which selects layer 1.
constexpr int HIGH_AIR_MASK = 0x2;
constexpr int AREA_KIND = 0x4;
constexpr int INDIRECT_KIND = 0x80;
// Takes the place of a side code in an attack choice when the target is a hex; the index then
// holds the packed hex.
constexpr int HEX_TARGET_SIDE = 250;

// blinded holds one bit per side: the value 8 means jammed by side 3 alone.
bool JammedBy(const TroopRecord& t, int side)
{
    return (t.blinded >> side) & 1;
}

// Gives 0 without a weapon, so tests for fuel below capacity then fail.
int FuelCapacity(KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    return w ? w->GetArmsFuel(t.armamentSet) : 0;
}
} // namespace

// A d of -1 matches any value. Jamming passes the enemy's side as key and its index as d; supply
// passes just the receiver's index as key. The asking troop is not left out, so its own old task
// can match.
bool HasTroopWithTask(KVORDocument& doc, int side, int task, int key, int d)
{
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& o = Troop(doc, side, i);
        if (!o.IsActive())
            continue;
        const ThinkTask k = GetThinkTask(o);
        if (k.task == task && k.key == key && (d == -1 || k.d == d))
            return true;
    }
    return false;
}

bool HasEmptySupplySlot(KVORDocument& doc, const TroopRecord& t)
{
    const WeaponInfo_t* w = t.Weapon(doc);
    for (int s = 0; s < 5 && w; ++s) {
        const int kind = w->GetSlotArmsKind(doc, s);
        // A slot counts only when its set amount is above 0 and nothing is left; a partly used one
        // does not.
        if ((kind == 6 || kind == ARMS_KIND_ENGINEERING) && t.GetSetAmmo(doc, s) > 0 &&
            t.ammo[size_t(s)] == 0)
            return true;
    }
    return false;
}

// ---- Code 30: jamming ----

bool KVORThinkTroop_Jamming::pickJamTarget(int col, int row, int radius, int& sideCode, int& index)
{
    KVORHexRangeCheckEnemy enemies(doc_, side_);
    // Collecting is needed because the whole list is compared below, not just whether an enemy
    // exists.
    enemies.setCollect(true);
    enemies.setLayerMask(HIGH_AIR_MASK);
    enemies.run(col, row, radius);
    const HexPositionList& found = enemies.getPositionList();
    int best = -1;
    for (int i = 0; i < found.Count(); ++i) {
        const int64_t key = found.At(i).key;
        // The side code sits in the low 16 bits and the troop index in the next 16: 327682 is 5 x
        // 65536 + 2, so troop 5 of side 2.
        const int code = int(int16_t(key & 0xFFFF)), n = int((uint32_t(key) >> 16) & 0xFFFF);
        if (code >= 100 || !doc_.sides().isTroopIndexValid(code, n))
            continue;
        const TroopRecord& e = Troop(doc_, code, n);
        if (!e.IsActive() || JammedBy(e, side_))
            continue;
        // An enemy is rated by its longest sight over six layers, so the jammer goes for the one
        // that sees farthest.
        int sight = 0;
        for (int l = 0; l < 6; ++l)
            sight = std::max(sight, e.GetSightRange(doc_, l));
        // On equal sight the first found stays. The scan for another jammer comes last, as it
        // walks through the side's troops. The outputs are written only for a winner, so they keep
        // their old values on failure.
        if (sight > best && !HasTroopWithTask(doc_, side_, TASK_JAM, code, n))
            best = sight, sideCode = code, index = n;
    }
    return best >= 0;
}

bool KVORThinkTroop_Jamming::tryInPlace()
{
    TroopRecord& t = troop();
    const ThinkTask k = GetThinkTask(t);
    const int slot = t.FindKind10Slot(doc_);
    // The stored side and index are checked again before use, since they were saved when the plan
    // was made.
    if (k.task != TASK_JAM || slot < 0 || !doc_.sides().isTroopIndexValid(k.key, k.d))
        return false;
    const TroopRecord& e = Troop(doc_, k.key, k.d);
    if (!e.IsActive() || JammedBy(e, side_))
        return false;
    // Measured from the present hex to where the enemy stands now, not from the planned hex.
    return HexDistance({t.col, t.row}, {e.col, e.row}) <= weapon()->GetSlotArmsValue1(doc_, slot);
}

bool KVORThinkTroop_Jamming::searchPlan()
{
    TroopRecord& t = troop();
    const int slot = t.FindKind10Slot(doc_);
    if (slot < 0)
        return false;
    const int r = weapon()->GetSlotArmsValue1(doc_, slot);
    int code = -1, n = -1;
    // Looks within jamming range first and within three times that only if nothing was found:
    // range 4 widens to 12.
    if (!pickJamTarget(t.col, t.row, r, code, n) && !pickJamTarget(t.col, t.row, 3 * r, code, n))
        return false;
    const TroopRecord& e = Troop(doc_, code, n);
    if (!e.IsActive())
        return false;
    KVORHexRangeMinMoveArea near(doc_, *fullMap());
    near.setIgnoreZone(false);
    near.setSafeMode(true);
    // Searches around the enemy, not the jammer, so that the hex found lies within jamming range
    // of it.
    near.run(e.col, e.row, r);
    int col = -1, row = -1;
    if (!near.getBestHex(col, row))
        return false;
    SetThinkTask(t, TASK_JAM, col, row, code, n, 0);
    return true;
}

void KVORThinkTroop_Jamming::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    moveToward(k.a, k.b, 9, 0, 0);
}

// ---- Code 31: troop supply ----

bool KVORThinkTroop_SupplyTroop::isInNeed(int index)
{
    const TroopRecord& o = Troop(doc_, side_, index);
    return !HasEmptySupplySlot(doc_, o) || o.fuel < FuelCapacity(doc_, o) / 2;
}

bool KVORThinkTroop_SupplyTroop::searchPlan()
{
    TroopRecord& t = troop();
    if (t.SumAmmoOfKind6(doc_) == 0)
        return false;
    // A troop beside us waits for supply: we stay with it.
    for (int d = 0; d < 7; ++d) {
        // Directions 0 to 5 are the neighbours; 6 stands for the troop's own hex, as troops can
        // share one.
        const HexPos p = d < 6 ? Neighbour(doc_, t.col, t.row, d) : HexPos{t.col, t.row};
        if (!IsInsideMap(doc_, p.col, p.row))
            continue;
        std::vector<TroopRef> on;
        ListHexTroops(doc_, p.col, p.row, on);
        for (const TroopRef& r : on) {
            if (r.side != side_ || r.index == troop_)
                continue;
            const TroopRecord& o = Troop(doc_, side_, r.index);
            if (GetThinkTask(o).task == TASK_WAITING_FOR_SUPPLY && o.fuel < FuelCapacity(doc_, o) &&
                t.CanServiceTroop(doc_, side_, r.index, -1, -1) && isInNeed(r.index)) {
                // The hold is ordered here during the search. The troop's own task stays as it
                // was, because it is cleared only after this loop.
                holdPosition();
                return false;
            }
        }
    }
    // Must come before the search: the old task would otherwise make HasTroopWithTask rule out the
    // receiver this troop was already serving.
    SetThinkTask(t, 0);
    int chosen = -1, least = 10000;
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& o = Troop(doc_, side_, i);
        // A negative route cost means that the receiver cannot be reached.
        if (i == troop_ || !o.IsValid() || !t.CanServiceTroop(doc_, side_, i, -1, -1) ||
            fullMap()->getRouteCost(o.col, o.row, -1) < 0 || !isInNeed(i) ||
            HasTroopWithTask(doc_, side_, TASK_SUPPLY_TROOP, i))
            continue;
        // The lowest fuel wins, and on a tie the lower index.
        if (o.fuel < least)
            least = o.fuel, chosen = i;
    }
    if (chosen < 0)
        return false;
    const TroopRecord& o = Troop(doc_, side_, chosen);
    SetThinkTask(t, TASK_SUPPLY_TROOP, o.col, o.row, chosen, 0, 0);
    return true;
}

void KVORThinkTroop_SupplyTroop::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    // The receiver's index was saved earlier, so it is checked against the present troop count.
    if (k.key < 0 || k.key >= TroopCount(doc_, side_))
        return;
    const TroopRecord& o = Troop(doc_, side_, k.key);
    if (!o.IsActive())
        return;
    // Uses the receiver's present hex instead of the one in the task, so a receiver that has moved
    // is followed.
    const int64_t c = fullMap()->getRouteCost(o.col, o.row, -1);
    const bool urgent = o.fuel < FuelCapacity(doc_, o) / 2 || o.NeedsResupply(doc_);
    // Mode 0 needs both an urgent receiver and a route within one move. With capacity 60, fuel 29
    // is urgent (below 30); at move range 10 a cost of 8 gives mode 0 and a cost of 12 gives mode
    // 1.
    const int mode = c >= 0 && c <= troop().GetMoveRange(doc_) && urgent ? 0 : 1;
    moveToward(o.col, o.row, mode, 0, 0);
}

// ---- Code 38: area weapon ----

int KVORThinkTroop_SpecialMegaAttack::pickSlot()
{
    std::vector<int> usable;
    ListUsableSlots(doc_, usable, side_, troop_, AREA_KIND, 0);
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    int best = -1, bestRange = -1;
    for (int s : usable) {
        // Slots without ammunition are passed over, as are those with no attack value on both
        // layer 3 and layer 6.
        if (t.GetSlotAmmo(s) <= 0 || (w->GetSlotAttack(doc_, s, 3) <= 0 && w->GetSlotAttack(doc_, s, 6) <= 0))
            continue;
        // The longest range wins; the earlier slot stays on a tie.
        if (w->GetSlotArmsValue1(doc_, s) > bestRange)
            bestRange = w->GetSlotArmsValue1(doc_, s), best = s;
    }
    return best;
}

bool KVORThinkTroop_SpecialMegaAttack::mayFireAt(int enemySide, int enemyIndex, int validTroops)
{
    const TroopRecord& t = troop();
    // Troops with flag bit 0 or 2 depend on a condition of the whole side, the others on their own
    // bit 1.
    const bool cleared = t.HasFlagByteBits0Or2() ? GetSideByte(doc_, side_, SideByte::KeyTroopCondition) != 0
                                                 : t.HasFlagByteBit1();
    // A side's last troop may always be fired at.
    if (!cleared && validTroops != 1)
        return false;
    const TroopRecord& e = Troop(doc_, enemySide, enemyIndex);
    const WeaponInfo_t* ew = e.Weapon(doc_);
    // Reads slot_, so pickSlot must have succeeded first.
    if (!ew || weapon()->GetSlotAttack(doc_, slot_, ew->GetEffectiveLayer()) <= 0)
        return false;
    return !(treaty_ && doc_.hasTreatyWithHexOwner(side_, e.col, e.row));
}

// Finds a hex to fire from and a centre next to the enemy, and stores both for carryOut.
bool KVORThinkTroop_SpecialMegaAttack::findFiringHex(int enemySide, int enemyIndex)
{
    const TroopRecord& e = Troop(doc_, enemySide, enemyIndex);
    const WeaponInfo_t* w = weapon();
    const int range = w->GetSlotArmsValue1(doc_, slot_);
    // Without the indirect flag the cost limit is 0, which leaves no movement for reaching a
    // firing hex.
    const int maxCost = (w->GetSlotArmsFlags(doc_, slot_) & INDIRECT_KIND) ? troop().GetMoveRange(doc_) : 0;
    KVORHexRangeSpecialMegaAttack firing(doc_, side_, maxCost, *fullMap());
    // Minimum and radius are equal, so only one ring is searched. With range 4 the shooter stands
    // 5 hexes from the enemy and aims at a neighbour of it no more than 4 away.
    firing.setMinRing(range + 1);
    firing.run(e.col, e.row, range + 1);
    const auto& list = firing.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const HexPos f{list.At(i).col, list.At(i).row};
        // The first neighbour that is on the map, in range and open to the side becomes the
        // centre.
        for (int d = 0; d < 6; ++d) {
            const HexPos n = Neighbour(doc_, e.col, e.row, d);
            if (!IsInsideMap(doc_, n.col, n.row) || HexDistance(f, n) > range ||
                !isHexOpenToSide(doc_, side_, n.col, n.row, true))
                continue;
            fireCol_ = f.col, fireRow_ = f.row, centreCol_ = n.col, centreRow_ = n.row;
            return true;
        }
    }
    return false;
}

bool KVORThinkTroop_SpecialMegaAttack::searchPlan()
{
    if (!RuleOption(doc_, kOption47IndirectAtPoints) || !weapon())
        return false;
    // Set before the loop because mayFireAt and findFiringHex both read it.
    slot_ = pickSlot();
    if (slot_ < 0)
        return false;
    for (int s = 0; s < 8; ++s) {
        if (s == side_ || !IsSideAlive(doc_, s) || !IsEnemy(doc_, side_, s))
            continue;
        // Counted once per side; a count of 1 lifts the clearance rule in mayFireAt.
        const int valid = doc_.sides().countValidTroops(s);
        for (int i = 0; i < TroopCount(doc_, s); ++i) {
            const TroopRecord& e = Troop(doc_, s, i);
            if (!e.IsActive() || !e.IsStandingOnMap() || !mayFireAt(s, i, valid))
                continue;
            // The first enemy with a firing hex is taken, without ranking the rest.
            if (findFiringHex(s, i))
                return true;
        }
    }
    return false;
}

void KVORThinkTroop_SpecialMegaAttack::carryOut()
{
    // No think task is written, so the plan lives in this object alone. The centre is packed as
    // row x 256 + column: column 7, row 3 gives 775.
    if (fireCol_ >= 0 && slot_ >= 0)
        attackTarget({HEX_TARGET_SIDE, centreRow_ * 256 + centreCol_, fireCol_, fireRow_, slot_});
}

} // namespace ov::ai
