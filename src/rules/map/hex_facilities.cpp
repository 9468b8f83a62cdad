/*
 * Decides whether a hex offers a side something to bomb, starting from the hex's base number:
 * without a valid one the special facility or road decides, otherwise the base's owner and the
 * rule options do.
 */
#include "rules/map/hex_facilities.h"

#include "model/base_table.h"

namespace ov::rules {

using namespace ov::model;
using namespace special;

bool IsBombTarget(KVORDocument& doc, int side, int col, int row)
{
    if (!IsInsideMap(doc, col, row))
        return false;
    const int b = HexBaseNo(doc, col, row);
    if (b <= 0 || b > BaseCount(doc)) {
        const int kind = SpecialHexKind(doc, col, row);
        if (kind == kSpecialPillboxKind || kind == kSpecialBridgeKind)
            return SpecialFacilityValue(doc, col, row, kind) > 0;
        return doc.map().hasRoad(col, row);
    }
    const BaseRecord& base = Base(doc, b - 1);
    // An unowned base gives -1, which equals no side from 0 to 7 and skips the ally test below.
    const int owner = int(base.owner1) - 1;
    if (base.count == 0 || owner == side)
        return false;
    if (!RuleOption(doc, kOption15AttackAllies) && owner >= 0 && owner < 8 && IsFriendly(doc, side, owner))
        return false;
    if (!RuleOption(doc, kOption22DestroyCapitals) && LandKind(doc, base.land) == kSpecialCapitalKind)
        return false;
    return true;
}

} // namespace ov::rules
