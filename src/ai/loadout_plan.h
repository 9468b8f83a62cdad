// Which armament set a troop should carry: the sets that fight best against
// the layers where the target side has troops. The supply and refill
// behaviours ask it whether to switch sets at a base or a supplier.
#pragma once

#include "model/document_parts.h"

#include <array>
#include <vector>

namespace ov::ai {

using ov::model::KVORDocument;

// The layer 0-5 with the largest power of the set's first usable slot with
// ammunition (the first on ties); 3 when the set has none.
int SetBestLayer(const KVORDocument& doc, const ov::model::WeaponInfo_t& w, int set);

class KVORLoadoutPlan
{
public:
    // base: base index + 1, or -1 for any base. Counts the target side's
    // active troops per weapon layer.
    KVORLoadoutPlan(KVORDocument& doc, int side, int troop, int base);
    // The set to switch to (0-3), or -1 to keep the current one.
    int chooseSet();
    // The current set is among the preferred sets; true when no set is
    // preferred at all (nothing to switch to).
    bool isCurrentSetPreferred();
    int counter(int layer) const { return counters_[size_t(layer)]; }

private:
    std::vector<int> preferredSets();

    KVORDocument& doc_;
    int side_, troop_, base_;
    std::array<int, 6> counters_{};
};

} // namespace ov::ai
