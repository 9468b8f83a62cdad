// The stand-in children of the tactical screen and their creator table.
#include "tactics/standin/tac_child_windows.h"
#include "tactics/standin/tac_child_ids.h"

#include "app/gdraw.h"
#include "model/document_event.h"
#include "model/game_messages.h"
#include "tactics/map_object.h"
#include "tactics/map_unit.h"
#include "tactics/player_base.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"

#include <array>

using namespace ov::app;


using ov::model::zqCEvent;

namespace ov::tactics {

namespace {

std::array<TacChildCreator, WINDOW_CHILD_ID_MAX + 1> g_creators{};
std::array<bool, WINDOW_CHILD_ID_MAX + 1> g_missing{};

bool ValidId(int id)
{
    return id >= 0 && id <= WINDOW_CHILD_ID_MAX;
}

} // namespace

TacStandinWindow::TacStandinWindow(int childId) : GWindow(0, 0, 0, 0), childId_(childId) {}

void TacStandinWindow::TakeRequest(const TacRequest& request, zqCEvent* ev)
{
    requests_.push_back(request);
    if (ev)
        ev->signal(); // nothing to ask yet: the sender keeps its start answer
}

void TacStandinWindow::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (!closesItself_ || !shown_)
        return;
    if (++shownFrames_ > 1) {
        if (onEnded_)
            onEnded_();
        Close(0);
    }
}

void TacStandinWindow::Open(int mode)
{
    ++opens_;
    shownFrames_ = 0;
    shown_ = true;
    GWindow::Open(mode);
    SetVisible(true);
}

void TacStandinWindow::Close(int mode)
{
    shown_ = false;
    GWindow::Close(mode);
    SetVisible(false);
}

GWindow* MakeTacticsChild(int id)
{
    if (!ValidId(id) || g_missing[size_t(id)])
        return nullptr;
    if (TacChildCreator c = g_creators[size_t(id)])
        return c(id);
    switch (id) {
    case tacchild::TURN_START: {
        // The turn-start display shows nothing yet: it ends at once.
        auto* w = new TacStandinWindow(id);
        w->SetClosesItself(true);
        return w;
    }
    default:
        return new TacStandinWindow(id);
    }
}

void SetTacticsChildCreator(int id, TacChildCreator creator)
{
    if (ValidId(id))
        g_creators[size_t(id)] = creator;
}

void SetTacticsChildMissing(int id, bool missing)
{
    if (ValidId(id))
        g_missing[size_t(id)] = missing;
}

bool IsTacticsChildMissing(int id)
{
    return ValidId(id) && g_missing[size_t(id)];
}

void ResetTacticsChildCreators()
{
    g_creators.fill(nullptr);
    g_missing.fill(false);
}

}  // namespace ov::tactics
