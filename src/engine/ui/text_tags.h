// The inline tags of UI texts: "<Cnn>" colour, "<Gnn>", "<Snn>" advance,
// "<SPn>" pen move, "<BR>" and "<BRnn>" line breaks, "<XB>" switchable
// break, "<MON>"/"<MOFF>" mark, "<ICNn>" key icon. nn is exactly two digits;
// a '<' that does not start a complete tag is an ordinary character.
#pragma once

#include <cstddef>

namespace ov::ui {

enum class TextTag
{
    None,
    Colour,
    G,
    Size,
    Space,
    Br,
    BrN,
    XB,
    MarkOn,
    MarkOff,
    Icon,
};

struct TextTagInfo
{
    TextTag tag = TextTag::None;
    int value = 0;       // nn, the <SP> number or the icon number
    size_t length = 0;   // bytes the tag takes
    bool applies = true; // <SP> whose digits did not end with '>' moves nothing
};

// The tag at p (p[0] must be '<'); tag None when there is none.
TextTagInfo ParseTextTag(const char* p);

// One piece of a tagged text, the unit every reader of such texts steps by:
// a recognised tag, a line feed (the byte 0x0A, or the two characters "\n"
// that texts carry, `escaped`), or one character (two bytes for a Shift-JIS
// pair; a lead byte at the end of the text counts alone).
enum class TextPieceKind
{
    Tag,
    LineFeed,
    Character,
};

struct TextPiece
{
    TextPieceKind kind = TextPieceKind::Character;
    TextTagInfo tag;     // for a tag
    size_t length = 1;   // bytes the piece takes
    bool escaped = false; // a line feed written as "\n"
};

// The piece at p (p points at a non-zero byte).
TextPiece TextPieceAt(const char* p);
// The piece at p read as a character: what a reader takes a tag it does not
// act on for (its '<' is then an ordinary character).
TextPiece TextCharacterAt(const char* p);
// Bytes of an explicit line break at p: the byte 0x0A, "\n", "<BR>" or
// "<BRnn>"; 0 when there is none.
size_t TextBreakLength(const char* p);

// Key-icon rectangles (u, v, w, h) on the key-icon sheet, by icon number.
constexpr int KEY_ICON_COUNT = 12;
struct KeyIconRect
{
    float u, v, w, h;
};
extern const KeyIconRect KeyIconRects[KEY_ICON_COUNT];

}  // namespace ov::ui
