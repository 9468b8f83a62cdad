#include "ai/land_sets.h"

#include "rules/doc_adapter.h"

namespace ov::ai {

using namespace ov::rules;

bool IsLandNumberInSetA(int land)
{
    switch (land) {
    case 28:
    case 29:
    case 30:
    case 39:
    case 40:
    case 98:
    case 99:
    case 142:
        return true;
    default:
        return false;
    }
}

bool IsLandNumberInSetB(int land)
{
    auto in = [land](int lo, int hi) { return land >= lo && land <= hi; };
    return in(1, 4) || in(6, 10) || land == 13 || in(17, 22) || land == 25 || land == 28 || in(31, 60) ||
           in(63, 66) || in(77, 86) || land == 97 || in(100, 141) || land == 143 || land == 144;
}

bool IsLandTestA(const KVORDocument& doc, int col, int row)
{
    return IsInsideMap(doc, col, row) && IsLandNumberInSetA(HexLandId(doc, col, row));
}

bool IsLandTestB(const KVORDocument& doc, int col, int row)
{
    return IsInsideMap(doc, col, row) && IsLandNumberInSetB(HexLandId(doc, col, row));
}

bool IsNextToFlaggedLand(const KVORDocument& doc, int col, int row)
{
    for (int d = 0; d < 6; ++d) {
        HexPos n = Neighbour(doc, col, row, d);
        if (n.col >= 0 && IsLandTestB(doc, n.col, n.row))
            return true;
    }
    return false;
}

} // namespace ov::ai
