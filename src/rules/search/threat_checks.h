// Ring walks that answer yes-or-no questions about the hexes around a
// centre (an enemy base, an enemy troop, an interception zone, a friendly
// troop of some type, a production centre within reach) or collect the
// troops that threaten a position. Collected troops are packed as side code
// | index << 16 into the entry's key.
#pragma once

#include "rules/search/hex_range_proc.h"

namespace ov::rules {

class KVOROptimizeProc;

// The frame of the checks below: the side asking and the found flag.
class KVORHexRangeSideCheck : public KVORHexRangeProc
{
public:
    KVORHexRangeSideCheck(KVORDocument& doc, int side) : KVORHexRangeProc(doc), side_(side) {}
    bool found() const { return found_; }

protected:
    int side_;
    uint8_t found_ = 0;
};

// An enemy-owned base within the radius.
class KVORHexRangeCheckEnemyBuild : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckEnemyBuild(KVORDocument& doc, int side) : KVORHexRangeSideCheck(doc, side) {}

protected:
    void procHex(int col, int row) override;
};

// A hex covered by an interception zone of a side neither this one nor friendly.
class KVORHexRangeCheckIntercept : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckIntercept(KVORDocument& doc, int side, int layer)
        : KVORHexRangeSideCheck(doc, side), layer_(layer)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int layer_;
};

// A friendly troop of the unit type in the layer.
class KVORHexRangeCheckPurposeLayer : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckPurposeLayer(KVORDocument& doc, int side, int unitType, int layer)
        : KVORHexRangeSideCheck(doc, side), unitType_(unitType), layer_(layer)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int unitType_, layer_;
};

// A hex open to the side two rings or more away (an indirect-fire target point);
// in mark mode every such hex gets mark bit 4.
class KVORHexRangeCheckIndirectLandTargetPos : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckIndirectLandTargetPos(KVORDocument& doc, int side) : KVORHexRangeSideCheck(doc, side)
    {
        minRing_ = 2;
    }
    void setMarkMode(bool on) { markMode_ = on; }

protected:
    void procHex(int col, int row) override;

private:
    uint8_t markMode_ = 0;
};

// A capital base of the side, or a troop of the side of unit type 34.
class KVORHexRangeCheckProductCenterPoint : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckProductCenterPoint(KVORDocument& doc, int side) : KVORHexRangeSideCheck(doc, side) {}

protected:
    void procHex(int col, int row) override;
};

// A troop of a side not friendly to this one (by default also one bound by
// treaty), seen by the side, in a layer of the mask; collects all in collect mode.
class KVORHexRangeCheckEnemy : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckEnemy(KVORDocument& doc, int side) : KVORHexRangeSideCheck(doc, side) {}
    void setVisibleOnly(bool on) { visibleOnly_ = on; }
    void setCollect(bool on) { collect_ = on; }
    void setLayerMask(int mask) { layerMask_ = uint8_t(mask); }
    void setNonFriendlyCounts(bool on) { nonFriendlyCounts_ = on; }

protected:
    void procHex(int col, int row) override;

private:
    uint8_t layerMask_ = 0xFF;
    uint8_t collect_ = 0;
    uint8_t visibleOnly_ = 1;
    uint8_t nonFriendlyCounts_ = 1;
};

// Is the centre within sight of the watcher side (a troop or a base of it,
// not friendly to the watched side)?
class KVORHexRangeCheckEnemyScout : public KVORHexRangeProc
{
public:
    KVORHexRangeCheckEnemyScout(KVORDocument& doc, int watcher, int watched, int layer)
        : KVORHexRangeProc(doc), watcher_(watcher), watched_(watched), layer_(layer)
    {
    }
    bool found() const { return found_; }

protected:
    void procHex(int col, int row) override;

private:
    int watcher_, watched_;
    uint8_t found_ = 0;
    int layer_;
};

// A ground troop able to occupy bases: own, friendly or (visible) enemy, as the modes ask.
class KVORHexRangeOccupyTroop : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeOccupyTroop(KVORDocument& doc, int side) : KVORHexRangeSideCheck(doc, side) {}
    // Bytes enemy, own, friend, found from a 32-bit value (1: enemy mode alone).
    void setModes(uint32_t v);

protected:
    void procHex(int col, int row) override;

private:
    uint8_t enemy_ = 0, own_ = 0, friend_ = 0;
};

// A friendly ground troop of the weapon number, and optionally a hex of land 29 or 30.
class KVORHexRangeCheckTroopNoWeapon : public KVORHexRangeProc
{
public:
    KVORHexRangeCheckTroopNoWeapon(KVORDocument& doc, int side, int weapon)
        : KVORHexRangeProc(doc), side_(side), weapon_(weapon)
    {
    }
    void setTerrainCheck(bool on)
    {
        terrainCheck_ = on;
        terrainFound_ = !on;
    }
    bool found() const { return troopFound_; }
    bool terrainFound() const { return terrainFound_; }

protected:
    void procHex(int col, int row) override;

private:
    int side_, weapon_;
    uint8_t troopFound_ = 0, terrainCheck_ = 0, terrainFound_ = 1;
};

// A troop of exactly the side with the unit type (type 30: only when its
// alternate form does not see further in layer 1).
class KVORHexRangeCheckTypeWeapon : public KVORHexRangeSideCheck
{
public:
    KVORHexRangeCheckTypeWeapon(KVORDocument& doc, int side, int unitType)
        : KVORHexRangeSideCheck(doc, side), unitType_(unitType)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int unitType_;
};

// The first enemy troop able to fire at the layer; appended with value -1.
class KVORHexRangeAttakingLayerEnemy : public KVORHexRangeProc
{
public:
    KVORHexRangeAttakingLayerEnemy(KVORDocument& doc, int side, int layer)
        : KVORHexRangeProc(doc), side_(side), layer_(uint8_t(layer))
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int side_;
    uint8_t layer_;
};

// The enemy troops that would intercept a troop at the centre, nearest first.
class KVORHexRangeInterceptEnemy : public KVORHexRangeProc
{
public:
    KVORHexRangeInterceptEnemy(KVORDocument& doc, int side, int layer, int interceptClass)
        : KVORHexRangeProc(doc), side_(side), layer_(uint8_t(layer)), class_(uint8_t(interceptClass))
    {
    }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    int side_;
    uint8_t layer_, class_;
};

// Hexes within a distance of a position (and reached on the map, when given).
class KVORHexRangeDistance : public KVORHexRangeProc
{
public:
    KVORHexRangeDistance(KVORDocument& doc, int col, int row, int maxDistance, const KVOROptimizeProc* map)
        : KVORHexRangeProc(doc), col_(col), row_(row), max_(maxDistance), map_(map)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int col_, row_, max_;
    const KVOROptimizeProc* map_;
};

} // namespace ov::rules
