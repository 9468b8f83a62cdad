// Frame-loop entry points of the draw layers.
#include "engine/ui/ui_frame.h"

#include <atomic>

#include "engine/ui/ui_player_mgr.h"

namespace ov::ui {

namespace {

// Passes the frame loop's plain calls on to the UI player manager, doing nothing on update or draw
// while no manager exists. The manager's events come back through Forward, which hands the stored
// callback just the event and its value.
std::atomic<UIFrameEventCallback> g_callback{nullptr};

void Forward(int event, int value, int, void*)
{
    if (UIFrameEventCallback cb = g_callback.load())
        cb(event, value);
}

} // namespace

void UIFrameCreateManager(UIFrameEventCallback callback)
{
    CreateUIPlayerMgr();
    g_callback.store(callback);
    GetUIPlayerMgr()->SetGlobalCallback(callback ? Forward : nullptr, nullptr);
}

void UIFrameUpdate(float step)
{
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->Update(step);
}

void UIFrameDraw()
{
    if (UIPlayerMgr* mgr = GetUIPlayerMgr())
        mgr->Draw();
}

void UIFrameReleaseManager()
{
    DestroyUIPlayerMgr();
    // Cleared after the manager is gone, so an event raised during its destruction would still
    // find the callback.
    g_callback.store(nullptr);
}

}  // namespace ov::ui
