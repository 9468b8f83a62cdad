// Shared pieces of the platform tests: a temporary program folder, a draw device
// that records the calls it gets, and SDL event injection.
#pragma once

#include "platform/frame_hooks.h"
#include "platform/shell_services.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shelltest {

// A fresh folder that stands for "next to the program", removed afterwards.
struct TempProgramDir
{
    std::filesystem::path path;
    TempProgramDir()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char templ[] = "/tmp/ostrevan-test-XXXXXX";
        path = mkdtemp(templ);
        // The program folder is set first, since the save folder is made inside it.
        ov::platform::ShellSetProgramDir(path.string());
        ov::platform::ShellCreateSaveFolder();
    }
    ~TempProgramDir()
    {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path Save(const std::string& name) const { return path / "SAVEDATA" / name; }
};

// A file that is missing or cannot be opened gives an empty vector, the same as an empty file;
// check with exists where the difference matters.
inline std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    // Opening truncates, so no tail of a longer old file is left behind.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Logs every call as a short word, and serves a render target for the capture.
class RecordingDevice : public ov::platform::ShellDrawDevice
{
public:
    std::vector<std::string> calls;
    std::vector<ov::platform::ShellVertex2D> lastStrip;
    std::vector<uint8_t> target;
    int targetWidth = 0, targetHeight = 0;

    void BeginFrame(uint32_t) override { calls.push_back("BeginFrame"); }
    void FlushQueue() override { calls.push_back("FlushQueue"); }
    void SetRenderMode(int m, int v) override
    {
        calls.push_back("SetRenderMode " + std::to_string(m) + "," + std::to_string(v));
    }
    void EndScene(int) override { calls.push_back("EndScene"); }
    void Present() override { calls.push_back("Present"); }
    void ReleaseDeferredTextures() override { calls.push_back("ReleaseTextures"); }
    void* CreateRenderTarget(int w, int h, int, int) override
    {
        calls.push_back("CreateRenderTarget " + std::to_string(w) + "x" + std::to_string(h));
        return nullptr;
    }
    void SetTexture(void*) override { calls.push_back("SetTexture"); }
    void DrawStrip2D(int kind, const ov::platform::ShellVertex2D* v, int n) override
    {
        calls.push_back("DrawStrip2D " + std::to_string(kind));
        // The vertices are copied, so a test can look at them after the caller's array is gone.
        lastStrip.assign(v, v + n);
    }
    bool LockRenderTarget0(const uint8_t** bits, int* pitch, int* w, int* h) override
    {
        // Without MakeTarget the lock fails and leaves the outputs untouched. After a successful
        // lock the pointer leads into target itself and holds until the next MakeTarget resizes
        // it.
        if (target.empty())
            return false;
        *bits = target.data();
        *pitch = targetWidth * 4;
        *w = targetWidth;
        *h = targetHeight;
        return true;
    }
    void MakeTarget(int w, int h)
    {
        targetWidth = w;
        targetHeight = h;
        target.resize(static_cast<size_t>(w) * h * 4);
        // Each pixel adds 7 and each channel 31, modulo 256: pixel 1 is 7, 38, 69, 100.
        // Neighbouring pixels and channels thus differ, and a copy that is off by one shows up.
        // The pattern repeats after 256 pixels.
        for (size_t i = 0; i < target.size(); ++i)
            target[i] = static_cast<uint8_t>((i / 4) * 7 + (i % 4) * 31);
    }
};

inline void InjectMouseButton(Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A fixed position; the shell test expects the pointer at 100, 50 after a click.
    e.button.x = 100;
    e.button.y = 50;
    // SDL copies the event into its queue, so the local one may go out of scope.
    SDL_PushEvent(&e);
}

inline void InjectKey(SDL_Keycode key, bool down, Uint16 mod = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    // The state is set to match the event type, so code that reads either sees the same press or
    // release.
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

inline void InjectWheel(int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

inline void InjectMotion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The absolute position alone is given; the relative motion stays 0 from the initialiser.
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// What d1 and d2 mean depends on the event, such as the new width and height for a resize; a close
// needs neither.
inline void InjectWindowEvent(Uint8 event, int d1 = 0, int d2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = d1;
    e.window.data2 = d2;
    SDL_PushEvent(&e);
}

} // namespace shelltest
