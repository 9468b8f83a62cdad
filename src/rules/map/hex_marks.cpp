// The hex mark word.
#include "rules/map/hex_marks.h"

namespace ov::rules {

void setHexMarks(KVORDocument& doc, int col, int row, uint16_t bits)
{
    if (!IsInsideMap(doc, col, row))
        return;
    uint16_t& w = HexMarkWord(doc, col, row);
    // One shared bit is enough to stop: with 0x1 set, asking for 0x3 changes nothing and 0x2 stays
    // clear.
    if (w & bits)
        return;
    MarkHexDirty(doc, col, row);
    w = uint16_t(w | bits);
}

void clearHexMarksAt(KVORDocument& doc, int col, int row, uint16_t bits)
{
    if (!IsInsideMap(doc, col, row))
        return;
    uint16_t& w = HexMarkWord(doc, col, row);
    if (!(w & bits))
        return;
    MarkHexDirty(doc, col, row);
    // Bits outside the mask survive: clearing 0x3 from 0x7 leaves 0x4.
    w = uint16_t(w & ~bits);
}

void clearHexMarks(KVORDocument& doc, uint16_t bits)
{
    ClearAllHexMarks(doc, bits);
}

} // namespace ov::rules
