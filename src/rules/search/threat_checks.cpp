// Presence and threat checks.
#include "rules/search/threat_checks.h"

#include "rules/framework/doc_adapter.h"
#include "rules/map/hex_marks.h"
#include "rules/search/optimize_proc.h"
#include "rules/map/troop_queries.h"

#include <algorithm>

namespace ov::rules {

using namespace ov::model;

namespace {
// Judges hexes one at a time for walks that either answer a question about a centre's surroundings
// or gather the troops and hexes that matter to it. The walk hands a hex to procHex, which filters
// its base or troops by side, layer, sight or reach, and then sets a flag, marks the hex or
// appends to list_. Where one hit settles the answer, stop() is usually called. Base numbers and
// owner1 are one-based with 0 for none, so HexBase subtracts one for a valid number and returns
// null otherwise.
const BaseRecord* HexBase(KVORDocument& doc, int col, int row)
{
    int n = HexBaseNo(doc, col, row);
    return (n > 0 && n <= BaseCount(doc)) ? &Base(doc, n - 1) : nullptr;
}
} // namespace

void KVORHexRangeCheckEnemyBuild::procHex(int col, int row)
{
    if (found_)
        return;
    const BaseRecord* b = HexBase(doc_, col, row);
    // owner1 must be tested before IsEnemy, because an unowned base would otherwise be asked about
    // as side -1.
    if (b && b->owner1 && IsEnemy(doc_, side_, b->owner1 - 1)) {
        found_ = 1;
        stop();
    }
}

void KVORHexRangeCheckIntercept::procHex(int col, int row)
{
    // The flag only spares further queries here; the walk itself is not stopped.
    if (!found_ && Layers(doc_).intercept.isInterceptedByOther(side_, col, row, layer_))
        found_ = 1;
}

void KVORHexRangeCheckPurposeLayer::procHex(int col, int row)
{
    if (found_)
        return;
    TroopRef r;
    // r holds a troop only when HexTroop succeeds, so that test must stay in front of the side
    // test.
    if (!HexTroop(doc_, col, row, layer_, r) || !IsFriendly(doc_, side_, SideOfCode(r.side)))
        return;
    const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
    if (w && w->unitType == unitType_)
        found_ = 1;
}

void KVORHexRangeCheckIndirectLandTargetPos::procHex(int col, int row)
{
    if (!isHexOpenToSide(doc_, side_, col, row, true))
        return;
    // Mark mode neither sets found_ nor stops, because every open hex has to be visited; its
    // result is the marks, not found().
    if (markMode_ == 1) {
        setHexMarks(doc_, col, row, 4);
        return;
    }
    found_ = 1;
    stop();
}

void KVORHexRangeCheckProductCenterPoint::procHex(int col, int row)
{
    if (found_)
        return;
    const BaseRecord* b = HexBase(doc_, col, row);
    // The owner is compared one-based: side 2 owns a base whose owner1 is 3. A hit does not skip
    // the troop scan, which can only set the same flag again.
    if (b && b->owner1 == side_ + 1 && LandKind(doc_, b->land) == 12)
        found_ = 1;
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    for (int i = 0; i < n; ++i) {
        const WeaponInfo_t* w = TroopWeapon(doc_, troops[i].side, troops[i].index);
        if (SideOfCode(troops[i].side) == side_ && w && w->unitType == UNIT_HQ) {
            found_ = 1;
            break;
        }
    }
}

void KVORHexRangeCheckEnemy::procHex(int col, int row)
{
    // When collecting, later hexes must still be read although found_ is already set.
    if (found_ && !collect_)
        return;
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    for (int i = 0; i < n; ++i) {
        int s = SideOfCode(troops[i].side);
        if (IsFriendly(doc_, side_, s))
            continue;
        // With nonFriendlyCounts_ at 1, any side that is not friendly passes. Otherwise the side
        // must also be an enemy, which drops those that are neither.
        if (nonFriendlyCounts_ != 1 && !IsEnemy(doc_, side_, s))
            continue;
        if (visibleOnly_ && !IsTroopVisibleToSide(doc_, side_, troops[i].side, troops[i].index))
            continue;
        const WeaponInfo_t* w = TroopWeapon(doc_, troops[i].side, troops[i].index);
        // The mask has one bit per layer: 0x08 admits layer 3 alone, and the default 0xFF admits
        // layers 0 to 7.
        if (!w || !(layerMask_ & (1 << w->GetLayer())))
            continue;
        found_ = 1;
        if (!collect_) {
            stop();
            return;
        }
        list_.Add({int16_t(col), int16_t(row), 0, PackTroop(troops[i].side, troops[i].index)});
    }
}

void KVORHexRangeCheckEnemyScout::procHex(int col, int row)
{
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    for (int i = 0; i < n; ++i) {
        int s = SideOfCode(troops[i].side);
        // A side friendly to both watcher and watched is skipped, since the first test already
        // rejects it.
        if (IsFriendly(doc_, watched_, s) || !IsFriendly(doc_, watcher_, s))
            continue;
        // Sight has to reach out to the ring being walked: a range of 3 hits on ring 3 but not on
        // ring 4.
        if (Troop(doc_, troops[i].side, troops[i].index).GetSightRange(doc_, layer_) >= ring_) {
            found_ = 1;
            stop();
        }
    }
    if (found_)
        return;
    const BaseRecord* b = HexBase(doc_, col, row);
    if (!b || !b->owner1 || b->IsDestroyed())
        return;
    int owner = b->owner1 - 1;
    if (IsFriendly(doc_, watched_, owner) || !IsFriendly(doc_, watcher_, owner))
        return;
    const LandRecord& land = Land(doc_, b->land);
    int sight = 0;
    // With the option on, a base sees by its land's value for this layer, or 0 outside layers 0 to
    // 5; otherwise by the greatest of the six. For values 2, 5, 3, 0, 0, 0 and layer 2 that gives
    // 3 or 5, so on ring 4 only the second is a hit.
    if (RuleOption(doc_, kOption32LayeredScouting))
        sight = (layer_ >= 0 && layer_ < 6) ? land.layerValue[layer_] : 0;
    else
        for (int l = 0; l < 6; ++l)
            sight = std::max(sight, int(land.layerValue[l]));
    if (sight >= ring_) {
        found_ = 1;
        stop();
    }
}

void KVORHexRangeOccupyTroop::setModes(uint32_t v)
{
    // Bytes are taken from the lowest up: 0x0101 turns on enemy and own. found_ is overwritten
    // too, so a value with a zero top byte clears an earlier result.
    enemy_ = uint8_t(v), own_ = uint8_t(v >> 8), friend_ = uint8_t(v >> 16), found_ = uint8_t(v >> 24);
}

void KVORHexRangeOccupyTroop::procHex(int col, int row)
{
    TroopRef r;
    if (!HexTroop(doc_, col, row, 3, r))
        return;
    const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
    if (!w || w->GetLayer() != 3 || !(w->flags & 0x80))
        return;
    int s = SideOfCode(r.side);
    // The modes are alternatives, and only the enemy one depends on the troop being visible.
    bool hit = (own_ && s == side_) || (friend_ && IsFriendly(doc_, side_, s)) ||
               (enemy_ && !IsFriendly(doc_, side_, s) && IsTroopVisibleToSide(doc_, side_, r.side, r.index));
    if (hit) {
        found_ = 1;
        stop();
    }
}

void KVORHexRangeCheckTroopNoWeapon::procHex(int col, int row)
{
    // Troop and terrain are looked for independently and may turn up on different hexes. Whichever
    // is found second stops the walk; without a terrain check terrainFound_ is already 1, so the
    // troop alone does.
    if (!troopFound_) {
        TroopRef r;
        if (HexTroop(doc_, col, row, 3, r) && IsFriendly(doc_, side_, SideOfCode(r.side))) {
            const WeaponInfo_t* w = TroopWeapon(doc_, r.side, r.index);
            if (w && w->GetLayer() == 3 && w->number == weapon_) {
                troopFound_ = 1;
                if (terrainFound_ == 1)
                    stop();
            }
        }
    }
    if (terrainCheck_ == 1 && terrainFound_ == 0) {
        int land = HexLandId(doc_, col, row);
        if (land == 29 || land == 30) {
            terrainFound_ = 1;
            if (troopFound_)
                stop();
        }
    }
}

void KVORHexRangeCheckTypeWeapon::procHex(int col, int row)
{
    if (found_)
        return;
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    for (int i = 0; i < n; ++i) {
        if (SideOfCode(troops[i].side) != side_)
            continue;
        const WeaponInfo_t* w = TroopWeapon(doc_, troops[i].side, troops[i].index);
        if (!w || w->unitType != unitType_)
            continue;
        bool hit = true;
        if (unitType_ == 30 && w->upgradeTarget) {
            const WeaponInfo_t& alt = WeaponInfo(doc_, w->upgradeTarget - 1);
            // The comparison is strict: against a sight of 3, an alternate form with 2 is a hit
            // and one with 3 is not.
            hit = alt.sightRange[1] < w->sightRange[1];
        }
        if (hit) {
            found_ = 1;
            stop();
            return;
        }
    }
}

void KVORHexRangeAttakingLayerEnemy::procHex(int col, int row)
{
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    for (int i = 0; i < n; ++i) {
        int s = SideOfCode(troops[i].side);
        if (s == side_ || !IsEnemy(doc_, side_, s))
            continue;
        if (GetMaxRangeAgainstLayer(doc_, troops[i].side, troops[i].index, layer_) > 0) {
            list_.Add({int16_t(col), int16_t(row), -1, PackTroop(troops[i].side, troops[i].index)});
            stop();
            return;
        }
    }
}

void KVORHexRangeInterceptEnemy::procHex(int col, int row)
{
    TroopRef troops[6];
    int n = HexTroops(doc_, col, row, troops);
    int d = -1;
    for (int i = 0; i < n; ++i) {
        int code = troops[i].side, index = troops[i].index;
        int s = SideOfCode(code);
        if (s == side_ || !IsEnemy(doc_, side_, s))
            continue;
        // The distance is the same for the whole hex, so it is measured once, and only when an
        // enemy is there.
        if (d < 0)
            d = HexDistance({centreCol_, centreRow_}, {col, row});
        // The interception class is the mover's plain layer (0-5), which the
        // interceptor's per-layer reach is read for; its armament is then
        // tested against the mover's effective layer code.
        if (!canInterceptAtDistance(doc_, code, index, d, class_, layer_) ||
            isInInterceptedList(doc_, code, index))
            continue;
        // Reach must cover the distance, and distance 1 also needs the ability to fire at an
        // adjacent hex. A reach of 2 fails at distance 3, and at distance 1 it passes only with
        // that ability.
        int r = GetMaxRangeAgainstLayer(doc_, code, index, layer_);
        if (r <= 0 || r < d || (d == 1 && !CanFireAdjacentAtLayer(doc_, code, index, layer_)))
            continue;
        list_.Add({int16_t(col), int16_t(row), d, PackTroop(code, index)});
    }
}

int KVORHexRangeInterceptEnemy::endRange()
{
    // The value of each entry is its distance, so ascending order puts the nearest interceptor
    // first.
    list_.Sort(HexPositionList::ValueAscending);
    return 0;
}

void KVORHexRangeDistance::procHex(int col, int row)
{
    // Distance is taken from col_, row_, which is given separately from the walk's centre; a hex
    // at exactly max_ is kept.
    if (HexDistance({col_, row_}, {col, row}) > max_)
        return;
    if (map_ && !map_->isReached(col, row))
        return;
    list_.Add({int16_t(col), int16_t(row), 0, 0});
}

} // namespace ov::rules
