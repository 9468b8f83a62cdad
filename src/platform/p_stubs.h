// Platform calls of the console port that need nothing of the screens: the
// window-system calls (which do nothing here), memory and text routines,
// events, critical sections, sleeping, random numbers, ini access, the
// save-data status words and the console graphics calls. Each returns the
// fixed value its callers rely on. The message calls are in p_message.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/win32_types.h"

// Window-system calls: no effect, result 0.
int p_window_op(void* window);
int p_window_query(void* window);
int p_window_query2(void* window);
int p_zq_kill_timer(void* window, UINT timerId);
int p_kill_timer(void* window, UINT timerId);
int p_set_timer(void* window, UINT timerId, UINT milliseconds, void* callback);
int p_message_box(void* window, const char* text, const char* caption, UINT style);
int p_set_window_text(void* window, const char* text);
int p_window_detach_op(void* window, const char* text);
int p_call_window_proc(void* previous, void* window, UINT message, WPARAM first, LPARAM second);
void* p_create_font(const void* logFont);
int p_delete_object(void* object);
void p_post_quit_message(int exitCode);

// Memory and text.
void p_memcpy(void* destination, const void* source, size_t count);
void p_mem_fill(void* destination, size_t count, int value);
void p_memmove(void* destination, const void* source, size_t count);
// Byte-wise as signed characters: -1, 0 or 1; a prefix sorts first, and
// bytes 0x80 and above sort before ASCII.
int p_compare_text(const char* a, const char* b);
// 1 for 0x81..0x9F and 0xE0..0xEF, else 0.
int p_is_sjis_lead_byte(uint32_t code);
// Always 0.
int p_is_dbcs_lead_byte(BYTE b);

// Threads, events and time.
void p_sleep(UINT milliseconds);
// An unnamed auto-reset event, initially unsignalled, whatever is asked.
HANDLE p_create_event(void* attributes, int manualReset, int initialState, const char* name);
int p_set_event(HANDLE event);
int p_reset_event(HANDLE event);
// 0 when signalled (or waited without limit, -1), 258 on time-out.
int p_wait_event(HANDLE event, int milliseconds);
int p_close_event(HANDLE event);
// Does nothing; 0.
int p_close_handle(HANDLE handle);
// Every emulated critical section is the one "cs_mutex" lock (not
// recursive); the object passed is not used.
void p_enter_critical_section(void* criticalSection);
void p_leave_critical_section(void* criticalSection);
void p_init_critical_section(void* criticalSection);
// No mutex: returns null.
HANDLE p_create_mutex(void* attributes, int initialOwner, const char* name);
void p_exit_thread(DWORD exitCode);

// The C library's generator, one state per thread (a new thread starts
// seeded with 1): next = next * 1103515245 + 12345, result
// (next / 65536) % 32768, so 0..32767. Use these, never rand().
void p_srand(UINT seed);
void p_srand_time();
int p_rand();

void p_get_local_time(void* record);
// Writes "\\" into the buffer when it has room for it and the terminator.
int p_get_base_path(void* ignored, char* buffer, size_t size);
void p_split_path(const char* path, char* drive, char* dir, char* name, char* ext);
void p_trace(const char* text);
void p_game_start_hook();

// Ini access: writes nothing, reads 0 (not the default).
int p_ini_write_string(const char* section, const char* key, const char* value, const char* path);
int p_ini_read_int(const char* section, const char* key, int defaultValue, const char* path);

// Save-data status words.
void p_savedata_status_begin();
int32_t thread_delete();
int32_t p_savedata_get_status();
int32_t p_savedata_get_result();
int32_t p_savedata_poll();
void p_set_command_word(int32_t code);
int32_t p_get_command_word();
void p_clear_command_word();

// Console text engine: absent.
void* p_text_engine_create(int width, int height);
int p_text_engine_destroy(void* context);
int p_text_engine_put_text(void* context, const char* text, int zero, int line);
void p_text_draw_nop();
void p_image_draw_nop(void* argument);
void* p_text_image_create(const char* text, int flag);

// Console graphics calls: no effect; p_gl_get_error answers 0.
void p_gl_enable(UINT capability);
void p_gl_disable(UINT capability);
void p_gl_enable_client_state(UINT array);
void p_gl_disable_client_state(UINT array);
void p_gl_vertex_pointer(int size, UINT type, int stride, const void* pointer);
void p_gl_tex_coord_pointer(int size, UINT type, int stride, const void* pointer);
void p_gl_draw_arrays(UINT mode, int first, int count);
void p_gl_blend_func(UINT source, UINT destination);
void p_gl_bind_texture(UINT target, UINT texture);
void p_gl_gen_textures(int count, UINT* textures);
void p_gl_tex_parameterf(UINT target, UINT name, float value);
void p_gl_clear(UINT mask);
void p_gl_clear_color(float red, float green, float blue, float alpha);
void p_gl_viewport(int x, int y, int width, int height);
void p_gl_scissor(int x, int y, int width, int height);
void p_gl_matrix_mode(UINT mode);
void p_gl_load_identity();
void p_gl_push_matrix();
void p_gl_pop_matrix();
void p_gl_ortho(float left, float right, float bottom, float top, float zNear, float zFar);
void p_gl_depth_mask(int flag);
void p_gl_depth_func(UINT function);
void p_gl_hint(UINT target, UINT mode);
void p_gl_line_width(float width);
UINT p_gl_get_error();
