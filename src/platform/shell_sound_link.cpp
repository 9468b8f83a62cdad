// Links the sound front to the sound manager and the movie player: the manager
// plays what the front asks, and the movie loop pumps the main window's messages
// and the pad through the shell. Tests that register their own sound manager
// first keep theirs. While the manager lives it answers the scripts' music-state
// query: playing while its music stream runs, else stopped (always, without a
// device).
#include "platform/frame_hooks.h"

#include "engine/sound/bgm_control.h"
#include "engine/sound/movie_player.h"
#include "engine/sound/sound_manager.h"
#include "platform/main_window.h"
#include "platform/p_bgm_state.h"
#include "platform/p_pad.h"

#include <atomic>

using namespace ov::sound;

namespace ov::platform {

namespace {

std::atomic<bool> g_inMovieLoop{false};
std::atomic<CSoundManager*> g_musicOwner{nullptr};

int MusicStreamState()
{
    CSoundManager* m = g_musicOwner.load();
    CBGMControl* music = m ? m->GetMusicControl() : nullptr;
    return music && music->IsPlaying() ? BGM_STREAM_PLAYING : BGM_STREAM_STOPPED;
}

class SoundManagerLink : public ShellSoundManager
{
public:
    SoundManagerLink()
    {
        g_musicOwner.store(&manager_);
        SetBgmStreamQuery(MusicStreamState);
    }
    ~SoundManagerLink() override
    {
        CSoundManager* mine = &manager_;
        if (g_musicOwner.compare_exchange_strong(mine, nullptr))
            SetBgmStreamQuery(nullptr);
    }

    bool IsInitialised() const override { return manager_.IsReady(); }
    void LoadEffects(const char* setName) override { manager_.LoadEffectBank(setName); }
    void PlayEffect(int channel, int effect, int key, int volume, int pan) override
    {
        manager_.Play(channel, effect, key, volume, pan);
    }
    void StopEffect(int channel, int flag) override
    {
        manager_.StopChannel(channel, static_cast<uint8_t>(flag));
    }
    int PlayMusic(const char* name, int loop, int volume) override
    {
        return manager_.PlayMusic(name, loop, 0, volume, 0);
    }
    int StopMusic() override { return manager_.StopMusic() ? 1 : 0; }
    void SetMusicVolume(int volume) override { manager_.SetMusicVolume(volume); }
    void PlayVoice(const char* name, int volume) override { manager_.PlayVoice(name, volume); }
    int StopVoice() override { return manager_.StopVoice() ? 1 : 0; }
    void Update() override { manager_.Update(); }
    void* DirectSound() override { return CSoundManager::GetDevice(); }

private:
    CSoundManager manager_;
};

ShellSoundManager* MakeSoundManager()
{
    CSoundManager::SetMainWindow(GetMainWindow());
    return new SoundManagerLink();
}

// One window message while a movie plays; a close that arrives meanwhile sees the
// movie playing.
void PumpDuringMovie()
{
    g_inMovieLoop = true;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_inMovieLoop = false;
}

RECT MainClientRect()
{
    RECT r{0, 0, 0, 0};
    GetClientRect(GetMainWindow(), &r);
    return r;
}

} // namespace

void RegisterDefaultSoundLink()
{
    if (!SoundManagerFactory())
        RegisterSoundManagerFactory(MakeSoundManager);
    if (!MovieHooks().isMoviePlaying) {
        ShellMovieHooks movie;
        movie.isMoviePlaying = [] { return g_inMovieLoop.load(); };
        movie.endMovieWait = [] { SetMovieIdle(true); };
        RegisterMovieHooks(movie);
        MovieHostHooks host;
        host.pumpMessage = PumpDuringMovie;
        host.padUpdate = p_pad_update;
        host.mouseLeftPressed = p_pad_left_click;
        host.mainWindow = GetMainWindow;
        host.clientRect = MainClientRect;
        SetMovieHostHooks(host);
    }
}

}  // namespace ov::platform
