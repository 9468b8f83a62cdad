// UITextObject::Draw: lays the text out line by line from the font metrics,
// the node transform and the object's settings, interprets the tags and
// draws one quad per glyph and per key icon. Nothing is cached between
// frames.
#include <algorithm>
#include <cstring>

#include "engine/core/sjis.h"
#include "engine/ui/bitmap_font.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_object.h"
#include "engine/ui/text_tags.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {

// Row 0 is not read: a colour tag with value 0 goes back to the object's own colour, and larger
// values up to 11 index this table directly.
const uint8_t PALETTE[12][3] = {
    {0, 0, 0},   {153, 51, 0},  {255, 0, 0},   {255, 204, 0}, {255, 255, 0}, {153, 204, 0},
    {0, 128, 0}, {0, 204, 255}, {0, 102, 204}, {0, 51, 102},  {128, 0, 128}, {180, 55, 0},
};

// Stencil value for the next masked text. Draw steps it after each masked text and keeps it within
// 10 to 99, so neighbouring masked texts use different values and one text's mask does not let
// another's glyphs through.
int g_maskStencilRef = 10;

// Truncates toward zero, so a channel of 0.5 gives 127.5 and then 127. The step through int
// matters: converting a float outside 0 to 255 straight to uint8_t is undefined, while int to
// uint8_t wraps.
uint8_t LayoutByte(float v)
{
    return static_cast<uint8_t>(static_cast<int>(v));
}

// Serialises text drawing against SetText (declared by text_object.cpp).
struct DrawLock
{
    DrawLock();
    ~DrawLock();
};

} // namespace

// The lock helpers live beside SetText.
void UITextLockForDraw(bool lock);

namespace {
// Defined in a second unnamed namespace because UITextLockForDraw has to be declared first, and in
// ov::ui itself: declared inside the unnamed namespace it would be a different, file-local
// function.
DrawLock::DrawLock()
{
    UITextLockForDraw(true);
}
DrawLock::~DrawLock()
{
    UITextLockForDraw(false);
}
} // namespace

// Works in three stages: scale and alignment are fixed first, then the mask goes into the stencil,
// then one walk over the bytes moves the pen, obeys tags and emits quads. The pen (px, py) is kept
// in units that M still has to scale. The walk also updates complete and markFlag, which
// IsCharLimitOff and GetLayoutResult report afterwards.
void UITextObject::Draw()
{
    // The lock comes first: another thread may replace (or clear) the text
    // between a check and its use.
    DrawLock lock;
    if (!text)
        return;
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    // The two passes exclude each other: a text with drawPass 0 is drawn outside the layer
    // callback, one with another value inside it, so no text is drawn in both.
    const bool inCallback = mgr && mgr->IsInLayerCallback();
    if (inCallback ? drawPass == 0 : drawPass != 0)
        return;
    if (LoopLimitReached())
        return;
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!dev || !font)
        return;

    const UIMatrix W = GetWorldMatrix();
    const float a0 = W.a, d0 = W.d;
    // Turns the font size into a scale of the glyph cell: size 12 with fontKind 0 gives 12 / 16 =
    // 0.75, size 24 with another kind gives 24 / 24 = 1.
    const float k = font->fontKind == 0 ? 1.0f / 16.0f : 1.0f / 24.0f;
    UIMatrix M = W;
    M.a = a0 * size * k;
    M.d = d0 * size * k;
    if (M.a == 0.0f)
        return; // a collapsed node has no pen space
    // The size cancels out, leaving 1 / (a0 * k): at a0 = 1 the advance is 16 or 24 pen units
    // whatever the size, and M shrinks or enlarges it together with the glyph. A size of 0 has
    // already left through the test above, so this does not divide by zero.
    float adv = size / M.a;
    const bool numeric = IsNumericText(text);
    float spacing = font->spacing - (numeric ? 3.0f : 0.0f);
    const float yOff = font->penOffsetY;
    float px = 0.0f, py = yOff;
    if (owner) {
        px += static_cast<float>(owner->GetOffsetX());
        py += static_cast<float>(owner->GetOffsetY());
    }
    const float cellW = font->cellWidth, cellH = font->cellHeight;
    const float texW = font->texture ? dev->GetTextureWidth(font->texture) : 0.0f;
    const float texH = font->texture ? dev->GetTextureHeight(font->texture) : 0.0f;
    const float alpha = GetWorldAlpha();
    const uint32_t alphaByte = UIAlphaByte(alpha);
    const bool flag = glyphFlag != 0;

    const int lines = CountTextLines(text);
    // Moves the block up by the line steps below the first line, half of them for 1 and all for 2.
    // With three lines, a pen offset of 4 and an advance of 16, that is 20 or 40 units.
    if (vAlign == 1)
        py -= (yOff + adv) * 0.5f * static_cast<float>(lines - 1);
    else if (vAlign == 2)
        py -= (yOff + adv) * static_cast<float>(lines - 1);

    uint8_t cur[3] = {LayoutByte(colour[0] * 255.0f), LayoutByte(colour[1] * 255.0f),
                      LayoutByte(colour[2] * 255.0f)};
    const size_t length = std::strlen(text);
    if (hAlign != 0) {
        // The widest line places the whole block: a width of 100 moves the start left by 100 for
        // hAlign 1 and by 50 for the other non-zero values. The lines are then aligned with one
        // another inside the walk.
        const float width =
            MeasureTaggedTextWidth(text, narrowGlyphs, adv) + static_cast<float>(length) * spacing;
        px -= hAlign == 1 ? width : width * 0.5f;
    }
    const float lineStart = px;
    // With automatic wrap on, a long line is broken before it reaches its measured width, so the
    // width used for alignment is capped.
    auto limitWidth = [&](float w) { return wrapLength > 0 ? std::min(w, 2.0f * wrapLength * adv) : w; };
    const float firstW = limitWidth(MeasureLineWidth(text));

    // A mask switched on without a mask object draws unmasked.
    const bool masked = maskOn && maskObject;
    // The mask sprite is drawn first with a test that passes everywhere, which marks its area with
    // this text's reference value. The EQUAL test then lets glyphs through only where that value
    // stands. No return may be added between here and the end of the function, or the stencil test
    // would stay on for whatever is drawn next.
    if (masked) {
        if (CDrawSurface* maskTex = maskObject->GetTexture()) {
            dev->SetStencil(UI_STENCIL_ALWAYS, g_maskStencilRef, true);
            dev->DrawSprite(maskTex, maskObject->GetWorldMatrix(), UIPackColor(255, 0, 0, 0), true, true);
        }
        dev->SetStencil(UI_STENCIL_EQUAL, g_maskStencilRef, false);
        if (++g_maskStencilRef > 99)
            g_maskStencilRef = 10;
    }
    const float frameCounter = owner ? owner->GetFrameCounter() : 0.0f;

    // Strip fonts know no tags, line breaks or character limit, so the text counts as complete at
    // once.
    if (font->fontKind >= 2) {
        DrawDigitStrip(M, px, py, adv, a0, d0, spacing, cur, alpha);
        complete = 1;
    } else if (texW > 0.0f && texH > 0.0f) {
        const auto* s = reinterpret_cast<const uint8_t*>(text);
        size_t i = 0;
        int lineChars = 0;
        // For the default maxChars of -1 the count stays at -2, since it is raised only from 0
        // upwards, and -2 < -1 keeps the walk going to the end of the text.
        int count = maxChars < 0 ? -2 : 0;
        auto newLine = [&](float step) {
            px = lineStart;
            py += step;
        };
        auto quad = [&](float x, float y, float w, float h, float tl, float tt, float tr, float tb,
                        const uint8_t c[3]) {
            dev->DrawQuad(font->texture, tl, tt, tr, tb, x, y, x + w, y + h, M,
                          UIPackColor(alphaByte, c[0], c[1], c[2]), true, flag);
        };
        while (i < length && count < maxChars) {
            // Automatic wrap; 、 and 。 never start a line.
            if (wrapLength > 0 && lineChars >= wrapLength &&
                !(s[i] == 0x81 && (s[i + 1] == 0x41 || s[i + 1] == 0x42))) {
                // A break standing exactly at the wrap point is swallowed with it, otherwise it
                // would add an empty line. When there is none, i stays put, but lineChars is 0
                // again, so the next round goes on to the character.
                newLine(adv + 4.0f);
                lineChars = 0;
                i += TextBreakLength(text + i);
                continue;
            }
            // A pen still at lineStart marks the beginning of a line. The line is shifted by its
            // difference to the first one: with a first line of 100 and this one of 60, by 40 for
            // hAlign 1 and by 20 for centring.
            if (px == lineStart && hAlign != 0) {
                const float w = limitWidth(MeasureLineWidth(text + i));
                px = lineStart + (hAlign == 1 ? firstW - w : (firstW - w) * 0.5f);
            }
            TextPiece piece = TextPieceAt(text + i);
            if (piece.kind == TextPieceKind::Tag) {
                const TextTagInfo& t = piece.tag;
                bool handled = true;
                switch (t.tag) {
                case TextTag::Colour:
                    if (t.value == 0) {
                        for (int c = 0; c < 3; ++c)
                            cur[c] = LayoutByte(colour[c] * 255.0f);
                    } else if (t.value <= 11) {
                        std::memcpy(cur, PALETTE[t.value], 3);
                    }
                    break;
                case TextTag::G:
                    break;
                case TextTag::Size:
                    // Changes the advance and the line step that follows from it, not the glyph
                    // size, which stays fixed in M.
                    adv = static_cast<float>(t.value) / M.a;
                    break;
                case TextTag::Space:
                    if (t.applies)
                        px += static_cast<float>(t.value);
                    break;
                case TextTag::Br:
                    newLine(adv + 4.0f);
                    lineChars = 0;
                    break;
                case TextTag::BrN:
                    newLine(static_cast<float>(t.value));
                    lineChars = 0;
                    break;
                case TextTag::XB:
                    // Breaks the line only while textSwitch is off; otherwise the tag is swallowed
                    // without effect.
                    if (!textSwitch)
                        newLine(adv + 4.0f);
                    break;
                case TextTag::MarkOn:
                    // The last mark the walk reaches decides the flag; a text without marks leaves
                    // it as it was.
                    markFlag = 1;
                    break;
                case TextTag::MarkOff:
                    markFlag = 0;
                    break;
                case TextTag::Icon:
                    if (t.value >= 0 && t.value < KEY_ICON_COUNT) {
                        const KeyIconRect& r = KeyIconRects[t.value];
                        CDrawSurface* icons = GetUIFontSlots().keyIconTexture;
                        UIMatrix im;
                        im.tx = M.tx;
                        // The icon takes over the translation of M but not its font scale, and is
                        // moved up by half the height the scale takes away: at M.d = 0.5 an icon
                        // 32 high moves up by 8.
                        im.ty = M.ty - (1.0f - M.d) * r.h * 0.5f;
                        float ix = px * a0;
                        if (ticker) {
                            ix -= frameCounter;
                            // An icon that has left the node's origin by its whole width comes
                            // back one ticker width further right.
                            if (-r.w > ix + W.tx)
                                ix += tickerWidth;
                        }
                        float iy = py - adv * 1.5f;
                        ix += static_cast<float>(iconOffsetX);
                        iy += static_cast<float>(iconOffsetY);
                        const float iw = icons ? dev->GetTextureWidth(icons) : 0.0f;
                        const float ih = icons ? dev->GetTextureHeight(icons) : 0.0f;
                        if (iw > 0.0f && ih > 0.0f) {
                            const float x = lineChars * spacing + ix, y = iy - (d0 - 1.0f) * r.h + 2.0f;
                            dev->DrawQuad(icons, r.u / iw, r.v / ih, (r.u + r.w) / iw, (r.v + r.h) / ih, x, y,
                                          x + r.w, y + r.h, im, UIPackColor(alphaByte, 255, 255, 255), true,
                                          flag);
                        }
                        // The pen moves on even when the icon texture is missing, so the text
                        // after it keeps its place. Icons count neither towards maxChars nor
                        // towards the wrap length.
                        px += r.w;
                    }
                    break;
                default:
                    handled = false;
                }
                if (handled) {
                    i += piece.length;
                    continue;
                }
                // A tag not handled above is shown as written: its first character is read again
                // as plain text and the walk goes on from there.
                piece = TextCharacterAt(text + i);
            }
            if (piece.kind == TextPieceKind::LineFeed) {
                newLine(adv + 4.0f);
                lineChars = 0;
                i += piece.length;
                continue;
            }
            // A character.
            float sx = px * a0;
            if (ticker) {
                sx -= frameCounter;
                // A scrolled glyph re-enters tickerWidth further right. SetText gives the owner's
                // counter the same period, so the jump back to 0 does not show as a break in the
                // motion.
                if (sx + W.tx < -32.0f)
                    sx += tickerWidth;
            }
            // Spacing is added from the number of characters already on the line and is not part
            // of px, so a new line has to set lineChars back to 0 along with the pen.
            const float gx = sx + static_cast<float>(lineChars) * spacing * a0;
            const float gy = py - adv + 2.0f;
            size_t len = 1;
            if (s[i] == ' ') {
                px += adv * 0.5f;
            } else if (ov::core::IsSjisSingleByte(s[i]) && narrowGlyphs) {
                // Latin signs start at 0x21 in row 1 and half-width katakana at 0xA1 in row 2, so
                // 'A' (0x41) is column 32. The middle half of the cell is drawn: units 6 to 18 of
                // a cell 24 wide. Control codes give a negative column and 0x7F gives 94, and both
                // are kept out by the range test.
                const int col = s[i] <= 0x7F ? s[i] - 0x21 : s[i] - 0xA1;
                const int row = s[i] <= 0x7F ? 1 : 2;
                const float l = col * cellW + cellW * 0.25f, r = col * cellW + cellW * 0.75f;
                if (col >= 0 && col < 94)
                    quad(gx, gy, cellW * 0.5f, cellH, l / texW, row * cellH / texH, r / texW,
                         (row + 1) * cellH / texH, cur);
                px += adv * 0.5f + static_cast<float>(narrowGap);
            } else if (piece.length == 1) {
                const GlyphCell g = GetGlyphCell(s + i);
                uint8_t c[3];
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] = LayoutByte(cur[ch] * subColour[ch]);
                // A Latin glyph is half an em wide in the middle of its cell:
                // drawn on its own half of the pen, it advances by that half
                // (a number text keeps the whole advance and its spacing).
                const bool half = IsHalfWidthLatin(s[i]) && !numeric;
                // Dividing by k turns ems into pen units: a quarter em is 4 units for fontKind 0
                // and 6 for the others.
                const float lx = half ? gx - HALF_WIDTH_GLYPH_SHIFT / k : gx;
                if (g.found && g.column >= 0)
                    quad(lx, gy, cellW, cellH, g.column * cellW / texW, g.row * cellH / texH,
                         (g.column + 1) * cellW / texW, (g.row + 1) * cellH / texH, c);
                px += SingleByteAdvance(s[i], adv, numeric);
                // A voiced mark folded into the kana before it is not drawn again.
                if (g.usedMark)
                    len = 2;
            } else {
                const GlyphCell g = GetGlyphCell(s + i);
                // A two-byte character without a glyph takes no room and is not counted, which
                // agrees with the width of 0 the measuring functions give it.
                if (!g.found) {
                    i += 2;
                    continue;
                }
                quad(gx, gy, cellW, cellH, g.column * cellW / texW, g.row * cellH / texH,
                     (g.column + 1) * cellW / texW, (g.row + 1) * cellH / texH, cur);
                px += adv;
                len = 2;
            }
            if (count >= 0)
                ++count;
            ++lineChars;
            i += len;
        }
        // Reached only when the limit did not stop the walk: with maxChars 3, "ABC" is complete
        // and "ABCD" is not. Draw does not clear the flag; SetText does so for a text with a
        // limit.
        if (i >= length)
            complete = 1;
    }

    if (masked)
        dev->SetStencil(UI_STENCIL_ALWAYS, g_maskStencilRef, false);
}

// Draws a font whose sheet is one row of cells beginning with firstCode. Each byte becomes one
// quad, without tags, and cur is multiplied by the sub colour once for the whole text.
void UITextObject::DrawDigitStrip(const UIMatrix& M, float px, float py, float adv, float a0, float d0,
                                  float spacing, const uint8_t cur[3], float alpha)
{
    UIDrawDevice* dev = GetUIDrawDevice();
    const float texW = font->texture ? dev->GetTextureWidth(font->texture) : 0.0f;
    const float texH = font->texture ? dev->GetTextureHeight(font->texture) : 0.0f;
    if (texW <= 0.0f || texH <= 0.0f)
        return;
    const float cellW = font->cellWidth, cellH = font->cellHeight;
    uint8_t c[3];
    for (int ch = 0; ch < 3; ++ch)
        c[ch] = LayoutByte(cur[ch] * subColour[ch]);
    const uint32_t colourWord = UIPackColor(UIAlphaByte(alpha), c[0], c[1], c[2]);
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        // Both codes are taken as signed so that the difference is the cell index: with a
        // firstCode of '0', '7' is cell 7 and its left edge lies at 7 * cellW.
        const int g = static_cast<signed char>(text[i]) - static_cast<signed char>(font->firstCode);
        const float x = px * a0 + static_cast<float>(i) * spacing * a0;
        // A vertical node scale lifts the row: at d0 = 1.5 and an advance of 16 it moves up by 8,
        // at d0 = 1 not at all.
        const float y = py - adv + 2.0f - (d0 - 1.0f) * adv;
        dev->DrawQuad(font->texture, g * cellW / texW, 0.0f, (g * cellW + cellW) / texW, cellH / texH, x, y,
                      x + cellW, y + cellH, M, colourWord, true, glyphFlag != 0);
        px += adv;
    }
}

}  // namespace ov::ui
