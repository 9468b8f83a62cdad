// The screens outside the battle: the opening (kind 1) reads the system data
// and plays the title script; the title and main menu (kind 2) offers new
// game, continue and options; the story (kind 9) runs the campaign's script;
// the save (3) and load (4) screens run one request of the save-data service;
// the layout viewer (24) shows layouts one by one for development.
#pragma once

#include "app/main_window_base.h"
#include "app/system_data_service.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

class GWinSaveLoad;
class GWinConfig;
class GWinScriptBase;
class GDialog;

constexpr int KIND_OPENING = 1, KIND_MAIN_MENU = 2, KIND_SAVE = 3, KIND_LOAD = 4, KIND_STORY = 9,
              KIND_PREPARE = 10, KIND_VIEWER = 24;

// Main menu items.
constexpr int MENU_NEW_GAME = 0, MENU_CONTINUE = 1, MENU_OPTIONS = 2;

class GMainWinOpening : public GMainWindowBase
{
public:
    GMainWinOpening(int width, int height) : GMainWindowBase(width, height) {}
    ~GMainWinOpening() override;
    int ProcessPad() override { return 0; }
    void FrameWork(uint32_t time) override;
    void OnCreate() override;
    void StartTitleScript();
    // The start-up state (0, 2, 4, 7), kept for the program's life.
    static int StartupState();
    static void ResetStartupState();

private:
    GWinScriptBase* Script();
    bool replay_ = false;
    SaveDataRequest request_;
};

class GMainWinMainMenu : public GMainWindowBase
{
public:
    GMainWinMainMenu(int width, int height) : GMainWindowBase(width, height) {}
    ~GMainWinMainMenu() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void OnCreate() override;
    void OnResume() override;

    virtual void ReleaseWindows();
    virtual void EnableMenu();
    virtual void DisableMenu();

    // The menu list's events (2 decide, 3 decided) and the title layout's.
    void OnMenuSelect(int type, int item);
    void OnTitleEvent(int type, uint32_t bits);
    static void OnSaveLoadResult(int answer, void* data);

    int GetState() const;
    bool IsReady() const;
    bool IsMenuOpen() const { return menuOpen_; }
    GWinSaveLoad* GetSaveLoad() const { return saveLoad_; }
    GWinConfig* GetConfig() const { return config_; }
    ov::ui::UIPlayer* GetMenuLayout() const { return menu_; }
    ov::ui::UIPlayer* GetTitleLayout() const { return title_; }

private:
    void OpenMenu();
    void CloseMenu();
    void OpenSaveLoad(int mode);

    ov::ui::UIPlayer* title_ = nullptr;
    ov::ui::UIPlayer* menu_ = nullptr;
    GWinSaveLoad* saveLoad_ = nullptr;
    GWinConfig* config_ = nullptr;
    bool menuDisabled_ = false;
    bool menuOpen_ = false;
    bool resumed_ = false;
    int countdown_ = 0;
    int state_ = -1;
    bool closePending_ = false;
    bool ready_ = false;
    bool cameFromTutorial_ = false;
    mutable std::mutex lock_;
    std::thread worker_;
};

// The title screens' shared parts: the title and its menu layouts (the menu's
// list of three items wired to listFn; both asleep), and the title's
// sequence: -1 waits for a fade to end, 0-2 wait a frame each, 3 starts the
// fade in, 4 counts down, 5 opens the title, 6 waits for the fade, 7 ready.
// The step answers false in a state of the screen's own (7 and beyond).
struct TitleLayouts
{
    ov::ui::UIPlayer* title = nullptr;
    ov::ui::UIPlayer* menu = nullptr;
};
TitleLayouts CreateTitleLayouts(ov::ui::UIPlayerCallback titleFn, ov::ui::UIPlayerCallback menuFn, ov::ui::UIListEventFn listFn, void* data);
bool StepTitleSequence(int& state, int& countdown, ov::ui::UIPlayer* title);

// The title screens' worker: the document, the system data record and the
// script variables reset for a new game, then the title's fade starts.
void ResetGameForTitle();
// What a decided title menu item does before its window opens.
void TitleMenuDecided(int item);
// The title screens' slot window (new game or continue), opened over the
// paused menu as the screen's child 5 with the screen's answer callback.
GWinSaveLoad* OpenTitleSaveLoad(GMainWindowBase& screen, ov::ui::UIPlayer* menu, int mode,
                                void (*done)(int answer, void* data), void* data);
// The slot window in a title screen's frame, under the screen's lock: after
// a cancel the window goes (the lock let go meanwhile: its worker may be
// waiting for it) and the menu comes back (menuBack); an open window runs its
// frame. True when the window took the frame.
bool StepTitleSlotWindow(GMainWindowBase& screen, std::unique_lock<std::mutex>& hold, GWinSaveLoad*& window,
                         bool& closePending, ov::ui::UIPlayer* menu, const std::function<void()>& menuBack, uint32_t time);
// The slot window's answer, under the screen's lock: 0 (backed out) the
// title's state 6 and the window to close, 1 (a new game saved) state 8,
// 3 (a game loaded) state 9 with the loaded-game flag.
void TakeTitleSlotAnswer(int answer, int& state, bool& closePending);
// After the slot window's answer: the window goes, and a new game (story)
// goes on to the story, a loaded game to the screen its save names (the
// story when it names none).
void LeaveTitleAfterSaveLoad(GMainWindowBase& screen, GWinSaveLoad* window, bool story);

class GMainWinAdv : public GMainWindowBase
{
public:
    GMainWinAdv(int width, int height);
    ~GMainWinAdv() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void OnChildNotify(int child, int value) override;
    void OnCreate() override;
    void OnResume() override;
    bool IsReady() const;
    // 2 when the story came from a loaded game (the loaded-game flag was set
    // when the screen was made): its first frame takes the flag down and
    // starts the script controller; 3 otherwise, the loader starts it.
    int GetStartMode() const { return startMode_; }

private:
    GWinScriptBase* Script();
    void Loader();
    // A stopped script's refusal: told, and the title asked for (true).
    bool LeaveRefusedScript();

    int startMode_ = 3;
    bool ready_ = false;
    bool started_ = false;
    bool quitPending_ = false;
    bool scriptRefused_ = false;
    std::thread loader_;
};

// The value the story hands to the save screen as the kind to resume in.
void SetSaveRequestValue(int value);
int GetSaveRequestValue();

class GMainWinSave : public GMainWindowBase
{
public:
    GMainWinSave(int width, int height) : GMainWindowBase(width, height) {}
    ~GMainWinSave() override;
    void FrameWork(uint32_t time) override;
    void OnCreate() override;

private:
    SaveDataRequest request_;
};

class GMainWinLoad : public GMainWindowBase
{
public:
    GMainWinLoad(int width, int height) : GMainWindowBase(width, height) { SetVisible(true); }
    void FrameWork(uint32_t time) override;
    void OnCreate() override;

private:
    SaveDataRequest request_;
};

class GMainWinUIDebugPlayer : public GMainWindowBase
{
public:
    GMainWinUIDebugPlayer(int width, int height) : GMainWindowBase(width, height) {}
    ~GMainWinUIDebugPlayer() override { ReleaseLayout(); }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void OnCreate() override;
    virtual void ReleaseLayout();
    // The development list of layout names; empty in the game.
    void FillLayoutList() {}
    void SetLayoutList(std::vector<std::string> names) { names_ = std::move(names); }
    int GetIndex() const { return index_; }
    uint32_t GetColour() const { return colour_; }
    bool IsReloadPending() const { return reloadPending_; }

private:
    ov::ui::UIPlayer* layout_ = nullptr;
    int index_ = 0;
    int delay_ = 0;
    bool reloadPending_ = false;
    std::vector<std::string> names_;
    uint32_t colour_ = 0xFF000000;
    int colourIndex_ = 0;
};

}  // namespace ov::app
