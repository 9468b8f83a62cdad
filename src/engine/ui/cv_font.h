// The engine's plain text queue: fonts (CVFont) collect texts with a position
// and a colour during a frame and draw them at its end through a device font.
// No device font exists on this platform, so drawing only empties the queue;
// a text callback (tools and tests) receives every text instead of the queue.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_string.h"

namespace ov::ui {

class CVFontText : public ov::core::CVListBase
{
public:
    CVFontText() : ov::core::CVListBase(-1) {}
    ov::core::CVString text;
    ov::core::CVColor colour;
    ov::core::CVVector3 pos;
    int32_t flag = 0;
};

class CVFont : public ov::core::CVListBase
{
public:
    CVFont() : ov::core::CVListBase(-1) {}
    ~CVFont() override { texts.RemoveAll(-1); }
    void Release() override { texts.RemoveAll(-1); }
    void Notify() override {}

    // The scale pair is the window size over the 1920 x 1080 virtual screen,
    // the ratio the 2D layer draws with.
    int Create(const char* face, int width, int height, int weight, int italic);
    void AddText(const char* text, float x, float y, const ov::core::CVColor& colour, int flag);
    // Draws through the device font when there is one; always empties the queue.
    void DrawTexts();

    void* deviceFont = nullptr;
    int32_t fontW = 0, fontH = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    ov::core::CVList texts;
};

class CVFontMgr
{
public:
    using TextCallback = void (*)(const char* text, float x, float y, float r, float g, float b, float a,
                                  int flag);

    static CVFontMgr& GetInstance();
    CVFontMgr() = default;
    virtual ~CVFontMgr() { m_fonts.RemoveAll(-1); }
    CVFontMgr(const CVFontMgr&) = delete;
    CVFontMgr& operator=(const CVFontMgr&) = delete;

    CVFont* CreateFont(const char* face, int width, int height, int weight, int italic);
    CVFont* CreateDefaultFont();
    CVFont* GetFont(int i) const { return static_cast<CVFont*>(m_fonts.GetAt(i)); }
    int GetCount() const { return m_fonts.GetCount(); }
    void AddText(int i, const char* text, float x, float y, const ov::core::CVColor& colour, int flag);
    void DrawAll();
    void ClearAll();
    void OnLostDevice() {}
    void OnResetDevice() {}
    void ReleaseGroup(int group) { m_fonts.RemoveAll(group); }
    static void SetTextCallback(TextCallback fn);
    static TextCallback GetTextCallback();

private:
    ov::core::CVList m_fonts;
};

}  // namespace ov::ui
