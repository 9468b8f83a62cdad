// Message emulation between threads: window procedures registered under
// small window numbers, and numbered messages with two parameters sent,
// posted and peeked between the main thread and the others.
//
// - A send on the main thread runs the procedure at once. A send from
//   another thread to a window that thread registered runs there too. Any
//   other send is queued (newest first) and the sender waits until the main
//   thread peeks and dispatches it.
// - Posts and callback posts are queued (oldest first) and return at once.
// - The main thread's peeks take pending sends before callback posts and
//   posts; other threads' peeks see only callback posts and posts.
// - A sender is always released: when its message is dispatched, and also
//   when it cannot be (full pool: not queued at all; no procedure at
//   dispatch; its window destroyed; p_message_reset). Its reply then keeps
//   the initial value P_SEND_NOT_DELIVERED. The public send returns 0
//   either way, as it always has.
#pragma once

#include <cstdint>

#include "host/win32_types.h"

namespace ov::system {

using PWndProc = LRESULT (*)(int window, UINT message, WPARAM first, LPARAM second);
using PMsgCallback = void (*)(int window, UINT message, uintptr_t data, LRESULT result);

// The reply value of a send that was never run.
constexpr LRESULT P_SEND_NOT_DELIVERED = 123456789;
constexpr int P_WINDOW_SLOTS = 8;
constexpr int P_MESSAGE_POOL = 256;
constexpr int GWL_WNDPROC = -4;

// One message. `reply` is an opaque token of a waiting sender (0 = none);
// dispatching a copy answers that sender at most once, however many copies
// are dispatched.
struct PMessage
{
    int window;
    UINT message; // 0 marks a free pool record
    WPARAM first;
    LPARAM second;
    PMsgCallback callback;
    uintptr_t callbackData;
    uint64_t reply;
    PMessage* next;
};

// Makes the calling thread the main thread; returns 1.
int p_message_init();
// Clears the procedure table and every queue, releasing waiting senders.
// For shutdown and tests.
void p_message_reset();
// Registers `proc` under a new window number and returns the number (even
// when no slot was free; its messages then find no procedure).
int p_create_window(PWndProc proc);
// 1 when registered (an existing slot of the window just gets the new
// procedure), 0 for a null procedure or a full table.
int p_register_window_proc(int window, PWndProc proc);
// With index GWL_WNDPROC registers `proc` for the window; returns 0.
int p_set_window_proc(int window, int index, PWndProc proc);
LRESULT p_def_window_proc(int window, UINT message, WPARAM first, LPARAM second);

// Return 0 (the procedure's result is not passed back).
int p_send_message(int window, UINT message, WPARAM first, LPARAM second);
int p_send_message2(int window, UINT message, WPARAM first, LPARAM second);
int p_post_message(int window, UINT message, WPARAM first, LPARAM second);
int p_post_message_callback(int window, UINT message, WPARAM first, LPARAM second, PMsgCallback callback,
                            uintptr_t callbackData);

// 1 when a message for `window` in [lowest, highest] (0, 0: any) was copied
// to `out`, else 0. Flags bit 0 (PM_REMOVE) takes it off its queue.
int p_peek_message(PMessage* out, int window, UINT lowest, UINT highest, UINT flags);
int p_translate_message(const PMessage* message);
// Runs the window's procedure, then the callback, then answers the sender;
// returns the procedure's result, or 0 when the window has no procedure.
LRESULT p_dispatch_message(const PMessage* message);
// Forgets the window and removes its queued messages (and those of every
// other window that no longer has a slot).
void p_destroy_window(int window);

}  // namespace ov::system
