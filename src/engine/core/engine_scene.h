// The engine's own application frame: CVApp, driven once per drawn frame by
// its host window (the 3D battle window); CVSceneMgr, holding the registered
// scenes and switching between them on request; CVScene, the base of the
// battle scenes, with numbered states, delayed state changes and sub-states.
// Work of the graphics and UI layers (fonts, menus, sprites, the screen) is
// reached through CVAppServices, which those layers register.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/frame_timer.h"
#include "host/win32_types.h"

#include <cstdint>

namespace ov::core {

// Scene flag bits.
enum : uint32_t
{
    CV_SCENE_STARTED = 1u << 0,
    CV_SCENE_HIDDEN = 1u << 1,        // neither updated nor drawn
    CV_SCENE_PAUSED = 1u << 2,        // paused update and draw run instead
    CV_SCENE_FROZEN = 1u << 3,        // started, but no update and no draw
    CV_SCENE_PENDING = 1u << 4,       // a delayed state change waits
    CV_SCENE_BIT5 = 1u << 5,          // cleared on start and when stopped by the manager
    CV_SCENE_DRAW_PASS = 1u << 6,     // drawn by the manager's draw call of pass 1
    CV_SCENE_UPDATE_PAUSED = 1u << 7, // paused update, normal draw
    CV_SCENE_CHANGE_VALUE = 1u << 8,  // the value given with the last state change
};

class CVScene : public CVListBase
{
public:
    static constexpr int STATE_COUNT = 256;

    CVScene(int32_t sceneId, int32_t kind);

    virtual int Init() { return 1; }
    virtual int Update() { return 1; }
    virtual int Draw() { return 1; }
    virtual int UpdatePaused() { return 1; }
    virtual int DrawPaused() { return 1; }
    virtual int Exit() { return 1; }
    virtual int SceneHookA() { return 1; }
    virtual int SceneHookB() { return 1; }
    virtual int OnMessage(int32_t, intptr_t, intptr_t) { return 1; }
    // Changes now (wait 0) or at the end of the wait-th following update.
    virtual void ChangeState(int32_t state, int32_t changeValue, uint32_t wait);
    virtual int32_t GetState() const { return m_state; }
    virtual int32_t GetNextState() const { return m_requested; }
    // Called before a change takes effect; still sees the old state.
    virtual void OnStateChange() {}
    // The sub-state of the current state (states outside 0..255 hold none).
    virtual void SetSubState(int32_t value);
    virtual int32_t GetSubState() const;

    int Start();
    int Stop();
    int UpdateFrame();
    int DrawFrame();

    int32_t GetSceneId() const { return m_sceneId; }
    void SetSceneId(int32_t id) { m_sceneId = id; }
    int32_t GetPreviousState() const { return m_previous; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetFramesInState() const { return m_framesInState; }
    uint32_t GetSubStateFrames() const { return m_subStateFrames; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlag(uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    bool HasFlag(uint32_t bits) const { return (m_flags & bits) != 0; }

private:
    void CompleteChange();

    int32_t m_sceneId = 0;
    int32_t m_state = 0;
    int32_t m_previous = 0;
    int32_t m_requested = 0;
    uint32_t m_wait = 0;
    int32_t m_changeValue = 0;
    uint32_t m_frameCount = 0;
    uint32_t m_framesInState = 0;
    int32_t m_subStates[STATE_COUNT] = {};
    uint32_t m_subStateFrames = 0;
    uint32_t m_subStateSet = 0;
    uint32_t m_flags = 0;
};

class CVSceneMgr
{
public:
    static constexpr int STACK_SIZE = 5;

    CVSceneMgr();
    virtual ~CVSceneMgr() { ReleaseAll(); }
    CVSceneMgr(const CVSceneMgr&) = delete;
    CVSceneMgr& operator=(const CVSceneMgr&) = delete;

    static CVSceneMgr& GetInstance();

    // Registers the scene under the id; scenes stay in ascending id order.
    void AddScene(int32_t sceneId, CVScene* scene);
    CVScene* FindScene(int32_t sceneId) const;
    CVScene* GetCurrentScene() const;
    // The switch happens in a later Update, once no state change is under way.
    void RequestScene(int32_t sceneId, void* handOver, const uint32_t* handOverFlags);
    void ResetStack();
    int IsChanging() const;
    void Update();
    void Draw(int pass);
    void ReleaseAll();

    int32_t GetRequestedScene() const { return m_requested; }
    int32_t GetPreviousBaseScene() const { return m_previousBase; }
    void* GetHandOver() const { return m_handOver; }
    uint32_t GetHandOverFlags() const { return m_handOverFlags; }

private:
    void SwitchScene();

    CVList m_scenes;
    int32_t m_stack[STACK_SIZE];
    int32_t m_top = 0;
    int32_t m_requested = -1;
    int32_t m_previousBase = -1;
    uint32_t m_handOverFlags = 0;
    void* m_handOver = nullptr;
};

// Per-frame and shutdown work of the graphics and UI layers; every step does
// nothing until those layers register their own.
class CVAppServices
{
public:
    virtual ~CVAppServices() = default;
    virtual void ClearFontQueues() {}
    virtual void UpdateMenus() {}
    virtual void AdvanceSprites(float /*seconds*/) {}
    virtual void BeginScreenFrame() {}
    virtual void DrawMenus() {}
    virtual void DrawFontQueues() {}
    virtual void EndScreenFrame() {}
    virtual void ResetCurvePools() {}
    virtual void ReleaseMenus() {}
    virtual void ReleaseLights() {}
    virtual void ReleaseModels() {}
    virtual void ReleaseActors() {}
    virtual void ReleaseCameras() {}
    virtual void ReleaseSprites() {}
    virtual void ReleaseMaterials() {}
    virtual void ReleaseTextures() {}
    virtual void ReleaseFonts() {}
    virtual void ReleasePostEffect() {}
};

void SetAppServices(CVAppServices* services);
// Restarts the running application's frame timing (nothing without one).
void RestartFrameTimer();
CVAppServices& GetAppServices();

using CVPlaySoundHook = int (*)(int32_t effect, uint8_t flag);
using CVStopSoundHook = int (*)(intptr_t handle);

class CVApp
{
public:
    enum : uint32_t
    {
        QUIT = 1u << 0,
        COUNT_GATE = 1u << 1,
        COUNT_FORCE = 1u << 2
    };

    explicit CVApp(CTimerClock& clock = CTimerClock::System()) : m_clock(clock) {}
    virtual ~CVApp();
    CVApp(const CVApp&) = delete;
    CVApp& operator=(const CVApp&) = delete;

    virtual int OnInit() { return 1; }
    virtual int OnIdle() { return 1; }
    virtual void OnExit() {}
    virtual int OnMessage(uint32_t, WPARAM, LPARAM) { return 1; }

    int Init(HWND window, HINSTANCE instance);
    // One frame; 1 to go on, 0 once quit was requested.
    int Frame();
    void Shutdown();
    bool IsQuitRequested() const { return (m_flags & QUIT) != 0; }
    void RequestQuit() { m_flags |= QUIT; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    static CVApp* GetCurrent();
    // The next frame's step is measured from now.
    void RestartTimer() { m_lastFrameTime = m_frameTime = m_clock.MultimediaTime(); }
    static void SetSoundHooks(CVPlaySoundHook play, CVStopSoundHook stop);
    static int PlaySoundHook(int32_t effect, int32_t flag);
    static int StopSoundHook(intptr_t handle);

    HWND GetWindow() const { return m_window; }
    float GetElapsedFrames() const { return m_elapsedFrames; }
    uint32_t GetMeasuredRate() const { return m_measuredRate; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    float GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(float fps) { m_frameRate = fps; }
    float GetAnimationRate() const { return m_animationRate; }

private:
    CTimerClock& m_clock;
    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    uint32_t m_lastFrameTime = 0;
    uint32_t m_frameTime = 0;
    float m_elapsedFrames = 0.0f;
    uint32_t m_lastRateTime = 0;
    uint32_t m_measuredRate = 0;
    uint32_t m_flags = 0;
    uint32_t m_frameCount = 0;
    float m_frameRate = 60.0f;
    float m_animationRate = 24.0f;
};

} // namespace ov::core
