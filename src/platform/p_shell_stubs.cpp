// The small calls of the platform layer.
#include "platform/p_shell_stubs.h"

#include "platform/shell_services.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {
int g_counter = 0;
ObjectRecord g_objects[64];
void* g_fileSlots[FILE_SLOT_COUNT];
std::atomic<int32_t> g_requestCounter{0}, g_operationKind{0}, g_status{0}, g_result{0}, g_command{0};

TextEntry* FindEntry(TextEntry* table, int count, int id)
{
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
    p_gl_ortho(0.f, 1920.f, 1080.f, 0.f, -10000.f, 10000.f);
    p_gl_matrix_mode(0x1700);
    p_gl_load_identity();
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

int p_window_op(void*)
{
    return 0;
}
int p_window_query(void*)
{
    return 0;
}
int p_window_query2(void*)
{
    return 0;
}
int p_zq_kill_timer(void*, int)
{
    return 0;
}
int p_kill_timer(void*, int)
{
    return 0;
}
int p_set_timer(void*, int, int, void*)
{
    return 0;
}
int p_message_box(void*, const char*, const char*, int)
{
    return 0;
}
int p_set_window_text(void*, const char*)
{
    return 0;
}
int p_window_detach_op(void*, const char*)
{
    return 0;
}
int p_call_window_proc(void*, void*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}
void* p_create_font(const void*)
{
    return nullptr;
}
int p_delete_object(void*)
{
    return 0;
}
void p_post_quit_message(int) {}

void p_memcpy(void* d, const void* s, size_t n)
{
    if (n)
        std::memcpy(d, s, n);
}

void p_mem_fill(void* d, size_t n, int value)
{
    if (n)
        std::memset(d, value & 0xFF, n);
}

void p_memmove(void* d, const void* s, size_t n)
{
    if (n)
        std::memmove(d, s, n);
}

void* p_create_mutex(void*, int, const char*)
{
    return nullptr;
}
void p_exit_thread(int) {}

int p_get_base_path(void*, char* buffer, int size)
{
    if (buffer && size >= 2) {
        buffer[0] = '\\';
        buffer[1] = '\0';
    }
    return 0;
}

void p_split_path(const char*, char*, char*, char*, char*) {}
void p_trace(const char*) {}
void p_game_start_hook() {}

void p_savedata_status_begin()
{
    ++g_requestCounter;
}

int thread_delete()
{
    int n = ++g_requestCounter;
    g_operationKind = 1;
    g_status = 0;
    return n;
}

int p_savedata_get_status()
{
    return g_status;
}
int p_savedata_get_result()
{
    return g_result;
}

int p_savedata_poll()
{
    int kind = g_operationKind;
    return (kind == 1 || kind == 4) ? 0 : -1;
}

void p_set_command_word(int code)
{
    g_command = code;
}
int p_get_command_word()
{
    return g_command;
}
void p_clear_command_word()
{
    g_command = 0;
}

void ResetSaveStatusWords()
{
    g_requestCounter = g_operationKind = g_status = g_result = g_command = 0;
}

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

void p_gl_enable(uint32_t) {}
void p_gl_disable(uint32_t) {}
void p_gl_enable_client_state(uint32_t) {}
void p_gl_disable_client_state(uint32_t) {}
void p_gl_vertex_pointer(int, uint32_t, int, const void*) {}
void p_gl_tex_coord_pointer(int, uint32_t, int, const void*) {}
void p_gl_draw_arrays(int, int, int) {}
void p_gl_blend_func(uint32_t, uint32_t) {}
void p_gl_bind_texture(uint32_t, uint32_t) {}
void p_gl_gen_textures(int, uint32_t*) {}
void p_gl_tex_parameterf(uint32_t, uint32_t, float) {}
void p_gl_clear(uint32_t) {}
void p_gl_clear_color(float, float, float, float) {}
void p_gl_viewport(int, int, int, int) {}
void p_gl_scissor(int, int, int, int) {}
void p_gl_matrix_mode(uint32_t) {}
void p_gl_load_identity() {}
void p_gl_push_matrix() {}
void p_gl_pop_matrix() {}
void p_gl_ortho(float, float, float, float, float, float) {}
void p_gl_depth_mask(int) {}
void p_gl_depth_func(uint32_t) {}
void p_gl_hint(uint32_t, uint32_t) {}
void p_gl_line_width(float) {}
int p_gl_get_error()
{
    return 0;
}
void p_gl_flush() {}
void p_gl_finish() {}
void p_gl_depth_range(float, float) {}
