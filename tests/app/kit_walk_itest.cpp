// The real entry, headless, walked through by a player made of injected mouse
// and key events (the corps name typed as keys into the name entry): title,
// main menu, options (a volume changed by the wheel and
// put back by cancel), the new-game slots opened and cancelled, a new game in slot 0 with a typed corps name
// (its save files checked with sysdump), the story, back to the menu, continue from the slot, the story
// again, and Esc with the quit confirmation.
#include "app/app_link.h"
#include "app/app_log.h"
#include "app/config_window.h"
#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/main_screens.h"
#include "app/mode_control.h"
#include "app/save_load_window.h"
#include "app/win_app.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player.h"
#include "host/base/log.h"
#include "model/home_entry.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "platform/winmain.h"
#include "script/story_window.h"

#include "app_fixture.h"
#include "platform/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ov::platform;
using namespace ov::system;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::host;

namespace ov::platform {
int64_t MovieDrawLinkFrames(); // the platform's count of movie pictures drawn
}

namespace {

struct Walk
{
    std::vector<std::string> log;
    std::vector<std::string> done; // the steps reached, in order
    int step = 0;
    int wait = 0;
    int frames = 0;
    int volumeBefore = -1, volumeChanged = -1, volumeAfter = -1;
    int homeReasonAfterLoad = -1;
    int namePrompts = 0;
    std::vector<std::string> boxes; // the captions of the message boxes shown
} g_walk;

int (*g_appStep)() = nullptr;

int CurrentKind()
{
    AModeControl* c = GetModeControl();
    AModeBase* m = c ? c->GetCurrentMode() : nullptr;
    return m ? m->GetWindowKind() : -1;
}

GMainWindowBase* CurrentScreen()
{
    AModeControl* c = GetModeControl();
    auto* m = c ? dynamic_cast<GMode*>(c->GetCurrentMode()) : nullptr;
    return m ? m->GetScreen() : nullptr;
}

// The pointer, in window pixels of a point of the 1920 x 1080 virtual screen.
int g_pointerX = 0, g_pointerY = 0;
void ClickAt(int vx, int vy)
{
    g_pointerX = vx * ShellWindowWidth() / 1920;
    g_pointerY = vy * ShellWindowHeight() / 1080;
    shelltest::InjectMotion(g_pointerX, g_pointerY);
}

void InjectButton(Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = g_pointerX;
    e.button.y = g_pointerY;
    SDL_PushEvent(&e);
}

void TypeText(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}

struct Step
{
    const char* name;
    // Runs each frame until it answers true; then the next step starts.
    std::function<bool(int frame)> run;
};

void Click(Uint8 button = SDL_BUTTON_LEFT)
{
    InjectButton(button, true);
}

void Release(Uint8 button = SDL_BUTTON_LEFT)
{
    InjectButton(button, false);
}

GMainWinMainMenu* Menu()
{
    return dynamic_cast<GMainWinMainMenu*>(CurrentScreen());
}

// A click on the title opens the menu.
bool OpenMenuByClick(int f)
{
    if (f == 0)
        ClickAt(960, 900);
    if (f == 2)
        Click();
    if (f == 3)
        Release();
    return f > 3 && Menu() && Menu()->IsMenuOpen();
}

// A row of a list is chosen by a click on it once the list's layout has
// finished opening (a list takes no input while its layout opens or closes).
int g_clickFrame = -1;
bool ClickRowOf(UIPlayer* layout, int frame, int vx, int vy)
{
    if (frame == 0)
        g_clickFrame = -1;
    if (g_clickFrame < 0) {
        if (!layout || layout->GetAnimState() == 0 || layout->GetAnimState() == 4)
            return false;
        g_clickFrame = frame;
        ClickAt(vx, vy);
    }
    const int f = frame - g_clickFrame;
    if (f == 3)
        Click();
    if (f == 4)
        Release();
    return f >= 5;
}

bool ChooseMenuRow(int frame, int row)
{
    return ClickRowOf(Menu() ? Menu()->GetMenuLayout() : nullptr, frame, 960, 624 + 64 * row);
}

bool ChooseSlot(int frame, int slot)
{
    GWinSaveLoad* w = Menu() ? Menu()->GetSaveLoad() : nullptr;
    return ClickRowOf(w ? w->GetListLayout() : nullptr, frame, 720, 304 + 64 * slot);
}

std::vector<Step> Steps()
{
    return {
        {"title", [](int) { return Menu() && Menu()->GetState() == 7; }},
        {"menu open", OpenMenuByClick},
        {"options", [](int f) { return ChooseMenuRow(f, MENU_OPTIONS) && Menu()->GetConfig(); }},
        {"system tab",
         [](int f) {
             if (f == 0)
                 g_walk.volumeBefore = GetGameOptions()->bgmVolume;
             GWinConfig* c = Menu()->GetConfig();
             return ClickRowOf(c->GetLayout(CONFIG_TAB_BAR), f, 1348, 132) &&
                    c->GetCurrentTab() == CONFIG_SYSTEM_TAB;
         }},
        {"volume by wheel",
         [](int f) {
             if (f == 0)
                 ClickAt(680, 284); // over the music volume row
             if (f == 4)
                 shelltest::InjectWheel(-1);
             if (f == 8)
                 g_walk.volumeChanged = GetGameOptions()->bgmVolume;
             return f >= 8;
         }},
        {"options cancelled",
         [](int f) {
             if (f == 0)
                 Click(SDL_BUTTON_RIGHT);
             if (f == 1)
                 Release(SDL_BUTTON_RIGHT);
             if (f > 2 && !Menu()->GetConfig()) {
                 g_walk.volumeAfter = GetGameOptions()->bgmVolume;
                 return true;
             }
             return false;
         }},
        {"new game", [](int f) { return ChooseMenuRow(f, MENU_NEW_GAME) && Menu()->GetSaveLoad(); }},
        {"new game cancelled",
         [](int f) {
             // A right click once the slot list has opened closes it; the
             // menu takes clicks again.
             static int at = -1;
             if (f == 0)
                 at = -1;
             GWinSaveLoad* w = Menu()->GetSaveLoad();
             UIPlayer* list = w ? w->GetListLayout() : nullptr;
             if (at < 0 && list && list->GetAnimState() != 0 && list->GetAnimState() != 4)
                 at = f;
             if (at >= 0 && f == at + 1)
                 Click(SDL_BUTTON_RIGHT);
             if (at >= 0 && f == at + 2)
                 Release(SDL_BUTTON_RIGHT);
             return at >= 0 && f > at + 2 && !Menu()->GetSaveLoad() && Menu()->GetState() == 7;
         }},
        {"new game again", [](int f) { return ChooseMenuRow(f, MENU_NEW_GAME) && Menu()->GetSaveLoad(); }},
        {"slot chosen", [](int f) { return ChooseSlot(f, 0) && Menu()->GetSaveLoad()->IsConfirming(); }},
        {"name typed", [](int f) { return ChooseSlot(f, 0) && g_walk.namePrompts == 1; }},
        {"story", [](int) { return CurrentKind() == KIND_STORY; }},
        {"back at the menu",
         [](int) { return CurrentKind() == KIND_MAIN_MENU && Menu() && Menu()->GetState() == 7; }},
        {"menu open again", OpenMenuByClick},
        {"continue", [](int f) { return ChooseMenuRow(f, MENU_CONTINUE) && Menu()->GetSaveLoad(); }},
        {"loaded into the story",
         [](int f) {
             static bool clicked = false;
             if (f == 0) {
                 clicked = false;
                 ov::model::SetHomeEntryReason(0, 0);
             }
             if (!clicked)
                 clicked = ChooseSlot(f, 0);
             if (CurrentKind() != KIND_STORY)
                 return false;
             g_walk.homeReasonAfterLoad = ov::model::GetHomeEntryState().reason;
             return true;
         }},
        {"quit",
         [](int f) {
             if (f == 2)
                 shelltest::InjectKey(SDLK_ESCAPE, true);
             if (f == 3)
                 shelltest::InjectKey(SDLK_ESCAPE, false);
             return false;
         }},
    };
}

// The walk DriveFrame plays: the whole tour unless a test picks another.
std::vector<Step> (*g_walkSteps)() = Steps;

int DriveFrame()
{
    const int r = g_appStep ? g_appStep() : 0;
    static std::vector<Step> steps;
    if (g_walk.frames++ == 0)
        steps = g_walkSteps();
    if (g_walk.step >= static_cast<int>(steps.size()))
        return r;
    // Frames are not paced here: a step may take many of them while fades
    // and the save-data service's threads run in real time.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point stepStart = Clock::now();
    if (g_walk.wait++ == 0)
        stepStart = Clock::now();
    if (Clock::now() - stepStart > std::chrono::seconds(30)) {
        p_request_quit("walk: a step took too long");
        return r;
    }
    Step& s = steps[static_cast<size_t>(g_walk.step)];
    static int stepFrame = 0;
    if (s.run(stepFrame++)) {
        g_walk.done.push_back(s.name);
        ++g_walk.step;
        stepFrame = 0;
        g_walk.wait = 0;
    }
    return r;
}

struct KitWalk : ::testing::Test
{
    shelltest::TempProgramDir dir;
    apptest::CountingBackend backend;
    void SetUp() override
    {
        // The real draw device (offscreen): the layouts' pictures need their
        // textures' sizes for the pointer to find the rows.
        HostWindowUseOpenGL(true);
        ShellSetFramePacing(false);
        g_walk = Walk{};
        const std::string runtime = (dir.path / "run").string();
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetDataRoot((std::string(OSTREVAN_BINARY_DIR) + "/windowsroot").c_str());
        ResetShellHooks();
        RegisterSoundManagerFactory([]() -> ShellSoundManager* { return new ShellSoundManager; });
        g_walkSteps = Steps;
        ShellSetMessageBoxHook([](HWND, const char*, const char* caption, UINT) {
            g_walk.boxes.push_back(caption ? caption : "");
            return 1;
        });
        SetAppLogSink([](const std::string& line) {
            if (g_walk.log.size() < 2000)
                g_walk.log.push_back(line);
            // The name entry opens: the player types the corps name (with a
            // slip mended by Backspace) and presses Enter.
            if (line == "Open Input Window") {
                ++g_walk.namePrompts;
                TypeText("Kestrex");
                shelltest::InjectKey(SDLK_BACKSPACE, true);
                TypeText("l");
                shelltest::InjectKey(SDLK_RETURN, true);
            }
        });
        SetAppDrawBackend(&backend);
        GWindowMaker::ResetRegistrations();
        GMainWinOpening::ResetStartupState();
    }
    void TearDown() override
    {
        unsetenv("OSTREVAN_SAVE_DIR");
        g_walkSteps = Steps;
        GWindowMaker::ResetRegistrations();
        SetAppDrawBackend(nullptr);
        SetAppLogSink(nullptr);
        ShellSetMessageBoxHook(nullptr);
        SetShellDrawDevice(nullptr);
        ResetShellHooks();
        ShellSetFramePacing(true);
    }
};

std::string RunTool(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

TEST_F(KitWalk, TitleOptionsNewGameStoryContinueAndQuit)
{
    EXPECT_EQ(apptest::RunRealEntry(&g_appStep, DriveFrame), 0);

    std::string steps;
    for (const std::string& s : g_walk.done)
        steps += s + "; ";
    std::string log;
    for (const std::string& l : g_walk.log)
        log += l + "\n";
    EXPECT_EQ(g_walk.done.size(), 16u) << "reached: " << steps << "\nlog:\n" << log;
    EXPECT_NE(g_walk.volumeChanged, g_walk.volumeBefore) << "the wheel changed the music volume";
    EXPECT_EQ(g_walk.volumeAfter, g_walk.volumeBefore) << "cancel put it back";
    EXPECT_EQ(g_walk.homeReasonAfterLoad, ov::model::HOME_ENTRY_LOADED)
        << "the home base is entered as after a load";
    EXPECT_EQ(g_walk.namePrompts, 1);

    const auto save = dir.Save("GAMEDATA00.SAV");
    ASSERT_TRUE(std::filesystem::exists(save));
    EXPECT_EQ(std::filesystem::file_size(save), 4386592u);
    EXPECT_EQ(std::filesystem::file_size(save.string() + ".info"), 393560u);
    const std::string dump = RunTool(std::string(OSTREVAN_BINARY_DIR) + "/bin/sysdump " + save.string() +
                                     " " + save.string() + ".info");
    EXPECT_NE(dump.find("info-corps-name: Kestrel"), std::string::npos) << dump;
    EXPECT_NE(dump.find("load-result: 9"), std::string::npos) << dump;
    // The thumbnail is the title captured when the new game was chosen.
    const std::vector<uint8_t> info = shelltest::ReadAll(save.string() + ".info");
    ASSERT_EQ(info.size(), 393560u);
    EXPECT_TRUE(std::any_of(info.begin() + 334, info.end(), [](uint8_t b) { return b != 0; }))
        << "the thumbnail holds the captured title";

    const auto count = [](const std::string& line) {
        return std::count(g_walk.log.begin(), g_walk.log.end(), line);
    };
    EXPECT_GE(count("mode 1 -> 8 (window kind 9)"), 2) << "the story after the new game and after continue";
}

// A press and its release that arrive between two frames: the click still counts.
bool QuickClickAt(int f, int vx, int vy)
{
    if (f == 0)
        ClickAt(vx, vy);
    if (f == 2) {
        Click();
        Release();
    }
    return f > 2;
}

int g_quickAt = -1;
bool QuickMenuRow(int frame, int row)
{
    UIPlayer* layout = Menu() ? Menu()->GetMenuLayout() : nullptr;
    if (frame == 0)
        g_quickAt = -1;
    if (g_quickAt < 0) {
        if (!layout || layout->GetAnimState() == 0 || layout->GetAnimState() == 4)
            return false;
        g_quickAt = frame;
    }
    return QuickClickAt(frame - g_quickAt, 960, 624 + 64 * row);
}

std::vector<Step> QuickClickSteps()
{
    return {
        {"title", [](int) { return Menu() && Menu()->GetState() == 7; }},
        {"menu open by a quick click",
         [](int f) { return QuickClickAt(f, 960, 900) && Menu()->IsMenuOpen(); }},
        {"options by a quick click",
         [](int f) { return QuickMenuRow(f, MENU_OPTIONS) && Menu()->GetConfig(); }},
        {"quit",
         [](int f) {
             if (f == 2)
                 shelltest::InjectKey(SDLK_ESCAPE, true);
             if (f == 3)
                 shelltest::InjectKey(SDLK_ESCAPE, false);
             return false;
         }},
    };
}

TEST_F(KitWalk, AClickPressedAndReleasedWithinOneFrameChoosesTheMenuItem)
{
    g_walkSteps = QuickClickSteps;
    EXPECT_EQ(apptest::RunRealEntry(&g_appStep, DriveFrame), 0);
    std::string steps;
    for (const std::string& s : g_walk.done)
        steps += s + "; ";
    EXPECT_EQ(g_walk.done.size(), 3u) << "reached: " << steps;
}

// The options by clicks: the music volume's arrow by a left click, then a
// left click on a button of the footer: the confirm (設定完了) writes
// SYSTEM.SAV into the player's save folder, the cancel (キャンセル) puts the
// volume back and writes nothing.
int g_footerEntry = 0; // the footer button clicked: 0 the confirm, 1 the cancel

// A left click on entry k of the options' footer bar (its buttons side by
// side, 300 apart from x 40, y 1000) once the bar has opened.
bool ClickOptionsFooter(int frame, int entry)
{
    CFooterUtil* footer = CFooterUtil::ClickableFooter();
    return ClickRowOf(footer ? footer->GetLayout(0) : nullptr, frame, 160 + 300 * entry, 1012);
}

std::vector<Step> OptionsByClickSteps()
{
    return {
        {"title", [](int) { return Menu() && Menu()->GetState() == 7; }},
        {"menu open", OpenMenuByClick},
        {"options", [](int f) { return ChooseMenuRow(f, MENU_OPTIONS) && Menu()->GetConfig(); }},
        {"system tab",
         [](int f) {
             if (f == 0)
                 g_walk.volumeBefore = GetGameOptions()->bgmVolume;
             GWinConfig* c = Menu()->GetConfig();
             return ClickRowOf(c->GetLayout(CONFIG_TAB_BAR), f, 1348, 132) &&
                    c->GetCurrentTab() == CONFIG_SYSTEM_TAB;
         }},
        {"music volume down by its arrow",
         [](int f) {
             QuickClickAt(f, 805, 286);
             if (f == 6)
                 g_walk.volumeChanged = GetGameOptions()->bgmVolume;
             return f >= 6;
         }},
        {"footer button clicked",
         [](int f) {
             static bool clicked = false;
             if (f == 0)
                 clicked = false;
             if (!clicked)
                 clicked = ClickOptionsFooter(f, g_footerEntry);
             if (clicked && !Menu()->GetConfig() && Menu()->GetState() == 7) {
                 g_walk.volumeAfter = GetGameOptions()->bgmVolume;
                 return true;
             }
             return false;
         }},
        {"quit",
         [](int f) {
             if (f == 2)
                 shelltest::InjectKey(SDLK_ESCAPE, true);
             if (f == 3)
                 shelltest::InjectKey(SDLK_ESCAPE, false);
             return false;
         }},
    };
}

// Runs the options walk with a click on footer entry `entry`; answers the
// save folder the environment named.
std::filesystem::path RunOptionsByClick(const std::filesystem::path& base, int entry)
{
    // The player's save folder, as the environment names it.
    ShellSetProgramDir("");
    const std::filesystem::path own = base / "player" / "saves";
    setenv("OSTREVAN_SAVE_DIR", own.c_str(), 1);
    g_footerEntry = entry;
    g_walkSteps = OptionsByClickSteps;
    EXPECT_EQ(apptest::RunRealEntry(&g_appStep, DriveFrame), 0);
    std::string steps;
    for (const std::string& s : g_walk.done)
        steps += s + "; ";
    std::string log;
    for (const std::string& l : g_walk.log)
        log += l + "\n";
    EXPECT_EQ(g_walk.done.size(), 6u) << "reached: " << steps << "\nlog:\n" << log;
    EXPECT_EQ(g_walk.volumeChanged, g_walk.volumeBefore - 1) << "the arrow stepped the music volume down";
    EXPECT_FALSE(std::filesystem::exists(base / "SAVEDATA" / "SYSTEM.SAV"));
    return own;
}

TEST_F(KitWalk, OptionsArrowByLeftClickThenALeftClickOnTheConfirmSavesIntoTheSaveFolder)
{
    const std::filesystem::path own = RunOptionsByClick(dir.path, 0);
    EXPECT_EQ(g_walk.volumeAfter, g_walk.volumeBefore - 1) << "the changed volume kept";
    ASSERT_TRUE(std::filesystem::exists(own / "SYSTEM.SAV")) << "the confirm saved the settings";
    EXPECT_EQ(std::filesystem::file_size(own / "SYSTEM.SAV"), 9312u);
}

TEST_F(KitWalk, ALeftClickOnTheOptionsCancelPutsTheValuesBackAndSavesNothing)
{
    const std::filesystem::path own = RunOptionsByClick(dir.path, 1);
    EXPECT_EQ(g_walk.volumeAfter, g_walk.volumeBefore) << "cancel put the volume back";
    EXPECT_FALSE(std::filesystem::exists(own / "SYSTEM.SAV")) << "nothing saved";
}

// A save folder that cannot be written: the new game's save fails, the player
// is told so and stays on the slot screen.
std::vector<Step> UnwritableSaveSteps()
{
    return {
        {"title", [](int) { return Menu() && Menu()->GetState() == 7; }},
        {"menu open", OpenMenuByClick},
        {"new game", [](int f) { return ChooseMenuRow(f, MENU_NEW_GAME) && Menu()->GetSaveLoad(); }},
        {"slot chosen", [](int f) { return ChooseSlot(f, 0) && Menu()->GetSaveLoad()->IsConfirming(); }},
        {"name typed", [](int f) { return ChooseSlot(f, 0) && g_walk.namePrompts == 1; }},
        {"the failure shown",
         [](int) {
             GWinSaveLoad* w = Menu() ? Menu()->GetSaveLoad() : nullptr;
             return !g_walk.boxes.empty() && w && !w->IsBusy();
         }},
        {"still on the slots",
         [](int f) {
             GWinSaveLoad* w = Menu() ? Menu()->GetSaveLoad() : nullptr;
             return f >= 30 && w && CurrentKind() == KIND_MAIN_MENU;
         }},
        {"quit",
         [](int f) {
             if (f == 2)
                 shelltest::InjectKey(SDLK_ESCAPE, true);
             if (f == 3)
                 shelltest::InjectKey(SDLK_ESCAPE, false);
             return false;
         }},
    };
}

TEST_F(KitWalk, AnUnwritableSaveFolderIsReportedAndTheSlotScreenStays)
{
    // A folder below a plain file can be made by nobody, not even root.
    ShellSetProgramDir("");
    shelltest::WriteAll(dir.path / "blocker", {1});
    setenv("OSTREVAN_SAVE_DIR", (dir.path / "blocker" / "saves").c_str(), 1);
    g_walkSteps = UnwritableSaveSteps;
    EXPECT_EQ(apptest::RunRealEntry(&g_appStep, DriveFrame), 0);
    std::string steps;
    for (const std::string& s : g_walk.done)
        steps += s + "; ";
    std::string log;
    for (const std::string& l : g_walk.log)
        log += l + "\n";
    EXPECT_EQ(g_walk.done.size(), 7u) << "reached: " << steps << "\nlog:\n" << log;
    ASSERT_FALSE(g_walk.boxes.empty());
    EXPECT_EQ(g_walk.boxes.front(), "セーブエラー");
    EXPECT_EQ(std::count(g_walk.log.begin(), g_walk.log.end(), "mode 1 -> 8 (window kind 9)"), 0)
        << "no story without a save";
}

std::vector<Step> TitleAndQuitSteps()
{
    return {
        {"title", [](int) { return Menu() && Menu()->GetState() == 7; }},
        {"quit",
         [](int f) {
             if (f == 2)
                 shelltest::InjectKey(SDLK_ESCAPE, true);
             if (f == 3)
                 shelltest::InjectKey(SDLK_ESCAPE, false);
             return false;
         }},
    };
}

TEST_F(KitWalk, AStartAndQuitPrintsNoLineBelowWarning)
{
    // The level a player's program writes at unless OSTREVAN_LOG asks for more.
    ov::SetLogThreshold(ov::LogLevel::Warning);
    g_walkSteps = TitleAndQuitSteps;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = apptest::RunRealEntry(&g_appStep, DriveFrame);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_walk.done.size(), 1u) << "the title came";
    EXPECT_EQ(out, "") << "nothing on stdout";
    for (const char* below : {": debug: ", ": info: "})
        EXPECT_EQ(err.find(below), std::string::npos) << err;
}

// The real script window plays the title script: the opening movie's
// pictures reach the screen, then the title and its menu come.
struct Opening
{
    int64_t framesAtStart = -1, framesAtTitle = -1;
    bool openingSeen = false;
    int quitFrame = -1;
} g_opening;

int OpeningFrame()
{
    const int r = g_appStep ? g_appStep() : 0;
    if (g_opening.framesAtStart < 0)
        g_opening.framesAtStart = MovieDrawLinkFrames();
    if (CurrentKind() == KIND_OPENING)
        g_opening.openingSeen = true;
    if (g_opening.framesAtTitle < 0 && Menu() && Menu()->GetState() == 7) {
        g_opening.framesAtTitle = MovieDrawLinkFrames();
        g_opening.quitFrame = g_walk.frames + 2;
    }
    if (g_walk.frames == g_opening.quitFrame)
        shelltest::InjectKey(SDLK_ESCAPE, true);
    if (g_walk.frames == g_opening.quitFrame + 1)
        shelltest::InjectKey(SDLK_ESCAPE, false);
    if (++g_walk.frames > 20000)
        p_request_quit("opening: the title never came");
    return r;
}

TEST_F(KitWalk, WithTheScriptWindowTheOpeningMovieThenTheTitle)
{
    g_opening = Opening{};
    ov::script::RegisterScriptWindowKinds();
    EXPECT_EQ(apptest::RunRealEntry(&g_appStep, OpeningFrame), 0);

    EXPECT_TRUE(g_opening.openingSeen);
    ASSERT_GE(g_opening.framesAtTitle, 0) << "the title came";
    EXPECT_GT(g_opening.framesAtTitle, g_opening.framesAtStart)
        << "movie pictures were drawn before the title";
}

} // namespace
