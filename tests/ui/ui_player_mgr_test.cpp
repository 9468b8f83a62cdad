// Draw layers: order, refused layers, the modal top layer, layer callbacks
// and the draw pass, deletion from callbacks and from a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player_mgr.h"
#include "layout_builder.h"
#include "recording_device.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

// The record is always called P, which is the name the tests look up. The image name doubles as
// the label that shows up in the list of drawn textures.
std::vector<uint8_t> OnePicture(const std::string& image)
{
    LayoutBuilder b;
    b.Add(UI_LAYOUT_PICT, "P").path = image;
    return b.Bytes();
}

// The device is a member, so it is built before SetUp creates the manager and destroyed after
// TearDown has removed it.
struct MgrTest : ::testing::Test
{
    void SetUp() override { CreateUIPlayerMgr(); }
    void TearDown() override
    {
        DestroyUIPlayerMgr();
        UIClearMouseMessages();
        // The input state is global and would otherwise carry over into the next test.
        SetUIInputState(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    UIPlayer* Make(const std::string& image, int layer)
    {
        std::vector<uint8_t> data = OnePicture(image);
        UIPlayer* p = mgr()->CreatePlayer(data.data(), data.size(), layer);
        // A refused layer gives a null pointer. An accepted instance starts paused and hidden, so
        // it would neither update nor draw without these two calls.
        if (p) {
            p->Resume();
            p->SetShown(true);
        }
        return p;
    }
    UIPlayerMgr* mgr() { return GetUIPlayerMgr(); }
    RecordingDevice dev;
};

TEST_F(MgrTest, NewestOnALayerIsDrawnFirstAndLayersInOrder)
{
    UIPlayer* a = Make("A", 5);
    Make("B", 5);
    Make("LOW", 2);
    Make("TOP", 19);
    mgr()->Update(1.0f);
    mgr()->Draw();
    // B was created after A and is drawn before it, so A ends up on top within layer 5. The layers
    // themselves go from low to high.
    EXPECT_EQ(dev.DrawnTextures(), (std::vector<std::string>{"LOW", "B", "A", "TOP"}));
    EXPECT_EQ(mgr()->LayerOf(a), 5);
    mgr()->MoveToLayer(a, 1);
    mgr()->MoveToLayer(a, 20); // refused
    EXPECT_EQ(mgr()->LayerOf(a), 1);
}

TEST_F(MgrTest, LayerOutsideRangeRefused)
{
    std::vector<uint8_t> data = OnePicture("A");
    // Layers run from 0 to 19, and these two calls probe the first number beyond either end.
    EXPECT_EQ(mgr()->CreatePlayer(data.data(), data.size(), 20), nullptr);
    EXPECT_EQ(mgr()->CreatePlayer(data.data(), data.size(), -1), nullptr);
    mgr()->SetLayerCallback(
        20, [](void*) { FAIL(); }, nullptr);
    mgr()->Update(1.0f);
    mgr()->Draw();
    EXPECT_TRUE(dev.draws.empty());
    EXPECT_TRUE(dev.loads.empty()); // refused before anything is loaded
}

TEST_F(MgrTest, NewInstancesAreHiddenPausedAndBadDataIsNeverDrawn)
{
    std::vector<uint8_t> data = OnePicture("A");
    UIPlayer* p = mgr()->CreatePlayer(data.data(), data.size(), 3);
    EXPECT_FALSE(p->IsShown());
    EXPECT_TRUE(p->IsPaused());
    const uint8_t junk[] = {'N', 'O', 'P', 'E', 0, 0, 0, 0};
    UIPlayer* bad = mgr()->CreatePlayer(junk, sizeof junk, 3);
    // Unreadable data still yields an instance that sits on its layer and has to be deleted. A
    // caller must ask IsLoaded, as a null check does not reveal the failure.
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->IsLoaded());
    EXPECT_EQ(mgr()->LayerOf(bad), 3);
    mgr()->DeletePlayer(bad);
    // The pointer is already deleted here, so LayerOf may compare it with the listed instances but
    // must not read through it.
    EXPECT_EQ(mgr()->LayerOf(bad), -1);
}

struct CallbackCtx
{
    UIPlayerMgr* mgr;
    UIBaseObject* picture;
    int calls = 0;
};

TEST_F(MgrTest, DrawPassOneOnlyFromLayerCallback)
{
    UIPlayer* p = Make("PASS1", 4);
    UIBaseObject* pic = p->FindObject(CalcNameHash("P"));
    // Draw pass 1 takes the picture out of the player's own drawing, so it appears only when the
    // layer callback draws it.
    pic->SetDrawPass(1);
    CallbackCtx ctx{mgr(), pic};
    mgr()->SetLayerCallback(
        4,
        [](void* d) {
            auto* c = static_cast<CallbackCtx*>(d);
            ++c->calls;
            EXPECT_TRUE(c->mgr->IsInLayerCallback());
            c->picture->Draw();
        },
        &ctx);
    mgr()->Update(1.0f);
    mgr()->Draw();
    // An update and a draw together make a single call.
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(dev.DrawnTextures(), (std::vector<std::string>{"PASS1"})); // once: from the callback
    EXPECT_FALSE(mgr()->IsInLayerCallback());
}

struct DeleteCtx
{
    UIPlayer* self;
    UIPlayer* other;
    bool done = false;
};

TEST_F(MgrTest, CallbacksDeletingTheWalkedInstanceAreDeferred)
{
    // OTHER is the next instance the walk would reach after SELF. A walk that fetched its next
    // pointer before running the callback would step into a deleted player.
    UIPlayer* other = Make("OTHER", 6);
    UIPlayer* self = Make("SELF", 6); // head of layer 6, updated first
    // This starts the opening, whose end sends the event that the callback waits for during the
    // manager's update.
    self->SetAnimState(0);
    DeleteCtx ctx{self, other};
    self->SetCallback(
        [](int ev, UIPlayer*, uint32_t, void* d) {
            auto* c = static_cast<DeleteCtx*>(d);
            if (ev != UI_EVENT_OPENED || c->done)
                return;
            c->done = true;
            GetUIPlayerMgr()->DeletePlayer(c->other); // another instance: at once
            EXPECT_EQ(GetUIPlayerMgr()->LayerOf(c->other), -1);
            GetUIPlayerMgr()->DeletePlayer(c->self); // itself: after the walk
            EXPECT_EQ(GetUIPlayerMgr()->LayerOf(c->self), 6);
        },
        &ctx);
    mgr()->Update(1.0f);
    ASSERT_TRUE(ctx.done);
    // The deferred deletion is carried out before Update returns, not on the next frame.
    EXPECT_EQ(mgr()->LayerOf(self), -1);

    // A layer callback deleting its layer's head is deferred too.
    UIPlayer* head = Make("HEAD", 7);
    // The lambda captures nothing so that it converts to a plain function pointer, and a static
    // variable brings it the instance.
    static UIPlayer* s_head;
    s_head = head;
    mgr()->SetLayerCallback(
        7, [](void*) { GetUIPlayerMgr()->DeletePlayer(s_head); }, nullptr);
    // A player draws nothing before its first update. Without this line the empty list below would
    // prove nothing about the deletion.
    mgr()->Update(1.0f);
    dev.draws.clear();
    mgr()->Draw();
    // The instance is still listed while the callback runs, but the same draw pass already skips
    // it.
    EXPECT_TRUE(dev.DrawnTextures().empty());
    EXPECT_EQ(mgr()->LayerOf(head), -1);
}

TEST_F(MgrTest, ModalTopLayerTakesInput)
{
    std::vector<uint32_t> low, top;
    UIPlayer* lower = Make("LOW", 3);
    UIPlayer* modal = Make("MODAL", 19);
    // Input is blocked while a player opens, so both are updated past their opening first. The
    // callbacks are set only afterwards and hear nothing of it.
    for (UIPlayer* p : {lower, modal}) {
        p->SetAnimState(0);
        for (int i = 0; i < 3; ++i)
            p->Update(1.0f, true);
    }
    lower->SetCallback(
        [](int ev, UIPlayer*, uint32_t b, void* d) {
            if (ev == UI_EVENT_INPUT)
                static_cast<std::vector<uint32_t>*>(d)->push_back(b);
        },
        &low);
    modal->SetCallback(
        [](int ev, UIPlayer*, uint32_t b, void* d) {
            if (ev == UI_EVENT_INPUT)
                static_cast<std::vector<uint32_t>*>(d)->push_back(b);
        },
        &top);
    // The bit is set as pressed and as held and is not cleared, so each of the two manager updates
    // can report it. The second report reaches only the modal player: top grows to 2 while low
    // stays at 1.
    SetUIInputState(0x40, 0x40, 0, 0, 0, 0, 0, 0, 0, 0);
    mgr()->Update(1.0f);
    EXPECT_EQ(low.size(), 1u);
    EXPECT_EQ(top.size(), 1u);
    modal->SetModal(true);
    EXPECT_TRUE(mgr()->HasActiveModal());
    EXPECT_TRUE(mgr()->IsModalOnTop(modal));
    mgr()->Update(1.0f);
    EXPECT_EQ(low.size(), 1u);
    EXPECT_EQ(top.size(), 2u);
    // The modal flag is still set. Once paused and hidden, the player no longer counts as an
    // active modal.
    modal->Pause();
    modal->SetShown(false);
    EXPECT_FALSE(mgr()->HasActiveModal());
}

struct ThreadCtx
{
    UIPlayer* victim;
    // The thread is kept here so that the test can join it after the update. Joining inside the
    // callback would deadlock, since the worker waits for that same update to finish.
    std::thread worker;
    // Written by the worker and read by the updating thread, hence atomic.
    std::atomic<bool> deleted{false};
    // Starts as true so that the test fails if the callback never stores a result.
    bool deletedDuringUpdate = true;
};

TEST_F(MgrTest, SecondThreadWaitsForTheRunningUpdate)
{
    UIPlayer* victim = Make("VICTIM", 2);
    UIPlayer* driver = Make("DRIVER", 1);
    driver->SetAnimState(0);
    ThreadCtx ctx;
    ctx.victim = victim;
    driver->SetCallback(
        [](int ev, UIPlayer*, uint32_t, void* d) {
            auto* c = static_cast<ThreadCtx*>(d);
            if (ev != UI_EVENT_OPENED)
                return;
            c->worker = std::thread([c] {
                GetUIPlayerMgr()->DeletePlayer(c->victim);
                c->deleted = true;
            });
            // Give the worker a moment: it must be waiting on the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            c->deletedDuringUpdate = c->deleted.load();
        },
        &ctx);
    mgr()->Update(1.0f);
    // If the opening event never came, no thread was started and calling join would throw.
    ASSERT_TRUE(ctx.worker.joinable());
    ctx.worker.join();
    EXPECT_FALSE(ctx.deletedDuringUpdate);
    EXPECT_TRUE(ctx.deleted);
    EXPECT_EQ(mgr()->LayerOf(victim), -1);
}

int g_soundEvent = 0, g_soundValue = 0;

TEST_F(MgrTest, FocusSoundsGoToTheGlobalCallback)
{
    UIPlayer* p = Make("S", 0);
    UIBaseObject* o = p->FindObject(CalcNameHash("P"));
    // The value 42 is passed through to the global callback, which receives it as its second
    // argument.
    o->SetFocusSound(true, 42);
    mgr()->SetGlobalCallback(
        [](int ev, int v, int, void*) {
            g_soundEvent = ev;
            g_soundValue = v;
        },
        nullptr);
    o->SetState(4, false);
    EXPECT_EQ(g_soundEvent, UI_NOTIFY_FOCUS_SOUND);
    EXPECT_EQ(g_soundValue, 42);
    // Cleared so that a repeated notification would be noticed.
    g_soundEvent = 0;
    o->SetState(4, false); // same state again: no second sound
    EXPECT_EQ(g_soundEvent, 0);
}

} // namespace

namespace {

int g_cueEvent = 0, g_cueValue = 0;

TEST(UIFrame, EntryPointsDriveTheManagerAndForwardSoundCues)
{
    RecordingDevice dev;
    // The cue function takes only the event and the value, fewer arguments than the manager's
    // global callback.
    UIFrameCreateManager([](int ev, int v) {
        g_cueEvent = ev;
        g_cueValue = v;
    });
    ASSERT_NE(GetUIPlayerMgr(), nullptr);
    LayoutBuilder b;
    b.Add(UI_LAYOUT_PICT, "P").path = "IMG";
    std::vector<uint8_t> data = b.Bytes();
    UIPlayer* p = GetUIPlayerMgr()->CreatePlayer(data.data(), data.size(), 0);
    p->Resume();
    p->SetShown(true);
    p->FindObject(CalcNameHash("P"))->SetUnfocusSound(true, 9);
    p->SetAnimState(0);
    // Checked before the first UIFrameUpdate, so SetAnimState must raise the cue itself and not
    // leave it for the next frame.
    EXPECT_EQ(g_cueEvent, UI_NOTIFY_UNFOCUS_SOUND);
    EXPECT_EQ(g_cueValue, 9);
    UIFrameUpdate(1.0f);
    UIFrameDraw();
    EXPECT_EQ(dev.DrawnTextures(), (std::vector<std::string>{"IMG"}));
    // Releasing also resets the global pointer, which is what lets the entry points below detect
    // that there is no manager.
    UIFrameReleaseManager();
    EXPECT_EQ(GetUIPlayerMgr(), nullptr);
    UIFrameUpdate(1.0f); // harmless without a manager
    UIFrameDraw();
}

} // namespace
