/*
 * Works out how many cells an image's size holds and turns a cell number into a pixel rectangle.
 * The size must be set before SetCellLayout, which counts from it.
 */
#include "app/image_grid.h"

namespace ov::app {

namespace {

// Cells of size + 2 margins across `extent`, at least one; halved above one.
int16_t CountCells(int extent, int cell, int margin)
{
    if (cell + margin == 0)
        return 0;
    const int across = cell + 2 * margin;
    int n = across > 0 ? extent / across : 1;
    if (n < 1)
        n = 1;
    // Extent 512 with cell 30 and margin 1: 512 / 32 is 16, halved to 8.
    if (n > 1)
        n /= 2;
    return static_cast<int16_t>(n);
}

} // namespace

void AImage::SetCellLayout(int cw, int ch, int mx, int my)
{
    cellWidth_ = static_cast<int16_t>(cw);
    cellHeight_ = static_cast<int16_t>(ch);
    marginX_ = static_cast<int16_t>(mx);
    marginY_ = static_cast<int16_t>(my);
    columns_ = CountCells(width_, cw, mx);
    rows_ = CountCells(height_, ch, my);
}

void AImage::GetCellRect(int n, int* x, int* y, int* w, int* h) const
{
    *w = cellWidth_;
    *h = cellHeight_;
    if (columns_ == 0) {
        *x = 0;
        *y = 0;
        return;
    }
    // The upper clamp comes first, so a grid with no rows (last is -1) still ends at cell 0.
    const int last = columns_ * rows_ - 1;
    if (n > last)
        n = last;
    if (n < 0)
        n = 0;
    const int c = n % columns_, r = n / columns_;
    *x = c * cellWidth_ + (2 * c + 1) * marginX_;
    *y = r * cellHeight_ + (2 * r + 1) * marginY_;
}

}  // namespace ov::app
