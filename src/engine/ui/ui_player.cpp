// UIPlayer: loading, per-frame update with input, drawing and the opening and
// closing transitions.
#include "engine/ui/ui_player.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "engine/ui/ui_input.h"
#include "engine/ui/ui_object_factory.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/log.h"

namespace ov::ui {

// Builds a set of UI objects from decoded layout records and runs them as one unit. Load creates
// and links the objects, Update polls input, tests whether an opening (state 0) or closing (state
// 4) has finished and steps the objects, and Draw paints them. SetAnimState starts a transition,
// and the first running Update that finds no object still busy with it reports the end through the
// callback. `objects` owns the objects while `lists` and `rolls` only point at some of them, so
// the three are cleared together. Nothing is drawn before one Load and one Update have run.
UIPlayer::~UIPlayer()
{
    Release();
}

// Load calls this first, so the callback is dropped on every load and SetCallback has to come
// after Load. On an empty player the loops do nothing.
void UIPlayer::Release()
{
    // Detach the whole tree first so no object outlives a parent link.
    for (UIBaseObject* o : objects)
        o->RemoveChild(nullptr);
    for (UIBaseObject* o : objects) {
        o->Release();
        delete o;
    }
    objects.clear();
    lists.clear();
    rolls.clear();
    callback = nullptr;
    callbackData = nullptr;
    loaded = false;
}

bool UIPlayer::Load(const uint8_t* data, size_t size)
{
    // The old layout goes before the new data is checked, so a failed load leaves the player empty
    // and not loaded.
    Release();
    if (!data)
        return false;
    std::vector<UILayoutRecord> records;
    std::string err;
    if (!DecodeUILayout(data, size, &records, &err))
        return false;

    id = 0;
    objects.reserve(records.size());
    for (const UILayoutRecord& rec : records) {
        UIBaseObject* obj = CreateUIObject(rec);
        objects.push_back(obj);
        if ((rec.kind == UI_LAYOUT_GROUP || rec.kind == UI_LAYOUT_GROUP2) && IsUIListName(rec.name)) {
            // Only the first list takes input until a screen activates another.
            if (!lists.empty())
                obj->SetSilent(true);
            lists.push_back(obj);
        } else if ((rec.kind <= UI_LAYOUT_PICT) && IsUIRollName(rec.name)) {
            rolls.push_back(obj);
        } else if (rec.kind == UI_LAYOUT_LINK && rec.name.rfind("BAR_", 0) == 0) {
            // rfind from position 0 can match only at the start, so this is a prefix test: "BAR_1"
            // passes, "X_BAR_" does not.
            obj->SetLinkParam(1);
        }
        obj->SetOwner(this);
        obj->LoadLayout(rec);
    }

    // Parents precede their children: attach each child to the latest earlier
    // object carrying its parent id.
    std::unordered_map<uint32_t, UIBaseObject*> latest;
    latest.reserve(objects.size());
    for (UIBaseObject* obj : objects) {
        if (obj->GetParentName()) {
            auto it = latest.find(obj->GetParentId());
            if (it != latest.end())
                it->second->AddChild(obj);
            else
                ov::Log(ov::LogLevel::Warning, "ui",
                        "UIPlayer: object \"%s\" has no earlier parent \"%s\"; left unattached",
                        obj->GetName(), obj->GetParentName());
        }
        // Entered after the object's own lookup, so an object never becomes its own parent. A
        // repeated id replaces the older entry for the objects that follow.
        latest[obj->GetId()] = obj;
    }

    // Needs a pass of its own: children come later in the file than their parent, so the tree is
    // complete only after the loop above.
    for (UIBaseObject* obj : objects)
        obj->SetupChildren();
    for (UIBaseObject* obj : rolls)
        obj->SetFreeze(1); // their list drives their frames
    for (UIBaseObject* obj : lists)
        obj->HasFrozenRow();

    updatedOnce = false;
    // State 0 makes a fresh load count as opening: input is held back until an Update finds the
    // animations finished and reports UI_EVENT_OPENED.
    animState = 0;
    warmup = frameCounter = 0.0f;
    loaded = true;
    return true;
}

// An index out of range gives the null object, so callers need no pointer test; GetListObject
// returns nullptr instead.
UIBaseObject* UIPlayer::GetObject(int i) const
{
    return (i >= 0 && i < static_cast<int>(objects.size())) ? objects[i] : GetNullUIObject();
}

// Ids may repeat within a layout. This returns the first match in file order, FindObjectLast the
// last one.
UIBaseObject* UIPlayer::FindObject(uint32_t key) const
{
    for (UIBaseObject* o : objects)
        if (o->GetId() == key)
            return o;
    return GetNullUIObject();
}

UIBaseObject* UIPlayer::FindObjectLast(uint32_t key) const
{
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->GetId() == key)
            return *it;
    return GetNullUIObject();
}

UIBaseObject* UIPlayer::GetListObject(int i) const
{
    return (i >= 0 && i < static_cast<int>(lists.size())) ? lists[i] : nullptr;
}

// With `exclusive` every list is silenced before list i is set, so an i out of range then leaves
// them all silent.
void UIPlayer::ActivateList(int i, bool on, bool exclusive)
{
    if (exclusive) {
        for (UIBaseObject* l : lists) {
            l->SetSilent(true);
            l->RefreshCellStates(false);
        }
    }
    if (UIBaseObject* l = GetListObject(i)) {
        l->SetSilent(!on);
        l->RefreshCellStates(on);
    }
}

void UIPlayer::SetOffset(int x, int y)
{
    offsetX = x;
    offsetY = y;
    for (UIBaseObject* o : objects)
        o->SetDrawOffset(x, y);
}

void UIPlayer::ResetInput()
{
    for (int b = 0; b < 3; ++b) {
        // Marks each button as already down and latched, so one held across the reset gives no
        // click until it is let go and pressed again.
        curButton[b] = 1;
        buttonLatch[b] = 1;
    }
    // Update decrements before SendInput tests the value, so 3 mutes the next two running updates
    // (2, 1) and the third (0) passes.
    inputMute = 3;
}

bool UIPlayer::IsPointerOver(uint32_t message) const
{
    if (!UIIsMouseMessage(message))
        return false;
    int x = 0, y = 0;
    UIGetCursorPos(&x, &y);
    for (UIBaseObject* o : objects)
        if (o->HitTest(static_cast<float>(x), static_cast<float>(y), true, nullptr))
            return true;
    return false;
}

// Silent and ended objects do not hold a transition up, and with no objects at all the answer is
// true, so an empty player finishes on its next Update.
bool UIPlayer::AnimationFinished() const
{
    for (UIBaseObject* o : objects) {
        if (o->IsSilent() || o->IsEnded())
            continue;
        int s = o->GetState();
        if (s == UI_STATE_CLOSE_ALT)
            s = UI_STATE_CLOSE;
        if (s == animState)
            return false;
    }
    return true;
}

// T marks a button that triggers in this update and D one that is down. Both merge the input state
// with the live button check, and the button and wheel bits are rebuilt from the result while the
// remaining bits pass through.
void UIPlayer::SendInput()
{
    const UIInputState& in = GetUIInputState();
    const uint32_t P = in.pressed, R = in.repeat, H = in.held;
    // Index 0 left (bit 4), 1 right (bit 2), 2 middle (bit 1).
    static const uint32_t bitOf[3] = {UI_BIT_LEFT, UI_BIT_RIGHT, UI_BIT_MIDDLE};
    static const uint32_t msgOf[3] = {UI_WM_LBUTTONDOWN, UI_WM_RBUTTONDOWN, UI_WM_MBUTTONDOWN};
    bool T[3], D[3];
    for (int b = 0; b < 3; ++b) {
        T[b] = ((P | R) & bitOf[b]) != 0;
        D[b] = (H & bitOf[b]) != 0;
    }
    for (int b = 0; b < 3; ++b) {
        prevButton[b] = curButton[b];
        curButton[b] = UIIsMouseMessage(msgOf[b]) ? 1 : 0;
    }
    const bool wheelNeg = in.wheel<0, wheelPos = in.wheel> 0;
    for (int b = 0; b < 3; ++b) {
        if (curButton[b])
            D[b] = true;
        if (curButton[b] && !prevButton[b])
            T[b] = true;
    }
    // The latch swallows triggers while the button stays down. After ResetInput: held gives D true
    // and T false, release clears the latch, the next press triggers.
    for (int b = 0; b < 3; ++b) {
        if (!D[b])
            buttonLatch[b] = 0;
        if (buttonLatch[b])
            T[b] = false;
    }
    uint32_t bits =
        (P | R | H) & ~(UI_BIT_MIDDLE | UI_BIT_RIGHT | UI_BIT_LEFT | UI_BIT_WHEEL_NEG | UI_BIT_WHEEL_POS);
    for (int b = 0; b < 3; ++b)
        if (T[b])
            bits |= bitOf[b];
    if (wheelNeg)
        bits |= UI_BIT_WHEEL_NEG;
    if (wheelPos)
        bits |= UI_BIT_WHEEL_POS;
    if (inputMute > 0)
        bits &= ~(0x1u | 0x2u | 0x4u | 0x800u | 0x20000u);

    // Tested only after the button history is updated, so a press made during a transition and
    // still held is no new edge when input opens again.
    if (animState == 0 || animState == 4 || transitionPending || bits == 0 || inputBlocked || !callback)
        return;
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        if (mgr->HasActiveModal() && !mgr->IsModalOnTop(this))
            return;
    // Input events pass a null player, so a handler has to take its context from callbackData.
    callback(UI_EVENT_INPUT, nullptr, bits, callbackData);
}

void UIPlayer::Update(float dt, bool flag)
{
    if (paused || !active)
        return;
    if (inputMute > 0)
        --inputMute;
    SendInput();

    if ((animState == 0 || animState == 4) && AnimationFinished()) {
        const int finished = animState;
        for (UIBaseObject* l : lists)
            l->RequestRefresh(finished);
        if (finished == 4 && pauseAfterClose) {
            shown = false;
            paused = true;
        }
        // Settled before the callback runs, so a callback that calls SetAnimState does not have
        // its new state overwritten here.
        animState = -1;
        pauseAfterClose = false;
        transitionPending = false;
        if (callback)
            callback(finished == 0 ? UI_EVENT_OPENED : UI_EVENT_CLOSED, this, 0, callbackData);
    }

    for (UIBaseObject* o : objects)
        if (!o->IsSilent())
            o->Update(dt, flag);

    // warmup grows by dt, the counter by 1 per update. With dt 1 the first 60 updates fill warmup,
    // the 61st sets the counter to 1, and with period 1000 it wraps from 999 to 0.
    if (warmup >= 60.0f) {
        frameCounter += 1.0f;
        if (frameCounter >= counterPeriod)
            frameCounter -= counterPeriod;
    } else {
        warmup += dt;
    }
    updatedOnce = true;
}

void UIPlayer::Draw()
{
    if (!loaded)
        return;
    if (shown && updatedOnce && active) {
        // The first record is drawn last, on top.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if ((*it)->IsVisible() && (*it)->IsDrawEnabled())
                (*it)->Draw();
    } else if (!active) {
        // The count is held at 3 while inactive; once active but not drawn it falls by one per
        // Draw: 3, 2, 1, 0.
        drawHoldFrames = 3;
    } else if (drawHoldFrames > 0) {
        if (drawHoldFrames > 3)
            drawHoldFrames = 3;
        --drawHoldFrames;
    }
}

void UIPlayer::SetAnimState(int n, bool closePauses)
{
    for (UIBaseObject* o : objects)
        o->SetState(n, false);
    if (!paused && !transitionPending) {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        if (mgr && n == 0 && openSound)
            mgr->Notify(6, openSoundId, 0);
        if (mgr && n == 4 && closeSound)
            mgr->Notify(7, closeSoundId, 0);
    }
    animState = n;
    if (n == 0) {
        transitionPending = true;
        // A zero-length step puts the objects in their opening pose without advancing time. If
        // nothing animates, it already ends the opening and fires the callback before SetAnimState
        // returns. A paused or inactive player skips it.
        Update(0.0f, false);
        warmup = frameCounter = 0.0f;
    }
    // Each call replaces the last request, so only a close started with closePauses ends hidden
    // and paused.
    pauseAfterClose = false;
    if (n == 4) {
        transitionPending = true;
        pauseAfterClose = closePauses;
    }
}

}  // namespace ov::ui
