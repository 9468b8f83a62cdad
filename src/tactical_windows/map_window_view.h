// The view of the tactical map window: where the window lies, how far the
// map is scrolled and zoomed, which hexes fit, the scroll and zoom
// animations and the conversions between the virtual screen and hexes.
//
// Map units: a hex column is 32 wide, a row 18 high, odd rows shifted right
// by 16; a hex's map position is (32 x column (+16 on odd rows), 18 x row -
// 48). A point of the window's drawing space is (map point - scroll) x zoom
// / 100; the window is drawn at twice its size on the 1920 x 1080 screen.
// Integer divisions truncate toward zero, each term divided on its own.
#pragma once

namespace ov::tactical_windows {

struct MapViewRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

class MapWindowView
{
public:
    static constexpr int ZOOM_MIN = 45, ZOOM_MAX = 200;
    static constexpr int WIDTH = 768, HEIGHT = 512;

    MapWindowView();

    // The map's size in hexes (0 x 0 before a map is attached).
    void SetMapSize(int width, int height);
    int MapWidth() const { return mapW_; }
    int MapHeight() const { return mapH_; }
    void SetScreenPos(int x, int y) { x_ = x, y_ = y; }
    int ScreenX() const { return x_; }
    int ScreenY() const { return y_; }

    // The hex's top-left corner in map units.
    static void HexToMapPos(int col, int row, int* x, int* y);

    void RecomputeVisibleCounts();
    int VisibleColumns() const { return visCols_; }
    int VisibleRows() const { return visRows_; }
    void ClampScroll();
    int MinX() const { return minX_; }
    int MaxX() const { return maxX_; }
    int MinY() const { return minY_; }
    int MaxY() const { return maxY_; }

    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    // The scroll as stored, without a clamp (tests and the restore of a view).
    void SetScrollRaw(int x, int y) { scrollX_ = x, scrollY_ = y; }
    // The scroll in drawing space (scroll x zoom / 100).
    void GetScrollPos(int* x, int* y) const;
    // Puts the point of the drawing space in the window's middle, then clamps.
    void SetScrollPos(int x, int y);

    // The hex under a point of the virtual screen; false (and 0, 0) outside the map.
    bool ScreenToHex(int x, int y, int* col, int* row) const;
    // The hex's map position in the drawing space, relative to the scroll or not.
    void HexToScreen(int col, int row, int* x, int* y, bool relative) const;
    // Where effects over the whole screen put the hex (virtual screen).
    void GetHexScreenPos(int col, int row, int* x, int* y) const;
    // The map point the map pass draws at the window's origin: its draw
    // object's offset pair is the negative of it. The pass's 2D path puts a
    // drawn point (x, y) at (2x + 160, 2y + 70) on the virtual screen, which
    // is where ScreenToHex looks for the hex.
    void DrawOrigin(int* x, int* y) const
    {
        *x = x_ + scrollX_;
        *y = y_ + scrollY_;
    }

    void CenterOnHex(int col, int row);
    void ScrollToHex(int col, int row, int frames);
    void ScrollTo(int x, int y, int frames);
    void StopScroll();
    bool IsScrolling() const { return remaining_ > 0; }
    // Moves a running scroll animation on by one frame.
    void StepScroll();
    // The scroll animation's delta (the pad's odd-row step changes its x).
    int ScrollDeltaX() const { return deltaX_; }
    void AdjustScrollDeltaX(int d) { deltaX_ += d; }
    void ScrollToKeepVisible(int sx, int sy);
    void ScrollBy(int dx, int dy);

    int Zoom() const { return zoom_; }
    int TargetZoom() const { return target_; }
    int DefaultZoom() const { return defaultZoom_; }
    bool IsZooming() const { return zooming_; }
    void SetZoom(int percent, bool atOnce);
    void SetDefaultZoom(int percent);
    void ZoomBy(int delta);
    // One frame of the zoom toward its target and of the scroll animation.
    void StepZoomAndScroll();

    // The hexes to draw, one hex of margin, clamped to 0..last.
    MapViewRect VisibleHexRect(int lastCol, int lastRow) const;

private:
    int x_ = 0, y_ = 0, w_ = WIDTH, h_ = HEIGHT;
    int mapW_ = 0, mapH_ = 0;
    int visCols_ = 0, visRows_ = 0;
    int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    int lastClampX_ = 0, lastClampY_ = 0;
    int startX_ = 0, startY_ = 0, deltaX_ = 0, deltaY_ = 0, total_ = 4, remaining_ = 0;
    int zoom_ = 100, target_ = 100, defaultZoom_ = 100;
    bool zooming_ = false;
};

}  // namespace ov::tactical_windows
