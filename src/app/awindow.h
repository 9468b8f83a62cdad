// AWindow: the node of every window tree. Each window has one parent and an
// ordered list of children (drawn head first), positions relative to the
// parent, a stepwise move towards a target, the chain of focused children that
// the per-frame input runs down, and the update, logic and draw passes.
// Child links come from one process-wide pool of 512 nodes.
#pragma once

#include "app/window_move.h"

#include <cstdint>

namespace ov::app {

class AWindow;

constexpr int WINDOW_NODE_POOL_SIZE = 512;
constexpr int WINDOW_CHILD_ID_MAX = 149;

// One link of a child list: free while child is null.
struct WindowNode
{
    AWindow* child = nullptr;
    WindowNode* next = nullptr;
};

// Frees every node of the pool (the game start does this before any window exists).
void ClearWindowNodePool();
// Nodes in use now (tests and diagnostics).
int WindowNodesInUse();

// Where the pointer is, for IsPointerOver; none is installed in this system.
class WindowPointerSource
{
public:
    virtual ~WindowPointerSource() = default;
    virtual void GetPointer(int* x, int* y) = 0;
};

class AWindow
{
public:
    AWindow(int width, int height, int x, int y);
    virtual ~AWindow();
    AWindow(const AWindow&) = delete;
    AWindow& operator=(const AWindow&) = delete;

    virtual void Release();
    virtual void DeleteChildren();
    virtual void UpdateScreenPos();
    virtual bool HitTest(int x, int y);
    virtual bool ProcessFrame(uint32_t time, uint32_t framePeriod);
    virtual int ProcessPointer();
    virtual int ProcessPad();
    virtual void Update(uint32_t time);
    virtual void FrameWork(uint32_t time);
    virtual void Draw(uint32_t time);
    virtual void DrawSecondPass(uint32_t time) { (void)time; }
    virtual int OnMessage(int window, uint32_t message, uintptr_t first, intptr_t second);
    virtual int GetFocusChildPointerId();
    virtual int GetFocusChildPadId();
    virtual void UpdateChildren(uint32_t time);
    virtual void FrameWorkChildren(uint32_t time);
    virtual void DrawFrame(uint32_t time) { (void)time; }
    virtual void DrawContents(uint32_t time) { (void)time; }
    virtual void DrawChildren(uint32_t time);
    virtual bool IsPointerOver();
    virtual void SetChild(AWindow* child, int id);
    virtual void RemoveChild(AWindow* child);
    virtual AWindow* GetChildAt(int index);
    virtual AWindow* FindChild(int id);
    virtual void SetParent(AWindow* parent, int id);
    AWindow* GetParent() const { return parent_; }
    void BringToFront();
    virtual void MoveChildToFront(AWindow* child);
    void MoveChildToFrontById(int id);
    void SendToBack();
    virtual void MoveChildToBack(AWindow* child);
    void OffsetPos(int dx, int dy);
    void MoveBy(int dx, int dy, int steps) { MoveTo(x() + dx, y() + dy, steps); }
    virtual void MoveTo(int x, int y, int steps);
    virtual void Open(int mode);
    virtual void Close(int mode);
    virtual void OnChildNotify(int a, int b);
    virtual void OnChildNotifyEx(int a, int b, int c);
    virtual void OnChildNotifyAlt(int a, int b);
    virtual void OnChildFocus(int a, int b);
    virtual void OnChildUnfocus(int a, int b);
    virtual void OnFocusLost() {}

    int GetId() const { return id_; }
    void SetVisible(bool on)
    {
        visible_ = on;
        active_ = on;
    }
    bool IsVisible() const { return visible_; }
    void SetActive(bool on) { active_ = on; }
    bool IsActive() const { return active_; }
    void SetModal(bool on) { modal_ = on; }
    bool IsModal() const { return modal_; }
    bool IsMoving() const { return move_.steps_left() != 0; }
    bool IsMoveActive() const { return move_.IsMoveActive(); }
    int GetChildCount() const;
    void SetPos(int x, int y);
    void SetPosX(int x) { SetPos(x, y()); }
    void SetPosY(int y) { SetPos(x(), y); }
    void GetScreenPos(int* x, int* y) const;
    void GetPos(int* x, int* y) const;
    int x() const { return move_.x(); }
    int y() const { return move_.y(); }
    int screenX() const { return screenX_; }
    int screenY() const { return screenY_; }
    void SetBasePos(int x, int y)
    {
        baseX_ = x;
        baseY_ = y;
    }
    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }
    void SetSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }
    void GetScrollPos(int* x, int* y) const;
    void SetScrollPos(int x, int y)
    {
        scrollX_ = x;
        scrollY_ = y;
    }
    void SetFocus();
    void SetFocusChild(AWindow* child);
    void SaveFocus() { savedFocus_ = focus_; }
    void RestoreFocus();
    AWindow* GetFocusChild() const { return focus_; }
    AWindow* GetSavedFocusChild() const { return savedFocus_; }
    void SetUserValue(int value) { userValue_ = value; }
    int GetUserValue() const { return userValue_; }

    static void SetPointerSource(WindowPointerSource* source);
    static WindowPointerSource* GetPointerSource();

protected:
    // One step of the pending move: true when this step ended it.
    bool StepMove() { return move_.Step(active_); }
    void SetHideAfterMove(bool on) { hideAfterMove_ = on; }
    bool HideAfterMove() const { return hideAfterMove_; }

private:
    WindowNode* FindNode(AWindow* child) const;
    // Links the node, holding child, at the end of the list (drawn last).
    void Append(WindowNode* node, AWindow* child);
    // Unlinks and frees the child's node; false when it is not a child.
    bool Unlink(AWindow* child);

    int id_ = -1;
    bool visible_ = false, active_ = false, modal_ = false;
    int screenX_ = 0, screenY_ = 0;
    int baseX_ = 0, baseY_ = 0;
    WindowMove move_;
    bool hideAfterMove_ = false;
    int width_ = 0, height_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    AWindow* parent_ = nullptr;
    int userValue_ = 0;
    WindowNode* children_ = nullptr;
    AWindow* focus_ = nullptr;
    AWindow* savedFocus_ = nullptr;
    int pointerChildId_ = -1;
};

}  // namespace ov::app
