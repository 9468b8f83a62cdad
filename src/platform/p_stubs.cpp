// Platform calls that mirror console services: most do nothing and return
// the fixed value their callers expect; events, sleeping, the critical
// section and the random generator forward to real services.
#include "platform/p_stubs.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/kernel/kernel.h"
#include "platform/static_init.h"

namespace {

// Each thread has its own generator state, starting at 1, so a seed given on one thread leaves the
// sequences of the others unchanged.
thread_local uint32_t t_randNext = 1;

std::atomic<int32_t> g_requestCounter{0};
std::atomic<int32_t> g_operationKind{0};
std::atomic<int32_t> g_statusWord{0};
std::atomic<int32_t> g_resultWord{0};
std::atomic<int32_t> g_commandWord{0};

// The system's error text, shown as the kernel cannot format one.
void ShowLastError()
{
    char text[64];
    // The longest text is 13 characters plus a ten-digit number, so 64 bytes hold it with its
    // terminator.
    std::snprintf(text, sizeof text, "System error %u", static_cast<unsigned>(GetLastError()));
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

} // namespace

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

void p_memcpy(void* destination, const void* source, size_t count)
{
    // memcpy requires valid pointers even for zero bytes; with this test a caller may pass null
    // when count is 0.
    if (count)
        std::memcpy(destination, source, count);
}

void p_mem_fill(void* destination, size_t count, int value)
{
    if (count)
        std::memset(destination, static_cast<unsigned char>(value), count);
}

void p_memmove(void* destination, const void* source, size_t count)
{
    if (count)
        std::memmove(destination, source, count);
}

int p_compare_text(const char* a, const char* b)
{
    // The shared length is compared first and the lengths only break a tie: "ab" against "abc"
    // gives -1, while "b" against "abc" gives 1 at the first byte.
    const size_t la = std::strlen(a), lb = std::strlen(b);
    const size_t n = la < lb ? la : lb;
    for (size_t i = 0; i < n; ++i) {
        // The casts fix the sign whatever plain char is on the platform: 0x82 becomes -126 and
        // sorts before 'A' (65).
        const signed char ca = static_cast<signed char>(a[i]);
        const signed char cb = static_cast<signed char>(b[i]);
        if (ca < cb)
            return -1;
        if (ca > cb)
            return 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int p_is_sjis_lead_byte(uint32_t code)
{
    // The whole 32-bit code is tested, so a two-byte code such as 0x8140 gives 0.
    return (code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xEF) ? 1 : 0;
}

int p_is_dbcs_lead_byte(BYTE)
{
    return 0;
}

void p_sleep(UINT milliseconds)
{
    // The console call took microseconds: the same 32-bit arithmetic.
    const uint32_t ms = static_cast<uint32_t>(milliseconds * 1000u) / 1000u;
    // The product wraps at 32 bits, so waits above 4294967 ms come out shorter: 5000000 ms becomes
    // 705032.
    Sleep(ms);
}

HANDLE p_create_event(void*, int, int, const char*)
{
    // Held until the function returns, so it covers the creation. The arguments are ignored: the
    // event is unnamed, starts unsignalled and resets itself when a wait on it succeeds.
    NamedSemaphoreGuard hold(g_semWinEvent);
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

int p_set_event(HANDLE event)
{
    if (!SetEvent(event))
        ShowLastError();
    return 0;
}

int p_reset_event(HANDLE event)
{
    ResetEvent(event);
    return 0;
}

int p_wait_event(HANDLE event, int milliseconds)
{
    // Any negative value waits without limit, not just -1; 0 tests the event and returns at once.
    const DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    const DWORD r = WaitForSingleObject(event, limit);
    // A timeout is the one outcome with a value of its own; the others answer 0, a failed wait
    // after its message was shown.
    if (r == WAIT_TIMEOUT)
        return static_cast<int>(WAIT_TIMEOUT);
    if (r == WAIT_FAILED)
        ShowLastError();
    return 0;
}

int p_close_event(HANDLE event)
{
    CloseHandle(event);
    return 0;
}

int p_close_handle(HANDLE)
{
    // Leaves the handle open; events from p_create_event are closed by p_close_event.
    return 0;
}

void p_enter_critical_section(void*)
{
    // The argument is ignored and one lock serves every section, so code guarded by different
    // section objects also excludes each other. Each enter needs its leave, or other threads stay
    // blocked.
    g_semCriticalSection.Lock();
}

void p_leave_critical_section(void*)
{
    g_semCriticalSection.Unlock();
}

void p_init_critical_section(void*) {}
HANDLE p_create_mutex(void*, int, const char*)
{
    return nullptr;
}
void p_exit_thread(DWORD) {}

void p_srand(UINT seed)
{
    t_randNext = seed;
}

void p_srand_time()
{
    p_srand(timeGetTime());
}

int p_rand()
{
    // Unsigned, so overflow wraps. The result drops the low 16 bits and keeps the next 15, giving
    // 0 to 32767: from seed 1 the state becomes 1103527590 and the result is 16838.
    t_randNext = t_randNext * 1103515245u + 12345u;
    return static_cast<int>((t_randNext / 65536u) % 32768u);
}

void p_get_local_time(void*) {}

int p_get_base_path(void*, char* buffer, size_t size)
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

int p_ini_write_string(const char*, const char*, const char*, const char*)
{
    return 0;
}
int p_ini_read_int(const char*, const char*, int, const char*)
{
    return 0;
}

void p_savedata_status_begin()
{
    g_requestCounter.fetch_add(1);
}

int32_t thread_delete()
{
    // fetch_add answers the value before the addition, so adding 1 gives this call its own number
    // even when threads race. p_savedata_status_begin advances the same counter, so the numbers
    // returned here can skip.
    const int32_t n = g_requestCounter.fetch_add(1) + 1;
    g_operationKind.store(1);
    g_statusWord.store(0);
    return n;
}

int32_t p_savedata_get_status()
{
    return g_statusWord.load();
}
int32_t p_savedata_get_result()
{
    return g_resultWord.load();
}

int32_t p_savedata_poll()
{
    const int32_t kind = g_operationKind.load();
    // The kind starts at 0, so the answer is -1 until thread_delete has stored 1, and 0 from then
    // on.
    return kind == 1 || kind == 4 ? 0 : -1;
}

void p_set_command_word(int32_t code)
{
    g_commandWord.store(code);
}
int32_t p_get_command_word()
{
    return g_commandWord.load();
}
void p_clear_command_word()
{
    g_commandWord.store(0);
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
void p_text_draw_nop() {}
void p_image_draw_nop(void*) {}
void* p_text_image_create(const char*, int)
{
    return nullptr;
}

void p_gl_enable(UINT) {}
void p_gl_disable(UINT) {}
void p_gl_enable_client_state(UINT) {}
void p_gl_disable_client_state(UINT) {}
void p_gl_vertex_pointer(int, UINT, int, const void*) {}
void p_gl_tex_coord_pointer(int, UINT, int, const void*) {}
void p_gl_draw_arrays(UINT, int, int) {}
void p_gl_blend_func(UINT, UINT) {}
void p_gl_bind_texture(UINT, UINT) {}
// The output array is not written and keeps what the caller put there.
void p_gl_gen_textures(int, UINT*) {}
void p_gl_tex_parameterf(UINT, UINT, float) {}
void p_gl_clear(UINT) {}
void p_gl_clear_color(float, float, float, float) {}
void p_gl_viewport(int, int, int, int) {}
void p_gl_scissor(int, int, int, int) {}
void p_gl_matrix_mode(UINT) {}
void p_gl_load_identity() {}
void p_gl_push_matrix() {}
void p_gl_pop_matrix() {}
void p_gl_ortho(float, float, float, float, float, float) {}
void p_gl_depth_mask(int) {}
void p_gl_depth_func(UINT) {}
void p_gl_hint(UINT, UINT) {}
void p_gl_line_width(float) {}
UINT p_gl_get_error()
{
    // 0 is GL_NO_ERROR, so a loop that drains errors ends on its first call.
    return 0;
}
