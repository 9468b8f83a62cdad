/*
 * Each call ignores its arguments and returns at once, so a result of 0 carries no information
 * about the window.
 */
#include "system/p_window_calls.h"

namespace ov::system {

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
int p_zq_kill_timer(void*, UINT)
{
    return 0;
}
int p_kill_timer(void*, UINT)
{
    return 0;
}
int p_set_timer(void*, UINT, UINT, void*)
{
    return 0;
}
int p_message_box(void*, const char*, const char*, UINT)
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
// The previous procedure is not run, so a caller chaining to it gets 0 with the message unhandled.
int p_call_window_proc(void*, void*, UINT, WPARAM, LPARAM)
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

}  // namespace ov::system
