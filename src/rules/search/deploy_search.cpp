// Deployment and supply point searches.
#include "rules/search/deploy_search.h"

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"
#include "rules/search/optimize_proc.h"
#include "rules/map/troop_queries.h"

namespace ov::rules {

using namespace ov::model;

namespace {
// Two ring walks that end at the first hex that qualifies, so a nearer ring wins. The
// reinforcement walk fixes its weapon data and arrival owner in init, then tests each hex for
// terrain, owner and a free layer, with entering a base as the fallback in base mode. The supply
// walk reads a route map that its caller keeps alive, and tries a supplying troop, a service troop
// and a base in that order on each hex; getResult then tells what was found. Modes have to be set
// before the walk.
constexpr int kLandBridgeHead = 49; // a base land that ground troops may not use while hostile or destroyed
constexpr int kLandKindNoShips = 20;
} // namespace

KVORHexRangeReinforceDeploy::KVORHexRangeReinforceDeploy(KVORDocument& doc, int side, int index)
    : KVORHexRangeProc(doc), side_(side)
{
    const TroopRecord& t = Troop(doc, side, index);
    init(t.Weapon(doc), t.col, t.row);
}

KVORHexRangeReinforceDeploy::KVORHexRangeReinforceDeploy(KVORDocument& doc, int side,
                                                         const WeaponInfo_t& weapon, int col, int row)
    : KVORHexRangeProc(doc), side_(side)
{
    init(&weapon, col, row);
}

void KVORHexRangeReinforceDeploy::init(const WeaponInfo_t* weapon, int col, int row)
{
    // Without a weapon kind_ stays -1, and procHex stops the walk at its first call with nothing
    // added.
    if (weapon) {
        kind_ = MoveKind(*weapon);
        layer_ = weapon->GetLayer();
        moveClass_ = weapon->GetMoveClass();
    }
    // An arrival point off the map leaves arrivalOwner1_ at 0, so only unowned hexes and the
    // side's own pass the owner test.
    if (IsInsideMap(doc_, col, row))
        arrivalOwner1_ = doc_.map().getHex(col, row).owner1;
}

void KVORHexRangeReinforceDeploy::procHex(int col, int row)
{
    if (!list_.IsEmpty() || kind_ < 0) {
        stop();
        return;
    }
    int baseNo = HexBaseNo(doc_, col, row);
    const BaseRecord* base = (baseNo > 0 && baseNo <= BaseCount(doc_)) ? &Base(doc_, baseNo - 1) : nullptr;
    bool fits = HexMoveCost(doc_, col, row, kind_) > 0;
    if (fits && (layer_ == 4 || layer_ == 5))
        fits = LandKind(doc_, HexLandId(doc_, col, row)) != kLandKindNoShips;
    if (fits && layer_ == 3 && base && base->land == kLandBridgeHead)
        fits = !base->IsDestroyed() && (base->owner1 == 0 || IsFriendly(doc_, base->owner1 - 1, side_));
    if (fits) {
        int owner1 = doc_.map().getHex(col, row).owner1;
        // Owners are stored as side + 1: for side 2 a hex with owner1 3 passes, and so does 0 or
        // the arrival hex's owner, even if that is another side.
        fits = owner1 == 0 || owner1 == side_ + 1 || owner1 == arrivalOwner1_;
    }
    if (fits && !doc_.hasHexTroop(col, row, layer_)) {
        list_.Add({int16_t(col), int16_t(row), 0, 0});
        stop();
        return;
    }
    // Also reached when terrain, owner or an occupied layer ruled the hex out, since the troop
    // would stand in the base and not on the hex.
    if (baseMode_ && base && base->owner1 == side_ + 1 &&
        BaseCanEnterLayer(doc_, baseNo - 1, side_, moveClass_)) {
        list_.Add({int16_t(col), int16_t(row), 0, baseNo});
        stop();
    }
}

KVORHexRangefromSupplyMap::KVORHexRangefromSupplyMap(KVORDocument& doc, int side, int troop,
                                                     const KVOROptimizeProc& map, int64_t costLimit,
                                                     int serviceLayer)
    : KVORHexRangeProc(doc), map_(map), side_(side), troop_(troop), costLimit_(costLimit),
      serviceLayer_(serviceLayer)
{
    if (const WeaponInfo_t* w = TroopWeapon(doc, side, troop))
        weaponLayer_ = w->GetLayer();
}

void KVORHexRangefromSupplyMap::getResult(int& col, int& row, int& kind, int& supplier) const
{
    col = resultCol_, row = resultRow_, kind = resultKind_, supplier = supplier_;
}

void KVORHexRangefromSupplyMap::found(int col, int row, int kind, int supplier)
{
    resultCol_ = col, resultRow_ = row, resultKind_ = kind, supplier_ = supplier;
    stop();
}

void KVORHexRangefromSupplyMap::procHex(int col, int row)
{
    // Nothing in the class sets resultCol_ back to -1, so one object serves one search.
    if (resultCol_ >= 0)
        return;
    int64_t cost = map_.getRouteCost(col, row, costLimit_);
    if (!map_.isStopHex(col, row) || cost < 0 || cost > costLimit_)
        return;
    if (isMoveIntercepted(doc_, side_, troop_, col, row))
        return;
    bool otherHere = doc_.isOtherTroopOnHex(col, row, weaponLayer_, side_, troop_);
    // Air service layers: a carrier of the side on the hex that holds supplies.
    if (serviceLayer_ >= 0 && serviceLayer_ <= 2) {
        for (int layer = 0; layer < 6; ++layer) {
            TroopRef r;
            if (!doc_.getHexTroop(col, row, layer, r) || r.side != side_ || r.index == troop_)
                continue;
            const TroopRecord& carrier = Troop(doc_, r.side, r.index);
            if (carrier.CanLoadTroop(doc_, side_, troop_, r.side, r.index, col, row, false) &&
                carrier.SumAmmoOfKind6(doc_) > 0) {
                // Side 2 with index 5 packs to 2 | 5 << 16 = 327682.
                found(col, row, SUPPLIER_ON_HEX, (r.side & 0xFFFF) | (int(r.index) << 16));
                return;
            }
        }
    }
    // A service troop of the side on the hex or next to it.
    if (neighbourMode_ && !otherHere) {
        // Direction 6 stands for the hex itself, looked at after its six neighbours.
        for (int d = 0; d <= 6; ++d) {
            HexPos p = d < 6 ? Neighbour(doc_, col, row, d) : HexPos{col, row};
            if (p.col < 0)
                continue;
            std::vector<TroopRef> troops;
            ListHexTroops(doc_, p.col, p.row, troops);
            for (const TroopRef& r : troops)
                if (r.side == side_ && r.index != troop_ &&
                    Troop(doc_, r.side, r.index).CanServiceTroop(doc_, side_, troop_, col, row)) {
                    found(col, row, SERVICE_TROOP, 0);
                    return;
                }
        }
    }
    int baseNo = HexBaseNo(doc_, col, row);
    if (baseNo <= 0 || baseNo > BaseCount(doc_))
        return;
    bool serves = produceMode_ ? doc_.baseCanProduceLayer(baseNo - 1, side_, serviceLayer_)
                               : doc_.baseCanSupplyLayer(baseNo - 1, side_, serviceLayer_);
    if (!serves)
        return;
    // With option 17 the base must let the service layer in and a troop on the hex does not
    // matter; without it the hex must be free of other troops in the weapon's layer.
    if (RuleOption(doc_, kOption17Stowing) ? !BaseCanEnterLayer(doc_, baseNo - 1, side_, serviceLayer_)
                                           : otherHere)
        return;
    found(col, row, BASE, 0);
}

} // namespace ov::rules
