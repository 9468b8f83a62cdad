// The engine's menu controls: nodes of menu trees (groups and windows,
// buttons, texts, lists, scroll and progress bars), each holding its children,
// placed by 3D translations, drawn through engine sprites and the engine
// text queue, driven by the menu manager once per frame.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_path.h"
#include "engine/core/cv_string.h"
#include "engine/gfx/cv_hash.h"

namespace ov::gfx { class CVTexture; }

namespace ov::ui {

class CVSprite;
struct CVSpriteSetup;

// Kinds of node, stored in nodeKind. The values also index the name table in MenuKindName, so both
// have to change together.
enum
{
    MENU_GROUP = 0,
    MENU_ROOT = 1,
    MENU_WINDOW = 2,
    MENU_BUTTON = 3,
    MENU_TEXT = 4,
    MENU_LIST = 5,
    MENU_SCROLLBAR = 6,
    MENU_PROGRESSBAR = 7
};

// Bit numbers for CVFlag's GetBit and SetBit, not masks.
enum
{
    MENU_BIT_OPEN = 0,
    // Set by ResetTree and turned into the changed bit by the next UpdateInput.
    MENU_BIT_OPENED = 1,
    // The window manages its own image: Close releases it and ResetTree loads it again from
    // imageName.
    MENU_BIT_OWN_IMAGE = 2,
    MENU_BIT_ENABLED = 3,
    MENU_BIT_SELECTABLE = 5,
    MENU_BIT_CHANGED = 6,
    MENU_BIT_FOCUS = 7,
    MENU_BIT_POINTER_A = 8,
    MENU_BIT_POINTER_B = 9,
    MENU_BIT_SPRITE_UPDATE = 10,
    MENU_BIT_STATE_COLOURS = 11,
    MENU_BIT_NOT_LINKABLE = 12,
    MENU_BIT_NO_FOCUS_WINDOW = 13,
    // Has two uses: a text lays itself out vertically with it, and a list sets it when it has more
    // items than it can show.
    MENU_BIT_WIDE = 15,
    MENU_BIT_SECOND = 16,
    MENU_BIT_DIGITS = 17,
    MENU_BIT_NO_BREAKS = 18
};

// Base of the menu nodes. A frame runs UpdateInput from the root down, which refreshes matrices
// and queues visible nodes for drawing, while HitTest passes the pointer through the tree. Changes
// are recorded in the changed bit, and the matrix is rebuilt only when that bit or a forced update
// asks for it.
class CVMenuBase : public ov::core::CVListBase
{
public:
    CVMenuBase() : ov::core::CVListBase(-1) {}
    ~CVMenuBase() override;
    // Clears the manager's focus when it is this node; deletes the children.
    void Release() override;
    void Notify() override {}
    virtual void UpdateInput(int x, int y, int button);
    virtual void Draw() {}
    // The three values are handed down to the children; the classes here do not read them.
    virtual void ResetTree(int a, int b, int c);
    virtual void Close();
    // Returns 1 when the state was applied and 0 when nothing changed.
    virtual int SetState(int state, int force);
    virtual void Invalidate();
    virtual void SetCursor(int value, int flag);
    virtual void WalkTree();
    virtual ov::core::CVString PrintTree() const;
    virtual void HitTest(int x, int y, int button);

    CVMenuBase* GetChild(int kind, int n) const;
    CVMenuBase* FindButton(int id, bool selectableOnly);
    int CountChildren(int kind) const;
    int CountTree(int kind) const;
    void UpdateMatrix(bool force);
    void SetPosition(float x, float y);
    void SetNodeSize(float w, float h);
    void SetSpriteScale(float x, float y);
    void SetExtraValue(float v);
    void SetColour(const ov::core::CVColor& c);
    void SetAlpha(float a);
    // Sets the bit on this node and all its descendants.
    void SetFlagTree(int bit, int value);
    void AddIdOffset(int n);
    void PressShortcut();
    int GetSiblingIndex() const;
    void ClearLinks();
    void FindLinks(CVMenuBase* root, const int* options, float weight, float threshold);
    CVMenuBase* FindNeighbour(int d) const;
    ov::core::CVVector3 GetWorldPosition() const { return worldMatrix.GetTranslation(); }
    // World depth of the node's position.
    float GetDepth() const { return worldMatrix.TransformCoord(position).z; }
    bool IsFocusable() const;
    void FocusRemembered();
    bool IsOpen() const { return flags.GetBit(MENU_BIT_OPEN) != 0; }
    bool IsSelectable() const { return flags.GetBit(MENU_BIT_SELECTABLE) != 0; }
    bool IsEnabled() const { return flags.GetBit(MENU_BIT_ENABLED) != 0; }
    CVMenuBase* FirstChild() const { return static_cast<CVMenuBase*>(children.GetFirst()); }
    CVMenuBase* NextSibling() const { return static_cast<CVMenuBase*>(GetNext()); }
    // Sets bit 6 on the node and its subtree.
    void MarkChanged() { SetFlagTree(MENU_BIT_CHANGED, 1); }
    void SetBarValue(int v);
    void SetBarMaximum(int v);

    int nodeKind = MENU_GROUP;
    int displayState = 0;
    int cursorValue = -1;
    // Plain back pointer. Ownership runs the other way, through children.
    CVMenuBase* parentNode = nullptr;
    ov::core::CVList children;
    CVMenuBase* rememberedFocus = nullptr;
    // localMatrix holds the node's own translation; worldMatrix combines it with those of its
    // parents.
    ov::core::CVMatrix44 localMatrix, worldMatrix;
    // positionOffset is added to position when the matrix is built. Text alignment uses it, so
    // moving a text does not disturb its alignment.
    ov::core::CVVector3 position, positionOffset, nodeSize;
    ov::core::CVVector3 spriteScale{1, 1, 1};
    float extraValue = 0.0f;
    ov::core::CVColor colour;
    float alpha = 255.0f;
    // alpha times alphaScale, reduced by the parent's value, as of the last UpdateMatrix.
    float worldAlpha = 255.0f;
    ov::core::CVFloat4 clipRect;
    ov::gfx::CVFlag flags;
    // Neighbours towards negative x, positive x, negative y and positive y, filled by FindLinks.
    // The nodes are not owned, so the links are stale once a linked node is deleted.
    CVMenuBase* links[4] = {nullptr, nullptr, nullptr, nullptr};
    float alphaScale = 1.0f;
    // Added to the depth for sorting only.
    float drawOffset = 0.0f;
    // Bar and list values (the bar classes and the list use them).
    int barValue = 0, barMaximum = 10, barMinimum = 0;

protected:
    // Stays -1 for nodes without an id; CVMenuBtn overrides it.
    virtual int GetId() const { return -1; }
    virtual void SetId(int) {}
    friend class CVMenuMgr;
};

// A node that shows either a sprite or a text, with the text taking precedence when it is not
// empty.
class CVMenuWindow : public CVMenuBase
{
public:
    CVMenuWindow();
    ~CVMenuWindow() override;
    void Release() override;
    void UpdateInput(int x, int y, int button) override;
    void Draw() override;
    void ResetTree(int a, int b, int c) override;
    void Close() override;
    // A plain window has no states to switch, so requests are ignored. CVMenuBtn brings the
    // behaviour back.
    int SetState(int, int) override { return 0; }

    void SetImageDef(const CVSpriteSetup& setup, const char* name);
    void SetSpriteTexture(ov::gfx::CVTexture* texture);
    void SetStateColours(const ov::core::CVColor& highlight, const ov::core::CVColor& normal);
    void SetText(const char* t);

    // Owned. Created on first use and deleted in Release or the destructor.
    CVSprite* m_pSprite = nullptr;
    ov::core::CVPath imageName;
    // Full size of a progress bar's window. CVMenuPBar reads it because it changes the sprite's
    // own cell width.
    ov::core::CVVector3 sizeCopy;
    ov::core::CVColor highlightColour{255, 255, 0, 255};
    ov::core::CVColor normalColour{255, 255, 255, 255};
    ov::core::CVPath text;

protected:
    ov::core::CVColor StateColour() const;
};

// A window that reacts to the pointer. Its states are 0 idle, 1 pointer inside, 2 pressed, 3
// disabled and 4 focused; a disabled button with focus also shows 2.
class CVMenuBtn : public CVMenuWindow
{
public:
    CVMenuBtn() { nodeKind = MENU_BUTTON; }
    void UpdateInput(int x, int y, int button) override;
    void ResetTree(int a, int b, int c) override;
    int SetState(int state, int force) override;
    void HitTest(int x, int y, int button) override;
    virtual void SetCaption(const char* t);
    bool IsPointerInside(int x, int y) const;

    int id = -1;
    // Sprite frame for each display state, indexed by the state.
    int stateFrames[5] = {0, 1, 2, 3, 4};
    ov::core::CVString caption;

protected:
    int GetId() const override { return id; }
    void SetId(int v) override { id = v; }
};

// A text drawn by the font or, with the digits bit, by sprite frames. Size and alignment are
// worked out when SetText runs, so text size, gap and alignment have to be set before it.
class CVMenuText : public CVMenuBase
{
public:
    CVMenuText() { nodeKind = MENU_TEXT; }
    ~CVMenuText() override;
    void Release() override;
    void Draw() override;
    void SetTextColour(const ov::core::CVColor& c) { textColour = c; }
    void SetText(const char* t);
    void AppendText(const char* t);
    void SetNumber(int value, int widthCode);

    int font = 0;
    int textSize = 24;
    int lineGap = 0;
    ov::core::CVColor textColour{255, 255, 255, 255};
    int colourNumber = 0;
    ov::core::CVPath text;
    // Width of the field in characters, used only to align the text within it.
    int maxChars = 0;
    int lineBreaks = 0;
    int alignH = 0, alignV = 0;
    // Owned by the text. Frames 0 to 9 are the digits, 10 the colon and 11 the slash.
    CVSprite* digitSprite = nullptr;
    ov::core::CVPath imageName;
};

// Expects two child buttons and does nothing of its own without them. A child window, if present,
// shows the value as its width.
class CVMenuPBar : public CVMenuBase
{
public:
    CVMenuPBar() { nodeKind = MENU_PROGRESSBAR; }
    void UpdateInput(int x, int y, int button) override;
    void Draw() override {}
};

// Expects two child buttons and moves a child window between them as the thumb. Its value runs
// from 0 to barMaximum.
class CVMenuSBar : public CVMenuBase
{
public:
    CVMenuSBar() { nodeKind = MENU_SCROLLBAR; }
    void UpdateInput(int x, int y, int button) override;
    void Draw() override {}
};

class CVMenuListData : public ov::core::CVListBase
{
public:
    CVMenuListData() : ov::core::CVListBase(-1) {}
    ov::gfx::CVFlag flags;
    int value = 0;
};

// Keeps item data and the scroll position. A child scroll bar, when there is one, supplies
// firstShown on each update.
class CVMenuList : public CVMenuBase
{
public:
    CVMenuList() { nodeKind = MENU_LIST; }
    void Release() override;
    void UpdateInput(int x, int y, int button) override;
    void Draw() override {}
    virtual void SetItemCount(int count, int visible);
    virtual CVMenuListData* AddItem();
    virtual void SortItems() { items.Sort(); }
    CVMenuListData* GetItem(int i) const { return static_cast<CVMenuListData*>(items.GetAt(i)); }
    void DeleteItem(int i);
    void SetItemFlag(int i, int bit, int value);
    // Lasts only until the next UpdateInput if the list has a scroll bar, because the bar's value
    // then replaces it.
    void SetFirstShown(int i) { firstShown = i; }
    void ScrollBack();
    void ScrollForward();

    ov::core::CVList items;
    int itemCount = 6, visibleCount = 6, firstShown = 0;
};

// A rectangle for the clip list. Accept deletes the entries that this one covers, so they have to
// be allocated with new.
class CVMenuClipList : public ov::core::CVListBase
{
public:
    CVMenuClipList() : ov::core::CVListBase(-1) {}
    // Width x height, truncated; held at the int limit for huge rectangles.
    int GetArea() const;
    bool Contains(const ov::core::CVFloat4& r) const;
    // Against the manager's clip list: 0 when an entry there holds this one.
    int Accept(ov::core::CVList& clipList);

    ov::core::CVFloat4 rect; // x, y, width, height
    CVMenuBase* node = nullptr;
};

// Kind names of the tree paths.
const char* MenuKindName(int kind);

}  // namespace ov::ui
