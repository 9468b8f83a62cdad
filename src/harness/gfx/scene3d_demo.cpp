// The 3D demo scene.
#include "harness/gfx/scene3d_demo.h"

#include "engine/core/c_rand.h"
#include "engine/core/frame_timer.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_actor_mgr.h"
#include "engine/gfx/cv_camera.h"
#include "engine/gfx/cv_light.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_renderer.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/draw_device.h"
#include "engine/gfx/mesh_queue.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace ov::core;

namespace ov::gfx {

namespace {

// Runs a small 3D scene with a fixed time step and a fixed random seed. The CVDemoApp constructor
// installs the services and the clock override, Start registers CVDemoScene and takes the first
// Step, and each further Step advances the clock, lets the application run the scene and flushes
// the mesh queues to the draw device. The scene works through the engine's singletons, so the
// destructor takes them down in a set order. WriteDemoFilter stands apart and writes a generated
// TGA image.
const CVFrameClock kFixedStep{1.0f, 60.0f, 24.0f};

// The fallback when the constructor is given no services. Being static, it outlives the
// application that points at it.
CVGfxAppServices& Services()
{
    static CVGfxAppServices services;
    return services;
}

} // namespace

// A clock that advances one target frame per read pair, so the application's
// own frame counters move as they would at 60 frames a second.
class CVDemoApp::FixedClock : public CFixedFrameClock
{
};

// ---- CVDemoScene ----

int CVDemoScene::Init()
{
    frame = 0;
    ov::core::CSrand(7);
    CVScreen& screen = CVScreen::GetInstance();
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    screen.SetRenderer(&renderer);
    renderer.Init();
    screen.SetProjection(60.0f, float(screen.projHeight) / float(screen.projWidth), 0.1f, 2000.0f);
    // The back colour, the fog, the draw colour and the clear colour in Step share one grey, so
    // geometry fades into the background between distances 20 and 45. Change them together.
    screen.backColor.Set(120, 130, 150, 255);
    screen.SetFog(CVColor{120, 130, 150, 255}, 20.0f, 45.0f);
    if (g_pDrawDevice) {
        g_pDrawDevice->SetDrawParams(screen.fogNear, screen.fogFar, 0.5f);
        g_pDrawDevice->SetColorRGB(120, 130, 150);
    }
    CVColor sun{110, 105, 95, 255}, dim{80, 80, 80, 255}, none{0, 0, 0, 255};
    CVLightMgr::GetInstance().AddDirectionalLight(sun, dim, none, CVVector3(0.3f, -1, 0.5f), -1, -1);

    CVActorMgr& actors = CVActorMgr::GetInstance();
    ground = actors.Create("DEMO3D/ground.vmx", 0);
    tank = actors.Create("DEMO3D/tank.vpk", 0);
    marked = actors.Create("DEMO3D/tank.vpk", 0);
    // Stops before the lines below use the pointers. The ground needs only its actor, the two
    // tanks their models as well.
    if (!ground || !tank || !marked || !tank->model || !marked->model)
        return 0;
    tank->SetAnimation(0, 0); // "idle"
    tank->SetAnimation(1, 0); // "turn"
    tank->SetPlacement({CVVector3(0, 0, 0), CVVector3(0, 20, 0), 1});
    marked->userWord = 1; // drawn again as its shadow
    marked->SetAnimation(1, -1);
    marked->SetPlacement({CVVector3(-5, 1.5f, 4), CVVector3(0, -35, 0), 1});

    CVCamera* camera = CVCameraMgr::GetInstance().AddCamera();
    camera->up.Set(0, 1, 0);
    camera->target.world.Set(-1, 1, 1);

    renderer.SetFilterTexture("BG/FILTER.TGA");
    renderer.postEffect.scrollOn = 1;
    renderer.postEffect.filterAlpha = renderer.postEffect.flashAlpha = 1.0f;
    renderer.fadeOut = 0; // held closed until the opening frame

    CVParticleMgr& particles = CVParticleMgr::GetInstance();
    particles.Load("PARTICLE/burst.txt");
    if (CVParticleEmitter* e = particles.FindEmitter("burst")) {
        CVEmitterSpawn s;
        s.attachMode = 1;
        s.attachNode = tank->FindNode("barrel");
        s.active = 1;
        burst = e->Spawn(s);
    }
    return burst ? 1 : 0;
}

int CVDemoScene::Update()
{
    ++frame;
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    if (frame == OPENING_FRAME)
        renderer.fadeOut = 1;
    if (frame == CLOSING_FRAME)
        renderer.fadeOut = 0;
    if (CVCamera* c = CVCameraMgr::GetInstance().GetCurrent()) {
        // The camera circles the target point (-1, 1, 1) at radius 13, starting from 30 degrees
        // with 0.75 more per frame, a full turn in 480 frames. At frame 80 the angle is 90 degrees
        // and the position (12, 6, 1).
        float a = (30.0f + 0.75f * static_cast<float>(frame)) * CV_DEG_TO_RAD;
        c->pos.world.Set(-1 + 13.0f * std::sin(a), 6.0f, 1 - 13.0f * std::cos(a));
    }
    CVLightMgr::GetInstance().UpdateLives();
    renderer.Update();
    CVActorMgr::GetInstance().StepAll();
    // Comes after the actors, as the burst is attached to a node of the tank.
    CVParticleMgr::GetInstance().Update();
    return 1;
}

int CVDemoScene::Draw()
{
    CVRendererDefault& renderer = CVRendererDefault::GetInstance();
    renderer.SetMode(0);
    renderer.Draw();
    CVParticleMgr::GetInstance().Draw();
    // Drawn last, so the effect lies over both the scene and the particles.
    renderer.DrawPostEffect();
    return 1;
}

int CVDemoScene::Exit()
{
    CVParticleMgr::GetInstance().ReleaseAll();
    return 1;
}

// ---- CVDemoApp ----

CVDemoApp::CVDemoApp(CVAppServices* services) : m_clock(new FixedClock), m_app(new CVApp(*m_clock))
{
    // Services and clock override are global settings that the destructor sets back to null, so
    // two of these applications cannot overlap. m_app is built from *m_clock, so m_clock has to be
    // declared first in the class.
    SetAppServices(services ? services : &Services());
    SetFrameClockOverride(&kFixedStep);
}

CVDemoApp::~CVDemoApp()
{
    // Particles first: their instances point into the actors' nodes.
    CVParticleMgr::GetInstance().ReleaseAll();
    m_app->Shutdown();
    CVRendererDefault::GetInstance().Release();
    CVScreen::GetInstance().SetRenderer(nullptr);
    ClearMeshQueues();
    SetFrameClockOverride(nullptr);
    SetAppServices(nullptr);
    // The application goes before the clock it was built on.
    delete m_app;
    delete m_clock;
}

bool CVDemoApp::Start()
{
    if (!m_app->Init(nullptr, nullptr))
        return false;
    CVSceneMgr& scenes = CVSceneMgr::GetInstance();
    scenes.AddScene(CVDemoScene::SCENE_ID, new CVDemoScene);
    scenes.RequestScene(CVDemoScene::SCENE_ID, nullptr, nullptr);
    Step(); // switches to the scene, which loads and draws its first picture
    CVDemoScene* scene = GetScene();
    // Step returns nothing, so the outcome of the scene's Init is read from the scene itself.
    return scene && scene->tank && scene->burst;
}

CVDemoScene* CVDemoApp::GetScene() const
{
    // The cast holds because Start registers a CVDemoScene under this id.
    return static_cast<CVDemoScene*>(CVSceneMgr::GetInstance().FindScene(CVDemoScene::SCENE_ID));
}

void CVDemoApp::Step()
{
    m_clock->Advance();
    if (g_pDrawDevice) {
        g_pDrawDevice->SetClearColor(DrawColorFromBytes(120, 130, 150, 255));
        g_pDrawDevice->BeginFrame(PackedColor());
    }
    m_app->Frame();
    // These two lists and the device's own queue are flushed before the overlay list, so the
    // overlay ends up on top. The mesh lists are flushed even without a draw device.
    FlushMeshQueue(MESH_LIST_TARGET);
    FlushMeshQueue(MESH_LIST_MAIN);
    if (g_pDrawDevice) {
        g_pDrawDevice->FlushQueue();
        g_pDrawDevice->SetRenderMode(7, 0);
        g_pDrawDevice->SetRenderMode(14, 0);
    }
    FlushMeshQueue(MESH_LIST_OVERLAY);
    if (g_pDrawDevice)
        g_pDrawDevice->EndScene(0);
}

bool WriteDemoFilter(const char* hostPath)
{
    const int size = 128;
    // An 18-byte header plus 128 * 128 * 4 pixel bytes, 65554 in all. The vector starts zeroed, so
    // header fields not set below stay 0.
    std::vector<uint8_t> file(18 + size_t(size) * size * 4);
    file[2] = 2; // uncompressed true colour
    // Width and height, low byte first: 128 is stored as 128, 0.
    file[12] = size & 0xFF, file[13] = size >> 8, file[14] = size & 0xFF, file[15] = size >> 8;
    file[16] = 32, file[17] = 8 | 0x20; // 8 alpha bits, top-down
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Soft diagonal bands of a cool grey.
            float v = 0.5f + 0.5f * std::sin((x + 2 * y) * 0.15f) * std::cos(x * 0.05f);
            uint8_t* p = &file[18 + (size_t(y) * size + x) * 4];
            // v stays within 0 to 1, so blue runs from 90 to 200, green from 70 to 160 and red
            // from 60 to 120, and no cast overflows a byte.
            p[0] = static_cast<uint8_t>(90 + 110 * v); // blue
            p[1] = static_cast<uint8_t>(70 + 90 * v);  // green
            p[2] = static_cast<uint8_t>(60 + 60 * v);  // red
            p[3] = 255;
        }
    FILE* f = std::fopen(hostPath, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a short write. It also flushes buffered data,
    // so a full disk may show up only here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace ov::gfx
