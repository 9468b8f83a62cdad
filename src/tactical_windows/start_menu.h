// GWinTacStartMenu (the tactical screen's child 59): the pop-up menu of the
// battle screen. Its command face ends the phase, opens the unit list, the
// lists window, the action-phase command and the withdrawal question; its
// system face saves (through its own yes/no dialog), loads, opens the
// settings and asks whether to quit to the main menu. The command face's
// footer switches how battles are shown (the real fight or not).
//
// Names: the screen's phase end is GMainWinTactics::RequestTurnEnd, its mode
// request RequestPush, its fade to a screen SwitchAfterFade, and the
// settings window's finished flag GWinConfig::IsClosed.
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_end_ports.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov::app { class CFooterUtil; }
namespace ov::ui { class UIPlayer; }
namespace ov::tactics { class GMainWinTactics; }

namespace ov::tactical_windows {

class GWinTacStartMenu : public ov::app::GWindow, public ov::tactics::TacStartMenuPort
{
public:
    enum Mode
    {
        kClosed = -1,
        kCommand = 0,
        kSystem = 1,
        kToCommand = 2,
        kToSystem = 3,
    };
    static constexpr int kDecisionDelay = 24;
    static constexpr int kSystemInputDelay = 4;

    GWinTacStartMenu(int width, int height, int x, int y);
    ~GWinTacStartMenu() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void DrawContents(uint32_t) override {}
    void Open(int how) override;
    void Close(int how) override;
    void OnCreate() override;
    void OnPCFooterCallback(void* footer, int menu, int button, int event, int item) override;

    void SetMenuMode(int mode) override;
    void BeginReturnToMainMenu() override { returnState_ = 100; }

    bool IsEntryEnabled(int entry) const;
    void StepCursor(int d);
    void SkipDisabledEntry(int oldRow);
    // The lists' and layouts' events (their callbacks land here).
    void OnCommandListEvent(int event, int a, int b);
    void OnSystemListEvent(int event, int a, int b);
    void OnDialogEvent(int event, uint32_t bits);
    void OnLayoutEvent(int event);
    void ToggleZezoZovev();
    void RefreshFooter();

    int GetMode() const { return mode_; }
    int GetCursor() const { return cursor_; }
    int GetCloseReason() const { return closeReason_; }
    int GetCloseDelay() const { return closeDelay_; }
    bool IsClosing() const { return closing_ != 0; }
    bool SaveDialogPending() const { return savePending_ != 0; }
    bool SaveDialogOpen() const { return saveDialogOpen_; }
    int ReturnState() const { return returnState_; }
    // A choice is still being carried out: the close delay runs, the menu's
    // own save dialog is up, or the way back to the main menu runs. The map
    // window takes no input meanwhile.
    bool IsBusy() const { return closing_ != 0 || saveDialogOpen_ || savePending_ != 0 || returnState_ != 0; }
    int SystemInputDelay() const { return systemDelay_; }
    bool TutorialLock() const { return tutorialLock_ != 0; }
    ov::ui::UIPlayer* Layout(int i) const { return layouts_[size_t(i)]; }
    ov::app::CFooterUtil* Footer() const { return footer_.get(); }
    // The face whose caption entry 0 shows: true for the plain end of the phase.
    bool ShowsPlainCaption() const { return plainCaption_; }
    void ShowCaption(bool plain);
    // The command rows drawn again on layer 12 while the command face is open.
    static void DrawCommandRows(void* data);
    bool RowLayerHookOn() const { return rowHook_; }

private:
    ov::tactics::GMainWinTactics* Screen() const;
    int Phase() const;
    int TutorialStatus() const;
    void RequestClose();
    void SwitchFaces(int to);
    void OpenSaveDialog();
    void CloseSaveDialog();
    void RequestSaveScreen();
    void FocusMapWindow();
    void ShowFightIndicators();
    void RunCommandEntry(int entry);
    void RunSystemEntry(int entry);
    void SetRowLayerHook(bool on);

    int initialCursor_ = 0;
    int returnState_ = 0;
    int closeReason_ = -1;
    int closeDelay_ = 0;
    uint8_t closing_ = 0;
    int mode_ = kCommand;
    uint8_t savePending_ = 0;
    std::array<ov::ui::UIPlayer*, 3> layouts_{};
    int firstOpen_ = 1;
    int cursor_ = 0;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    int systemDelay_ = 0;
    uint8_t tutorialLock_ = 0;
    bool saveDialogOpen_ = false;
    bool plainCaption_ = true;
    bool rowHook_ = false;
};

// The command menu (child 59), the question dialogs of the screen (35-43,
// 51, 52), the end-of-scenario banner (kind 39), results (kind 130) and the
// game-over window (kind 86).
void RegisterCommandMenuKinds();

}  // namespace ov::tactical_windows
