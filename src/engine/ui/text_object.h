// UITextObject: a Shift-JIS text of a screen layout drawn with a bitmap
// font. The default text comes from the layout record or, when the record's
// text id is known to the text tables, from them; screens replace it with
// SetText. Inline tags (text_tags.h) change colour, advance and line breaks
// and insert key icons. Draw lays the text out afresh every frame.
//
// Locking: SetText and Draw run under the "text_change" lock so that a text
// can be replaced from another thread while the main loop draws it.
#pragma once

#include <cstdint>

#include "engine/ui/ui_object.h"

namespace ov::ui {

struct UIFont;

class UITextObject : public UIBaseObject
{
public:
    UITextObject();
    ~UITextObject() override;

    void LoadLayout(const UILayoutRecord& rec) override;
    void Release() override;
    void Draw() override;
    void SetDrawOffset(int x, int y) override
    {
        drawOffsetX = x;
        drawOffsetY = y;
    }
    void SetColor(uint32_t rgb) override;
    void SetSubColor(uint32_t rgb) override;
    uint32_t GetColor() const override;
    void SetMaskRect(bool on, float x0, float y0, float x1, float y1) override;
    void SetMaskObject(bool on, uint32_t key) override;
    void SetText(const char* s) override;
    const char* GetText() const override { return text; }

    void SetMaxChars(int n) override { maxChars = n; }
    void SetWrapLength(int n) override { wrapLength = n; }
    bool IsCharLimitOff() const override { return complete != 0; }
    void SetTextSwitch(int v) override { textSwitch = v != 0; }
    bool GetLayoutResult() const override { return markFlag != 0; }
    void SetNarrowGlyphs(int v) override { narrowGlyphs = static_cast<uint8_t>(v); }
    void SetNarrowGap(int n) override { narrowGap = n; }
    void SetAutoFormat(int v) override { autoFormat = static_cast<uint8_t>(v); }
    void SetSize(float s) { size = s; }
    void SetAlign(int h, int v)
    {
        hAlign = h;
        vAlign = v;
    }
    void ResetText(const char* s);

    // Width of the line that begins at start, or with null the widest line of
    // the whole text up to its first byte 0x0A.
    float MeasureLineWidth(const char* start) const;
    // Thousands separators for a text of digits with an optional leading '-'.
    void GroupDigits();

    UIFont* GetFont() const { return font; }
    float GetTickerWidth() const { return tickerWidth; }
    bool IsTicker() const { return ticker != 0; }
    bool IsNarrow() const { return narrowGlyphs != 0; }

private:
    void DrawDigitStrip(const UIMatrix& M, float px, float py, float adv, float a0, float d0, float spacing,
                        const uint8_t cur[3], float alpha);

    char* text = nullptr;
    uint32_t textId = 0;
    float recordPair[2] = {};
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float subColour[3] = {1.0f, 1.0f, 1.0f};
    int hAlign = 0;
    int vAlign = 0;
    uint32_t recordWord = 0;
    UIFont* font = nullptr;
    int maxChars = -1;
    int wrapLength = -1;
    uint8_t complete = 1;
    uint8_t textSwitch = 1;
    uint8_t markFlag = 1;
    uint8_t narrowGlyphs = 0;
    uint8_t autoFormat = 0;
    int drawOffsetX = 0, drawOffsetY = 0;
    int narrowGap = 3;
    float tickerWidth = 1000.0f;
    uint8_t ticker = 0;
    float size = 0.0f;
    uint8_t maskOn = 0;
    float maskRect[4] = {};
    UIBaseObject* maskObject = nullptr;
    int iconOffsetX = 0, iconOffsetY = 12;
};

// Width of the widest line of a tagged text with glyph advance g (narrow:
// single-byte characters as half-width glyphs); screens size frames with it.
float MeasureTaggedTextWidth(const char* text, int narrow, float g);
// Whether a text consists only of '0'-'9', ',', '.', '/' and '-' (an empty
// text included): such a number is set at the whole advance, tightened by
// the layout's spacing instead.
bool IsNumericText(const char* s);
// Advance of a single-byte character at glyph advance d (not the narrow
// mode): a space takes half of d, and so do the half-width Latin letters,
// digits and signs (0x21-0x7E), whose glyphs are half an em wide, except in
// a number text (IsNumericText); the half-width katakana keep the whole cell.
float SingleByteAdvance(uint8_t c, float d, bool numericText);
// The half-width Latin glyphs sit centred in a whole cell of the sheet; this
// many ems move one left onto its own half of the pen.
constexpr float HALF_WIDTH_GLYPH_SHIFT = 0.25f;
inline bool IsHalfWidthLatin(uint8_t c)
{
    return c >= 0x21 && c <= 0x7E;
}
// 1 plus one per line break ("<BR>", "<BRnn>", backslash-n, byte 0x0A).
int CountTextLines(const char* text);
// The length of the text's first `lines` lines (breaks as CountTextLines
// counts them): the whole text when it has no more, else the part before the
// break that would start line lines + 1.
size_t FirstTextLinesLength(const char* text, int lines);

// The lock SetText and Draw take. By default a process-wide recursive mutex
// of the text objects; the platform may install its "text_change" lock.
void SetUITextLock(void (*lock)(), void (*unlock)());

}  // namespace ov::ui
