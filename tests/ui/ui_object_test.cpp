// UI nodes and objects: the state machine, tracks, transforms and tree walks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui_object.h"
#include "layout_builder.h"

using namespace ov::ui;

namespace {

// An object loaded from a record with the given state ranges.
struct Obj
{
    UIBaseObject o;
    // The triples fill the states in index order, each as {first frame, last frame, loop start}. A
    // loop start of 0 makes the idle wrap to its first frame.
    explicit Obj(std::initializer_list<UIStateFrames> s, std::vector<UIAnimTrack> tracks = {})
    {
        UILayoutRecord r;
        r.name = "OBJ";
        SetStates(r, s);
        r.tracks = std::move(tracks);
        o.LoadLayout(r);
    }
};

TEST(UIObjectState, OpeningFallsIntoIdleAndWraps)
{
    Obj t({{0, 30, 0}, {31, 90, 0}});
    // With false the call itself does not advance the clock, so 29 updates later the time is
    // exactly 29.
    t.o.SetState(0, false);
    struct Step
    {
        int updates; // total updates so far
        float time;
        int state;
        bool ended;
    };
    // At update 30 the time reaches the opening's last frame, so the object is already in state 1
    // while the time still reads 30. At update 90 the time reaches the idle's last frame and wraps
    // within the same update, so 31 is read and 90 never is.
    const Step steps[] = {
        {29, 29, 0, false}, {30, 30, 1, true}, {31, 31, 1, true}, {89, 89, 1, true}, {90, 31, 1, true}};
    int done = 0;
    for (const Step& s : steps) {
        // The updates in the table are running totals, so a step runs only the difference from the
        // step before it.
        while (done < s.updates) {
            t.o.Update(1.0f, true);
            ++done;
        }
        EXPECT_FLOAT_EQ(t.o.GetTime(), s.time) << "after " << s.updates;
        EXPECT_EQ(t.o.GetState(), s.state) << "after " << s.updates;
        EXPECT_EQ(t.o.IsEnded(), s.ended) << "after " << s.updates;
    }
}

TEST(UIObjectState, IdleWrapsToLoopStartWhenGiven)
{
    Obj t({{0, 0, 0}, {10, 20, 15}});
    t.o.SetState(1, false);
    for (int i = 0; i < 10; ++i)
        t.o.Update(1.0f, true);
    EXPECT_FLOAT_EQ(t.o.GetTime(), 15.0f); // 20 - (20 - 15)
    // The time wrapped once in these ten updates, yet the count is 10: it grows with each idle
    // update, not with each wrap.
    EXPECT_EQ(t.o.GetLoopCount(), 10);
}

TEST(UIObjectState, CloseEntersStateFiveFromHighlightOrOneShot)
{
    struct Case
    {
        int from;
        uint16_t state5First;
        int expect;
    };
    // A request for state 4 turns into state 5 only when the object is in state 2 or 3 and state 5
    // has a nonzero first frame. The last row starts from 2, but a first frame of 0 counts as no
    // state 5, so 4 is entered.
    const Case cases[] = {{2, 50, 5}, {3, 50, 5}, {1, 50, 4}, {0, 50, 4}, {2, 0, 4}};
    for (const Case& c : cases) {
        Obj t({{0, 10, 0}, {10, 20, 0}, {20, 30, 0}, {30, 40, 0}, {40, 45, 0}, {c.state5First, 60, 0}});
        t.o.SetState(c.from, false);
        t.o.SetState(4, false);
        EXPECT_EQ(t.o.GetState(), c.expect) << "from " << c.from;
        EXPECT_FLOAT_EQ(t.o.GetTime(), c.expect == 5 ? c.state5First : 40.0f);
    }
}

TEST(UIObjectState, FreezeAndBadStates)
{
    Obj t({{0, 10, 0}, {10, 20, 0}, {20, 30, 0}, {30, 40, 0}});
    t.o.SetState(1, false);
    t.o.SetTime(15.0f);
    t.o.SetFreeze(2);
    t.o.SetState(3, false); // switches, keeps the time
    EXPECT_EQ(t.o.GetState(), 3);
    EXPECT_FLOAT_EQ(t.o.GetTime(), 15.0f);
    t.o.SetFreeze(1);
    t.o.SetState(2, false); // ignored
    EXPECT_EQ(t.o.GetState(), 3);
    t.o.Update(1.0f, true); // frozen time
    EXPECT_FLOAT_EQ(t.o.GetTime(), 15.0f);

    t.o.SetFreeze(0);
    // States run from 0 to 5, so 6 is the first index past the end. A refused index must leave the
    // current state alone.
    for (int bad : {-1, 6, 100}) {
        t.o.SetState(bad, false);
        EXPECT_EQ(t.o.GetState(), 3) << bad;
    }
}

int g_calls = 0;
int g_args[4];
void StateCb(int d, int a, int b, int c, void*)
{
    ++g_calls;
    g_args[0] = d;
    g_args[1] = a;
    g_args[2] = b;
    g_args[3] = c;
}

TEST(UIObjectState, StateCallbackCalledAtEndOrDiscardedInIdle)
{
    Obj t({{0, 10, 0}, {10, 20, 0}, {20, 30, 0}, {30, 33, 0}});
    // The counter is a global that outlives a test, so it has to be zeroed before anything is
    // counted.
    g_calls = 0;
    t.o.SetState(3, false);
    t.o.SetStateCallback(StateCb, 7, 1, 2, 3);
    for (int i = 0; i < 3; ++i)
        t.o.Update(1.0f, true);
    EXPECT_EQ(g_calls, 0); // time 33 == last: not past it yet
    t.o.Update(1.0f, true);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_args[0], 7);
    EXPECT_EQ(g_args[3], 3);
    EXPECT_TRUE(t.o.IsEnded());
    EXPECT_FLOAT_EQ(t.o.GetTime(), 33.0f); // holds the last frame

    t.o.SetState(1, false);
    t.o.SetStateCallback(StateCb, 0, 0, 0, 0);
    t.o.Update(1.0f, true);
    t.o.SetState(3, false);
    // Ten updates are far more than the four that state 3 needs to run past its end, so a callback
    // that was still stored would show up here.
    for (int i = 0; i < 10; ++i)
        t.o.Update(1.0f, true);
    EXPECT_EQ(g_calls, 1); // discarded by the idle update, never called
}

TEST(UIObjectTracks, InterpolateClampAndSingleKey)
{
    // Keys are {time, value} pairs. Between keys the value is linear: time 4 gives 100 * 4 / 10 =
    // 40. Past the last key it stays at 100.
    UIAnimTrack x{UI_CH_X, {{0, 0.0f}, {10, 100.0f}}};
    // A single key holds for the whole range, so alpha is 0.25 even at time 0, before the key's
    // own time of 5.
    UIAnimTrack a{UI_CH_ALPHA, {{5, 0.25f}}};
    UIAnimTrack ignored{3, {{0, 99.0f}}};
    Obj t({{0, 20, 0}}, {x, a, ignored});
    t.o.SetState(0, true);
    struct Case
    {
        float time;
        float x;
    };
    for (Case c : {Case{0, 0}, Case{4, 40}, Case{10, 100}, Case{15, 100}}) {
        t.o.SetTime(c.time);
        t.o.ApplyTracks();
        EXPECT_FLOAT_EQ(t.o.GetPos().x, c.x) << c.time;
        EXPECT_FLOAT_EQ(t.o.GetAlpha(), 0.25f);
        EXPECT_FLOAT_EQ(t.o.GetPos().y, 0.0f);
    }
}

TEST(UINodeTree, ChildrenInReverseOrderAndWorldTransform)
{
    UIBaseObject root, a, b;
    root.AddChild(&a);
    root.AddChild(&b);
    EXPECT_EQ(root.GetFirstChild(), &b);
    EXPECT_EQ(b.GetNextSibling(), &a);

    // Pivot (10, 5), scale 2: the pivot lands on pos.
    root.SetPos(100.0f, 50.0f, true);
    root.SetScale(2.0f, 2.0f, true);
    root.SetPivot(10.0f, 5.0f);
    root.SetAngle(0.0f, true);
    UIPoint p = root.GetWorldMatrix().Transform({10.0f, 5.0f});
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);

    // A child at (3, 0) in the parent's space, read once then the parent moves.
    a.SetPos(3.0f, 0.0f, true);
    // The parent's translation is 100 - 10 * 2 = 80, and the child's 3 is scaled to 6, which gives
    // 86.
    EXPECT_FLOAT_EQ(a.GetWorldMatrix().tx, 100.0f - 20.0f + 6.0f);
    root.SetX(200.0f, true);
    // The child was not touched, only its parent. A world matrix kept from the read above would
    // still say 86 instead of 186.
    EXPECT_FLOAT_EQ(a.GetWorldMatrix().tx, 200.0f - 20.0f + 6.0f);

    // Rotation by 90 degrees about the pivot.
    UIBaseObject r;
    r.SetPivot(1.0f, 0.0f);
    r.SetAngle(static_cast<float>(M_PI / 2), true);
    // The point is (1, 0) away from the pivot, turns into (0, 1) and is added to a position of (0,
    // 0). The cosine of a float near pi / 2 is not exactly 0, hence the tolerance.
    UIPoint q = r.GetWorldMatrix().Transform({2.0f, 0.0f});
    EXPECT_NEAR(q.x, 0.0f, 1e-5);
    EXPECT_NEAR(q.y, 1.0f, 1e-5);
}

TEST(UINodeTree, TreeVisibleWithAndWithoutSiblings)
{
    UIBaseObject root, o, oChild, next, nextChild;
    root.AddChild(&next); // o first, then next
    root.AddChild(&o);
    o.AddChild(&oChild);
    next.AddChild(&nextChild);
    // True confines the change to the node and its descendants. False also takes the siblings that
    // follow it, with their children, but never climbs to the parent.
    SetUITreeVisible(&o, false, true);
    EXPECT_FALSE(o.IsVisible());
    EXPECT_FALSE(oChild.IsVisible());
    EXPECT_TRUE(next.IsVisible());
    SetUITreeVisible(&o, false, false);
    EXPECT_FALSE(next.IsVisible());
    EXPECT_FALSE(nextChild.IsVisible());
    EXPECT_TRUE(root.IsVisible());
    SetUITreeVisible(nullptr, false, false); // harmless
}

TEST(UINullObject, OperationsAreHarmless)
{
    UIBaseObject* n = GetNullUIObject();
    n->SetVisible(false);
    n->SetState(3, true);
    n->Update(1.0f, true);
    EXPECT_TRUE(n->IsVisible());
    EXPECT_EQ(n->GetState(), 0);
    EXPECT_EQ(n->GetId(), 0u);
    // The null object has id 0 and finds itself, so a chained lookup on it still yields an object
    // that can be called.
    EXPECT_EQ(n->FindById(0, false), n);
}

} // namespace
