// Visits a hex's six neighbours on the map and then the hex itself
// (directions 0-5, then 6 for the hex), as many rules look around a hex.
#pragma once

#include "rules/framework/doc_adapter.h"

#include <vector>

namespace ov::rules {

// Calls f(position) for each; stops and answers true as soon as f does.
template <typename F> bool AnyHexAround(KVORDocument& doc, int col, int row, F f)
{
    for (int d = 0; d <= 6; ++d) {
        HexPos p = d < 6 ? Neighbour(doc, col, row, d) : HexPos{col, row};
        if (p.col >= 0 && IsInsideMap(doc, p.col, p.row) && f(p))
            return true;
    }
    return false;
}

// Calls f(troop) for every troop listed on those hexes; stops as soon as f answers true.
template <typename F> bool AnyTroopAround(KVORDocument& doc, int col, int row, F f)
{
    std::vector<TroopRef> list;
    return AnyHexAround(doc, col, row, [&](HexPos p) {
        list.clear();
        ListHexTroops(doc, p.col, p.row, list);
        for (const TroopRef& t : list)
            if (f(t))
                return true;
        return false;
    });
}

} // namespace ov::rules
