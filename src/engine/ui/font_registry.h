// Font registry: the bitmap fonts by name key (one texture of equal glyph
// cells each) and the per-slot textures and metrics the number drawers use,
// plus the key-icon sheet texts can embed.
#pragma once

#include <cstdint>

namespace ov::gfx { class CDrawSurface; }

namespace ov::ui {

struct UIFont
{
    uint8_t fontKind = 0;  // 0 "FONT", 1 "FONT_BIG": bitmap fonts; 2..5 digit strips
    uint8_t firstCode = 0; // character of the first cell of a digit strip
    uint8_t param2 = 0, param3 = 0;
    float param4 = 0.0f;
    float penOffsetY = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    float spacing = 0.0f;
    uint32_t key = 0;
    ov::gfx::CDrawSurface* texture = nullptr; // owned, released through the draw device
    UIFont* prev = nullptr;
    UIFont* next = nullptr; // older entries

    void SetCellSize(float w, float h)
    {
        cellWidth = w;
        cellHeight = h;
    }
    void SetSpacing(float v) { spacing = v; }
    void SetFirstCode(uint8_t c) { firstCode = c; }
    void SetOffsetY(float v) { penOffsetY = v; }
    ov::gfx::CDrawSurface* GetTexture() const { return texture; }
};

// Loads "/UI/FONT/<name>.QVA" and links a new font at the registry head; the
// font is registered even when its sheet is missing (null texture).
UIFont* CreateFont(const char* name, uint8_t kind, uint8_t param3, float param4, uint8_t firstCode,
                   uint8_t param2, float offsetY);
UIFont* FindFont(uint32_t key);
UIFont* FindFontByName(const char* name);
void DeleteFont(UIFont* font);

constexpr int UI_FONT_SLOTS = 6;

// The per-slot font data and the key-icon sheet (a slot whose sheet failed to
// load keeps a null texture and zero sizes).
struct UIFontSlots
{
    ov::gfx::CDrawSurface* fontTextures[UI_FONT_SLOTS] = {};
    float fontTexWidth[UI_FONT_SLOTS] = {};
    float fontTexHeight[UI_FONT_SLOTS] = {};
    float fontAdvance[UI_FONT_SLOTS] = {};
    float fontLineHeight[UI_FONT_SLOTS] = {};
    ov::gfx::CDrawSurface* keyIconTexture = nullptr;
};

UIFontSlots& GetUIFontSlots();

// Registers the six fonts and loads the key-icon sheet; the start-up calls
// it right after creating the draw-layer manager, and ReleaseUIFonts at
// exit before the draw device goes away.
void RegisterUIFonts();
void ReleaseUIFonts();

}  // namespace ov::ui
