// UIBaseObject: loading, the animation state machine, tracks, hit-test
// forwarding and the tree walks.
#include "engine/ui/ui_object.h"

#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

namespace ov::ui {

namespace {

constexpr float UI_PI = 3.1415927f;

// The null object keeps its pristine state whatever callers do with it.
class UINullObject final : public UIBaseObject
{
public:
    // One null object is shared by all failed lookups, so a setting stored in it would show up for
    // unrelated callers. A new virtual setter on UIBaseObject needs an empty override here too.
    void SetState(int, bool) override {}
    void Update(float, bool) override {}
    void SetVisible(bool) override {}
    void SetPaused(bool) override {}
    void SetDrawEnabled(bool) override {}
    void SetSilent(bool) override {}
    void SetRepeat(bool) override {}
    void SetFreeze(int) override {}
    void SetTime(float) override {}
    void SetLoopLimit(int) override {}
    void SetLink(UIBaseObject*) override {}
    void SetCallback(UIObjectEventFn, int) override {}
    void SetStateCallback(UIStateFn, int, int, int, int, void*) override {}
    void SetDrawPass(uint8_t) override {}
    bool HitTest(float, float, bool, bool*) override { return false; }
};

float TrackValue(const UIAnimTrack& t, float time)
{
    // The track must have at least one key, since front and back are read at once; ApplyTracks
    // skips empty tracks. Times before the first or after the last key hold that key's value.
    const std::vector<UIAnimKey>& k = t.keys;
    if (time <= static_cast<float>(k.front().frame))
        return k.front().value;
    if (time >= static_cast<float>(k.back().frame))
        return k.back().value;
    for (size_t j = 0; j + 1 < k.size(); ++j) {
        const float f0 = static_cast<float>(k[j].frame), f1 = static_cast<float>(k[j + 1].frame);
        // Between keys the value is linear: keys (10, 0) and (20, 100) give 50 at time 15. The
        // test can only pass when f1 is greater than f0, so two keys on one frame never cause a
        // division by zero; they make the value jump.
        if (f0 < time && time <= f1)
            return k[j].value + (k[j + 1].value - k[j].value) * (time - f0) / (f1 - f0);
    }
    return k.back().value; // keys out of order: hold the last value
}

} // namespace

UIBaseObject* GetNullUIObject()
{
    static UINullObject null_object;
    return &null_object;
}

UIBaseObject::~UIBaseObject()
{
    UIBaseObject::Release();
}

void UIBaseObject::Release()
{
    // Drops names, tracks and callbacks but leaves the tree links alone. A pending state callback
    // is discarded without being called.
    name.clear();
    parentName.clear();
    hasParentName = false;
    tracks.clear();
    eventFn = nullptr;
    eventData = 0;
    stateFn = nullptr;
}

void UIBaseObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, UI_LAYOUT_COMMON_SIZE);
    kind = UI_KIND_PLAIN;
}

void UIBaseObject::LoadBase(const UILayoutRecord& rec, uint16_t size)
{
    // This is a virtual call, so when an object is loaded again a derived class also frees what it
    // holds, such as the textures of a movie. The kind is not set here; each LoadLayout does that
    // itself.
    Release();
    recordSize = size;
    name = rec.name;
    hasParentName = rec.hasParent;
    parentName = rec.parentName;
    id = rec.id;
    parentId = rec.parentId;
    for (int n = 0; n < UI_STATE_COUNT; ++n)
        states[n] = rec.states[n];
    SetPos(rec.posX, rec.posY, true);
    SetScale(rec.scaleX, rec.scaleY, true);
    // The pivot is set between other setters on purpose: it does not invalidate the cached matrix,
    // and the SetAngle that follows does.
    SetPivot(rec.pivotX, rec.pivotY);
    SetAngle(rec.angleDeg * UI_PI / 180.0f, true);
    SetAlpha(rec.alpha);
    alphaBlend = rec.alphaBlend;
    glyphFlag = rec.glyphFlag;
    tracks = rec.tracks;
}

const UIStateFrames& UIBaseObject::GetStateFrames(int n) const
{
    static const UIStateFrames none;
    return (n >= 0 && n < UI_STATE_COUNT) ? states[n] : none;
}

uint32_t UIBaseObject::GetColor() const
{
    return 0xFFFFFFFFu;
}

void UIBaseObject::SetStateCallback(UIStateFn fn, int data, int a1, int a2, int a3, void* context)
{
    stateContext = context;
    stateFn = fn;
    stateData = data;
    stateArg1 = a1;
    stateArg2 = a2;
    stateArg3 = a3;
}

void UIBaseObject::EndStateCallback(bool call)
{
    // The callback is taken out before it runs, so it fires at most once and may install a
    // successor that is not wiped afterwards. With call false it is dropped silently.
    UIStateFn fn = stateFn;
    stateFn = nullptr;
    if (call && fn)
        fn(stateData, stateArg1, stateArg2, stateArg3, stateContext);
}

void UIBaseObject::SetState(int n, bool applyNow)
{
    // States are 0..5; anything else would index past the frame table.
    if (n < 0 || n >= UI_STATE_COUNT)
        return;
    // A closing instance keeps objects that have finished closing where they are.
    if (n != 0 && owner && owner->GetAnimState() == UI_STATE_CLOSE && ended)
        return;
    ended = false;
    loopCount = 0;
    // Any freeze value except 0 and 2 stops here, after ended and loopCount were reset. Value 2
    // goes on to change the state and play sounds, but leaves time and the tracks untouched.
    if (freeze != 0 && freeze != 2)
        return;
    if (!silent) {
        UIPlayerMgr* mgr = GetUIPlayerMgr();
        if (n == 0) {
            // lastSoundState suppresses repeats: setting state 4 twice in a row sends one focus
            // sound, and the next one needs a state 0 in between. Other states leave it as it is.
            if (unfocusSound && lastSoundState != 0 && mgr)
                mgr->Notify(6, unfocusSoundId, 0);
            lastSoundState = 0;
        } else if (n == 4) {
            if (focusSound && lastSoundState != 4 && mgr)
                mgr->Notify(7, focusSoundId, 0);
            lastSoundState = 4;
        }
    }
    // The alternative close range is used only if the record has one, shown by a non-zero first
    // frame, and the object is leaving the highlight or one-shot state. The old state is therefore
    // read before it is overwritten.
    if (n == UI_STATE_CLOSE && states[UI_STATE_CLOSE_ALT].first != 0)
        state =
            (state == UI_STATE_HIGHLIGHT || state == UI_STATE_ONESHOT) ? UI_STATE_CLOSE_ALT : UI_STATE_CLOSE;
    else
        state = static_cast<uint16_t>(n);
    if (freeze == 2)
        return;
    time = static_cast<float>(states[state].first);
    if (applyNow)
        ApplyTracks();
}

void UIBaseObject::Update(float, bool)
{
    if (freeze == 0 && !paused) {
        // Time counts in whole frames, one per call; the elapsed-time argument is ignored, so
        // playback speed follows the call rate.
        time += 1.0f;
        if (state == UI_STATE_OPEN) {
            if (time >= static_cast<float>(states[0].last)) {
                ended = true;
                EndStateCallback(false);
                state = UI_STATE_IDLE; // falls through into the idle rule below
            }
        }
        // Read after the possible change from open to idle, so that the idle range applies within
        // the same update.
        const UIStateFrames& r = states[state];
        const float last = static_cast<float>(r.last);
        if (state == UI_STATE_IDLE) {
            if (r.last != 0) {
                EndStateCallback(false);
                // Wraps by the loop length and so keeps any overshoot. With first 20, last 50 and
                // loopStart 30, time 50 goes back to 30; with loopStart 0 it goes back to 20.
                if (time >= last)
                    time -= static_cast<float>(r.last - (r.loopStart == 0 ? r.first : r.loopStart));
                ++loopCount;
            }
        } else if (state == UI_STATE_HIGHLIGHT && r.loopStart != 0) {
            if (time >= last) {
                // The callback fires at the end of the first pass. Later passes find none unless a
                // new one was installed.
                EndStateCallback(true);
                ended = true;
                time -= static_cast<float>(r.last - r.loopStart);
                ++loopCount;
            }
        } else if (state == UI_STATE_ONESHOT && repeat) {
            if (time >= last) {
                EndStateCallback(true);
                ended = true;
                // The repeat resumes one frame after the first: with a range of 10 to 20, reaching
                // 20 sets the time to 11.
                time = static_cast<float>(r.first) + 1.0f;
                ++loopCount;
            }
        } else if (time > last) {
            // The comparison is strict, so the last frame gets its own update before the end is
            // reported. With last 40, the update that reaches 40 only shows it; the next one gets
            // 41, fires the callback and pins the time at 40.
            EndStateCallback(true);
            ended = true;
            time = last;
        }
    }
    // Runs even while paused or frozen, so a value set from outside on an animated channel is
    // overwritten at the next update.
    ApplyTracks();
}

void UIBaseObject::ApplyTracks()
{
    for (const UIAnimTrack& t : tracks) {
        if (t.keys.empty())
            continue;
        switch (t.channel) {
        case UI_CH_X:
            SetX(TrackValue(t, time), true);
            break;
        case UI_CH_Y:
            SetY(TrackValue(t, time), true);
            break;
        case UI_CH_SCALE_X:
            SetScaleX(TrackValue(t, time), true);
            break;
        case UI_CH_SCALE_Y:
            SetScaleY(TrackValue(t, time), true);
            break;
        case UI_CH_ANGLE:
            SetAngle(TrackValue(t, time), true);
            break;
        case UI_CH_ALPHA:
            SetAlpha(TrackValue(t, time));
            break;
        case UI_CH_MOVIE_FRAME:
            // Interpolated frame numbers are cut, not rounded: 3.9 still shows frame 3.
            SetMovieFrame(UITruncate(TrackValue(t, time)));
            break;
        default:
            break;
        }
    }
}

UIBaseObject* UIBaseObject::FindById(uint32_t key, bool noSiblings)
{
    // A miss is reported as the null object, never as nullptr, so results have to be compared with
    // GetNullUIObject. If ids repeat, the first match in depth-first order wins.
    UIBaseObject* nullObj = GetNullUIObject();
    if (this == nullObj)
        return nullObj;
    if (id == key)
        return this;
    if (UIBaseObject* c = FirstChildObject()) {
        UIBaseObject* hit = c->FindById(key, false);
        if (hit != nullObj)
            return hit;
    }
    if (!noSiblings) {
        for (UIBaseObject* s = NextSiblingObject(); s; s = s->NextSiblingObject()) {
            // Passing true stops each sibling from searching its own followers again, as this loop
            // already visits them.
            UIBaseObject* hit = s->FindById(key, true);
            if (hit != nullObj)
                return hit;
        }
    }
    return nullObj;
}

bool UIBaseObject::HitTest(float x, float y, bool noSiblings, bool* mouseAreaOut)
{
    // Siblings are asked first and recursively, so the last one in the chain has priority, then
    // its children. The base class never reports a hit for itself; only overrides can.
    if (!noSiblings)
        if (UIBaseObject* s = NextSiblingObject())
            if (s->HitTest(x, y, noSiblings, mouseAreaOut))
                return true;
    if (UIBaseObject* c = FirstChildObject())
        if (c->HitTest(x, y, false, mouseAreaOut))
            return true;
    return false;
}

bool UIBaseObject::DrawPassMatches() const
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    const bool inCallback = mgr && mgr->IsInLayerCallback();
    // Objects with pass 0 draw outside the layer callback, those with another pass only inside it.
    // Without a manager the callback counts as not running.
    return (drawPass == 0) != inCallback;
}

void SetUITreeVisible(UIBaseObject* obj, bool v, bool noSiblings)
{
    if (!obj || obj == GetNullUIObject())
        return;
    obj->SetVisible(v);
    if (!noSiblings)
        for (UIBaseObject* s = obj->NextSiblingObject(); s; s = s->NextSiblingObject())
            SetUITreeVisible(s, v, true);
    // Children are always walked with their siblings, even when noSiblings limits the walk at the
    // top level to one object.
    SetUITreeVisible(obj->FirstChildObject(), v, false);
}

void SetUITreeAnimState(UIBaseObject* obj, int n, bool noSiblings, bool hold)
{
    if (!obj || obj == GetNullUIObject())
        return;
    // The parent changes state before its children, and hold is passed on as applyNow, so true
    // also applies the tracks at the new start frame.
    obj->SetState(n, hold);
    if (!noSiblings)
        for (UIBaseObject* s = obj->NextSiblingObject(); s; s = s->NextSiblingObject())
            SetUITreeAnimState(s, n, true, hold);
    SetUITreeAnimState(obj->FirstChildObject(), n, false, hold);
}

}  // namespace ov::ui
