// The window tree, the window base and the window factory: moves, slides and
// fades frame by frame, focus, links and the node pool, and what each kind makes.
#include "app/awindow.h"
#include "app/gwindow.h"
#include "app/main_window_base.h"
#include "app/window_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ov::app;


namespace {

// The node pool is shared by the windows of the whole process. Clearing it before and after each
// test makes the counts from WindowNodesInUse start at zero.
struct Tree : ::testing::Test
{
    void SetUp() override { ClearWindowNodePool(); }
    void TearDown() override { ClearWindowNodePool(); }
};

// Records focus losses and creation.
class Probe : public GWindow
{
public:
    Probe(int w = 10, int h = 10, int x = 0, int y = 0) : GWindow(w, h, x, y) {}
    void OnFocusLost() override { ++focusLost; }
    void OnCreate() override { ++created; }
    int focusLost = 0, created = 0;
};

TEST_F(Tree, MoveToTakesEqualStepsAndLandsExactlyOnTheTarget)
{
    struct Case
    {
        int tx, ty, steps;
        std::vector<int> xs, ys;
    };
    // In the first case 10 / 4 = 2 and 5 / 4 = 1 per frame; the rest left by the division is made
    // up in the last frame, which goes from 6 to 10 and from 3 to 5.
    const Case cases[] = {
        {10, 5, 4, {2, 4, 6, 10}, {1, 2, 3, 5}},
        {3, 0, -1, {1, 2, 3}, {0, 0, 0}}, // one frame per pixel across
        {0, 9, -1, {0}, {0}},             // no horizontal distance: no move
        {7, 7, 1, {7}, {7}},              // at once
        {7, 7, 0, {0}, {0}},              // ignored
    };
    for (const Case& c : cases) {
        AWindow w(10, 10, 0, 0);
        w.SetVisible(true);
        w.MoveTo(c.tx, c.ty, c.steps);
        std::vector<int> xs, ys;
        // The number of expected positions also sets the number of frames run, so a case must list
        // one position per frame up to the end of its move.
        for (size_t i = 0; i < c.xs.size(); ++i) {
            w.Update(0);
            xs.push_back(w.x());
            ys.push_back(w.y());
        }
        EXPECT_EQ(xs, c.xs) << "steps " << c.steps;
        EXPECT_EQ(ys, c.ys) << "steps " << c.steps;
        EXPECT_FALSE(w.IsMoving());
    }
}

TEST_F(Tree, SlideCloseHidesTheChildOffTheLeftEdgeAndInactiveParentsFreezeChildren)
{
    AWindow root(480, 272, 0, 0);
    root.SetVisible(true);
    auto* child = new AWindow(100, 20, 50, 10);
    root.SetChild(child, 1);
    child->SetVisible(true);
    child->Close(1);
    // Freezing the parent right after Close holds the child at 50 with its slide pending. Once the
    // parent is active again, eight frames are enough to reach -100, the child's width to the left
    // of the edge, where it hides and deactivates itself.
    root.SetActive(false);
    root.Update(0);
    EXPECT_EQ(child->x(), 50) << "an inactive window's children do not advance";
    root.SetActive(true);
    for (int i = 0; i < 8; ++i)
        root.Update(0);
    EXPECT_EQ(child->x(), -100);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(child->IsActive());
}

TEST_F(Tree, ChildIdsFocusAndLinks)
{
    AWindow root(100, 100, 0, 0);
    auto* a = new Probe;
    auto* b = new Probe;
    auto* c = new Probe;
    auto* refused = new Probe;
    // 149 is the highest id taken. A refused child gets no parent and stays with the caller, which
    // is why the test deletes it itself.
    root.SetChild(a, 1);
    root.SetChild(b, 149);
    root.SetChild(refused, 150);
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(refused->GetParent(), nullptr);
    delete refused;
    EXPECT_EQ(a->focusLost, 1) << "adding a second child moves the focus";
    EXPECT_EQ(root.GetFocusChild(), b);
    // A child with id -1 is added, as the count of 2 after a is removed shows, but it cannot be
    // looked up by that id.
    root.SetChild(c, -1);
    EXPECT_EQ(root.FindChild(-1), nullptr);
    EXPECT_EQ(root.FindChild(149), b);

    // The front is the end of the list: a, b, c becomes b, c, a, and moving a to the back restores
    // a, b, c.
    root.MoveChildToFront(a); // first of several becomes last
    EXPECT_EQ(root.GetChildAt(0), b);
    EXPECT_EQ(root.GetChildAt(2), a);
    root.MoveChildToBack(a);
    EXPECT_EQ(root.GetChildAt(0), a);
    root.RemoveChild(a);
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChildAt(0), b);
    // A removed child belongs to the caller again. Its node has gone back to the pool, so the two
    // still in use are those of b and c.
    delete a;
    EXPECT_EQ(WindowNodesInUse(), 2);
}

TEST_F(Tree, AFullNodePoolRefusesTheChildAndItComesBackWithTheWindows)
{
    {
        // The inner block destroys the root before the pool is counted below.
        AWindow root(10, 10, 0, 0);
        // The remainder keeps the ids at 0-99, so an id is never the reason for a refusal here.
        for (int i = 0; i < WINDOW_NODE_POOL_SIZE; ++i)
            root.SetChild(new AWindow(1, 1, 0, 0), i % 100);
        // Held by a unique_ptr because the root refuses it and so will not delete it.
        auto extra = std::make_unique<AWindow>(1, 1, 0, 0);
        root.SetChild(extra.get(), 1);
        EXPECT_EQ(extra->GetParent(), nullptr);
        EXPECT_EQ(root.GetChildCount(), WINDOW_NODE_POOL_SIZE);
    }
    EXPECT_EQ(WindowNodesInUse(), 0) << "deleting a window returns its subtree's nodes";
}

TEST_F(Tree, SlideWithFadeOpensAndClosesOverEightFrames)
{
    AWindow root(480, 272, 0, 0);
    root.SetVisible(true);
    auto* w = new GWindow(200, 40, 100, 0);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->GetAlpha(), 255);
    EXPECT_EQ(w->GetStatus(), 0);
    root.SetChild(w, 1);
    // The window starts 200 to the right of its place at 100, fully transparent. Over eight frames
    // it moves 200 / 8 = 25 to the left and gains 255 / 8 = 31 of alpha; seven frames make 217,
    // and the last sets 255 exactly.
    w->Open(2);
    EXPECT_EQ(w->x(), 300);
    EXPECT_EQ(w->GetAlpha(), 0);
    std::vector<int> xs, alphas;
    for (int i = 0; i < 8; ++i) {
        root.Update(0);
        xs.push_back(w->x());
        alphas.push_back(w->GetAlpha());
    }
    EXPECT_EQ(xs, (std::vector<int>{275, 250, 225, 200, 175, 150, 125, 100}));
    EXPECT_EQ(alphas, (std::vector<int>{31, 62, 93, 124, 155, 186, 217, 255}));

    // Closing goes on to the left, from 100 to -100, and takes 31 of alpha per frame: 255 - 7 * 31
    // = 38, then the last frame sets 0 and the window hides.
    w->Close(2);
    alphas.clear();
    for (int i = 0; i < 8; ++i) {
        root.Update(0);
        alphas.push_back(w->GetAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{224, 193, 162, 131, 100, 69, 38, 0}));
    EXPECT_EQ(w->x(), -100);
    EXPECT_FALSE(w->IsVisible());

    GWindow lone(50, 50, 10, 10); // a root only shows itself
    lone.Open(2);
    EXPECT_TRUE(lone.IsVisible());
    EXPECT_EQ(lone.x(), 10);
    // With a step count of 1 the target alpha applies at once, without an Update.
    lone.MoveToAlpha(3, 4, 0, 77, 1);
    EXPECT_EQ(lone.GetAlpha(), 77);
    EXPECT_FALSE(lone.IsMoving());
}

TEST_F(Tree, FactoryMakesEachKindAsItsTableSays)
{
    // Registered creators outlive a test, so the table is reset here and again at the end;
    // otherwise kind 45 would still make a Probe in later tests.
    GWindowMaker::ResetRegistrations();
    struct Case
    {
        int kind;
        bool window, screen;
    };
    // Numbers out of the ordinary, such as -3 and 200, still give a window, while 5 and 20 give
    // null. Each window made carries the requested kind as its user value.
    const Case cases[] = {{0, true, false},   {200, true, false}, {-3, true, false}, {15, true, false},
                          {20, false, false}, {5, false, false},  {1, true, true},   {12, true, true},
                          {25, true, false},  {147, true, false}};
    for (const Case& c : cases) {
        std::unique_ptr<GWindow> w(GWindowMaker::Create(c.kind, 5, 7, 30, 20, nullptr, 3));
        ASSERT_EQ(w != nullptr, c.window) << "kind " << c.kind;
        if (!w)
            continue;
        EXPECT_EQ(w->GetUserValue(), c.kind);
        EXPECT_EQ(w->GetId(), 3);
        EXPECT_EQ(dynamic_cast<GMainWindowBase*>(w.get()) != nullptr, c.screen) << "kind " << c.kind;
    }
    // Kind 140 ignores the requested position and sits at the origin.
    std::unique_ptr<GWindow> inter(GWindowMaker::Create(140, 5, 7, 30, 20, nullptr, 0));
    EXPECT_EQ(inter->x(), 0);
    EXPECT_EQ(inter->y(), 0);

    // A registered creator is used, its OnCreate runs once, and a window made
    // with a parent is not the parent's child until the caller adds it.
    ASSERT_TRUE(GWindowMaker::Register(
        45, [](int, int w, int h, int x, int y) -> GWindow* { return new Probe(w, h, x, y); }));
    EXPECT_FALSE(GWindowMaker::Register(20, nullptr));
    AWindow parent(100, 100, 0, 0);
    // Declared after the parent and so destroyed before it, while the parent it points to still
    // exists.
    std::unique_ptr<GWindow> made(GWindowMaker::Create(45, 1, 2, 3, 4, &parent, 9));
    auto* probe = dynamic_cast<Probe*>(made.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->created, 1);
    EXPECT_EQ(probe->GetParent(), &parent);
    EXPECT_EQ(parent.FindChild(9), nullptr);
    GWindowMaker::ResetRegistrations();
}

} // namespace
