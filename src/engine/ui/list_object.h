// UIListObject: the list of a screen layout ("LIST_" records). It draws
// nothing itself: its "ROW_"/"COLUMN_" children are a fixed window of cells
// onto a longer sequence of items, with optional "CURSOR_" parts, a
// "SCROLL_BAR_" thumb and track and four scroll arrows. Per axis it keeps the
// item count, the scroll (item in the first cell) and the cursor (a cell),
// restyles the cells through their animation states and reports moves,
// decides and cancels through its event callback.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/ui_object.h"

namespace ov::ui {

// List events (event, a, b) of the object's callback.
enum UIListEvent
{
    UI_LIST_EVENT_COLUMN_MOVED = 0,
    UI_LIST_EVENT_ROW_MOVED = 1,
    UI_LIST_EVENT_DECIDE = 2,
    UI_LIST_EVENT_DECIDE_ENDED = 3,
    UI_LIST_EVENT_CANCEL = 4,
    UI_LIST_EVENT_BUTTON5 = 5,
    UI_LIST_EVENT_SHOWN = 10,
    UI_LIST_EVENT_COLUMN_HOVER = 12,
    UI_LIST_EVENT_ROW_HOVER = 13,
    UI_LIST_EVENT_BUTTON20 = 20,
    UI_LIST_EVENT_BUTTON21 = 21,
};

// Pad bits the list reads.
constexpr uint32_t UI_PAD_UP = 0x800, UI_PAD_DOWN = 0x200, UI_PAD_LEFT = 0x100, UI_PAD_RIGHT = 0x400;
constexpr uint32_t UI_PAD_DECIDE = 0x4, UI_PAD_CANCEL = 0x2, UI_PAD_EVENT5 = 0x1, UI_PAD_EVENT20 = 0x8,
                   UI_PAD_EVENT21 = 0x1000, UI_PAD_ALT_LEFT = 0x20, UI_PAD_ALT_RIGHT = 0x10;

// The list's event sink: the object's callback carries only one value, so the
// list reports (event, a, b) here; SetCallback's function gets (event, this, a).
using UIListEventFn = void (*)(int event, int a, int b, void* data);

class UIListObject : public UIBaseObject
{
public:
    UIListObject();
    ~UIListObject() override;

    void LoadLayout(const UILayoutRecord& rec) override;
    void SetupChildren() override;
    void Release() override;
    void Update(float dt, bool flag) override;
    void Draw() override {}
    void SetState(int n, bool applyNow) override;
    void RequestRefresh(int) override { ready = 1; }
    void RefreshCellStates(bool keep) override;
    void HasFrozenRow() override;

    void IgnoreHeldKeys() override { heldMask = 0xFFFFFFFFu; }
    int GetCursorColumn() const override { return cursor[0]; }
    int GetCursorRow() const override { return cursor[1]; }
    int GetScrollColumn() const override { return scroll[0]; }
    int GetScrollRow() const override { return scroll[1]; }
    int GetHoverIndex(int axis) const override { return hover[axis & 1]; }
    int GetPointedIndex(int axis) const override
    {
        return hover[axis & 1] != -1 ? hover[axis & 1] : cursor[axis & 1];
    }
    void SetHoverIndex(int value, int axis) override { hover[axis & 1] = value; }
    int GetSelectedIndex() const override;
    // The pointed index plus the scroll of the first axis (columns, then rows)
    // that matches `axis` (-1 any) and has cells; 0 when none does.
    int GetSelectedIndexOnAxis(int axis) const override;
    // The row (isRow) or column cell under the pointer in the last update, -1 none.
    int GetAxisValue(bool isRow) const override { return pointerCell[isRow ? 1 : 0]; }
    bool HasListPart() const override { return bar[0] != nullptr; }
    // Left arrow (flag set) or top arrow present.
    bool HasAxisPart(bool flag) const override { return (flag ? arrows[0] : arrows[2]) != nullptr; }
    // The first usable row cell under the pointer of the last mouse message
    // (window client pixels, converted to the virtual screen); -1 when none,
    // when the list shows a single row or when the move keys are off.
    int HitTestCells() const;
    void SetCursor(int scrollColumn, int cursorColumn, int scrollRow, int cursorRow,
                   bool applyFocus) override;
    void RefreshLayout(int column, int row, bool changed, bool applyFocus, bool hoverChanged);
    void SyncCellFrames() override;
    UIBaseObject* GetCell(int index) const override;
    UIBaseObject* GetCursorPart(int index) const;
    void SetItemCount(int columnItems, int rowItems, int mode, bool skipIfUnchanged) override;
    void SetCellsDrawEnabled(bool on) override;
    int GetRowItemCount() const override { return itemCount[1]; }
    int GetRowCount() const override { return static_cast<int>(rowCells.size()); }
    int GetColumnItemCount() const override { return itemCount[0]; }
    int GetColumnCount() const override { return static_cast<int>(columnCells.size()); }
    bool IsSettled() const { return settled != 0; }
    int GetBarTrackLength() const { return barTrackLength; }
    UIBaseObject* GetRowCell(int i) const
    {
        return i >= 0 && i < GetRowCount() ? rowCells[static_cast<size_t>(i)] : nullptr;
    }
    UIBaseObject* GetColumnCell(int i) const
    {
        return i >= 0 && i < GetColumnCount() ? columnCells[static_cast<size_t>(i)] : nullptr;
    }
    // A node's position plus each ancestor's position less its pivot.
    static UIPoint ScreenPos(UIBaseObject* o);
    // A cell and its subtree take the state; nested lists are left alone.
    static void SetStateTreeOf(UIBaseObject* cell, int state);

    // Options.
    void SetSideKeysOff(int v) override { sideKeysOff = static_cast<uint8_t>(v); }
    void SetSideKeysAsVertical(int v) override { sideKeysAsVertical = v; }
    void SetFreezeAfterDecide(int v) override { freezeAfterDecide = v; }
    void SetKeysOff(int v) override { keysOff = static_cast<uint8_t>(v); }
    void SetCancelOff(int v) override { cancelOff = static_cast<uint8_t>(v); }
    void SetMoveKeysOff(int v) override { moveKeysOff = static_cast<uint8_t>(v); }
    void SetInputOff(int v) override
    {
        SetKeysOff(v);
        SetCancelOff(v);
        SetMoveKeysOff(v);
    }
    void SetHoverTracking(int v) override { hoverTracking = static_cast<uint8_t>(v); }
    void SetAltSideKeys(int v) override { altSideKeys = static_cast<uint8_t>(v); }
    void SetPointerInput(int v) override
    {
        pointerInput = static_cast<uint8_t>(v);
        if (v)
            hoverWithoutMotion = 0;
    }
    void SetHoverWithoutMotion(int v) override { hoverWithoutMotion = static_cast<uint8_t>(v); }
    void SetWheelAxis(int v) override { wheelAxis = v; }
    void SetScrollOnly(int v) override { scrollOnly = static_cast<uint8_t>(v); }
    void SetVisibleLimit(int limit, int axis) override
    {
        if (axis == 0 || axis == 1)
            visibleLimit[axis] = limit;
    }
    void SetScrollMode(int wheelView, int pages) override
    {
        wheelScrollsView = static_cast<uint8_t>(wheelView);
        pageSteps = static_cast<uint8_t>(pages);
    }
    void SetClickKeepsCursor(int v) override { clickKeepsCursor = static_cast<uint8_t>(v); }
    void SetDecideAtCursor(int v) override { decideAtCursor = static_cast<uint8_t>(v); }
    void SetBarStep(int v) override { barStep = v; }
    void SetJumpKeys(int v) override { jumpKeys = static_cast<uint8_t>(v); }
    void SetWrapAround(int v) override { wrapAround = static_cast<uint8_t>(v); }
    void SetEdgeCursor(int v) override { edgeCursor = static_cast<uint8_t>(v); }
    void SetDecideCue(bool flag, int value) override { cue[0] = {flag, value}; }
    void SetCancelCue(bool flag, int value) override { cue[1] = {flag, value}; }
    void SetMoveCue(bool flag, int value) override { cue[2] = {flag, value}; }
    void OpenInputGateA() override { gateA = 1; }
    void CloseInputGateA() override { gateA = 0; }
    void OpenInputGateB() override { gateB = 1; }
    void CloseInputGateB() override { gateB = 0; }
    void SetInputDelay(int n)
    {
        click = 0;
        buttonHeld = 0;
        inputDelay = n;
    }
    void SetInitialCursor(int index) { restCursor = index; }
    void ClearHover()
    {
        hover[0] = hover[1] = -1;
        pointerGrace = 7;
    }
    void SetListEventFn(UIListEventFn fn, void* data)
    {
        listEventFn = fn;
        listEventData = data;
    }

private:
    friend struct UIListInput;
    struct Cue
    {
        bool on = false;
        int value = 0;
    };
    void Send(int event, int a, int b);
    // State callback of a decided cell: its state-3 animation ended.
    static void DecidedCellEnded(int event, int a, int b, int data, void* list);
    void Notify(int cueIndex, int event);
    void PlaceThumb(bool variantB);
    void ShowBar(bool show);

    std::vector<UIBaseObject*> columnCells, rowCells;
    std::vector<UIBaseObject*> columnCursorParts, rowCursorParts;
    UIBaseObject* bar[6] = {}; // BAR_T, BAR_C, BAR_B, BACK_T, BACK_C, BACK_B
    UIBaseObject* arrows[4] = {};
    uint8_t barParts = 0;
    int freezeAfterDecide = 0;
    uint32_t heldMask = 0xFFFFFFFFu;
    uint8_t settled = 0;
    uint8_t overflow[2] = {};
    int barStep = 1;
    int cursor[2] = {0, 0}, scroll[2] = {0, 0};
    int hover[2] = {-1, -1}, prevHover[2] = {-2, -2};
    int itemCount[2] = {0, 0};
    int visibleLimit[2] = {-1, -1};
    int sideKeysAsVertical = 0;
    uint8_t gateA = 1, gateB = 1, ready = 1, decided = 0, rolling = 0;
    uint8_t keysOff = 0, cancelOff = 0, moveKeysOff = 0, shownEventSent = 0;
    Cue cue[3] = {{}, {}, {true, 0}}; // decide, cancel, move
    uint8_t hasFrozenRow = 0, jumpKeys = 1, wrapAround = 1, edgeCursor = 0;
    uint8_t hoverTracking = 1, altSideKeys = 0, pointerInput = 0, hoverWithoutMotion = 0;
    int wheelAxis = -1;
    uint8_t scrollOnly = 0, wheelScrollsView = 0, pageSteps = 0, wheelMoved = 0;
    uint8_t clickKeepsCursor = 0, decideAtCursor = 0, sideKeysOff = 0;
    int wheelCooldown = 0;
    int inputDelay = 1;
    int mouse[2] = {-1, -1}, prevMouse[2] = {-1, -1};
    uint8_t click = 0;
    int buttonHeld = 0;
    uint8_t dragging = 0;
    int dragStartY = 0, dragStartScroll = 0, dragLastScroll = 0;
    int barTrackLength = 1;
    int barBottomOffset = -1;
    int restCursor = -1;
    int pointerGrace = 0;
    int pointerCell[2] = {-1, -1}; // per update: column and row cell under the pointer
    UIListEventFn listEventFn = nullptr;
    void* listEventData = nullptr;
};

}  // namespace ov::ui
