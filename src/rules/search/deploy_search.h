// Where a troop comes onto the map and where it can be served: two ring walks
// that stop at the first hex that qualifies, so the nearest one in walk order.
#pragma once

#include "rules/search/hex_range_proc.h"

namespace ov::model {
struct WeaponInfo_t;
}

namespace ov::rules {

class KVOROptimizeProc;

// A free hex near the arrival point for a reinforcement, a deployed corps unit
// or a produced troop. The entry's key is 0 for a hex, or the 1-based number of
// a base of the side that the troop enters (base mode only).
class KVORHexRangeReinforceDeploy : public KVORHexRangeProc
{
public:
    // The weapon and the arrival point are the troop's own.
    KVORHexRangeReinforceDeploy(KVORDocument& doc, int side, int index);
    KVORHexRangeReinforceDeploy(KVORDocument& doc, int side, const ov::model::WeaponInfo_t& weapon, int col,
                                int row);
    void setBaseMode(bool on) { baseMode_ = on; }

protected:
    void procHex(int col, int row) override;

private:
    void init(const ov::model::WeaponInfo_t* weapon, int col, int row);
    int side_;
    int kind_ = -1; // the weapon's movement kind
    int layer_ = 0;
    int moveClass_ = 0;
    uint8_t baseMode_ = 0;
    int arrivalOwner1_ = 0; // owner (side + 1) of the arrival hex
};

// Where troop (side, troop) can be served within the cost limit of its route
// map: aboard a supplying troop on the hex (kind 2), next to a service troop
// of its side (kind 0), or at a base that supplies (or produces, in produce
// mode) for its service layer (kind 1). Column -1 when nothing qualifies.
class KVORHexRangefromSupplyMap : public KVORHexRangeProc
{
public:
    enum ResultKind
    {
        SERVICE_TROOP = 0,
        BASE = 1,
        SUPPLIER_ON_HEX = 2,
    };
    KVORHexRangefromSupplyMap(KVORDocument& doc, int side, int troop, const KVOROptimizeProc& map,
                              int64_t costLimit, int serviceLayer);
    void setProduceMode(bool on) { produceMode_ = on; }
    void setNeighbourMode(bool on) { neighbourMode_ = on; }
    // Supplier packed as side code | index << 16 (kind 2 only).
    void getResult(int& col, int& row, int& kind, int& supplier) const;

protected:
    void procHex(int col, int row) override;

private:
    void found(int col, int row, int kind, int supplier);
    const KVOROptimizeProc& map_;
    int side_, troop_;
    int64_t costLimit_;
    int serviceLayer_;
    int weaponLayer_ = 0;
    uint8_t produceMode_ = 0, neighbourMode_ = 1;
    int resultCol_ = -1, resultRow_ = 0, resultKind_ = 0, supplier_ = 0;
};

} // namespace ov::rules
