// The ring-walk check that collects the troops a troop could attack from a
// position: every troop on a visited hex that the attack slot choice accepts
// is pushed, packed, onto the hits list. Path-bound armaments share one reach
// map built when the check is made.
#pragma once

#include "rules/search/hex_range_proc.h"
#include "rules/search/optimize_proc.h"

#include <memory>
#include <vector>

namespace ov::rules {

class KVORHexRangeCheckAttakingTroop : public KVORHexRangeProc
{
public:
    KVORHexRangeCheckAttakingTroop(KVORDocument& doc, int side, int troop, int col, int row, bool restricted,
                                   int slot);
    // Walks around the position with the troop's longest loaded range.
    int runAround();
    const std::vector<int64_t>& hits() const { return hits_; }

protected:
    void procHex(int col, int row) override;

private:
    int side_, troop_, col_, row_;
    [[maybe_unused]] int slot_; // the slot the check was made for; not read yet
    bool restricted_;
    std::unique_ptr<KVOROptimizeProc> reach_;
    std::vector<int64_t> hits_;
};

// The range of a slot of armament kind 5 that the troop may fire (loaded,
// and with flag 0x80 when restricted); 0 otherwise.
int PathBoundSlotRange(KVORDocument& doc, int side, int troop, int slot, bool restricted);

} // namespace ov::rules
