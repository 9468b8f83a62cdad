// Engineer, demolition and mine behaviours.
#include "ai/behaviours_engineer.h"

#include "ai/behaviours_occupy.h"
#include "ai/bridge_search.h"
#include "ai/move_ranges.h"
#include "ai/rank_maps.h"
#include "ai/rank_maps_targets.h"
#include "ai/strategic_analysis.h"
#include "ai/target_searches.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/commands/command_rules.h"
#include "rules/actions/facility_actions.h"
#include "rules/map/troop_queries.h"

namespace ov::ai {

using namespace ov::model;
using namespace ov::rules;

namespace {
constexpr int TASK_BUILD_BRIDGE = 21;
constexpr int TASK_DISPOSAL_MINE = 31;
constexpr int TASK_REPAIR = 28;
constexpr int TASK_DESTROY = 27;
constexpr int TASK_OCCUPY = 3;
constexpr int UNIT_ENGINEER = 33;
constexpr int ABILITY_GROUND_MINES = 0x1;
constexpr int ABILITY_SEA_MINES = 0x2;
constexpr int ABILITY_ENGINEERING = 0x100 | 0x1000;
constexpr int KIND_AREA = 0x4;
constexpr int KIND_INDIRECT = 0x80;

// A 16-bit hex of a think task: column in the low byte, row in the high.
HexPos TaskHex(int packed)
{
    // 1283 is 5 * 256 + 3, so column 3 and row 5. The masks also undo sign extension: row 200,
    // column 3 kept as a signed 16-bit -14333 still reads back correctly.
    return {packed & 0xFF, (packed >> 8) & 0xFF};
}

bool HasAbility(const WeaponInfo_t* w, int flags)
{
    // One matching bit is enough, so either engineering bit qualifies. A null weapon gives false,
    // which lets callers use the weapon freely after a true result.
    return w && (w->flags & flags);
}

// How much of a bridge the troop can blow up with its own hands.
int DemolitionPower(KVORDocument& doc, const TroopRecord& t, const WeaponInfo_t& w)
{
    // Six engineers count as 30; other unit types use their strength percentage instead.
    return w.unitType == UNIT_ENGINEER ? t.CountMembers() * 5 : t.GetStrengthPercent(doc);
}
} // namespace

// ---- Code 25: bridge building ----

bool KVORThinkTroop_BuildBridge::isBridgeUseful(int col, int row, int farCol, int farRow)
{
    // Parameter 0 accepts any bridge. With 2 the far hex need only not be enemy-owned, with other
    // values it must be our own. A far hex that fails this can still pass by the region test
    // below.
    if (param_ == 0)
        return true;
    if (param_ == 2) {
        if (!doc_.isEnemyHexOwner(side_, farCol, farRow))
            return true;
    } else if (doc_.map().getHex(farCol, farRow).owner1 == side_ + 1) {
        return true;
    }
    RegionMap& regions = StrategicAnalysisOf(doc_).getRegionMap();
    const int island = regions.getRegion(col, row);
    // A bridge within one region joins ground that is already connected, so it is refused. Region
    // 0 is exempt from that comparison.
    return island == 0 || island != regions.getRegion(farCol, farRow);
}

bool KVORThinkTroop_BuildBridge::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    if (k.task != TASK_BUILD_BRIDGE)
        return false;
    // In this task a and b are the hex to stand on, key is the packed site of the bridge and d the
    // packed hex on the far side.
    const HexPos site = TaskHex(k.key), far = TaskHex(k.d);
    if (!IsInsideMap(doc_, k.a, k.b) || !IsInsideMap(doc_, far.col, far.row) ||
        !isBridgeUseful(k.a, k.b, far.col, far.row) || fullMap()->getRouteCost(k.a, k.b, -1) < 0)
        return false;
    KVORTroopBuildBridgeAction action(doc_, side_, troop_);
    if (!action.canBridgeHex(site.col, site.row))
        return false;
    // Still needed while the far side is out of easy reach from the site.
    KVOROptimizeProc crossing(doc_, side_, troop_);
    // Costs are measured from the building hex and not from the troop's present one, because the
    // question is whether the river can already be crossed there. The settings have to precede
    // buildMaps, which uses them.
    crossing.setOrigin({k.a, k.b});
    crossing.setTarget(far.col, far.row);
    crossing.setSafeRoute(false);
    crossing.setMarkTroops(false);
    crossing.setAreaLimit(false);
    crossing.setAvoidMines(true);
    crossing.setMoveLimit(TroopFuel(doc_, side_, troop_));
    crossing.buildMaps();
    NoteMapBuilt(crossing);
    const int64_t c = crossing.getRouteCost(far.col, far.row, -1);
    // An unreachable far side or a cost of 12 and more keeps the task; a cost of 11 or less means
    // a usable way exists and drops it.
    return c < 0 || c > 11;
}

bool KVORThinkTroop_BuildBridge::searchPlan()
{
    TroopRecord& t = troop();
    // At least 3 engineering supplies are needed before a site is searched for.
    if (t.SumEngineeringSupplies(doc_) <= 2)
        return false;
    const int island = StrategicAnalysisOf(doc_).getRegionMap().getRegion(t.col, t.row);
    KVORHexRangeBuildBridge search(doc_, side_, troop_, *fullMap(), island, *ensurePlainMap());
    search.run(t.col, t.row, TroopFuel(doc_, side_, troop_));
    search.shuffleAll();
    const auto& list = search.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.At(i);
        // The value packs two hexes of 16 bits each, the site low and the far side high.
        // 0x07060506 gives site column 6, row 5 and far column 6, row 7; the entry's own column
        // and row are where the troop stands.
        const uint32_t v = uint32_t(e.value);
        const HexPos far{int(v >> 16 & 0xFF), int(v >> 24 & 0xFF)};
        if (!isBridgeUseful(e.col, e.row, far.col, far.row))
            continue;
        SetThinkTask(t, TASK_BUILD_BRIDGE, e.col, e.row, int(int16_t(v & 0xFFFF)), int(int16_t(v >> 16)));
        return true;
    }
    return false;
}

void KVORThinkTroop_BuildBridge::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    const HexPos site = TaskHex(k.key), far = TaskHex(k.d);
    // The task keeps hexes in bytes but the command wants the row shifted by 16 bits, so both are
    // repacked: 1283 becomes 5 * 65536 + 3 = 327683.
    moveToward(k.a, k.b, 8, PackSpecialHex(site.col, site.row), PackSpecialHex(far.col, far.row));
}

// ---- Code 32: demolition ----

bool KVORThinkTroop_Destroy::isDemolitionTarget(int basePlusOne)
{
    return !IsBaseTargetedByOccupier(doc_, side_, troop_, basePlusOne) &&
           IsOccupationTarget(doc_, basePlusOne, side_, treaty_ != 0);
}

bool KVORThinkTroop_Destroy::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    if (k.task != TASK_DESTROY)
        return false;
    // A positive key names a base; key 0 means the target is the bridge hex packed in d. An
    // unowned base stays valid until it is destroyed.
    if (k.key > 0 && k.key <= BaseCount(doc_)) {
        const BaseRecord& b = Base(doc_, k.key - 1);
        // A base that has gone to a side we are not at war with is dropped.
        if (b.owner1 >= 1 && !IsEnemy(doc_, b.owner1 - 1, side_))
            return false;
        return !b.IsDestroyed();
    }
    const HexPos h = TaskHex(k.d);
    // The land is read again because the bridge may have gone since the plan was made.
    return k.key == 0 && IsInsideMap(doc_, h.col, h.row) &&
           HexLandId(doc_, h.col, h.row) == LAND_MAKESHIFT_BRIDGE;
}

bool KVORThinkTroop_Destroy::searchPlan()
{
    if (!RuleOption(doc_, kOption21Bombing) || !HasAbility(weapon(), ABILITY_ENGINEERING))
        return false;
    TroopRecord& t = troop();
    // A carried troop already meant to occupy a base is not diverted to demolition.
    if (t.IsCarried() && (GetThinkTask(t).task == TASK_OCCUPY || GetAssignedBase(t) != 0))
        return false;
    int mask = 0;
    // Bit s + 1 matches the owner1 numbering, so enemies 0 and 3 give 0x12. Bit 0, for unowned,
    // stays clear.
    for (int s = 0; s < 8; ++s)
        if (s != side_ && IsSideAlive(doc_, s) && IsEnemy(doc_, s, side_))
            mask |= 1 << (s + 1);
    const int range = t.GetMoveRange(doc_);
    // A move range of 5 gives a reach of 20 for parameter 0, 10 for parameter 1 and 15 for the
    // others.
    const int reach = 2 * range + (param_ == 0 ? 2 * range : param_ == 1 ? 0 : range);
    KVORHexRangeBombTarget targets(doc_, side_, troop_, reach, mask, 0, fullMap());
    targets.runFromTroop();
    const auto& list = targets.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.At(i);
        // The key holds the target hex, column in the low 16 bits, while the entry's column and
        // row are the place to work from.
        const int tc = int(e.key & 0xFFFF), tr = int((e.key >> 16) & 0xFFFF);
        const int b1 = HexBaseNo(doc_, tc, tr);
        if (b1 > 0 && isDemolitionTarget(b1)) {
            SetThinkTask(t, TASK_DESTROY, e.col, e.row, b1, 0, 0);
            return true;
        }
    }
    // Only parameter 1 goes on to look for bridges when no base was found.
    if (param_ != 1)
        return false;
    // Enemy bridges that can go without cutting our own ground.
    const int half = TroopFuel(doc_, side_, troop_) / 2;
    KVORHexRangeDestroyBridgeDefensive bridges(doc_, side_, *fullMap(), half);
    bridges.run(t.col, t.row, half);
    const auto& found = bridges.getPositionList();
    for (int i = 0; i < found.Count(); ++i) {
        const auto& e = found.At(i);
        const int bc = int(e.key & 0xFFFF), br = int((e.key >> 16) & 0xFFFF);
        const int b1 = HexBaseNo(doc_, bc, br);
        if (b1 == 0 || isDemolitionTarget(b1)) {
            // The bridge goes into d as row * 256 + column, the form TaskHex reads. With b1 at 0
            // the later checks use that hex and not a base.
            SetThinkTask(t, TASK_DESTROY, e.col, e.row, b1, br * 256 + bc, 0);
            return true;
        }
    }
    return false;
}

void KVORThinkTroop_Destroy::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    HexPos target{-1, -1};
    if (k.key > 0 && k.key <= BaseCount(doc_))
        target = {Base(doc_, k.key - 1).col, Base(doc_, k.key - 1).row};
    else if (const HexPos h = TaskHex(k.d);
             IsInsideMap(doc_, h.col, h.row) && HexLandId(doc_, h.col, h.row) == LAND_MAKESHIFT_BRIDGE)
        target = h;
    // If the bridge has vanished or the key is out of range, target stays at -1 and no order is
    // given.
    if (target.col >= 0)
        moveToward(k.a, k.b, 10, PackSpecialHex(target.col, target.row), -1);
}

// ---- Code 33: repair ----

bool KVORThinkTroop_Repair::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    if (k.task != TASK_REPAIR || k.key <= 0 || k.key > BaseCount(doc_))
        return false;
    const BaseRecord& b = Base(doc_, k.key - 1);
    // The job ends when the base passes to a side that is not friendly or its damage is made good.
    return b.owner1 >= 1 && IsFriendly(doc_, side_, b.owner1 - 1) && b.IsBelowLandLimit(Land(doc_, b.land));
}

bool KVORThinkTroop_Repair::searchPlan()
{
    if (!RuleOption(doc_, kOption21Bombing) || !HasAbility(weapon(), ABILITY_ENGINEERING))
        return false;
    TroopRecord& t = troop();
    KVORHexRangeRepairTarget targets(doc_, side_, troop_, 3 * t.GetMoveRange(doc_), fullMap());
    if (param_ == 1)
        targets.setOwnHexMode();
    // The mode must be set before this call, which fills the list.
    targets.runFromTroop();
    if (targets.getPositionList().IsEmpty())
        return false;
    const auto& e = targets.getPositionList().At(0);
    HexPos stand{e.col, e.row};
    // The key is the packed standing hex plus 1, so that 0 can mean none and hex (0, 0) stays
    // expressible: 1284 gives 1283, column 3 and row 5. Without a key the troop stands on the
    // target itself.
    if (e.key > 0)
        stand = {int((e.key - 1) & 0xFF), int(((e.key - 1) >> 8) & 0xFF)};
    SetThinkTask(t, TASK_REPAIR, stand.col, stand.row, HexBaseNo(doc_, e.col, e.row), 0, 0);
    return true;
}

void KVORThinkTroop_Repair::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    if (k.key <= 0 || k.key > BaseCount(doc_))
        return;
    const BaseRecord& b = Base(doc_, k.key - 1);
    // This command takes the base's column and row as two plain numbers, unlike the packed hexes
    // of the bridge and demolition orders.
    moveToward(k.a, k.b, 11, b.col, b.row);
}

// ---- Code 39: blowing up a makeshift bridge ----

bool KVORThinkTroop_JustDestroyMakeShiftBridge::findStand(int limit, int mode)
{
    TroopRecord& t = troop();
    const int range = t.GetMoveRange(doc_);
    KVORHexRangeDestroyMakeShiftBridge bridges(doc_, side_, limit, mode);
    // One hex more than the move range, because the troop works from beside the bridge and need
    // not reach it.
    bridges.run(t.col, t.row, range + 1);
    const auto& list = bridges.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        KVORHexRangeMinMove stand(doc_, *fullMap());
        stand.setIgnoreZone(true);
        stand.setSafeMode(true);
        stand.setCostLimit(range);
        // Ring 1 with radius 1 limits the search to the neighbours, so the troop does not pick the
        // bridge it is about to blow up.
        stand.setMinRing(1);
        stand.run(list.At(i).col, list.At(i).row, 1);
        if (stand.bestCol >= 0) {
            // Stand and bridge are kept in members and not in the think task, so carryOut depends
            // on a successful search on this same object.
            standCol_ = stand.bestCol, standRow_ = stand.bestRow;
            bridgeCol_ = list.At(i).col, bridgeRow_ = list.At(i).row;
            return true;
        }
    }
    return false;
}

bool KVORThinkTroop_JustDestroyMakeShiftBridge::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!RuleOption(doc_, kOption21Bombing) || !HasAbility(w, ABILITY_ENGINEERING))
        return false;
    TroopRecord& t = troop();
    // The second search, by head count in mode 1, runs only if the first found no bridge with a
    // reachable stand.
    return findStand(DemolitionPower(doc_, t, *w), 0) || findStand(t.CountMembers(), 1);
}

void KVORThinkTroop_JustDestroyMakeShiftBridge::carryOut()
{
    if (standCol_ >= 0)
        moveToward(standCol_, standRow_, 10, PackSpecialHex(bridgeCol_, bridgeRow_), -1);
}

// ---- Code 40: bombing a makeshift bridge ----

int KVORThinkTroop_JustBombMakeShiftBridge::bombSlot()
{
    const int slot = FindFirstUsableSlot(doc_, side_, troop_, 0, 0);
    const WeaponInfo_t* w = weapon();
    // With paid ammunition only a cheap bomb is spent on a bridge.
    if (slot < 0 || !w ||
        (RuleOption(doc_, kOption7SupplyCostsFunds) && w->GetSlotArmsValue5(doc_, slot) > 10))
        return -1;
    return slot;
}

bool KVORThinkTroop_JustBombMakeShiftBridge::searchPlan()
{
    if (!RuleOption(doc_, kOption21Bombing))
        return false;
    const int slot = bombSlot();
    if (slot < 0)
        return false;
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    const int range = w->GetSlotArmsValue1(doc_, slot), moveRange = t.GetMoveRange(doc_);
    // Only with the indirect flag is the move range added: range 3 and move range 6 search 9 hexes
    // with it and 3 without.
    const int reach = range + ((w->GetSlotArmsFlags(doc_, slot) & KIND_INDIRECT) ? moveRange : 0);
    KVORHexRangeDestroyMakeShiftBridge bridges(doc_, side_,
                                               w->GetSlotArmsValue3(doc_, slot) * t.CountMembers(), 0);
    bridges.run(t.col, t.row, reach);
    const auto& list = bridges.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        KVORHexRangeMinMoveArea stand(doc_, *fullMap());
        stand.setIgnoreZone(true);
        stand.setSafeMode(true);
        stand.setCostLimit(moveRange);
        stand.setMinRing(1);
        // The stand is sought around the bridge within weapon range, and the minimum ring of 1
        // keeps the troop off the bridge itself.
        stand.run(list.At(i).col, list.At(i).row, range);
        if (stand.getBestHex(standCol_, standRow_)) {
            bridgeCol_ = list.At(i).col, bridgeRow_ = list.At(i).row;
            return true;
        }
    }
    return false;
}

void KVORThinkTroop_JustBombMakeShiftBridge::carryOut()
{
    // The slot is looked up again here, as the search keeps only the two hexes.
    if (standCol_ >= 0)
        moveToward(standCol_, standRow_, 5, PackSpecialHex(bridgeCol_, bridgeRow_), bombSlot());
}

// ---- Code 35: clearing a mine beside the troop ----

bool KVORThinkTroop_JustDisposalMine::searchPlan()
{
    const TroopRecord& t = troop();
    return canTroopRemoveMines(doc_, side_, troop_, t.col, t.row, true);
}

void KVORThinkTroop_JustDisposalMine::carryOut()
{
    const TroopRecord& t = troop();
    if (!HasAbility(weapon(), ABILITY_GROUND_MINES))
        return;
    // The neighbours in direction order, then the hex itself.
    for (int d = 0; d < 7; ++d) {
        const HexPos p = d < 6 ? Neighbour(doc_, t.col, t.row, d) : HexPos{t.col, t.row};
        // Mark 1 is a ground mine, and the side's own bit must be set in the mask: for side 2,
        // mask 4 shifted right by 2 gives 1. A mine without that bit is passed over.
        if (IsInsideMap(doc_, p.col, p.row) && HexMineMark(doc_, p.col, p.row) == 1 &&
            (HexMineSideMask(doc_, p.col, p.row) >> side_ & 1)) {
            // The destination is the troop's own hex, so it clears the mine without moving, and
            // only one mine per call.
            moveToward(t.col, t.row, 13, PackSpecialHex(p.col, p.row), 0);
            return;
        }
    }
}

// ---- Code 36: walking to a known mine ----

bool KVORThinkTroop_DisposalMine::tryInPlace()
{
    const ThinkTask k = GetThinkTask(troop());
    // Here key and d are the mine's plain column and row, not packed hexes as in the bridge task.
    if (k.task != TASK_DISPOSAL_MINE || !IsInsideMap(doc_, k.key, k.d))
        return false;
    // A cleared hex has neither mark, which ends the task.
    const int m = HexMineMark(doc_, k.key, k.d);
    return (m == 1 && HasAbility(weapon(), ABILITY_GROUND_MINES)) ||
           (m == 2 && HasAbility(weapon(), ABILITY_SEA_MINES));
}

bool KVORThinkTroop_DisposalMine::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!HasAbility(w, ABILITY_GROUND_MINES | ABILITY_SEA_MINES))
        return false;
    TroopRecord& t = troop();
    const bool ground = w->flags & ABILITY_GROUND_MINES;
    const int fuel = TroopFuel(doc_, side_, troop_);
    // A sea-mine clearer keeps half its fuel for the way back.
    const int reach = ground ? fuel : fuel / 2;
    KVORHexRangeDisposalMine mines(doc_, side_, reach, *fullMap());
    mines.setClearsGroundMines(ground);
    mines.setClearsSeaMines(w->flags & ABILITY_SEA_MINES);
    mines.run(t.col, t.row, reach);
    int col = 0, row = 0;
    if (!mines.getPosition(0, col, row))
        return false;
    // The mine's hex fills both pairs for now; carryOut chooses the neighbour to work from when it
    // knows the current costs.
    SetThinkTask(t, TASK_DISPOSAL_MINE, col, row, col, row, 0);
    return true;
}

HexPos KVORThinkTroop_DisposalMine::pickStandHex(int mineCol, int mineRow)
{
    HexPos stand{-1, -1};
    for (int pass = 0; pass < 2 && stand.col < 0; ++pass) {
        // Starting one above the fuel admits a cost equal to it: with 20 fuel, 20 passes and 21
        // does not. The reset lets the second pass, which drops the stay test, start afresh.
        int64_t best = int64_t(TroopFuel(doc_, side_, troop_)) + 1;
        for (int d = 0; d < 6; ++d) {
            const HexPos p = Neighbour(doc_, mineCol, mineRow, d);
            // Mined neighbours are refused in both passes.
            if (!IsInsideMap(doc_, p.col, p.row) || fullMap()->isMinedHex(p.col, p.row))
                continue;
            if (pass == 0 && !canTroopStayAt(doc_, side_, troop_, p.col, p.row, true))
                continue;
            const int64_t c = fullMap()->getRouteCost(p.col, p.row, -1);
            if (c >= 0 && c < best)
                best = c, stand = p;
        }
    }
    return stand;
}

void KVORThinkTroop_DisposalMine::carryOut()
{
    const ThinkTask k = GetThinkTask(troop());
    if (!IsInsideMap(doc_, k.key, k.d))
        return;
    const HexPos stand = pickStandHex(k.key, k.d);
    if (stand.col >= 0)
        moveToward(stand.col, stand.row, 15, PackSpecialHex(k.key, k.d), 0);
}

// ---- Code 37: firing at a mine field ----

bool KVORThinkTroop_JustAttackMine::searchWith(bool areaSlots)
{
    const TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    int range = 0;
    for (int s = 0; s < 5; ++s)
        if (t.IsSlotLoaded(doc_, s) && w->GetSlotAttack(doc_, s, kGroundLayer) > 0 &&
            bool(w->GetSlotArmsFlags(doc_, s) & KIND_AREA) == areaSlots)
            range = std::max(range, w->GetSlotArmsValue1(doc_, s));
    // False means no loaded slot of this group can hit the ground, and only then does searchPlan
    // try the other group.
    if (range <= 0)
        return false;
    KVORHexRangeAttackMine mines(doc_, side_, areaSlots);
    if (!areaSlots)
        mines.setIgnoreTreaty(false);
    // Mines right beside the troop are left out; firing starts at distance 2.
    mines.setMinRing(2);
    mines.run(t.col, t.row, range);
    // This is true even without a mine, since a suitable slot existed; the missing target shows in
    // targetCol_, which searchPlan tests.
    if (!mines.getPosition(0, targetCol_, targetRow_))
        return true;
    const int distance = HexDistance({t.col, t.row}, {targetCol_, targetRow_});
    // The search used the longest range of the group, so the slot must be matched to the real
    // distance: with ranges 4 and 6 and a mine at 5, the second is taken.
    for (int s = 0; s < 5 && slot_ < 0; ++s)
        if (t.IsSlotLoaded(doc_, s) && w->GetSlotAttack(doc_, s, kGroundLayer) > 0 &&
            bool(w->GetSlotArmsFlags(doc_, s) & KIND_AREA) == areaSlots &&
            w->GetSlotArmsValue1(doc_, s) >= distance)
            slot_ = s;
    return true;
}

bool KVORThinkTroop_JustAttackMine::searchPlan()
{
    if (!RuleOption(doc_, kOption47IndirectAtPoints) || !weapon())
        return false;
    // The other slots only when no area slot reaches the ground.
    if (!searchWith(true))
        searchWith(false);
    return targetCol_ >= 0;
}

void KVORThinkTroop_JustAttackMine::carryOut()
{
    if (targetCol_ < 0 || slot_ < 0)
        return;
    const TroopRecord& t = troop();
    // The target hex travels as row * 256 + column, and the troop's present hex is passed along
    // because the range was measured from it.
    attackTarget({250, targetRow_ * 256 + targetCol_, t.col, t.row, slot_});
}

} // namespace ov::ai
