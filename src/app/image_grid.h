// AImage: an image's size divided into a grid of equal cells with margins, so
// that a draw call can name a cell by its number. The grid counts columns and
// rows in half the image's pixel size (the sheets carry cells at twice the
// resolution of the 2D screen), which the draw context's layout undoes.
#pragma once

#include <cstdint>

namespace ov::app {

class AImage
{
public:
    AImage() = default;
    virtual ~AImage() = default;
    virtual void Hook1(int, int) {}
    virtual void SetCellLayout(int cellWidth, int cellHeight, int marginX, int marginY);
    virtual void GetCellRect(int cell, int* x, int* y, int* width, int* height) const;
    virtual int GetWidth() const { return width_; }
    virtual int GetHeight() const { return height_; }
    virtual int GetCellWidth() const { return cellWidth_; }
    virtual int GetCellHeight() const { return cellHeight_; }
    virtual int GetMarginX() const { return marginX_; }
    virtual int GetMarginY() const { return marginY_; }
    virtual void SetGrid(int columns, int rows)
    {
        columns_ = static_cast<int16_t>(columns);
        rows_ = static_cast<int16_t>(rows);
    }
    int GetColumns() const { return columns_; }
    int GetRows() const { return rows_; }

protected:
    void SetSize(int width, int height)
    {
        width_ = static_cast<int16_t>(width);
        height_ = static_cast<int16_t>(height);
    }

private:
    int16_t width_ = 0, height_ = 0;
    int16_t cellWidth_ = 0, cellHeight_ = 0;
    int16_t columns_ = 0, rows_ = 0;
    int16_t marginX_ = 0, marginY_ = 0;
};

}  // namespace ov::app
