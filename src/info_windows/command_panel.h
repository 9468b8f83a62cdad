// DrawMnuParts (window kind 147, the tactical screen's child 2): the command
// strip of the unit the player has selected and the land panel of the hex
// under the map cursor. The strip's 20 positions stand for the command codes
// 100-119 (the screen's letter of the item), and the rules are asked about
// that code; only the resupply item (cell 6), whose letter 106 reads as
// strengthen, asks for the resupply order (123), as the map command thread
// takes that letter. The player steps through the ones the rules allow for
// the unit at the cursor hex (back and forward buttons, the wheel), and the
// screen's current command follows the strip's cursor. The land panel shows the
// unit's evasion on the cursor hex's terrain and, on a base, eight yes/no
// rows of what the base does for the unit's movement class.
//
// The commands are checked for the unit where its route ends (the unit
// stands there), not at the hex under the pointer: the pointer crosses the
// map on its way to the strip and to a command's target. Cells whose
// command the rules refuse are dimmed. A command decided by a click stays
// the current one while the player picks its target, until the unit moves,
// the strip steps or it closes.
//
// It is opened from the map (argument 0) or from the battle forecast
// (argument 1), and closes itself when the side's controller goes idle.
// A click on one of its cells whose command the rules allow puts the cursor
// there and hands the cell to the screen as the chosen menu item (the
// screen's child notice 2, item = the cell's position): the screen then
// gives the command to the side's controller (item 1, the attack, asks for
// the weapon choice and its targets).
#pragma once

#include "app/gwindow.h"
#include "tactics/screen/tac_hud_ports.h"
#include "tactics/screen/tac_window_ports.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace ov::ui { class UIPlayer; }
namespace ov::ui { class UIBaseObject; }

namespace ov::info_windows {

constexpr int KIND_COMMAND_PANEL = 147;

class DrawMnuParts : public ov::app::GWindow, public ov::tactics::TacCommandPanelPort, public ov::tactics::TacLayoutHolder
{
public:
    static constexpr int COMMANDS = 20;
    static constexpr int FIRST_CODE = 100;
    static constexpr int RESUPPLY_CELL = 6;
    static constexpr int KEY_REPEAT_FRAMES = 10;
    static constexpr int REFRESH_FRAMES = 5;
    // States: closed, opened, after the first command step.
    static constexpr int STATE_STEPPED = 0, STATE_OPEN = 1, STATE_CLOSED = 2;

    // Whether a troop may carry out the command code at the hex (moved: the
    // unit has a route pending; strict: the rules' stand check).
    using CommandCheck = bool (*)(int side, int troop, int col, int row, int code, bool moved, int strict);
    // The rules' own check unless replaced (null puts it back).
    static void SetCommandCheck(CommandCheck check);

    DrawMnuParts(int width, int height, int x, int y);
    ~DrawMnuParts() override;
    DrawMnuParts(const DrawMnuParts&) = delete;
    DrawMnuParts& operator=(const DrawMnuParts&) = delete;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void Open(int arg) override;
    void Close(int arg) override;
    void OnCreate() override;

    // Keeps the current command one the rules allow (the cursor hex moved,
    // or within the frames after Reset).
    void RefreshCommand() override;
    // The next refreshes check again even without a cursor move.
    void Reset() override;

    // One input pass with the newly pressed buttons and the wheel (above 0
    // turned away from the user).
    void StepInput(uint32_t pressed, int wheel);
    // The land panel for the selected unit at the cursor hex.
    void RefreshLandPanel();
    // A decide press with the pointer at (x, y) of the 1920 x 1080 screen:
    // the cell under it, when its command is allowed, becomes the current
    // one and goes to the screen. True when a cell was decided.
    bool DecideAt(int x, int y);
    // The strip's cell under the point, -1 none (also while it is hidden).
    int CellAt(int x, int y) const;
    bool HoldsPointer(int x, int y) const override;

    int State() const { return state_; }
    int OpenArg() const { return openArg_; }
    int CursorColumn() const;
    int CurrentCommand() const { return command_; }
    int RefreshCountdown() const { return refreshCountdown_; }
    // Whether the last check found the cell's command allowed.
    bool CellAllowed(int k) const { return k >= 0 && k < COMMANDS && allowed_[k]; }
    ov::ui::UIPlayer* StripLayout() const { return strip_; }
    ov::ui::UIPlayer* LandLayout() const { return land_; }
    // The strip and the land panel.
    void AppendLayouts(std::vector<ov::ui::UIPlayer*>& out) const override;

    // The unit the strip serves: its troop, its hex and whether a route is
    // pending; false when nothing valid is selected.
    struct Subject
    {
        int side = 0, troop = -1, col = -1, row = -1;
        bool pendingRoute = false;
    };

protected:
    virtual bool GetSubject(Subject* s) const;
    virtual bool GetCursorHex(int* col, int* row) const;
    // The controller of the side on the move is idle (state 0); false without one.
    virtual bool IsControllerIdle() const;
    // The current command becomes code (the screen's too).
    virtual void SetCommand(int code);

private:
    ov::ui::UIBaseObject* StripList() const;
    // Whether the rules allow the order of cell k for the unit at the hex.
    bool Available(const Subject& s, int col, int row, int cell, bool moved) const;
    void MoveCursor(int column);
    // Dims the cells whose commands the rules refuse for the unit.
    void ShowAllowed(const Subject& s);

    int openArg_ = 0;
    // The strip belongs to the thread that made it (the frame's): an open
    // asked on another thread (the map command thread's answer) waits there
    // for the next frame, as open argument + 1.
    std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<int> pendingOpen_{0};
    ov::ui::UIPlayer* strip_ = nullptr;
    ov::ui::UIPlayer* land_ = nullptr;
    int state_ = STATE_CLOSED;
    int refreshCountdown_ = 0;
    int keyRepeat_ = 0;
    bool closed_ = false;
    int lastCol_ = -1, lastRow_ = -1;
    bool lastMoved_ = false;
    bool held_ = false;
    int heldCol_ = -1, heldRow_ = -1;
    bool allowed_[COMMANDS] = {};
    int command_ = FIRST_CODE;
};

// Registers kind 147 with the window factory.
void RegisterCommandPanelKind();

}  // namespace ov::info_windows
