/*
 * Filters and scores the hexes that ring walks pass over and turns the useful ones into lists.
 * procHex drops a hex by returning early or adds an entry to the shared list_; in the ranking
 * classes endRange then sorts that list and returns its length. Route costs come from an
 * optimisation map that must be built before the walk, and -1 stands for a hex it does not reach.
 * Base numbers read from a hex start at 1 with 0 for none, while Base() and the base indices
 * stored in entries count from 0.
 */
#include "ai/rank_maps_targets.h"

#include "ai/think_pattern.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_layers.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/threat_checks.h"
#include "rules/map/troop_queries.h"

#include <vector>

namespace ov::ai {

using namespace ov::rules;
using ov::model::BaseRecord;
using ov::model::TroopRef;

namespace {

// isTarget refuses these kinds to a ground weapon, and procHex offers the same kinds from a
// neighbouring hex instead, so both must share one set.
bool IsBridgeKind(int kind)
{
    return kind == 20 || kind == 25 || kind == 26;
}

// A troop of the side or of a friendly side stands on the hex in the ground layer.
bool HasAlliedGroundTroop(KVORDocument& doc, int side, int col, int row)
{
    TroopRef t;
    return HexTroop(doc, col, row, 3, t) && IsFriendly(doc, side, SideOfCode(t.side));
}

} // namespace

KVORHexRangeBombTarget::KVORHexRangeBombTarget(KVORDocument& doc, int side, int troop, int radius,
                                               int ownerMask, int nearRadius, const KVOROptimizeProc* map)
    : KVORHexRangeRankMap(doc, side, troop, radius, map), ownerMask_(ownerMask), near_(nearRadius)
{
    // A troop without a weapon leaves ground_ false, which switches the bridge rules off.
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    ground_ = w && w->GetLayer() == 3;
}

// The base of the hex is in the mask, standing, and of a kind this troop may bomb.
bool KVORHexRangeBombTarget::isTarget(int col, int row) const
{
    const int b = HexBaseNo(doc_, col, row);
    if (b <= 0 || b > BaseCount(doc_))
        return false;
    const BaseRecord& base = Base(doc_, b - 1);
    // owner1 is 0 for an unowned base and side + 1 otherwise, so it serves directly as the bit
    // number: mask 5 (bits 0 and 2) takes unowned bases and those of side 1.
    if (base.count == 0 || !((ownerMask_ >> base.owner1) & 1))
        return false;
    const int kind = Land(doc_, base.land).kind;
    if (!RuleOption(doc_, kOption22DestroyCapitals) && kind == 12)
        return false;
    return !(ground_ && IsBridgeKind(kind));
}

void KVORHexRangeBombTarget::procHex(int col, int row)
{
    const int64_t cost = map_->getRouteCost(col, row, -1);
    // Unreached hexes are dropped only from ring near_ outward. Closer in they stay candidates and
    // carry their cost of -1 into the value.
    if (ringNumber() >= near_ && cost < 0)
        return;
    std::vector<TroopRef> on;
    ListHexTroops(doc_, col, row, on);
    for (const TroopRef& t : on) {
        const int s = SideOfCode(t.side);
        // One troop of a side that is neither this one nor an enemy rules out the whole hex.
        if (s != side_ && !IsEnemy(doc_, side_, s))
            return;
    }
    // A negative tc means that no target has been found yet.
    int tc = -1, tr = -1;
    if (isTarget(col, row)) {
        tc = col, tr = row;
    } else if (ground_) {
        // A ground troop attacks a bridge from the bank: the last such neighbour wins.
        const ov::model::HexMap& map = doc_.map();
        for (int d = 0; d < 6; ++d) {
            // The base number reads 0 off the map.
            const HexPos n = map.neighbour(col, row, d);
            const int b = map.getHexBaseNo(n.col, n.row);
            if (b <= 0)
                continue;
            const BaseRecord& base = Base(doc_, b - 1);
            if (base.count > 0 && ((ownerMask_ >> base.owner1) & 1) &&
                IsBridgeKind(Land(doc_, base.land).kind) && !HasAlliedGroundTroop(doc_, side_, n.col, n.row))
                tc = n.col, tr = n.row;
        }
    }
    if (tc < 0)
        return;
    int32_t value = int32_t(cost);
    // The surcharge puts near hexes first and varies the choice among them. With near_ 5, a draw
    // of 9 adds 45 / 10 = 4, while a hex from ring 5 outward adds 50.
    value += ringNumber() < near_ ? near_ * GetRandom(doc_, 1, 9) / 10 : near_ * 10;
    // The entry's hex is where the troop goes, and the packed number is what it bombs; the two
    // differ for a bridge. Target column 3, row 2 packs to 3 + 131072 = 131075.
    list_.Add({int16_t(col), int16_t(row), value, int64_t(int32_t(tc + 65536 * tr))});
}

int KVORHexRangeBombTarget::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

KVORHexRangeReplaceMap::KVORHexRangeReplaceMap(KVORDocument& doc, int side, int troop, int radius,
                                               const KVOROptimizeProc* map)
    : KVORHexRangeRankMap(doc, side, troop, radius, map)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    moveClass_ = w ? w->GetMoveClass() : 0;
    // The largest unsigned value lets the first usable base pass the best-only test.
    limit_ = 0xFFFFFFFFu;
}

void KVORHexRangeReplaceMap::procHex(int col, int row)
{
    const int64_t cost = map_->getRouteCost(col, row, -1);
    const int b = HexBaseNo(doc_, col, row);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    if (cost < 0 || b <= 0 || b > BaseCount(doc_) || !w || !doc_.baseCanSupplyWeapon(b - 1, side_, *w))
        return;
    // On equal cost the base met first stays.
    if (bestOnly_ && uint32_t(cost) >= limit_)
        return;
    if (enterCheck_) {
        // With option 17 the base decides by move class whether the troop may enter; without it
        // the hex must hold no other troop in the weapon's layer.
        if (RuleOption(doc_, kOption17Stowing)
                ? !BaseCanEnterLayer(doc_, b - 1, side_, moveClass_)
                : doc_.isOtherTroopOnHex(col, row, w->GetLayer(), side_, troop_))
            return;
    }
    const HexPositionEntry e{int16_t(col), int16_t(row), int32_t(cost), int64_t(b - 1)};
    if (!bestOnly_) {
        list_.Add(e);
        return;
    }
    // The limit drops only after the enter check has passed. Lowering it earlier would let a
    // blocked cheap base shut out a usable dearer one.
    limit_ = uint32_t(cost);
    if (list_.IsEmpty())
        list_.Add(e);
    else
        list_.Set(0, e);
}

int KVORHexRangeReplaceMap::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

void KVORRankMinBuildFromEnemyCapital::procHex(int col, int row)
{
    // The route cost only has to exist here; the ranking value is the capital distance.
    const int64_t d = capitalDistance(col, row);
    const int b = HexBaseNo(doc_, col, row);
    if (map_->getRouteCost(col, row, -1) < 0 || d < 0 || b <= 0 || b > BaseCount(doc_))
        return;
    const int owner = Base(doc_, b - 1).owner1;
    bool take;
    if (owner == 0)
        take = unowned_;
    else if (owner - 1 == side_)
        take = own_;
    else if (IsFriendly(doc_, side_, owner - 1))
        take = friendly_;
    else
        take = others_;
    if (take)
        list_.Add({int16_t(col), int16_t(row), int32_t(d), int64_t(b - 1)});
}

int KVORRankMinBuildFromEnemyCapital::endRange()
{
    list_.Sort(HexPositionList::ValueDescending);
    return list_.Count();
}

KVORHexRankCautionBuild::KVORHexRankCautionBuild(KVORDocument& doc, int side, int troop, int radius, int base,
                                                 int exCol, int exRow, const KVOROptimizeProc* map)
    : KVORHexRangeRankMap(doc, side, troop, radius, map), exCol_(exCol), exRow_(exRow), base_(base)
{
    // With either option set the capital hex stays at (-1, -1), and procHex then excludes no hex
    // on its account.
    if (!RuleOption(doc, kOption17Stowing) && !RuleOption(doc, kOption18CapitalNeighbours)) {
        const HexPos cap = getCapitalHex(doc, side);
        capCol_ = cap.col, capRow_ = cap.row;
    }
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    layer_ = w ? w->GetLayer() : 3;
    // Layers from 3 up skip this, so antiAir_ stays empty and enemyBaseNear_ 0, which turns off
    // the two matching tests in procHex.
    if (layer_ < 3) {
        const TroopRecord& t = Troop(doc, side, troop);
        KVORHexRangeCheckEnemyBuild near(doc, side);
        // This check is centred on the troop's present hex, not on the base to be watched.
        near.run(t.col, t.row, radius_);
        enemyBaseNear_ = near.found();
        MarkAntiAirCover(doc, side, antiAir_);
    }
}

int KVORHexRankCautionBuild::runAroundBase()
{
    // An index outside the base table ends the call with 0 before any walk.
    if (base_ < 0 || base_ >= BaseCount(doc_))
        return 0;
    const BaseRecord& b = Base(doc_, base_);
    return run(b.col, b.row, b.owner1 != 0 ? 5 : 3);
}

void KVORHexRankCautionBuild::procHex(int col, int row)
{
    // Ring 0 is the base itself, which is not a place to watch it from.
    if ((col == exCol_ && row == exRow_) || (col == capCol_ && row == capRow_) || ringNumber() == 0)
        return;
    const int64_t d = capitalDistance(col, row);
    if (map_->getRouteCost(col, row, -1) < 0 || !map_->isStopHex(col, row) || d < 0 ||
        doc_.isOtherTroopOnHex(col, row, layer_, side_, troop_) || map_->isInEnemyZone(col, row))
        return;
    if (!antiAir_.empty() && antiAir_[size_t(col + row * MapWidth(doc_))] != 0)
        return;
    // With such a base near, only hexes the side has scouted in the troop's own layer are
    // accepted.
    if (enemyBaseNear_ && !Layers(doc_).scouted.isScoutedOnLayer(side_, col, row, layer_))
        return;
    uint32_t score = uint32_t(10000 - int32_t(d));
    // Cover counts only in layer 3 and on hexes nearer to the capital than the centre. The factor
    // makes it outweigh distance: d 300 gives 9700, and evasion 2 raises that to 140772.
    if (capitalDistance(centreCol_, centreRow_) > d && layer_ == 3)
        score += 65536u * Land(doc_, HexLandId(doc_, col, row)).evasion[moveKind_];
    // Best-only mode still appends, but an entry must beat the limit set by the one before, so the
    // descending sort brings the best to the front.
    if (bestOnly_) {
        if (score <= limit_)
            return;
        limit_ = score;
    }
    list_.Add({int16_t(col), int16_t(row), int32_t(score), 0});
}

int KVORHexRankCautionBuild::endRange()
{
    list_.Sort(HexPositionList::ValueDescending);
    return list_.Count();
}

KVORHexRangeRideTroopLandMap::KVORHexRangeRideTroopLandMap(KVORDocument& doc, int side, int troop,
                                                           int originCol, int originRow, int radius,
                                                           const WeaponInfo_t* weapon)
    : KVORHexRangeRankMap(doc, side, troop, originCol, originRow, radius), weapon_(weapon)
{
    // This map is built by the object itself and not handed in, so it is reported here.
    NoteMapBuilt(map());
}

void KVORHexRangeRideTroopLandMap::procHex(int col, int row)
{
    const int64_t c = map_->getRouteCost(col, row, -1);
    // Two different weapons must agree: the troop's own map has to reach the hex, and weapon_ has
    // to be able to enter it.
    if (c < 0 || !weapon_ || !CanWeaponEnterHex(doc_, *weapon_, col, row, SideOfCode(side_)))
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(c), 0});
}

int KVORHexRangeRideTroopLandMap::endRange()
{
    list_.Sort(HexPositionList::ValueAscending);
    return list_.Count();
}

void KVORHexRangeListupMyBuild::procHex(int col, int row)
{
    const int64_t cost = map_.getRouteCost(col, row, -1);
    const int b = HexBaseNo(doc_, col, row);
    // A cost equal to the limit still counts. The test for b must stand before Base(), which would
    // otherwise be asked for index -1.
    if (cost < 0 || cost > costLimit_ || !map_.isStopHex(col, row) || b <= 0 ||
        Base(doc_, b - 1).owner1 != SideOfCode(side_) + 1)
        return;
    list_.Add({int16_t(col), int16_t(row), 0, int64_t(b - 1)});
}

} // namespace ov::ai
