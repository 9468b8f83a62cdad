// The engine text queue.
#include "engine/ui/cv_font.h"

#include "engine/gfx/screen_size.h"

#include <cstdio>
#include <cstdlib>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {
// Routes each text either to a callback or to a queue in its font. The manager owns the fonts and
// picks one by index, while this single pointer is shared by them all: when it is set,
// CVFont::AddText calls it at once and queues nothing. Otherwise texts pile up in the font's list
// until DrawAll or ClearAll empties it, so one of these must run regularly.
CVFontMgr::TextCallback g_textCallback = nullptr;
}

int CVFont::Create(const char*, int width, int height, int, int)
{
    if (deviceFont)
        Release();
    int w = 1920, h = 1080;
    GetWindowSize(&w, &h);
    scaleX = static_cast<float>(w) / 1920.0f;
    scaleY = static_cast<float>(h) / 1080.0f;
    // The fraction is cut off: in a 1280 x 720 window, 8 x 16 becomes 5 x 10.
    fontW = static_cast<int32_t>(static_cast<float>(width) * scaleX);
    fontH = static_cast<int32_t>(static_cast<float>(height) * scaleY);
    return 1;
}

void CVFont::AddText(const char* text, float x, float y, const CVColor& colour, int flag)
{
    if (g_textCallback) {
        g_textCallback(text ? text : "", x, y, colour.r, colour.g, colour.b, colour.a, flag);
        return;
    }
    auto* t = new CVFontText;
    // Null text is queued as an empty string, just as the callback receives it.
    t->text = text ? text : "";
    t->pos.Set(x, y, 0.0f);
    t->colour = colour;
    t->flag = flag;
    texts.AddTail(t);
}

void CVFont::DrawTexts()
{
    // No device font exists on this platform: the texts are only dropped.
    texts.RemoveAll(-1);
}

CVFontMgr& CVFontMgr::GetInstance()
{
    static CVFontMgr instance;
    return instance;
}

CVFont* CVFontMgr::CreateFont(const char* face, int width, int height, int weight, int italic)
{
    auto* font = new CVFont;
    font->Create(face, width, height, weight, italic);
    m_fonts.AddTail(font);
    return font;
}

CVFont* CVFontMgr::CreateDefaultFont()
{
    // Emptied first, so the default font becomes the only one in the list.
    m_fonts.RemoveAll(-1);
    return CreateFont("System", 8, 16, 400, 0);
}

void CVFontMgr::AddText(int i, const char* text, float x, float y, const CVColor& colour, int flag)
{
    if (CVFont* f = GetFont(i))
        f->AddText(text, x, y, colour, flag);
}

void CVFontMgr::DrawAll()
{
    for (CVListBase* e = m_fonts.GetFirst(); e; e = e->GetNext())
        static_cast<CVFont*>(e)->DrawTexts();
}

void CVFontMgr::ClearAll()
{
    for (CVListBase* e = m_fonts.GetFirst(); e; e = e->GetNext())
        static_cast<CVFont*>(e)->texts.RemoveAll(-1);
}

void CVFontMgr::SetTextCallback(TextCallback fn)
{
    // Null switches back to queueing; texts already queued are not passed on.
    g_textCallback = fn;
}

CVFontMgr::TextCallback CVFontMgr::GetTextCallback()
{
    return g_textCallback;
}

}  // namespace ov::ui
