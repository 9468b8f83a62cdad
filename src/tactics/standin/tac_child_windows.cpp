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

using ov::model::zqCEvent;

namespace {

std::array<TacChildCreator, WINDOW_CHILD_ID_MAX + 1> g_creators{};
std::array<bool, WINDOW_CHILD_ID_MAX + 1> g_missing{};
TacInputHook g_inputHook = nullptr;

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

TacStandinMapWindow::TacStandinMapWindow() : TacStandinWindow(tacchild::MAP) {}

void TacStandinMapWindow::FrameWork(uint32_t time)
{
    TacStandinWindow::FrameWork(time);
    if (!scene_ || !IsMapUpdateEnabled())
        return;
    // The controller plays the queued presentation commands, one a frame.
    if (player_)
        playerBusy_ = player_->IsBusy();
    // The map window hands the player a frame's input record every frame; the
    // stand-in hands an empty one only while the player waits for its piece
    // to finish (state 6), which nothing but a record ends.
    if (g_inputHook && player_ && player_->GetState() == 6)
        g_inputHook(player_, 0, col_, row_, 0);
    // The move range shows while the player has a unit in hand (its command
    // and target states, and while the unit moves).
    const int state = player_ ? player_->GetState() : 0;
    scene_->map.SetSelectedPiecePresent(state == 3 || state == 4 || state == 6);
    scene_->Step();
    GUnitGroup& group = scene_->group;
    for (int i = group.GetCount() - 1; i >= 0; --i) {
        auto* piece = static_cast<GOActionUnit*>(group.At(i));
        if (!piece || !piece->IsRemoved())
            continue;
        // A finished piece leaves the controller, both queues and the group,
        // and goes back to the pool.
        if (player_)
            player_->OnUnitRemoved(piece);
        if (GTComManager* m = GTComManager::Instance())
            m->CancelUnit(piece);
        group.RemoveAt(i, false);
        piece->ReleaseFromPool();
    }
}

void TacStandinMapWindow::DrawContents(uint32_t)
{
    if (GDraw* draw = GetGDraw(); draw && scene_ && IsVisible())
        scene_->DrawFrame(*draw, view_);
}

void TacStandinMapWindow::PointerHook()
{
    playerBusy_ = player_ && player_->IsBusy();
}

bool TacStandinMapWindow::IsIdle() const
{
    return !player_ || !playerBusy_;
}

void TacStandinMapWindow::GetCursor(int* col, int* row) const
{
    *col = col_;
    *row = row_;
}

bool TacStandinMapWindow::TakeCursorMoved()
{
    bool m = moved_;
    moved_ = false;
    return m;
}

void TacStandinMapWindow::MoveCursor(int col, int row, int)
{
    if (col != col_ || row != row_)
        moved_ = true;
    col_ = col;
    row_ = row;
}

void TacStandinMapWindow::ScrollTo(int col, int row, int mode)
{
    // The stand-in jumps: the hex comes to the middle of the view at once
    // and the cursor goes there; the mode is kept for tests.
    scrollMode_ = mode;
    MoveCursor(col, row, 0);
    const int zoom = view_.zoom > 0 ? view_.zoom : 100;
    view_.scrollX = col * 32 + (row & 1) * 16 + 16 - view_.width * 50 / zoom;
    view_.scrollY = row * 18 - 48 + 12 - view_.height * 50 / zoom;
}

void TacStandinMapWindow::Click(int col, int row, int button)
{
    MoveCursor(col, row, 1);
    if (g_inputHook && player_)
        g_inputHook(player_, 4, col, row, button == 0 ? 0 : 1);
}

void TacStandinMapWindow::Hover(int col, int row)
{
    MoveCursor(col, row, 1);
    if (g_inputHook && player_)
        g_inputHook(player_, 5, col, row, 0);
}

TacStandinForecast::TacStandinForecast() : TacStandinWindow(tacchild::FORECAST) {}

void TacStandinForecast::TakeRequest(const TacRequest& request, zqCEvent* ev)
{
    const auto* r = request.message == ov::REQ_FORECAST
                        ? reinterpret_cast<const TacForecastRequest*>(request.a)
                        : nullptr;
    if (r && r->forecast) {
        const ov::rules::ForecastHalf& target = r->forecast->half[1];
        holds_ = true;
        col_ = target.column;
        row_ = target.row;
        side_ = target.sideCode;
        index_ = target.troop;
    }
    TacStandinWindow::TakeRequest(request, ev);
}

int TacStandinForecast::TakeBattleRecord(const ov::rules::ZezoZovevRecord& record)
{
    records_.push_back(record);
    return 1;
}

void TacStandinForecast::Reset(int result)
{
    lastReset_ = result;
    holds_ = false;
    col_ = row_ = side_ = index_ = -1;
}

TacStandinStackPopup::TacStandinStackPopup() : TacStandinWindow(tacchild::STACK_POPUP) {}

void TacStandinStackPopup::TakeChoice(const TacChoiceRequest&, const TacStackChoice& choice,
                                      GPlayerBase* player, zqCEvent* ev)
{
    choice_ = choice;
    player_ = player;
    TakeRequest({ov::REQ_LIST, 0, 0, choice.kind}, ev);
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
    case tacchild::MAP:
        return new TacStandinMapWindow;
    case tacchild::FORECAST:
        return new TacStandinForecast;
    case tacchild::STACK_POPUP:
        return new TacStandinStackPopup;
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

void SetTacInputHook(TacInputHook hook)
{
    g_inputHook = hook;
}
