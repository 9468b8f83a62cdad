// Geometry of the tactical hex map: a hex is 32 pixels wide and 24 tall,
// rows lie 18 pixels apart and odd rows are shifted 16 pixels right, so a
// hex's top-left corner is (column x 32 (+16 on odd rows), row x 18 - 48).
// Map objects and the map view share these rules.
#pragma once

#include "tactics/com_queue.h"

#include <cstdint>

namespace ov::tactics {

// A map position: column, row and level (altitude layer or drawing height),
// all -1 when unset. The same record as the command queues' points.
using HexPos = CommandPoint;

constexpr int TAC_GRID = 128; // the view's fixed grid of hexes
constexpr int HEX_WIDTH = 32;
constexpr int HEX_HEIGHT = 24;
constexpr int HEX_ROW_STEP = 18;

// Unset when the column or the row is -1.
inline bool IsValidHexPos(const HexPos& p)
{
    return p.col != -1 && p.row != -1;
}
inline HexPos MakeHexPos(int col, int row, int level)
{
    return HexPos{int16_t(col), int16_t(row), int16_t(level)};
}

// Top-left corner of the hex's box in map pixels (the level is not used).
void HexToPixelXY(int col, int row, int* x, int* y);
// Whether the map pixel (dx, dy), taken from the hex box's top-left corner,
// lies inside the hexagon: corners 6 pixels in, slopes 12 x dx / 32
// truncated toward zero, compared in single precision.
bool HexBoxContains(int dx, int dy);
// Hex distance on offset rows.
int HexDistanceOffset(int col1, int row1, int col2, int row2);
// The neighbour in direction 0-5 (0 upper right, then clockwise); HexStepB
// is the same walk with another direction numbering.
HexPos HexStep(int col, int row, int direction);
HexPos HexStepB(int col, int row, int direction);
int AbsValue(int v);
// Facing 0-5 from one hex toward another, by the slope of the screen line
// between them (0 up-right, 1 right, 2 down-right, 3 down-left, 4 left,
// 5 up-left); a hex toward itself faces 0.
int DirectionBetween(const HexPos& from, const HexPos& to);

}  // namespace ov::tactics
