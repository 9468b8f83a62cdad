// The fire-target check.
#include "rules/search/fire_target.h"

#include "model/document_parts.h"
#include "rules/battle/battle_calc.h"
#include "rules/framework/doc_adapter.h"
#include "rules/map/hex_marks.h"

namespace ov::rules {

using namespace ov::model;

namespace {
// Finds the hexes worth firing a guided weapon at from a launch position. The constructor builds
// the reach map and gets from it the radius that runAround walks. For each hex procHex asks
// isCandidate about reach and target, drops hexes with own ground troops or bases the side may not
// attack, and then either marks the hex or lists it. endRange returns the number of hits, in mode
// 1 after sorting the list.
constexpr int LAND_NO_TARGET = 30;

// A ground troop of the side (or, unless option 15, of a friendly side) on the hex.
bool OwnGroundTroopOnHex(KVORDocument& doc, int side, int col, int row)
{
    TroopRef t;
    if (!HexTroop(doc, col, row, 3, t))
        return false;
    const WeaponInfo_t* w = TroopWeapon(doc, t.side, t.index);
    if (!w || w->GetLayer() != 3)
        return false;
    const int s = SideOfCode(t.side);
    return s == side || (!RuleOption(doc, kOption15AttackAllies) && IsFriendly(doc, side, s));
}

} // namespace

std::unique_ptr<KVOROptimizeProc> BuildGuidedReachMap(KVORDocument& doc, int side, int weapon, int col,
                                                      int row, int& range)
{
    const WeaponInfo_t& w = WeaponInfo(doc, weapon);
    // A guided weapon flies as far as its fuel lets it.
    range = w.GetArmsFuel(0);
    auto reach = std::make_unique<KVOROptimizeProc>(doc, side, col, row, MoveKind(w), w.GetLayer());
    // The limit and the mark setting go in before buildMaps, which does the search.
    reach->setMoveLimit(range);
    reach->setMarkTroops(false);
    reach->buildMaps();
    return reach;
}

bool BlastWouldHitFriend(KVORDocument& doc, int side, const WeaponInfo_t& w, int col, int row)
{
    if (!RuleOption(doc, kOption44StrayFriendlyDamage) || !(ArmsFlags(doc, w, 0) & 4))
        return false;
    for (int d = 0; d < 6; ++d) {
        HexPos p = Neighbour(doc, col, row, d);
        TroopRef t;
        if (IsInsideMap(doc, p.col, p.row) && HexTroop(doc, p.col, p.row, 3, t) &&
            IsFriendly(doc, side, SideOfCode(t.side)))
            return true;
    }
    return false;
}

// BuildGuidedReachMap writes range_ while reach_ is initialised. This needs range_ declared before
// reach_; the other way round its default of 0 would overwrite the range.
KVORHexRangeCheckFireTarget::KVORHexRangeCheckFireTarget(KVORDocument& doc, int side, int weapon, int mode,
                                                         int col, int row)
    : KVORHexRangeProc(doc), side_(side), weapon_(weapon), mode_(mode), col_(col), row_(row),
      reach_(BuildGuidedReachMap(doc, side, weapon, col, row, range_))
{
}

bool KVORHexRangeCheckFireTarget::isCandidate(int col, int row)
{
    const bool reached = reach_->isReached(col, row);
    const int land = HexLandId(doc_, col, row);
    const int b1 = HexBaseNo(doc_, col, row);
    // With option 21 off only mode 0 finds targets, and neither bases nor the blast check are
    // looked at.
    if (!RuleOption(doc_, kOption21Bombing))
        return mode_ == 0 && reached && land != LAND_NO_TARGET;
    if (!reached)
        return false;
    bool candidate = false;
    if (mode_ == 0) {
        candidate = b1 > 0 || land != LAND_NO_TARGET;
    } else if (b1 > 0) {
        std::vector<TroopRef> on;
        ListHexTroops(doc_, col, row, on);
        for (const TroopRef& t : on)
            if (IsFriendly(doc_, side_, SideOfCode(t.side)))
                return false;
        const BaseRecord& base = Base(doc_, b1 - 1);
        if (base.count > 0) {
            // An owner1 of 0 gives o = -1, an unowned base, which mode 1 refuses just as it
            // refuses a side that is not an enemy.
            const int o = base.owner1 - 1;
            if (o < 0)
                candidate = mode_ != 1;
            else if (o == side_)
                candidate = false;
            else if (IsFriendly(doc_, side_, o))
                candidate = mode_ != 1 && RuleOption(doc_, kOption15AttackAllies);
            else
                candidate = mode_ != 1 || IsEnemy(doc_, side_, o);
            if (candidate && !RuleOption(doc_, kOption22DestroyCapitals) && Land(doc_, base.land).kind == 12)
                candidate = false;
        }
    } else {
        const int p = doc_.map().findPillboxAt(col, row);
        const PillboxRecord* pb = p >= 0 ? doc_.map().getPillbox(p) : nullptr;
        candidate = pb && pb->value1 > 0;
    }
    if (candidate && BlastWouldHitFriend(doc_, side_, WeaponInfo(doc_, weapon_), col, row))
        candidate = false;
    return candidate;
}

void KVORHexRangeCheckFireTarget::procHex(int col, int row)
{
    if (!isCandidate(col, row))
        return;
    if (OwnGroundTroopOnHex(doc_, side_, col, row))
        return;
    const int b1 = HexBaseNo(doc_, col, row);
    if (b1 > 0) {
        // Mode 0 accepts a base without asking for its owner, so own and protected friendly bases
        // are dropped here.
        const int o = Base(doc_, b1 - 1).owner1 - 1;
        if (o == side_ || (o >= 0 && !RuleOption(doc_, kOption15AttackAllies) && IsFriendly(doc_, side_, o)))
            return;
    }
    ++hits_;
    // Mark mode leaves the list empty and does not stop, so even mode 0 covers the full range.
    if (markMode_) {
        setHexMarks(doc_, col, row, 0x0004);
        return;
    }
    // The ring number is stored as the value that endRange sorts by.
    list_.Add({int16_t(col), int16_t(row), ring_, 0});
    if (mode_ == 0)
        stop();
}

int KVORHexRangeCheckFireTarget::endRange()
{
    // Nearest ring first. Sort picks the last of equal values, so two hits A and B on ring 2 come
    // out as B, A.
    if (mode_ == 1)
        list_.Sort(HexPositionList::ValueAscending);
    return hits_;
}

} // namespace ov::rules
