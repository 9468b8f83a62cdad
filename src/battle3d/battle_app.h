// CApp: the 3D battle view's application. Its start prepares the engine's
// process-wide managers for one battle (screen, default renderer, shaders),
// registers the battle actor factory and the battle scene as scene 0 and
// loads the battle tables; its stop releases every scene, light, actor,
// model, camera, particle, sprite, material, texture and shader again, so a
// second battle starts from empty managers. The 2D fonts and menus are the
// game screens' and stay.
//
// The engine's application calls are spelt Init, Frame and Shutdown here
// (the application's start, frame and stop).
#pragma once

#include "engine/core/engine_scene.h"

namespace ov::battle3d {

class CApp : public ov::core::CVApp
{
public:
    // The clock the next CApp is made with (null: the system's); tools and
    // tests step a fixed one.
    static void SetNextClock(ov::core::CTimerClock* clock);
    CApp();

    int OnInit() override;
    int OnIdle() override { return 1; }
    void OnExit() override;
};

}  // namespace ov::battle3d
