// The 3D demo scene: two tanks on the ground plane (the first plays "idle"
// and "turn", the second is marked and casts its black shadow), an orbiting
// camera, a particle burst from the first tank's barrel and the
// field-of-view layers opening and closing the scene. It runs as the engine
// application's current scene, frame by frame in the main loop's order, on a
// fixed clock (one frame per step) and a fixed random seed, so every run draws
// the same pictures. The caller owns the draw device.
#pragma once

#include "engine/core/engine_scene.h"

namespace ov::gfx {

class CVActor;
class CVParticleEmitterChip;

class CVDemoScene : public ov::core::CVScene
{
public:
    static constexpr int SCENE_ID = 1;
    // Frames at which the layers start to clear and to close again.
    static constexpr int OPENING_FRAME = 4;
    static constexpr int CLOSING_FRAME = 117;

    CVDemoScene() : ov::core::CVScene(SCENE_ID, -1) {}
    int Init() override;
    int Update() override;
    int Draw() override;
    int Exit() override;

    int frame = 0;
    CVActor* tank = nullptr;
    CVActor* marked = nullptr;
    CVActor* ground = nullptr;
    CVParticleEmitterChip* burst = nullptr;
};

// The demo application: registers the graphics services, the scene and the
// fixed clock; Step runs one whole frame of the main loop (application
// frame, mesh lists, device quads) into the device's back buffer.
class CVDemoApp
{
public:
    // The engine frame's services: the graphics layer's unless given.
    explicit CVDemoApp(ov::core::CVAppServices* services = nullptr);
    ~CVDemoApp();
    CVDemoApp(const CVDemoApp&) = delete;
    CVDemoApp& operator=(const CVDemoApp&) = delete;

    // False when the demo data (models, particles, filter) is missing.
    bool Start();
    void Step();
    CVDemoScene* GetScene() const;

private:
    class FixedClock;
    FixedClock* m_clock;
    ov::core::CVApp* m_app;
};

// Writes the demo filter picture (an uncompressed 32-bit TGA) to a host path.
bool WriteDemoFilter(const char* hostPath);

}  // namespace ov::gfx
