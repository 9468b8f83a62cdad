// The stack popup's choice and the placement warning of the tactical screen.
#include "tactics/screen/target_windows.h"

#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/land_table.h"
#include "model/side_record.h"

namespace ov::tactics {

TacStackChoice ParseStackChoice(const TacChoiceRequest& request, const TacPieceAt& pieceAt)
{
    TacStackChoice c;
    c.kind = request.kind;
    bool placed = false; // the popup got its hex and value
    for (int i = 0; request.entries && i < request.count; ++i) {
        const uint32_t entry = request.entries[i];
        const int code = int(entry & 0xFFFF), high = int(entry >> 16);
        if (code == TAC_HEX_TARGET_CODE) {
            c.kind = 2;
            if (!placed) {
                c.hasHex = true;
                c.col = high & 0xFF;
                c.row = (high >> 8) & 0xFF;
                c.value = request.value;
                placed = true;
            }
            continue;
        }
        if (i == 0 && entry == 0x8000)
            continue;
        int col = -1, row = -1;
        if (!pieceAt || !pieceAt(code, high, &col, &row))
            continue;
        if (!placed) {
            c.hasHex = true;
            c.col = col;
            c.row = row;
            c.value = request.value;
            placed = true;
        }
        c.troops.push_back({code, high});
    }
    c.firstOption = c.kind != 27;
    return c;
}

int PlacementWarningOf(ov::model::KVORDocument& doc, int side, int col, int row)
{
    if (side < 0 || side > 7)
        return 32;
    const ov::model::SideRecord& s = doc.sides().getSide(side);
    if (doc.turn().getRuleOption(ov::model::kOption6ProductionLimit) &&
        s.productionCount >= s.productionLimit)
        return 31;
    if (doc.sides().countValidTroops(side) >= doc.sides().getTroopCapacity(side))
        return 32;
    if (doc.turn().getRuleOption(ov::model::kOption17Stowing) && doc.map().isInsideMap(col, row)) {
        const ov::model::LandRecord& land = doc.tables().getLandInfo(doc.getHexLandId(col, row));
        if (doc.countBaseOccupants(col, row) >= int(land.landValue4))
            return 33;
    }
    return 0;
}

}  // namespace ov::tactics
