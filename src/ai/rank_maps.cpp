/*
 * Ranks the hexes a troop can reach, either as bases to take or as steps toward the target side's
 * capital. Each constructor runs setUp and then makes sure map_ is set, borrowed or built; the
 * walk calls procHex to filter and endRange to order the list. MarkAntiAirCover supplies a byte
 * map that the capital approach uses to leave out hexes under anti-aircraft cover.
 */
#include "ai/rank_maps.h"

#include "model/game_document.h"
#include "rules/map/capital_maps.h"
#include "rules/framework/doc_adapter.h"

#include <algorithm>

namespace ov::ai {

using namespace ov::rules;

void MarkAntiAirCover(KVORDocument& doc, int side, std::vector<uint8_t>& bytes)
{
    // One byte per hex, row after row; readers must use the same index, col + row * width.
    bytes.assign(size_t(MapWidth(doc)) * size_t(MapHeight(doc)), 0);
    for (int s = 0; s < 8; ++s) {
        if (s == side || !IsSideAlive(doc, s) || IsFriendly(doc, side, s))
            continue;
        for (int i = 0; i < TroopCount(doc, s); ++i) {
            const TroopRecord& t = Troop(doc, s, i);
            const WeaponInfo_t* w = TroopWeapon(doc, s, i);
            // A troop the side can't see leaves no mark, so the map shows only known cover.
            if (!w || !t.IsActive() || !t.IsStandingOnMap() || !t.IsValue58NotAtHundred(doc) ||
                !IsTroopVisibleToSide(doc, side, s, i))
                continue;
            // -1 means that no loaded slot has power in layer 1 or 2, which keeps such a troop
            // apart from one with range 0.
            int r = -1;
            for (int slot = 0; slot < 5; ++slot) {
                if (!w->IsSlotUsed(slot) || t.GetSlotAmmo(slot) <= 0)
                    continue;
                if (w->GetSlotAttack(doc, slot, 1) > 0 || w->GetSlotAttack(doc, slot, 2) > 0)
                    r = std::max(r, w->GetSlotArmsValue1(doc, slot));
            }
            if (r < 0)
                continue;
            // Only a largest value of exactly 1 is replaced by the move range: slots with 1 and 3
            // keep 3, while a lone 1 on a troop with move range 6 marks 6 rings.
            if (r == 1)
                r = t.GetMoveRange(doc);
            KVORHexRangeSetByte mark(doc, bytes.data());
            mark.run(t.col, t.row, r);
        }
    }
}

KVORHexRangeRankMap::KVORHexRangeRankMap(KVORDocument& doc, int side, int troop, int originCol, int originRow,
                                         int radius)
    : KVORHexRangeProc(doc), side_(side), troop_(troop), map_(nullptr)
{
    // setUp must run first, because buildOwnMap takes its move limit from radius_.
    setUp(radius);
    const HexPos origin{originCol, originRow};
    buildOwnMap(&origin);
}

KVORHexRangeRankMap::KVORHexRangeRankMap(KVORDocument& doc, int side, int troop, int radius,
                                         const KVOROptimizeProc* map)
    : KVORHexRangeProc(doc), side_(side), troop_(troop), map_(map)
{
    setUp(radius);
    // A borrowed map is only pointed to, so the caller must keep it alive as long as this object;
    // a built one belongs to own_.
    if (!map_)
        buildOwnMap(nullptr);
}

void KVORHexRangeRankMap::setUp(int radius)
{
    const TroopRecord& t = Troop(doc_, side_, troop_);
    const WeaponInfo_t* w = TroopWeapon(doc_, side_, troop_);
    radius_ = radius >= 0 ? radius : t.GetMoveRange(doc_);
    targetSide_ = SideTargetSide(doc_, side_);
    moveKind_ = w ? MoveKind(*w) : 9;
    // Kinds above 16 fall back to 9, the same value as for a troop without a weapon.
    if (moveKind_ > 16)
        moveKind_ = 9;
}

void KVORHexRangeRankMap::buildOwnMap(const HexPos* origin)
{
    own_ = std::make_unique<KVOROptimizeProc>(doc_, side_, troop_);
    if (origin)
        own_->setOrigin(*origin);
    // Origin, limit and troop marking are set before buildMaps; stop hexes are marked on the built
    // maps.
    own_->setMoveLimit(radius_);
    own_->setMarkTroops(true);
    own_->buildMaps();
    own_->markStopHexes(false);
    map_ = own_.get();
}

int KVORHexRangeRankMap::runFromTroop()
{
    const TroopRecord& t = Troop(doc_, side_, troop_);
    // The walk is centred on the troop's hex even when the map was built from another origin.
    return run(t.col, t.row, radius_);
}

int64_t KVORHexRangeRankMap::capitalDistance(int col, int row) const
{
    return getCapitalRouteCost(doc_, targetSide_, moveKind_, col, row);
}

void KVORHexRangeInroads::procHex(int col, int row)
{
    int64_t c = map_->getRouteCost(col, row, -1);
    if (c < 0 || capitalDistance(col, row) < 0)
        return;
    int b = HexBaseNo(doc_, col, row);
    if (b == 0)
        return;
    int owner = Base(doc_, b - 1).owner1;
    // With the flag off only owner 0 passes. With it on, unowned bases drop out and owner 3 passes
    // if side 2 is an enemy; owners above 8 are refused before IsEnemy is asked.
    if (owner != 0 ? !(enemyBases_ == 1 && owner <= 8 && IsEnemy(doc_, side_, owner - 1)) : enemyBases_ != 0)
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(c), 0});
}

int KVORHexRangeInroads::endRange()
{
    list_.Sort(ov::rules::HexPositionList::ValueAscending);
    // Each place has a one in four chance of a swap with a random one, so cheap bases mostly stay
    // in front without the order being fixed.
    if (list_.Count() >= 2)
        for (int i = 0; i < list_.Count(); ++i)
            if (GetRandom(doc_, 0, 3) == 0)
                list_.Swap(i, GetRandom(doc_, 0, list_.Count() - 1));
    return list_.Count();
}

KVORHexRangeACNewC::KVORHexRangeACNewC(KVORDocument& doc, int side, int troop, int radius,
                                       const KVOROptimizeProc* map)
    : KVORHexRangeRankMap(doc, side, troop, radius, map)
{
    const WeaponInfo_t* w = TroopWeapon(doc, side, troop);
    // For other troops antiAir_ stays empty, which procHex takes as no cover test.
    if (w && w->GetLayer() == 1 && w->unitType >= 6 && w->unitType <= 9)
        MarkAntiAirCover(doc, side, antiAir_);
}

void KVORHexRangeACNewC::procHex(int col, int row)
{
    if (ringNumber() == 0)
        return;
    if (map_->getRouteCost(col, row, -1) < 0)
        return;
    int64_t d = capitalDistance(col, row);
    // The negative test must precede the cast, which would turn -1 into a huge distance. Distances
    // 50, 60, 45, 45 leave 50, 45, 45: equal ones are kept.
    if (d < 0 || uint32_t(d) > limit_ || map_->isInEnemyZone(col, row) || !map_->isFreeOfStrongZone(col, row))
        return;
    if (!antiAir_.empty() && antiAir_[size_t(col + row * MapWidth(doc_))] != 0)
        return;
    list_.Add({int16_t(col), int16_t(row), int32_t(d), 0});
    limit_ = uint32_t(d);
}

int KVORHexRangeACNewC::endRange()
{
    if (list_.IsEmpty())
        return 0;
    // Hexes were added from far to near, so the sort brings the nearest to the front before ties
    // there are shuffled.
    list_.Sort(ov::rules::HexPositionList::ValueAscending);
    shuffleLeadingTies();
    return list_.Count();
}

} // namespace ov::ai
