// The loading screen (see loading_screen.h).
#include "app/loading_screen.h"

#include "app/layout_link.h"
#include "engine/core/name_hash.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::ui;
using namespace ov::core;

namespace ov::app {

namespace {

constexpr const char* LOADING_LAYOUT = "UI/600_LOADING.MNU";
constexpr int LOADING_CALLBACK_LAYER = 9;

void NoLayerWork(void*) {}

void ShowTree(UIPlayer* layout, const char* name, bool on)
{
    UIBaseObject* o = layout->FindObject(CalcNameHash(name));
    if (!o || o == GetNullUIObject())
        return;
    o->SetVisible(on);
    for (UIBaseObject* c = o->FirstChildObject(); c; c = c->NextSiblingObject())
        c->SetVisible(on);
}

} // namespace

void LoadingScreen::Begin(int)
{
    if (!layout_)
        layout_ = CreateLayoutOnLayer(LOADING_LAYOUT, LAYER); // paused and deaf
    if (layout_) {
        layout_->SetShown(true);
        layout_->SetAnimState(0);
        layout_->SetInputBlocked(false);
        layout_->Resume();
        ShowTree(layout_, "LOAD_CNT_NOW_LOADING", true);
        ShowTree(layout_, "LOAD_CNT_PUSH", false);
    }
    if (UIPlayerMgr* m = GetUIPlayerMgr())
        m->SetLayerCallback(LOADING_CALLBACK_LAYER, NoLayerWork, this);
    active_ = true;
    finished_ = false;
}

void LoadingScreen::End()
{
    active_ = false;
    if (layout_) {
        layout_->Pause();
        layout_->SetInputBlocked(true);
        // A paused layout would still be drawn: the loading text goes with it.
        layout_->SetShown(false);
    }
    // The voice status query answers -1 on this platform: no voice to stop.
    finished_ = true;
}

}  // namespace ov::app
