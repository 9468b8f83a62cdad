// Ring-walk checks of the bombing and demolition commands: the hexes around
// a troop's position that its destroy action could hit, within its longest
// support range or the range of one weapon slot.
#pragma once

#include "rules/search/hex_range_proc.h"

namespace ov::rules {

// Collects every hex that the troop's destroy action takes as a bombing target.
class KVORHexRangeCheckBombBuild : public KVORHexRangeProc
{
public:
    KVORHexRangeCheckBombBuild(KVORDocument& doc, int side, int troop, int col, int row, bool restricted)
        : KVORHexRangeProc(doc), side_(side), troop_(troop), col_(col), row_(row), restricted_(restricted)
    {
    }
    // Walks around the position with the troop's longest support range
    // (artillery slots only when restricted); nothing when that is 0.
    int runAround();

protected:
    void procHex(int col, int row) override;

    int side_, troop_, col_, row_;
    bool restricted_;
};

// The same within the range of one weapon slot; a slot that cannot fire at
// close range leaves out the centre and its neighbours.
class KVORHexRangeCheckBombBuildArm : public KVORHexRangeCheckBombBuild
{
public:
    KVORHexRangeCheckBombBuildArm(KVORDocument& doc, int side, int troop, int col, int row, bool restricted,
                                  int slot)
        : KVORHexRangeCheckBombBuild(doc, side, troop, col, row, restricted), slot_(slot)
    {
    }
    int runAround();

protected:
    int slot_;
};

// Stops at the first target found.
class KVORHexRangeCheckOnlyBombBuildArm : public KVORHexRangeCheckBombBuildArm
{
public:
    using KVORHexRangeCheckBombBuildArm::KVORHexRangeCheckBombBuildArm;

protected:
    void procHex(int col, int row) override;
};

} // namespace ov::rules
