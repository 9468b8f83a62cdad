// Ring walks that write marks instead of collecting positions: the scouted,
// interception, countermeasure and placed-effect layers, and the hex mark
// word that the map screen draws as frames.
#pragma once

#include "rules/search/hex_range_proc.h"

namespace ov::rules {

// Border bit tables of the zone outlines, indexed by the walk's side 0-5.
struct BorderBits
{
    static int outerEdge(int s);
    static int outerCorner(int s) { return outerEdge(s) + 12; }
    static int ring2Corner(int s);
    static int ring2Edge(int s);
    static int radius2Corner(int s);
    static int radius2Edge(int s);
};

class KVORHexRangeSetScouted : public KVORHexRangeProc
{
public:
    KVORHexRangeSetScouted(KVORDocument& doc, int side, int layer)
        : KVORHexRangeProc(doc), side_(side), layer_(layer)
    {
    }

protected:
    void procHex(int col, int row) override;

private:
    int side_, layer_;
};

class KVORHexRangeSetIntercept : public KVORHexRangeProc
{
public:
    KVORHexRangeSetIntercept(KVORDocument& doc, int side, int code, bool visible, bool innerRing, int group)
        : KVORHexRangeProc(doc), side_(side), code_(code), visible_(visible), inner_(innerRing), group_(group)
    {
    }
    // Writes only the hexes whose byte [col + row x width] is non-zero.
    void restrictTo(const uint8_t* hexes) { only_ = hexes; }

protected:
    void procHex(int col, int row) override;

private:
    int side_, code_;
    uint8_t visible_, inner_;
    int group_;
    const uint8_t* only_ = nullptr;
};

class KVORHexRangeSetEcm : public KVORHexRangeProc
{
public:
    KVORHexRangeSetEcm(KVORDocument& doc, int side, bool visible, int group)
        : KVORHexRangeProc(doc), side_(side), visible_(visible), group_(group)
    {
    }
    // Writes only the hexes whose byte [col + row x width] is non-zero.
    void restrictTo(const uint8_t* hexes) { only_ = hexes; }

protected:
    void procHex(int col, int row) override;

private:
    int side_;
    uint8_t visible_;
    int group_;
    const uint8_t* only_ = nullptr;
};

class KVORHexRangeSetMegaPlaced : public KVORHexRangeProc
{
public:
    KVORHexRangeSetMegaPlaced(KVORDocument& doc, int side) : KVORHexRangeProc(doc), side_(side) {}

protected:
    void procHex(int col, int row) override;

private:
    int side_;
};

// Sets (mode 1) or clears mark bits in the hex mark word of every visited hex.
class KVORHexRangeTargetFrame : public KVORHexRangeProc
{
public:
    explicit KVORHexRangeTargetFrame(KVORDocument& doc) : KVORHexRangeProc(doc) {}
    void setMarkBits(int bits) { bits_ = bits; }
    void setMode(int mode) { mode_ = uint8_t(mode); }

protected:
    void procHex(int col, int row) override;

private:
    uint8_t mode_ = 1;
    int bits_ = 4;
};

} // namespace ov::rules
