#include "ai/behaviours.h"

#include "ai/behaviours_battle.h"
#include "ai/behaviours_defence.h"
#include "ai/behaviours_naval.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_scout.h"
#include "ai/behaviours_transport.h"
#include "ai/move_ranges.h"
#include "ai/rank_maps.h"
#include "model/game_document.h"
#include "rules/capital_maps.h"
#include "rules/command_rules.h"
#include "rules/search/threat_checks.h"
#include "rules/troop_queries.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

namespace {

// Hexes reachable this turn, free in the weapon layer, that add interception
// cover against the target side; nearest to its capital first.
class KVORHexRangeOptimizeMoveNowTurn_Intercept : public KVORHexRangeProc
{
public:
    KVORHexRangeOptimizeMoveNowTurn_Intercept(KVORDocument& doc, const KVOROptimizeProc& map, int side,
                                              int troop)
        : KVORHexRangeProc(doc), map_(map), side_(side)
    {
        const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
        int best = -1;
        for (int l = 0; l < 6 && w; ++l)
            if (InterceptRange(*w, l) > best)
                best = InterceptRange(*w, l), interceptLayer_ = l;
        radius_ = std::max(0, best);
        kind_ = w ? MoveKind(*w) : 9;
        layer_ = w ? w->GetLayer() : 3;
        moveRange_ = Troop(doc, side, troop).GetMoveRange(doc);
        target_ = SideTargetSide(doc, side);
    }

protected:
    void procHex(int col, int row) override
    {
        int64_t c = map_.getRouteCost(col, row, -1);
        if (c < 0 || c > moveRange_ || isHexLayerOccupied(doc_, col, row, layer_) != 0)
            return;
        if (radius_ > 0) {
            KVORHexRangeCheckIntercept check(doc_, target_, interceptLayer_);
            check.run(col, row, radius_);
            if (check.found())
                return;
        }
        list_.Add(
            {int16_t(col), int16_t(row), int32_t(getCapitalRouteCost(doc_, target_, kind_, col, row)), 0});
    }
    int endRange() override
    {
        list_.Sort(HexPositionList::ValueAscending);
        return list_.Count();
    }

private:
    const KVOROptimizeProc& map_;
    int side_, interceptLayer_ = 0, radius_ = 0, kind_ = 9, layer_ = 3, moveRange_ = 0, target_ = 8;
};

bool HasSupplyArms(KVORDocument& doc, const WeaponInfo_t* w)
{
    return w && w->HasSupplySlot(doc);
}

} // namespace

bool KVORThinkTroop_Inroad::searchPlan()
{
    if (!mayLeaveCarrier())
        return false;
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    const int modeFound = HasSupplyArms(doc_, w) ? 4 : 1;
    auto take = [&](int col, int row, int source) {
        goalCol_ = col, goalRow_ = row, mode_ = modeFound, source_ = source, found_ = true;
    };
    // 2. The nearest enemy-held base within reach.
    {
        KVORHexRangeInroads inroads(doc_, side_, troop_, -1, fullMap());
        inroads.setEnemyBases();
        inroads.runFromTroop();
        if (!inroads.getPositionList().IsEmpty()) {
            const auto& e = inroads.getPositionList().At(0);
            take(e.col, e.row, 2);
            return true;
        }
    }
    // 3. Toward the nearest enemy capital (first with troops marked, then without).
    for (int pass = 0; pass < 2; ++pass) {
        KVOROptimizeProc map(doc_, side_, troop_);
        map.setMoveLimit(1000);
        map.setMarkTroops(pass == 0);
        map.buildMaps();
        NoteMapBuilt(map);
        int chosen = -1;
        int64_t bestCost = 1000;
        for (int treaty = 0; treaty < 2 && chosen < 0; ++treaty)
            for (int s = 0; s < 8; ++s) {
                if (s == side_ || !IsSideAlive(doc_, s))
                    continue;
                bool fits = treaty == 0 ? IsEnemy(doc_, side_, s) : doc_.sides().hasTreaty(side_, s);
                if (!fits)
                    continue;
                HexPos cap = getCapitalHex(doc_, s);
                int64_t c = map.getRouteCost(cap.col, cap.row, -1);
                if (c >= 0 && c < bestCost)
                    bestCost = c, chosen = s;
            }
        if (chosen < 0)
            continue;
        HexPos dest = getCapitalHex(doc_, chosen);
        if (w->CanAttackAnyLayer(doc_)) {
            KVORHexRangeOptimizeMoveNowTurn_Intercept near(doc_, map, side_, troop_);
            near.run(t.col, t.row, t.GetMoveRange(doc_));
            if (!near.getPositionList().IsEmpty())
                dest = {near.getPositionList().At(0).col, near.getPositionList().At(0).row};
        }
        HexPos stage = pickStagingHex(map, dest.col, dest.row, chosen);
        if (stage.col >= 0) {
            take(stage.col, stage.row, 3);
            return true;
        }
    }
    // 4. An approach nearer to the target side's capital.
    {
        KVORHexRangeACNewC approach(doc_, side_, troop_, -1, fullMap());
        approach.runFromTroop();
        if (!approach.getPositionList().IsEmpty()) {
            const auto& e = approach.getPositionList().At(0);
            HexPos stage = pickStagingHex(approach.map(), e.col, e.row, -1);
            if (stage.col >= 0) {
                take(stage.col, stage.row, 4);
                return true;
            }
        }
    }
    // 5. A carried troop whose carrier runs low on fuel gets off: from a
    // low-air carrier onto the nearest free hex this turn. (From a high
    // carrier it would drop; without a drop hex it goes on to the next source.)
    if (t.IsCarried() && canTroopAct(doc_, side_, troop_, false) &&
        t.carrierIndex < TroopCount(doc_, side_)) {
        const TroopRecord& c = Troop(doc_, side_, t.carrierIndex);
        const WeaponInfo_t* cw = TroopWeapon(doc_, side_, t.carrierIndex);
        if (cw && c.fuel <= 2 * c.GetMoveRange(doc_) && cw->GetLayer() == 2) {
            KVORHexRangeOptimizeMoveNowTurn now(doc_, *fullMap(), t.GetMoveRange(doc_));
            now.run(t.col, t.row, t.GetMoveRange(doc_));
            if (!now.getPositionList().IsEmpty()) {
                take(now.getPositionList().At(0).col, now.getPositionList().At(0).row, 5);
                return true;
            }
        }
    }
    // 6. A troop stationed in a base goes out to any reachable stop hex.
    if (t.IsInBase()) {
        KVORHexRangeMoveableAllPos all(doc_, *fullMap());
        all.run(t.col, t.row, t.fuel);
        all.shuffleAll();
        const auto& list = all.getPositionList();
        for (int i = 0; i < list.Count(); ++i)
            if (fullMap()->isStopHex(list.At(i).col, list.At(i).row)) {
                take(list.At(i).col, list.At(i).row, 6);
                return true;
            }
    }
    return found_;
}

bool IsBehaviourBuilt(int code)
{
    return code == 2 || code == 3 || code == 10 || code == 13 || code == 24 || code == 42 || code == 43 ||
           code == 9 || code == 1 || code == 6 || code == 11 || code == 12 || code == 22 ||
           // Transports and ships.
           code == 14 || code == 23 || code == 26 || code == 28 || code == 29 || code == 41 || code == 44 ||
           code == 45 || code == 46;
}

std::unique_ptr<KVORThinkTroopPattern> CreateBehaviour(int code, KVORDocument& doc, int side, int troop,
                                                       int param)
{
    switch (code) {
    case 10:
        return std::make_unique<KVORThinkTroop_Attack>(doc, side, troop, param);
    case 13:
        return std::make_unique<KVORThinkTroop_Inroad>(doc, side, troop, param);
    case 2:
        return std::make_unique<KVORThinkTroop_Occupy>(doc, side, troop, param);
    case 3:
        return std::make_unique<KVORThinkTroop_NewOccupy>(doc, side, troop, param);
    case 24:
        return std::make_unique<KVORThinkTroop_JustOccupy>(doc, side, troop, param);
    case 9:
        return std::make_unique<KVORThinkTroop_BaseDefense>(doc, side, troop, param);
    case 42:
        return std::make_unique<KVORThinkTroop_DefenseCapital>(doc, side, troop, param);
    case 43:
        return std::make_unique<KVORThinkTroop_ContainsOut>(doc, side, troop, param);
    case 1:
        return std::make_unique<KVORThinkTroop_Scout>(doc, side, troop, param);
    case 6:
        return std::make_unique<KVORThinkTroop_BattleLine>(doc, side, troop, param);
    case 11:
        return std::make_unique<KVORThinkTroop_Bomb>(doc, side, troop, param);
    case 12:
        return std::make_unique<KVORThinkTroop_CautionBuild>(doc, side, troop, param);
    case 22:
        return std::make_unique<KVORThinkTroop_UntiAirRader>(doc, side, troop, param);
    case 26:
        return std::make_unique<KVORThinkTroop_TransportTarget>(doc, side, troop, param);
    case 28:
        return std::make_unique<KVORThinkTroop_TransportMove>(doc, side, troop, param);
    case 29:
        return std::make_unique<KVORThinkTroop_TransportArrivedLanding>(doc, side, troop, param);
    case 14:
        return std::make_unique<KVORThinkTroop_InroadSea>(doc, side, troop, param);
    case 23:
        return std::make_unique<KVORThinkTroop_Transit>(doc, side, troop, param);
    case 41:
        return std::make_unique<KVORThinkTroop_NewInroadSea>(doc, side, troop, param);
    case 44:
        return std::make_unique<KVORThinkTroop_IslandLoadingFord>(doc, side, troop, param);
    case 45:
        return std::make_unique<KVORThinkTroop_IslandLoadingShip>(doc, side, troop, param);
    case 46:
        return std::make_unique<KVORThinkTroop_IslandLoadingAir>(doc, side, troop, param);
    default:
        return std::make_unique<KVORThinkTroopPattern>(doc, side, troop, param);
    }
}

} // namespace ov::ai
