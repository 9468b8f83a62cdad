// Text objects: layout loading, text replacement, the measures and the
// per-frame layout and drawing of the glyphs.
#include "engine/ui/text_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/core/name_hash.h"
#include "engine/ui/bitmap_font.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/text_tags.h"
#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::core;

namespace ov::ui {

namespace {

// One mutex serves all text objects. It is recursive because SetText calls the linked object with
// the lock held; if that call sets another text on the same thread, a plain mutex would block for
// good.
std::recursive_mutex g_textMutex;
void DefaultLock()
{
    g_textMutex.lock();
}
void DefaultUnlock()
{
    g_textMutex.unlock();
}
// Both the guard below and UITextLockForDraw go through this pair. It must not be exchanged while
// a text is locked, or the unlock would go to a different lock than the one taken.
void (*g_lock)() = DefaultLock;
void (*g_unlock)() = DefaultUnlock;

struct TextLockGuard
{
    TextLockGuard() { g_lock(); }
    ~TextLockGuard() { g_unlock(); }
};

// Allocates with malloc because the text is released with std::free; new[] would not match.
// Returns null for a null input and when memory runs out.
char* CopyText(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c)
        std::memcpy(c, s, n);
    return c;
}

uint8_t Byte(float v)
{
    return static_cast<uint8_t>(static_cast<int>(v));
}

// Width of a two-byte character: d when it has a glyph.
float TwoByteWidth(const uint8_t* p, float d)
{
    // The test of p[1] keeps a lead byte at the very end of a text from being looked up together
    // with the terminator. The width of 0 matches Draw, which skips such a character without
    // moving the pen.
    return p[1] && HasTwoByteGlyph(p[0], p[1]) ? d : 0.0f;
}

} // namespace

// A single other character, a space or a tag included, makes the whole text ordinary: "1,250" is a
// number, "10<BR>20" is not.
bool IsNumericText(const char* s)
{
    for (; *s; ++s)
        if (!((*s >= '0' && *s <= '9') || *s == ',' || *s == '.' || *s == '/' || *s == '-'))
            return false;
    return true;
}

// At d = 24, 'A' advances by 12, the '7' of a number text by 24 and a half-width katakana by 24.
float SingleByteAdvance(uint8_t c, float d, bool numericText)
{
    return c == ' ' || (IsHalfWidthLatin(c) && !numericText) ? d * 0.5f : d;
}

// Gives Draw, which lives in another source file, access to the file-local lock pair. Each call
// with true needs one with false on the same thread.
void UITextLockForDraw(bool lock)
{
    if (lock)
        g_lock();
    else
        g_unlock();
}

// Each null argument falls back to its own default, so pass both functions or neither: one alone
// would pair a foreign lock with the default mutex.
void SetUITextLock(void (*lock)(), void (*unlock)())
{
    g_lock = lock ? lock : DefaultLock;
    g_unlock = unlock ? unlock : DefaultUnlock;
}

// Keeps the running width of the current line in w and the widest finished line in m. The advance
// d starts at g and changes with size tags, and a new line does not set it back.
float MeasureTaggedTextWidth(const char* text, int narrow, float g)
{
    if (!text)
        return 0.0f;
    const bool numeric = IsNumericText(text);
    float w = 0.0f, m = 0.0f, d = g;
    auto endLine = [&] {
        m = std::max(m, w);
        w = 0.0f;
    };
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; s[i];) {
        TextPiece piece = TextPieceAt(text + i);
        if (piece.kind == TextPieceKind::Tag) {
            const TextTagInfo& t = piece.tag;
            switch (t.tag) {
            case TextTag::Colour:
                break;
            case TextTag::Size:
                d = static_cast<float>(t.value);
                break;
            case TextTag::Space:
                if (t.applies)
                    w += static_cast<float>(t.value);
                break;
            case TextTag::Br:
            case TextTag::BrN:
                endLine();
                break;
            case TextTag::Icon:
                if (t.value >= 0 && t.value < KEY_ICON_COUNT)
                    w += KeyIconRects[t.value].w * 1.5f;
                break;
            default:
                piece = TextCharacterAt(text + i);
            }
        }
        if (piece.kind == TextPieceKind::LineFeed)
            endLine();
        else if (piece.kind == TextPieceKind::Character && piece.length == 1)
            w += narrow ? d * 0.5f + 3.0f : SingleByteAdvance(s[i], d, numeric);
        else if (piece.kind == TextPieceKind::Character)
            w += TwoByteWidth(s + i, d);
        i += piece.length;
    }
    // The last line has no break to close it, so its width is compared here.
    return std::max(m, w);
}

// An empty text has one line, a null one has none. Characters are stepped over whole: the second
// byte of a Shift-JIS character can be 0x5C, the backslash, and must not be taken for the start of
// a "\n".
int CountTextLines(const char* text)
{
    if (!text)
        return 0;
    int n = 1;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; s[i];) {
        if (const size_t brk = TextBreakLength(text + i)) {
            ++n;
            i += brk;
        } else {
            i += TextCharacterAt(text + i).length;
        }
    }
    return n;
}

// For "a<BR>b<BR>c" and 2 lines the second break begins at byte 6, so 6 is returned and the kept
// part is "a<BR>b". A count below 1 still yields the first line, because the first break is what
// ends the walk.
size_t FirstTextLinesLength(const char* text, int lines)
{
    if (!text)
        return 0;
    int n = 1;
    size_t i = 0;
    while (text[i]) {
        if (const size_t brk = TextBreakLength(text + i)) {
            if (++n > lines)
                return i;
            i += brk;
        } else {
            i += TextCharacterAt(text + i).length;
        }
    }
    return i;
}

UITextObject::UITextObject()
{
    kind = UI_KIND_TEXT;
}

UITextObject::~UITextObject()
{
    UITextObject::Release();
}

// Frees the text, which the object owns, and leaves the font and the mask object alone. The
// pointer is set to null so that the destructor can run Release again after an explicit call.
void UITextObject::Release()
{
    UIBaseObject::Release();
    std::free(text);
    text = nullptr;
    recordPair[0] = recordPair[1] = 0.0f;
}

void UITextObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, static_cast<uint16_t>(UILayoutFixedSize(UI_LAYOUT_TEXT)));
    recordPair[0] = rec.textKeepA;
    recordPair[1] = rec.textKeepB;
    colour[0] = rec.textRed;
    colour[1] = rec.textGreen;
    colour[2] = rec.textBlue;
    hAlign = rec.alignH;
    vAlign = rec.alignV;
    size = rec.fontSize;
    textId = static_cast<uint32_t>(rec.textId);
    recordWord = static_cast<uint32_t>(rec.textKeepC);
    // These two ids become scrolling tickers with narrow glyphs. ResetText turns the ticker off
    // again but leaves the glyph setting.
    if (id == CalcNameHash("TXT_HELP") || id == CalcNameHash("WRMP_TXT_HELP")) {
        ticker = 1;
        narrowGlyphs = 1;
    }
    const TextDataMgr* mgr = GetTextDataMgr();
    // The text table wins; the record's own string is used when there is no manager or the id is
    // unknown. Either way the text is copied, so neither source has to outlive the object.
    const char* fromTable = mgr ? mgr->GetText(textId) : nullptr;
    std::free(text);
    text = CopyText(fromTable ? fromTable : rec.path.c_str());
    font = FindFontByName("FONT_BIG");
    if (size <= 16.0f)
        font = FindFontByName("FONT");
    kind = UI_KIND_TEXT;
}

void UITextObject::SetColor(uint32_t rgb)
{
    // The lowest byte is red: 0xFF8000 gives red 0, green 128 / 255 and blue 1. SetSubColor uses
    // the same order.
    for (int i = 0; i < 3; ++i)
        colour[i] = static_cast<float>((rgb >> (8 * i)) & 255u) / 255.0f;
}

void UITextObject::SetSubColor(uint32_t rgb)
{
    for (int i = 0; i < 3; ++i)
        subColour[i] = static_cast<float>((rgb >> (8 * i)) & 255u) / 255.0f;
}

uint32_t UITextObject::GetColor() const
{
    return UIPackColor(255, Byte(colour[0] * 255.0f), Byte(colour[1] * 255.0f), Byte(colour[2] * 255.0f));
}

void UITextObject::SetMaskRect(bool on, float x0, float y0, float x1, float y1)
{
    maskOn = on;
    maskRect[0] = x0;
    maskRect[1] = y0;
    maskRect[2] = x1;
    maskRect[3] = y1;
}

// Looks under the parent first, or under this object if it has none, and then asks the owner, so a
// nearby object wins over one elsewhere with the same key. The null UI object counts as not found.
// The pointer is not owned: the mask object has to live as long as the mask is on.
void UITextObject::SetMaskObject(bool on, uint32_t key)
{
    maskOn = on;
    if (key == 0) {
        maskOn = 0;
        return;
    }
    UIBaseObject* start = ParentObject() ? ParentObject() : this;
    UIBaseObject* found = start->FindById(key, false);
    if ((!found || found == GetNullUIObject()) && owner)
        found = owner->FindObject(key);
    if (found && found != GetNullUIObject())
        maskObject = found;
    else
        maskOn = 0;
}

// Replaces the text under the lock. The ticker comparison has to come before the free, since it
// needs the old text. The argument must not be the pointer GetText returned, because that buffer
// is freed before s is copied.
void UITextObject::SetText(const char* s)
{
    TextLockGuard guard;
    // Setting the same ticker text again leaves the scroll where it is; a null on either side
    // counts as a change.
    if (ticker && ((!text || !s) || std::strcmp(text, s) != 0)) {
        // The 64 extra units are a gap between the end of the text and its return. A text 1200
        // wide gets a period of 1264, one 300 wide the minimum of 1000.
        tickerWidth = MeasureTaggedTextWidth(s, narrowGlyphs, 24.0f) + 64.0f;
        if (tickerWidth < 1000.0f)
            tickerWidth = 1000.0f;
        if (owner) {
            owner->ResetFrameCounter();
            owner->SetCounterPeriod(tickerWidth);
        }
    }
    std::free(text);
    text = nullptr;
    if (s) {
        text = CopyText(s);
        if (autoFormat)
            GroupDigits();
    }
    // Without a limit the text counts as complete right away; with one, Draw has to reach the end
    // first.
    complete = maxChars < 0;
    if (link)
        link->OnLinkedChange(this, 0, UITruncate(MeasureLineWidth(nullptr)), hAlign);
}

void UITextObject::ResetText(const char* s)
{
    recordPair[0] = recordPair[1] = 0.0f;
    colour[0] = colour[1] = colour[2] = 1.0f;
    hAlign = 2;
    vAlign = 1;
    size = 16.0f;
    font = FindFontByName("FONT");
    kind = UI_KIND_TEXT;
    ticker = 0;
    // Comes last because SetText measures with the font and size set above, passes hAlign on to
    // the linked object and would restart the scroll if ticker were still set.
    SetText(s);
}

// Leaves anything but plain digits after the optional sign untouched, so a text that is already
// grouped does not change on a second call.
void UITextObject::GroupDigits()
{
    if (!text)
        return;
    const char* digits = text[0] == '-' ? text + 1 : text;
    const size_t n = std::strlen(digits);
    if (n == 0)
        return;
    for (size_t i = 0; i < n; ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return;
    if (n <= 3)
        return;
    // The first group takes the remainder so that the rest divides into threes: "-1234567" has 7
    // digits, a head of 1 and becomes "-1,234,567". With 6 digits the remainder is 0 and the head
    // is a full 3, which avoids a leading comma.
    size_t head = n % 3 ? n % 3 : 3;
    std::string out;
    if (digits != text)
        out += '-';
    out.append(digits, head);
    for (size_t i = head; i < n; i += 3) {
        out += ',';
        out.append(digits + i, 3);
    }
    std::free(text);
    text = CopyText(out.c_str());
}

float UITextObject::MeasureLineWidth(const char* start) const
{
    if (!text)
        return 0.0f;
    const char* p = start ? start : text;
    // Matches DrawDigitStrip, which draws one cell for each byte and knows no tags or breaks.
    if (font && font->fontKind >= 2)
        return font->cellWidth * static_cast<float>(std::strlen(p));
    // Judged from the whole text, not from start, as in Draw. Otherwise the line "20" in
    // "abc<BR>20" would be measured at the whole advance but drawn at half of it.
    const bool numeric = IsNumericText(text);
    float w = 0.0f, m = 0.0f, d = size;
    const auto* s = reinterpret_cast<const uint8_t*>(p);
    for (size_t i = 0; s[i];) {
        TextPiece piece = TextPieceAt(p + i);
        if (piece.kind == TextPieceKind::Tag) {
            const TextTagInfo& t = piece.tag;
            bool lineEnd = false;
            bool handled = true;
            switch (t.tag) {
            case TextTag::Colour:
                break;
            case TextTag::Size:
                d = static_cast<float>(t.value);
                break;
            case TextTag::Space:
                if (t.applies)
                    w += static_cast<float>(t.value);
                break;
            case TextTag::Br:
            case TextTag::BrN:
                lineEnd = true;
                break;
            case TextTag::XB:
                lineEnd = !textSwitch;
                break;
            case TextTag::Icon:
                if (t.value >= 0 && t.value < KEY_ICON_COUNT)
                    w += KeyIconRects[t.value].w;
                break;
            default:
                handled = false;
            }
            if (handled) {
                i += piece.length;
                if (lineEnd) {
                    m = std::max(m, w);
                    // A measure from a given start covers one line and ends at its break; for the
                    // whole text the width starts over and the widest line is kept.
                    if (start)
                        return m;
                    w = 0.0f;
                }
                continue;
            }
            piece = TextCharacterAt(p + i);
        }
        if (piece.kind == TextPieceKind::LineFeed) {
            // A line feed byte ends the measure; "\n" ends it only for a line
            // measured from a given start, the whole text steps over it.
            if (!piece.escaped || start)
                break;
        } else if (piece.length == 1) {
            w += SingleByteAdvance(s[i], d, numeric);
        } else {
            w += TwoByteWidth(s + i, d);
        }
        i += piece.length;
    }
    return std::max(m, w);
}

}  // namespace ov::ui
