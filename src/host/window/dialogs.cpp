// SDL message boxes, choice boxes and the text-entry window.
#include "host/window/dialogs.h"

#include "host/base/log.h"
#include "host/base/text_code.h"
#include "host/window/text_entry_view.h"
#include "host/window/win32_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ov::host {

namespace {

std::string Display(const char* text)
{
    std::string s = text ? text : "";
    return HostIsValidUtf8(s) ? s : HostSjisToUtf8(s);
}

HostMessageBoxShower g_shower = SDL_ShowMessageBox;

// The game draws through one GL context, current on the main window. A dialog's
// own window may make another current (SDL's window surface does, on X11, when
// it is GL-accelerated) and destroys it with that window, which would leave the
// game presenting with no context at all. This puts back the window and
// context that were current when the dialog began.
class KeepGlCurrent {
public:
    KeepGlCurrent() : m_window(SDL_GL_GetCurrentWindow()), m_context(SDL_GL_GetCurrentContext()) {}
    ~KeepGlCurrent() { Restore(); }
    KeepGlCurrent(const KeepGlCurrent&) = delete;
    KeepGlCurrent& operator=(const KeepGlCurrent&) = delete;
    void Restore() const
    {
        if (m_context && (SDL_GL_GetCurrentContext() != m_context || SDL_GL_GetCurrentWindow() != m_window))
            SDL_GL_MakeCurrent(m_window, m_context);
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

// A window's surface made without GL: the dialog's pixels are blitted by the
// CPU and no context of its own is made current or destroyed behind the game.
SDL_Surface* SoftwareWindowSurface(SDL_Window* w)
{
    const char* before = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const std::string saved = before ? before : "";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, before ? saved.c_str() : nullptr);
    return surface;
}

// A dialog the test environment answers: one warning line names what nobody saw.
void LogSkipped(const char* kind, const std::string& title, const std::string& text, const std::string& answer)
{
    OV_LOG_WARN("dialog", "%s skipped (%s set): [%s] %s -> %s", kind, HOST_DIALOG_DEFAULTS_ENV, title.c_str(),
                text.c_str(), answer.c_str());
}

} // namespace

void HostSetMessageBoxShower(HostMessageBoxShower shower)
{
    g_shower = shower ? shower : SDL_ShowMessageBox;
}

bool HostDialogsAnswerDefault()
{
    const char* v = std::getenv(HOST_DIALOG_DEFAULTS_ENV);
    return v && *v && std::strcmp(v, "0") != 0;
}

bool HostIsValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string HostSjisToUtf8(const std::string& sjis)
{
    return ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, sjis);
}
std::string HostUtf8ToSjis(const std::string& utf8)
{
    return ov::ConvertTextLossy(ov::TextCode::Cp932, ov::TextCode::Utf8, utf8);
}

int HostSdlMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::string t = Display(text), c = Display(caption);
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, HOST_IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, HOST_IDCANCEL, "キャンセル"},
    };
    bool okCancel = (type & 0xF) == HOST_MB_OKCANCEL;
    if (HostDialogsAnswerDefault()) {
        LogSkipped("message box", c, t, "OK");
        return HOST_IDOK;
    }
    if (!okCancel)
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = HostWindowSdl(owner);
    data.title = c.c_str();
    data.message = t.c_str();
    data.numbuttons = okCancel ? 2 : 1;
    data.buttons = buttons;
    int answer = HOST_IDOK;
    const KeepGlCurrent keep;
    if (g_shower(&data, &answer) != 0) {
        ov::Log(ov::LogLevel::Warning, "dialog", "MessageBox [%s] %s -> OK", c.c_str(), t.c_str());
        return HOST_IDOK;
    }
    return answer < 0 ? (okCancel ? HOST_IDCANCEL : HOST_IDOK) : answer;
}

int HostSdlChoiceBox(const char* title, const char* text, const std::vector<std::string>& buttons,
                     int defaultIndex)
{
    if (HostDialogsAnswerDefault()) {
        bool valid = defaultIndex >= 0 && defaultIndex < static_cast<int>(buttons.size());
        LogSkipped("choice box", Display(title), Display(text),
                   valid ? buttons[static_cast<size_t>(defaultIndex)] : std::string("(none)"));
        return defaultIndex;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = static_cast<int>(i) == defaultIndex
                           ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT
                           : 0;
        data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title;
    box.message = text;
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int answer = -1;
    const KeepGlCurrent keep;
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0 || answer >= static_cast<int>(buttons.size()))
        return defaultIndex;
    return answer;
}

namespace {

int Utf8Chars(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// One event of a line being typed: text, Backspace, Enter (done, OK) or Escape
// (done, not OK). True when the text changed.
bool TextEntryEvent(const SDL_Event& e, int maxChars, std::string& text, bool& done, bool& ok)
{
    if (e.type == SDL_TEXTINPUT) {
        std::string add = e.text.text;
        if (Utf8Chars(text) + Utf8Chars(add) <= maxChars)
            text += add;
        return true;
    }
    if (e.type != SDL_KEYDOWN)
        return false;
    if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
        done = ok = true;
    } else if (e.key.keysym.sym == SDLK_ESCAPE) {
        done = true;
    } else if (e.key.keysym.sym == SDLK_BACKSPACE && !text.empty()) {
        size_t i = text.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            --i;
        text.erase(i);
        return true;
    }
    return false;
}

} // namespace

bool HostSdlTextEntry(const char* title, const std::string& prompt, const std::string& initial, int maxChars,
                      std::string* out, const std::function<void()>& idle)
{
    if (HostDialogsAnswerDefault()) {
        LogSkipped("text entry", Display(title), "", "OK \"" + initial + "\"");
        if (out)
            *out = initial;
        return true;
    }
    const KeepGlCurrent keep;
    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, HOST_TEXT_ENTRY_WIDTH,
                                     HOST_TEXT_ENTRY_HEIGHT, 0);
    if (!w)
        return false;
    const Uint32 id = SDL_GetWindowID(w);
    HostTextEntryView view;
    view.prompt = prompt;
    view.text = initial;
    HostTextEntryButton held = HostTextEntryButton::None;
    SDL_StartTextInput();
    bool done = false, ok = false;
    while (!done) {
        // The window is drawn a frame at a time, so the caret blinks and the
        // owner's window (idle) keeps presenting while this one is modal.
        view.caretShown = (SDL_GetTicks() / 500) % 2 == 0;
        view.pressed = held;
        const std::vector<uint8_t> rgba = HostDrawTextEntry(view);
        if (SDL_Surface* target = SoftwareWindowSurface(w)) {
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint8_t*>(rgba.data()), HOST_TEXT_ENTRY_WIDTH, HOST_TEXT_ENTRY_HEIGHT, 32,
                HOST_TEXT_ENTRY_WIDTH * 4, SDL_PIXELFORMAT_RGBA32);
            if (picture) {
                SDL_BlitSurface(picture, nullptr, target, nullptr);
                SDL_FreeSurface(picture);
            }
            SDL_UpdateWindowSurface(w);
        }
        keep.Restore(); // the owner presents in idle() through its own context
        if (idle)
            idle();
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 33))
            continue;
        do {
            if (TextEntryEvent(e, maxChars, view.text, done, ok))
                continue;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == id) {
                done = true;
            } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == id &&
                       e.button.button == SDL_BUTTON_LEFT) {
                held = HostTextEntryButtonAt(e.button.x, e.button.y);
            } else if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == id &&
                       e.button.button == SDL_BUTTON_LEFT) {
                // A button answers when the press and the release are both on it.
                const HostTextEntryButton at = HostTextEntryButtonAt(e.button.x, e.button.y);
                if (at != HostTextEntryButton::None && at == held) {
                    done = true;
                    ok = at == HostTextEntryButton::Ok;
                }
                held = HostTextEntryButton::None;
            }
        } while (!done && SDL_PollEvent(&e));
    }
    SDL_StopTextInput();
    SDL_DestroyWindow(w);
    keep.Restore();
    if (ok && out)
        *out = view.text;
    return ok;
}

bool HostQueuedTextEntry(const std::string& initial, int maxChars, std::string* out)
{
    std::string text = initial;
    bool done = false, ok = false;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (!done && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) == 1)
            TextEntryEvent(e, maxChars, text, done, ok);
    }
    if (!done)
        ok = true; // neither Enter nor Escape: as OK would leave it
    if (ok && out)
        *out = text;
    return ok;
}

}  // namespace ov::host
