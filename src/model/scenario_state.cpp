/*
 * Keeps one byte per side, layer and hex telling whether it is scouted, in one flat array that
 * Reset sizes and clears; outside it, reads give false and marks are dropped.
 */
#include "model/scenario_state.h"

namespace ov::model {

void ScoutLayers::Reset(int width, int height)
{
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    marks_.assign(size_t(8) * kScoutLayers * size_t(width_) * size_t(height_), 0);
}

size_t ScoutLayers::Index(int side, int layer, int col, int row) const
{
    // On a 10 by 5 map, side 1, layer 2, column 3, row 4 gives ((1 * 6 + 2) * 5 + 4) * 10 + 3 =
    // 443.
    return ((size_t(side) * kScoutLayers + size_t(layer)) * size_t(height_) + size_t(row)) * size_t(width_) +
           size_t(col);
}

bool ScoutLayers::IsScouted(int side, int layer, int col, int row) const
{
    if (side < 0 || side > 7 || layer < 0 || layer >= kScoutLayers || col < 0 || row < 0 || col >= width_ ||
        row >= height_)
        return false;
    return marks_[Index(side, layer, col, row)] != 0;
}

void ScoutLayers::MarkScouted(int side, int layer, int col, int row)
{
    if (side < 0 || side > 7 || layer < 0 || layer >= kScoutLayers || col < 0 || row < 0 || col >= width_ ||
        row >= height_)
        return;
    marks_[Index(side, layer, col, row)] = 1;
}

} // namespace ov::model
