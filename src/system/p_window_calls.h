// Window-system calls of the console port: on this platform none has an
// effect, and each answers the fixed value its callers rely on (0, no font).
#pragma once

#include "host/win32_types.h"

namespace ov::system {

int p_window_op(void* window);
int p_window_query(void* window);
int p_window_query2(void* window);
int p_zq_kill_timer(void* window, UINT timerId);
int p_kill_timer(void* window, UINT timerId);
// No timer message is ever produced.
int p_set_timer(void* window, UINT timerId, UINT milliseconds, void* callback);
// Shows nothing: 0 is the caller's answer.
int p_message_box(void* window, const char* text, const char* caption, UINT style);
int p_set_window_text(void* window, const char* text);
int p_window_detach_op(void* window, const char* text);
int p_call_window_proc(void* previous, void* window, UINT message, WPARAM first, LPARAM second);
// No font: the caller gives up what needed it.
void* p_create_font(const void* logFont);
int p_delete_object(void* object);
void p_post_quit_message(int exitCode);

}  // namespace ov::system
