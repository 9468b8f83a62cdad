// Fuzz target: the map view's map block. The input is copied in as it is
// (anything but 397,016 bytes is refused), then laid over the start of a
// zero block so that short inputs reach the size checks and the cells too.
// A block taken in is saved again byte for byte, every cell of its size is
// read through the kind tables and its drawing records, and it is rotated.
#include "tactics/map_block.h"
#include "tactics/map_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ov::tactics;

namespace {

void Exercise(GMap& map, const uint8_t* data, size_t size)
{
    if (!map.SetMapBlock(data, size, false))
        return;
    if (map.GetMapBlock().Save() != std::vector<uint8_t>(data, data + size))
        __builtin_trap();
    MapViewItem items[MAP_VIEW_ITEMS_MAX];
    for (int r = -1; r <= map.GetHeight(); ++r)
        for (int c = -1; c <= map.GetWidth(); ++c) {
            if (map.BuildCellDrawItems(c, r, items) > MAP_VIEW_ITEMS_MAX)
                __builtin_trap();
            map.GetCellObjectVariant(c, r);
            map.GetCellRise(c, r);
            map.GetCellObjectValue(c, r);
            map.GetCellLandValue(0, c, r);
            map.IsCellLandMatch(c, r, -1);
            map.GetCellKindValue37(c, r, 0);
            map.IsMarkKind1(c, r);
            map.GetMarkObject(0, c, r);
        }
    map.SelectFreeHexes(false);
    map.SelectByMarkObject(0, true);
    map.Rotate180();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GMap map;
    Exercise(map, data, size);
    std::vector<uint8_t> block(MAP_BLOCK_BYTES, 0);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    Exercise(map, block.data(), block.size());
    return 0;
}
