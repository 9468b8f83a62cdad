// Menu controls.
#include "engine/ui/cv_menu.h"

#include "engine/core/engine_scene.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_screen.h"
#include "engine/gfx/cv_texture.h"
#include "engine/ui/cv_font.h"
#include "engine/ui/cv_menu_mgr.h"
#include "engine/ui/cv_sprite.h"
#include "engine/ui/ui_math.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

namespace {

// The application's frame timing starts again (a new image or a reset).
void RestartTiming()
{
    RestartFrameTimer();
}

} // namespace

const char* MenuKindName(int kind)
{
    // The order follows the MENU_ kind constants, since nodeKind indexes the table directly. A
    // kind outside 0 to 7 reads as "Base", the same name that kind 0 has.
    static const char* const names[] = {"Base", "Root", "Win", "Btn", "Text", "List", "ScrB", "ParB"};
    return kind >= 0 && kind < 8 ? names[kind] : "Base";
}

// ---- CVMenuBase ----

CVMenuBase::~CVMenuBase()
{
    // The manager's focus pointers are left alone here. Release is the step that clears them, so
    // it has to run before a node that may hold the focus is deleted.
    children.RemoveAll(-1);
}

void CVMenuBase::Release()
{
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    if (mgr.focus == this)
        mgr.focus = nullptr;
    if (mgr.focusWindow == this)
        mgr.focusWindow = nullptr;
    children.RemoveAll(-1);
}

// One frame's pass over the subtree, parents before children, so a child finds its parent's matrix
// and alpha already brought up to date. A closed node is not queued, but this base version still
// visits its children.
void CVMenuBase::UpdateInput(int x, int y, int button)
{
    // ResetTree leaves the opened bit set. The first pass afterwards turns it into the changed
    // bit, which makes UpdateMatrix below rebuild the matrix in this same frame.
    if (flags.GetBit(MENU_BIT_OPENED)) {
        flags.SetBit(MENU_BIT_CHANGED, 1).SetBit(MENU_BIT_OPENED, 0);
    }
    cursorValue = -1;
    UpdateMatrix(false);
    if (IsOpen() && IsSelectable()) {
        auto* entry = new CVPtrList;
        entry->m_ptr = this;
        // The key is read from the world matrix, so this has to come after UpdateMatrix.
        // drawOffset shifts the node in the drawing order without moving it on screen.
        entry->SetSortKey(GetWorldPosition().z + drawOffset);
        CVMenuMgr::GetInstance().AddToDrawList(entry);
    }
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        c->UpdateInput(x, y, button);
}

// Opens the subtree again and forgets the manager's last results. Overrides do their own work
// first and then call this version.
void CVMenuBase::ResetTree(int a, int b, int c)
{
    // Children go first, while their own open bit is still untouched. CVMenuWindow::ResetTree
    // loads its image only on a closed window, so setting the bit for the whole tree before this
    // loop would make child windows skip the load.
    for (CVMenuBase* n = FirstChild(); n; n = n->NextSibling())
        n->ResetTree(a, b, c);
    SetFlagTree(MENU_BIT_OPEN, 1);
    SetFlagTree(MENU_BIT_OPENED, 1);
    clipRect.SetZero();
    RestartTiming();
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    mgr.resultId = mgr.decidedId = -1;
    cursorValue = -1;
}

// Closes the children, then this node, and passes the window focus on if this node held it.
void CVMenuBase::Close()
{
    for (CVMenuBase* n = FirstChild(); n; n = n->NextSibling())
        n->Close();
    if (IsOpen())
        SetFlagTree(MENU_BIT_OPEN, 0);
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    if (mgr.focusWindow != this)
        return;
    mgr.focusWindow = nullptr;
    // The first open, selectable and focusable root in the manager's order takes over. This node's
    // open bit is already cleared above, so the search cannot pick it again.
    for (int i = 0; CVMenuBase* m = mgr.GetMenuAt(i); ++i)
        if (m->nodeKind == MENU_ROOT && m->IsOpen() && m->IsSelectable() &&
            !m->flags.GetBit(MENU_BIT_NO_FOCUS_WINDOW) && m->IsFocusable()) {
            mgr.focusWindow = m;
            mgr.RestoreFocus();
            break;
        }
}

// Returns 1 when the state was taken and 0 when it was already current. A forced call marks the
// subtree changed even for the same state.
int CVMenuBase::SetState(int state, int force)
{
    if (state == displayState && !force)
        return 0;
    MarkChanged();
    displayState = state;
    return 1;
}

// Unlike MarkChanged, this stops at a closed node and leaves everything below it unmarked.
void CVMenuBase::Invalidate()
{
    if (!IsOpen())
        return;
    flags.SetBit(MENU_BIT_CHANGED, 1);
    for (CVMenuBase* n = FirstChild(); n; n = n->NextSibling())
        n->Invalidate();
}

// Writes the value to this node and to its ancestors up to the root, so a window can tell which of
// its buttons was hit. A zero flag stores -1 instead, and UpdateInput puts each visited node back
// to -1.
void CVMenuBase::SetCursor(int value, int flag)
{
    cursorValue = flag ? value : -1;
    if (parentNode)
        parentNode->SetCursor(value, flag);
}

void CVMenuBase::WalkTree()
{
    for (CVMenuBase* n = FirstChild(); n; n = n->NextSibling())
        n->WalkTree();
}

// Builds the path from the node upwards, putting each ancestor in front. The numbers count
// siblings of the same kind and are padded to two places, so a path may end in "Win 1/Btn 2".
CVString CVMenuBase::PrintTree() const
{
    char part[32];
    std::snprintf(part, sizeof part, "%s%2d", MenuKindName(nodeKind), GetSiblingIndex());
    std::string path = part;
    for (const CVMenuBase* up = parentNode; up; up = up->parentNode) {
        std::snprintf(part, sizeof part, "%s%2d/", MenuKindName(up->nodeKind), up->GetSiblingIndex());
        path = part + path;
    }
    // Held in the engine's 128-byte string: deep paths keep their tail.
    if (path.size() > 127)
        path = path.substr(path.size() - 127);
    return CVString(path.c_str());
}

void CVMenuBase::HitTest(int x, int y, int button)
{
    for (CVMenuBase* n = FirstChild(); n; n = n->NextSibling())
        n->HitTest(x, y, button);
}

// n counts from zero among the direct children of the given kind, or among all direct children
// when kind is -1. Returns null when there are too few.
CVMenuBase* CVMenuBase::GetChild(int kind, int n) const
{
    int seen = 0;
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        if ((kind == -1 || c->nodeKind == kind) && seen++ == n)
            return c;
    return nullptr;
}

// Depth-first search in which a child is tested before its own subtree, so the first match in tree
// order wins when ids repeat. selectableOnly rejects a button as a result, but its children are
// still searched.
CVMenuBase* CVMenuBase::FindButton(int id, bool selectableOnly)
{
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling()) {
        if (c->nodeKind == MENU_BUTTON && c->GetId() == id && (!selectableOnly || c->IsSelectable()))
            return c;
        if (CVMenuBase* found = c->FindButton(id, selectableOnly))
            return found;
    }
    return nullptr;
}

int CVMenuBase::CountChildren(int kind) const
{
    int n = 0;
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        n += kind == -1 || c->nodeKind == kind ? 1 : 0;
    return n;
}

// Counts descendants at every depth. The node itself is not included.
int CVMenuBase::CountTree(int kind) const
{
    int n = CountChildren(kind);
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        n += c->CountTree(kind);
    return n;
}

// Rebuilds the matrices when the node is marked changed or force is set. A closed node is skipped
// unless forced.
void CVMenuBase::UpdateMatrix(bool force)
{
    if (!IsOpen() && !force)
        return;
    if (flags.GetBit(MENU_BIT_CHANGED) || force) {
        CVVector3 t = position.Add(positionOffset);
        localMatrix = MakeTranslateMatrix(t.x, t.y, t.z);
        if (parentNode) {
            // Forced, so that the whole chain up to the root is recomputed before its result is
            // used, even if the parent is closed or unmarked.
            parentNode->UpdateMatrix(true);
            worldMatrix = localMatrix.Multiply(parentNode->worldMatrix);
        } else {
            worldMatrix = localMatrix;
        }
    }
    // Recomputed even when the matrix is kept. Alpha runs from 0 to 255, hence the division: 128
    // under a parent at 128 gives 128 * 128 / 255, about 64.
    worldAlpha = parentNode ? alpha * alphaScale * parentNode->worldAlpha / 255.0f : alpha * alphaScale;
}

// The early return keeps an unchanged position from marking the subtree, so this can be called
// each frame. z is left as it is. The setters below follow the same pattern.
void CVMenuBase::SetPosition(float x, float y)
{
    if (position.x == x && position.y == y)
        return;
    position.x = x, position.y = y;
    MarkChanged();
}

void CVMenuBase::SetNodeSize(float w, float h)
{
    if (nodeSize.x == w && nodeSize.y == h)
        return;
    nodeSize.x = w, nodeSize.y = h;
    MarkChanged();
}

void CVMenuBase::SetSpriteScale(float x, float y)
{
    if (spriteScale.x == x && spriteScale.y == y)
        return;
    spriteScale.x = x, spriteScale.y = y;
    MarkChanged();
}

void CVMenuBase::SetExtraValue(float v)
{
    if (extraValue == v)
        return;
    extraValue = v;
    MarkChanged();
}

void CVMenuBase::SetColour(const CVColor& c)
{
    if (colour.r == c.r && colour.g == c.g && colour.b == c.b && colour.a == c.a)
        return;
    colour = c;
    MarkChanged();
}

void CVMenuBase::SetAlpha(float a)
{
    if (alpha == a)
        return;
    alpha = a;
    MarkChanged();
}

void CVMenuBase::SetFlagTree(int bit, int value)
{
    // A real change of the open, enabled or selectable bit also marks the subtree changed. The
    // nested call uses bit 6, which fails this test, so it goes no deeper than one extra pass.
    if (flags.GetBit(bit) != (value ? 1 : 0) && (bit == 0 || bit == 3 || bit == 5))
        SetFlagTree(MENU_BIT_CHANGED, 1);
    flags.SetBit(bit, value);
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        c->SetFlagTree(bit, value);
}

// Shifts the ids of the buttons in the subtree, this node included. Repeated calls add up: id 3
// with an offset of 100 becomes 103, then 203.
void CVMenuBase::AddIdOffset(int n)
{
    if (nodeKind == MENU_BUTTON)
        SetId(GetId() + n);
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        c->AddIdOffset(n);
}

// Reports buttons with id 1 or 2 as pressed without a pointer. The button has to be open, enabled,
// selectable and at or above the manager's depth limit. The walk continues after a match.
void CVMenuBase::PressShortcut()
{
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    if (IsOpen() && IsEnabled() && IsSelectable() && GetDepth() >= static_cast<float>(mgr.depthLimit) &&
        nodeKind == MENU_BUTTON && (GetId() == 1 || GetId() == 2)) {
        mgr.SetResult(GetId(), 1);
        SetState(2, 0);
    }
    for (CVMenuBase* c = FirstChild(); c; c = c->NextSibling())
        c->PressShortcut();
}

int CVMenuBase::GetSiblingIndex() const
{
    // Without a parent there are no siblings to count, so the list's own index is used.
    if (!parentNode)
        return GetIndex(-1);
    int n = 0;
    // Only siblings of the same kind count, so the parent's GetChild with this kind and index
    // returns this node again.
    for (CVMenuBase* c = parentNode->FirstChild(); c && c != this; c = c->NextSibling())
        n += c->nodeKind == nodeKind ? 1 : 0;
    return n;
}

void CVMenuBase::ClearLinks()
{
    for (auto& l : links)
        l = nullptr;
}

// Picks the best button for each of the four directions among the nodes under root. Option bits: 1
// and 2 wrap vertically and horizontally, 4 considers enabled buttons only, 8 drops the bonus for
// exact alignment, 16 measures from node positions instead of centres. The links are cleared
// first, so a disabled node under option 4 ends up with none.
void CVMenuBase::FindLinks(CVMenuBase* root, const int* options, float weight, float threshold)
{
    ClearLinks();
    const int opt = options ? *options : 0;
    const bool enabledOnly = options && (opt & 4);
    if (enabledOnly && !IsEnabled())
        return;
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    const CVScreen& screen = CVScreen::GetInstance();
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    // This order fixes the meaning of links and of FindNeighbour's argument: 0 is negative x, 1
    // positive x, 2 negative y, 3 positive y.
    const CVVector3 dirs[4] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    auto centre = [&](const CVMenuBase* n) {
        CVVector3 p = n->GetWorldPosition();
        if (!(options && (opt & 16)))
            p = p.Add(n->nodeSize.Scale(0.5f));
        // Depth is dropped so that distance and angle are measured in the screen plane only.
        p.z = 0.0f;
        return p;
    };
    auto search = [&](int d, const CVVector3& shift) {
        // Starting at zero means a candidate with a zero or negative score is not linked. On a tie
        // the earlier node stays.
        int best = 0;
        for (CVMenuBase* c = mgr.GetFirstNode(root); c; c = mgr.GetNextNode(c, root)) {
            if (c == this || c->nodeKind != MENU_BUTTON || !c->IsSelectable() || !c->IsOpen() ||
                c->flags.GetBit(MENU_BIT_NOT_LINKABLE) || (enabledOnly && !c->IsEnabled()))
                continue;
            CVVector3 from = centre(this), to = centre(c).Add(shift);
            CVVector3 diff = to.Subtract(from);
            float dist = diff.Length();
            CVVector3 u = diff.Normalized();
            float cosine = u.Dot(dirs[d]);
            // The cosine is 1 straight along the direction and falls as the candidate moves aside,
            // so a higher threshold narrows the search cone. Written this way, the test also
            // rejects a cosine that is not a number.
            if (!(cosine > threshold))
                continue;
            // weight balances nearness against direction. With weight 0.5, a distance of 100 and a
            // cosine of 1, the score is 100 * (0.8 * 0.5 + 0.5 * 1) = 90. Beyond 500 units the
            // distance part turns negative.
            float raw = 100.0f * ((500.0f - dist) / 500.0f * weight + (1.0f - weight) * cosine);
            // Far-off nodes score at the int limit instead of overflowing.
            int score = !(raw == raw)    ? 0
                        : raw <= -2.0e9f ? -2000000000
                        : raw >= 2.0e9f  ? 2000000000
                                         : int(raw);
            // A button of equal size exactly in line gets a bonus far above ordinary scores, so 90
            // becomes 10090 and it beats nearer buttons that lie at an angle.
            if (!(options && (opt & 8)) && cosine == 1.0f && c->nodeSize.x == nodeSize.x &&
                c->nodeSize.y == nodeSize.y)
                score += 10000;
            if (score > best) {
                best = score;
                links[d] = c;
            }
        }
    };
    for (int d = 0; d < 4; ++d)
        search(d, CVVector3());
    // Wrapping is tried only for a direction that found nothing. Candidates are moved by one
    // screen height: on a screen 480 high, a button at y 460 counts as -20 and so lies above one
    // at y 20.
    if (opt & 1) {
        if (!links[2])
            search(2, CVVector3(0, -sh, 0));
        if (!links[3])
            search(3, CVVector3(0, sh, 0));
    }
    if (opt & 2) {
        if (!links[0])
            search(0, CVVector3(-sw, 0, 0));
        if (!links[1])
            search(1, CVVector3(sw, 0, 0));
    }
}

// Follows the links in one direction past nodes that are closed or not selectable. Links may form
// a ring, so the walk gives up after 100 steps. Masking with 3 keeps the index inside the array.
CVMenuBase* CVMenuBase::FindNeighbour(int d) const
{
    const CVMenuBase* n = this;
    for (int step = 0; step < 100; ++step) {
        n = n->links[d & 3];
        if (!n)
            return nullptr;
        if (n->IsSelectable() && n->IsOpen())
            return const_cast<CVMenuBase*>(n);
    }
    return nullptr;
}

bool CVMenuBase::IsFocusable() const
{
    const CVMenuBase* n = this;
    // A root is judged by its first child, and an empty root cannot take the focus.
    if (nodeKind == MENU_ROOT) {
        n = FirstChild();
        if (!n)
            return false;
    }
    return n->IsSelectable() && n->GetDepth() >= static_cast<float>(CVMenuMgr::GetInstance().depthLimit);
}

void CVMenuBase::FocusRemembered()
{
    CVMenuMgr::GetInstance().SetFocus(rememberedFocus);
}

// The value is stored without a range check. Keeping it within the bar's limits is up to the
// caller.
void CVMenuBase::SetBarValue(int v)
{
    if (barValue != v)
        barValue = v, MarkChanged();
}

void CVMenuBase::SetBarMaximum(int v)
{
    if (barMaximum != v)
        barMaximum = v, MarkChanged();
}

// ---- CVMenuWindow ----

CVMenuWindow::CVMenuWindow()
{
    nodeKind = MENU_WINDOW;
}

CVMenuWindow::~CVMenuWindow()
{
    delete m_pSprite;
}

void CVMenuWindow::Release()
{
    // The pointer is cleared because the destructor deletes it again, which is harmless on null.
    delete m_pSprite;
    m_pSprite = nullptr;
    CVMenuBase::Release();
}

void CVMenuWindow::UpdateInput(int x, int y, int button)
{
    // Unlike the base version, a closed window skips its entire subtree.
    if (!IsOpen())
        return;
    if (m_pSprite) {
        m_pSprite->Update(GetFrameClock().elapsed, flags.GetBit(MENU_BIT_SPRITE_UPDATE) != 0);
        // A running animation marks the window changed on each frame while it is selectable.
        if (m_pSprite->animIndex != -1 && IsSelectable())
            MarkChanged();
    }
    CVMenuBase::UpdateInput(x, y, button);
}

CVColor CVMenuWindow::StateColour() const
{
    if (displayState == 2 || displayState == 4)
        return highlightColour;
    if (displayState == 3)
        return CVColor{50, 50, 50, 255};
    return normalColour;
}

// The sprite is drawn only while the window has no text of its own. Otherwise the text is queued
// in the state colour.
void CVMenuWindow::Draw()
{
    if (m_pSprite && m_pSprite->texture && text.GetLength() == 0) {
        // The sprite takes over the node's placement just before drawing. The scale copied here is
        // also the one CVMenuBtn::IsPointerInside uses for its hit box.
        m_pSprite->matrix = worldMatrix;
        m_pSprite->scale = spriteScale;
        CVColor c = flags.GetBit(MENU_BIT_STATE_COLOURS) ? StateColour() : colour;
        c.a = alpha * alphaScale;
        m_pSprite->colours[0] = c;
        m_pSprite->Draw(0, flags.GetBit(MENU_BIT_SECOND) != 0, false, false);
        return;
    }
    CVVector3 p = GetWorldPosition();
    CVFontMgr::GetInstance().AddText(0, text.GetString(), p.x, p.y, StateColour(), 0);
}

void CVMenuWindow::ResetTree(int a, int b, int c)
{
    // Has to run before the base call, which sets the open bit that this condition tests. It
    // brings back the image of a closed window whose sprite has no texture.
    if (m_pSprite && flags.GetBit(MENU_BIT_OWN_IMAGE) && !IsOpen() && !m_pSprite->texture) {
        m_pSprite->colours[0] = CVColor{255, 255, 255, 255};
        m_pSprite->SetImage(imageName.GetString());
    }
    CVMenuBase::ResetTree(a, b, c);
}

void CVMenuWindow::Close()
{
    if (m_pSprite && flags.GetBit(MENU_BIT_OWN_IMAGE))
        m_pSprite->Release();
    CVMenuBase::Close();
}

void CVMenuWindow::SetImageDef(const CVSpriteSetup& setup, const char* name)
{
    // The name alone decides. With an unchanged name the setup is not applied, and a null name
    // counts as empty.
    if (imageName.Equals(name ? name : ""))
        return;
    if (m_pSprite && flags.GetBit(MENU_BIT_OWN_IMAGE))
        m_pSprite->Release();
    if (!m_pSprite)
        m_pSprite = new CVSprite;
    m_pSprite->Setup(setup);
    imageName = name ? name : "";
    flags.SetBit(MENU_BIT_CHANGED, 1);
    RestartTiming();
}

void CVMenuWindow::SetSpriteTexture(CVTexture* texture)
{
    if (!m_pSprite)
        m_pSprite = new CVSprite;
    if (flags.GetBit(MENU_BIT_OWN_IMAGE))
        m_pSprite->Release();
    m_pSprite->SetTexture(texture);
    imageName = texture ? texture->GetPath().GetString() : "";
    flags.SetBit(MENU_BIT_CHANGED, 1);
    RestartTiming();
}

void CVMenuWindow::SetStateColours(const CVColor& highlight, const CVColor& normal)
{
    highlightColour = highlight, normalColour = normal;
}

void CVMenuWindow::SetText(const char* t)
{
    if (!text.Equals(t ? t : ""))
        text = t ? t : "";
}

// ---- CVMenuBtn ----

void CVMenuBtn::UpdateInput(int x, int y, int button)
{
    // Turns last frame's focus bit into a display state. A disabled button shows 2 with focus and
    // 3 without; an enabled one shows 4 or 0. State 2 on an enabled button is held until HitTest
    // or a reset replaces it.
    if (!IsEnabled())
        SetState(flags.GetBit(MENU_BIT_FOCUS) ? 2 : 3, 0);
    else if (displayState != 2)
        SetState(flags.GetBit(MENU_BIT_FOCUS) ? 4 : 0, 0);
    // The focus bit lasts for one pass, so it is cleared after the state above has used it and has
    // to be set again for the next frame.
    SetFlagTree(MENU_BIT_FOCUS, 0);
    CVMenuWindow::UpdateInput(x, y, button);
}

void CVMenuBtn::ResetTree(int a, int b, int c)
{
    SetState(0, 1);
    CVMenuWindow::ResetTree(a, b, c);
}

int CVMenuBtn::SetState(int state, int force)
{
    // Keeps the index within the five entries of stateFrames.
    if (state < 0 || state > 4)
        return 0;
    // If the sprite shows some other frame, the call is forced so that an unchanged state still
    // puts the right frame back.
    if (m_pSprite && m_pSprite->frame != stateFrames[state])
        force = 1;
    // Calls the base version directly, because the CVMenuWindow override returns 0 and would block
    // the change.
    if (!CVMenuBase::SetState(state, force))
        return 0;
    if (m_pSprite)
        m_pSprite->SetFrame(stateFrames[state]);
    return 1;
}

// Moves the pointer into the button's own space through the inverse world matrix and tests it
// against the scaled sprite cell. The left and top edges count as inside, the right and bottom
// ones do not. Without a sprite nothing is hit.
bool CVMenuBtn::IsPointerInside(int x, int y) const
{
    if (GetDepth() < static_cast<float>(CVMenuMgr::GetInstance().depthLimit) || !m_pSprite)
        return false;
    CVMatrix44 inv;
    if (!worldMatrix.GetInverse(&inv))
        return false;
    CVVector3 p = inv.TransformCoord(CVVector3(static_cast<float>(x), static_cast<float>(y), 0));
    float w = m_pSprite->cellW * m_pSprite->scale.x, h = m_pSprite->cellH * m_pSprite->scale.y;
    return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h;
}

// A closed or unselectable button ends the test for its children as well. A disabled one under the
// pointer only records its id through SetCursor and reports no result to the manager.
void CVMenuBtn::HitTest(int x, int y, int button)
{
    if (!IsOpen() || !IsSelectable())
        return;
    bool inside = IsPointerInside(x, y);
    if (!IsEnabled()) {
        SetState(flags.GetBit(MENU_BIT_FOCUS) ? 2 : 3, 0);
        if (inside)
            SetCursor(id, button);
    } else if (inside) {
        CVMenuMgr::GetInstance().SetResult(id, button);
        SetFlagTree(MENU_BIT_FOCUS, 1);
        // A non-zero button value gives the pressed state. Otherwise the button shows 4 or 1,
        // depending on the pointer bit.
        SetState(button ? 2 : flags.GetBit(MENU_BIT_POINTER_A) ? 4 : 1, 0);
    } else {
        SetFlagTree(MENU_BIT_FOCUS, 0);
        SetState(flags.GetBit(MENU_BIT_POINTER_A) ? 4 : flags.GetBit(MENU_BIT_POINTER_B) ? 1 : 0, 0);
    }
    CVMenuBase::HitTest(x, y, button);
}

void CVMenuBtn::SetCaption(const char* t)
{
    if (caption.GetLength() == 0 || caption != (t ? t : ""))
        caption = t ? t : "";
}

// ---- CVMenuText ----

CVMenuText::~CVMenuText()
{
    delete digitSprite;
}

void CVMenuText::Release()
{
    delete digitSprite;
    digitSprite = nullptr;
    CVMenuBase::Release();
}

void CVMenuText::Draw()
{
    const char* t = text.GetString();
    if (!*t)
        return;
    CVVector3 p = GetWorldPosition();
    // Digit sprites have no frame for a minus sign, so text starting with one goes to the font
    // instead.
    if (flags.GetBit(MENU_BIT_DIGITS) && t[0] != '-') {
        // The pen moves by half the text size per character, also for characters without a frame,
        // so unknown characters leave a gap.
        for (const char* c = t; *c; ++c, p.x += static_cast<float>(textSize / 2)) {
            int frame = *c >= '0' && *c <= '9' ? *c - '0' : *c == ':' ? 10 : *c == '/' ? 11 : -1;
            if (frame < 0 || !digitSprite || !digitSprite->texture)
                continue;
            digitSprite->colours[0] = textColour;
            digitSprite->SetFrame(frame);
            digitSprite->matrix = MakeTranslateMatrix(p.x, p.y, p.z);
            digitSprite->Draw(0, false, false, false);
        }
        return;
    }
    CVFontMgr::GetInstance().AddText(font, t, p.x, p.y, textColour, 0);
}

// Stores the text, then works out the node's size and the offset that aligns it. UpdateMatrix adds
// that offset to the position, so position itself stays untouched.
void CVMenuText::SetText(const char* t)
{
    const char* s = t ? t : "";
    if (text.Equals(s))
        return;
    text = s;
    const int n = static_cast<int>(text.GetLength());
    int breaks = 0;
    // A backslash stands for a line break, unless the no-breaks bit is set.
    if (!flags.GetBit(MENU_BIT_NO_BREAKS))
        for (const char* c = text.GetString(); *c; ++c)
            breaks += *c == '\\' ? 1 : 0;
    lineBreaks = breaks;
    // 64-bit products: sizes come from documents and may be huge.
    const int64_t sz = textSize, gap = lineGap, nl = n, bl = breaks, mc = maxChars;
    // A character is half the text size wide. At size 24, four characters give 4 * 24 / 2 = 48
    // along the line. Across it, one break with a gap of 4 gives 24 + 28 = 52.
    const float along = static_cast<float>(nl * sz / 2), across = static_cast<float>(sz + bl * (sz + gap));
    const bool vertical = flags.GetBit(MENU_BIT_WIDE) != 0;
    nodeSize.x = vertical ? across : along;
    nodeSize.y = vertical ? along : across;
    // The free room in a field of maxChars characters. At size 24 with 4 of 10 characters used, 72
    // units are free: centring (1) shifts by 36, the far end (2) by the full 72.
    float h = alignH == 1   ? static_cast<float>((mc - nl) * sz) / 4.0f
              : alignH == 2 ? static_cast<float>((mc - nl) * sz) / 2.0f
                            : 0.0f;
    float v = alignV == 1   ? -static_cast<float>(sz * (bl + 1) + bl * gap) / 2.0f
              : alignV == 2 ? -static_cast<float>(sz * (bl + 1) + bl * gap)
                            : 0.0f;
    // Vertical text swaps the two axes and turns the sign of the shift along the line.
    positionOffset = vertical ? CVVector3(v, -h, 0) : CVVector3(h, v, 0);
    MarkChanged();
}

void CVMenuText::AppendText(const char* t)
{
    std::string joined = std::string(text.GetString()) + (t ? t : "");
    SetText(joined.c_str());
}

// Codes 2 to 6 pad with spaces to that width, so 7 with code 3 becomes two spaces and "7". Codes
// outside 0 to 6 act like 0, without padding.
void CVMenuText::SetNumber(int value, int widthCode)
{
    static const char* const formats[] = {"%d", "%d", "%2d", "%3d", "%4d", "%5d", "%6d"};
    char buf[32];
    std::snprintf(buf, sizeof buf, formats[widthCode >= 0 && widthCode <= 6 ? widthCode : 0], value);
    if (text.Equals(buf))
        return;
    text = buf;
    const int n = static_cast<int>(std::strlen(buf));
    // A number is one line, so its height is the text size. The 64-bit product keeps a large text
    // size from overflowing.
    nodeSize.Set(static_cast<float>(int64_t(n) * textSize / 2), static_cast<float>(textSize), 0);
    MarkChanged();
}

// ---- bars ----

void CVMenuPBar::UpdateInput(int x, int y, int button)
{
    CVMenuBase* less = GetChild(MENU_BUTTON, 0);
    CVMenuBase* more = GetChild(MENU_BUTTON, 1);
    if (less && more) {
        int before = barValue;
        if (CVMenuMgr::KeyReleased(80) && barValue < barMaximum)
            ++barValue;
        if (CVMenuMgr::KeyReleased(79) && barMinimum < barValue)
            --barValue;
        auto* bar = static_cast<CVMenuWindow*>(GetChild(MENU_WINDOW, 0));
        if (bar && bar->sizeCopy.x > 0.0f) {
            // The bar is a child and is updated at the end of this method, so its position here is
            // the one from its previous update.
            const float w = bar->sizeCopy.x, left = bar->GetWorldPosition().x,
                        top = bar->GetWorldPosition().y;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (fx >= left && fx < left + w && fy >= top && fy < top + bar->sizeCopy.y) {
                // The bar is split into barMaximum + 1 equal zones, so the maximum can be reached
                // before the right edge. With a maximum of 10 and a width of 110, an offset of 55
                // gives 11 * 55 / 110 = 5.5, cut to 5.
                int v = static_cast<int>(static_cast<float>(barMaximum + 1) * (fx - left) / w);
                barValue = v < barMinimum ? barMinimum : v > barMaximum ? barMaximum : v;
            }
            if (bar->m_pSprite && barMaximum != 0)
                bar->m_pSprite->cellW = static_cast<float>(barValue) / static_cast<float>(barMaximum) * w;
        }
        // The first button is enabled while the value can still rise, the second while it can
        // still fall.
        less->SetFlagTree(MENU_BIT_ENABLED, barValue < barMaximum);
        more->SetFlagTree(MENU_BIT_ENABLED, barMinimum < barValue);
        if (barValue != before)
            MarkChanged();
    }
    CVMenuBase::UpdateInput(x, y, button);
}

void CVMenuSBar::UpdateInput(int x, int y, int button)
{
    auto* b0 = static_cast<CVMenuWindow*>(GetChild(MENU_BUTTON, 0));
    auto* b1 = static_cast<CVMenuWindow*>(GetChild(MENU_BUTTON, 1));
    CVMenuMgr& mgr = CVMenuMgr::GetInstance();
    if (b0 && b1) {
        int before = barValue;
        if (GetDepth() >= static_cast<float>(mgr.depthLimit) && button) {
            // Results 100 and 101 are the ids for one step back and one step forward.
            // CVMenuList::ScrollBack and ScrollForward send the same ids.
            if (mgr.resultId == 100 && barValue > 0)
                --barValue;
            if (mgr.resultId == 101 && barValue < barMaximum)
                ++barValue;
        }
        b0->SetFlagTree(MENU_BIT_ENABLED, barValue > 0);
        b1->SetFlagTree(MENU_BIT_ENABLED, barValue < barMaximum);
        if (CVMenuBase* thumb = GetChild(MENU_WINDOW, 0); thumb && barMaximum > 0) {
            // The thumb travels between the inner ends of the two buttons, whichever way the bar
            // runs. With buttons at 0 and 200 and a size of 20 the track is 20 to 180, so value 5
            // of 10 lands at 100.
            CVVector3 d = b1->position.Subtract(b0->position).Normalized();
            float s = b0->nodeSize.x;
            CVVector3 a = b0->position.Add(d.Scale(s)), b = b1->position.Subtract(d.Scale(s));
            CVVector3 p =
                a.Add(b.Subtract(a).Scale(static_cast<float>(barValue) / static_cast<float>(barMaximum)));
            thumb->SetPosition(p.x, p.y);
        }
        if (barValue != before)
            MarkChanged();
    }
    CVMenuBase::UpdateInput(x, y, button);
}

// ---- CVMenuList ----

void CVMenuList::Release()
{
    items.RemoveAll(-1);
    CVMenuBase::Release();
}

// Drops the old entries and stores the counts; the new entries come from AddItem.
void CVMenuList::SetItemCount(int count, int visible)
{
    itemCount = count, visibleCount = visible, firstShown = 0;
    items.RemoveAll(-1);
    flags.SetBit(MENU_BIT_WIDE, visible < count);
    if (CVMenuBase* bar = GetChild(MENU_SCROLLBAR, 0)) {
        bar->barValue = 0;
        bar->barMaximum = count;
        // Run at once so that the bar's buttons and thumb match the new range without waiting for
        // the next frame.
        bar->UpdateInput(0, 0, 1);
    }
}

CVMenuListData* CVMenuList::AddItem()
{
    auto* item = new CVMenuListData;
    items.AddTail(item);
    return item;
}

void CVMenuList::DeleteItem(int i)
{
    if (CVMenuListData* item = GetItem(i)) {
        // The entry is unlinked before it is deleted, so the list does not keep a dangling link.
        items.Remove(item);
        delete item;
    }
}

void CVMenuList::SetItemFlag(int i, int bit, int value)
{
    if (CVMenuListData* item = GetItem(i))
        item->flags.SetBit(bit, value);
}

void CVMenuList::UpdateInput(int x, int y, int button)
{
    if (CVMenuBase* bar = GetChild(MENU_SCROLLBAR, 0)) {
        // The number of positions the list can scroll: 10 items with 6 visible give a maximum of
        // 4. When everything fits, the maximum is 0.
        int over = items.GetCount() - visibleCount;
        bar->SetBarMaximum(over > 0 ? over : 0);
        // Read before the bar's own update below, so a step the bar takes in this pass reaches
        // firstShown in the next one.
        firstShown = bar->barValue;
    }
    CVMenuBase::UpdateInput(x, y, button);
}

void CVMenuList::ScrollBack()
{
    // Sets the result that CVMenuSBar::UpdateInput looks for, then runs the bar with a non-zero
    // button value so that it steps immediately. The bar still applies its depth limit.
    CVMenuMgr::GetInstance().SetResult(100, 1);
    if (CVMenuBase* bar = GetChild(MENU_SCROLLBAR, 0))
        bar->UpdateInput(0, 0, 1);
}

void CVMenuList::ScrollForward()
{
    CVMenuMgr::GetInstance().SetResult(101, 1);
    if (CVMenuBase* bar = GetChild(MENU_SCROLLBAR, 0))
        bar->UpdateInput(0, 0, 1);
}

// ---- CVMenuClipList ----

int CVMenuClipList::GetArea() const
{
    return UITruncate(rect.z * rect.w);
}

bool CVMenuClipList::Contains(const CVFloat4& r) const
{
    // Shared edges count as inside, so two equal rectangles contain each other.
    return rect.x <= r.x && r.x + r.z <= rect.x + rect.z && rect.y <= r.y && r.y + r.w <= rect.y + rect.w;
}

int CVMenuClipList::Accept(CVList& clipList)
{
    for (CVListBase* e = clipList.GetFirst(); e; e = e->GetNext()) {
        auto* p = static_cast<CVMenuClipList*>(e);
        if (p->Contains(rect))
            return 0;
        rect.x -= p->rect.x, rect.y -= p->rect.y, rect.z -= p->rect.z, rect.w -= p->rect.w;
    }
    for (CVListBase* e = clipList.GetFirst(); e;) {
        auto* p = static_cast<CVMenuClipList*>(e);
        // The next entry is fetched first because p may be deleted below.
        e = e->GetNext();
        if (p != this && Contains(p->rect)) {
            clipList.Remove(p);
            delete p;
        }
    }
    return 1;
}

}  // namespace ov::ui
