// The movie loop over the DirectShow-shaped graph.
#include "engine/sound/movie_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/sound/sound_files.h"
#include "engine/sound/sound_levels.h"
#include "engine/sound/sound_manager.h"

using namespace ov::host;

namespace ov::sound {

namespace {

// Plays a movie by running a DirectShow-style filter graph, holding the calling thread until
// playback is over. Play takes the host hooks and the frame sink once at its start, so they must
// be set beforehand; it then resolves the file, sets up the graph and loops over messages, input
// and a short wait for completion. The idle flag is shared with the outside: Play clears it once
// the graph runs and raises it at the end, and raising it in between, for instance from a hook,
// ends the loop.
std::mutex g_hooksLock;
MovieHostHooks g_hooks;
std::atomic<IMovieFrameSink*> g_sink{nullptr};
std::atomic<bool> g_idle{false};

// Returning a copy means the lock is not held while hooks run, so a hook may itself call
// SetMovieHostHooks.
MovieHostHooks Hooks()
{
    std::lock_guard<std::mutex> hold(g_hooksLock);
    return g_hooks;
}

constexpr int MAX_REPAINTS = 12;
constexpr auto FRAME = std::chrono::microseconds(1000000 / 30);

} // namespace

void SetMovieHostHooks(const MovieHostHooks& hooks)
{
    std::lock_guard<std::mutex> hold(g_hooksLock);
    g_hooks = hooks;
}

void SetMovieFrameSink(IMovieFrameSink* sink)
{
    g_sink = sink;
}
bool IsMovieIdle()
{
    return g_idle;
}
void SetMovieIdle(bool idle)
{
    g_idle = idle;
}

std::string MovieFileName(const char* path)
{
    std::string name(path ? path : "");
    // The cut comes before the extension is added, so a name without a dot can reach 259
    // characters. A null path gives ".MPG".
    if (name.size() > 255)
        name.resize(255);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name + ".MPG";
    name.resize(dot + 1);
    return name + "MPG";
}

CMoviePlayer::CMoviePlayer() : m_ready(true) {}

CMoviePlayer::~CMoviePlayer()
{
    m_ready = false;
}

int CMoviePlayer::Play(const char* path, int, int level)
{
    const std::string name = MovieFileName(path);
    if (!m_ready)
        return -1;
    const MovieHostHooks hooks = Hooks();
    std::string disk;
    if (!MakeSoundDiskPath(name.c_str(), &disk))
        return 0;

    IGraphBuilder* graph = nullptr;
    if (FAILED(CreateFilterGraph(&graph)))
        return 0;
    graph->SetAudioDevice(CSoundManager::GetDevice());
    graph->SetFrameSink(g_sink.load());
    RECT client = hooks.clientRect ? hooks.clientRect() : RECT{0, 0, 1920, 1080};
    // The steps run in order and the first failure skips the rest. The window is hidden and
    // detached from its owner before the graph is released.
    if (FAILED(graph->RenderFile(ResolveSoundPath(disk).c_str(), nullptr)) ||
        FAILED(graph->put_Owner(hooks.mainWindow ? hooks.mainWindow() : nullptr)) ||
        FAILED(graph->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) ||
        FAILED(graph->SetWindowPosition(client.left, client.top, client.right - client.left,
                                        client.bottom - client.top))) {
        graph->put_Visible(0);
        graph->put_Owner(nullptr);
        graph->Release();
        SetMovieIdle(true);
        return 0;
    }
    long width = 0, height = 0;
    // The size is needed for trimming: a 640 x 480 picture is shown as 639 x 479 from (1, 1).
    graph->GetVideoSize(&width, &height);
    // The first row and column of the picture are not shown.
    graph->SetSourcePosition(1, 1, width - 1, height - 1);
    graph->put_Volume(SoundLevelToVolume(level));
    graph->Run();
    bool graphRunning = true;
    int repaints = 0;
    // The flag is still true from an earlier movie and would end the loop on its first pass.
    SetMovieIdle(false);

    long code = 0;
    intptr_t p1 = 0, p2 = 0;
    // A zero timeout only polls. Completion seen here skips the Stop call below; completion seen
    // in the loop does not.
    if (SUCCEEDED(graph->GetEvent(&code, &p1, &p2, 0)) && code == EC_COMPLETE)
        graphRunning = false;

    const auto frameStart = std::chrono::steady_clock::now();
    while (true) {
        if (hooks.pumpMessage)
            hooks.pumpMessage();
        if (hooks.padUpdate)
            hooks.padUpdate();
        // This wait also paces the loop, so the hooks run about 30 times a second.
        if (SUCCEEDED(graph->WaitForCompletion(33, &code)) && code == EC_COMPLETE)
            break;
        if (hooks.mouseLeftPressed && hooks.mouseLeftPressed())
            break;
        if (IsMovieIdle())
            break;
    }
    if (graphRunning) {
        if (repaints < MAX_REPAINTS && hooks.invalidateWindow) {
            ++repaints;
            hooks.invalidateWindow();
        }
        // Wait for the rest of the frame period, as the frame timer would.
        const auto elapsed = std::chrono::steady_clock::now() - frameStart;
        // With 50000 us elapsed, 16667 us of the second period are used and the sleep is 16666 us.
        std::this_thread::sleep_for(FRAME - elapsed % FRAME);
        graph->Stop();
    }
    graph->put_Visible(0);
    graph->put_Owner(nullptr);
    graph->Release();
    SetMovieIdle(true);
    return 0;
}

}  // namespace ov::sound
