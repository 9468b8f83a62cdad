// The painted map: its six tiles in two rows of three, scaled and lined up
// from the given corner, a missing centre tile dropping its row's right
// part, and no tiles at all in a tutorial or without files.
#include "info_windows/visual_map.h"

#include "app/gdraw.h"
#include "app/gimage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ov::app;
using namespace ov::info_windows;


namespace {

struct Placed
{
    int x, y, width, height;
    const GImage* image;
    bool operator==(const Placed&) const = default;
};

class RecordingDraw : public GDraw
{
public:
    RecordingDraw() : GDraw(0) {}
    void DrawImageRectUnscaled(int x, int y, int, int width, int height, int srcX, int srcY, int srcWidth,
                               int srcHeight, bool, GImage* image, uint32_t) override
    {
        placed.push_back({x, y, width, height, image});
        sources.push_back({srcX, srcY, srcWidth, srcHeight, image});
    }
    void Flush() override {}
    std::vector<Placed> placed;
    std::vector<Placed> sources;
};

class TutorialMap : public VisualMap
{
protected:
    bool TutorialRunning() const override { return true; }
};

std::unique_ptr<GImage> Tile(int width, int height)
{
    auto image = std::make_unique<GImage>();
    image->SetSizeForTest(width, height);
    return image;
}

TEST(VisualMap, TilesAreLaidOutThreeAcrossAndTwoDownAtTheirScale)
{
    VisualMap map;
    map.SetMapNumber(999); // no such files: the frame loads nothing
    map.FrameWork(0);
    ASSERT_TRUE(map.Loaded());
    ASSERT_FALSE(map.HasTiles());
    for (int i = 0; i < VisualMap::TILES; ++i)
        map.SetTile(i, Tile(50, 25));
    RecordingDraw draw;
    map.DrawTiles(draw, 10, 20, 1.0f, 1.0f);
    // 50 x 2.0 = 100 wide, 25 x 1.92 = 48 high.
    ASSERT_EQ(draw.placed.size(), 6u);
    const int xs[] = {10, 110, 210, 10, 110, 210}, ys[] = {20, 20, 20, 68, 68, 68};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(draw.placed[size_t(i)], (Placed{xs[i], ys[i], 100, 48, map.Tile(i)})) << i;
        // The whole picture once: a source rectangle counts in half texels.
        EXPECT_EQ(draw.sources[size_t(i)], (Placed{0, 0, 25, 12, map.Tile(i)})) << i;
    }
}

TEST(VisualMap, AMissingCentreTileDropsTheRightOneOfItsRowOnly)
{
    VisualMap map;
    map.SetMapNumber(999);
    map.FrameWork(0);
    for (int i : {0, 2, 3, 4, 5})
        map.SetTile(i, Tile(50, 25));
    RecordingDraw draw;
    map.DrawTiles(draw, 0, 0, 0.5f, 0.5f);
    ASSERT_EQ(draw.placed.size(), 4u);
    EXPECT_EQ(draw.placed[0].image, map.Tile(0));
    // The bottom row: 50 x 2.0 x 0.5 = 50 apart, 25 x 1.92 x 0.5 = 24 down.
    EXPECT_EQ(draw.placed[1], (Placed{0, 24, 50, 24, map.Tile(3)}));
    EXPECT_EQ(draw.placed[2], (Placed{50, 24, 50, 24, map.Tile(4)}));
    EXPECT_EQ(draw.placed[3], (Placed{100, 24, 50, 24, map.Tile(5)}));
}

TEST(VisualMap, NothingIsDrawnBeforeTheFirstFrameWithoutTheFirstTileOrInATutorial)
{
    RecordingDraw draw;
    VisualMap early;
    early.SetTile(0, Tile(8, 8));
    early.DrawTiles(draw, 0, 0, 1.0f, 1.0f); // not loaded yet
    VisualMap noFirst;
    noFirst.SetMapNumber(999);
    noFirst.FrameWork(0);
    noFirst.SetTile(1, Tile(8, 8));
    noFirst.DrawTiles(draw, 0, 0, 1.0f, 1.0f);
    EXPECT_TRUE(draw.placed.empty());
    TutorialMap tutorial;
    tutorial.SetMapNumber(6);
    tutorial.FrameWork(0);
    EXPECT_TRUE(tutorial.Loaded());
    EXPECT_FALSE(tutorial.HasTiles());
    EXPECT_EQ(VisualMap::TilePath(6, 5), "/IMAGE/VMAP/VM_GDS006_RB.QVA");
}

} // namespace
