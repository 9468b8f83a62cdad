// The draw-array emulation and the texture front over the recording backend.
#include "gfx/draw_fixture.h"

#include "platform/draw/draw_array.h"
#include "platform/draw/texture_front.h"

#include <gtest/gtest.h>

using namespace ov::platform;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// Checks the draw-array emulation by making draws and reading back what reached the recording
// device. The fixture binds a white 300 x 200 image before each test and then empties the call
// log, so a test sees only its own draws. Quads() turns that log into one list of screen vertices
// per primitive call, and the tests compare places, texture coordinates and colours from it. The
// last two tests look at the texture front itself: splitting an image list and making a texture
// from raw pixels.
class DrawArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without a device.
        ASSERT_TRUE(scope.ok);
        auto png = MakePng(300, 200, 255, 255, 255, 255); // held in a 512 x 256 texture
        texture = p_texture_from_png(png.data(), static_cast<int>(png.size()));
        ASSERT_NE(texture, nullptr);
        p_draw_set_texture(texture, 1);
        HostD3DClearLog();
    }
    // Reading does not empty the log: a later call in the same test returns the earlier draws
    // again along with the new ones.
    std::vector<std::vector<LoggedScreenVertex>> Quads()
    {
        std::vector<std::vector<LoggedScreenVertex>> out;
        for (const auto& c : CallsNamed("DrawPrimitiveUP"))
            out.push_back(ScreenVertices(c));
        return out;
    }
    DrawDeviceScope scope{HostD3DBackend::Recording};
    CDrawSurface* texture = nullptr;
};

TEST_F(DrawArrayTest, StripQuadAdaptedByLayout1)
{
    PspVertexUVCXYZ q[4];
    p_build_quad(q, 0, 0, 0, 64, 32, 10, 20, 30, 255, 0, 0, 64, 32);
    p_psp_draw_array(4, 0x80019F, 4, 0, q, 1, 1);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f, maxU = 0, maxV = 0;
    for (const auto& v : quads[0]) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
        maxU = std::max(maxU, v.u), maxV = std::max(maxV, v.v);
    }
    // Layout 1 triples the coordinates and adds 240 across and 105 down, then the 2/3 step
    // follows: left 240 * 2/3 = 160, right (192 + 240) * 2/3 = 288, bottom (96 + 105) * 2/3 = 134.
    EXPECT_NEAR(minX, 240 * 2.0f / 3, 0.01f);
    EXPECT_NEAR(maxX, (64 * 3 + 240) * 2.0f / 3, 0.01f);
    EXPECT_NEAR(maxY, (32 * 3 + 105) * 2.0f / 3, 0.01f);
    // Texture coordinates are doubled and divided by the held size, not the image's: 64 becomes
    // 128 / 512 = 0.25, and 32 becomes 64 / 256 = 0.25.
    EXPECT_FLOAT_EQ(maxU, 128.0f / 512.0f);
    EXPECT_FLOAT_EQ(maxV, 64.0f / 256.0f);
    // The colour bytes 10, 20, 30 and 255 pack with alpha on top: FF 0A 14 1E.
    EXPECT_EQ(quads[0][0].color, 0xFF0A141Eu);
}

TEST_F(DrawArrayTest, OnlyFourVertexStripsAndKnownFormatsDraw)
{
    // Each of the three calls breaks one condition: six vertices, an unknown format, then an
    // unknown primitive kind. The single check after them covers all three.
    PspVertexUVCXYZ six[6] = {};
    p_psp_draw_array(4, 0x80019F, 6, 0, six, 1, 1);
    p_psp_draw_array(4, 0x12345, 4, 0, six, 1, 1);
    p_psp_draw_array(9, 0x80019F, 4, 0, six, 1, 1);
    EXPECT_TRUE(Quads().empty());
    // 0x183 draws white with unscaled coordinates whatever the adapt flag.
    float v183[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 30, 0, 0}, {0, 1, 0, 30, 0}, {1, 1, 30, 30, 0}};
    p_psp_draw_array(4, 0x183, 4, 0, v183, 0, 1);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    float maxX = 0;
    for (const auto& v : quads[0]) {
        maxX = std::max(maxX, v.x);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    // Only the 2/3 step applies here, 30 * 2/3 = 20, with no tripling and no offset.
    EXPECT_NEAR(maxX, 20.0f, 0.01f);
    // Past the vertex limit: reported, nothing drawn.
    p_psp_draw_array(4, 0x80019F, 81920, 0, six, 1, 1);
    // The one draw counted is still the 0x183 strip from above.
    EXPECT_EQ(Quads().size(), 1u);
    // The work buffer limit is inclusive: 1048576 is granted, one more answers null.
    EXPECT_EQ(p_draw_get_work_buffer(1048577), nullptr);
    EXPECT_NE(p_draw_get_work_buffer(1048576), nullptr);
}

TEST_F(DrawArrayTest, ExSpritesEachWithTheirOwnPlaceAndColour)
{
    // Kind 6 takes two opposite corners per sprite, so four vertices make two draws. The second
    // corner's colour is all zero, which shows that the first corner's colour is the one used.
    PspVertexUVCXYZ v[4] = {{0, 0, {255, 0, 0, 255}, 0, 0, 0},
                            {10, 10, {0, 0, 0, 0}, 30, 30, 0},
                            {0, 0, {0, 255, 0, 255}, 300, 300, 0},
                            {10, 10, {0, 0, 0, 0}, 330, 330, 0}};
    p_psp_draw_array_ex(6, 0x80019F, 4, 0, v, 0);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0][0].color, 0xFFFF0000u);
    EXPECT_EQ(quads[1][0].color, 0xFF00FF00u);
    EXPECT_NEAR(quads[1][0].x, 200.0f, 0.01f);
}

TEST_F(DrawArrayTest, NullTextureKeepsTheCurrentOneAndSpriteFlipsBeforeTurning)
{
    p_draw_set_texture(nullptr, 0);
    EXPECT_EQ(p_draw_get_texture(), texture);
    p_draw_set_sprite_size(16, 16, 16, 16);
    p_draw_set_color(0xFFFFFFFF);
    p_draw_sprite(0, 0, 0, 0, 0, 1, 1, 2);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // Texture corners TL (0.5, 0.5), BL (0.5, 15.5), BR (15.5, 15.5), TR (15.5, 0.5):
    // the mirror swaps left and right, then one turn moves each pair one
    // corner on, so bottom-left shows (15.5, 0.5). After the exchanges the
    // bottom-left corner is the first vertex of the strip.
    const auto& q = quads[0];
    EXPECT_NEAR(q[0].y, 64.0f * 2.0f / 3.0f, 0.01f);
    // The half-texel inset stays in the coordinate, and the division is by the 512 x 256 texture,
    // not the 300 x 200 image.
    EXPECT_NEAR(q[0].u, 15.5f / 512.0f, 1e-6f);
    EXPECT_NEAR(q[0].v, 0.5f / 256.0f, 1e-6f);
}

TEST_F(DrawArrayTest, ImageListSplitsItsParts)
{
    std::vector<uint8_t> file(500, 0);
    // The first word is both the header's length and the start of part one, which runs to the next
    // offset: 100 - 12 = 88. The last word, 300, neither starts a part nor bounds part two, which
    // runs to the end of the file: 500 - 100 = 400.
    const uint32_t words[3] = {12, 100, 300};
    std::memcpy(file.data(), words, 12);
    size_t off[8], size[8];
    int n = 0;
    ASSERT_TRUE(p_texture_list_parts(file.data(), file.size(), off, size, &n, 8));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(off[0], 12u);
    EXPECT_EQ(size[0], 88u);
    EXPECT_EQ(off[1], 100u);
    EXPECT_EQ(size[1], 400u);
    // The offset 9000 lies past the 500-byte file, so the whole list is refused.
    const uint32_t bad[2] = {8, 9000};
    std::memcpy(file.data(), bad, 8);
    EXPECT_FALSE(p_texture_list_parts(file.data(), file.size(), off, size, &n, 8));
    const uint8_t gif[32] = {'G', 'I', 'F', '8'};
    EXPECT_EQ(p_texture_from_png(gif, sizeof gif), nullptr);
}

TEST_F(DrawArrayTest, PixelsBecomeATopDownBitmapTexture)
{
    std::vector<uint32_t> px(3 * 2, 0xFF112233u);
    CDrawSurface* t = p_texture_from_pixels(3, 2, px.data());
    ASSERT_NE(t, nullptr);
    // The texture is widened from 3 to 4 while the image size stays 3 x 2.
    EXPECT_EQ(t->GetTextureWidth(), 4);
    EXPECT_EQ(t->GetImageWidth(), 3);
    EXPECT_EQ(t->GetImageHeight(), 2);
    EXPECT_EQ(t->GetRefCount(), 0); // the first release queues it
    p_texture_release(t, 0);
    EXPECT_EQ(scope.body->GetPendingReleaseCount(), 1);
}

} // namespace
