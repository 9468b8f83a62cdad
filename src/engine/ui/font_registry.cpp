// Font registry: a doubly linked list of fonts, newest at the head.
#include "engine/ui/font_registry.h"

#include <cstdio>

#include "engine/core/name_hash.h"
#include "engine/ui/ui_draw_device.h"

using namespace ov::core;

namespace ov::ui {

namespace {

// Keeps bitmap fonts in a list searched by name hash and copies the textures and metrics of the
// built-in ones into a slot table. Creating a font loads its sheet through the draw device and
// links it at the head, so lookups meet the newest first. The fonts own their textures and the
// slots only borrow them, so the table must be cleared once the fonts are released.
UIFont* g_fontHead = nullptr;
UIFontSlots g_slots;

struct FontRow
{
    const char* name;
    uint8_t kind;
    int slot;
    uint8_t firstCode;
    float cellW, cellH, offsetY, spacing, advance, lineHeight;
};

// The slot need not match the row order: FONT_RES_NUM is the third row but fills slot 4. Slots
// must stay distinct and below UI_FONT_SLOTS, and a missing row would pass a null name to
// CreateFont.
const FontRow FONT_ROWS[UI_FONT_SLOTS] = {
    {"FONT", 0, 0, 0, 20, 24, -2.0f, 0, 21, 25},
    {"FONT_BIG", 1, 1, 0, 28, 32, 0, 0, 29, 33},
    {"FONT_RES_NUM", 2, 4, 48, 38, 44, 0, 15.0f, 39, 44},
    {"FONT_SLG_NUM", 3, 2, 47, 9, 16, -4.5f, 0, 10, 16},
    {"FONT_SLG_RF_NUM", 4, 3, 48, 40, 64, 0, -5.0f, 41, 64},
    {"FONT_SLG_INF_NUM", 5, 5, 48, 9, 9, 0, 2.0f, 10, 10},
};

} // namespace

UIFont* CreateFont(const char* name, uint8_t kind, uint8_t param3, float param4, uint8_t firstCode,
                   uint8_t param2, float offsetY)
{
    auto* f = new UIFont;
    char path[160];
    std::snprintf(path, sizeof path, "/UI/FONT/%s.QVA", name);
    if (UIDrawDevice* dev = GetUIDrawDevice())
        dev->LoadTexture(path, &f->texture, 1, 0, 0);
    f->key = CalcNameHash(name);
    f->fontKind = kind;
    f->param3 = param3;
    f->param4 = param4;
    f->firstCode = firstCode;
    f->param2 = param2;
    f->penOffsetY = offsetY;
    f->next = g_fontHead;
    if (g_fontHead)
        g_fontHead->prev = f;
    g_fontHead = f;
    return f;
}

UIFont* FindFont(uint32_t key)
{
    // Only hashes are compared; when a name was created twice, the later font is found.
    for (UIFont* f = g_fontHead; f; f = f->next)
        if (f->key == key)
            return f;
    return nullptr;
}

UIFont* FindFontByName(const char* name)
{
    return FindFont(CalcNameHash(name));
}

void DeleteFont(UIFont* font)
{
    if (!font)
        return;
    // A font with no prev moves the head only if it is the head, so deleting an unlinked font
    // leaves the list intact.
    if (font->prev)
        font->prev->next = font->next;
    else if (g_fontHead == font)
        g_fontHead = font->next;
    if (font->next)
        font->next->prev = font->prev;
    if (font->texture)
        if (UIDrawDevice* dev = GetUIDrawDevice())
            dev->ReleaseTexture(font->texture);
    delete font;
}

UIFontSlots& GetUIFontSlots()
{
    return g_slots;
}

void RegisterUIFonts()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (dev && !g_slots.keyIconTexture)
        dev->LoadTexture("/UI/ICN/ICN_KEY_SET.QVA", &g_slots.keyIconTexture, 1, 0, 0);
    for (const FontRow& r : FONT_ROWS) {
        UIFont* f = CreateFont(r.name, r.kind, 0, 0.0f, 0, 0, 0.0f);
        if (!f->texture || !dev)
            continue;
        f->SetFirstCode(r.firstCode);
        f->SetSpacing(r.spacing);
        f->SetCellSize(r.cellW, r.cellH);
        f->SetOffsetY(r.offsetY);
        g_slots.fontTextures[r.slot] = f->texture;
        g_slots.fontTexWidth[r.slot] = dev->GetTextureWidth(f->texture);
        g_slots.fontTexHeight[r.slot] = dev->GetTextureHeight(f->texture);
        g_slots.fontAdvance[r.slot] = r.advance;
        g_slots.fontLineHeight[r.slot] = r.lineHeight;
    }
}

void ReleaseUIFonts()
{
    // Removes one font for each name, so each RegisterUIFonts call needs its own release.
    for (const FontRow& r : FONT_ROWS)
        if (UIFont* f = FindFontByName(r.name))
            DeleteFont(f);
    if (g_slots.keyIconTexture)
        if (UIDrawDevice* dev = GetUIDrawDevice())
            dev->ReleaseTexture(g_slots.keyIconTexture);
    // Clearing comes last because the table holds the key-icon pointer released above; the null
    // lets a later RegisterUIFonts load the sheet again.
    g_slots = UIFontSlots{};
}

}  // namespace ov::ui
