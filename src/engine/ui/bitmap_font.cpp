// Glyph grid and the immediate text drawer.
#include "engine/ui/bitmap_font.h"

#include <cstring>

#include "engine/core/sjis.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/ui_draw_device.h"

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {

// Full-width katakana column (JIS row 5 cell - 1) of the half-width kana
// 0xA6..0xDD; -1 for the prolonged-sound mark.
const int8_t HALF_KANA_COLUMN[0xDE - 0xA6] = {
    81, 0,  2,  4,  6,  8,  66, 68, 70, 34, -1, 1,  3,  5,  7,  9,  10, 12, 14,
    16, 18, 20, 22, 24, 26, 28, 30, 32, 35, 37, 39, 41, 42, 43, 44, 45, 46, 49,
    52, 55, 58, 61, 62, 63, 64, 65, 67, 69, 71, 72, 73, 74, 75, 76, 78, 82,
};

// Sheet row of a JIS row byte j1, or -1 when the sheet has no such row.
int RowOfJis(int j1)
{
    if (j1 == 0x21)
        return 3;
    if (j1 >= 0x22 && j1 <= 0x29)
        return j1 - 30;
    if (j1 == 0x2D)
        return 11;
    if (j1 >= 0x30)
        return j1 - 36;
    return -1;
}

// Shift-JIS pair to JIS X 0208 pair, in 8-bit arithmetic.
void SjisToJis(uint8_t lead, uint8_t trail, int* j1, int* j2)
{
    if (lead >= 0xE0)
        lead = static_cast<uint8_t>(lead - 0x40);
    if (trail >= 0x80)
        trail = static_cast<uint8_t>(trail - 1);
    if (trail >= 0x9E) {
        *j1 = static_cast<uint8_t>(2 * lead - 0xE0);
        *j2 = trail - 0x7D;
    } else {
        *j1 = static_cast<uint8_t>(2 * lead - 0xE1);
        *j2 = trail - 0x1F;
    }
}

// A half-width kana that took the voiced or semi-voiced form of the mark
// after it takes the mark along, as in text objects.
size_t SingleByteLength(const uint8_t* p)
{
    if (p[0] < 0xA6 || p[0] > 0xDD)
        return 1;
    int plain = 0, marked = 0;
    const uint8_t alone[2] = {p[0], 0};
    MapHalfWidthKana(alone, &plain);
    MapHalfWidthKana(p, &marked);
    return plain != marked ? 2 : 1;
}

bool IsBr(const char* p)
{
    return std::strncmp(p, "<BR>", 4) == 0;
}

} // namespace

bool MapHalfWidthKana(const uint8_t* p, int* column)
{
    const uint8_t c = p[0];
    if (c < 0xA6 || c > 0xDD)
        return false;
    int col = HALF_KANA_COLUMN[c - 0xA6];
    const uint8_t mark = p[1];
    if (mark == 0xDE) {
        if (c == 0xB3)
            col = 83; // ヴ
        else if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE))
            col += 1;
    } else if (mark == 0xDF && c >= 0xCA && c <= 0xCE) {
        col += 2;
    }
    *column = col;
    return true;
}

bool HasTwoByteGlyph(uint8_t lead, uint8_t trail)
{
    int j1 = 0, j2 = 0;
    SjisToJis(lead, trail, &j1, &j2);
    return RowOfJis(j1) >= 0;
}

GlyphCell GetGlyphCell(const uint8_t* p)
{
    GlyphCell g;
    const uint8_t c = p[0];
    if (ov::core::IsSjisSingleByte(c)) {
        g.found = true;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            g.column = c - 0x21;
            g.row = 5;
        } else if (c >= 0xA6 && c <= 0xDD) {
            MapHalfWidthKana(p, &g.column);
            g.row = 7;
            if (c == 0xB0) {
                // The prolonged-sound mark has no katakana cell: the
                // full-width mark of JIS row 1 stands in.
                g.column = 0x3C - 0x21;
                g.row = 3;
            } else {
                int plain = 0;
                const uint8_t alone[2] = {c, 0};
                MapHalfWidthKana(alone, &plain);
                g.usedMark = plain != g.column;
            }
        } else if (c == '?') {
            g.column = 8;
            g.row = 3;
        } else if (c == ':') {
            g.column = 6;
            g.row = 3;
        } else if (c == 0xDE) {
            g.column = 10;
            g.row = 3;
        } else if (c == 0xDF) {
            g.column = 11;
            g.row = 3;
        } else {
            // Row 1 holds the 94 printable ASCII codes; control codes, DEL
            // and the half-width punctuation 0xA1-0xA5 would read cells
            // outside the grid, so they have no glyph.
            g.column = c - 0x21;
            g.row = 1;
            g.found = g.column >= 0 && g.column < 94;
        }
        return g;
    }
    g.length = 2;
    if (p[1] == 0) {
        g.length = 1; // a lead byte at the end of the text: nothing to draw
        return g;
    }
    int j1 = 0, j2 = 0;
    SjisToJis(c, p[1], &j1, &j2);
    g.row = RowOfJis(j1);
    g.column = j2 - 0x21;
    g.found = g.row >= 0;
    return g;
}

void DrawFontText(const char* text, float x, float y, uint32_t colour, float scale, bool skipSingleByte,
                  bool centre, bool shadow)
{
    UIFont* font = FindFontByName("FONT");
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!text || !font || !dev)
        return;
    CDrawSurface* tex = GetUIFontSlots().fontTextures[0];
    const float texW = font->texture ? dev->GetTextureWidth(font->texture) : 0.0f;
    const float texH = font->texture ? dev->GetTextureHeight(font->texture) : 0.0f;
    if (texW <= 0.0f || texH <= 0.0f)
        return;
    const float cellW = font->cellWidth, cellH = font->cellHeight;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const size_t n = std::strlen(text);

    float px = 0.0f, py = 0.0f;
    if (centre) {
        float w = 0.0f;
        for (size_t i = 0; i < n;) {
            if (!ov::core::IsSjisSingleByte(s[i]) && i + 1 < n) {
                if (HasTwoByteGlyph(s[i], s[i + 1]))
                    w += cellW * scale;
                i += 2;
            } else if (IsBr(text + i)) {
                w = 0.0f;
                i += 4;
            } else {
                if (s[i] == ' ')
                    w += cellW * 0.5f * scale;
                else if (!skipSingleByte)
                    w += cellW * scale;
                i += SingleByteLength(s + i);
            }
        }
        px = -w / 2.0f;
    }
    px += x;
    py += y;
    if (centre)
        py -= cellH * scale * 0.5f;
    const float lineStart = px;
    UIMatrix identity;

    auto glyph = [&](const GlyphCell& g, float w, float h) {
        const float tl = g.column * cellW / texW, tt = g.row * cellH / texH;
        const float tr = (g.column * cellW + cellW) / texW, tb = (g.row * cellH + cellH) / texH;
        auto quad = [&](float dx, float dy, uint32_t c) {
            dev->DrawQuad(tex, tl, tt, tr, tb, px + dx, py + dy, px + dx + w, py + dy + h, identity, c, true,
                          false);
        };
        if (shadow) {
            const uint32_t black = UIPackColor(255, 0, 0, 0);
            quad(2, 2, black);
            quad(2, 3, black);
            quad(3, 2, black);
            quad(3, 3, black);
            quad(1, 0, colour);
            quad(0, 1, colour);
            quad(1, 1, colour);
        }
        quad(0, 0, colour);
    };

    for (size_t i = 0; i < n;) {
        if (IsBr(text + i)) {
            px = lineStart;
            py += cellW; // the line advance is the cell width, as the captions always had it
            i += 4;
        } else if (s[i] == ' ') {
            px += cellW * 0.5f;
            ++i;
        } else if (ov::core::IsSjisSingleByte(s[i]) || i + 1 >= n) {
            if (!skipSingleByte && ov::core::IsSjisSingleByte(s[i])) {
                const GlyphCell g = GetGlyphCell(s + i);
                if (g.found && g.column >= 0)
                    glyph(g, cellW, cellH);
                px += cellW;
            }
            i += SingleByteLength(s + i);
        } else {
            const GlyphCell g = GetGlyphCell(s + i);
            if (g.found) {
                glyph(g, cellW * scale, cellH * scale);
                px += cellW * scale;
            }
            i += 2;
        }
    }
}

}  // namespace ov::ui
