// The attack search's two special modes. A troop armed only with
// self-destruct slots looks for a hex within its move range from which one
// blast is worth more than the troop itself; an area weapon (rule option 47)
// fires at the blast centre around its target that hits the most enemies.
#include "ai/move_ranges.h"
#include "ai/think_pattern.h"
#include "rules/battle/battle_calc.h"
#include "rules/commands/command_rules.h"
#include "rules/map/troop_queries.h"

#include <algorithm>
#include <vector>

namespace ov::ai {

using namespace ov::rules;

namespace {

constexpr int kAreaFlag = 4;

int UnitPrice(const WeaponInfo_t* w)
{
    return w ? w->unitPrice : 0;
}

// A troop of the side or of a side friendly to it stands next to the hex in the ground layer.
bool HasFriendlyGroundNeighbour(KVORDocument& doc, int side, int col, int row)
{
    for (int d = 0; d < 6; ++d) {
        HexPos n = Neighbour(doc, col, row, d);
        TroopRef r;
        if (IsInsideMap(doc, n.col, n.row) && HexTroop(doc, n.col, n.row, 3, r)) {
            const int s = SideOfCode(r.side);
            if (s == side || IsFriendly(doc, side, s))
                return true;
        }
    }
    return false;
}

} // namespace

bool KVORThinkTroopPattern::isSelfDestructReady()
{
    std::vector<int> slots;
    const TroopRecord& t = troop();
    return t.condition < 100 && t.ListSlotsOfKind(doc_, slots) > 0;
}

bool KVORThinkTroopPattern::searchSelfDestructTarget(AttackChoice& out)
{
    TroopRecord& t = troop();
    const WeaponInfo_t* w = weapon();
    if (!w || !fullMap())
        return false;
    std::vector<int> slots;
    t.ListSlotsOfKind(doc_, slots);
    const int64_t ours = int64_t(t.CountMembers()) * UnitPrice(w);
    const int range = t.GetMoveRange(doc_);
    KVORHexRangeMoveableAllPos all(doc_, *fullMap(), range);
    all.run(t.col, t.row, range);
    const auto& list = all.getPositionList();
    for (int i = 0; i < list.Count(); ++i) {
        const int col = list.At(i).col, row = list.At(i).row;
        if (!fullMap()->isStopHex(col, row))
            continue;
        // One target a hex, the first troop there the blast can hurt: the six
        // neighbours, then the hex itself. Only hostile troops in sight are
        // taken: the blast's worth is counted in enemy losses.
        for (int d = 0; d <= 6; ++d) {
            HexPos h = d < 6 ? Neighbour(doc_, col, row, d) : HexPos{col, row};
            if (!IsInsideMap(doc_, h.col, h.row))
                continue;
            std::vector<TroopRef> there;
            ListHexTroops(doc_, h.col, h.row, there);
            for (const TroopRef& e : there) {
                const int es = SideOfCode(e.side);
                const WeaponInfo_t* ew = TroopWeapon(doc_, e.side, e.index);
                if (es == side_ || !ew || !IsEnemy(doc_, side_, es) ||
                    !IsTroopVisibleToSide(doc_, side_, e.side, e.index))
                    continue;
                bool hurts = false;
                for (int s : slots)
                    hurts = hurts || w->GetSlotAttack(doc_, s, ew->GetEffectiveLayer()) > 0;
                if (!hurts)
                    continue;
                const TroopRecord& et = Troop(doc_, e.side, e.index);
                for (int s : slots) {
                    BattleForecastRecord r;
                    SetAttacker(doc_, r, side_, troop_, col, row, col != t.col || row != t.row);
                    SetDefender(doc_, r, e.side, e.index);
                    r.half[0].slot = int16_t(s);
                    Calculate(doc_, r);
                    int hits = 0;
                    const int damage = CalcRecordExpectedDamage(doc_, 0, r, &hits);
                    if (hits <= 0 || damage / hits == 0)
                        continue;
                    const int perHit = damage / hits;
                    // A weapon without member strength dies at one hit a member.
                    const int hitsPerKill = std::max(1, (ew->strengthPerMember + perHit - 1) / perHit);
                    const int kills = std::min(et.CountMembers(), hits / hitsPerKill);
                    if (int64_t(kills) * UnitPrice(ew) > ours) {
                        out = {e.side, e.index, col, row, s + 100};
                        return true;
                    }
                }
                break; // a hex gives at most one target
            }
        }
    }
    return false;
}

int KVORThinkTroopPattern::countAreaHits(int col, int row, int layerMask)
{
    int hits = 0;
    for (int d = 0; d <= 6; ++d) {
        HexPos h = d < 6 ? Neighbour(doc_, col, row, d) : HexPos{col, row};
        TroopRef r;
        if (!IsInsideMap(doc_, h.col, h.row) || !HexTroop(doc_, h.col, h.row, 3, r) ||
            !IsTroopVisibleToSide(doc_, side_, r.side, r.index))
            continue;
        const WeaponInfo_t* ew = TroopWeapon(doc_, r.side, r.index);
        const int s = SideOfCode(r.side);
        const bool counts = ew && s != side_ && IsEnemy(doc_, side_, s) &&
                            ((layerMask >> std::clamp(ew->GetEffectiveLayer(), 0, 30)) & 1);
        if (counts)
            hits += d < 6 ? 1 : 2;
        else if (d == 6)
            return 0; // the blast would hit one of ours or a bystander in the centre
    }
    return hits;
}

bool KVORThinkTroopPattern::fireAreaAttack(const AttackChoice& c)
{
    const WeaponInfo_t* w = weapon();
    if (!w || RuleOption(doc_, kOption47IndirectAtPoints) == 0 || c.targetSide < 0 || c.targetSide > 8 ||
        c.slot < 0 || c.slot > 4 || !(w->GetSlotArmsFlags(doc_, c.slot) & kAreaFlag))
        return false;
    int mask = 0;
    for (int layer = 0; layer < 9; ++layer)
        if (w->GetSlotAttack(doc_, c.slot, layer) > 0)
            mask |= 1 << layer;
    const int range = w->GetSlotArmsValue1(doc_, c.slot);
    const TroopRecord& e = Troop(doc_, c.targetSide, c.targetIndex);
    HexPos best{-1, -1};
    int bestHits = 0;
    for (int d = 0; d <= 6; ++d) {
        HexPos h = d < 6 ? Neighbour(doc_, e.col, e.row, d) : HexPos{e.col, e.row};
        if (!IsInsideMap(doc_, h.col, h.row) || !isHexOpenToSide(doc_, side_, h.col, h.row, false))
            continue;
        const int dist = ov::model::HexDistance({c.col, c.row}, h);
        if (dist <= 1 || dist > range)
            continue;
        if (RuleOption(doc_, kOption44StrayFriendlyDamage) != 0 &&
            HasFriendlyGroundNeighbour(doc_, side_, h.col, h.row))
            continue;
        const int hits = countAreaHits(h.col, h.row, mask);
        if (hits > bestHits)
            bestHits = hits, best = h;
    }
    if (bestHits == 0)
        return false;
    int64_t packed;
    TroopRef onCentre;
    if (isHexOpenToSide(doc_, side_, best.col, best.row, true))
        packed = int64_t(best.row) * 16777216 + int64_t(best.col) * 65536 + kHexTargetCode;
    else if (HexTroop(doc_, best.col, best.row, 3, onCentre))
        packed = int64_t(onCentre.index) * 65536 + onCentre.side;
    else
        return false;
    const KVOROptimizeProc* route =
        fullMap() && fullMap()->getRouteCost(c.col, c.row, -1) >= 0 ? fullMap() : ensureRouteMap();
    executeOrder(c.col, c.row, CMD_ATTACK, packed, c.slot, false, route);
    return true;
}

} // namespace ov::ai
