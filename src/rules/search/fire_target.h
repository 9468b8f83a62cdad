// The fire-target check of a guided weapon launched from a position: the
// hexes that the weapon's fuel lets it reach on its own reach map and that
// are worth firing at (a base, a pillbox, or any reachable hex in mode 0).
// The map command thread marks them for the launch command; the computer
// player takes the first of the list.
#pragma once

#include "model/weapon_info.h"
#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <memory>

namespace ov::rules {

// The reach map of a guided weapon launched from the hex: its fuel is its
// range (given back), its own movement kind and layer, troops not marked.
std::unique_ptr<KVOROptimizeProc> BuildGuidedReachMap(KVORDocument& doc, int side, int weapon, int col,
                                                      int row, int& range);
// With rule option 44 an area weapon (first slot flag 4) is not fired at a
// hex next to a ground troop friendly to the side.
bool BlastWouldHitFriend(KVORDocument& doc, int side, const ov::model::WeaponInfo_t& w, int col, int row);

class KVORHexRangeCheckFireTarget : public KVORHexRangeProc
{
public:
    // mode 0 any target, 1 enemy bases, other values any base not the side's.
    KVORHexRangeCheckFireTarget(KVORDocument& doc, int side, int weapon, int mode, int col, int row);
    void setMarkMode(bool on) { markMode_ = on; }
    // Walks around the launch position with the weapon's range.
    int runAround() { return run(col_, row_, range_); }
    int range() const { return range_; }
    int hitCount() const { return hits_; }

protected:
    void procHex(int col, int row) override;
    int endRange() override;

private:
    bool isCandidate(int col, int row);
    int side_, weapon_, mode_, col_, row_;
    int range_ = 0;
    std::unique_ptr<KVOROptimizeProc> reach_;
    uint8_t markMode_ = 0;
    int hits_ = 0;
};

} // namespace ov::rules
