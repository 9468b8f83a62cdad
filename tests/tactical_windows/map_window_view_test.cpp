// The map window's view: visible counts, scroll ranges, the narrow-map
// centring, screen points to hexes and back, zoom and scroll animations.
#include "tactical_windows/map_window_view.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::tactical_windows;

namespace {

MapWindowView ViewOf(int w, int h, int zoom)
{
    MapWindowView v;
    v.SetMapSize(w, h); // the scroll starts at 0, 0
    v.SetZoom(zoom, true);
    return v;
}

TEST(MapWindowView, VisibleCountsAtEachZoom)
{
    struct Case
    {
        int zoom, cols, rows;
    } cases[] = {{100, 24, 28}, {200, 12, 14}, {45, 54, 64}};
    for (const Case& c : cases) {
        const MapWindowView v = ViewOf(40, 30, c.zoom);
        EXPECT_EQ(v.VisibleColumns(), c.cols) << c.zoom;
        EXPECT_EQ(v.VisibleRows(), c.rows) << c.zoom;
    }
}

TEST(MapWindowView, ScrollRangesAndCentredNarrowMaps)
{
    MapWindowView big = ViewOf(40, 30, 100);
    EXPECT_EQ(big.MinX(), -128);
    EXPECT_EQ(big.MaxX(), 448);
    EXPECT_EQ(big.MinY(), -128);
    EXPECT_EQ(big.MaxY(), 128);
    big.SetScrollRaw(5000, -5000);
    big.ClampScroll();
    EXPECT_EQ(big.ScrollX(), 448);
    EXPECT_EQ(big.ScrollY(), -128);

    // A map 10 wide stands in the middle whatever scroll is asked.
    MapWindowView narrow = ViewOf(10, 30, 100);
    for (int asked : {-1000, 0, 300}) {
        narrow.SetScrollRaw(asked, 0);
        narrow.ClampScroll();
        EXPECT_EQ(narrow.ScrollX(), -224) << asked;
    }

    // 16 x 12: the range of x, and y centred (12 rows fit 28 - 10).
    const MapWindowView strait = ViewOf(16, 12, 100);
    EXPECT_EQ(strait.MinX(), -348);
    EXPECT_EQ(strait.MaxX(), -128);
    EXPECT_EQ(strait.ScrollX(), -128);
    EXPECT_EQ(strait.ScrollY(), -144);
    int x = 0, y = 0;
    strait.GetHexScreenPos(2, 3, &x, &y);
    EXPECT_EQ(x, 576);
    EXPECT_EQ(y, 367);
}

TEST(MapWindowView, ScreenPointsToHexes)
{
    const MapWindowView v = ViewOf(40, 30, 100); // scroll clamped to (0, 0)
    ASSERT_EQ(v.ScrollX(), 0);
    ASSERT_EQ(v.ScrollY(), 0);
    struct Case
    {
        int x, y;
        bool found;
        int col, row;
    } cases[] = {
        {224, 13, true, 0, 1},   // odd row, even half-column: one to the left
        {224, 50, true, 1, 2},   // an even row
        {100, 13, false, 0, 0},  // left of the map
        {300, -30, false, 0, 0}, // above the map
        {1900, 13, true, 26, 1}, // still on the map (40 wide)
        {224, 2000, false, 0, 0} // below the last row
    };
    for (const Case& c : cases) {
        int col = -7, row = -7;
        EXPECT_EQ(v.ScreenToHex(c.x, c.y, &col, &row), c.found) << c.x << "," << c.y;
        if (!c.found) {
            EXPECT_EQ(col, 0);
            EXPECT_EQ(row, 0);
        }
    }
    int col = -1, row = -1;
    ASSERT_TRUE(v.ScreenToHex(224, 13, &col, &row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
}

// Where the map pass puts a map point on the virtual screen: the draw object
// scales (point - origin) by the zoom, its batches go out in the console
// layout (3v + 240, 3v + 105 on a 1920 batch) and the device draws that at
// two thirds.
void DrawnAt(const MapWindowView& v, float mx, float my, int* x, int* y)
{
    int ox = 0, oy = 0;
    v.DrawOrigin(&ox, &oy);
    const float f = float(v.Zoom()) / 100.0f;
    *x = int(((mx - float(ox)) * f * 3.0f + 240.0f) * 0.6666667f);
    *y = int(((my - float(oy)) * f * 3.0f + 105.0f) * 0.6666667f);
}

// A click on the middle of a drawn hex, or on the middle of a ground troop's
// picture on it (36 x 27 from 2 left of and 9 above the hex's corner, bobbing
// -1..2), finds that hex at every zoom and scroll.
TEST(MapWindowView, DrawnHexesAreFoundUnderThePointer)
{
    struct Point
    {
        float dx, dy;
        const char* what;
    } points[] = {{16.0f, 12.0f, "terrain"}, {16.0f, 3.5f, "troop, bob -1"}, {16.0f, 6.5f, "troop, bob 2"}};
    struct Scroll
    {
        int x, y;
    } scrolls[] = {{0, 0}, {200, 100}, {5000, 5000}, {-5000, -5000}, {37, 11}};
    for (int zoom : {45, 60, 75, 100, 130, 150, 200})
        for (const Scroll& s : scrolls) {
            MapWindowView v = ViewOf(40, 30, zoom);
            v.SetScrollRaw(s.x, s.y);
            v.ClampScroll();
            const MapViewRect r = v.VisibleHexRect(39, 29);
            int checked = 0;
            for (int row = r.top; row <= r.bottom; ++row)
                for (int col = r.left; col <= r.right; ++col)
                    for (const Point& p : points) {
                        int mx = 0, my = 0, x = 0, y = 0;
                        MapWindowView::HexToMapPos(col, row, &mx, &my);
                        DrawnAt(v, float(mx) + p.dx, float(my) + p.dy, &x, &y);
                        if (x < 0 || y < 0 || x >= 1920 || y >= 1080)
                            continue;
                        int c = -1, rr = -1;
                        ++checked;
                        ASSERT_TRUE(v.ScreenToHex(x, y, &c, &rr))
                            << p.what << " of " << col << "," << row << " zoom " << zoom;
                        ASSERT_EQ(c, col) << p.what << " of " << col << "," << row << " zoom " << zoom
                                          << " scroll " << v.ScrollX() << "," << v.ScrollY();
                        ASSERT_EQ(rr, row) << p.what << " of " << col << "," << row << " zoom " << zoom;
                    }
            EXPECT_GT(checked, 30) << "zoom " << zoom;
        }
}

TEST(MapWindowView, ZoomIsClampedAndMovesTenAFrame)
{
    MapWindowView v = ViewOf(64, 64, 100);
    v.SetZoom(30, true);
    EXPECT_EQ(v.Zoom(), 45);
    v.SetZoom(250, true);
    EXPECT_EQ(v.Zoom(), 200);
    v.SetDefaultZoom(300); // refused
    v.SetZoom(-1, true);
    EXPECT_EQ(v.Zoom(), 100);

    v.SetZoom(150, false);
    int frames = 0;
    while (v.Zoom() != 150 && frames < 20) {
        v.StepZoomAndScroll();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    v.StepZoomAndScroll();
    EXPECT_FALSE(v.IsZooming());

    // Zooming out stops a running scroll at once.
    v.ScrollToHex(30, 30, 6);
    ASSERT_TRUE(v.IsScrolling());
    v.SetZoom(100, false);
    frames = 0;
    while (v.Zoom() != 100 && frames < 20) {
        v.StepZoomAndScroll();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(v.IsScrolling());
}

TEST(MapWindowView, ScrollAnimationEndsOnItsTarget)
{
    MapWindowView v = ViewOf(64, 64, 100);
    v.SetScrollRaw(100, 100);
    v.ClampScroll();
    v.ScrollTo(700, 400, 6);
    std::vector<int> xs;
    while (v.IsScrolling())
        v.StepScroll(), xs.push_back(v.ScrollX());
    EXPECT_EQ(xs, (std::vector<int>{200, 300, 400, 500, 600, 700}));
    EXPECT_EQ(v.ScrollY(), 400);
    // Zooming in waits for a running scroll.
    v.ScrollTo(600, 400, 3);
    v.SetZoom(120, false);
    v.StepZoomAndScroll();
    v.StepZoomAndScroll();
    EXPECT_EQ(v.Zoom(), 100);
    v.StepZoomAndScroll(); // the scroll's last frame, then the zoom moves
    EXPECT_EQ(v.Zoom(), 110);
}

TEST(MapWindowView, VisibleRectangleKeepsToTheMap)
{
    const MapWindowView v = ViewOf(40, 30, 100);
    const MapViewRect r = v.VisibleHexRect(39, 29);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GE(r.right, 24);
    EXPECT_LE(r.right, 39);
    EXPECT_GE(r.bottom, 28);
    EXPECT_LE(r.bottom, 29);
    const MapWindowView z = ViewOf(200, 200, 45);
    const MapViewRect all = z.VisibleHexRect(127, 127);
    EXPECT_LE(all.right, 127);
    EXPECT_LE(all.bottom, 127);
}

} // namespace
