// The menu manager.
#include "engine/ui/cv_menu_mgr.h"

#include "engine/core/input_mgr.h"
#include "engine/gfx/cv_screen.h"
#include "engine/ui/cv_sprite.h"

#include <algorithm>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {

// Reduces any non-zero key state to 1.
int ReadInputKey(int key)
{
    return CVInputMgr::GetInstance().GetKey(key) != 0 ? 1 : 0;
}

// Shared by all managers, as it belongs to the file and not to an instance.
CVMenuMgr::KeyReader g_keyReader = ReadInputKey;

// These numbers go to the key reader unchanged, so a replacement reader must answer to the same
// ones.
enum
{
    KEY_RETURN = 39,
    KEY_UP = 78,
    KEY_LEFT = 79,
    KEY_RIGHT = 80,
    KEY_DOWN = 82,
    KEY_ESC = 85
};

} // namespace

// Null brings the input manager's reader back.
void CVMenuMgr::SetKeyReader(KeyReader reader)
{
    g_keyReader = reader ? reader : ReadInputKey;
}

// Update asks for the Return key twice in one pass, so a reader should not use up a key state by
// reporting it.
int CVMenuMgr::KeyReleased(int key)
{
    return g_keyReader(key);
}

CVMenuMgr& CVMenuMgr::GetInstance()
{
    static CVMenuMgr instance;
    return instance;
}

// The clip rectangle takes the screen size of this moment; after a size change, ResetClipRect has
// to be called again.
CVMenuMgr::CVMenuMgr()
{
    ResetClipRect();
}

CVMenuMgr::~CVMenuMgr()
{
    ReleaseAll();
}

void CVMenuMgr::Reset()
{
    depthLimitOn = 0;
    focusWindow = nullptr;
    // A new manager starts inactive and takes no keys for its focus; Reset is what switches it on
    // in this class.
    active = 1;
    ReleaseAll();
}

void CVMenuMgr::ReleaseAll()
{
    // Clip and draw entries point to nodes, so they go before the menus. The two focus pointers
    // are cleared as well, since they would refer to released nodes.
    m_clipList.RemoveAll(-1);
    m_drawList.RemoveAll(-1);
    m_menus.RemoveAll(-1);
    focusWindow = nullptr;
    focus = nullptr;
}

// For a node built elsewhere. It sets the same starting flags as Attach but leaves the position
// and parent as they are. Null is ignored.
void CVMenuMgr::AddRoot(CVMenuBase* node)
{
    if (!node)
        return;
    node->nodeKind = MENU_ROOT;
    node->flags.Clear();
    node->flags.SetBit(MENU_BIT_ENABLED, 1).SetBit(MENU_BIT_SELECTABLE, 1);
    m_menus.AddTail(node);
}

CVMenuBase* CVMenuMgr::GetFirstNode(CVMenuBase* root) const
{
    return root ? root->FirstChild() : GetFirstMenu();
}

// Steps parents first: for a root with children A and B, where A holds A1, the order is A, A1, B,
// null. The climb stops at root, so the root's siblings are not visited. With a null root it runs
// on through all top-level menus. The node must still be linked into its tree when the next one is
// asked for.
CVMenuBase* CVMenuMgr::GetNextNode(CVMenuBase* node, CVMenuBase* root) const
{
    if (!node)
        return nullptr;
    if (CVMenuBase* c = node->FirstChild())
        return c;
    for (CVMenuBase* n = node; n && n != root; n = n->parentNode)
        if (CVMenuBase* s = n->NextSibling())
            return s;
    return nullptr;
}

// Counts top-level menus only, whereas CountNodes visits the whole trees. Kind -1 counts every
// node in both.
int CVMenuMgr::CountMenus(int kind) const
{
    int n = 0;
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext())
        n += kind == -1 || static_cast<CVMenuBase*>(e)->nodeKind == kind ? 1 : 0;
    return n;
}

int CVMenuMgr::CountNodes(int kind) const
{
    int n = 0;
    for (CVMenuBase* c = GetFirstNode(nullptr); c; c = GetNextNode(c, nullptr))
        n += kind == -1 || c->nodeKind == kind ? 1 : 0;
    return n;
}

void CVMenuMgr::SetFlagAll(int bit, int value)
{
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext())
        static_cast<CVMenuBase*>(e)->SetFlagTree(bit, value);
}

void CVMenuMgr::InvalidateAll()
{
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext())
        static_cast<CVMenuBase*>(e)->Invalidate();
}

void CVMenuMgr::WalkAll()
{
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext())
        static_cast<CVMenuBase*>(e)->WalkTree();
}

void CVMenuMgr::CloseAll()
{
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext())
        static_cast<CVMenuBase*>(e)->Close();
    ClearClipList();
    ClearDrawList();
}

// A closed node is updated too if its changed bit is set. Parents come before their children in
// this walk.
void CVMenuMgr::UpdateMatrices()
{
    for (CVMenuBase* c = GetFirstNode(nullptr); c; c = GetNextNode(c, nullptr))
        if (c->IsOpen() || c->flags.GetBit(MENU_BIT_CHANGED))
            c->UpdateMatrix(true);
}

// Clears only the old focus, and leaves its state alone when that is 3. The new node gets no flag
// or state here; Update gives it those. Null simply removes the focus.
void CVMenuMgr::SetFocus(CVMenuBase* node)
{
    if (focus) {
        focus->flags.SetBit(MENU_BIT_POINTER_B, 0).SetBit(MENU_BIT_FOCUS, 0).SetBit(MENU_BIT_POINTER_A, 0);
        if (focus->displayState != 3)
            focus->SetState(0, 0);
    }
    focus = node;
}

void CVMenuMgr::RestoreFocus()
{
    if (!focusWindow)
        return;
    CVMenuBase* r = focusWindow->rememberedFocus;
    // The remembered button may have been disabled or made unselectable since, so it is checked
    // again before use.
    if (r && r->IsSelectable() && r->IsEnabled() && !r->flags.GetBit(MENU_BIT_NOT_LINKABLE)) {
        SetFocus(r);
        return;
    }
    FocusFirstButton();
}

// The caller must have set focusWindow, because the first match is stored in it; RestoreFocus
// returns early without one. If no button qualifies, focus keeps its value.
void CVMenuMgr::FocusFirstButton()
{
    for (CVMenuBase* c = GetFirstNode(focusWindow); c; c = GetNextNode(c, focusWindow))
        if (c->nodeKind == MENU_BUTTON && c->IsSelectable() && c->IsEnabled() &&
            !c->flags.GetBit(MENU_BIT_NOT_LINKABLE)) {
            focus = c;
            focusWindow->rememberedFocus = c;
            return;
        }
}

void CVMenuMgr::SetResult(int id, int decided)
{
    resultId = id;
    // With id 7 and decided 0, resultId is 7 and decidedId -1: the button is current but not
    // chosen.
    decidedId = decided ? id : -1;
}

void CVMenuMgr::BuildLinks(CVMenuBase* root, const int* options, float weight, float threshold)
{
    if (!root || root->flags.GetBit(MENU_BIT_NO_FOCUS_WINDOW)) {
        focusWindow = nullptr;
    } else {
        // The root may lie deep in a tree, but the focus is remembered on its topmost ancestor.
        CVMenuBase* top = root;
        while (top->parentNode)
            top = top->parentNode;
        focusWindow = top;
    }
    UpdateMatrices();
    auto linkable = [](CVMenuBase* c) {
        return c->nodeKind == MENU_BUTTON && c->IsSelectable() && c->IsOpen() &&
               !c->flags.GetBit(MENU_BIT_NOT_LINKABLE);
    };
    // All links are found in a pass of their own, because the next pass looks at the links of
    // every node to see who is named.
    for (CVMenuBase* c = GetFirstNode(root); c; c = GetNextNode(c, root))
        if (linkable(c))
            c->FindLinks(root, options, weight, threshold);
    // Bit 4 of the options keeps disabled buttons out of the second pass. Null options let them
    // in.
    const bool any = !options || !(*options & 4);
    for (CVMenuBase* c = GetFirstNode(root); c; c = GetNextNode(c, root)) {
        if (!linkable(c) || !(c->IsEnabled() || any))
            continue;
        // True when some other node links to this button. Such a button is left as it is.
        bool named = false;
        for (CVMenuBase* o = GetFirstNode(root); o && !named; o = GetNextNode(o, root))
            for (CVMenuBase* l : o->links)
                named = named || (o != c && l == c);
        if (named)
            continue;
        for (int j = 0; j < 4; ++j) {
            CVMenuBase* s = c->links[j];
            if (!s)
                continue;
            // Left and right exchange; up and down answer in the opposite slot too.
            int k = j ^ 1;
            CVMenuBase* old = s->links[k];
            c->links[k] = old;
            s->links[k] = c;
            if (old)
                old->links[j] = c;
        }
    }
    RestoreFocus();
}

// Takes over the entry. If its node is already listed the entry is deleted, so the caller must not
// use it afterwards.
void CVMenuMgr::AddToDrawList(CVPtrList* entry)
{
    for (CVListBase* e = m_drawList.GetFirst(); e; e = e->GetNext())
        if (static_cast<CVPtrList*>(e)->m_ptr == entry->m_ptr) {
            delete entry;
            return;
        }
    m_drawList.AddTail(entry);
}

// Takes a position and size but stores edges, each limited to the screen. On a 640 by 480 screen,
// 600, 10, 100, 50 becomes left 600, top 10, right 640, bottom 60.
void CVMenuMgr::SetClipRect(int x, int y, int w, int h)
{
    const CVScreen& screen = CVScreen::GetInstance();
    const int sw = static_cast<int>(screen.width), sh = static_cast<int>(screen.height);
    clipLeft = std::clamp(x, 0, sw), clipTop = std::clamp(y, 0, sh);
    clipRight = std::clamp(x + w, 0, sw), clipBottom = std::clamp(y + h, 0, sh);
}

void CVMenuMgr::ResetClipRect()
{
    const CVScreen& screen = CVScreen::GetInstance();
    clipLeft = clipTop = 0;
    clipRight = static_cast<int>(screen.width), clipBottom = static_cast<int>(screen.height);
}

// Returns the total covered area so far, not that of this rectangle, or 0 if the list refuses it.
int CVMenuMgr::AddClipRect(float x, float y, float w, float h)
{
    auto* entry = new CVMenuClipList;
    entry->rect = CVFloat4{x, y, w, h};
    if (!entry->Accept(m_clipList)) {
        delete entry;
        return 0;
    }
    m_clipList.AddTail(entry);
    coveredArea += entry->GetArea();
    return coveredArea;
}

int CVMenuMgr::AddNodeClip(CVMenuBase* node)
{
    if (!node)
        return 0;
    CVVector3 a = node->worldMatrix.TransformCoord(CVVector3());
    CVVector3 b = node->worldMatrix.TransformCoord(node->nodeSize);
    // Built from two opposite corners: 10,20 and 74,52 give a rectangle at 10,20 of 64 by 32. A
    // text is then widened by one on every side, to 9,19 and 66 by 34.
    CVFloat4 r{a.x, a.y, b.x - a.x, b.y - a.y};
    if (node->nodeKind == MENU_TEXT)
        r.x -= 1, r.y -= 1, r.z += 2, r.w += 2;
    auto* entry = new CVMenuClipList;
    entry->node = node;
    entry->rect = CVFloat4{r.x + node->clipRect.x, r.y + node->clipRect.y, r.z + node->clipRect.z,
                           r.w + node->clipRect.w};
    node->clipRect = entry->rect;
    // The depth limit counts here even while depthLimitOn is 0. Unlike AddClipRect, success
    // returns 1 and not the area.
    if (entry->rect.z > 0 && entry->rect.w > 0 && a.z >= static_cast<float>(depthLimit) &&
        entry->Accept(m_clipList)) {
        m_clipList.AddTail(entry);
        coveredArea += entry->GetArea();
        return 1;
    }
    delete entry;
    return 0;
}

void CVMenuMgr::ClearClipList()
{
    m_clipList.RemoveAll(-1);
    // The total belongs to the list's entries and must be cleared with them.
    coveredArea = 0;
}

// One frame's input pass. Results are cleared at the start, so a decided id must be read before
// the next call. The draw list is emptied here too, so Draw belongs after this and not before.
void CVMenuMgr::Update()
{
    pointerX = pointerY = 0;
    button = KeyReleased(KEY_RETURN);
    ClearDrawList();
    ClearClipList();
    resultId = decidedId = -1;
    if (active && mode == 1) {
        if (focus && focus->IsFocusable()) {
            // Paired by index with dirs: right asks for direction 1, left 0, up 3, down 2. Only
            // the first released key in this order acts, even if it leads nowhere.
            static const int keys[4] = {KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN};
            static const int dirs[4] = {1, 0, 3, 2};
            for (int i = 0; i < 4; ++i) {
                if (!KeyReleased(keys[i]))
                    continue;
                if (CVMenuBase* next = focus->FindNeighbour(dirs[i])) {
                    focus->SetFlagTree(MENU_BIT_FOCUS, 0);
                    focus->MarkChanged();
                    focus->SetState(0, 0);
                    SetFocus(next);
                    CVInputMgr::GetInstance().Update();
                }
                break;
            }
            // After a move, focus is already the neighbour, so the result is reported for the new
            // button. A disabled button can be current but never decided.
            const int decided = KeyReleased(KEY_RETURN) && focus->IsEnabled() ? 1 : 0;
            if (focus->IsEnabled())
                SetResult(focus->GetId(), decided);
            else
                focus->SetCursor(focus->GetId(), decided);
            if (decided) {
                focus->SetState(2, 0);
            } else {
                focus->SetFlagTree(MENU_BIT_FOCUS, 1);
                focus->SetState(4, 0);
            }
        }
        // Esc reports id 1 as decided, replacing the result of the focused button. It works
        // without a focus too.
        if (KeyReleased(KEY_ESC))
            SetResult(1, 1);
        if (focusWindow)
            focusWindow->rememberedFocus = focus;
    }
    if (active && mode == 0)
        for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext()) {
            auto* m = static_cast<CVMenuBase*>(e);
            if ((m->IsOpen() || m->flags.GetBit(MENU_BIT_CHANGED)) && m->IsEnabled())
                m->HitTest(pointerX, pointerY, button == 1);
        }
    // An inactive manager still shows its focus in state 4, although it reads no keys for it.
    if (!active && focus) {
        focus->SetFlagTree(MENU_BIT_FOCUS, 1);
        focus->SetState(4, 0);
    }
    for (CVListBase* e = m_menus.GetFirst(); e; e = e->GetNext()) {
        auto* m = static_cast<CVMenuBase*>(e);
        if (m->IsOpen() && m->IsEnabled())
            m->UpdateInput(pointerX, pointerY, button != 0);
    }
    // Cleared last, because the hit test above still needs the bit to reach closed menus that have
    // changed.
    SetFlagAll(MENU_BIT_CHANGED, 0);
}

void CVMenuMgr::Draw()
{
    m_drawList.Sort();
    for (CVListBase* e = m_drawList.GetFirst(); e; e = e->GetNext()) {
        auto* node = static_cast<CVMenuBase*>(static_cast<CVPtrList*>(e)->m_ptr);
        // The limit itself is included: with a limit of 5, a node at depth 5 is drawn and one at
        // 4.5 is not.
        if (!depthLimitOn || node->GetDepth() >= static_cast<float>(depthLimit))
            node->Draw();
    }
}

}  // namespace ov::ui
