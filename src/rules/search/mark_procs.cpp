// The marking ring walks.
#include "rules/search/mark_procs.h"

#include "rules/framework/doc_adapter.h"
#include "rules/map/hex_marks.h"

namespace ov::rules {

namespace {
// These tables hold bit numbers, not masks; callers shift 1 by them. Outer edges use 1-6 and outer
// corners, 12 higher, 13-18.
constexpr int kOuterEdge[6] = {6, 1, 2, 3, 4, 5};
constexpr int kRing2Corner[6] = {7, 8, 9, 10, 11, 12};
// Ring 2 edges take the outer edge number of the opposite side: side 0 gives 3, as outerEdge(3)
// does.
constexpr int kRing2Edge[6] = {3, 4, 5, 6, 1, 2};
constexpr int kRadius2Corner[6] = {27, 22, 23, 24, 25, 26};
// Opposite sides share a number here: sides 0 and 3 both give 21.
constexpr int kRadius2Edge[6] = {21, 19, 20, 21, 19, 20};
// A byte per hex of the map; hexes outside it are never flagged.
bool IsFlagged(KVORDocument& doc, const uint8_t* hexes, int col, int row)
{
    const int width = MapWidth(doc);
    // The bounds tests must come first: they keep the index inside the caller's array.
    return col >= 0 && row >= 0 && col < width && row < MapHeight(doc) && hexes[size_t(col) + size_t(row) * size_t(width)];
}
int At(const int (&t)[6], int s)
{
    // Wraps negative sides too: -1 gives 5, 6 gives 0.
    return t[(s % 6 + 6) % 6];
}
} // namespace

int BorderBits::outerEdge(int s)
{
    return At(kOuterEdge, s);
}
int BorderBits::ring2Corner(int s)
{
    return At(kRing2Corner, s);
}
int BorderBits::ring2Edge(int s)
{
    return At(kRing2Edge, s);
}
int BorderBits::radius2Corner(int s)
{
    return At(kRadius2Corner, s);
}
int BorderBits::radius2Edge(int s)
{
    return At(kRadius2Edge, s);
}

void KVORHexRangeSetScouted::procHex(int col, int row)
{
    Layers(doc_).scouted.setScouted(side_, col, row, layer_);
}

void KVORHexRangeSetIntercept::procHex(int col, int row)
{
    if (!inner_ && ring_ <= 1)
        return;
    if (only_ && !IsFlagged(doc_, only_, col, row))
        return;
    uint32_t b = 0;
    if (visible_ == 1) {
        b = 1;
        bool corner = isCorner();
        // With radius 2 and no inner rings, ring 2 is both the inner and the outer border, so it
        // takes the combined numbers 19-27.
        if (!inner_ && ring_ == 2 && radius_ == 2) {
            b = 1u << (corner ? BorderBits::radius2Corner(walkSide_) : BorderBits::radius2Edge(walkSide_));
        } else {
            // A border bit replaces bit 0, which stays on hexes between the borders. Radius 5
            // without inner rings, side 0: ring 2 gives bit 3 or corner 7, rings 3 and 4 bit 0,
            // ring 5 bit 6 or corner 18.
            if (ring_ == radius_)
                b = 1u << (corner ? BorderBits::outerCorner(walkSide_) : BorderBits::outerEdge(walkSide_));
            if (!inner_ && ring_ == 2)
                b = 1u << (corner ? BorderBits::ring2Corner(walkSide_) : BorderBits::ring2Edge(walkSide_));
        }
    }
    Layers(doc_).intercept.setIntercept(side_, col, row, code_, visible_, b, group_);
}

void KVORHexRangeSetEcm::procHex(int col, int row)
{
    if (only_ && !IsFlagged(doc_, only_, col, row))
        return;
    uint32_t b = 0;
    if (visible_ == 1) {
        b = 1;
        // On ring 1 each hex is a corner, so a radius of 1 sets only bits 13-18 there.
        if (ring_ == radius_)
            b = 1u << (isCorner() ? BorderBits::outerCorner(walkSide_) : BorderBits::outerEdge(walkSide_));
    }
    Layers(doc_).ecm.setEcm(side_, col, row, visible_, b, group_);
}

void KVORHexRangeSetMegaPlaced::procHex(int col, int row)
{
    Layers(doc_).placed.setPlaced(side_, col, row);
}

void KVORHexRangeTargetFrame::procHex(int col, int row)
{
    // Modes other than 1 clear; only the low 16 bits of bits_ count.
    if (mode_ == 1)
        setHexMarks(doc_, col, row, uint16_t(bits_));
    else
        clearHexMarksAt(doc_, col, row, uint16_t(bits_));
}

} // namespace ov::rules
