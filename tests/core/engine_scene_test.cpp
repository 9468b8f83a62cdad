/*
 * Checks the scene classes, the scene manager and the application loop without a window or real
 * time. LogScene writes each callback into a vector owned by the test, so the order of calls can
 * be compared as text. StepClock replaces system time for CVApp, whose elapsed frames then depend
 * only on how far the test moves the clock. A scene must be started before its frames run, and the
 * manager carries out a scene request in its next Update, not in RequestScene.
 */
#include "engine/core/engine_scene.h"
#include "engine/core/res_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov::core;

namespace {

// A scene that records the calls it gets.
class LogScene : public CVScene
{
public:
    LogScene(int32_t id, std::vector<std::string>* log) : CVScene(id, -1), m_log(log) {}
    int Init() override { return Note("init"); }
    int Update() override { return Note("update"); }
    int Draw() override { return Note("draw"); }
    int Exit() override { return Note("exit"); }
    void OnStateChange() override { m_log->push_back("change from " + std::to_string(GetState())); }

private:
    // Every callback reports 1 through here, so no scene in these tests signals failure.
    int Note(const char* what)
    {
        m_log->push_back(std::to_string(GetSceneId()) + " " + what);
        return 1;
    }
    // Not owned: the tests declare the vector before the scenes or the manager, so it is destroyed
    // after them.
    std::vector<std::string>* m_log;
};

TEST(CVScene, ChangeStateNowAndDelayed)
{
    std::vector<std::string> log;
    LogScene scene(1, &log);
    scene.Start();
    // The arguments are the new state, the value shown by CV_SCENE_CHANGE_VALUE, and the delay in
    // updates; a delay of 0 changes the state at once.
    scene.ChangeState(5, 1, 0);
    EXPECT_EQ(scene.GetState(), 5);
    EXPECT_EQ(scene.GetPreviousState(), 0);
    EXPECT_TRUE(scene.HasFlag(CV_SCENE_CHANGE_VALUE));
    log.clear();
    scene.ChangeState(5, 0, 0); // already requested: nothing, not even the value
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scene.HasFlag(CV_SCENE_CHANGE_VALUE));

    CVSceneMgr mgr;
    auto* owned = new LogScene(2, &log);
    mgr.AddScene(2, owned);
    mgr.RequestScene(2, nullptr, nullptr);
    mgr.Update(); // no current scene: the request is carried out
    ASSERT_EQ(mgr.GetCurrentScene(), owned);
    // With a delay of 3 the state stays 0 before each of the three updates and becomes 7 within
    // the third.
    owned->ChangeState(7, 0, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(mgr.IsChanging(), 1) << i;
        EXPECT_EQ(owned->GetState(), 0) << i;
        mgr.Update();
    }
    EXPECT_EQ(owned->GetState(), 7);
    EXPECT_EQ(owned->GetPreviousState(), 0); // a delayed change keeps the previous state
    EXPECT_EQ(mgr.IsChanging(), 0);
    EXPECT_FALSE(owned->HasFlag(CV_SCENE_PENDING));
}

TEST(CVScene, FrozenHiddenAndSubStates)
{
    std::vector<std::string> log;
    LogScene scene(1, &log);
    EXPECT_EQ(scene.UpdateFrame(), 0); // not started
    scene.Start();
    scene.SetFlag(CV_SCENE_FROZEN, true);
    // A frozen scene still returns 1 but draws nothing and does not advance its frame count, which
    // sets it apart from one that was not started and returns 0.
    EXPECT_EQ(scene.UpdateFrame(), 1);
    EXPECT_EQ(scene.DrawFrame(), 0);
    EXPECT_EQ(scene.GetFrameCount(), 0u);
    EXPECT_TRUE(scene.HasFlag(CV_SCENE_STARTED));
    scene.SetFlag(CV_SCENE_FROZEN, false);

    scene.SetSubState(42);
    scene.UpdateFrame();
    scene.UpdateFrame();
    EXPECT_EQ(scene.GetSubState(), 42);
    EXPECT_EQ(scene.GetSubStateFrames(), 2u);
    scene.ChangeState(300, 0, 0); // beyond the table: holds no sub-state
    scene.SetSubState(9);
    EXPECT_EQ(scene.GetSubState(), 0);
    // Sub-states are kept per state: going back to state 0 brings back the 42 set there, untouched
    // by the visit to state 300.
    scene.ChangeState(0, 0, 0);
    EXPECT_EQ(scene.GetSubState(), 42);
}

TEST(CVSceneMgr, SwitchesInIdOrderAndDrawsByPass)
{
    std::vector<std::string> log;
    CVSceneMgr mgr;
    // Both scenes are built with id 0; the id given to AddScene replaces it, as the log lines
    // below show.
    mgr.AddScene(3, new LogScene(0, &log));
    mgr.AddScene(1, new LogScene(0, &log));
    mgr.RequestScene(3, nullptr, nullptr);
    mgr.Update();
    log.clear();
    uint32_t flags = 0x55;
    int handOver = 0;
    mgr.RequestScene(1, &handOver, &flags);
    mgr.Update();
    // The old scene gets one last update before its exit, and the new one is only initialised in
    // this call, not yet updated.
    EXPECT_EQ(log, (std::vector<std::string>{"3 update", "3 exit", "1 init"}));
    EXPECT_EQ(mgr.GetPreviousBaseScene(), 3);
    EXPECT_EQ(mgr.GetHandOverFlags(), 0x55u);
    EXPECT_EQ(mgr.GetHandOver(), &handOver);

    log.clear();
    mgr.Draw(1);
    EXPECT_TRUE(log.empty());
    mgr.Draw(0);
    EXPECT_EQ(log, (std::vector<std::string>{"1 draw"}));

    // An unregistered id stops the current scene and starts nothing; the
    // request stands.
    mgr.RequestScene(9, nullptr, nullptr);
    mgr.Update();
    EXPECT_EQ(mgr.GetCurrentScene()->GetSceneId(), 1);
    EXPECT_FALSE(mgr.GetCurrentScene()->HasFlag(CV_SCENE_STARTED));
    // The index follows id order, not the order of adding: scene 3 was added first but comes after
    // scene 1.
    EXPECT_EQ(mgr.FindScene(3)->GetIndex(), 1);
}

// A clock the test moves by hand.
class StepClock : public CTimerClock
{
public:
    // The comma operator stores a period of 1 and then returns true.
    bool GetMinPeriod(uint32_t* p) override { return *p = 1, true; }
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    uint32_t MultimediaTime() override { return now; }
    // Both time sources read the same counter, so it makes no difference which one the timer
    // picks.
    uint32_t TickCount() override { return now; }
    void Sleep(uint32_t ms) override { now += ms; }
    uint32_t now = 1000;
};

class CountingApp : public CVApp
{
public:
    using CVApp::CVApp;
    int OnInit() override { return initResult; }
    int OnIdle() override { return ++idles; }
    int initResult = 1;
    int idles = 0;
};

TEST(CVApp, ElapsedFramesAndQuit)
{
    StepClock clock;
    CountingApp failing(clock);
    failing.initResult = 0;
    EXPECT_EQ(failing.Init(nullptr, nullptr), 0);
    // A failed Init must not leave the application registered as the current one.
    EXPECT_NE(CVApp::GetCurrent(), &failing);

    CountingApp app(clock);
    ASSERT_EQ(app.Init(nullptr, nullptr), 1);
    EXPECT_EQ(CVApp::GetCurrent(), &app);
    app.SetFrameRate(50.0f); // 20 ms per frame
    struct Step
    {
        uint32_t ms;
        float frames;
    };
    // At 20 ms per frame, 5000 ms would be 250 frames; the result is capped at 10 so that a long
    // stall does not make one huge step.
    const Step steps[] = {{20, 1.0f}, {10, 0.5f}, {5000, 10.0f}};
    for (const auto& s : steps) {
        clock.now += s.ms;
        EXPECT_EQ(app.Frame(), 1);
        EXPECT_FLOAT_EQ(app.GetElapsedFrames(), s.frames) << s.ms;
    }
    EXPECT_EQ(app.GetMeasuredRate(), 0u); // 1000 / 5000 ms
    EXPECT_EQ(app.idles, 3);
    EXPECT_EQ(app.GetFrameCount(), 3u);
    app.SetFlags(CVApp::COUNT_GATE);
    app.Frame();
    EXPECT_EQ(app.GetFrameCount(), 3u);
    app.RequestQuit();
    EXPECT_EQ(app.Frame(), 0);
    app.Shutdown();
}

TEST(CVApp, SoundHooks)
{
    EXPECT_EQ(CVApp::PlaySoundHook(3, 1), 0);
    CVApp::SetSoundHooks([](int32_t effect, uint8_t flag) { return effect * 1000 + flag; },
                         [](intptr_t handle) { return static_cast<int>(handle) + 1; });
    // 0x101 is 257; cut to 8 bits it is 1, which gives 3 * 1000 + 1. Uncut, the hook would return
    // 3257.
    EXPECT_EQ(CVApp::PlaySoundHook(3, 0x101), 3001); // the flag is cut to 8 bits
    EXPECT_EQ(CVApp::StopSoundHook(41), 42);
    // The hooks are static and outlive this test, so they are cleared for whatever runs next.
    CVApp::SetSoundHooks(nullptr, nullptr);
}

} // namespace
