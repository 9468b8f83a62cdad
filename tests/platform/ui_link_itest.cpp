// Runs the program's real entry headless with the UI layer manager, the draw
// device (recording backend) and the movie player linked in as the program links
// them: the 20 UI layers are updated and drawn in their place of every frame, the
// start of the game shows the loading layout on layer 8 until loading is done,
// and a movie's pictures reach the draw device.
#include "engine/core/data_file.h"
#include "engine/core/name_hash.h"
#include "engine/sound/movie_player.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/d3d9/d3d9.h"
#include "host/dsound/dsound.h"
#include "host/window/host_window.h"
#include "platform/frame_hooks.h"
#include "platform/p_system.h"
#include "platform/winmain.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::sound;
using namespace ov::ui;
using namespace ov::core;
using namespace ov::host;

// The links' views for tests (shell_ui_link.cpp, movie_draw_link.cpp).
namespace ov::platform {
UIPlayer* ShellLoadingLayout();
int64_t MovieDrawLinkUploads();
int64_t MovieDrawLinkFrames();
} // namespace ov::platform

namespace ui_link_itest {

std::vector<std::string> g_log;
int Frame()
{
    return GetPSystem() ? GetPSystem()->frameCounter + 1 : 0;
}

// Logs the frame loop's device calls; the UI layers mark where they are drawn
// through a layer callback.
class OrderDevice : public ShellDrawDevice
{
public:
    void BeginFrame(uint32_t) override { g_log.push_back("frame " + std::to_string(Frame())); }
    void FlushQueue() override { g_log.push_back("FlushQueue"); }
    void SetRenderMode(int m, int) override
    {
        if (m == 7 || m == 14)
            g_log.push_back("SetRenderMode " + std::to_string(m));
    }
    void EndScene(int) override { g_log.push_back("EndScene"); }
    void Present() override { g_log.push_back("Present"); }
};

class UiLinkRun : public ::testing::Test
{
protected:
    shelltest::TempProgramDir dir;
    std::string runtime;

    void SetUp() override
    {
        HostWindowUseOpenGL(false);
        ShellSetFramePacing(false); // frames back to back: the test counts frames, not time
        HostD3DSetBackend(HostD3DBackend::Recording);
        DsSetOutput(DsOutput::Null);
        g_log.clear();
        runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
    }
    void TearDown() override
    {
        ShellSetMessageBoxHook(nullptr);
        ResetShellHooks();
    }
};

TEST_F(UiLinkRun, UiLayersAreUpdatedAndDrawnAfterTheQueuesEveryFrame)
{
    RegisterDrawDeviceFactory([](int, int) -> ShellDrawDevice* { return new OrderDevice; });
    ShellAppHooks app;
    app.appStep = [] {
        if (Frame() == 2) // the manager exists from start-up: mark its layer 0 and 19
            for (int layer : {0, 19})
                GetUIPlayerMgr()->SetLayerCallback(
                    layer, [](void* d) { g_log.push_back("UiLayer " + std::to_string(intptr_t(d))); },
                    reinterpret_cast<void*>(intptr_t(layer)));
        if (Frame() >= 4)
            p_request_quit("harness");
        return 0;
    };
    RegisterAppHooks(app);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    ASSERT_NE(UiHooks().update, nullptr);
    ASSERT_NE(UiHooks().draw, nullptr);

    const std::vector<std::string> frame3 = {"frame 3",   "FlushQueue", "SetRenderMode 7", "SetRenderMode 14",
                                             "UiLayer 0", "UiLayer 19", "EndScene",        "Present"};
    auto at = std::search(g_log.begin(), g_log.end(), frame3.begin(), frame3.end());
    EXPECT_NE(at, g_log.end()) << "frame 3 did not draw the UI layers between the queues and the scene's end";
    // Layer callbacks run once per frame, from the frame they were set on.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "UiLayer 19"), 3); // frames 2, 3 and 4
    EXPECT_EQ(GetUIPlayerMgr(), nullptr) << "the exit releases the manager";
}

// What the loading and movie scenario saw.
struct Seen
{
    std::map<int, int> loadingLayer; // frame -> layer of the loading layout (-1: none)
    bool pushHidden = false, nowLoadingShown = false;
    bool drawnWhileLoading = false;
    int gameFrame = 0;
    bool layoutGoneInGame = false;
    int movieResult = -2;
    int64_t movieDrawsAtStart = 0;
};
Seen g_seen;
int g_loadingDoneAt = 24; // the open animation (20 frames) has ended by then

size_t CountDraws()
{
    size_t n = 0;
    for (const HostD3DCall& c : HostD3DLog())
        if (c.op == "DrawPrimitiveUP" || c.op == "DrawPrimitive" || c.op == "DrawIndexedPrimitive")
            ++n;
    return n;
}

TEST_F(UiLinkRun, GameStartShowsTheLoadingLayoutThenAMovieReachesTheDevice)
{
    g_seen = Seen{};
    ShellAppHooks app;
    app.loaderDone = [] {
        const int f = Frame();
        UIPlayer* layout = ShellLoadingLayout();
        g_seen.loadingLayer[f] = layout ? GetUIPlayerMgr()->LayerOf(layout) : -1;
        if (layout && f == 3) {
            UIBaseObject* push = layout->FindObject(CalcNameHash("LOAD_CNT_PUSH"));
            UIBaseObject* now = layout->FindObject(CalcNameHash("LOAD_CNT_NOW_LOADING"));
            g_seen.pushHidden = push && !push->IsVisible();
            g_seen.nowLoadingShown = now && now->IsVisible();
            HostD3DClearLog();
        }
        if (f == g_loadingDoneAt)
            g_seen.drawnWhileLoading = CountDraws() > 0; // frames 3 to 23 drew
        return f >= g_loadingDoneAt;
    };
    app.appStep = [] {
        if (!g_seen.gameFrame) {
            g_seen.gameFrame = Frame();
            g_seen.layoutGoneInGame = ShellLoadingLayout() == nullptr;
            HostD3DClearLog();
            g_seen.movieDrawsAtStart = MovieDrawLinkFrames();
            CMoviePlayer player;
            g_seen.movieResult = player.Play("/MOVIE/OPENING.MPG", 0, 100);
            p_request_quit("harness");
        }
        return 0;
    };
    RegisterAppHooks(app);
    ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);

    // The game starts on frame 2 and the layout is there from that frame's layers on.
    EXPECT_EQ(g_seen.loadingLayer[3], 8);
    EXPECT_EQ(g_seen.loadingLayer[g_loadingDoneAt - 1], 8);
    EXPECT_TRUE(g_seen.pushHidden);
    EXPECT_TRUE(g_seen.nowLoadingShown);
    EXPECT_TRUE(g_seen.drawnWhileLoading);
    EXPECT_EQ(g_seen.gameFrame, g_loadingDoneAt); // the watcher hands over in the same frame
    EXPECT_TRUE(g_seen.layoutGoneInGame);

    // Every picture of the movie was uploaded and drawn as one textured quad, then presented.
    EXPECT_EQ(g_seen.movieResult, 0);
    const int64_t pictures = MovieDrawLinkFrames() - g_seen.movieDrawsAtStart;
    EXPECT_GT(pictures, 5);
    EXPECT_EQ(MovieDrawLinkUploads(), MovieDrawLinkFrames());
    int64_t quads = 0, presents = 0, textures = 0;
    for (const HostD3DCall& c : HostD3DLog()) {
        if (c.op == "DrawPrimitiveUP" && c.args.size() >= 4 && c.args[3] == (D3DFVF_XYZRHW | D3DFVF_TEX1))
            ++quads;
        presents += c.op == "Present";
        textures += c.op == "CreateTexture";
    }
    EXPECT_EQ(quads, pictures);
    EXPECT_GE(presents, pictures);
    EXPECT_EQ(textures, 1) << "one texture serves every picture of one size";
}

} // namespace ui_link_itest
