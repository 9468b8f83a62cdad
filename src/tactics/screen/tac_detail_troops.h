// The troops the unit detail window (the tactical screen's child 67) lists:
// active troops (on the map, in play, with a character and members) of sides
// not hostile to side 0. The side controllers ask HexHasDetailTroop before
// they open the window; the window implements TacUnitDetailPort.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::model {
class KVORDocument;
struct TroopRecord;
}

namespace ov::tactics {

// Whether the troop of that side code is one the detail window lists.
bool IsDetailTroop(ov::model::KVORDocument& doc, int sideCode, const ov::model::TroopRecord& troop);
// The listed troops on layers 1-5 of the hex (layer 0 is never looked at).
std::vector<ov::model::TroopRecord*> DetailTroopsAt(ov::model::KVORDocument& doc, int col, int row);
// True when layer 1 to 5 of the hex holds a listed troop.
bool HexHasDetailTroop(int col, int row);

class TacUnitDetailPort
{
public:
    virtual ~TacUnitDetailPort() = default;
    // Shows the listed troops of the hex, or moves the list onto a shown
    // troop standing there; false when there is none.
    virtual bool ShowHex(int col, int row) = 0;
    // Shows the listed troops among the pairs (side code, troop index).
    virtual bool ShowTroops(const std::vector<uint32_t>& pairs) = 0;
};

}  // namespace ov::tactics
