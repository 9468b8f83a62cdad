// Capital hexes and capital distance tables.
#include "rules/map/capital_maps.h"

#include "rules/search/optimize_proc.h"

namespace ov::rules {

using namespace ov::model;

HexPos getCapitalHex(KVORDocument& doc, int side)
{
    // Codes outside 0-7, negative ones included, get the map centre: column 20, row 15 on a 40 by
    // 30 map.
    if (side > 7 || side < 0)
        return {MapWidth(doc) / 2, MapHeight(doc) / 2};
    return SideCapitalHex(doc, side);
}

HexPos getCapitalBaseHex(KVORDocument& doc, int side)
{
    if (side < 0 || side > 7)
        return {-1, -1};
    HexPos c = SideCapitalHex(doc, side);
    int n = HexBaseNo(doc, c.col, c.row);
    // Base numbers count from 1, so number n is record n - 1, and 0 or less fails here.
    if (n <= 0 || n > BaseCount(doc))
        return {-1, -1};
    const BaseRecord& b = Base(doc, n - 1);
    // owner1 holds the side plus one: side 2 matches 3.
    if (b.owner1 != side + 1 || (b.land != 31 && b.land != 42))
        return {-1, -1};
    return c;
}

int64_t getCapitalRouteCost(KVORDocument& doc, int side, int kind, int col, int row)
{
    if (side < 0 || side > 7 || kind < 0 || kind >= CapitalDistanceCache::kKinds ||
        !IsInsideMap(doc, col, row))
        return -1;
    CapitalDistanceCache& cache = Layers(doc).capitals;
    std::vector<int64_t>& table = cache.tables[size_t(side)][size_t(kind)];
    // An empty vector means not built yet; the costs are computed once here and later calls only
    // index them.
    if (table.empty() && cache.built < CapitalDistanceCache::kMaxTables) {
        HexPos c = getCapitalHex(doc, side);
        // Sized before the copy, because copyRouteTable gets only a bare pointer.
        table.assign(size_t(MapWidth(doc)) * size_t(MapHeight(doc)), 0);
        KVOROptimizeProc opt(doc, side, c.col, c.row, kind, 0);
        opt.setMoveLimit(10000);
        opt.buildMaps();
        opt.copyRouteTable(table.data());
        ++cache.built;
    }
    if (table.empty()) {
        ++cache.misses;
        return -1;
    }
    // Stored row by row: with width 40, column 5 of row 2 is entry 85.
    return table[size_t(col) + size_t(row) * size_t(MapWidth(doc))];
}

// Only lowers the flag: getCapitalRouteCost does not look at it and keeps answering from the old
// table until freeInvalidDistanceMaps runs.
void invalidateDistanceMaps(KVORDocument& doc, int side)
{
    if (side >= 0 && side < 8)
        Layers(doc).capitals.current[size_t(side)] = 0;
}

void freeInvalidDistanceMaps(KVORDocument& doc)
{
    CapitalDistanceCache& cache = Layers(doc).capitals;
    for (int s = 0; s < 8; ++s) {
        // Swapping with a temporary gives the memory back, and the emptied table counts as not
        // built.
        if (!cache.current[size_t(s)])
            for (auto& t : cache.tables[size_t(s)])
                std::vector<int64_t>().swap(t);
        cache.current[size_t(s)] = 1;
    }
    cache.built = 0;
}

void freeAllDistanceMaps(KVORDocument& doc)
{
    CapitalDistanceCache& cache = Layers(doc).capitals;
    for (auto& side : cache.tables)
        for (auto& t : side)
            std::vector<int64_t>().swap(t);
    cache.current.fill(1);
    cache.built = 0;
}

} // namespace ov::rules
