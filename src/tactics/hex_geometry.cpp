/*
 * Converts offset-row hex coordinates to pixels and answers hit tests, distances, neighbours and
 * facings. The functions keep no state; those that depend on the half-hex shift of odd rows choose
 * by row parity, and DirectionBetween works on the pixels from HexToPixelXY.
 */
#include "tactics/hex_geometry.h"

namespace ov::tactics {

void HexToPixelXY(int col, int row, int* x, int* y)
{
    *x = col * HEX_WIDTH + ((row & 1) ? HEX_WIDTH / 2 : 0);
    *y = row * HEX_ROW_STEP - 48;
}

bool HexBoxContains(int dx, int dy)
{
    if (dx < 0 || dx >= HEX_WIDTH || dy < 0 || dy >= HEX_HEIGHT)
        return false;
    if (dy > 6 && dy < 18)
        return true;
    // The slopes are integer divisions truncating toward zero; the
    // comparisons happen in single precision.
    const float fy = float(dy);
    // At dx 8 the slope is 3, so the hexagon covers dy 3 to 20; at dx 24 back is -9 and gives the
    // same span.
    const float slope = float(12 * dx / 32);
    const float back = float(-12 * dx / 32);
    if (dy <= 6)
        return dx <= 16 ? fy >= 6.0f + back : fy >= slope - 6.0f;
    return dx <= 16 ? fy < slope + 18.0f : fy < 30.0f + back;
}

int AbsValue(int v)
{
    return v < 0 ? -v : v;
}

int HexDistanceOffset(int a, int b, int c, int d)
{
    const int e = AbsValue(b - d);
    const int bp = b % 2, dp = d % 2; // signed remainders, as the rule has them
    // f and a2 are the rightmost and leftmost columns reachable in e diagonal steps; each column
    // beyond costs one more. From (2,1) to (5,4), e is 3 and f is 4, so the distance is 4.
    const int f = (bp == 1 && dp == 0) ? a + e / 2 + 1 : a + e / 2;
    const int a2 = (bp == 0 && dp == 1) ? a - e / 2 - 1 : a - e / 2;
    return (c < a2 ? a2 - c + e : e) + (f < c ? c - f : 0);
}

namespace {

constexpr int kRowStep[6] = {-1, 0, 1, 1, 0, -1};
constexpr int kColOdd[6] = {1, 1, 1, 0, -1, 0};
constexpr int kColEven[6] = {0, 1, 0, -1, -1, -1};
// Numbering B starts at the upper left, so its direction d is direction (d + 5) % 6 of the first
// set.
constexpr int kRowStepB[6] = {-1, -1, 0, 1, 1, 0};
constexpr int kColOddB[6] = {0, 1, 1, 1, 0, -1};
constexpr int kColEvenB[6] = {-1, 0, 1, 0, -1, -1};

HexPos Step(int col, int row, int dir, const int* rows, const int* odd, const int* even)
{
    if (dir < 0 || dir > 5)
        return MakeHexPos(col, row, -1);
    const int* cols = (row & 1) ? odd : even;
    return MakeHexPos(col + cols[dir], row + rows[dir], -1);
}

} // namespace

HexPos HexStep(int col, int row, int dir)
{
    return Step(col, row, dir, kRowStep, kColOdd, kColEven);
}

HexPos HexStepB(int col, int row, int dir)
{
    return Step(col, row, dir, kRowStepB, kColOddB, kColEvenB);
}

int DirectionBetween(const HexPos& from, const HexPos& to)
{
    int x0, y0, x1, y1;
    HexToPixelXY(from.col, from.row, &x0, &y0);
    HexToPixelXY(to.col, to.row, &x1, &y1);
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0)
        return dy > 0 ? 2 : (dy < 0 ? 5 : 0);
    // Ten times the slope, truncated: a diagonal neighbour has 18 * 10 / 16 = 11, just past the
    // limit of 10 that still counts as level.
    const int s = dy * 10 / dx;
    if (dx > 0)
        return s < -10 ? 0 : (s < 11 ? 1 : 2);
    return s < -10 ? 3 : (s < 11 ? 4 : 5);
}

}  // namespace ov::tactics
