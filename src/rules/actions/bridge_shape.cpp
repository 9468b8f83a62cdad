// Makeshift bridge shapes.
#include "rules/actions/bridge_shape.h"

namespace ov::rules {

namespace {
// Rows: entry direction; columns: exit direction. Only exits two to four
// steps round from the entry are reached.
constexpr int kBridgeShapeTable[6][6] = {
    {2, 2, 8, 2, 4, 2}, {0, 0, 0, 7, 0, 3}, {8, 1, 1, 1, 6, 1},
    {2, 7, 2, 2, 2, 5}, {4, 0, 6, 0, 0, 0}, {1, 3, 1, 5, 1, 1},
};
} // namespace

int BridgeShape(int entry, int exit)
{
    if (entry < 0 || entry > 5 || exit < 0 || exit > 5)
        return 0;
    return kBridgeShapeTable[entry][exit];
}

void BridgeDirections(const KVORDocument& doc, HexPos bridge, HexPos troop, HexPos far, int& entry, int& exit)
{
    entry = 0;
    for (int d = 0; d < 6; ++d)
        if (Neighbour(doc, bridge.col, bridge.row, d) == troop) {
            entry = d;
            break;
        }
    exit = (entry + 3) % 6;
    for (int k = 0; k < 3; ++k) {
        const int d = (entry + 2 + k) % 6;
        if (Neighbour(doc, bridge.col, bridge.row, d) == far) {
            exit = d;
            break;
        }
    }
}

} // namespace ov::rules
