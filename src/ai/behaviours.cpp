/*
 * Plans where an inroad troop should head and turns behaviour codes into behaviour objects. The
 * planner tries six sources of a goal hex in a fixed order, from holding the present hex to merely
 * leaving a base, and the first that yields a hex stores the goal, the mode and the source number
 * together. Route maps supply the costs that rank capitals and the stop hexes a troop may end on.
 * The code list and the factory switch describe the same set of codes and have to be changed
 * together.
 */
#include "ai/behaviours.h"

#include "ai/auto_move.h"
#include "ai/behaviours_battle.h"
#include "ai/behaviours_combat_support.h"
#include "ai/behaviours_defence.h"
#include "ai/behaviours_engineer.h"
#include "ai/behaviours_escort.h"
#include "ai/behaviours_naval.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_scout.h"
#include "ai/behaviours_supply.h"
#include "ai/behaviours_transport.h"
#include "ai/move_ranges.h"
#include "ai/rank_maps.h"
#include "model/game_document.h"
#include "model/weather_holder.h"
#include "rules/map/capital_maps.h"
#include "rules/commands/command_rules.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <iterator>

namespace ov::ai {

using namespace ov::rules;

namespace {

// Unit types that scout (their advance looks for unwatched positions).
bool IsScoutType(int unitType)
{
    // Consulted in the advance on a capital, and there just for units that can't attack any layer.
    return unitType == 7 || unitType == 8 || unitType == 9 || unitType == 14 || unitType == 15 ||
           unitType == 19;
}

bool HasSupplyArms(KVORDocument& doc, const WeaponInfo_t* w)
{
    return w && w->HasSupplySlot(doc);
}

} // namespace

// Returns true as soon as one source gives a hex, so the order of the steps is their priority. A
// step that finds nothing falls through to the next, and source_ tells which one succeeded.
bool KVORThinkTroop_Inroad::searchPlan()
{
    // A troop that may not leave its carrier gets no plan, so the later steps need not ask again.
    if (!mayLeaveCarrier())
        return false;
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    // Mode 4 goes to a weapon with a supply slot, mode 1 to the rest, whichever source wins.
    const int modeFound = HasSupplyArms(doc_, w) ? 4 : 1;
    // Sets every field of the plan at once, so goal, mode and source can't come from different
    // steps.
    auto take = [&](int col, int row, int source) {
        goalCol_ = col, goalRow_ = row, mode_ = modeFound, source_ = source, found_ = true;
    };
    // 1. A ground troop holding a marked map point on a base that is not
    // ours or a friend's stays there.
    if (w->GetLayer() == 3) {
        // Point and base numbers count from 1, with 0 for none: point 7 is record 6. The range
        // test comes first because the number is used as an index.
        const int point = doc_.map().getHexWord50(t.col, t.row);
        const int base = HexBaseNo(doc_, t.col, t.row);
        if (point >= 1 && point <= 100 && doc_.map().isMapRecordUsed(point - 1) &&
            doc_.map().mapRecords()[point - 1].bytes[36] != 0 && base > 0) {
            // The stored owner counts from 1 too. An unowned base holds 0, which becomes -1 here,
            // and the troop stays on it just as on a hostile one.
            const int owner = Base(doc_, base - 1).owner1 - 1;
            if (owner < 0 || (owner != side_ && !IsFriendly(doc_, side_, owner))) {
                // The goal is the hex the troop already stands on.
                take(t.col, t.row, 1);
                return true;
            }
        }
    }
    // 2. The nearest enemy-held base within reach.
    {
        KVORHexRangeInroads inroads(doc_, side_, troop_, -1, fullMap());
        // The kind of base has to be chosen before the run, which fills the position list read
        // below.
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
        // If the first pass finds no capital or no staging hex, the second ignores troops, so a
        // way blocked by units can still give a direction.
        KVOROptimizeProc map(doc_, side_, troop_);
        // A fixed limit in place of the troop's fuel, so a capital several refuellings away can
        // still be compared by cost.
        map.setMoveLimit(1000);
        map.setMarkTroops(pass == 0);
        map.buildMaps();
        NoteMapBuilt(map);
        int chosen = -1;
        int64_t bestCost = 1000;
        // Sides with a treaty are looked at only when no enemy capital was reachable: an enemy at
        // cost 300 is chosen over a treaty side at cost 50.
        for (int treaty = 0; treaty < 2 && chosen < 0; ++treaty)
            for (int s = 0; s < 8; ++s) {
                if (s == side_ || !IsSideAlive(doc_, s))
                    continue;
                bool fits = treaty == 0 ? IsEnemy(doc_, side_, s) : doc_.sides().hasTreaty(side_, s);
                if (!fits)
                    continue;
                HexPos cap = getCapitalHex(doc_, s);
                int64_t c = map.getRouteCost(cap.col, cap.row, -1);
                // A negative cost means no route. The strict comparison gives equal costs to the
                // lower side number and leaves out capitals costing 1000 or more.
                if (c >= 0 && c < bestCost)
                    bestCost = c, chosen = s;
            }
        if (chosen < 0)
            continue;
        // The capital is the fallback destination; an armed unit or a scout replaces it with a
        // position found within this turn's move, if there is one.
        HexPos dest = getCapitalHex(doc_, chosen);
        if (w->CanAttackAnyLayer(doc_)) {
            KVORHexRangeOptimizeMoveNowTurn_Intercept near(doc_, map, side_, troop_);
            near.run(t.col, t.row, t.GetMoveRange(doc_));
            if (!near.getPositionList().IsEmpty())
                dest = {near.getPositionList().At(0).col, near.getPositionList().At(0).row};
        } else if (IsScoutType(w->unitType)) {
            KVORHexRangeOptimizeMoveNowTurn_PurposeLayer watch(doc_, map, side_, troop_);
            watch.run(t.col, t.row, t.GetMoveRange(doc_));
            if (!watch.getPositionList().IsEmpty())
                dest = {watch.getPositionList().At(0).col, watch.getPositionList().At(0).row};
        }
        // The destination itself isn't the goal: the staging hex picked for it on this pass's map
        // is. A negative column means none was found, and the loop goes on.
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
            // The staging hex is picked on the approach search's own map, and -1 stands in place
            // of a chosen side.
            HexPos stage = pickStagingHex(approach.map(), e.col, e.row, -1);
            if (stage.col >= 0) {
                take(stage.col, stage.row, 4);
                return true;
            }
        }
    }
    // 5. A carried troop whose carrier runs low on fuel gets off: from a
    // low-air carrier onto the nearest free hex this turn; from a high one a
    // paratroop drops onto a random drop hex when the weather allows (with
    // no drop hex it goes on to the next source).
    if (t.IsCarried() && canTroopAct(doc_, side_, troop_, false) &&
        t.carrierIndex < TroopCount(doc_, side_)) {
        // The condition above has already checked the carrier index against the troop count, so
        // this lookup stays in range.
        const TroopRecord& c = Troop(doc_, side_, t.carrierIndex);
        const WeaponInfo_t* cw = TroopWeapon(doc_, side_, t.carrierIndex);
        // Low fuel means at most two turns of movement: with a move range of 6, a carrier gets
        // here at 12 fuel but not at 13.
        if (cw && c.fuel <= 2 * c.GetMoveRange(doc_) && cw->GetLayer() == 2) {
            KVORHexRangeOptimizeMoveNowTurn now(doc_, *fullMap(), t.GetMoveRange(doc_));
            now.run(t.col, t.row, t.GetMoveRange(doc_));
            // With no free hex this turn, the search goes on to the base step.
            if (!now.getPositionList().IsEmpty()) {
                take(now.getPositionList().At(0).col, now.getPositionList().At(0).row, 5);
                return true;
            }
        } else if (cw && c.fuel <= 2 * c.GetMoveRange(doc_) && cw->GetLayer() <= 1 && (w->flags & 0x400) &&
                   !ov::model::IsFeatureOnForLevel(2, doc_.turn().getWeather())) {
            const std::vector<HexPos> drops = listAirDropHexes(doc_, side_, troop_, t.col, t.row);
            if (!drops.empty()) {
                // The list must not be empty here, or the upper bound would be -1. Four drop hexes
                // give the bounds 0 and 3.
                const HexPos p = drops[size_t(GetRandom(doc_, 0, int(drops.size()) - 1))];
                take(p.col, p.row, 5);
                return true;
            }
        }
    }
    // 6. A troop stationed in a base goes out to any reachable stop hex.
    if (t.IsInBase()) {
        KVORHexRangeMoveableAllPos all(doc_, *fullMap());
        // The range is the troop's fuel, not this turn's move, so the goal may lie several turns
        // away.
        all.run(t.col, t.row, t.fuel);
        // Shuffled after the run has filled the list, so the first stop hex found below is a
        // random one and not the nearest.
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

// Tells whether a code has a behaviour class of its own. From 1 to 46 the one gap is 34. The
// factory's result can't show this, as it returns an object for other codes too.
bool IsBehaviourBuilt(int code)
{
    // Keep in step with CreateBehaviour below.
    static constexpr int kBuilt[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                     31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
    return std::find(std::begin(kBuilt), std::end(kBuilt), code) != std::end(kBuilt);
}

// Never returns null: each call makes a new object, owned by the caller, and a code without its
// own class gets the base pattern. A new code needs a case here and an entry in kBuilt.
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
    case 25:
        return std::make_unique<KVORThinkTroop_BuildBridge>(doc, side, troop, param);
    case 32:
        return std::make_unique<KVORThinkTroop_Destroy>(doc, side, troop, param);
    case 33:
        return std::make_unique<KVORThinkTroop_Repair>(doc, side, troop, param);
    case 35:
        return std::make_unique<KVORThinkTroop_JustDisposalMine>(doc, side, troop, param);
    case 36:
        return std::make_unique<KVORThinkTroop_DisposalMine>(doc, side, troop, param);
    case 37:
        return std::make_unique<KVORThinkTroop_JustAttackMine>(doc, side, troop, param);
    case 39:
        return std::make_unique<KVORThinkTroop_JustDestroyMakeShiftBridge>(doc, side, troop, param);
    case 40:
        return std::make_unique<KVORThinkTroop_JustBombMakeShiftBridge>(doc, side, troop, param);
    case 8:
        return std::make_unique<KVORThinkTroop_Auto>(doc, side, troop, param);
    case 30:
        return std::make_unique<KVORThinkTroop_Jamming>(doc, side, troop, param);
    case 31:
        return std::make_unique<KVORThinkTroop_SupplyTroop>(doc, side, troop, param);
    case 38:
        return std::make_unique<KVORThinkTroop_SpecialMegaAttack>(doc, side, troop, param);
    case 4:
        return std::make_unique<KVORThinkTroop_SupportInf>(doc, side, troop, param);
    case 5:
        return std::make_unique<KVORThinkTroop_SupportInfNoMove>(doc, side, troop, param);
    case 15:
        return std::make_unique<KVORThinkTroop_GuradShip>(doc, side, troop, param);
    case 16:
        return std::make_unique<KVORThinkTroop_GuradAir>(doc, side, troop, param);
    case 7:
        return std::make_unique<KVORThinkTroop_Supply>(doc, side, troop, param);
    case 21:
        return std::make_unique<KVORThinkTroop_Fill>(doc, side, troop, param);
    case 17:
        return std::make_unique<KVORThinkTroop_BeProvideAir>(doc, side, troop, param);
    case 18:
        return std::make_unique<KVORThinkTroop_BeProvideLand>(doc, side, troop, param);
    case 19:
        return std::make_unique<KVORThinkTroop_BeProvideShip>(doc, side, troop, param);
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
    case 20:
        return std::make_unique<KVORThinkTroop_MoveContain>(doc, side, troop, param);
    case 27:
        return std::make_unique<KVORThinkTroop_TransportRide>(doc, side, troop, param);
    default:
        // Code 34, or a number outside 1 to 46, ends here.
        return std::make_unique<KVORThinkTroopPattern>(doc, side, troop, param);
    }
}

} // namespace ov::ai
