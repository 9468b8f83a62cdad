// The inline tags of UI texts: "<Cnn>" colour, "<Gnn>", "<Snn>" advance,
// "<SPn>" pen move, "<BR>" and "<BRnn>" line breaks, "<XB>" switchable
// break, "<MON>"/"<MOFF>" mark, "<ICNn>" key icon. nn is exactly two digits;
// a '<' that does not start a complete tag is an ordinary character.
#pragma once

#include <cstddef>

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

// Key-icon rectangles (u, v, w, h) on the key-icon sheet, by icon number.
constexpr int KEY_ICON_COUNT = 12;
struct KeyIconRect
{
    float u, v, w, h;
};
extern const KeyIconRect KeyIconRects[KEY_ICON_COUNT];
