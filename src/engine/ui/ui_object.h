// UIBaseObject: one element of a screen layout. A node in the UI tree with a
// six-state animation machine whose frame ranges come from the layout file,
// keyframed parameter tracks, and the flags the layout instance and the draw
// layers consult. Pictures, movies and links (and the text and list kinds)
// derive from it and override a part of the virtual operations; the base
// versions are harmless so a lookup that finds nothing can return the shared
// null object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/ui_layout_format.h"
#include "engine/ui/ui_node.h"

namespace ov::gfx { class CDrawSurface; }

namespace ov::ui {

class UIPlayer;
class UIBaseObject;

// Kind codes stored in objects.
enum UIObjectKind : uint8_t
{
    UI_KIND_PLAIN = 0,
    UI_KIND_PICT = 1,
    UI_KIND_MOVIE = 2,
    UI_KIND_LIST = 3,
    UI_KIND_TEXT = 4,
    UI_KIND_LINK = 5,
};

// UI states.
enum : uint16_t
{
    UI_STATE_OPEN = 0,
    UI_STATE_IDLE = 1,
    UI_STATE_HIGHLIGHT = 2,
    UI_STATE_ONESHOT = 3,
    UI_STATE_CLOSE = 4,
    UI_STATE_CLOSE_ALT = 5,
    UI_STATE_COUNT = 6,
};

using UIObjectEventFn = void (*)(int event, UIBaseObject* object, int data);
// The state callback gets its four stored values and the context pointer
// given with it (the object that asked for it, e.g. a list; may be null).
using UIStateFn = void (*)(int data, int arg1, int arg2, int arg3, void* context);

class UIBaseObject : public UINode
{
public:
    UIBaseObject() = default;
    virtual ~UIBaseObject();

    // --- Layout ---
    virtual void SetKind(uint8_t k) { kind = k; }
    virtual uint8_t GetKind() const { return kind; }
    // Fills the object from its decoded record (the base part with the base
    // record size; subclasses add their own fields).
    virtual void LoadLayout(const UILayoutRecord& rec);
    virtual void PreloadLayout(const UILayoutRecord&) {}
    virtual void SetupChildren() {}
    virtual void Release();

    // --- Per frame ---
    virtual void Update(float dt, bool flag);
    virtual void Draw() {}

    virtual float GetWidth() { return 0.0f; }
    virtual float GetHeight() { return 0.0f; }
    virtual void SetState(int n, bool applyNow);
    virtual int GetState() const { return state; }
    virtual void SetMovieFrame(int) {}
    virtual void SetDrawOffset(int, int) {}
    virtual void SetDrawOffsetX(int) {}
    virtual void SetDrawOffsetY(int) {}
    virtual int GetDrawOffsetX() const { return 0; }
    virtual int GetDrawOffsetY() const { return 0; }
    virtual void SetDrawPass(uint8_t p) { drawPass = p; }
    virtual void SetVisible(bool v) { visible = v; }
    virtual bool IsVisible() const { return visible; }
    virtual void SetPaused(bool v) { paused = v; }
    virtual bool IsPaused() const { return paused; }
    virtual void SetDrawEnabled(bool v) { drawEnabled = v; }
    virtual bool IsDrawEnabled() const { return drawEnabled; }
    virtual void SetColor(uint32_t) {}
    virtual void SetSubColor(uint32_t) {}
    virtual void SetSilent(bool v) { silent = v; }
    virtual bool IsSilent() const { return silent; }
    virtual bool SetGlyphFlag(bool v)
    {
        glyphFlag = !v;
        return v;
    }
    virtual void RequestRefresh(int) {}
    virtual void SetRepeat(bool v) { repeat = v; }
    virtual void SetFreeze(int f) { freeze = f; }
    virtual int GetFreeze() const { return freeze; }
    virtual float GetTime() const { return time; }
    virtual void SetTime(float t) { time = t; }
    virtual void SetLoopLimit(int n) { loopLimit = n; }
    virtual void SetLink(UIBaseObject* l) { link = l; }
    // A linked object (a text) reports a change: flag 0, width and alignment.
    virtual void OnLinkedChange(UIBaseObject*, int, int, int) {}
    virtual uint32_t GetColor() const;
    virtual void SetCallback(UIObjectEventFn fn, int data)
    {
        eventFn = fn;
        eventData = data;
    }
    virtual void SetStateCallback(UIStateFn fn, int data, int a1, int a2, int a3, void* context = nullptr);
    virtual bool SetTexture(ov::gfx::CDrawSurface*, bool) { return false; }
    virtual bool ReplaceTexture(ov::gfx::CDrawSurface*, bool) { return false; }
    virtual void SetFillRate(float, bool) {}
    virtual void SetMaskRect(bool, float, float, float, float) {}
    virtual void SetMaskScroll(bool, float, float) {}
    virtual void SetMaskObject(bool, uint32_t) {}
    virtual ov::gfx::CDrawSurface* GetTexture() const { return nullptr; }
    virtual void SetLine(bool, float, float, float, float, uint32_t) {}
    virtual void SetLinkParam(int) {}
    virtual bool HitTest(float x, float y, bool noSiblings, bool* mouseAreaOut);

    // Text kind extension point: the text objects override these, so that a
    // screen can drive an object found by name whatever its kind.
    virtual void SetText(const char*) {}
    virtual const char* GetText() const { return "Null"; }
    virtual void SetMaxChars(int) {}
    virtual void SetWrapLength(int) {}
    virtual bool IsCharLimitOff() const { return true; }
    virtual void SetTextSwitch(int) {}
    virtual bool GetLayoutResult() const { return false; }
    virtual void SetNarrowGlyphs(int) {}
    virtual void SetNarrowGap(int) {}
    virtual void SetAutoFormat(int) {}
    // List kind extension point: the list objects override these; on any
    // other object they do nothing and the getters answer 0 (null, -1 for
    // GetAxisValue, true for the part queries).
    virtual void IgnoreHeldKeys() {}
    virtual int GetCursorColumn() const { return 0; }
    virtual int GetCursorRow() const { return 0; }
    virtual int GetScrollRow() const { return 0; }
    virtual int GetScrollColumn() const { return 0; }
    virtual void SetSideKeysOff(int) {}
    virtual int GetHoverIndex(int) const { return 0; }
    virtual int GetPointedIndex(int) const { return 0; }
    virtual void SetHoverIndex(int, int) {}
    virtual int GetSelectedIndex() const { return 0; }
    virtual int GetSelectedIndexOnAxis(int) const { return 0; }
    virtual int GetAxisValue(bool) const { return -1; }
    virtual void SetCursor(int, int, int, int, bool) {}
    virtual void SyncCellFrames() {}
    virtual UIBaseObject* GetCell(int) const { return nullptr; }
    virtual void SetItemCount(int, int, int, bool) {}
    virtual void SetCellsDrawEnabled(bool) {}
    virtual int GetRowItemCount() const { return 0; }
    virtual int GetRowCount() const { return 0; }
    virtual int GetColumnItemCount() const { return 0; }
    virtual int GetColumnCount() const { return 0; }
    virtual void SetSideKeysAsVertical(int) {}
    virtual void CloseInputGateA() {}
    virtual void OpenInputGateA() {}
    virtual void CloseInputGateB() {}
    virtual void OpenInputGateB() {}
    virtual void RefreshCellStates(bool) {}
    virtual void SetFreezeAfterDecide(int) {}
    virtual void SetKeysOff(int) {}
    virtual void SetCancelOff(int) {}
    virtual void SetMoveKeysOff(int) {}
    virtual void SetInputOff(int) {}
    virtual void SetHoverTracking(int) {}
    virtual void SetAltSideKeys(int) {}
    virtual void SetPointerInput(int) {}
    virtual void SetHoverWithoutMotion(int) {}
    virtual void SetWheelAxis(int) {}
    virtual void SetScrollOnly(int) {}
    virtual void SetVisibleLimit(int, int) {}
    virtual void SetScrollMode(int, int) {}
    virtual void SetClickKeepsCursor(int) {}
    virtual void SetDecideAtCursor(int) {}
    virtual void SetBarStep(int) {}
    virtual void SetDecideCue(bool, int) {}
    virtual void SetCancelCue(bool, int) {}
    virtual void SetMoveCue(bool, int) {}
    virtual void HasFrozenRow() {}
    virtual void SetJumpKeys(int) {}
    virtual bool HasListPart() const { return true; }
    virtual bool HasAxisPart(bool) const { return true; }
    virtual void SetWrapAround(int) {}
    virtual void SetEdgeCursor(int) {}

    const UIStateFrames& GetStateFrames(int n) const;
    void SetUnfocusSound(bool on, int id)
    {
        unfocusSound = on;
        unfocusSoundId = static_cast<int16_t>(id);
    }
    void SetFocusSound(bool on, int id)
    {
        focusSound = on;
        focusSoundId = static_cast<int16_t>(id);
    }
    void SetUserPair(int a, int b)
    {
        userA = a;
        userB = b;
    }

    // --- Non-virtual ---
    uint32_t GetId() const { return id; }
    const char* GetName() const { return name.c_str(); }
    const char* GetParentName() const { return hasParentName ? parentName.c_str() : nullptr; }
    uint32_t GetParentId() const { return parentId; }
    void SetOwner(UIPlayer* p) { owner = p; }
    UIPlayer* GetOwner() const { return owner; }
    UIBaseObject* GetLinkObject() const { return link; }
    UIBaseObject* FindById(uint32_t key, bool noSiblings);
    void ApplyTracks();
    bool IsEnded() const { return ended; }
    int GetLoopCount() const { return loopCount; }
    int GetLoopLimit() const { return loopLimit; }
    uint8_t GetDrawPass() const { return drawPass; }
    uint8_t GetAlphaBlend() const { return alphaBlend; }
    uint8_t GetGlyphFlag() const { return glyphFlag; }
    int GetUserA() const { return userA; }
    int GetUserB() const { return userB; }
    size_t GetTrackCount() const { return tracks.size(); }
    uint16_t GetRecordSize() const { return recordSize; }

    // Tree navigation in object terms (every node of the tree is an object).
    UIBaseObject* FirstChildObject() const { return static_cast<UIBaseObject*>(GetFirstChild()); }
    UIBaseObject* NextSiblingObject() const { return static_cast<UIBaseObject*>(GetNextSibling()); }
    UIBaseObject* ParentObject() const { return static_cast<UIBaseObject*>(GetParentNode()); }

protected:
    // The base part of LoadLayout with a subclass's record size.
    void LoadBase(const UILayoutRecord& rec, uint16_t size);
    // Draw-pass rule shared by every drawing kind.
    bool DrawPassMatches() const;
    bool LoopLimitReached() const { return loopLimit >= 0 && loopCount >= loopLimit; }

    UIPlayer* owner = nullptr;
    UIBaseObject* link = nullptr;
    bool silent = false;
    bool visible = true;
    bool drawEnabled = true;
    uint8_t alphaBlend = 0;
    bool ended = false;
    uint8_t kind = UI_KIND_PLAIN;
    bool repeat = false;
    bool paused = false;
    int freeze = 0;
    std::string name;
    std::string parentName;
    bool hasParentName = false;
    uint32_t id = 0;
    uint32_t parentId = 0;
    UIStateFrames states[UI_STATE_COUNT];
    uint16_t recordSize = UI_LAYOUT_COMMON_SIZE;
    uint16_t state = 0;
    uint8_t glyphFlag = 0;
    uint8_t drawPass = 0;
    int8_t lastSoundState = -1;
    bool unfocusSound = false;
    bool focusSound = false;
    int16_t unfocusSoundId = 0;
    int16_t focusSoundId = 0;
    int loopLimit = -1;
    int loopCount = 0;
    int userA = 0, userB = 0;
    float time = 0.0f;
    std::vector<UIAnimTrack> tracks;
    UIObjectEventFn eventFn = nullptr;
    int eventData = 0;
    UIStateFn stateFn = nullptr;
    int stateData = 0, stateArg1 = 0, stateArg2 = 0, stateArg3 = 0;
    void* stateContext = nullptr;

private:
    void EndStateCallback(bool call);
};

// The shared object failed lookups return; every operation on it is harmless.
UIBaseObject* GetNullUIObject();

// Tree walks: the object, then (unless noSiblings) its following siblings,
// then its subtree. Null objects are ignored.
void SetUITreeVisible(UIBaseObject* obj, bool visible, bool noSiblings);
void SetUITreeAnimState(UIBaseObject* obj, int n, bool noSiblings, bool hold);

}  // namespace ov::ui
