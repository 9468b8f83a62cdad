/*
 * Sends a troop to look at badly scouted areas, and holds the step that puts a ground troop on a
 * threatened own base. The plan lives in the troop's think task: task 2 watches a base from the
 * hex in a and b, task 1 merely stands at such a hex. searchPlan writes the task, tryInPlace
 * judges whether it still holds, and carryOut moves by it. carryOut ends by recomputing the side's
 * scout levels, which the next planning reads, so that step has to follow the move.
 */
#include "ai/behaviours_scout.h"

#include "ai/range_analyses.h"
#include "ai/rank_maps_targets.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/threat_checks.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

namespace {

bool IsSeaWatcher(int unitType)
{
    return unitType == 7 || unitType == 9 || unitType == 15;
}

} // namespace

int CurrentTurn(KVORDocument& doc)
{
    return doc.turn().phase().GetTurn();
}

bool OccupyNearbyBuildings(KVORDocument& doc, int side, int troop, KVOROptimizeProc& map)
{
    const TroopRecord& t = Troop(doc, side, troop);
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    if (!w || w->GetLayer() != 3)
        return false;
    KVORHexRangeListupMyBuild mine(doc, map, t.GetMoveRange(doc), side);
    mine.run(t.col, t.row, t.GetMoveRange(doc));
    const HexPositionList& list = mine.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        // A base counts as threatened when this search of radius 4 around it finds an enemy
        // occupier; the others are passed over.
        KVORHexRangeOccupyTroop threat(doc, SideOfCode(side));
        threat.setModes(1);
        threat.run(list.At(i).col, list.At(i).row, 4);
        if (!threat.found())
            continue;
        KVORThinkTroop_MoveTo go(doc, side, troop, 2);
        go.setMaps(&map, nullptr, nullptr);
        go.setDestination(list.At(i).col, list.At(i).row);
        go.run();
        // The record is read again because the move may have cost the troop its life or its
        // action. If it can still act, the next threatened base is tried.
        const TroopRecord& after = Troop(doc, side, troop);
        if (!after.IsValid() || after.HasActed())
            return true;
    }
    return false;
}

int ScoutLandNeed(int unitType)
{
    if (unitType == 8 || unitType == 14)
        return 1;
    return IsSeaWatcher(unitType) ? 2 : 0;
}

int KVORThinkTroop_Scout::bestLayer()
{
    const WeaponInfo_t* w = weapon();
    return w ? w->GetLongestSightLayer() : 3;
}

bool KVORThinkTroop_Scout::isBaseScouted(int basePlusOne, int layer)
{
    for (int i = 0; i < TroopCount(doc_, side_); ++i) {
        const TroopRecord& o = Troop(doc_, side_, i);
        const WeaponInfo_t* w = TroopWeapon(doc_, side_, i);
        // Only task 2 counts, since in task 1 the key holds an area column that could happen to
        // equal a base number. A scout whose longest sight is in another layer does not block this
        // one.
        if (i != troop_ && o.IsActive() && w && GetThinkTask(o).task == 2 &&
            GetThinkTask(o).key == basePlusOne && w->GetLongestSightLayer() == layer)
            return true;
    }
    return false;
}

bool KVORThinkTroop_Scout::tryInPlace()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    ThinkTask k = GetThinkTask(t);
    if (!w)
        return false;
    const int layer = bestLayer();
    const bool there = t.col == k.a && t.row == k.b;
    // Task 1 is only a journey: it ends on arrival, or earlier once the area's scout level in this
    // layer has reached 8.
    if (k.task == 1)
        return StrategicAnalysisOf(doc_).getScoutLevel(k.a / kAreaSize, k.b / kAreaSize, layer) < 8 && !there;
    if (k.task != 2 || k.key <= 0 || k.key > BaseCount(doc_))
        return false;
    // A base that has gained an owner is no longer worth watching, even if the scout is still on
    // its way.
    if (Base(doc_, k.key - 1).owner1 != 0)
        return false;
    if (!there)
        return true;
    const int sight = t.GetSightRange(doc_, layer);
    KVORHexRangeCheckTypeWeapon other(doc_, SideOfCode(side_), w->unitType);
    // Starting at ring 1 leaves out the troop's own hex, so it does not find itself. The radius is
    // the sight range but at most 4: sight 6 searches 4 hexes, sight 2 searches 2.
    other.setMinRing(1);
    other.run(t.col, t.row, std::min(sight, 4));
    if (other.found())
        return false;
    const int turn = CurrentTurn(doc_);
    // A d of 0 means the watch has no starting turn yet; it begins at the first check made on the
    // hex.
    if (k.d == 0)
        k.d = turn;
    KVORHexRangeCheckEnemy enemy(doc_, SideOfCode(side_));
    enemy.setLayerMask(1 << layer);
    enemy.run(t.col, t.row, sight);
    bool keep;
    if (enemy.found()) {
        k.d = turn;
        keep = true;
    } else {
        // The watch lasts three turns from its start or the last sighting. With d at 5 it goes on
        // in turns 6 and 7 and ends in turn 8, as 5 + 3 is no longer above 8.
        keep = k.d + 3 > turn;
    }
    // k is a copy, so the new turn in d has to be written back to the record.
    SetThinkTask(t, k.task, k.a, k.b, k.key, k.d, k.e);
    return keep;
}

bool KVORThinkTroop_Scout::searchPlan()
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc_);
    const int layer = bestLayer(), need = ScoutLandNeed(w->unitType);
    const int sight = t.GetSightRange(doc_, layer);
    KVORAnalyzeMapRangeScoutRate areas(doc_, sa, 0, 7, layer);
    areas.setNeedLandB(need == 1);
    areas.setNeedLandA(need == 2);
    const bool aboard = t.IsCarried() && w->GetLayer() <= 2;
    areas.run(t.col / kAreaSize, t.row / kAreaSize, aboard ? 0 : 1, aboard ? 1 : 100);
    KVOROptimizeProc& plain = *ensurePlainMap();
    const HexPositionList& list = areas.list();
    for (int i = 0; i < list.Count(); ++i) {
        const int ac = list.At(i).col, ar = list.At(i).row;
        KVORAnalyzeAreaRangeBuild bases(doc_, sa, side_);
        bases.setCollect(true, false, false, false);
        bases.run(ac, ar);
        for (int j = 0; j < bases.list().Count(); ++j) {
            const HexPositionEntry& e = bases.list().At(j);
            const int base1 = int(e.key);
            const int land = Base(doc_, base1 - 1).land;
            // Sea watchers take only bases on land 39 or 40. A base already watched in the same
            // layer is left to its scout.
            if ((IsSeaWatcher(w->unitType) && land != 39 && land != 40) || isBaseScouted(base1, layer))
                continue;
            KVORHexRangeMinDisTarget watch(doc_, side_, plain);
            watch.setTypeCheck(w->unitType, sight);
            watch.setLandTestB(need == 1);
            watch.setLandTestA(need == 2);
            // The watching hex lies 2 to 8 hexes from the base, so the scout stops neither on the
            // base nor beside it.
            watch.setMinRing(2);
            watch.run(e.col, e.row, 8);
            if (watch.bestCol >= 0) {
                SetThinkTask(t, 2, watch.bestCol, watch.bestRow, base1);
                return true;
            }
        }
        // Reached only when no base in this area gave a watching hex; the next area is tried after
        // this.
        KVORAnalyzeAreaRangeOptimizeMin stand(doc_, sa, side_, plain);
        stand.setTypeCheck(w->unitType, sight);
        stand.setLandTestB(need == 1);
        stand.setLandTestA(need == 2);
        if (stand.run(ac, ar) > 0) {
            const HexPositionEntry& p = stand.list().At(0);
            SetThinkTask(t, 1, p.col, p.row, p.col / kAreaSize, p.row / kAreaSize);
            return true;
        }
    }
    return false;
}

void KVORThinkTroop_Scout::carryOut()
{
    const WeaponInfo_t* w = weapon();
    if (!OccupyNearbyBuildings(doc_, side_, troop_, *fullMap())) {
        AttackChoice choice;
        ThinkTask k = GetThinkTask(troop());
        // Sea watchers prefer a target to attack over going on to their planned hex.
        if (w && IsSeaWatcher(w->unitType) && searchAttackTarget(choice))
            attackTarget(choice);
        else
            moveToward(k.a, k.b, 1, 0, 0);
    }
    // What the troop saw on its way changes where the next scout goes.
    StrategicAnalysisOf(doc_).updateScoutLevels(doc_, SideOfCode(side_));
}

} // namespace ov::ai
