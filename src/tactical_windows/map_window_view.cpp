// The tactical map window's view maths (see map_window_view.h).
#include "tactical_windows/map_window_view.h"

#include <algorithm>

namespace ov::tactical_windows {

namespace {

// Holds the scroll and zoom of the hex map and converts between hexes, map units and screen
// points. The scroll counts unzoomed map units, 32 to a column and 18 to a row; the zoom is a
// percentage. ScrollToHex, ScrollTo and SetZoom can store a goal, which StepZoomAndScroll
// approaches by one step per call. After a zoom change RecomputeVisibleCounts must run before
// ClampScroll, which relies on its counts.
int ClampZoom(int z)
{
    return std::clamp(z, MapWindowView::ZOOM_MIN, MapWindowView::ZOOM_MAX);
}

} // namespace

MapWindowView::MapWindowView()
{
    RecomputeVisibleCounts();
}

void MapWindowView::SetMapSize(int width, int height)
{
    mapW_ = std::max(0, width);
    mapH_ = std::max(0, height);
    RecomputeVisibleCounts();
    ClampScroll();
}

void MapWindowView::HexToMapPos(int col, int row, int* x, int* y)
{
    *x = 32 * col + ((row & 1) ? 16 : 0);
    *y = 18 * row - 48;
}

void MapWindowView::RecomputeVisibleCounts()
{
    const int colStep = zoom_ * 32 / 100;
    // The two parts are cut to whole numbers separately: at 125 this is 30 - 7 = 23, where 18
    // units in one go would give 22.
    const int rowStep = zoom_ * 24 / 100 - zoom_ * 6 / 100;
    visCols_ = colStep > 0 ? w_ / colStep : 0;
    visRows_ = rowStep > 0 ? h_ / rowStep : 0;
}

void MapWindowView::ClampScroll()
{
    const int z = zoom_;
    // Keeps the scroll from before the limits are applied; ZoomBy starts from it.
    lastClampX_ = scrollX_;
    lastClampY_ = scrollY_;
    const int edge = -(128 * 100) / z;
    // Taking edge into both the min and the max guarantees minX_ <= maxX_ even for a tiny map.
    minX_ = std::min(edge, 32 * mapW_ - (860 * 100) / z);
    maxX_ = std::max(edge, 32 * mapW_ + 9600 / z - (928 * 100) / z);
    minY_ = std::min(edge, 18 * mapH_ - (440 * 100) / z);
    maxY_ = std::max(edge, 18 * mapH_ + 3200 / z - (444 * 100) / z);
    // With 30 columns visible and a map of 20, the scroll becomes -(10 * 32) / 2 = -160, whatever
    // was asked for.
    if (mapW_ <= visCols_ - 10)
        scrollX_ = -((visCols_ - mapW_) * 32) / 2; // a narrow map stands in the middle
    else
        scrollX_ = std::min(std::max(scrollX_, minX_), maxX_);
    if (mapH_ <= visRows_ - 10)
        scrollY_ = -((visRows_ - mapH_) * 18) / 2;
    else
        scrollY_ = std::min(std::max(scrollY_, minY_), maxY_);
}

void MapWindowView::GetScrollPos(int* x, int* y) const
{
    *x = scrollX_ * zoom_ / 100;
    *y = scrollY_ * zoom_ / 100;
}

void MapWindowView::SetScrollPos(int x, int y)
{
    scrollX_ = (x - x_ - w_ / 2) * 100 / zoom_;
    scrollY_ = (y - y_ - h_ / 2) * 100 / zoom_;
    ClampScroll();
}

bool MapWindowView::ScreenToHex(int x, int y, int* col, int* row) const
{
    *col = 0;
    *row = 0;
    // Works at twice the map units, as the window is drawn at double size: a row is 36 high and c
    // counts half hexes of 32.
    const float z = float(zoom_);
    const float fx = (float(x) * 100.0f) / z + 2.0f * float(scrollX_) - 16000.0f / z;
    const float fy = (float(y) * 100.0f) / z + 2.0f * float(scrollY_) - 6700.0f / z + 90.0f;
    // Must precede the casts, which would turn -0.5 into 0 and so hit the first hex.
    if (fx < 0.0f || fy < 0.0f)
        return false;
    const int c = int(fx / 32.0f), r = int(fy / 36.0f);
    // Odd rows start half a hex further right. In row 1, c = 0 gives -1 and is rejected, 1 and 2
    // give column 0, and 3 gives column 1.
    const int column = c / 2 - ((r & 1) && !(c & 1) ? 1 : 0);
    if (column < 0 || column > mapW_ - 1 || r < 0 || r > mapH_ - 1)
        return false;
    *col = column;
    *row = r;
    return true;
}

void MapWindowView::HexToScreen(int col, int row, int* x, int* y, bool relative) const
{
    int mx = 0, my = 0;
    HexToMapPos(col, row, &mx, &my);
    if (relative) {
        mx -= scrollX_;
        my -= scrollY_;
    }
    *x = mx * zoom_ / 100;
    *y = my * zoom_ / 100;
}

void MapWindowView::GetHexScreenPos(int col, int row, int* x, int* y) const
{
    int mx = 0, my = 0, sx = 0, sy = 0;
    HexToMapPos(col, row, &mx, &my);
    GetScrollPos(&sx, &sy);
    // At zoom 100 both (f - 1) terms vanish; hex 0,0 without scroll lands at x = 80 * 2 = 160,
    // where ScreenToHex begins its first column.
    const float f = float(zoom_) / 100.0f;
    *x = int(((f - 1.0f) * (float(col) * 32.2f) + 80.0f - float(sx) + float(mx)) * 2.0f);
    *y = int(((f - 1.0f) * float(row * 18 - 45) + 33.5f - float(sy) + float(my)) * 2.0f);
}

void MapWindowView::CenterOnHex(int col, int row)
{
    int mx = 0, my = 0;
    HexToMapPos(col, row, &mx, &my);
    startX_ = scrollX_;
    startY_ = scrollY_;
    scrollX_ = mx - x_ - (w_ * 100 / zoom_) / 2 + 16;
    scrollY_ = my - y_ - (h_ * 100 / zoom_) / 2 + 12;
    ClampScroll();
}

void MapWindowView::ScrollToHex(int col, int row, int frames)
{
    if (frames < 1) {
        StopScroll();
        CenterOnHex(col, row);
        return;
    }
    int mx = 0, my = 0;
    HexToMapPos(col, row, &mx, &my);
    startX_ = scrollX_;
    startY_ = scrollY_;
    // The way is measured from the present scroll and is not clamped here; StepScroll clamps at
    // each step.
    deltaX_ = mx - x_ - (w_ * 100 / zoom_) / 2 - scrollX_ + 16;
    deltaY_ = my - y_ - (h_ * 100 / zoom_) / 2 - scrollY_ + 12;
    total_ = remaining_ = frames;
}

void MapWindowView::ScrollTo(int x, int y, int frames)
{
    if (frames < 1) {
        StopScroll();
        SetScrollPos(x, y);
        return;
    }
    startX_ = scrollX_;
    startY_ = scrollY_;
    deltaX_ = x - scrollX_;
    deltaY_ = y - scrollY_;
    total_ = remaining_ = frames;
}

void MapWindowView::StopScroll()
{
    total_ = 4;
    remaining_ = 0;
}

void MapWindowView::StepScroll()
{
    if (remaining_ <= 0)
        return;
    --remaining_;
    const int done = total_ - remaining_;
    // Reckoned from the start, so rounding does not add up: a way of 10 in 4 frames goes 2, 5, 7,
    // 10.
    scrollX_ = startX_ + done * deltaX_ / total_;
    scrollY_ = startY_ + done * deltaY_ / total_;
    ClampScroll();
    if (remaining_ == 0)
        StopScroll();
}

void MapWindowView::ScrollToKeepVisible(int sx, int sy)
{
    const int px = (sx - x_) * 100 / zoom_;
    // Moves by half of what is missing: a point at 12 shifts the scroll by 10.
    if (px < 32)
        scrollX_ -= (32 - px) / 2;
    else if (px > w_ - 32)
        scrollX_ += (32 - (w_ - px)) / 2;
    const int py = (sy - y_) * 100 / zoom_;
    if (py < 24)
        scrollY_ -= (24 - py) / 2;
    else if (py > h_ - 24)
        scrollY_ += (24 - (h_ - py)) / 2;
    ClampScroll();
}

void MapWindowView::ScrollBy(int dx, int dy)
{
    scrollX_ -= dx;
    scrollY_ -= dy;
    ClampScroll();
}

void MapWindowView::SetZoom(int percent, bool atOnce)
{
    // -1 asks for the default zoom; other values are clamped.
    const int z = percent == -1 ? defaultZoom_ : ClampZoom(percent);
    target_ = z;
    if (!atOnce)
        return;
    zoom_ = z;
    RecomputeVisibleCounts();
    ClampScroll();
}

void MapWindowView::SetDefaultZoom(int percent)
{
    // A value outside the limits is ignored, not clamped.
    if (percent >= ZOOM_MIN && percent <= ZOOM_MAX)
        defaultZoom_ = percent;
}

void MapWindowView::ZoomBy(int delta)
{
    // Half the window in map units at the old zoom. For a width of 960, going from 100 to 110
    // changes it from 480 to 436, so the scroll grows by 44 and the middle stays.
    const int hw = (w_ * 100 / zoom_) / 2, hh = (h_ * 100 / zoom_) / 2;
    zoom_ = ClampZoom(zoom_ + delta);
    RecomputeVisibleCounts();
    // About the window's middle: from the scroll of the last clamp.
    scrollX_ = lastClampX_ + hw - (w_ * 100 / zoom_) / 2;
    scrollY_ = lastClampY_ + hh - (h_ * 100 / zoom_) / 2;
    ClampScroll();
}

void MapWindowView::StepZoomAndScroll()
{
    // Zooming out goes first and cancels a running scroll. From 130 to 105 the steps are 120, 110,
    // 105; zooming_ falls in the call after that.
    if (zoom_ > target_) {
        zooming_ = true;
        ZoomBy(-std::min(10, zoom_ - target_));
        StopScroll();
        return;
    }
    StepScroll();
    if (zoom_ < target_) {
        zooming_ = true;
        if (!IsScrolling())
            ZoomBy(std::min(10, target_ - zoom_)); // zooming in waits for the scroll
    } else {
        zooming_ = false;
    }
}

MapViewRect MapWindowView::VisibleHexRect(int lastCol, int lastRow) const
{
    const int z = zoom_;
    const int x0 = scrollX_ - 8000 / z;
    MapViewRect r;
    r.top = (scrollY_ - 3400 / z) / 18;
    r.left = (r.top & 1) == 0 ? (x0 + 16) / 32 : x0 / 32;
    // At zoom 100 this spans 540 units and the right side 960, half of 1920 by 1080.
    r.bottom = (54000 / z + scrollY_) / 18;
    r.right = (r.bottom & 1) == 0 ? (96000 / z + x0 + 16) / 32 : (96000 / z + x0) / 32;
    // One hex is added on each side for partly visible ones. The inner max keeps the upper bound
    // from falling below 0, which std::clamp requires.
    r.left = std::clamp(r.left - 1, 0, std::max(0, lastCol));
    r.top = std::clamp(r.top - 1, 0, std::max(0, lastRow));
    r.right = std::clamp(r.right + 1, 0, std::max(0, lastCol));
    r.bottom = std::clamp(r.bottom + 1, 0, std::max(0, lastRow));
    return r;
}

}  // namespace ov::tactical_windows
