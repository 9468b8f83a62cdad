#include "ai/ride_plan.h"

#include "model/game_document.h"
#include "rules/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

namespace {

int SetRange(KVORDocument& doc, int side, int troop)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    return w ? w->GetArmsParam0(Troop(doc, side, troop).armamentSet) : 0;
}

} // namespace

int64_t RideTurns(int64_t cost, int range)
{
    return range > 0 ? (cost + range - 1) / range : 0;
}

KVORHexRangeRideTroop::KVORHexRangeRideTroop(KVORDocument& doc, int side1, int troop1, int side2, int troop2,
                                             const KVOROptimizeProc& map1, const KVOROptimizeProc& map2,
                                             bool riding)
    : KVORHexRangeProc(doc), side1_(side1), troop1_(troop1), side2_(side2), troop2_(troop2), map1_(map1),
      map2_(map2), riding_(riding)
{
}

void KVORHexRangeRideTroop::procHex(int col, int row)
{
    const int64_t a = map1_.getRouteCost(col, row, -1), b = map2_.getRouteCost(col, row, -1);
    const WeaponInfo_t* w1 = TroopWeapon(doc_, side1_, troop1_);
    if (a < 0 || b < 0 || !w1 || !CanWeaponEnterHex(doc_, *w1, col, row, SideOfCode(side1_)))
        return;
    const int r1 = SetRange(doc_, side1_, troop1_), r2 = SetRange(doc_, side2_, troop2_);
    int64_t turns, compared = b;
    if (riding_) {
        if (!map1_.isStopHex(col, row) || !map2_.isStopHex(col, row) || r1 <= 0 || r2 <= 0)
            return;
        turns = RideTurns(a, r1) + RideTurns(b, r2) - (a == 0 ? 1 : 0) +
                (Troop(doc_, side1_, troop1_).HasActed() ? 1 : 0);
    } else {
        if (r1 == 0) {
            bestTurns = 0, bestCost = 0, bestCol = col, bestRow = row;
            return;
        }
        if (r2 <= 0)
            return;
        const int64_t second = RideTurns(b, r2);
        turns = RideTurns(a, r1) + second - (second > 0 ? 1 : 0);
        // A hex where the transport cannot stop counts as very far for the tie.
        if (!map1_.isStopHex(col, row))
            compared = b * 1000;
    }
    if (turns < bestTurns || (turns == bestTurns && compared < bestKey_))
        bestTurns = turns, bestKey_ = compared, bestCost = b, bestCol = col, bestRow = row;
}

RidePlan MakeRidePlan(KVORDocument& doc, int side, int passenger, int transport, int base,
                      const KVOROptimizeProc& passengerMap, const KVOROptimizeProc& transportMap)
{
    RidePlan plan;
    if (base < 0 || base >= BaseCount(doc))
        return plan;
    const TroopRecord& p = Troop(doc, side, passenger);
    const TroopRecord& t = Troop(doc, side, transport);
    const WeaponInfo_t* tw = TroopWeapon(doc, side, transport);
    const bool groundRule = (tw && tw->GetLayer() == 3) || !RuleOption(doc, 28);
    // 1. Where the transport sets the passenger down, reached back from the base.
    KVOROptimizeProc fromBase(doc, side, passenger);
    fromBase.setOrigin({Base(doc, base).col, Base(doc, base).row});
    fromBase.setMoveLimit(p.fuel);
    fromBase.setAreaLimit(true);
    fromBase.setAvoidMines(true);
    fromBase.setMarkTroops(false);
    fromBase.buildMaps();
    fromBase.markStopHexes(false);
    NoteMapBuilt(fromBase);
    KVORHexRangeRideTroop getOff(doc, side, transport, side, passenger, transportMap, fromBase, false);
    if (groundRule)
        getOff.setMinRing(1);
    getOff.run(Base(doc, base).col, Base(doc, base).row, p.fuel);
    if (getOff.bestCol < 0)
        return plan;
    plan.getOffCol = getOff.bestCol, plan.getOffRow = getOff.bestRow;
    plan.turns = getOff.bestTurns, plan.cost = getOff.bestCost;
    // 2. Where the passenger boards, unless it is aboard this transport already.
    if (p.IsCarried() && t.IsCarrying(doc, side, passenger, true, side))
        return plan;
    KVORHexRangeRideTroop board(doc, side, transport, side, passenger, transportMap, passengerMap, true);
    if (groundRule && t.IsStandingOnMap())
        board.setMinRing(1);
    board.run(p.col, p.row, p.fuel);
    if (board.bestCol < 0) {
        plan.turns = plan.cost = -1;
        return plan;
    }
    plan.pickupCol = board.bestCol, plan.pickupRow = board.bestRow;
    plan.turns += board.bestTurns, plan.cost += board.bestCost;
    return plan;
}

} // namespace ov::ai
