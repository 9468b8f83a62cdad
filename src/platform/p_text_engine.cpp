/*
 * Keeps the image pointers of text entries and labels in order although no image is ever made.
 * Setting a text frees the old image, runs the text through p_text_convert and stores what
 * p_text_image_create answers, which is null here. Freed pointers are nulled or replaced at once,
 * so setting and clearing can be repeated.
 */
#include "platform/p_text_engine.h"

#include "platform/p_text_calls.h"
#include "platform/shell_services.h"

namespace ov::platform {

namespace {

TextEntry* FindEntry(TextEntry* table, int count, int id)
{
    // A null table ends the loop at once, and with duplicate ids the first entry wins.
    for (int i = 0; table && i < count; ++i)
        if (table[i].id == id)
            return &table[i];
    return nullptr;
}

} // namespace

void* p_text_engine_create(int, int)
{
    return nullptr;
}
int p_text_engine_destroy(void*)
{
    return 1;
}
int p_text_engine_put_text(void*, const char*, int, int)
{
    return 0;
}
void p_text_engine_op(void*, int, int, int, int, int, int, int) {}
void p_text_draw_nop() {}
void p_image_draw_nop(void*) {}
void* p_text_image_create(const char*, int)
{
    return nullptr;
}
void p_text_image_free(void* record)
{
    // Only the text engine makes these records, and it makes none on this platform.
    ShellFree(record);
}

void* p_text_set(TextEntry* table, int count, int id, const char* text)
{
    TextEntry* e = FindEntry(table, count, id);
    if (!e)
        return nullptr;
    if (e->image) {
        p_text_image_free(e->image);
        e->image = nullptr;
    }
    // Zeroed because p_text_convert leaves it untouched; the image call thus receives a
    // terminated, empty string.
    char buffer[2048] = {};
    p_text_convert(buffer, sizeof buffer, text);
    e->image = p_text_image_create(buffer, 0);
    return e->image;
}

void p_text_clear(TextEntry* table, int count, int id)
{
    if (TextEntry* e = FindEntry(table, count, id)) {
        p_text_image_free(e->image);
        e->image = nullptr;
    }
}

void TextLabel::Init()
{
    // Init must run before the first SetText or Release, since both free whatever image holds.
    image = nullptr;
    flags = 0;
    word1 = -1;
    word2 = 0;
    charSize = 18;
}

void TextLabel::SetText(int, int, const char* text, int first, int second)
{
    p_text_image_free(image);
    image = nullptr;
    if (!text)
        return;
    flags = 0;
    // A negative argument sets no bit, 0 sets the lower bit of its pair and a positive value the
    // higher: first 1 and second 0 give 2 | 4 = 6.
    if (first >= 0)
        flags |= first == 0 ? 1u : 2u;
    if (second >= 0)
        flags |= second == 0 ? 4u : 8u;
    char buffer[512] = {};
    p_text_convert(buffer, sizeof buffer, text);
    image = p_text_image_create(buffer, 0);
}

void TextLabel::Release()
{
    p_text_image_free(image);
    image = nullptr;
}

void TextLabel::Draw()
{
    // The text engine's draw calls do nothing here; without an image nothing is drawn.
}

}  // namespace ov::platform
