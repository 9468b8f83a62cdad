// The battle application's start and stop.
#include "battle3d/battle_app.h"

#include "battle3d/battle_actors.h"
#include "battle3d/scene_main.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_shader_mgr.h"

#include <atomic>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::battle3d {

namespace {

// Brings up the shared engine managers for a battle and takes them down again. A clock stored by
// SetNextClock is picked up when the next CApp is constructed. OnInit attaches the renderer,
// registers the actor factory and adds the scene before loading its tables; OnExit releases scenes
// and battle objects before the renderer and shaders.
constexpr int kBattleScene = 0;
std::atomic<CTimerClock*> g_nextClock{nullptr};

CTimerClock& NextClock()
{
    // The pointer is loaded once, so a store from another thread cannot slip a null in between the
    // test and the use. The clock is not owned here and must outlive its users.
    CTimerClock* c = g_nextClock.load();
    return c ? *c : CTimerClock::System();
}

} // namespace

void CApp::SetNextClock(CTimerClock* clock)
{
    g_nextClock.store(clock);
}

CApp::CApp() : CVApp(NextClock()) {}

int CApp::OnInit()
{
    CVScreen& screen = CVScreen::GetInstance();
    screen.backColor.Set(0, 0, 0, 255);
    screen.SetViewport(0, 0, screen.width, screen.height, 0.0f, 1.0f);
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    screen.SetRenderer(&renderer);
    CVShaderMgr::GetInstance().SetFolder(CVPath("Shader/"));
    renderer.Init();
    CVSceneMgr& scenes = CVSceneMgr::GetInstance();
    // Scenes left from an earlier run go before the battle scene takes its number.
    scenes.ReleaseAll();
    CVActorMgr::GetInstance().SetFactory(CreateBattleActor);
    CSceneMain& scene = CSceneMain::GetInstance();
    scenes.AddScene(kBattleScene, &scene);
    scene.LoadDataTables();
    scene.BuildWeaponCategoryLists();
    return 1;
}

void CApp::OnExit()
{
    // A battle still running (its window went away) releases its scene first.
    CSceneMain& scene = CSceneMain::GetInstance();
    if (scene.HasFlag(CV_SCENE_STARTED))
        scene.Stop();
    CVSceneMgr::GetInstance().ReleaseAll();
    ReleaseBattleObjects();
    CVActorMgr::GetInstance().SetFactory(nullptr);
    CVScreen& screen = CVScreen::GetInstance();
    screen.ReleaseTargets();
    CVRendererDefault::GetInstance().Release();
    screen.SetRenderer(nullptr);
    CVShaderMgr::GetInstance().ReleaseManagedGroup(-1);
    CSceneMain::GetInstance().ReleaseWeaponCategoryLists();
}

}  // namespace ov::battle3d
