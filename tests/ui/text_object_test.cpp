// Text objects: measures, digit grouping, SetText rules and the glyph
// layout of Draw, against a recording draw device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/text_tags.h"
#include "engine/ui/ui_object_factory.h"
#include "engine/ui/ui_player.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

struct TextFixture : ::testing::Test
{
    RecordingDevice dev;
    UITextObject t;
    void SetUp() override
    {
        dev.Size("/UI/FONT/FONT.QVA", 2048, 1024);
        dev.Size("/UI/ICN/ICN_KEY_SET.QVA", 256, 256);
        RegisterUIFonts();
        t.ResetText(nullptr);
        t.SetAlign(0, 0);
    }
    void TearDown() override { ReleaseUIFonts(); }
    std::vector<RecordedDraw> Draw(const char* s)
    {
        t.SetText(s);
        dev.draws.clear();
        t.Draw();
        return dev.draws;
    }
};

} // namespace

TEST(TextMeasure, TaggedWidthAndLines)
{
    struct Case
    {
        const char* text;
        int narrow;
        float g, width;
    };
    const Case cases[] = {
        {"<ICN0>", 0, 24, 60},
        {"ab", 1, 24, 30},
        {"ab", 0, 24, 24}, // Latin letters are half-width
        {"a b", 0, 24, 36},
        {"ab<BR>abc", 0, 10, 15},
        {"<C02>ab<C00>", 0, 10, 10},
        {"<S20>ab", 0, 10, 20},
        {"a<SP15>b", 0, 10, 25},
        {"a<SP15b", 0, 10, 5},
        {"<ICN12>", 0, 24, 0},
        {"<ICN0", 0, 10, 25},
        {"\x82\xA0\x82\xA2", 0, 24, 48},
        {"\x85\x9F"
         "a",
         0, 24, 12},
        {"a\nbcd", 0, 10, 15},
        {"ab\\ncde", 0, 10, 15},
        {"<XB>", 0, 10, 20},
        {"1,234", 0, 10, 50}, // a number text keeps the whole advance
        {"\xB1\xB2", 0, 10, 20}, // half-width kana keep the whole cell
        {nullptr, 0, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_FLOAT_EQ(MeasureTaggedTextWidth(c.text, c.narrow, c.g), c.width);
    }
    EXPECT_EQ(CountTextLines("a<BR>b<BR12>c"), 3);
    EXPECT_EQ(CountTextLines(""), 1);
    EXPECT_EQ(CountTextLines("a\nb\\nc<BR1>d"), 3); // "<BR1>" is not a tag
    EXPECT_EQ(CountTextLines(nullptr), 0);
    // A trail byte equal to '<' belongs to its two-byte character.
    EXPECT_EQ(CountTextLines("\x83\x3C"
                             "BR>"),
              1);
    // The first lines of a text end before the break that starts the next.
    EXPECT_EQ(FirstTextLinesLength("a<BR>b<BR12>c", 2), 6u);
    EXPECT_EQ(FirstTextLinesLength("a<BR>b<BR12>c", 3), 13u);
    EXPECT_EQ(FirstTextLinesLength("a\nb", 1), 1u);
    EXPECT_EQ(FirstTextLinesLength("\x83\x3C" "BR>b", 1), 6u); // a trail byte, not a tag
    EXPECT_EQ(FirstTextLinesLength(nullptr, 4), 0u);
}

// The pieces every reader of tagged text steps by.
TEST(TextMeasure, PiecesOfATaggedText)
{
    struct Case
    {
        const char* text;
        TextPieceKind kind;
        size_t length;
        bool escaped;
    };
    const Case cases[] = {
        {"<C01>x", TextPieceKind::Tag, 5, false},
        {"<BR12>", TextPieceKind::Tag, 6, false},
        {"<C1>", TextPieceKind::Character, 1, false}, // not a tag: its '<' is a character
        {"\\nx", TextPieceKind::LineFeed, 2, true}, // the two characters that texts carry
        {"\x0Ax", TextPieceKind::LineFeed, 1, false},
        {"\x83\x41x", TextPieceKind::Character, 2, false}, // a Shift-JIS pair
        {"\x83", TextPieceKind::Character, 1, false},       // a lead byte at the end
        {"\xB1x", TextPieceKind::Character, 1, false},      // a half-width kana
    };
    for (const Case& c : cases) {
        const TextPiece piece = TextPieceAt(c.text);
        EXPECT_EQ(piece.kind, c.kind) << c.text;
        EXPECT_EQ(piece.length, c.length) << c.text;
        EXPECT_EQ(piece.escaped, c.escaped) << c.text;
    }
    EXPECT_EQ(TextCharacterAt("<C01>").length, 1u);
    EXPECT_EQ(TextBreakLength("<BR>"), 4u);
    EXPECT_EQ(TextBreakLength("\\n"), 2u);
    EXPECT_EQ(TextBreakLength("<C01>"), 0u);
}

TEST_F(TextFixture, LineWidthAndGrouping)
{
    t.SetText("ab<BR>abc");
    EXPECT_FLOAT_EQ(t.MeasureLineWidth(t.GetText()), 16);
    EXPECT_FLOAT_EQ(t.MeasureLineWidth(nullptr), 24);

    t.SetAutoFormat(1);
    const std::pair<const char*, const char*> cases[] = {
        {"1000", "1,000"},   {"100", "100"},           {"-0100", "-0,100"}, {"1.5", "1.5"}, {"1234", "1,234"},
        {"-1234", "-1,234"}, {"1234567", "1,234,567"}, {"12a4", "12a4"},    {"-", "-"},
    };
    for (const auto& [in, out] : cases) {
        t.SetText(in);
        EXPECT_STREQ(t.GetText(), out) << in;
    }
    t.SetText(nullptr);
    EXPECT_EQ(t.GetText(), nullptr);
    EXPECT_TRUE(Draw(nullptr).empty());
}

TEST_F(TextFixture, GlyphsAndCharacterLimit)
{
    // size 16 with FONT at node scale 1: advance 16 pen units, M.a = 1;
    // a Latin letter takes half of it.
    auto d = Draw("AB");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FLOAT_EQ(d[1].v[4] - d[0].v[4], 8);
    EXPECT_FLOAT_EQ(d[0].v[0] * 2048 / 20, 32);
    EXPECT_FLOAT_EQ(d[0].v[1] * 1024 / 24, 5);

    const char* aiueo = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8";
    struct Case
    {
        int maxChars;
        size_t quads;
        bool complete;
    };
    // SetText marks a text complete whenever maxChars is negative.
    for (const Case& c : {Case{3, 3, false}, Case{5, 5, true}, Case{-1, 5, true}, Case{-2, 0, true}}) {
        t.SetMaxChars(c.maxChars);
        EXPECT_EQ(Draw(aiueo).size(), c.quads) << c.maxChars;
        EXPECT_EQ(t.IsCharLimitOff(), c.complete) << c.maxChars;
    }
}

TEST_F(TextFixture, WrapTagsAndColours)
{
    // wrapLength 4: 。 stays on the first line, お starts the second.
    t.SetWrapLength(4);
    auto d = Draw("\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x81\x42\x82\xA8");
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[4].v[5], d[0].v[5]);
    EXPECT_FLOAT_EQ(d[5].v[5] - d[0].v[5], 20); // advance + 4
    EXPECT_EQ(d[5].v[4], d[0].v[4]);
    // A <BR> right after an automatic wrap adds no empty line.
    d = Draw("abcd<BR>e");
    ASSERT_EQ(d.size(), 5u);
    EXPECT_FLOAT_EQ(d[4].v[5] - d[0].v[5], 20);
    t.SetWrapLength(-1);

    t.SetColor(0x00FFFFFF);
    d = Draw("a<C02>b<C00>c<C12>d");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].colour, UIPackColor(255, 255, 255, 255));
    EXPECT_EQ(d[1].colour, UIPackColor(255, 255, 0, 0));
    EXPECT_EQ(d[2].colour, UIPackColor(255, 255, 255, 255));
    EXPECT_EQ(d[3].colour, UIPackColor(255, 255, 255, 255));

    // Icons: one quad on the key-icon sheet; an unclosed tag is characters.
    d = Draw("<ICN0>a");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].texture, "/UI/ICN/ICN_KEY_SET.QVA");
    EXPECT_FLOAT_EQ(d[0].v[6] - d[0].v[4], 40);
    EXPECT_FLOAT_EQ(d[1].v[4], 40 - 4); // the letter's cell starts a quarter em left of the pen
    EXPECT_EQ(Draw("<ICN0").size(), 5u);
}

TEST_F(TextFixture, RightAlignmentOfAShorterSecondLine)
{
    t.SetAlign(1, 0);
    auto d = Draw("abc<BR>a");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_FLOAT_EQ(d[2].v[4] + 4, -8); // the first line ends at x
    EXPECT_FLOAT_EQ(d[3].v[4], d[0].v[4] + 16);
}

// A name typed in Latin letters is set as typed: each half-width letter,
// digit and sign advances by half the glyph advance and is drawn on its own
// half of the pen (its glyph sits in the middle of a whole cell, so the cell
// starts a quarter em left of the pen); full-width characters and the
// half-width kana keep the whole advance.
TEST_F(TextFixture, HalfWidthLatinAdvancesByItsOwnWidth)
{
    struct Case
    {
        const char* text;
        std::vector<float> x; // left edge of each glyph quad
    };
    const Case cases[] = {
        {"Kestrel", {-4, 4, 12, 20, 28, 36, 44}},
        {"No.7-A", {-4, 4, 12, 20, 28, 36}},
        {"A \x82\xA0" "B", {-4, 16, 28}},           // A, space, あ, B
        {"\x82\xA0\x82\xA2", {0, 16}},             // あい
        {"\xB1\xB2", {0, 16}},                     // half-width ｱｲ
        {"<S20>ab", {-4, 6}},                      // the advance tag halves too
        {"1,234", {0, 13, 26, 39, 52}},            // a number keeps the whole advance, less 3
        {"MAP1", {-4, 4, 12, 20}},                 // digits among letters are half-width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Draw(c.text);
        ASSERT_EQ(d.size(), c.x.size());
        for (size_t i = 0; i < d.size(); ++i)
            EXPECT_FLOAT_EQ(d[i].v[4], c.x[i]) << i;
    }
    // The centred measure agrees with the pen: "Kestrel" is 7 half advances.
    t.SetAlign(2, 0);
    const auto d = Draw("Kestrel");
    ASSERT_EQ(d.size(), 7u);
    EXPECT_FLOAT_EQ(d[0].v[4] + 4, -28);
}

TEST_F(TextFixture, MaskWithoutObjectDrawsUnmasked)
{
    t.SetMaskRect(true, 0, 0, 10, 10);
    auto d = Draw("a");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].op, "quad");
    t.SetMaskObject(true, 1234); // no such object: the mask goes off
    EXPECT_EQ(Draw("a").size(), 1u);
}

TEST_F(TextFixture, DigitStrip)
{
    dev.Size("/UI/FONT/FONT_RES_NUM.QVA", 512, 64);
    ReleaseUIFonts();
    RegisterUIFonts();
    UILayoutRecord rec;
    rec.kind = UI_LAYOUT_TEXT;
    rec.name = "NUM";
    rec.path = "123";
    rec.fontSize = 20;
    UITextObject n;
    n.LoadLayout(rec);
    EXPECT_EQ(n.GetFont(), FindFontByName("FONT_BIG"));
    // Switch to the digit strip as a screen would through the registry.
    ASSERT_NE(FindFontByName("FONT_RES_NUM"), nullptr);
    UIFont* strip = FindFontByName("FONT_RES_NUM");
    UIFont* big = FindFontByName("FONT_BIG");
    std::swap(big->key, strip->key); // FONT_BIG's name now finds the strip
    n.LoadLayout(rec);
    std::swap(big->key, strip->key);
    dev.draws.clear();
    n.Draw();
    ASSERT_EQ(dev.draws.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(dev.draws[i].v[0] * 512 / 38, i + 1);
}

TEST_F(TextFixture, LayoutTextFromTablesAndHelpTicker)
{
    CreateTextDataMgr();
    const auto table = EncodeTextTable({{77, "from table"}});
    GetTextDataMgr()->Load(table.data(), table.size(), "T");
    UILayoutRecord rec;
    rec.kind = UI_LAYOUT_TEXT;
    rec.name = "TXT_HELP";
    rec.id = CalcNameHash("TXT_HELP");
    rec.path = "record";
    rec.textId = 77;
    std::unique_ptr<UIBaseObject> o(CreateUIObject(rec));
    o->LoadLayout(rec);
    auto* txt = static_cast<UITextObject*>(o.get());
    EXPECT_STREQ(txt->GetText(), "from table");
    EXPECT_TRUE(txt->IsTicker());
    EXPECT_TRUE(txt->IsNarrow());
    EXPECT_EQ(txt->GetFont(), FindFontByName("FONT"));
    txt->SetText("short");
    EXPECT_FLOAT_EQ(txt->GetTickerWidth(), 1000);
    rec.textId = 78;
    rec.name = "OTHER";
    o->LoadLayout(rec);
    EXPECT_STREQ(txt->GetText(), "record");
    DestroyTextDataMgr();
}

// A ticker restarts its instance's scroll when its text changes, and only then.
TEST_F(TextFixture, TickerTextChangeRestartsTheScroll)
{
    LayoutBuilder b;
    b.Add(UI_LAYOUT_TEXT, "TXT_HELP").fontSize = 16;
    const auto bytes = b.Bytes();
    UIPlayer player;
    ASSERT_TRUE(player.Load(bytes.data(), bytes.size()));
    auto* help = static_cast<UITextObject*>(player.FindObject(CalcNameHash("TXT_HELP")));
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->IsTicker());
    help->SetText("first");
    for (int i = 0; i < 70; ++i)
        player.Update(1.0f, false); // 60 frames of warm-up, then the counter runs
    const float running = player.GetFrameCounter();
    ASSERT_GT(running, 0.0f);
    help->SetText("first");
    EXPECT_FLOAT_EQ(player.GetFrameCounter(), running); // same text: the scroll goes on
    help->SetText("second");
    EXPECT_FLOAT_EQ(player.GetFrameCounter(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetCounterPeriod(), 1000.0f); // short texts still get 1000
    for (int i = 0; i < 30; ++i)
        player.Update(1.0f, false);
    EXPECT_FLOAT_EQ(player.GetFrameCounter(), 0.0f); // the warm-up starts again too
}
