// Font registry, glyph grid and the immediate text drawer, against a
// recording draw device.
#include <gtest/gtest.h>

#include "engine/core/name_hash.h"
#include "engine/ui/bitmap_font.h"
#include "engine/ui/font_registry.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

constexpr float TEX_W = 2048, TEX_H = 1024;

struct FontFixture : ::testing::Test
{
    RecordingDevice dev;
    void SetUp() override
    {
        dev.Size("/UI/FONT/FONT.QVA", TEX_W, TEX_H);
        dev.Size("/UI/FONT/FONT_BIG.QVA", 4096, 2048);
    }
    void TearDown() override { ReleaseUIFonts(); }
    // Column and row of a recorded quad's texture rectangle in 20x24 cells.
    static std::pair<int, int> Cell(const RecordedDraw& d)
    {
        return {static_cast<int>(d.v[0] * TEX_W / 20 + 0.5f), static_cast<int>(d.v[1] * TEX_H / 24 + 0.5f)};
    }
};

} // namespace

TEST_F(FontFixture, RegistryAndSlots)
{
    dev.missing.insert("/UI/FONT/FONT_SLG_NUM.QVA");
    RegisterUIFonts();
    UIFont* big = FindFont(CalcNameHash("FONT_BIG"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->fontKind, 1);
    EXPECT_EQ(big->cellWidth, 28);
    EXPECT_EQ(big->cellHeight, 32);
    const UIFontSlots& s = GetUIFontSlots();
    EXPECT_NE(s.keyIconTexture, nullptr);
    // "FONT_SLG_NUM" fills slot 2: registered, but with a null texture.
    UIFont* slg = FindFontByName("FONT_SLG_NUM");
    ASSERT_NE(slg, nullptr);
    EXPECT_EQ(slg->texture, nullptr);
    EXPECT_EQ(slg->cellWidth, 0);
    EXPECT_EQ(s.fontTextures[2], nullptr);
    EXPECT_EQ(s.fontAdvance[2], 0);
    // Slots 3 and 4 hold kinds 4 and 2 (not in kind order).
    EXPECT_EQ(s.fontAdvance[3], 41);
    EXPECT_EQ(s.fontAdvance[4], 39);
    EXPECT_EQ(s.fontTexWidth[0], TEX_W);
    EXPECT_EQ(s.fontLineHeight[1], 33);
    ReleaseUIFonts();
    EXPECT_EQ(FindFontByName("FONT"), nullptr);
    EXPECT_EQ(dev.Refs("/UI/FONT/FONT.QVA"), 0);
}

TEST(GlyphGrid, Cells)
{
    struct Case
    {
        const char* text;
        int column, row, length;
        bool found;
    };
    const Case cases[] = {
        {"A", 32, 5, 1, true},         {"z", 89, 5, 1, true},
        {"0", 15, 5, 1, true},         {"!", 0, 1, 1, true},
        {"?", 8, 3, 1, true},          {":", 6, 3, 1, true},
        {"\xDE", 10, 3, 1, true},      {"\xDF", 11, 3, 1, true},
        {"\x82\xA0", 1, 6, 2, true},                                // あ: JIS 0x2422
        {"\x81\x42", 2, 3, 2, true},   {"\x83\x41", 1, 7, 2, true}, // 。 and ア
        {"\x88\x9F", 0, 12, 2, true},                               // 亜: JIS 0x3021
        {"\x87\x40", 0, 11, 2, true},                               // ① row 13
        {"\x85\x9F", 0, -1, 2, false},                              // JIS row 10 (0x2A): no glyph
        {"\xB1", 1, 7, 1, true},       {"\xB0", 27, 3, 1, true},    // ｱ, ｰ shown as ー
        {"~", 93, 1, 1, true},         {"\x7F", 0, 0, 1, false},    // DEL is past the ASCII row
        {"\xA1", 0, 0, 1, false},      {"\t", 0, 0, 1, false},      // ｡ and tab: outside the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GlyphCell g = GetGlyphCell(reinterpret_cast<const uint8_t*>(c.text));
        EXPECT_EQ(g.found, c.found);
        EXPECT_EQ(g.length, c.length);
        if (c.found) {
            EXPECT_EQ(g.column, c.column);
            EXPECT_EQ(g.row, c.row);
        }
    }
}

TEST(GlyphGrid, HalfWidthKana)
{
    struct Case
    {
        uint8_t a, b;
        int column;
    };
    const Case cases[] = {
        {0xA6, 0, 81},    {0xA7, 0, 0},     {0xB1, 0, 1},     {0xAF, 0, 34},
        {0xAC, 0, 66},    {0xDC, 0, 78},    {0xDD, 0, 82},    {0xB0, 0, -1},
        {0xB3, 0xDE, 83}, {0xB6, 0xDE, 11}, {0xC4, 0xDE, 40}, {0xCA, 0xDF, 48},
        {0xCE, 0xDF, 60}, {0xCA, 0xDE, 47}, {0xB1, 0xDE, 1}, // no voiced form
        {0xB6, 0xDF, 10},                                    // no semi-voiced form
    };
    for (const Case& c : cases) {
        const uint8_t p[2] = {c.a, c.b};
        int col = 999;
        EXPECT_TRUE(MapHalfWidthKana(p, &col));
        EXPECT_EQ(col, c.column) << std::hex << int(c.a) << " " << int(c.b);
    }
    const uint8_t notKana[2] = {0xA5, 0};
    int col = 7;
    EXPECT_FALSE(MapHalfWidthKana(notKana, &col));
    EXPECT_EQ(col, 7);
}

TEST_F(FontFixture, DrawFontText)
{
    RegisterUIFonts();
    const uint32_t white = UIPackColor(255, 255, 255, 255);

    dev.draws.clear();
    DrawFontText("AB", 100, 100, white, 1.0f, false, false, false);
    ASSERT_EQ(dev.draws.size(), 2u);
    EXPECT_EQ(dev.draws[0].v[4], 100);
    EXPECT_EQ(dev.draws[1].v[4], 120);
    EXPECT_EQ(Cell(dev.draws[0]), std::make_pair(32, 5));
    EXPECT_EQ(Cell(dev.draws[1]), std::make_pair(33, 5));
    EXPECT_EQ(dev.draws[0].texture, "/UI/FONT/FONT.QVA");

    // a <BR> b, centred: the width is that of b; b one cell width below a.
    dev.draws.clear();
    DrawFontText("a<BR>b", 100, 100, white, 1.0f, false, true, false);
    ASSERT_EQ(dev.draws.size(), 2u);
    EXPECT_EQ(dev.draws[0].v[4], 90);
    EXPECT_EQ(dev.draws[1].v[4], 90);
    EXPECT_EQ(dev.draws[1].v[5] - dev.draws[0].v[5], 20);
    EXPECT_EQ(dev.draws[0].v[5], 100 - 12);

    // A character of JIS row 10 draws nothing and does not move the pen.
    dev.draws.clear();
    DrawFontText("\x85\x9F"
                 "A",
                 100, 100, white, 1.0f, false, false, false);
    ASSERT_EQ(dev.draws.size(), 1u);
    EXPECT_EQ(dev.draws[0].v[4], 100);

    // skipSingleByte: only あ, at x.
    dev.draws.clear();
    DrawFontText("12\x82\xA0", 100, 100, white, 1.0f, true, false, false);
    ASSERT_EQ(dev.draws.size(), 1u);
    EXPECT_EQ(dev.draws[0].v[4], 100);

    // ﾊﾟ is one glyph, パ; the mark after ﾊ alone is drawn as a mark.
    dev.draws.clear();
    DrawFontText("\xCA\xDF\xB1\xDF", 100, 100, white, 1.0f, false, false, false);
    ASSERT_EQ(dev.draws.size(), 3u);
    EXPECT_EQ(Cell(dev.draws[0]), std::make_pair(48, 7));
    EXPECT_EQ(Cell(dev.draws[1]), std::make_pair(1, 7));
    EXPECT_EQ(Cell(dev.draws[2]), std::make_pair(11, 3));
    EXPECT_EQ(dev.draws[1].v[4], 120);

    // Shadow: four black quads, three in the colour, then the glyph.
    dev.draws.clear();
    const uint32_t red = UIPackColor(255, 255, 0, 0);
    DrawFontText("A", 0, 0, red, 1.0f, false, false, true);
    ASSERT_EQ(dev.draws.size(), 8u);
    const float offs[8][2] = {{2, 2}, {2, 3}, {3, 2}, {3, 3}, {1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dev.draws[i].colour, i < 4 ? UIPackColor(255, 0, 0, 0) : red) << i;
        EXPECT_EQ(dev.draws[i].v[4], offs[i][0]) << i;
        EXPECT_EQ(dev.draws[i].v[5], offs[i][1]) << i;
    }

    // Without "FONT" nothing is drawn.
    ReleaseUIFonts();
    dev.draws.clear();
    DrawFontText("AB", 0, 0, white, 1.0f, false, false, false);
    EXPECT_TRUE(dev.draws.empty());
}
