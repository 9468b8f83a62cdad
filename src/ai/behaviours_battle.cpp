/*
 * Chooses and carries out jobs for a single troop: holding a contested area, bombing a base,
 * watching a base or posting a radar vehicle. Each searchPlan records its choice in the troop's
 * think task (7, 11, 12 or 19), tryInPlace tests whether such a stored task still holds, and
 * carryOut reads it back to order the move or attack. The task's key is a packed area for task 7
 * and a base index + 1 for the others. A radar retreat is the exception: it lives in a member and
 * writes no task.
 */
#include "ai/behaviours_battle.h"

#include "ai/behaviours_defence.h"
#include "ai/behaviours_occupy.h"
#include "ai/behaviours_scout.h"
#include "ai/move_ranges.h"
#include "ai/range_analyses.h"
#include "ai/rank_maps_targets.h"
#include "ai/strategic_analysis.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "model/weather_holder.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <vector>

namespace ov::ai {

using namespace ov::rules;

namespace {

// The base (index + 1) exists.
bool ValidBase(KVORDocument& doc, int basePlusOne)
{
    // Base numbers in think tasks start at 1, so 0 means none and callers subtract 1 before they
    // index the base list.
    return basePlusOne > 0 && basePlusOne <= BaseCount(doc);
}

// Own power of the category against the hostile power of its layer in the
// hex's area leaves the hex safe (category 6 reads 0 for both).
bool IsSafeBaseHex(KVORDocument& doc, int col, int row, int category)
{
    // Category power is read per area, so the hex is divided by kAreaSize; getPowerAtHex takes the
    // hex itself.
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc);
    return IsSafeBasePower(sa.getCategoryPower(0, col / kAreaSize, row / kAreaSize, category),
                           sa.getPowerAtHex(2, col, row, category));
}

// Counts a troop that already holds the task too, the caller included. That is why tryInPlace
// allows a count equal to the limit while searchPlan needs it to be below.
int CountWatchers(KVORDocument& doc, int side, int basePlusOne)
{
    int n = 0;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& o = Troop(doc, side, i);
        if (o.IsActive() && GetThinkTask(o).task == 12 && GetThinkTask(o).key == basePlusOne)
            ++n;
    }
    return n;
}

// The alternate form of the weapon (cell 57: its number + 1); null without one.
const WeaponInfo_t* AlternateOf(KVORDocument& doc, const WeaponInfo_t& w)
{
    return w.upgradeTarget != 0 ? &WeaponInfo(doc, w.upgradeTarget - 1) : nullptr;
}

} // namespace

// With own power 100, hostile power 50 is contested (2 x 50 >= 100) and 49 is not. With own power
// 0, hostile power 1 is enough.
bool IsAreaContested(int hostile, int own)
{
    return hostile > 0 && 2 * hostile >= own;
}

// Parameters outside 0-2 are clamped: -1 gives 4 turns and 5 gives 8.
int WatchLength(int param)
{
    static constexpr int kTurns[3] = {4, 6, 8};
    return kTurns[std::clamp(param, 0, 2)];
}

// Clamped in the same way, so the limit stays between 2 and 6 troops.
int WatchLimit(int param)
{
    static constexpr int kTroops[3] = {2, 4, 6};
    return kTroops[std::clamp(param, 0, 2)];
}

// The exemption for nonzero kind groups applies in weather 1 alone; in other weather the feature
// level decides for both groups alike.
bool IsBombingGrounded(int weather, int kindGroup)
{
    return ov::model::IsFeatureOnForLevel(1, weather) && !(weather == 1 && kindGroup != 0);
}

// ---- Code 6: battle line ----

bool KVORThinkTroop_BattleLine::tryInPlace()
{
    const WeaponInfo_t* w = weapon();
    ThinkTask k = GetThinkTask(troop());
    if (k.task != 7 || !w)
        return false;
    // Reverses PackArea: area column 3, row 5 is stored as 5 x 256 + 3 = 1283, and the mask and
    // shift give 3 and 5 back.
    const int ac = k.key & 0xFF, ar = (k.key >> 8) & 0xFF, category = w->GetRoleClass();
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc_);
    // Power is read afresh, so the troop gives up the line once the area is no longer contested
    // for its weapon's category.
    return IsAreaContested(sa.getPower(2, ac, ar, category), sa.getCategoryPower(1, ac, ar, category));
}

// Takes the first area in list order whose best reachable hex really lies inside it; later areas
// are not compared.
bool KVORThinkTroop_BattleLine::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!w || !mayLeaveCarrier())
        return false;
    TroopRecord& t = troop();
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc_);
    const int ac = t.col / kAreaSize, ar = t.row / kAreaSize;
    KVORAnalyzeMapRangePowerRate contested(doc_, sa, w->GetRoleClass());
    KVORAnalyzeMapRangeOccupyRate open(doc_, sa, 1, 14);
    // Declared outside the fallback below because areas may point at its list for the whole loop.
    HexPositionList* areas = &contested.list();
    // The second search runs only if no contested area turned up.
    if (contested.run(ac, ar, 0, 100) == 0) {
        open.run(ac, ar, 0, 100);
        areas = &open.list();
    }
    for (int i = 0; i < areas->Count(); ++i) {
        const int c = areas->At(i).col, r = areas->At(i).row;
        int c0, r0, c1, r1;
        sa.getAreaRect(c, r, c0, r0, c1, r1);
        KVORHexRangeMinMove near(doc_, *fullMap());
        near.setIgnoreZone(true);
        near.setSafeMode(false);
        // Starts from the middle of the area: columns 8 to 15 give (8 + 15) / 2 = 11.
        near.run((c0 + c1) / 2, (r0 + r1) / 2, t.fuel);
        // The best hex may fall outside the area, so it is checked against the rectangle, both
        // edges included.
        if (near.bestCol >= c0 && near.bestCol <= c1 && near.bestRow >= r0 && near.bestRow <= r1) {
            SetThinkTask(t, 7, near.bestCol, near.bestRow, PackArea(c, r));
            return true;
        }
    }
    return false;
}

// Attack comes first, then occupying buildings nearby, and the walk to the stored hex only when
// neither was done.
void KVORThinkTroop_BattleLine::carryOut()
{
    AttackChoice choice;
    if (searchAttackTarget(choice)) {
        attackTarget(choice);
        return;
    }
    if (OccupyNearbyBuildings(doc_, side_, troop_, *fullMap()))
        return;
    ThinkTask k = GetThinkTask(troop());
    moveToward(k.a, k.b, 0, 0, 0);
}

// ---- Code 11: bombing ----

int KVORThinkTroop_Bomb::bombSlot()
{
    // Looked up anew at each call, so a slot that became unusable after planning is noticed; a
    // negative result means none.
    return FindFirstUsableSlot(doc_, side_, troop_, 0, 0);
}

bool KVORThinkTroop_Bomb::tryInPlace()
{
    ThinkTask k = GetThinkTask(troop());
    if (k.task != 11 || bombSlot() < 0 || !ValidBase(doc_, k.key))
        return false;
    const ov::model::BaseRecord& b = Base(doc_, k.key - 1);
    // owner1 is the side + 1, with 0 for unowned. The task ends when the base turns friendly or is
    // destroyed; an unowned base does not end it.
    return !(b.owner1 != 0 && IsFriendly(doc_, SideOfCode(side_), b.owner1 - 1)) && !b.IsDestroyed();
}

bool KVORThinkTroop_Bomb::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!w || !RuleOption(doc_, kOption21Bombing) ||
        IsBombingGrounded(doc_.turn().getWeather(), w->GetKindGroup()))
        return false;
    const int slot = bombSlot();
    if (slot < 0)
        return false;
    TroopRecord& t = troop();
    const int range = w->GetSlotArmsValue1(doc_, slot);
    const int own = SideOfCode(side_);
    // Bit s + 1 stands for side s, the same offset as in owner1. Enemies 2 and 5 give 8 + 64 = 72.
    int mask = 0;
    for (int s = 0; s < 8; ++s)
        if (s != own && IsSideAlive(doc_, s) && IsEnemy(doc_, own, s))
            mask |= 1 << (s + 1);
    // Two moves' worth of travel, capped by fuel, plus the weapon's range: move range 10, fuel 15
    // and range 3 give min(20, 15) + 3 = 18. A factor of -1 would leave fuel as the only cap.
    const int reach =
        (reachFactor_ == -1 ? int(t.fuel) : std::min(t.GetMoveRange(doc_) * reachFactor_, int(t.fuel))) +
        range;
    KVORHexRangeBombTarget targets(doc_, side_, troop_, reach, mask, range, fullMap());
    targets.runFromTroop();
    const HexPositionList& list = targets.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        // The base struck: at the hex, or the bridge next to it for a ground troop.
        const int packed = int(list.At(i).key);
        // The key holds the column in the low 16 bits and the row above them.
        const int base1 = HexBaseNo(doc_, packed & 0xFFFF, packed >> 16);
        if (base1 <= 0 || IsBaseTargetedByOccupier(doc_, side_, troop_, base1) ||
            !IsOccupationTarget(doc_, base1, side_, treaty_ != 0))
            continue;
        // No hex is stored; carryOut takes it from the base record.
        SetThinkTask(t, 11, 0, 0, base1);
        return true;
    }
    return false;
}

// Looks for a firing hex around the base that one move can reach, and falls back to walking toward
// the base.
void KVORThinkTroop_Bomb::carryOut()
{
    const WeaponInfo_t* w = weapon();
    const int slot = bombSlot();
    ThinkTask k = GetThinkTask(troop());
    if (!w || slot < 0 || !ValidBase(doc_, k.key))
        return;
    const int range = w->GetSlotArmsValue1(doc_, slot);
    const ov::model::BaseRecord& b = Base(doc_, k.key - 1);
    KVORHexRangeMinMoveArea fire(doc_, *fullMap());
    fire.setCostLimit(troop().GetMoveRange(doc_));
    // Range 1 needs a minimum of 0, since a minimum ring of 2 would lie beyond the weapon's reach.
    fire.setMinRing(range > 1 ? 2 : 0);
    fire.setIgnoreZone(true);
    fire.setSafeMode(true);
    fire.run(b.col, b.row, range);
    int col, row;
    // The target base is packed as row x 65536 + column, so column 12, row 3 gives 196620; the
    // slot goes along as the last argument.
    if (fire.getBestHex(col, row))
        moveToward(col, row, 5, int64_t(b.row) * 65536 + b.col, slot);
    else
        moveToward(b.col, b.row, 0, 0, 0);
}

// ---- Code 12: watch a base ----

bool KVORThinkTroop_CautionBuild::tryInPlace()
{
    ThinkTask k = GetThinkTask(troop());
    if (k.task != 12 || !ValidBase(doc_, k.key))
        return false;
    const ov::model::BaseRecord& b = Base(doc_, k.key - 1);
    // Only a friendly owner ends the watch here; an unowned base may still be watched.
    if (b.owner1 != 0 && IsFriendly(doc_, SideOfCode(side_), b.owner1 - 1))
        return false;
    // k.d is the turn the watch began. With parameter 1, a watch begun on turn 10 lasts through
    // turn 15 and ends on turn 16.
    if (CurrentTurn(doc_) >= k.d + WatchLength(param_))
        return false;
    return CountWatchers(doc_, side_, k.key) <= WatchLimit(param_);
}

bool KVORThinkTroop_CautionBuild::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!w || !mayLeaveCarrier())
        return false;
    TroopRecord& t = troop();
    KVORRankMinBuildFromEnemyCapital bases(doc_, side_, troop_, 2 * t.GetMoveRange(doc_), fullMap());
    bases.setTakeUnownedAndOthers();
    bases.runFromTroop();
    HexPositionList& list = bases.getPositionList();
    // A light shuffle: 12 bases get 3 random swaps, so the ranking mostly survives but troops do
    // not all pick the same base. Lists of 0 or 1 entries are left alone.
    if (list.Count() > 1)
        for (int n = std::max(1, list.Count() / 4); n > 0; --n)
            list.Swap(GetRandom(doc_, 0, list.Count() - 1), GetRandom(doc_, 0, list.Count() - 1));
    const int current = GetThinkTask(t).key;
    for (int i = 0; i < list.Count(); ++i) {
        const HexPositionEntry& e = list.At(i);
        const int base1 = int(e.key) + 1;
        // Skipping the present key makes a troop whose watch has ended move on to another base.
        if (base1 == current || IsSafeBaseHex(doc_, e.col, e.row, w->GetRoleClass()) ||
            CountWatchers(doc_, side_, base1) >= WatchLimit(param_))
            continue;
        // The current turn is stored as the start that tryInPlace measures the watch from.
        SetThinkTask(t, 12, 0, 0, base1, CurrentTurn(doc_));
        return true;
    }
    return false;
}

void KVORThinkTroop_CautionBuild::carryOut()
{
    const WeaponInfo_t* w = weapon();
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (!w || !ValidBase(doc_, k.key))
        return;
    const ov::model::BaseRecord& b = Base(doc_, k.key - 1);
    KVORHexRankCautionBuild spots(doc_, side_, troop_, t.fuel, k.key - 1, b.col, b.row, fullMap());
    spots.setBestOnly(true);
    if (spots.runAroundBase() == 0)
        return;
    int col = spots.getPositionList().At(0).col, row = spots.getPositionList().At(0).row;
    const int u = w->unitType;
    // For these unit types a hex from the search over this turn's move range replaces the ranked
    // one; if that search finds nothing, the ranked hex stands.
    if (u == 7 || u == 8 || u == 9 || u == 14 || u == 15 || u == 19) {
        KVORHexRangeOptimizeMoveNowTurn_PurposeLayer free(doc_, *fullMap(), side_, troop_);
        if (free.run(t.col, t.row, t.GetMoveRange(doc_)) > 0)
            col = free.getPositionList().At(0).col, row = free.getPositionList().At(0).row;
    }
    moveToward(col, row, 1, 0, 0);
}

// ---- Code 22: radar post ----

bool KVORThinkTroop_UntiAirRader::isPostTaken(int col, int row)
{
    const WeaponInfo_t* w = weapon();
    const WeaponInfo_t* alt = w ? AlternateOf(doc_, *w) : nullptr;
    if (!alt)
        return false;
    // Tests with the sight of the alternate form, not the present one, because that is the range
    // the post would cover once changed.
    KVORHexRangeCheckTypeWeapon check(doc_, SideOfCode(side_), w->unitType);
    check.run(col, row, alt->sightRange[1]);
    return check.found();
}

bool KVORThinkTroop_UntiAirRader::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    const WeaponInfo_t* alt = w ? AlternateOf(doc_, *w) : nullptr;
    if (!alt)
        return false;
    // The other form sees no farther, so no post is sought. Success is reported through retreat_
    // alone, and carryOut must run on this same object.
    if (alt->sightRange[1] <= w->sightRange[1]) {
        retreat_ = 1;
        return true;
    }
    const int own = SideOfCode(side_);
    std::vector<int> bases;
    for (int b = 0; b < BaseCount(doc_); ++b)
        if (Base(doc_, b).owner1 == own + 1)
            bases.push_back(b);
    // A side without bases has nowhere to post the radar.
    if (bases.empty())
        return false;
    const int base = bases[size_t(GetRandom(doc_, 0, int(bases.size()) - 1))];
    const ov::model::BaseRecord& b = Base(doc_, base);
    const HexPos cap = getCapitalHex(doc_, side_);
    // The distance passed is at least 4: a base 2 hexes from the capital gives 4, one 9 hexes away
    // gives 9.
    KVORHexRangeDistance spots(doc_, cap.col, cap.row, std::max(HexDistance(cap, {b.col, b.row}), 4),
                               fullMap());
    spots.run(b.col, b.row, 4);
    const HexPositionList& list = spots.getPositionList();
    if (list.IsEmpty())
        return false;
    // One random hex is drawn; if its post is taken, the whole search fails without a second draw.
    const HexPositionEntry& e = list.At(GetRandom(doc_, 0, list.Count() - 1));
    if (isPostTaken(e.col, e.row))
        return false;
    // A turn of 0 marks the radar as not yet raised, and the last value is the weapon number it
    // will have once it is.
    SetThinkTask(troop(), 19, e.col, e.row, base + 1, 0, w->upgradeTarget - 1);
    return true;
}

bool KVORThinkTroop_UntiAirRader::tryInPlace()
{
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (k.task != 19 || !ValidBase(doc_, k.key) || Base(doc_, k.key - 1).owner1 != SideOfCode(side_) + 1)
        return false;
    const int turn = CurrentTurn(doc_);
    // A nonzero turn means the radar is up; it is the turn of the last sighting, or of the raising
    // if there was none.
    if (k.d != 0) {
        for (int layer = 0; layer < 3; ++layer) {
            KVORHexRangeCheckEnemy enemy(doc_, SideOfCode(side_));
            enemy.setLayerMask(1 << layer);
            enemy.run(t.col, t.row, t.GetSightRange(doc_, layer));
            if (enemy.found()) {
                // An enemy in sight on layers 0 to 2 restarts the waiting time.
                SetThinkTask(t, k.task, k.a, k.b, k.key, turn, k.e);
                return true;
            }
        }
        // After a last sighting on turn 10 the post is kept through turn 16 and given up on turn
        // 17.
        return k.d + 6 >= turn;
    }
    // The change of form has happened, so the clock starts now.
    if (t.weaponNo == k.e) {
        SetThinkTask(t, k.task, k.a, k.b, k.key, turn, k.e);
        return true;
    }
    // Still on the way: the task is dropped if another radar has covered the post meanwhile.
    return !isPostTaken(k.a, k.b);
}

void KVORThinkTroop_UntiAirRader::carryOut()
{
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    if (retreat_) {
        moveToward(t.col, t.row, 7, 0, 0);
    } else if (k.d != 0) {
        holdPosition();
    } else {
        // Mode 7 is ordered only when the troop stands on the post; until then mode 0 brings it
        // there.
        moveToward(k.a, k.b, t.col == k.a && t.row == k.b ? 7 : 0, 0, 0);
    }
}

} // namespace ov::ai
