/*
 * Runs the application one frame at a time: CVApp::Frame measures time, reads input, updates the
 * current scene through CVSceneMgr and then draws it between the menu and font steps of the
 * registered services. The manager starts and stops scenes, switching at the end of its own
 * Update, while a scene applies its delayed state changes at the end of UpdateFrame. The service
 * pointer, current application and sound hooks are process-wide and carry no lock here.
 */
#include "engine/core/engine_scene.h"

#include "engine/core/input_mgr.h"
#include "engine/core/res_mgr.h"

namespace ov::core {

namespace {

CVAppServices g_noServices;
// Points at a do-nothing object instead of null, so GetAppServices can return a reference without
// a check.
CVAppServices* g_services = &g_noServices;
CVApp* g_currentApp = nullptr;
CVPlaySoundHook g_playSound = nullptr;
CVStopSoundHook g_stopSound = nullptr;

} // namespace

void SetAppServices(CVAppServices* services)
{
    g_services = services != nullptr ? services : &g_noServices;
}

void RestartFrameTimer()
{
    if (g_currentApp != nullptr) {
        g_currentApp->RestartTimer();
    }
}

CVAppServices& GetAppServices()
{
    return *g_services;
}

// ---- CVScene ----

CVScene::CVScene(int32_t sceneId, int32_t kind) : CVListBase(kind), m_sceneId(sceneId) {}

// A request for the state already requested is dropped, so asking again during a delay neither
// restarts the wait nor changes the value.
void CVScene::ChangeState(int32_t state, int32_t changeValue, uint32_t wait)
{
    if (state == m_requested) {
        return;
    }
    m_requested = state;
    m_changeValue = changeValue;
    if (wait == 0) {
        OnStateChange();
        m_previous = m_state;
        m_state = m_requested;
        m_framesInState = 0;
        m_subStateFrames = 0;
        m_wait = 0;
        SetFlag(CV_SCENE_CHANGE_VALUE, changeValue != 0);
        return;
    }
    m_wait = wait;
    SetFlag(CV_SCENE_PENDING, true);
}

// Each state keeps its own slot, so a state entered again finds the sub-state it last had. A set
// made inside Update also holds back that frame's count, so the next Update still reads 0
// sub-state frames.
void CVScene::SetSubState(int32_t value)
{
    if (m_state >= 0 && m_state < STATE_COUNT) {
        m_subStates[m_state] = value;
    }
    m_subStateFrames = 0;
    m_subStateSet = 1;
}

int32_t CVScene::GetSubState() const
{
    return (m_state >= 0 && m_state < STATE_COUNT) ? m_subStates[m_state] : 0;
}

int CVScene::Start()
{
    if (HasFlag(CV_SCENE_STARTED)) {
        return 1;
    }
    m_frameCount = 0;
    m_framesInState = 0;
    m_wait = 0;
    // Clears bits 0 to 5 and keeps the higher ones. It comes before Init, so a flag or delayed
    // change that Init sets survives.
    m_flags &= ~0x3Fu;
    GetAppServices().ResetCurvePools();
    Init();
    SetFlag(CV_SCENE_STARTED, true);
    return 1;
}

int CVScene::Stop()
{
    m_flags = 0;
    Exit();
    SetFlag(CV_SCENE_STARTED, false);
    return 1;
}

void CVScene::CompleteChange()
{
    OnStateChange();
    m_state = m_requested;
    m_framesInState = 0;
    m_subStateFrames = 0;
    SetFlag(CV_SCENE_PENDING, false);
    SetFlag(CV_SCENE_CHANGE_VALUE, m_changeValue != 0);
}

// Hidden, frozen and paused scenes return before the counters, so a delayed change is held until
// updates resume. ChangeState(3, 0, 2) called inside Update leaves m_wait at 1 after that frame
// and 0 after the next, where the change completes; the third Update is the first to see state 3.
int CVScene::UpdateFrame()
{
    if (HasFlag(CV_SCENE_HIDDEN) || !HasFlag(CV_SCENE_STARTED)) {
        return 0;
    }
    if (HasFlag(CV_SCENE_FROZEN)) {
        return 1;
    }
    if (HasFlag(CV_SCENE_PAUSED | CV_SCENE_UPDATE_PAUSED)) {
        UpdatePaused();
        return 1;
    }
    m_subStateSet = 0;
    Update();
    ++m_frameCount;
    if (m_state == m_requested) {
        ++m_framesInState;
    }
    if (m_subStateSet == 0) {
        ++m_subStateFrames;
    }
    if (m_wait > 0) {
        --m_wait;
    }
    if (m_state != m_requested && m_wait == 0) {
        CompleteChange();
    }
    return 1;
}

int CVScene::DrawFrame()
{
    if (HasFlag(CV_SCENE_HIDDEN | CV_SCENE_FROZEN) || !HasFlag(CV_SCENE_STARTED)) {
        return 0;
    }
    if (HasFlag(CV_SCENE_PAUSED)) {
        DrawPaused();
    } else {
        Draw();
    }
    return 1;
}

// ---- CVSceneMgr ----

CVSceneMgr::CVSceneMgr()
{
    for (int32_t& id : m_stack) {
        id = -1;
    }
}

CVSceneMgr& CVSceneMgr::GetInstance()
{
    static CVSceneMgr instance;
    return instance;
}

void CVSceneMgr::AddScene(int32_t sceneId, CVScene* scene)
{
    m_scenes.AddTail(scene);
    scene->SetSceneId(sceneId);
    scene->SetSortKey(static_cast<float>(sceneId));
    m_scenes.Sort();
}

CVScene* CVSceneMgr::FindScene(int32_t sceneId) const
{
    for (CVListBase* e = m_scenes.GetFirst(); e != nullptr; e = e->GetNext()) {
        auto* scene = static_cast<CVScene*>(e);
        if (scene->GetSceneId() == sceneId) {
            return scene;
        }
    }
    return nullptr;
}

CVScene* CVSceneMgr::GetCurrentScene() const
{
    return FindScene(m_stack[m_top]);
}

void CVSceneMgr::RequestScene(int32_t sceneId, void* handOver, const uint32_t* handOverFlags)
{
    m_requested = sceneId;
    m_handOver = handOver;
    m_handOverFlags = handOverFlags != nullptr ? *handOverFlags : 0;
}

// Slot 0 is kept because SwitchScene still has to copy it to m_previousBase.
void CVSceneMgr::ResetStack()
{
    m_top = 0;
    for (int i = 1; i < STACK_SIZE; ++i) {
        m_stack[i] = -1;
    }
}

int CVSceneMgr::IsChanging() const
{
    CVScene* scene = GetCurrentScene();
    // With no current scene nothing can hold up a switch, so the first requested scene starts at
    // once.
    if (scene == nullptr) {
        return 0;
    }
    if (scene->HasFlag(CV_SCENE_PENDING)) {
        return 1;
    }
    return scene->GetState() != scene->GetNextState() ? 1 : 0;
}

void CVSceneMgr::SwitchScene()
{
    if (CVScene* current = GetCurrentScene()) {
        current->Stop();
        current->SetFlag(CV_SCENE_BIT5, false);
    }
    if (CVScene* next = FindScene(m_requested)) {
        ResetStack();
        m_previousBase = m_stack[0];
        // Set before Start, so the new scene's Init already finds itself as the current scene.
        m_stack[0] = m_requested;
        next->Start();
    }
}

void CVSceneMgr::Update()
{
    if (CVScene* scene = GetCurrentScene()) {
        scene->UpdateFrame();
    }
    // The switch follows the old scene's update in the same call, so the new scene can be drawn
    // before its first UpdateFrame. Requesting the scene already in slot 0 switches nothing.
    if (m_stack[0] != m_requested && IsChanging() == 0) {
        SwitchScene();
    }
}

void CVSceneMgr::Draw(int pass)
{
    CVScene* scene = GetCurrentScene();
    if (scene != nullptr && (scene->HasFlag(CV_SCENE_DRAW_PASS) ? 1 : 0) == pass) {
        scene->DrawFrame();
    }
}

void CVSceneMgr::ReleaseAll()
{
    for (int32_t& id : m_stack) {
        id = -1;
    }
    m_top = 0;
    m_requested = -1;
    m_previousBase = -1;
    m_handOver = nullptr;
    m_scenes.RemoveAll(-1);
}

// ---- CVApp ----

CVApp::~CVApp()
{
    if (g_currentApp == this) {
        g_currentApp = nullptr;
    }
}

CVApp* CVApp::GetCurrent()
{
    return g_currentApp;
}

int CVApp::Init(HWND window, HINSTANCE instance)
{
    m_window = window;
    m_instance = instance;
    m_flags = 0;
    CVMemory::GetInstance().Reset();
    CVResMgr::GetInstance().RemoveAll();
    if (OnInit() == 0) {
        return 0;
    }
    // Read after OnInit, so loading time does not count towards the first frame.
    m_lastFrameTime = m_clock.MultimediaTime();
    g_currentApp = this;
    return 1;
}

int CVApp::Frame()
{
    uint32_t now = m_clock.MultimediaTime();
    m_frameTime = now;
    float rate = g_currentApp != nullptr ? g_currentApp->m_frameRate : m_frameRate;
    // At 60 fps a frame is 16.67 ms: 33 ms gives 1.98 frames, while 200 ms gives 12 and is cut to
    // 10. The unsigned subtraction stays right when the millisecond counter wraps.
    m_elapsedFrames = static_cast<float>(now - m_lastFrameTime) / (1000.0f / rate);
    if (m_elapsedFrames > 10.0f) {
        m_elapsedFrames = 10.0f;
    }
    m_lastFrameTime = now;

    uint32_t t = m_clock.MultimediaTime();
    // Two frames within one millisecond would divide by zero, so the last rate stands; a 16 ms gap
    // gives 62.
    if (t != m_lastRateTime) {
        m_measuredRate = 1000u / (t - m_lastRateTime);
        m_lastRateTime = t;
    }
    bool count = (m_flags & COUNT_GATE) == 0 || (m_flags & COUNT_FORCE) != 0;

    CVAppServices& services = GetAppServices();
    CVInputMgr::GetInstance().Update();
    services.ClearFontQueues();
    services.UpdateMenus();
    services.AdvanceSprites(1.0f / m_frameRate);
    CVSceneMgr::GetInstance().Update();
    OnIdle();
    if (count) {
        ++m_frameCount;
    }
    services.BeginScreenFrame();
    services.DrawMenus();
    CVSceneMgr::GetInstance().Draw(0);
    services.DrawFontQueues();
    services.EndScreenFrame();
    return IsQuitRequested() ? 0 : 1;
}

void CVApp::Shutdown()
{
    // Runs while the scenes are still registered, so OnExit can use them.
    OnExit();
    CVAppServices& services = GetAppServices();
    CVSceneMgr::GetInstance().ReleaseAll();
    services.ReleaseMenus();
    services.ReleaseLights();
    services.ReleaseModels();
    services.ReleaseActors();
    services.ReleaseCameras();
    services.ReleaseSprites();
    services.ReleaseMaterials();
    services.ReleaseTextures();
    services.ReleaseFonts();
    services.ReleasePostEffect();
    CVInputMgr::GetInstance().Release();
    CVResMgr::GetInstance().RemoveAll();
    CVMemory::GetInstance().Reset();
}

void CVApp::SetSoundHooks(CVPlaySoundHook play, CVStopSoundHook stop)
{
    g_playSound = play;
    g_stopSound = stop;
}

int CVApp::PlaySoundHook(int32_t effect, int32_t flag)
{
    // Only the low byte of the flag reaches the hook: 256 arrives as 0.
    return g_playSound != nullptr ? g_playSound(effect, static_cast<uint8_t>(flag)) : 0;
}

int CVApp::StopSoundHook(intptr_t handle)
{
    return g_stopSound != nullptr ? g_stopSound(handle) : 0;
}

} // namespace ov::core
