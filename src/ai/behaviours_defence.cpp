/*
 * Keeps troops near a capital or an own base, or sends a stationed one out, by turning a search
 * over hexes into one move or attack order. The hex-range classes judge one hex at a time in
 * procHex and keep either the best hex or a list, reading costs from the troop's route map. For
 * base defence the plan lives in the troop's think task: searchPlan stores the base, tryInPlace
 * checks that the side still owns it, and carryOut fills in the point to walk to. Bases are stored
 * there as index plus one.
 */
#include "ai/behaviours_defence.h"

#include "ai/move_ranges.h"
#include "ai/think_state.h"
#include "model/game_document.h"
#include "rules/map/capital_maps.h"

namespace ov::ai {

using namespace ov::rules;

KVORHexRangeMinMoveTarget::KVORHexRangeMinMoveTarget(KVORDocument& doc, const KVOROptimizeProc& map, int side,
                                                     int troop)
    : KVORHexRangeProc(doc), map_(map), side_(side), troop_(troop)
{
    // A troop without a weapon record is checked against layer 3.
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    layer_ = w ? w->GetLayer() : 3;
}

void KVORHexRangeMinMoveTarget::procHex(int col, int row)
{
    if (!map_.isStopHex(col, row) || doc_.isOtherTroopOnHex(col, row, layer_, side_, troop_) ||
        HexMineMark(doc_, col, row) != 0)
        return;
    // Hex distance from the centre decides first, so distance 2 at cost 9 beats distance 3 at cost
    // 1. Cost only breaks ties, and a full tie keeps the hex seen first.
    const int d = ov::model::HexDistance({col, row}, {centreCol_, centreRow_});
    const int64_t cost = map_.getRouteCost(col, row, -1);
    if (d < bestDistance_ || (d == bestDistance_ && cost < bestCost_))
        bestDistance_ = d, bestCost_ = cost, bestCol = col, bestRow = row;
}

int CapitalDefenceMinRing(KVORDocument& doc, int side)
{
    // Tested first, so option 28 overrides the rules below.
    if (RuleOption(doc, kOption28Stacking))
        return 0;
    if (!RuleOption(doc, kOption1Production) || !RuleOption(doc, kOption18CapitalNeighbours))
        return 1;
    const auto& s = doc.sides().getSide(SideOfCode(side));
    // The limit matters only with option 6 on: 5 produced of 5 gives ring 1, while 4 of 5, or
    // option 6 off, gives ring 2.
    return RuleOption(doc, kOption6ProductionLimit) && s.productionCount >= s.productionLimit ? 1 : 2;
}

bool KVORThinkTroop_DefenseCapital::tryInPlace()
{
    return GetThinkTask(troop()).task == 34;
}

void KVORThinkTroop_DefenseCapital::carryOut()
{
    const HexPos capital = getCapitalHex(doc_, side_);
    KVORHexRangeMinMoveTarget near(doc_, *fullMap(), side_, troop_);
    near.setMinRing(CapitalDefenceMinRing(doc_, side_));
    // The radius is the troop's move range but is counted from the capital. If no hex there
    // qualifies, bestCol stays -1 and no order is given.
    near.run(capital.col, capital.row, troop().GetMoveRange(doc_));
    if (near.bestCol >= 0)
        moveToward(near.bestCol, near.bestRow, 0, 0, 0);
}

void KVORThinkTroop_ContainsOut::carryOut()
{
    const TroopRecord& t = troop();
    KVORHexRangeMoveableAllPos all(doc_, *fullMap());
    all.run(t.col, t.row, t.fuel);
    // The loop takes the first stop hex it meets, so this shuffle is what makes the choice random.
    all.shuffleAll();
    const auto& list = all.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        // Its own hex is always a stop hex, but going there leaves nothing:
        // with no other stop hex in reach the troop stays in the base.
        const bool own = list.At(i).col == t.col && list.At(i).row == t.row;
        if (!own && fullMap()->isStopHex(list.At(i).col, list.At(i).row)) {
            moveToward(list.At(i).col, list.At(i).row, 0, 0, 0);
            return;
        }
    }
}

} // namespace ov::ai

#include "ai/strategic_analysis.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ov::ai {

bool IsSafeBasePower(int own, int hostile)
{
    // 10 against 5 is enough, 10 against 6 is not, and 9 fails even against 0.
    return own > 9 && own >= 2 * hostile;
}

int BaseDefenderLimit(int param)
{
    return param == 1 ? 3 : param == 0 ? 1 : 2;
}

void KVORHexRangeBaseDefensePointMap::procHex(int col, int row)
{
    const int64_t cost = map_.getRouteCost(col, row, -1);
    const int b = HexBaseNo(doc_, col, row);
    if (cost < 0 || b <= 0)
        return;
    if (Base(doc_, b - 1).land != 41 && !doc_.baseCanProduceLayer(b - 1, SideOfCode(side_), moveClass_))
        return;
    // The value holds the route cost for sorting, the key the zero-based base index; searchPlan
    // adds 1 again before storing it in a task.
    list_.Add({int16_t(col), int16_t(row), int32_t(cost), int64_t(b - 1)});
}

int KVORHexRangeBaseDefensePointMap::endRange()
{
    // searchPlan takes the first base that needs a defender, so this order makes it the nearest
    // one.
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

namespace {

// A free hex near the base, scored by its distance to the capital of the
// side at war plus a random 0-10; the lowest wins.
class KVORHexRangeBaseDefensePoint : public KVORHexRangeProc
{
public:
    KVORHexRangeBaseDefensePoint(KVORDocument& doc, const KVOROptimizeProc& map, int capitalSide,
                                 int moveKind)
        : KVORHexRangeProc(doc), map_(map), capitalSide_(capitalSide), kind_(moveKind)
    {
    }
    int bestCol = -1, bestRow = 0;

protected:
    void procHex(int col, int row) override
    {
        if (map_.getRouteCost(col, row, -1) == -1 || HexBaseNo(doc_, col, row) > 0)
            return;
        // Move kind 1 stands in both when the caller has no move kind (-1) and when the given kind
        // yields no cost.
        int64_t d = kind_ == -1 ? -1 : getCapitalRouteCost(doc_, capitalSide_, kind_, col, row);
        if (d == -1)
            d = getCapitalRouteCost(doc_, capitalSide_, 1, col, row);
        // The random part lets a slightly farther hex win: cost 20 scores 20 to 30 and cost 25
        // scores 25 to 35, so the two can swap places.
        const int64_t score = d + GetRandom(doc_, 0, 10);
        if (score < best_)
            best_ = score, bestCol = col, bestRow = row;
    }

private:
    const KVOROptimizeProc& map_;
    int capitalSide_, kind_;
    int64_t best_ = 10000;
};

// The sides in play hostile to ours, else those we have a treaty with; shuffled.
std::vector<int> ListWarSides(KVORDocument& doc, int side)
{
    const int own = SideOfCode(side);
    std::vector<int> list;
    // The second pass, over treaty sides, runs only when the first found no enemy.
    for (int pass = 0; pass < 2 && list.empty(); ++pass)
        for (int s = 0; s < 8; ++s)
            if (s != own && doc.sides().getSide(s).inPlay != 0 && doc.sides().getSide(s).state == 1 &&
                (pass == 0 ? doc.sides().isEnemySide(own, s) : doc.sides().hasTreaty(own, s)))
                list.push_back(s);
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t j = size_t(GetRandom(doc, 0, int(list.size()) - 1));
        if (i != j)
            std::swap(list[i], list[j]);
    }
    return list;
}

int CountBaseDefenders(KVORDocument& doc, int side, int basePlusOne, int category)
{
    int n = 0;
    for (int i = 0; i < TroopCount(doc, side); ++i) {
        const TroopRecord& o = Troop(doc, side, i);
        const WeaponInfo_t* w = TroopWeapon(doc, side, i);
        // Counting goes by task and not by position, so defenders still on their way to the base
        // fill a place too.
        if (o.IsActive() && w && GetThinkTask(o).task == 10 && GetThinkTask(o).key == basePlusOne &&
            w->GetRoleClass() == category)
            ++n;
    }
    return n;
}

} // namespace

bool KVORThinkTroop_BaseDefense::tryInPlace()
{
    ThinkTask k = GetThinkTask(troop());
    // The key is range-checked before it indexes a base. Losing the base ends the task, since
    // owner1 holds the side plus one.
    return k.task == 10 && k.key > 0 && k.key <= BaseCount(doc_) &&
           Base(doc_, k.key - 1).owner1 == SideOfCode(side_) + 1;
}

bool KVORThinkTroop_BaseDefense::searchPlan()
{
    const WeaponInfo_t* w = weapon();
    if (!w)
        return false;
    TroopRecord& t = troop();
    const int limit = BaseDefenderLimit(param_);
    const int category = w->GetRoleClass();
    const KVORStrategicAnalysis& sa = StrategicAnalysisOf(doc_);
    KVORHexRangeBaseDefensePointMap bases(doc_, *fullMap(), side_, w->GetMoveClass());
    bases.run(t.col, t.row, t.fuel);
    const auto& list = bases.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.At(i);
        // Category 6 has no power tables: both powers read 0 there.
        const int own = sa.getCategoryPower(0, e.col / kAreaSize, e.row / kAreaSize, category);
        const int hostile = sa.getPowerAtHex(2, e.col, e.row, category);
        if (IsSafeBasePower(own, hostile))
            continue;
        // With parameter 1 the limit is 3, so a third defender of this category is accepted and a
        // fourth looks at the next base.
        if (CountBaseDefenders(doc_, side_, int(e.key) + 1, category) < limit) {
            // The -1 pair marks the defence point as not chosen yet; carryOut picks it.
            SetThinkTask(t, 10, -1, -1, int(e.key) + 1);
            return true;
        }
    }
    return false;
}

HexPos KVORThinkTroop_BaseDefense::findDefencePoint(int base, int moveKind)
{
    // The search radii are tried in random order and the first that yields a hex wins, so
    // defenders of one base spread out.
    std::array<int, 4> radii{0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        std::swap(radii[size_t(i)], radii[size_t(GetRandom(doc_, 0, 3))]);
    const std::vector<int> war = ListWarSides(doc_, side_);
    if (war.empty())
        return {-1, -1};
    const int enemy = war[size_t(GetRandom(doc_, 0, int(war.size()) - 1))];
    const auto& b = Base(doc_, base);
    for (int r : radii) {
        KVORHexRangeBaseDefensePoint p(doc_, *fullMap(), enemy, moveKind);
        p.run(b.col, b.row, r);
        if (p.bestCol >= 0)
            return {p.bestCol, p.bestRow};
    }
    return {-1, -1};
}

void KVORThinkTroop_BaseDefense::carryOut()
{
    AttackChoice choice;
    if (searchAttackTarget(choice)) {
        attackTarget(choice);
        return;
    }
    TroopRecord& t = troop();
    ThinkTask k = GetThinkTask(t);
    // Once the troop stands on its point, the point is cleared and a new one is drawn below, which
    // keeps it moving around the base.
    if (k.a == t.col && k.b == t.row)
        k.a = -1;
    if (k.a == -1 && k.key > 0 && k.key <= BaseCount(doc_)) {
        const WeaponInfo_t* w = weapon();
        HexPos p = findDefencePoint(k.key - 1, w ? MoveKind(*w) : -1);
        k.a = p.col, k.b = p.row;
    }
    // Stored before moving, so a point not reached this time stays the goal next time. A failed
    // search stores -1 and is repeated at the next call.
    SetThinkTask(t, k.task, k.a, k.b, k.key, k.d, k.e);
    if (k.a >= 0)
        moveToward(k.a, k.b, 0, 0, 0);
}

} // namespace ov::ai
