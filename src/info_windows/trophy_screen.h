// GMainWinTrophy: a title-style screen on the title layouts. A worker resets
// the game for a new start while the title fades in; the screen then waits
// for a key and shows the title menu. No window kind makes it: code that
// wants it constructs it. The restart flag of the main menu (the new game's
// way to the story) sends it straight on to the story screen.
// Its menu works as the title's: new game and continue open the slot window,
// whose answer leads to state 8 (a new game saved: on to the story) or 9 (a
// game loaded: on to the screen the save names); a cancel gives the menu back.
#pragma once

#include "app/main_window_base.h"

#include <cstdint>
#include <mutex>
#include <thread>

namespace ov::ui { class UIPlayer; }
namespace ov::app { class GWinSaveLoad; }

namespace ov::info_windows {

class GMainWinTrophy : public ov::app::GMainWindowBase
{
public:
    GMainWinTrophy(int width, int height) : ov::app::GMainWindowBase(width, height) {}
    ~GMainWinTrophy() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {} // the layouts draw on their layers
    void OnChildNotify(int, int) override {}
    void OnCreate() override;
    void OnResume() override;

    virtual void ReleaseLayouts();
    virtual void DisableMenu();
    virtual void EnableMenu();

    void OnMenuLayoutEvent(int event);
    void OnMenuListEvent(int event, int value, int third);
    // The slot window's answer (on its worker): 0 cancelled, 1 new game, 3 loaded.
    static void OnSaveLoadResult(int answer, void* data);

    int GetState() const;
    bool WorkerDone() const;
    bool IsMenuOpen() const { return menuOpen_; }
    bool FadeFlag() const { return fadeFlag_; }
    ov::ui::UIPlayer* Layout(int i) const { return i == 0 ? title_ : i == 1 ? menu_ : nullptr; }
    ov::app::GWinSaveLoad* GetSaveLoad() const { return saveLoad_; }

private:
    ov::ui::UIPlayer* title_ = nullptr;
    ov::ui::UIPlayer* menu_ = nullptr;
    ov::app::GWinSaveLoad* saveLoad_ = nullptr;
    bool closePending_ = false;
    int state_ = -1;
    int countdown_ = 0;
    bool workerDone_ = false;
    bool menuOpen_ = false;
    bool fadeFlag_ = false;
    bool resumed_ = false;
    mutable std::mutex lock_;
    std::thread worker_;
};

}  // namespace ov::info_windows
