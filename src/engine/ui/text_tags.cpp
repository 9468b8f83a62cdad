// Tag parser and piece reader shared by the text measures and the text drawing.
#include "engine/ui/text_tags.h"

#include "engine/core/sjis.h"

#include <cstdint>
#include <cstring>

using namespace ov::core;

namespace ov::ui {

// Splits a tagged text into pieces, one step at a time, so that its readers agree on where each
// tag, line feed or character ends. TextPieceAt tries ParseTextTag at a '<', then the two
// spellings of a line feed, and otherwise answers with TextCharacterAt; TextBreakLength builds on
// its answer to find explicit breaks. No state is kept between calls: the caller advances by the
// returned length and stops at the NUL itself.
const KeyIconRect KeyIconRects[KEY_ICON_COUNT] = {
    {0, 0, 40, 40},   {40, 0, 40, 40},   {80, 0, 40, 40},   {120, 0, 40, 40},
    {160, 0, 40, 40}, {200, 0, 40, 40},  {0, 40, 40, 40},   {0, 80, 60, 40},
    {60, 80, 60, 40}, {120, 80, 60, 40}, {180, 80, 60, 40}, {0, 120, 60, 40},
};

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "<X" nn ">" with a prefix of n bytes: nn or -1.
int TwoDigits(const char* p, size_t n)
{
    // The tests stop at the first mismatch, so a text that ends inside the tag is not read past
    // its NUL. "<C07>" gives 7, while "<C7>" fails at the '>' and gives -1.
    if (IsDigit(p[n]) && IsDigit(p[n + 1]) && p[n + 2] == '>')
        return (p[n] - '0') * 10 + (p[n + 1] - '0');
    return -1;
}

// Decimal digits from p, held in range; *count gets their number.
int Digits(const char* p, size_t* count)
{
    size_t n = 0;
    long v = 0;
    while (IsDigit(p[n])) {
        // Digits past this cap are still counted but no longer change the value, so the whole run
        // is skipped while v stays at or below 999999999 and fits an int.
        if (v < 100000000)
            v = v * 10 + (p[n] - '0');
        ++n;
    }
    *count = n;
    return static_cast<int>(v);
}

} // namespace

TextTagInfo ParseTextTag(const char* p)
{
    TextTagInfo t;
    if (p[0] != '<')
        return t;
    int nn = -1;
    if (p[1] == 'C' && (nn = TwoDigits(p, 2)) >= 0)
        return {TextTag::Colour, nn, 5, true};
    if (p[1] == 'G' && (nn = TwoDigits(p, 2)) >= 0)
        return {TextTag::G, nn, 5, true};
    if (p[1] == 'S' && (nn = TwoDigits(p, 2)) >= 0)
        return {TextTag::Size, nn, 5, true};
    if (std::strncmp(p, "<SP", 3) == 0) {
        size_t n = 0;
        const int v = Digits(p + 3, &n);
        // The byte after the digits is taken whatever it is (never the NUL).
        const bool closed = p[3 + n] == '>';
        // "<SP12>" gives 12 and 6 bytes; "<SP12x" takes 6 bytes as well, but with applies false.
        // At the NUL no extra byte is taken, or the caller would step over the end of the text.
        return {TextTag::Space, v, 3 + n + (p[3 + n] ? 1 : 0), closed};
    }
    if (std::strncmp(p, "<BR>", 4) == 0)
        return {TextTag::Br, 0, 4, true};
    if (std::strncmp(p, "<BR", 3) == 0 && (nn = TwoDigits(p, 3)) >= 0)
        return {TextTag::BrN, nn, 6, true};
    if (std::strncmp(p, "<XB>", 4) == 0)
        return {TextTag::XB, 0, 4, true};
    if (std::strncmp(p, "<MON>", 5) == 0)
        return {TextTag::MarkOn, 0, 5, true};
    if (std::strncmp(p, "<MOFF>", 6) == 0)
        return {TextTag::MarkOff, 0, 6, true};
    if (std::strncmp(p, "<ICN", 4) == 0) {
        size_t n = 0;
        const int v = Digits(p + 4, &n);
        // The number is passed on as read, so it has to be held against KEY_ICON_COUNT before it
        // indexes KeyIconRects.
        if (n > 0 && p[4 + n] == '>')
            return {TextTag::Icon, v, 5 + n, true};
    }
    return t;
}

TextPiece TextCharacterAt(const char* p)
{
    const auto* s = reinterpret_cast<const uint8_t*>(p);
    TextPiece piece;
    // Without the test of s[1], a lead byte just before the NUL would give length 2 and carry the
    // caller past the end.
    piece.length = ov::core::IsSjisSingleByte(s[0]) || !s[1] ? 1 : 2;
    return piece;
}

TextPiece TextPieceAt(const char* p)
{
    TextPiece piece;
    if (p[0] == '<') {
        piece.tag = ParseTextTag(p);
        // An incomplete tag falls through, so its '<' comes back as one character and the bytes
        // after it are read as ordinary text.
        if (piece.tag.tag != TextTag::None) {
            piece.kind = TextPieceKind::Tag;
            piece.length = piece.tag.length;
            return piece;
        }
    }
    if (p[0] == 0x0A || (p[0] == '\\' && p[1] == 'n')) {
        piece.kind = TextPieceKind::LineFeed;
        piece.escaped = p[0] != 0x0A;
        piece.length = piece.escaped ? 2 : 1;
        return piece;
    }
    return TextCharacterAt(p);
}

size_t TextBreakLength(const char* p)
{
    const TextPiece piece = TextPieceAt(p);
    if (piece.kind == TextPieceKind::LineFeed ||
        (piece.kind == TextPieceKind::Tag && (piece.tag.tag == TextTag::Br || piece.tag.tag == TextTag::BrN)))
        return piece.length;
    return 0;
}

}  // namespace ov::ui
