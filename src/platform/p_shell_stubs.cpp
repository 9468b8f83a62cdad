// The small calls of the platform layer.
#include "platform/p_shell_stubs.h"

#include "platform/shell_services.h"

#include <cmath>
#include <cstring>

namespace {
int g_counter = 0;
ObjectRecord g_objects[64];
void* g_fileSlots[FILE_SLOT_COUNT];

TextEntry* FindEntry(TextEntry* table, int count, int id)
{
    // The null test sits in the loop condition, so a null table or a count of 0 falls through to
    // nullptr. With duplicate ids the first entry wins.
    for (int i = 0; table && i < count; ++i)
        if (table[i].id == id)
            return &table[i];
    return nullptr;
}
} // namespace

void p_set_ortho_projection()
{
    p_gl_clear(0x4500);
    p_gl_matrix_mode(0x1701);
    p_gl_load_identity();
    // Passing 1080 as bottom and 0 as top puts the origin in the upper left corner with y growing
    // downwards, in a 1920 by 1080 space.
    p_gl_ortho(0.f, 1920.f, 1080.f, 0.f, -10000.f, 10000.f);
    // Leaves the modelview matrix selected, so that later transforms do not change the projection
    // just set.
    p_gl_matrix_mode(0x1700);
    p_gl_load_identity();
}

// The entry keeps ownership of the returned image: the next p_text_set or p_text_clear for the
// same id frees it, so callers must not hold on to it.
void* p_text_set(TextEntry* table, int count, int id, const char* text)
{
    TextEntry* e = FindEntry(table, count, id);
    if (!e)
        return nullptr;
    if (e->image) {
        p_text_image_free(e->image);
        e->image = nullptr;
    }
    // The zero fill is needed because p_text_convert writes nothing here; without it the image
    // call would read uninitialised bytes.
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

int p_text_convert(char*, int, const char*)
{
    return 0;
}
int p_text_convert3(char*, const char*, int)
{
    return 0;
}

void TextLabel::Init()
{
    image = nullptr;
    flags = 0;
    word1 = -1;
    word2 = 0;
    charSize = 18;
}

// Init must have run before the first call, since the old image is freed at once. A negative first
// or second sets no bit, 0 sets the lower bit of its pair and a positive value the higher: first 0
// and second 5 give 1 | 8 = 9.
void TextLabel::SetText(int, int, const char* text, int first, int second)
{
    p_text_image_free(image);
    image = nullptr;
    if (!text)
        return;
    flags = 0;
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

int p_mutex_create(void*)
{
    return 0;
}
int p_mutex_delete(void*)
{
    return 0;
}
int p_mutex_lock(void*)
{
    return 0;
}
int p_mutex_unlock(void*)
{
    return 0;
}
const char* p_get_user_dir()
{
    return "";
}

// All callers share one counter, and a value outside the asked range restarts at low. After a
// reset, the range 1 to 3 yields 1, 2, 3, 1.
int NextCounterInRange(int low, int high)
{
    ++g_counter;
    if (g_counter < low || g_counter > high)
        g_counter = low;
    return g_counter;
}

void ResetCounterInRange()
{
    g_counter = 0;
}

ObjectRecord* GetObjectRecord(int n)
{
    // The mask wraps the index into the 64 records: 64 gives record 0 and -1 gives record 63.
    return &g_objects[n & 63];
}

void ResetObjectRecord(int n)
{
    ObjectRecord& r = g_objects[n & 63];
    std::memset(&r, 0, sizeof r);
    r.active = 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 1.0f;
    r.visible = 1;
}

void InitObjectRecord(int n)
{
    // The reset has to come first, because it sets visible to 1.
    ResetObjectRecord(n);
    g_objects[n & 63].visible = 0;
}

void** FileSlots()
{
    return g_fileSlots;
}

void FreeFileSlots()
{
    for (void*& slot : g_fileSlots) {
        ShellFree(slot);
        // Clearing the slot keeps a second call from freeing the same block twice.
        slot = nullptr;
    }
}

void ReleaseFileSlotItems() {}
void ResetFileSlots() {}

float p_sqrtf(float x)
{
    return std::sqrt(x);
}
float p_sqrtf2(float x)
{
    return p_sqrtf(x);
}
float p_atan2f(float y, float x)
{
    return std::atan2(y, x);
}

void p_text_engine_op(void*, int, int, int, int, int, int, int) {}
void p_text_image_free(void* record)
{
    // Only the text engine makes these records, and it makes none on this platform.
    ShellFree(record);
}

void p_gl_flush() {}
void p_gl_finish() {}
void p_gl_depth_range(float, float) {}
