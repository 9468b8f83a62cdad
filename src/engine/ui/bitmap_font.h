// Bitmap-font glyphs: which grid cell of a font sheet holds a Shift-JIS
// character, and DrawFontText, which draws one string with "FONT" at once
// (captions outside any layout).
//
// Sheet rows follow JIS X 0208 shifted so that ASCII punctuation has a row
// of its own: row 1 ASCII punctuation, row 3 JIS row 1, rows 4..11 JIS rows
// 2..9 (row 5 the full-width alphanumerics, row 7 the katakana), row 11 also
// JIS row 13, rows 12 and up JIS rows 16 and up (row = JIS row - 4). Row 2
// holds the half-width katakana for the narrow glyphs of text objects.
#pragma once

#include <cstdint>

#include "engine/core/sjis.h"

namespace ov::ui {

// Column in the katakana row of the half-width kana at p (p[1] is the next
// byte, for the voiced and semi-voiced marks). False and *column untouched
// when p[0] is not 0xA6-0xDD; the prolonged-sound mark 0xB0 gives -1.
bool MapHalfWidthKana(const uint8_t* p, int* column);

struct GlyphCell
{
    int column = 0;
    int row = 0;
    int length = 1;        // bytes of the character
    bool found = false;    // false: a two-byte character without a glyph
    bool usedMark = false; // a following voiced/semi-voiced mark was folded in
};

// The cell of the character at p (p must point at a character, not a NUL).
GlyphCell GetGlyphCell(const uint8_t* p);
// Whether the two-byte character (lead, trail) has a cell.
bool HasTwoByteGlyph(uint8_t lead, uint8_t trail);

// Draws Shift-JIS text with "FONT" at (x, y). colour is a packed colour;
// scale applies to two-byte characters; skipSingleByte drops every single-
// byte character but spaces and "<BR>"; centre centres the text on (x, y);
// shadow adds a black drop shadow and a thickened glyph. A null text or a
// registry without "FONT" draws nothing.
void DrawFontText(const char* text, float x, float y, uint32_t colour, float scale, bool skipSingleByte,
                  bool centre, bool shadow);

}  // namespace ov::ui
