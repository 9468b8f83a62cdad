// The name-entry window's picture (see text_entry_view.h).
#include "host/window/text_entry_view.h"

#include "host/base/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

namespace ov::host {

namespace {

// Draws the name-entry window into an RGBA buffer and tells which button lies under a point.
// HostDrawTextEntry paints a fresh Canvas for each call: panel, prompt, edit box, typed text,
// caret, then the two buttons. HostTextEntryButtonAt tests the same button boxes the drawing uses,
// so moving a box moves its click area too. The FreeType face is the one state kept between calls;
// it is opened on first use, guarded by its own mutex, and without it the text calls draw nothing.
struct Box
{
    int x, y, w, h;
    // The right and bottom edges are outside: kOkBox at x 82, width 142, holds x from 82 to 223
    // and not 224.
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The places of the dialog's controls, as the game's layout of this window has them.
constexpr Box kOkBox{82, 356, 142, 41};
constexpr Box kCancelBox{552, 356, 142, 41};
constexpr Box kEditBox{194, 193, 384, 41};
constexpr int kTextPixels = 24;

struct Rgb
{
    uint8_t r, g, b;
};
constexpr Rgb kPanel{32, 40, 52}, kFrame{150, 160, 176}, kEdit{246, 246, 240}, kEditText{16, 16, 24};
constexpr Rgb kButton{64, 84, 112}, kButtonPressed{36, 50, 70}, kLabel{236, 238, 242};

struct FontFace
{
    std::once_flag once;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // DrawText holds it for its whole loop, because the glyph slot it reads is overwritten by the
    // next FT_Load_Char.
    std::mutex use; // FreeType faces are not for two threads at once
};

// Opens the font once, even when several threads ask together. A failed search is not repeated:
// face stays null and the callers test for that.
FontFace& Font()
{
    static FontFace font;
    std::call_once(font.once, [] {
        // Tried in order, and the first file that opens wins, so fonts with Japanese glyphs stand
        // before the Latin fallback.
        static const char* const kFiles[] = {
            "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
            "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        };
        if (FT_Init_FreeType(&font.library) != 0) {
            font.library = nullptr;
            return;
        }
        for (const char* file : kFiles)
            if (FT_New_Face(font.library, file, 0, &font.face) == 0)
                break;
            else
                font.face = nullptr;
        if (!font.face)
            OV_LOG_WARN("dialog", "no font for the name entry found; its texts are not drawn");
        else
            FT_Set_Pixel_Sizes(font.face, 0, kTextPixels);
    });
    return font;
}

class Canvas
{
public:
    Canvas() : pixels_(size_t(HOST_TEXT_ENTRY_WIDTH) * HOST_TEXT_ENTRY_HEIGHT * 4, 255) {}

    void Fill(const Box& b, Rgb c)
    {
        for (int y = std::max(0, b.y); y < std::min(HOST_TEXT_ENTRY_HEIGHT, b.y + b.h); ++y)
            for (int x = std::max(0, b.x); x < std::min(HOST_TEXT_ENTRY_WIDTH, b.x + b.w); ++x)
                Put(x, y, c, 255);
    }
    // The four bands lie inside the box, so a frame does not enlarge it.
    void Frame(const Box& b, Rgb c, int thickness)
    {
        Fill({b.x, b.y, b.w, thickness}, c);
        Fill({b.x, b.y + b.h - thickness, b.w, thickness}, c);
        Fill({b.x, b.y, thickness, b.h}, c);
        Fill({b.x + b.w - thickness, b.y, thickness, b.h}, c);
    }
    // Blends one coverage value of a glyph.
    void Put(int x, int y, Rgb c, int alpha)
    {
        // Glyphs may reach past the picture, for example a prompt wider than the window, so the
        // bounds are tested here for each pixel.
        if (x < 0 || y < 0 || x >= HOST_TEXT_ENTRY_WIDTH || y >= HOST_TEXT_ENTRY_HEIGHT)
            return;
        uint8_t* p = &pixels_[(size_t(y) * HOST_TEXT_ENTRY_WIDTH + size_t(x)) * 4];
        // Alpha 255 replaces the old value and 0 keeps it. Black at alpha 128 over 246 gives 246 *
        // 127 / 255 = 122.
        p[0] = uint8_t((c.r * alpha + p[0] * (255 - alpha)) / 255);
        p[1] = uint8_t((c.g * alpha + p[1] * (255 - alpha)) / 255);
        p[2] = uint8_t((c.b * alpha + p[2] * (255 - alpha)) / 255);
        p[3] = 255;
    }
    std::vector<uint8_t>& Pixels() { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

// The code points of a UTF-8 text (bytes that do not decode are skipped).
std::vector<char32_t> CodePoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text fails here, and the scan goes on one byte
        // later.
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E3
        // 81 82 gives 3, then 0xC1, then 0x3042.
        char32_t cp = extra == 0 ? c : char32_t(c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Draws a text with its baseline at y, starting at x; answers the pen's end.
// Without a canvas it only measures.
int DrawText(Canvas* canvas, const std::string& text, int x, int y, Rgb colour, int right)
{
    FontFace& font = Font();
    if (!font.face)
        return x;
    std::lock_guard<std::mutex> hold(font.use);
    int pen = x;
    for (char32_t cp : CodePoints(text)) {
        if (FT_Load_Char(font.face, FT_ULong(cp), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = font.face->glyph;
        // FreeType gives the advance in 1/64 pixel.
        const int advance = int(g->advance.x >> 6);
        // Stops before the first glyph that would pass the right limit, so a text is cut at a
        // whole character.
        if (pen + advance > right)
            break;
        if (canvas) {
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned row = 0; row < bm.rows; ++row)
                for (unsigned col = 0; col < bm.width; ++col) {
                    // Rows are pitch bytes apart, which can be more than the bitmap's width.
                    const int a = bm.buffer[int(row) * bm.pitch + int(col)];
                    if (a)
                        canvas->Put(pen + g->bitmap_left + int(col), y - g->bitmap_top + int(row), colour, a);
                }
        }
        pen += advance;
    }
    return pen;
}

// Starts at 0 with a limit far beyond the window, so the pen's end is the uncut width. It is 0
// without a font.
int TextWidth(const std::string& text)
{
    return DrawText(nullptr, text, 0, 0, {}, 1 << 20);
}

void DrawButton(Canvas& c, const Box& b, const char* label, bool pressed)
{
    c.Fill(b, pressed ? kButtonPressed : kButton);
    c.Frame(b, kFrame, 2);
    // A pressed button's label moves 2 pixels right and down.
    const int shift = pressed ? 2 : 0;
    DrawText(&c, label, b.x + (b.w - TextWidth(label)) / 2 + shift, b.y + 29 + shift, kLabel, b.x + b.w);
}

} // namespace

bool HostTextEntryHasFont()
{
    return Font().face != nullptr;
}

HostTextEntryButton HostTextEntryButtonAt(int x, int y)
{
    if (kOkBox.Holds(x, y))
        return HostTextEntryButton::Ok;
    if (kCancelBox.Holds(x, y))
        return HostTextEntryButton::Cancel;
    return HostTextEntryButton::None;
}

std::vector<uint8_t> HostDrawTextEntry(const HostTextEntryView& view)
{
    Canvas c;
    c.Fill({0, 0, HOST_TEXT_ENTRY_WIDTH, HOST_TEXT_ENTRY_HEIGHT}, kPanel);
    c.Frame({0, 0, HOST_TEXT_ENTRY_WIDTH, HOST_TEXT_ENTRY_HEIGHT}, kFrame, 3);
    // The prompt, centred above the edit box.
    const int promptWidth = TextWidth(view.prompt);
    DrawText(&c, view.prompt, (HOST_TEXT_ENTRY_WIDTH - promptWidth) / 2, kEditBox.y - 40, kLabel,
             HOST_TEXT_ENTRY_WIDTH - 20);
    c.Fill(kEditBox, kEdit);
    c.Frame(kEditBox, kFrame, 2);
    // Text starts at 204 and must end by 566, which leaves 362 pixels: 15 glyphs with an advance
    // of 24 fit.
    const int right = kEditBox.x + kEditBox.w - 12;
    const int end = DrawText(&c, view.text, kEditBox.x + 10, kEditBox.y + 29, kEditText, right);
    if (view.caretShown)
        c.Fill({std::min(end + 1, right), kEditBox.y + 7, 2, kEditBox.h - 14}, kEditText);
    DrawButton(c, kOkBox, "OK", view.pressed == HostTextEntryButton::Ok);
    DrawButton(c, kCancelBox, "キャンセル", view.pressed == HostTextEntryButton::Cancel);
    // Pixels() answers a reference, so without the move the whole buffer would be copied.
    return std::move(c.Pixels());
}

}  // namespace ov::host
