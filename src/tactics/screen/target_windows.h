// What the tactical screen hands its choice windows: the stack popup's
// choice read from the map command thread's list (1187), and the warning
// that refuses a placement at a hex (1192) before the production panel opens.
#pragma once

#include "tactics/screen/tac_requests.h"

#include <functional>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::tactics {

// The side code of a list entry that names a hex, not a troop.
constexpr int TAC_HEX_TARGET_CODE = 250;

// The stack popup's choice: the hex it points at and the request's value
// (from the first entry that gives one), the kind, whether its first option
// is offered, and the troops of the pieces it lists.
struct TacStackChoice
{
    bool hasHex = false;
    int col = -1, row = -1, value = 0, kind = 0;
    bool firstOption = false;
    struct Troop
    {
        int side, index;
        bool operator==(const Troop&) const = default;
    };
    std::vector<Troop> troops;
};

// Finds the piece of a troop: false when it has none, else its hex.
using TacPieceAt = std::function<bool(int side, int index, int* col, int* row)>;

// Reads the list of a 1187 request. A hex entry (side code 250, the hex in
// the bytes of the high half) makes the kind 2; a troop entry adds the
// troop's piece when it has one; a first entry of 0x8000 names nothing.
TacStackChoice ParseStackChoice(const TacChoiceRequest& request, const TacPieceAt& pieceAt);

// The warning that refuses a new troop of the side at a hex, 0 when the
// production panel may open: 31 the side's placements this turn reached
// their limit (rule option 6), 32 its troops fill its capacity, 33 the
// base's land holds no more occupants (rule option 17).
int PlacementWarningOf(ov::model::KVORDocument& doc, int side, int col, int row);

}  // namespace ov::tactics
