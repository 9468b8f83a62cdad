// The console's text engine and the text services built on it: text entries
// (an id with its text image) and text labels. The engine does not exist on
// this platform: it makes no context and no text image, so the entries and
// labels keep null images and draw nothing.
#pragma once

#include <cstdint>

namespace ov::platform {

// No engine context: null.
void* p_text_engine_create(int width, int height);
// 1.
int p_text_engine_destroy(void* context);
// 0.
int p_text_engine_put_text(void* context, const char* text, int zero, int line);
// The engine's further calls (set-up, drawing a line, per-line calls): nothing.
void p_text_engine_op(void* context, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0,
                      int g = 0);
void p_text_draw_nop();
void p_image_draw_nop(void* argument);
// No text image: null.
void* p_text_image_create(const char* text, int flag);
// Null is ignored.
void p_text_image_free(void* record);

// Text entries: {id, own data, source text, text image}; the table's entry count
// bounds the search.
struct TextEntry
{
    int32_t id;
    int32_t data;
    const char* source;
    void* image;
};
void* p_text_set(TextEntry* table, int count, int id, const char* text);
void p_text_clear(TextEntry* table, int count, int id);

struct TextLabel
{
    void* image;
    uint32_t flags;
    int32_t word1;
    int32_t word2;
    int32_t charSize;
    void Init();
    void SetText(int, int, const char* text, int first, int second);
    void Release();
    void Draw();
};

}  // namespace ov::platform
