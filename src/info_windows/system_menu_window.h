// GWinSystemMenu: a system menu of six entries that animates itself over the
// tactical screen (owner kind 0) or the story screen (owner kind 1). Its
// panel, title, frame and entries slide in, a highlight follows the cursor;
// entry 2 opens its settings window (child 0), entries 0, 1 and 5 go back to
// the parent as notifications, and Reset starts the way back to the main
// menu (the system data read again first). The game's own screens use the
// command menu's system face; nothing makes this window but code that wants
// it, and it draws nothing of its own: its tweens carry the positions.
#pragma once

#include "app/anim_counter.h"
#include "app/gwindow.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov::app { class GWinConfig; }
namespace ov::model {
class zqCEvent;
}

namespace ov::info_windows {

// What the menu asks of the screen it sits over.
class SystemMenuOwner
{
public:
    virtual ~SystemMenuOwner() = default;
    virtual void HideWindows() = 0;
    virtual void RestoreWindows() = 0;
    virtual bool WindowsHidden() const = 0;
    // The screen has finished bringing back what it put away for the menu.
    virtual bool RestoreFinished() const = 0;
    virtual void BeginLoading() {}
    virtual void EndLoading() {}
    // Screen state 2: fade out and go back to the main menu.
    virtual void ReturnToMainMenu() = 0;
};

class GWinSystemMenu : public ov::app::GWindow
{
public:
    // Children: the settings window, and the window entry 4 opens when one
    // was attached (nothing in the game attaches it).
    enum Child
    {
        kSettingsChild = 0,
        kEntry4Child = 2,
    };
    enum Owner
    {
        kOwnerTactics = 0,
        kOwnerStory = 1,
    };
    enum Tween
    {
        kPanel = 0,
        kPanelColour = 1,
        kTitle = 2,
        kHighlight = 3,
        kEntry0 = 4, // entries 0-5: 4-9
        kFrame = 10,
        kTweens = 11,
    };
    static constexpr int kEntries = 6;
    static constexpr int kEntryX = 13, kCursorEntryX = 28;
    static constexpr int kRowHeight = 24, kFirstRowY = 57;

    GWinSystemMenu(int width, int height, int x, int y) : ov::app::GWindow(width, height, x, y) {}
    ~GWinSystemMenu() override;

    int ProcessPointer() override { return -1; }
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Close(int how) override;
    void OnChildNotify(int child, int value) override;
    void OnCreate() override;

    virtual void OpenWithOwner(int how, int ownerKind);
    virtual void Hook() {}

    // The way back to the main menu: the system data is read again first.
    void Reset() { state_ = 100; }
    // The screen the menu sits over; by default the tactical screen for
    // owner kind 0 and the parent's own windows for owner kind 1.
    void SetOwner(SystemMenuOwner* owner) { owner_ = owner; }
    // Signalled (and dropped) when the menu closes.
    void SetCloseEvent(ov::model::zqCEvent* ev) { event_ = ev; }

    int GetState() const { return state_; }
    int GetCursor() const { return cursor_; }
    int GetChosen() const { return chosen_; }
    int GetOwnerKind() const { return ownerKind_; }
    uint32_t DisabledEntries() const { return disabled_; }
    bool IsEntryDisabled(int entry) const { return (disabled_ >> entry) & 1u; }
    const ov::app::PairTween& TweenAt(int i) const { return tweens_[size_t(i)]; }
    bool AnyTweenRunning() const;
    ov::app::GWinConfig* Settings() const;

private:
    SystemMenuOwner* Owner();
    void PutTweensAtStart();
    void MoveHighlight(int frames);
    void Decide();
    void Cancel();

    ov::model::zqCEvent* event_ = nullptr;
    ov::app::AWindow* formerFocus_ = nullptr;
    uint8_t openFlag_ = 0;
    int ownerKind_ = kOwnerTactics;
    uint32_t disabled_ = 0;
    int state_ = 0;
    int cursor_ = 0;
    int chosen_ = -1;
    std::array<ov::app::PairTween, kTweens> tweens_{};
    SystemMenuOwner* owner_ = nullptr;
    std::unique_ptr<SystemMenuOwner> fallback_;
    int fallbackKind_ = -1;
};

}  // namespace ov::info_windows
