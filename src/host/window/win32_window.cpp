// Win32 window objects and the main-thread message queue over SDL2.
#include "host/window/win32_window.h"
#include "host/base/driver_alloc_scope.h"
#include "host/base/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Provides Win32-style window, message, keyboard and cursor calls on top of SDL2. PeekMessageA
// pumps SDL's events, Translate turns them into key state, cursor state and queued messages, and
// DispatchMessageA passes a message to its window's procedure. The shared state sits in one
// WindowState, which owns the window objects; a handle is a pointer to such an object and is
// looked up by Live before use. A class must be registered before a window of it is created.
// Destroyed windows keep their memory and SDL window until HostWindowReset, and windows also work
// without SDL ones when no video starts.
struct HWND__
{
    // Null when video did not start or SDL could not make the window. It stays set after
    // DestroyWindow, which only hides the SDL window.
    SDL_Window* sdl = nullptr;
    // Copied from the class when the window is created.
    WNDPROC proc = nullptr;
    LONG style = 0;
    int x = 0, y = 0;          // client position on the desktop
    int width = 0, height = 0; // client size
    // Cleared by DestroyWindow. The object stays in the list, so an old handle still matches an
    // entry and is turned down by this flag.
    bool alive = true;
};

namespace ov::host {

namespace {

struct WindowState
{
    std::mutex queueLock; // PostMessageA may come from any thread
    std::deque<MSG> queue;
    // Held by pointer so that handles stay valid when the vector grows.
    std::vector<std::unique_ptr<HWND__>> windows;
    std::vector<WNDCLASSEXA> classes;
    // Runs parallel to classes: the same index in both is the same class.
    std::vector<std::string> classNames;
    // Indexed by virtual key, mouse buttons included; 0x80 while down, 0 otherwise.
    BYTE keys[256] = {};
    // Keys and buttons pressed since the last GetKeyboardState: a press released
    // before the next frame's read still counts as down for that one read.
    bool pressedSinceRead[256] = {};
    POINT cursor = {0, 0}; // client coordinates of the window under the pointer
    HWND cursorWindow = nullptr;
    // Video is tried once per process. HostWindowReset leaves this, videoOk and openGL as they
    // are.
    bool videoTried = false;
    bool videoOk = false;
    bool openGL = true;
};

WindowState& State()
{
    static WindowState state;
    return state;
}

// Compares the handle with the known windows before anything is read through it, so an unknown or
// destroyed handle answers null.
HWND__* Live(HWND window)
{
    if (!window)
        return nullptr;
    for (auto& w : State().windows)
        if (w.get() == window && w->alive)
            return w.get();
    return nullptr;
}

// A window that matches but is destroyed answers null rather than falling through, so its late
// events do not reach another window. An id that matches no window is treated like id 0.
HWND FromSdl(Uint32 id)
{
    for (auto& w : State().windows)
        if (id != 0 && w->sdl && SDL_GetWindowID(w->sdl) == id)
            return w->alive ? w.get() : nullptr;
    // Injected events often carry no window id: they go to the first live window.
    for (auto& w : State().windows)
        if (w->alive)
            return w.get();
    return nullptr;
}

// Stamps the message with the time (0 when SDL's timer is not running) and the last known cursor.
// Translate stores a new cursor position before it calls this, so a mouse message carries its own
// position. It takes queueLock, so the caller must not already hold it.
void Enqueue(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wp;
    m.lParam = lp;
    m.time = SDL_WasInit(SDL_INIT_TIMER) ? SDL_GetTicks() : 0;
    m.pt = State().cursor;
    std::lock_guard<std::mutex> hold(State().queueLock);
    State().queue.push_back(m);
}

// Answers 0 for a key without a mapping, which Translate then ignores. Letters and digits become
// their ASCII codes, as Win32 has them: SDLK_c gives 'C'. Left and right modifier keys share one
// code.
int VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// Gives mouse buttons virtual key codes, so that they live in the same key array as the keyboard.
int ButtonKey(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return VK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return VK_MBUTTON;
    case SDL_BUTTON_X1:
        return VK_XBUTTON1;
    case SDL_BUTTON_X2:
        return VK_XBUTTON2;
    default:
        return 0;
    }
}

// A release clears the current state but not pressedSinceRead; only GetKeyboardState and
// HostWindowReset clear that.
void SetKey(int vk, bool down)
{
    WindowState& s = State();
    s.keys[vk] = down ? 0x80 : 0;
    if (down)
        s.pressedSinceRead[vk] = true;
}

// Handles one SDL event. Key, button and cursor state is updated even when no live window takes
// the message.
void Translate(const SDL_Event& e)
{
    WindowState& s = State();
    switch (e.type) {
    case SDL_WINDOWEVENT: {
        HWND w = FromSdl(e.window.windowID);
        if (!w)
            return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Enqueue(w, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            // The position is kept because GetCursorPos and ScreenToClient convert with it.
            w->x = e.window.data1;
            w->y = e.window.data2;
            Enqueue(w, WM_MOVE, 0, MAKELPARAM(w->x, w->y));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            Enqueue(w, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(w->width, w->height));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Only the stored size changes here; no message is queued, and GetClientRect answers
            // the new values.
            w->width = e.window.data1;
            w->height = e.window.data2;
            break;
        default:
            break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKey(e.key.keysym.sym);
        bool down = e.type == SDL_KEYDOWN;
        if (vk)
            SetKey(vk, down);
        // SetKey has already run, so the press of Alt itself counts as Alt held and goes out as
        // WM_SYSKEYDOWN.
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || s.keys[VK_MENU];
        HWND w = FromSdl(e.key.windowID);
        if (w && vk) {
            UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Bit 30 tells that the key was already down before this message. The repeat count and
            // scan code stay 0.
            Enqueue(w, msg, static_cast<WPARAM>(vk), e.key.repeat ? 0x40000000 : 0);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        HWND w = FromSdl(e.motion.windowID);
        s.cursor = {e.motion.x, e.motion.y};
        s.cursorWindow = w;
        if (w)
            Enqueue(w, WM_MOUSEMOVE, 0, MAKELPARAM(e.motion.x, e.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int vk = ButtonKey(e.button.button);
        // A button without a mapping still moves the cursor below but queues no message.
        if (vk)
            SetKey(vk, down);
        HWND w = FromSdl(e.button.windowID);
        s.cursor = {e.button.x, e.button.y};
        s.cursorWindow = w;
        if (!w)
            break;
        LPARAM pos = MAKELPARAM(e.button.x, e.button.y);
        switch (vk) {
        case VK_LBUTTON:
            Enqueue(w, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, pos);
            break;
        case VK_RBUTTON:
            Enqueue(w, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, pos);
            break;
        case VK_MBUTTON:
            Enqueue(w, down ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, pos);
            break;
        case VK_XBUTTON1:
        case VK_XBUTTON2:
            // The button's number goes in the high word: the second extra button gives 0x20000.
            Enqueue(w, down ? WM_XBUTTONDOWN : WM_XBUTTONUP,
                    static_cast<WPARAM>(vk == VK_XBUTTON1 ? 1 : 2) << 16, pos);
            break;
        default:
            break;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        HWND w = FromSdl(e.wheel.windowID);
        if (!w)
            break;
        // Win32 counts 120 for each wheel notch. One step towards the user is -120, which is
        // 0xFF88 in 16 bits and 0xFF880000 in wParam.
        int delta = e.wheel.y * 120;
        // A flipped direction means SDL reports the opposite sign, so it is turned back.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        // The position is the last one stored by a motion or button event.
        Enqueue(w, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint32_t>(delta & 0xFFFF) << 16),
                MAKELPARAM(s.cursor.x, s.cursor.y));
        break;
    }
    default:
        break;
    }
}

} // namespace

// The first call does the work; later calls answer the same result without another try.
bool HostWindowVideoInit()
{
    WindowState& s = State();
    if (!s.videoTried) {
        s.videoTried = true;
        // SIGINT and SIGTERM end the process as for any program, not through a queued event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        s.videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        if (!s.videoOk) {
            ov::Log(ov::LogLevel::Warning, "window", "no video (%s); running without windows",
                    SDL_GetError());
            // Events and the timer are started without video, so injected input and message times
            // still work.
            SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
        }
    }
    return s.videoOk;
}

// Starts video if that has not been tried yet.
bool HostHasDisplay()
{
    if (!HostWindowVideoInit())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Read when a window is created, so windows that already exist keep what they were made with.
void HostWindowUseOpenGL(bool on)
{
    State().openGL = on;
}

// Goes through SDL's queue, so key and cursor state change only at the next pump. A handle without
// an SDL window gives id 0, which FromSdl sends to the first live window.
void HostInjectMouseMotion(HWND window, int x, int y)
{
    SDL_Window* w = HostWindowSdl(window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = w ? SDL_GetWindowID(w) : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void HostInjectMouseButton(HWND window, int button, bool down, int x, int y)
{
    SDL_Window* w = HostWindowSdl(window);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = w ? SDL_GetWindowID(w) : 0;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void HostInjectMouseWheel(HWND window, int steps)
{
    SDL_Window* w = HostWindowSdl(window);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = w ? SDL_GetWindowID(w) : 0;
    e.wheel.y = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

// Null for a destroyed window too, although its hidden SDL window still exists.
SDL_Window* HostWindowSdl(HWND window)
{
    HWND__* w = Live(window);
    return w ? w->sdl : nullptr;
}

// Empties SDL's queue completely, including events Translate ignores. HostQueuedTextEntry reads
// the same queue, so keys pumped here are no longer there for it.
void HostPumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
}

// Makes every handle given out so far invalid.
void HostWindowReset()
{
    WindowState& s = State();
    // The window objects do not free their SDL windows themselves, so this must come before the
    // list is cleared. It includes windows that DestroyWindow only hid.
    for (auto& w : s.windows)
        if (w->sdl)
            SDL_DestroyWindow(w->sdl);
    s.windows.clear();
    s.classes.clear();
    s.classNames.clear();
    {
        std::lock_guard<std::mutex> hold(s.queueLock);
        s.queue.clear();
    }
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.pressedSinceRead, 0, sizeof s.pressedSinceRead);
    s.cursor = {0, 0};
    s.cursorWindow = nullptr;
    // Drained last, so that events left by the old windows do not reach the next run's.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
}

}  // namespace ov::host

using namespace ov::host;

// Answers 0 when the name or the procedure is missing. The name is copied because the caller's
// string need not outlive the call.
ATOM RegisterClassExA(const WNDCLASSEXA* cls)
{
    if (!cls || !cls->lpszClassName || !cls->lpfnWndProc)
        return 0;
    WindowState& s = State();
    for (size_t i = 0; i < s.classNames.size(); ++i)
        if (s.classNames[i] == cls->lpszClassName)
            return 0; // already registered, as Win32 answers
    s.classes.push_back(*cls);
    s.classNames.emplace_back(cls->lpszClassName);
    s.classes.back().lpszClassName = s.classNames.back().c_str();
    // The class's position counted from 1: the first class answers 1, which keeps 0 for failure.
    return static_cast<ATOM>(s.classes.size());
}

// Answers null only when the class is not registered; a failure in SDL still gives a working
// handle without an SDL window. The window procedure is not called during creation.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, LONG style, int x, int y, int width, int height,
                     HWND, void*, HINSTANCE, void*)
{
    WindowState& s = State();
    WNDPROC proc = nullptr;
    for (size_t i = 0; i < s.classNames.size(); ++i)
        if (className && s.classNames[i] == className)
            proc = s.classes[i].lpfnWndProc;
    if (!proc)
        return nullptr;
    auto w = std::make_unique<HWND__>();
    w->proc = proc;
    w->style = style;
    // Sizes are at least 1, so 0 or a negative size becomes 1.
    w->width = std::max(1, width);
    w->height = std::max(1, height);
    if (HostWindowVideoInit()) {
        int px = x == CW_USEDEFAULT ? SDL_WINDOWPOS_CENTERED : x;
        // Tests x on purpose: in Win32, CW_USEDEFAULT in x makes y ignored.
        int py = x == CW_USEDEFAULT ? SDL_WINDOWPOS_CENTERED : y;
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (s.openGL ? SDL_WINDOW_OPENGL : 0);
        if (!(style & WS_VISIBLE))
            flags |= SDL_WINDOW_HIDDEN;
        if (style & WS_POPUP)
            flags |= SDL_WINDOW_BORDERLESS;
        // Lives to the end of this block, so it spans both attempts to create the window.
        HostDriverAllocScope driverLoad;
        w->sdl = SDL_CreateWindow(title ? title : "", px, py, w->width, w->height, flags);
        if (!w->sdl) // no GL on this driver: a plain window still takes input
            w->sdl =
                SDL_CreateWindow(title ? title : "", px, py, w->width, w->height, flags & ~SDL_WINDOW_OPENGL);
        // Reads back where the window was really put, since a centred window's place is not known
        // before.
        if (w->sdl)
            SDL_GetWindowPosition(w->sdl, &w->x, &w->y);
        else
            ov::Log(ov::LogLevel::Warning, "window", "SDL_CreateWindow failed (%s)", SDL_GetError());
    }
    // Without an SDL window the requested place is kept as given; a default place stays 0, 0.
    if (!w->sdl && x != CW_USEDEFAULT) {
        w->x = x;
        w->y = y;
    }
    s.windows.push_back(std::move(w));
    return s.windows.back().get();
}

BOOL DestroyWindow(HWND window)
{
    HWND__* w = Live(window);
    if (!w)
        return FALSE;
    // Called directly and while the window is still alive, so the handler can use the handle.
    // Messages still queued for the window are dropped later by DispatchMessageA, as Live no
    // longer finds it.
    w->proc(window, WM_DESTROY, 0, 0);
    w->alive = false;
    // The SDL window is only hidden: the draw device's GL context may still be made
    // current on it while the loop finishes a save. HostWindowReset frees it.
    if (w->sdl)
        SDL_HideWindow(w->sdl);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return Live(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int)
{
    HWND__* w = Live(window);
    if (!w)
        return FALSE;
    w->style |= WS_VISIBLE;
    if (w->sdl)
        SDL_ShowWindow(w->sdl);
    return TRUE;
}

// Only checks the handle; no paint message is sent.
BOOL UpdateWindow(HWND window)
{
    return Live(window) ? TRUE : FALSE;
}
BOOL ValidateRect(HWND window, const RECT*)
{
    return Live(window) ? TRUE : FALSE;
}

// Handles GWL_STYLE alone and answers the old style, or 0 for another index or a dead window.
LONG SetWindowLongA(HWND window, int index, LONG value)
{
    HWND__* w = Live(window);
    if (!w || index != GWL_STYLE)
        return 0;
    LONG old = w->style;
    w->style = value;
    if (w->sdl) {
        // A popup covers the display: the desktop's own full-screen mode, which
        // the window manager lays over its panels and undoes without moving
        // the framed window (its place and size come back as they were).
        if (value & WS_POPUP) {
            // The flag is tested first, so setting the same style again does not switch the mode a
            // second time.
            if (!(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP))
                SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP)
                SDL_SetWindowFullscreen(w->sdl, 0);
            // A window created with WS_POPUP is borderless, so the border has to be asked for
            // explicitly.
            SDL_SetWindowBordered(w->sdl, SDL_TRUE);
        }
    }
    return old;
}

LONG GetWindowLongA(HWND window, int index)
{
    HWND__* w = Live(window);
    return (w && index == GWL_STYLE) ? w->style : 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    HWND__* w = Live(window);
    if (!w)
        return FALSE;
    // A full-screen window keeps the display's place and size; the values are
    // kept for the window it becomes again.
    const bool fullScreen = w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!(flags & SWP_NOSIZE)) {
        w->width = std::max(1, cx);
        w->height = std::max(1, cy);
        if (w->sdl && !fullScreen) {
            // A maximized window is restored first, so that the new size applies to its normal
            // state.
            if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED)
                SDL_RestoreWindow(w->sdl);
            SDL_SetWindowSize(w->sdl, w->width, w->height);
        }
    }
    if (!(flags & SWP_NOMOVE)) {
        w->x = x;
        w->y = y;
        if (w->sdl && !fullScreen)
            SDL_SetWindowPosition(w->sdl, x, y);
    }
    return TRUE;
}

// Asks SDL for the current state; a window without an SDL one is not zoomed.
BOOL IsZoomed(HWND window)
{
    HWND__* w = Live(window);
    return (w && w->sdl && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED)) ? TRUE : FALSE;
}

// Leaves the rectangle as it is. Sizes in this layer are client sizes, so a program that wants 800
// x 600 inside passes on 800 x 600 and gets it.
BOOL AdjustWindowRectEx(RECT* rect, LONG, BOOL, DWORD)
{
    return rect ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    HWND__* w = Live(window);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, w->width, w->height};
    return TRUE;
}

// The previous holder is not tracked, so the answer is null.
HWND SetCapture(HWND window)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) && Live(window))
        SDL_CaptureMouse(SDL_TRUE);
    return nullptr;
}

BOOL ReleaseCapture()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

// A non-null token that lets the caller's null check pass; nothing may be read through it.
HICON LoadIconA(HINSTANCE, LPCSTR)
{
    return reinterpret_cast<HICON>(1);
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    return reinterpret_cast<HCURSOR>(1);
}
HCURSOR SetCursor(HCURSOR)
{
    return nullptr;
}

// Looks at the queue once and does not wait. The oldest message that fits the filters is taken.
BOOL PeekMessageA(MSG* msg, HWND window, UINT low, UINT high, UINT remove)
{
    HostPumpEvents();
    WindowState& s = State();
    // Locked only after the pump: Translate queues through Enqueue, which takes the same
    // non-recursive lock, so pumping under it would deadlock.
    std::lock_guard<std::mutex> hold(s.queueLock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        // With a window given, messages without one are passed over. WM_QUIT is queued that way,
        // so a loop must pass null to see it.
        if (window && it->hwnd != window)
            continue;
        // Both limits 0 means no filter by message.
        if ((low || high) && (it->message < low || it->message > high))
            continue;
        // Copied before the erase below makes the iterator invalid.
        if (msg)
            *msg = *it;
        if (remove & PM_REMOVE)
            s.queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

// No character messages are made from key messages.
BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

// Answers 0 without calling anything when the window is gone or the message has none, as with
// WM_QUIT.
LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    HWND__* w = Live(msg->hwnd);
    return w ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// A null window is accepted and queues a message that belongs to no window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (window && !Live(window))
        return FALSE;
    Enqueue(window, message, wp, lp);
    return TRUE;
}

// Calls the procedure at once on the calling thread, ahead of whatever is queued.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    HWND__* w = Live(window);
    return w ? w->proc(window, message, wp, lp) : 0;
}

// Takes its place at the end of the queue, so messages queued earlier come out first.
void PostQuitMessage(int code)
{
    Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(code), 0);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wp, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 is posted as WM_CLOSE rather than destroying the window here, so the program's
        // own procedure sees it first and can decide.
        if (wp == static_cast<WPARAM>(VK_F4))
            PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

BOOL GetKeyboardState(BYTE* keys)
{
    if (!keys)
        return FALSE;
    WindowState& s = State();
    for (int vk = 0; vk < 256; ++vk) {
        // A key tapped between two reads has keys 0 and the flag set: this read gives 0x80 and the
        // next one 0. Each read uses up the flags, so a second read in the same frame misses the
        // tap.
        keys[vk] = s.pressedSinceRead[vk] ? BYTE(s.keys[vk] | 0x80) : s.keys[vk];
        s.pressedSinceRead[vk] = false;
    }
    return TRUE;
}

// Reports the current state only, so a key already released reads as up. The top bit makes the
// answer negative while the key is down, and the mask keeps the index within the 256 entries.
int16_t GetKeyState(int vk)
{
    return (State().keys[vk & 0xFF] & 0x80) ? static_cast<int16_t>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    WindowState& s = State();
    HWND__* w = Live(s.cursorWindow);
    *pt = s.cursor;
    // Turns client into desktop coordinates: 10, 20 in a window at 100, 50 gives 110, 70. Without
    // a live window the stored values are answered unchanged.
    if (w) {
        pt->x += w->x;
        pt->y += w->y;
    }
    return TRUE;
}

// The reverse of GetCursorPos when the window is the one under the pointer.
BOOL ScreenToClient(HWND window, POINT* pt)
{
    HWND__* w = Live(window);
    if (!w || !pt)
        return FALSE;
    pt->x -= w->x;
    pt->y -= w->y;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    // The screen size answered when there is no video.
    SDL_Rect r{0, 0, 1920, 1080};
    bool video = HostWindowVideoInit();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        if (video)
            SDL_GetDisplayBounds(0, &r);
        return index == SM_CXSCREEN ? r.w : r.h;
    case SM_CMONITORS:
        // SDL answers a negative number on failure, which becomes 0 monitors.
        return video ? std::max(0, SDL_GetNumVideoDisplays()) : 0;
    default:
        return 0;
    }
}

// Without video the callback is not called and the answer is still TRUE, so a caller must expect
// to see no monitor.
BOOL EnumDisplayMonitors(HDC dc, const RECT*, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc || !HostWindowVideoInit())
        return TRUE;
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0)
            continue;
        // SDL gives a width and height, Win32 the far edges: x 1920 with width 1280 gives right
        // 3200.
        RECT r{b.x, b.y, b.x + b.w, b.y + b.h};
        // The handle is the index plus 1, so that the first monitor's is not null. The callback
        // ends the listing by answering FALSE.
        if (!proc(reinterpret_cast<HMONITOR>(static_cast<intptr_t>(i + 1)), dc, &r, data))
            break;
    }
    return TRUE;
}
