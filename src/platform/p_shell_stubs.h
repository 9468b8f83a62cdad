// The small calls of the platform layer that mirror a console or window-system
// service: the text-entry and text-label calls, a counter, the object records and
// file slots of the 3D battle view, the math calls, the window-system calls, the
// save-data status words, the console text engine and the graphics-library calls.
// Most do nothing on this platform and answer a fixed value, the one each caller
// relies on.
#pragma once

#include "host/win32_types.h"

#include <cstddef>
#include <cstdint>

// --- Frame-end and 2D projection ---
void p_set_ortho_projection();

// --- Text entries: {id, own data, source text, text image}; the table's entry count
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
int p_text_convert(char* destination, int capacity, const char* source);
int p_text_convert3(char* destination, const char* source, int capacity);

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

int p_mutex_create(void* storage);
int p_mutex_delete(void* storage);
int p_mutex_lock(void* storage);
int p_mutex_unlock(void* storage);
const char* p_get_user_dir();
int NextCounterInRange(int low, int high);
void ResetCounterInRange();

struct ObjectRecord
{
    uint8_t active;
    uint8_t visible;
    float scale[3];
    int32_t words[8];
};
ObjectRecord* GetObjectRecord(int n);
void ResetObjectRecord(int n);
void InitObjectRecord(int n);
constexpr int FILE_SLOT_COUNT = 64;
void** FileSlots();
void FreeFileSlots();
void ReleaseFileSlotItems();
void ResetFileSlots();

float p_sqrtf(float x);
float p_sqrtf2(float x);
float p_atan2f(float y, float x);

// --- Window-system calls ---
int p_window_op(void* window);
int p_window_query(void* window);
int p_window_query2(void* window);
int p_zq_kill_timer(void* window, int id);
int p_kill_timer(void* window, int id);
int p_set_timer(void* window, int id, int milliseconds, void* callback);
int p_message_box(void* window, const char* text, const char* caption, int style);
int p_set_window_text(void* window, const char* text);
int p_window_detach_op(void* window, const char* text);
int p_call_window_proc(void* previous, void* window, uint32_t message, uintptr_t wp, intptr_t lp);
void* p_create_font(const void* description);
int p_delete_object(void* object);
void p_post_quit_message(int code);

// --- Memory routines ---
void p_memcpy(void* destination, const void* source, size_t count);
void p_mem_fill(void* destination, size_t count, int value);
void p_memmove(void* destination, const void* source, size_t count);

// --- Thread and path calls ---
void* p_create_mutex(void* attributes, int initialOwner, const char* name);
void p_exit_thread(int code);
int p_get_base_path(void* ignored, char* buffer, int size);
void p_split_path(const char* path, char* drive, char* dir, char* name, char* ext);
void p_trace(const char* text);
void p_game_start_hook();

// --- Save-data status words ---
void p_savedata_status_begin();
int thread_delete();
int p_savedata_get_status();
int p_savedata_get_result();
int p_savedata_poll();
void p_set_command_word(int code);
int p_get_command_word();
void p_clear_command_word();
void ResetSaveStatusWords();

// --- Console text engine ---
void* p_text_engine_create(int width, int lines);
int p_text_engine_destroy(void* context);
int p_text_engine_put_text(void* context, const char* text, int zero, int line);
void p_text_engine_op(void* context, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0,
                      int g = 0);
void p_text_draw_nop();
void p_image_draw_nop(void* image);
void* p_text_image_create(const char* text, int flag);
void p_text_image_free(void* record);

// --- Graphics-library calls of the console build ---
void p_gl_enable(uint32_t cap);
void p_gl_disable(uint32_t cap);
void p_gl_enable_client_state(uint32_t array);
void p_gl_disable_client_state(uint32_t array);
void p_gl_vertex_pointer(int size, uint32_t type, int stride, const void* data);
void p_gl_tex_coord_pointer(int size, uint32_t type, int stride, const void* data);
void p_gl_draw_arrays(int mode, int first, int count);
void p_gl_blend_func(uint32_t source, uint32_t destination);
void p_gl_bind_texture(uint32_t target, uint32_t name);
void p_gl_gen_textures(int count, uint32_t* names);
void p_gl_tex_parameterf(uint32_t target, uint32_t name, float value);
void p_gl_clear(uint32_t mask);
void p_gl_clear_color(float r, float g, float b, float a);
void p_gl_viewport(int x, int y, int w, int h);
void p_gl_scissor(int x, int y, int w, int h);
void p_gl_matrix_mode(uint32_t mode);
void p_gl_load_identity();
void p_gl_push_matrix();
void p_gl_pop_matrix();
void p_gl_ortho(float l, float r, float b, float t, float n, float f);
void p_gl_depth_mask(int flag);
void p_gl_depth_func(uint32_t func);
void p_gl_hint(uint32_t target, uint32_t mode);
void p_gl_line_width(float width);
int p_gl_get_error();
void p_gl_flush();
void p_gl_finish();
void p_gl_depth_range(float n, float f);
