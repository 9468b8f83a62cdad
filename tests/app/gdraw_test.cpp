// The 2D draw context against a recording backend: depth buckets and their
// order, the packet pool, vertices of both paths, batch joining and the
// BeginScene state calls.
#include "app/gdraw.h"
#include "app/gimage.h"

#include "engine/gfx/draw_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ov::app;
using namespace ov::gfx;


namespace {

// One DrawArray call with the texture bound at that moment. The vertices are copied because the
// pointer may lead into the shared work buffer, which a later batch can overwrite.
struct Batch
{
    uint32_t format;
    int count;
    int layout;
    CDrawSurface* texture;
    std::vector<SpriteVertex> vertices;
};

class Recorder : public GDrawBackend
{
public:
    std::vector<uint8_t> buffer = std::vector<uint8_t>(DRAW_VERTEX_BUFFER_BYTES);
    std::vector<Batch> batches;
    std::vector<std::string> states;
    CDrawSurface* bound = nullptr;

    void* GetWorkBuffer(size_t bytes) override { return bytes <= buffer.size() ? buffer.data() : nullptr; }
    void SetTexturing(bool on) override
    {
        // Forgetting the texture makes an untextured draw record null instead of the one bound
        // earlier.
        if (!on)
            bound = nullptr;
    }
    void BindTexture(CDrawSurface* t) override { bound = t; }
    void DrawArray(int kind, uint32_t format, int count, const void* v, int layout) override
    {
        EXPECT_EQ(kind, 6);
        Batch b{format, count, layout, bound, {}};
        b.vertices.resize(static_cast<size_t>(count));
        std::memcpy(b.vertices.data(), v, sizeof(SpriteVertex) * static_cast<size_t>(count));
        batches.push_back(b);
    }
    void State(GDrawState op, int a, int b) override
    {
        // Written as "op:a,b" with the operation's enum value, as in "1:1920,1080"; renumbering
        // GDrawState changes these strings.
        states.push_back(std::to_string(static_cast<int>(op)) + ":" + std::to_string(a) + "," +
                         std::to_string(b));
    }
};

// An image with a texture of the given size (no device: the surface only carries sizes).
struct TestImage
{
    CDrawSurface surface;
    GImage image;
    TestImage(int w, int h)
    {
        surface.SetTextureWidth(w);
        surface.SetTextureHeight(h);
        image.SetTexture(&surface);
    }
    ~TestImage() { image.DetachTexture(); }
};

struct Draw2D : ::testing::Test
{
    Recorder rec;
    GDraw draw{1, &rec};
    void SetUp() override { draw.BeginScene(); }
};

TEST_F(Draw2D, BucketsOrderPacketsByDepthThenImageLaterQueuedFirst)
{
    // Buckets are 32 depths wide and clamped to 0..64: 100 / 32 gives 3, 2079 / 32 gives 64, and
    // 2080 would give 65 but stays in the last bucket. Negative depths land in bucket 0.
    EXPECT_EQ(GDraw::BucketOf(-5), 0);
    EXPECT_EQ(GDraw::BucketOf(100), 3);
    EXPECT_EQ(GDraw::BucketOf(2079), 64);
    EXPECT_EQ(GDraw::BucketOf(2080), 64);
    EXPECT_EQ(GDraw::BucketOf(30000), 64);

    TestImage img(64, 64);
    DrawPacket* first = draw.DrawNumber();
    DrawPacket* second = draw.DrawNumber();
    DrawPacket* deeper = draw.DrawNumber();
    DrawPacket* shallower = draw.DrawNumber();
    InitDrawPacket(first, 0, 0, 100, &img.image, 0);
    InitDrawPacket(second, 0, 0, 100, &img.image, 0);
    InitDrawPacket(deeper, 0, 0, 101, &img.image, 0);
    InitDrawPacket(shallower, 0, 0, 96, &img.image, 0);
    for (DrawPacket* p : {first, second, deeper, shallower})
        draw.QueuePacket(p);
    std::vector<DrawPacket*> chain;
    for (DrawPacket* p = draw.Bucket(3); p; p = p->next)
        chain.push_back(p);
    // All four depths fall in bucket 3, so the order comes from sorting inside the chain: 96, 100,
    // 100, 101. A packet goes in front of those of equal depth, which puts second before first.
    EXPECT_EQ(chain, (std::vector<DrawPacket*>{shallower, second, first, deeper}));

    draw.DrawPackets(nullptr);
    EXPECT_EQ(draw.Bucket(3), nullptr) << "drawn chains are emptied";
    // Packets never join a textured batch: one call each, in chain order.
    ASSERT_EQ(rec.batches.size(), 4u);
    EXPECT_EQ(rec.batches[0].vertices[0].z, 96.0f);
    EXPECT_EQ(rec.batches[3].vertices[0].z, 101.0f);
}

TEST_F(Draw2D, ThePoolRefusesThe6913thPacketUntilTheNextScene)
{
    // DrawNumber uses up a pool entry as soon as it answers; none of these packets is queued, yet
    // the pool runs dry.
    for (int i = 0; i < DRAW_PACKET_POOL; ++i)
        ASSERT_NE(draw.DrawNumber(), nullptr);
    EXPECT_EQ(draw.DrawNumber(), nullptr);
    TestImage img(64, 64);
    SpriteDesc d;
    d.image = &img.image;
    draw.DrawSprite(d); // nothing when the pool is gone
    EXPECT_EQ(draw.Bucket(0), nullptr);
    draw.BeginScene();
    EXPECT_NE(draw.DrawNumber(), nullptr);
}

TEST_F(Draw2D, ImageRectangleVerticesWithAndWithoutSmallScreenFactors)
{
    TestImage img(256, 256);
    draw.DrawImageRect(0, 0, 7, 100, 50, 10, 20, 30, 40, false, &img.image, 0x80402010);
    draw.DrawImageRect(0, 0, 7, 100, 50, 10, 20, 30, 40, true, &img.image, 0xFFFFFFFF);
    // The next rectangle has the same texture, so the batch is closed here to give the unscaled
    // one a batch of its own.
    draw.Flush();
    draw.DrawImageRectUnscaled(0, 0, 7, 100, 50, 10, 20, 30, 40, false, &img.image, 0xFFFFFFFF);
    draw.EndScene();
    ASSERT_EQ(rec.batches.size(), 2u);
    const Batch& scaled = rec.batches[0];
    EXPECT_EQ(scaled.layout, 1);
    EXPECT_EQ(scaled.format, DRAW_FORMAT_TEXTURED);
    EXPECT_EQ(scaled.texture, &img.surface);
    ASSERT_EQ(scaled.count, 4) << "same texture: the two rectangles share one batch";
    // A rectangle is two opposite corners, not four: vertices 0 and 1 are the first one, 2 and 3
    // the mirrored one.
    const SpriteVertex& a = scaled.vertices[0];
    const SpriteVertex& b = scaled.vertices[1];
    // Width and height shrink by different factors: 100 * 0.46875 = 46.875 and 50 * 0.354167 =
    // 17.7083.
    EXPECT_FLOAT_EQ(b.x - a.x, 46.875f);
    EXPECT_NEAR(b.y - a.y, 17.7083f, 1e-4);
    // Texture coordinates are in texels, pulled in by half a texel at each edge: 10 + 0.5 and 10 +
    // 30 - 0.5 across, 20 + 0.5 and 20 + 40 - 0.5 down.
    EXPECT_FLOAT_EQ(a.u, 10.5f);
    EXPECT_FLOAT_EQ(b.u, 39.5f);
    EXPECT_FLOAT_EQ(a.v, 20.5f);
    EXPECT_FLOAT_EQ(b.v, 59.5f);
    EXPECT_EQ(a.z, 7.0f);
    EXPECT_EQ((std::vector<int>{a.rgba[0], a.rgba[1], a.rgba[2], a.rgba[3]}),
              (std::vector<int>{0x10, 0x20, 0x40, 0x80}));
    // Mirrored: the u of the two corners change places.
    EXPECT_FLOAT_EQ(scaled.vertices[2].u, 39.5f);
    EXPECT_FLOAT_EQ(scaled.vertices[3].u, 10.5f);
    const Batch& plain = rec.batches[1];
    EXPECT_FLOAT_EQ(plain.vertices[1].x - plain.vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(plain.vertices[1].y - plain.vertices[0].y, 50.0f);
}

TEST_F(Draw2D, TextureChangesCutBatchesAndRectanglesWithoutImageDrawNothing)
{
    TestImage a(64, 64), b(64, 64);
    draw.DrawImageRect(0, 0, 0, 8, 8, 0, 0, 8, 8, false, &a.image, ~0u);
    draw.DrawImageRect(8, 0, 0, 8, 8, 0, 0, 8, 8, false, &a.image, ~0u);
    draw.DrawImageRect(16, 0, 0, 8, 8, 0, 0, 8, 8, false, &b.image, ~0u);
    draw.DrawRect(0, 0, 0, 5, 5, ~0u); // ends the textured batch, adds nothing
    // Same texture as the rectangle before DrawRect, but that batch is already closed, so this one
    // starts the third.
    draw.DrawImageRect(0, 0, 0, 8, 8, 0, 0, 8, 8, false, &b.image, ~0u);
    draw.EndScene();
    ASSERT_EQ(rec.batches.size(), 3u);
    EXPECT_EQ(rec.batches[0].count, 4);
    EXPECT_EQ(rec.batches[0].texture, &a.surface);
    EXPECT_EQ(rec.batches[1].count, 2);
    EXPECT_EQ(rec.batches[1].texture, &b.surface);
    EXPECT_EQ(rec.batches[2].count, 2);
}

TEST_F(Draw2D, SpritesTakeTheirCellAndShrinkWithTheScale)
{
    TestImage img(256, 64);
    img.image.SetCellLayout(64, 32, 0, 0);
    draw.SetScale(0, 2.0f);
    SpriteDesc d;
    d.image = &img.image;
    d.cell = 1;
    d.widthPercent = 50;
    d.layer = 2;
    d.order = 5;
    d.alpha = 0x11, d.red = 0x22, d.green = 0x33, d.blue = 0x44;
    draw.DrawSprite(d);
    DrawPacket* p = draw.Bucket(2);
    ASSERT_NE(p, nullptr);
    // 64 * 50 percent / scale 2 = 16 wide, and 32 / 2 = 16 high. The depth is layer * 32 + order =
    // 69, which puts the packet in bucket 2.
    EXPECT_EQ(p->width, 16);
    EXPECT_EQ(p->height, 16);
    EXPECT_EQ(p->depth, 69);
    EXPECT_EQ(p->srcX, 64);
    // From the highest byte to the lowest: alpha, blue, green, red.
    EXPECT_EQ(p->colour, 0x11443322u);
    d.absoluteSize = 1;
    draw.DrawSprite(d);
    // Both sprites have depth 69 and the later one goes in front, so the bucket's head is the
    // second.
    EXPECT_EQ(draw.Bucket(2)->width, 32) << "absolute size ignores the scale";
}

TEST_F(Draw2D, BeginSceneResetsTheRenderStateInOrder)
{
    const std::vector<std::string> expected = {
        "0:3008,0",     "0:2929,0",     "0:3089,1",  "0:2960,0",      "0:3042,1",
        "0:2884,0",     "0:3024,0",     "0:2912,0",  "0:3553,0",      "0:2896,0",
        "0:16384,0",    "0:16385,0",    "0:16386,0", "0:16387,0",     "1:1920,1080",
        "2:32774,0",    "3:770,771",    "4:1,2",     "5:10242,10496", "5:10243,10496",
        "5:10241,9729", "5:10240,9729", "6:-1,0",    "7:0,0",         "8:518,0"};
    // SetUp already ran BeginScene. Comparing whole lists makes an added, missing or moved call
    // fail.
    EXPECT_EQ(rec.states, expected);
}

TEST(TruncateText, EllipsisNeverSplitsADoubleByteCharacter)
{
    struct Case
    {
        std::string src;
        // Limit in bytes, the ellipsis included: with 5, "abcdefg" keeps 3 bytes plus 2 for the
        // dots. With 2 no text fits beside the dots, so the output is empty.
        int max;
        int result;
        std::string out;
    };
    // One character of two bytes. The fourth source below is split into two literals because a, b
    // and c would otherwise be read as further digits of the \xA2 escape.
    const std::string dots = "\x81\x63";
    const Case cases[] = {
        {"abcdefg", 5, 5, "abc" + dots},
        {"abc", 5, 3, "abc"},
        {"abcdefg", 2, 0, ""},
        {"\x82\xA0\x82\xA2"
         "abc",
         5, 5, "\x82\xA0" + dots}, // double, double, single: the single is dropped
        {"a\x82\xA0\x82\xA2", 4, 3, "a" + dots},
    };
    for (const Case& c : cases) {
        char dst[16];
        // Filled so that the string's end can only come from a terminator TruncateText wrote.
        std::memset(dst, 'x', sizeof dst);
        EXPECT_EQ(GDraw::TruncateText(dst, c.src.c_str(), c.max), c.result) << c.src;
        EXPECT_EQ(std::string(dst), c.out) << c.src;
    }
}

} // namespace
