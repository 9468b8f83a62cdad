// The demo story reached from the real entry, headless (offscreen GL): the
// title, the main menu, a new game in slot 0, then the story screen runs
// "main\maintk" in the real script window. The player clicks: the spoken line
// plays, a click on the second item stores the choice, the script ends once
// and the game is back at the main menu. The first message as presented is
// compared with a golden picture.
#include "app/app_link.h"
#include "app/main_screens.h"
#include "app/mode_control.h"
#include "app/save_load_window.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/ui/ui_player.h"
#include "host/d3d9/d3d9.h"
#include "host/window/host_window.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/startup_dialogs.h"
#include "platform/winmain.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"

#include "app/app_fixture.h"
#include "platform/shell_fixture.h"
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::host;

namespace {

using ov::script::GWinScript;

// What the walk has seen so far. The driver, the replaced hooks and the final checks share it
// through the global, since the hooks are plain functions or capture nothing. SetUp puts in a
// fresh one, and stepFrame restarts at 0 with each step.
struct EntryWalk
{
    std::vector<std::string> done;
    std::vector<std::string> voices;
    int step = 0, stepFrame = 0, frames = 0;
    int namePrompts = 0;
    int sizeChoices = 0;
    // Both start at -1, a value the test does not expect, so a walk that stops early cannot pass
    // by accident.
    int plan = -1, endCount = -1;
    // An empty string means the picture matched, so the starting text has to be non-empty: a walk
    // that never takes the picture then fails.
    std::string golden = "not taken";
    std::chrono::steady_clock::time_point stepStart;
} g_entry;

// The program's own frame step, kept here when EntryDrive takes its place in the hooks. EntryDrive
// still calls it every frame.
int (*g_entryAppStep)() = nullptr;

class VoiceRecorder : public ShellSoundManager
{
public:
    // Notes the name instead of playing it. A null name is stored as an empty string, because
    // std::string must not be built from a null pointer.
    void PlayVoice(const char* name, int) override { g_entry.voices.emplace_back(name ? name : ""); }
};

// Null while there is no mode control, no current mode, or a mode that is not a GMode. Steps ask
// again each frame and keep no pointer, as the screen changes during the walk.
GMainWindowBase* EntryScreen()
{
    AModeControl* c = GetModeControl();
    auto* m = c ? dynamic_cast<GMode*>(c->GetCurrentMode()) : nullptr;
    return m ? m->GetScreen() : nullptr;
}

int EntryKind()
{
    AModeControl* c = GetModeControl();
    AModeBase* m = c ? c->GetCurrentMode() : nullptr;
    return m ? m->GetWindowKind() : -1;
}

GMainWinMainMenu* EntryMenu()
{
    return dynamic_cast<GMainWinMainMenu*>(EntryScreen());
}

// The kind is tested first, so child 0 of another screen is never taken for the script window.
// Null until both the story screen and its window exist, which is what the "story" step waits for.
GWinScript* StoryWindow()
{
    GMainWindowBase* s = EntryKind() == KIND_STORY ? EntryScreen() : nullptr;
    return s ? dynamic_cast<GWinScript*>(s->FindChild(0)) : nullptr;
}

int g_px = 0, g_py = 0;
// Scales a 1920x1080 point to the real window, rounding down: in a 1280x720 window (960, 900)
// becomes (640, 600). The result is kept for LeftButton.
void PointAt(int vx, int vy)
{
    g_px = vx * ShellWindowWidth() / 1920;
    g_py = vy * ShellWindowHeight() / 1080;
    shelltest::InjectMotion(g_px, g_py);
}

// The event carries the position left by the last PointAt, so the pointer has to be moved before
// the button goes down.
void LeftButton(bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = g_px;
    e.button.y = g_py;
    SDL_PushEvent(&e);
}

// A click at a point of the virtual screen over frames f..f+3 of a step;
// true once it is done.
bool ClickAt(int f, int vx, int vy)
{
    // Move, press and release fall on frames 0, 2 and 3, so the program runs a frame between them
    // and sees each one. The tests are for exact frames: f must start at 0 and rise by one, or
    // part of the click is lost.
    if (f == 0)
        PointAt(vx, vy);
    if (f == 2)
        LeftButton(true);
    if (f == 3)
        LeftButton(false);
    return f > 3;
}

// A row of a list chosen by a click once its layout has opened.
int g_rowStart = -1;
bool ClickRow(UIPlayer* layout, int f, int vx, int vy)
{
    // The start frame is shared by all steps, so each step's frame 0 has to clear what the last
    // one left.
    if (f == 0)
        g_rowStart = -1;
    if (g_rowStart < 0) {
        // Animation states 0 and 4 count as not open yet. A layout that opens at frame 12 gets its
        // click over frames 12 to 15, and the result is true from 16. Once the click has begun the
        // layout is no longer looked at.
        if (!layout || layout->GetAnimState() == 0 || layout->GetAnimState() == 4)
            return false;
        g_rowStart = f;
    }
    return ClickAt(f - g_rowStart, vx, vy);
}

// Counts the frames on which the window is shown with this text, and is true from the given count
// on. The count is not cleared by a frame without a match, only by f == 0, so a step has to call
// this from its first frame.
bool MessageShown(const char* sjisPart, int frames, int f)
{
    GWinScript* w = StoryWindow();
    static int shown = 0;
    if (f == 0)
        shown = 0;
    if (!w || !w->Message()->IsShown() || w->Message()->Text().find(sjisPart) == std::string::npos)
        return false;
    return ++shown >= frames;
}

// One stage of the walk. run is called once a frame, with f from 0, until it returns true; then
// its name goes into done.
struct EntryStep
{
    const char* name;
    std::function<bool(int frame)> run;
};

std::vector<EntryStep> EntrySteps()
{
    return {
        {"title", [](int) { return EntryMenu() && EntryMenu()->GetState() == 7; }},
        {"menu open", [](int f) { return ClickAt(f, 960, 900) && EntryMenu() && EntryMenu()->IsMenuOpen(); }},
        {"new game",
         [](int f) {
             // Menu rows are 64 apart from y 624. The click alone does not end the step: the save
             // window has to be there for the next one.
             return ClickRow(EntryMenu() ? EntryMenu()->GetMenuLayout() : nullptr, f, 960,
                             624 + 64 * MENU_NEW_GAME) &&
                    EntryMenu()->GetSaveLoad();
         }},
        {"slot chosen",
         [](int f) {
             GWinSaveLoad* s = EntryMenu() ? EntryMenu()->GetSaveLoad() : nullptr;
             return ClickRow(s ? s->GetListLayout() : nullptr, f, 720, 304) && s->IsConfirming();
         }},
        {"name typed",
         [](int f) {
             GWinSaveLoad* s = EntryMenu() ? EntryMenu()->GetSaveLoad() : nullptr;
             // The same row is clicked again, now to confirm. The step ends when the name provider
             // has been asked exactly once.
             return ClickRow(s ? s->GetListLayout() : nullptr, f, 720, 304) && g_entry.namePrompts == 1;
         }},
        {"story", [](int) { return StoryWindow() != nullptr; }},
        // The first message, spoken, its window opened; the next presented
        // frame is kept for the golden.
        {"first message",
         [](int f) {
             if (!MessageShown("\x96{\x93\xfa", 30, f))
                 return false;
             // The capture takes the next present, so its pixels cannot be read here; the
             // following step polls for them.
             HostD3DCaptureNextPresent();
             return true;
         }},
        {"first message on screen",
         [](int) {
             std::vector<uint8_t> rgba;
             int w = 0, h = 0;
             if (!HostD3DPresentedPixels(&rgba, &w, &h))
                 return false;
             // A frame of another size is not compared. Its size becomes the failure text instead.
             g_entry.golden = w == 1920 && h == 1080
                                  ? GoldenCompareImage("story_entry_message", rgba)
                                  : "presented " + std::to_string(w) + "x" + std::to_string(h);
             return true;
         }},
        {"advanced to the choice", [](int f) { return ClickAt(f, 960, 540); }},
        {"second item clicked",
         [](int f) {
             GWinScript* w = StoryWindow();
             return ClickRow(w ? w->Choice()->Layout() : nullptr, f, 960,
                             375); // the second of two rows, 68 apart, centred on 345
         }},
        {"the second item's reply",
         [](int f) {
             if (!MessageShown("\x8e\xe7\x82\xe8", 10, f)) // "守り"
                 return false;
             // Read while the story window is still up, because the walk later leaves it for the
             // main menu.
             g_entry.plan = StoryWindow()->GetVariableValue("plan");
             return true;
         }},
        {"last message",
         [](int f) {
             // Clicks once every 12 frames until the script stops, so the step need not know how
             // many messages are left.
             if (f % 12 == 0)
                 PointAt(960, 540);
             if (f % 12 == 2)
                 LeftButton(true);
             if (f % 12 == 3)
                 LeftButton(false);
             if (GWinScript* w = StoryWindow(); w && w->IsStopped()) {
                 g_entry.endCount = w->EndCount();
                 return true;
             }
             return false;
         }},
        {"back at the menu", [](int) { return EntryKind() == KIND_MAIN_MENU; }},
        {"quit",
         [](int) {
             // Returns false so that this step never enters done; the test therefore expects one
             // name fewer than there are steps.
             p_request_quit("story walk: done");
             return false;
         }},
    };
}

// Runs the program's own step first and hands its result back unchanged, so the walk looks at a
// finished frame and the quit request is its only say in when the loop ends.
int EntryDrive()
{
    const int r = g_entryAppStep ? g_entryAppStep() : 0;
    static std::vector<EntryStep> steps;
    // The clock starts at the first frame and not in SetUp, so start-up time is not charged to the
    // first step.
    if (g_entry.frames++ == 0) {
        steps = EntrySteps();
        g_entry.stepStart = std::chrono::steady_clock::now();
    }
    if (g_entry.step >= static_cast<int>(steps.size()))
        return r;
    // Real time, because unpaced frames say nothing about how long a step has hung. Quitting lets
    // WinMain return, and done then shows how far the walk came.
    if (std::chrono::steady_clock::now() - g_entry.stepStart > std::chrono::seconds(30)) {
        p_request_quit("story walk: a step took too long");
        return r;
    }
    if (steps[static_cast<size_t>(g_entry.step)].run(g_entry.stepFrame++)) {
        g_entry.done.push_back(steps[static_cast<size_t>(g_entry.step)].name);
        ++g_entry.step;
        g_entry.stepFrame = 0;
        g_entry.stepStart = std::chrono::steady_clock::now();
    }
    return r;
}

struct StoryEntry : ::testing::Test
{
    shelltest::TempProgramDir dir;
    apptest::CountingBackend backend;
    void SetUp() override
    {
        HostWindowUseOpenGL(true);
        ShellSetFramePacing(false); // frames back to back: the walk counts frames
        g_entry = EntryWalk{};
        const std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        RegisterSoundManagerFactory([]() -> ShellSoundManager* { return new VoiceRecorder; });
        // Every message box is answered at once with 1, so none can hold up the run.
        ShellSetMessageBoxHook([](HWND, const char*, const char*, UINT) { return 1; });
        // The window-size choice is the player's at every start; with a display at
        // hand (the X11 run) it would open a real dialog and wait. Headless, the
        // start keeps the stored size without asking.
        if (HostHasDisplay())
            SetWindowSizeChooser([](const bool*, int preselected) { return ++g_entry.sizeChoices, preselected; });
        SetAppDrawBackend(&backend);
        SetNameEntryProvider([](const std::string&, std::string* typed) {
            ++g_entry.namePrompts;
            *typed = "Kestrel";
            return true;
        });
        GWindowMaker::ResetRegistrations();
        GMainWinOpening::ResetStartupState();
    }
    // The backend is a member of the fixture, so the program's pointer to it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override
    {
        SetNameEntryProvider(nullptr);
        SetWindowSizeChooser(nullptr);
        GWindowMaker::ResetRegistrations();
        SetAppDrawBackend(nullptr);
        ShellSetMessageBoxHook(nullptr);
        SetShellDrawDevice(nullptr);
        ResetShellHooks();
        ShellSetFramePacing(true);
    }
};

TEST_F(StoryEntry, NewGameRunsTheDemoStoryToItsEnd)
{
    ov::script::RegisterScriptWindowKinds();
    RegisterAppLink();
    // Only appStep is exchanged; the other hooks stay the program's own. This has to be done
    // before WinMain, which runs the whole walk and returns after the quit request.
    ShellAppHooks hooks = AppHooks();
    g_entryAppStep = hooks.appStep;
    hooks.appStep = EntryDrive;
    RegisterAppHooks(hooks);

    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);

    std::string steps;
    for (const std::string& s : g_entry.done)
        steps += s + "; ";
    EXPECT_EQ(g_entry.done.size(), EntrySteps().size() - 1) << "reached: " << steps;
    EXPECT_EQ(std::count(g_entry.voices.begin(), g_entry.voices.end(), "VOICE\\VOICE001.voi"), 1);
    EXPECT_EQ(g_entry.plan, 2) << "the second item was clicked";
    EXPECT_EQ(g_entry.endCount, 1);
    EXPECT_EQ(g_entry.sizeChoices, HostHasDisplay() ? 1 : 0) << "the start asked for the window size once";
    EXPECT_TRUE(g_entry.golden.empty()) << g_entry.golden;
}

} // namespace
