/*
 * Picks out the troops of a hex that the unit detail window lists: DetailTroopsAt walks the layers
 * and asks IsDetailTroop about each valid troop, and HexHasDetailTroop says yes when that list is
 * not empty, and no without a game document.
 */
#include "tactics/screen/tac_detail_troops.h"

#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"

namespace ov::tactics {

bool IsDetailTroop(ov::model::KVORDocument& doc, int sideCode, const ov::model::TroopRecord& troop)
{
    // Codes from 100 up are folded onto the plain side number: 103 is tested as side 3, and 3
    // stays 3.
    const int side = sideCode >= 100 ? sideCode - 100 : sideCode;
    return troop.IsActive() && !doc.sides().isEnemySide(0, side);
}

std::vector<ov::model::TroopRecord*> DetailTroopsAt(ov::model::KVORDocument& doc, int col, int row)
{
    std::vector<ov::model::TroopRecord*> out;
    if (!doc.map().isInsideMap(col, row))
        return out;
    for (int layer = 1; layer <= 5; ++layer) {
        ov::model::TroopRef ref;
        if (!doc.getHexTroop(col, row, layer, ref) || !doc.sides().isTroopIndexValid(ref.side, ref.index))
            continue;
        ov::model::TroopRecord& t = doc.sides().getTroopChecked(ref.side, ref.index);
        if (IsDetailTroop(doc, ref.side, t))
            out.push_back(&t);
    }
    return out;
}

bool HexHasDetailTroop(int col, int row)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    return doc && !DetailTroopsAt(*doc, col, row).empty();
}

}  // namespace ov::tactics
