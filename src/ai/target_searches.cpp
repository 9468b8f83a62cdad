// Special weapon and mine target searches.
#include "ai/target_searches.h"

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/fire_target.h"
#include "rules/map/troop_queries.h"

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {
// Land id that rules a hex out as an aim point for the guided weapon even when the reach map
// covers it; neighbours with this id still count for the hex they surround.
constexpr int LAND_NO_TARGET = 30;

// The hex itself for direction 6.
HexPos NeighbourOrSelf(KVORDocument& doc, int col, int row, int d)
{
    // Lets callers scan a hex and its six neighbours in one loop over 0 to 6. The result may lie
    // off the map, so they test IsInsideMap before using it.
    return d == 6 ? HexPos{col, row} : Neighbour(doc, col, row, d);
}
} // namespace

int HexScenarioSideMask(const KVORDocument& doc, int col, int row)
{
    return doc.map().getHex(col, row).scenarioSideMask;
}

// The initialiser hands range_ to BuildGuidedReachMap, so range_ must stay declared before reach_:
// in the other order its zero default would be applied after that call, and runAround would walk
// no rings.
KVORHexRangeCheckFireTroopTarget::KVORHexRangeCheckFireTroopTarget(KVORDocument& doc, int side, int weapon,
                                                                   int col, int row)
    : KVORHexRangeProc(doc), side_(side), weapon_(weapon), col_(col), row_(row),
      reach_(BuildGuidedReachMap(doc, side, weapon, col, row, range_))
{
}

void KVORHexRangeCheckFireTroopTarget::procHex(int col, int row)
{
    if (!reach_->isReached(col, row) || HexLandId(doc_, col, row) == LAND_NO_TARGET)
        return;
    const WeaponInfo_t& w = WeaponInfo(doc_, weapon_);
    if (BlastWouldHitFriend(doc_, side_, w, col, row))
        return;
    int count = 0;
    for (int d = 0; d < 7; ++d) {
        HexPos p = NeighbourOrSelf(doc_, col, row, d);
        TroopRef t;
        if (!IsInsideMap(doc_, p.col, p.row) || !HexTroop(doc_, p.col, p.row, kGroundLayer, t))
            continue;
        const WeaponInfo_t* tw = TroopWeapon(doc_, t.side, t.index);
        // The troop's side code goes through SideOfCode for the enemy test, while the visibility
        // test takes the code as stored.
        if (!tw || tw->GetLayer() != kGroundLayer || !IsEnemy(doc_, side_, SideOfCode(t.side)) ||
            !IsTroopVisibleToSide(doc_, side_, t.side, t.index))
            continue;
        if (w.GetSlotAttack(doc_, 0, tw->GetEffectiveLayer()) >= 1)
            ++count;
    }
    // At most seven troops can count, one per scanned hex. The entry holds the ring, not the
    // count, so a hex with seven targets ranks no higher than one with four.
    if (count >= 4)
        list_.Add({int16_t(col), int16_t(row), ring_, 0});
}

void KVORHexRangeSpecialMegaAttack::procHex(int col, int row)
{
    // A negative cost marks a hex the map has no route to, so it must be tested apart from the
    // upper limit.
    const int64_t c = map_.getRouteCost(col, row, -1);
    if (map_.isStopHex(col, row) && c >= 0 && c <= maxCost_)
        list_.Add({int16_t(col), int16_t(row), int32_t(c), 0});
}

int KVORHexRangeSpecialMegaAttack::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

void KVORHexRangeAttackMine::procHex(int col, int row)
{
    if (!isHexOpenToSide(doc_, side_, col, row, true))
        return;
    int n = 0;
    for (int d = around_ ? 0 : 6; d < 7; ++d) {
        HexPos p = NeighbourOrSelf(doc_, col, row, d);
        if (!IsInsideMap(doc_, p.col, p.row))
            continue;
        // Skipped by default, since ignoreTreaty_ starts at 1; after setIgnoreTreaty(false), mines
        // on a treaty partner's hexes no longer count.
        if (!ignoreTreaty_ && doc_.hasTreatyWithHexOwner(side_, p.col, p.row))
            continue;
        if (HexMineMark(doc_, p.col, p.row) == 1 && (HexMineSideMask(doc_, p.col, p.row) >> side_ & 1))
            ++n;
    }
    if (n >= 2)
        list_.Add({int16_t(col), int16_t(row), n, 0});
}

int KVORHexRangeAttackMine::endRange()
{
    if (!list_.IsEmpty()) {
        // The sort has to come first: the ties to shuffle are the equal highest counts, which
        // stand at the front only afterwards.
        list_.Sort(HexPositionList::ValueDescending);
        shuffleLeadingTies();
    }
    return list_.Count();
}

// Counts the changes from open to blocked over directions 0 to 5: neighbours blocked at 1, 2 and 4
// give 2. A neighbour off the map leaves the state as it was, so blocked, off map, blocked counts
// once.
int KVORHexRangeDisposalMine::countBlockedArcs(int col, int row, int mark) const
{
    int arcs = 0;
    bool blocked = false;
    for (int d = 0; d < 6; ++d) {
        HexPos p = Neighbour(doc_, col, row, d);
        if (!IsInsideMap(doc_, p.col, p.row))
            continue;
        const bool b = doc_.getHexLandValue(p.col, p.row, mark == 1 ? 3 : 17) == 0 ||
                       HexMineMark(doc_, p.col, p.row) == mark;
        if (b && !blocked)
            ++arcs;
        blocked = b;
    }
    return arcs;
}

void KVORHexRangeDisposalMine::procHex(int col, int row)
{
    const int m = HexMineMark(doc_, col, row);
    if (m == 0)
        return;
    if ((HexScenarioSideMask(doc_, col, row) >> side_ & 1) && countBlockedArcs(col, row, m) < 2)
        return;
    if (!(HexMineSideMask(doc_, col, row) >> side_ & 1))
        return;
    // Both kind flags start at 0, so nothing is listed until a setter enables a kind of mine.
    if (!(m == 1 ? kind1_ : m == 2 ? kind2_ : 0))
        return;
    // One above the limit stands for no usable neighbour, in 64 bits so that the largest int limit
    // cannot overflow. With a limit of 10, costs of -1, 12 and 7 give 7; 12 alone leaves 11 and
    // the mine is dropped.
    int64_t best = int64_t(maxCost_) + 1;
    for (int d = 0; d < 6; ++d) {
        HexPos p = Neighbour(doc_, col, row, d);
        if (!IsInsideMap(doc_, p.col, p.row))
            continue;
        const int64_t c = map_.getSafeRouteCost(p.col, p.row);
        if (c >= 0 && c < best)
            best = c;
    }
    if (best <= maxCost_)
        list_.Add({int16_t(col), int16_t(row), int32_t(best), 0});
}

int KVORHexRangeDisposalMine::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

// ---- Repair ----

bool KVORHexRangeRepairTarget::isRepairable(int base, int col, int row)
{
    const BaseRecord& b = Base(doc_, base);
    if (!b.IsBelowLandLimit(Land(doc_, b.land)))
        return false;
    // Owners are stored plus one, so an unowned base becomes -1 here.
    const int owner = b.owner1 - 1;
    const bool friendOrNone = owner < 0 || IsFriendly(doc_, side_, owner);
    if (ownHex_)
        return owner == side_ || (friendOrNone && doc_.map().getHex(col, row).owner1 == side_ + 1);
    return friendOrNone;
}

HexPos KVORHexRangeRepairTarget::cheapestNeighbour(int col, int row, bool freeOfEngineers)
{
    HexPos best{-1, -1};
    int64_t bestCost = -1;
    for (int d = 0; d < 6; ++d) {
        const HexPos n = Neighbour(doc_, col, row, d);
        if (!IsInsideMap(doc_, n.col, n.row))
            continue;
        const int64_t c = map().getRouteCost(n.col, n.row, -1);
        // On equal costs the lower direction wins.
        if (c < 0 || (bestCost >= 0 && c >= bestCost))
            continue;
        if (freeOfEngineers) {
            TroopRef o;
            // The troop itself is exempt, so a neighbour it already stands on stays available.
            const bool engineer = HexTroop(doc_, n.col, n.row, kGroundLayer, o) && o.side == side_ &&
                                  !(o.index == troop_) && TroopWeapon(doc_, o.side, o.index) &&
                                  (TroopWeapon(doc_, o.side, o.index)->flags & 0x1100);
            if (engineer)
                continue;
        }
        best = n, bestCost = c;
    }
    return best;
}

void KVORHexRangeRepairTarget::procHex(int col, int row)
{
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    const bool engineer = w && w->unitType == 33;
    int64_t cost = map().getRouteCost(col, row, -1);
    HexPos work{-1, -1};
    if (cost < 0) {
        if (!engineer)
            return;
        work = cheapestNeighbour(col, row, false);
        if (work.col < 0)
            return;
        // Valued by the hex the work is done from.
        cost = map().getRouteCost(work.col, work.row, -1);
    }
    const int b1 = HexBaseNo(doc_, col, row);
    if (b1 <= 0 || b1 > BaseCount(doc_) || !isRepairable(b1 - 1, col, row))
        return;
    const BaseRecord& base = Base(doc_, b1 - 1);
    const int kind = Land(doc_, base.land).kind;
    if (kind == 20 || kind == 25 || kind == 26) {
        work = cheapestNeighbour(col, row, true);
        if (work.col < 0)
            return;
    } else if (work.col < 0 && engineer) {
        TroopRef o;
        if (HexTroop(doc_, col, row, kGroundLayer, o))
            work = cheapestNeighbour(col, row, false);
    }
    const int moveRange = Troop(doc_, side_, troop_).GetMoveRange(doc_);
    int64_t value = cost;
    // Puts every base beyond this move behind those within it, whose value is at most moveRange +
    // 200 after the owner surcharge. With range 100, cost 200 and a draw of 80, the value is 160 +
    // 100 + 300 = 560.
    if (value > moveRange)
        value = value * GetRandom(doc_, 70, 100) / 100 + moveRange + 300;
    const int owner = base.owner1 - 1;
    if (owner < 0)
        value += 200;
    else if (owner != side_)
        value += 100;
    // The added 1 keeps work hex (0, 0) apart from 0, which means no separate work hex. Row 5,
    // column 7 gives 1 + 1280 + 7 = 1288.
    const int64_t key = work.col >= 0 ? 1 + (work.row % 256) * 256 + (work.col % 256) : 0;
    list_.Add({int16_t(col), int16_t(row), int32_t(value), key});
}

int KVORHexRangeRepairTarget::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

} // namespace ov::ai
