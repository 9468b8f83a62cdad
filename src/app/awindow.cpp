// The window tree node (see awindow.h).
#include "app/awindow.h"

#include "app/app_log.h"
#include "platform/winmain.h"

#include <array>

using namespace ov::platform;
using namespace ov::system;

namespace ov::app {

namespace {

std::array<WindowNode, WINDOW_NODE_POOL_SIZE> g_pool;
// Not owned. While it is null, IsPointerOver is false even for a modal window.
WindowPointerSource* g_pointer = nullptr;

// The node is not marked as taken until the caller sets its child, so that must happen before the
// next call. Null means the pool is full.
WindowNode* TakeNode()
{
    for (WindowNode& n : g_pool)
        if (!n.child)
            return &n;
    return nullptr;
}

} // namespace

void ClearWindowNodePool()
{
    g_pool.fill(WindowNode{});
}

int WindowNodesInUse()
{
    int n = 0;
    for (const WindowNode& node : g_pool)
        n += node.child != nullptr;
    return n;
}

void AWindow::SetPointerSource(WindowPointerSource* source)
{
    g_pointer = source;
}

WindowPointerSource* AWindow::GetPointerSource()
{
    return g_pointer;
}

AWindow::AWindow(int width, int height, int x, int y)
    : baseX_(x), baseY_(y), move_(x, y), width_(width), height_(height)
{
    SetVisible(false);
}

// A destructor never reaches a derived override, so a class with its own Release must call it from
// its own destructor. The window does not unlink itself either: unless its parent is deleting it,
// call RemoveChild first.
AWindow::~AWindow()
{
    AWindow::Release();
}

void AWindow::Release()
{
    SetVisible(false);
    DeleteChildren();
}

// Children are owned and deleted here. The list and both focus pointers are cleared first, so a
// child's destructor that calls back into this window finds no half-deleted tree.
void AWindow::DeleteChildren()
{
    WindowNode* n = children_;
    children_ = nullptr;
    focus_ = nullptr;
    savedFocus_ = nullptr;
    while (n && n->child) {
        // Read before the node is reset, since freeing it clears the link.
        WindowNode* next = n->next;
        AWindow* child = n->child;
        n->child = nullptr;
        n->next = nullptr;
        delete child;
        n = next;
    }
}

// Builds on the parent's stored position, so parents have to be updated before their children.
// With x 10 in a parent at screen 100 that is scrolled by 30, the result is 80.
void AWindow::UpdateScreenPos()
{
    if (parent_) {
        screenX_ = x() + parent_->screenX_ - parent_->scrollX_;
        screenY_ = y() + parent_->screenY_ - parent_->scrollY_;
    } else {
        screenX_ = x();
        screenY_ = y();
    }
}

// The right and bottom edges are outside: a window at 0 with width 10 covers 0 to 9.
bool AWindow::HitTest(int px, int py)
{
    UpdateScreenPos();
    return active_ && px >= screenX_ && px < screenX_ + width_ && py >= screenY_ && py < screenY_ + height_;
}

// Runs only on the root, and input comes before the update and logic passes. Drawing is not part
// of it.
bool AWindow::ProcessFrame(uint32_t time, uint32_t)
{
    if (parent_)
        return false;
    const int pad = ProcessPad();
    const int pointer = ProcessPointer();
    Update(time);
    FrameWork(time);
    return pad != -1 || pointer != -1;
}

// Asking for the focused child's id runs that child's own ProcessPointer, which carries the input
// down the focus chain. The remembered id makes the focus callbacks fire only on a change; going
// straight from one child to another reports just the new one.
int AWindow::ProcessPointer()
{
    if (!active_)
        return -1;
    const int a = GetFocusChildPointerId();
    if (a != pointerChildId_) {
        if (a == -1)
            OnChildUnfocus(id_, pointerChildId_);
        else
            OnChildFocus(id_, a);
    }
    pointerChildId_ = a;
    return id_;
}

// Unlike the pointer version, this claims the input only if a focused child did. A window that
// handles keys itself has to override it and return its id.
int AWindow::ProcessPad()
{
    return GetFocusChildPadId() == -1 ? -1 : id_;
}

void AWindow::Update(uint32_t time)
{
    if (!active_)
        return;
    // Sampled before the step, so the step that ends the move still refreshes the screen position.
    const bool moving = move_.steps_left() > 0;
    if (StepMove() && hideAfterMove_)
        SetVisible(false);
    if (moving)
        UpdateScreenPos();
    UpdateChildren(time);
}

void AWindow::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
}

// The position must be fresh before the children draw, as theirs are built on it. Children come
// last and so cover the frame and contents.
void AWindow::Draw(uint32_t time)
{
    UpdateScreenPos();
    DrawFrame(time);
    DrawContents(time);
    DrawChildren(time);
}

int AWindow::OnMessage(int, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

int AWindow::GetFocusChildPointerId()
{
    if (focus_ && focus_->ProcessPointer() != -1)
        return focus_->GetId();
    return -1;
}

int AWindow::GetFocusChildPadId()
{
    if (focus_ && focus_->ProcessPad() != -1)
        return focus_->GetId();
    return -1;
}

void AWindow::UpdateChildren(uint32_t time)
{
    for (WindowNode* n = children_; n && n->child; n = n->next)
        n->child->Update(time);
}

void AWindow::FrameWorkChildren(uint32_t time)
{
    for (WindowNode* n = children_; n && n->child; n = n->next)
        n->child->FrameWork(time);
}

void AWindow::DrawChildren(uint32_t time)
{
    for (WindowNode* n = children_; n && n->child; n = n->next)
        n->child->Draw(time);
}

bool AWindow::IsPointerOver()
{
    if (!active_ || !g_pointer)
        return false;
    // A modal window claims the pointer wherever it is.
    if (modal_)
        return true;
    int px = 0, py = 0;
    g_pointer->GetPointer(&px, &py);
    return HitTest(px, py);
}

// A linked child belongs to this window, which deletes it later, and it takes the focus at once.
// If the child is refused for its id or for lack of a node, it stays with the caller.
void AWindow::SetChild(AWindow* child, int id)
{
    if (p_is_quit_requested())
        p_request_quit("AWindow::SetChild");
    if (!child || id > WINDOW_CHILD_ID_MAX)
        return;
    WindowNode* node = TakeNode();
    if (!node) {
        AppLog("window tree: all %d window nodes are in use; child %d not added", WINDOW_NODE_POOL_SIZE, id);
        return;
    }
    Append(node, child);
    AWindow* old = focus_;
    // Switched before OnFocusLost, so the callback already sees the new focus.
    focus_ = child;
    if (old && old != child)
        old->OnFocusLost();
    child->SetParent(this, id);
}

WindowNode* AWindow::FindNode(AWindow* child) const
{
    for (WindowNode* n = children_; n && n->child; n = n->next)
        if (n->child == child)
            return n;
    return nullptr;
}

// Gives the node back to the pool but leaves the child and the focus alone. The reordering methods
// rely on this to keep the focus.
bool AWindow::Unlink(AWindow* child)
{
    if (!child)
        return false;
    WindowNode* prev = nullptr;
    for (WindowNode* n = children_; n && n->child; prev = n, n = n->next) {
        if (n->child != child)
            continue;
        if (prev)
            prev->next = n->next;
        else
            children_ = n->next;
        n->child = nullptr;
        n->next = nullptr;
        return true;
    }
    return false;
}

// The child is not deleted; it goes back to the caller. Both focus pointers drop it, so they
// cannot outlive it.
void AWindow::RemoveChild(AWindow* child)
{
    if (!Unlink(child))
        return;
    if (focus_ == child)
        focus_ = nullptr;
    if (savedFocus_ == child)
        savedFocus_ = nullptr;
}

AWindow* AWindow::GetChildAt(int index)
{
    int i = 0;
    for (WindowNode* n = children_; n && n->child; n = n->next, ++i)
        if (i == index)
            return n->child;
    return nullptr;
}

AWindow* AWindow::FindChild(int id)
{
    // -1 is the id of a window that was never attached, so it matches no child.
    if (id == -1)
        return nullptr;
    for (WindowNode* n = children_; n && n->child; n = n->next)
        if (n->child->GetId() == id)
            return n->child;
    return nullptr;
}

void AWindow::SetParent(AWindow* parent, int id)
{
    parent_ = parent;
    id_ = id;
}

void AWindow::BringToFront()
{
    if (parent_)
        parent_->MoveChildToFront(this);
}

void AWindow::MoveChildToFront(AWindow* child)
{
    if (!Unlink(child))
        return;
    Append(TakeNode(), child); // the node just freed is free again
}

void AWindow::Append(WindowNode* node, AWindow* child)
{
    node->child = child;
    node->next = nullptr;
    // Walking the links rather than the nodes lets an empty list take the same path.
    WindowNode** link = &children_;
    while (*link)
        link = &(*link)->next;
    *link = node;
}

void AWindow::MoveChildToFrontById(int id)
{
    MoveChildToFront(FindChild(id));
}

void AWindow::SendToBack()
{
    if (parent_)
        parent_->MoveChildToBack(this);
}

void AWindow::MoveChildToBack(AWindow* child)
{
    if (!Unlink(child))
        return;
    // Cannot be null, because Unlink has just freed a node.
    WindowNode* node = TakeNode();
    node->child = child;
    node->next = children_;
    children_ = node;
}

// Leaves the screen position as it was until the next UpdateScreenPos; SetPos refreshes it at
// once.
void AWindow::OffsetPos(int dx, int dy)
{
    move_.SetPosition(x() + dx, y() + dy);
}

void AWindow::MoveTo(int tx, int ty, int steps)
{
    move_.MoveTo(tx, ty, steps);
}

// Mode 1 slides the window in from the parent's right edge. With a parent 640 wide and x 20, it
// starts at 640 and reaches 20 in 8 steps.
void AWindow::Open(int mode)
{
    SetVisible(true);
    if (mode == 1 && parent_) {
        const int ox = x(), oy = y();
        move_.SetPosition(parent_->GetWidth(), oy);
        UpdateScreenPos();
        MoveTo(ox, oy, 8);
    }
}

// Mode 1 slides out to the left until x is -width_. The window stays visible meanwhile, and Update
// hides it when the move ends.
void AWindow::Close(int mode)
{
    if (mode == 0) {
        SetVisible(false);
    } else if (mode == 1 && parent_) {
        hideAfterMove_ = true;
        MoveTo(-width_, y(), 8);
    }
}

// Each level puts its own id first and moves the sender's id to second place, dropping the old
// second value. In a window with id 5, (3, 7) goes up as (5, 3).
void AWindow::OnChildNotify(int a, int)
{
    if (parent_)
        parent_->OnChildNotify(id_, a);
}

void AWindow::OnChildNotifyEx(int a, int, int c)
{
    if (parent_)
        parent_->OnChildNotifyEx(id_, a, c);
}

// Here the second value travels up unchanged and only the id is replaced.
void AWindow::OnChildNotifyAlt(int, int b)
{
    if (parent_)
        parent_->OnChildNotifyAlt(id_, b);
}

void AWindow::OnChildFocus(int a, int)
{
    if (parent_)
        parent_->OnChildFocus(id_, a);
}

void AWindow::OnChildUnfocus(int a, int)
{
    if (parent_)
        parent_->OnChildUnfocus(id_, a);
}

int AWindow::GetChildCount() const
{
    int n = 0;
    for (WindowNode* w = children_; w && w->child; w = w->next)
        ++n;
    return n;
}

void AWindow::SetPos(int nx, int ny)
{
    move_.SetPosition(nx, ny);
    UpdateScreenPos();
}

void AWindow::GetScreenPos(int* sx, int* sy) const
{
    *sx = screenX_;
    *sy = screenY_;
}

void AWindow::GetPos(int* px, int* py) const
{
    *px = x();
    *py = y();
}

void AWindow::GetScrollPos(int* sx, int* sy) const
{
    *sx = scrollX_;
    *sy = scrollY_;
}

void AWindow::SetFocus()
{
    if (parent_)
        parent_->SetFocusChild(this);
}

void AWindow::SetFocusChild(AWindow* child)
{
    AWindow* old = focus_;
    focus_ = child;
    if (old && old != child)
        old->OnFocusLost();
}

// The saved pointer is kept, and there is only one. If nothing was saved, the focus is cleared.
void AWindow::RestoreFocus()
{
    AWindow* old = focus_;
    focus_ = savedFocus_;
    if (old && old != savedFocus_)
        old->OnFocusLost();
}

}  // namespace ov::app
