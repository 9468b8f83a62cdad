// Test-local children of the tactical screen (see the header).
#include "support/tac_fake_children.h"

#include "app/gdraw.h"
#include "model/game_messages.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/standin/tac_child_ids.h"

using namespace ov::app;
using namespace ov::tactics;


using ov::model::zqCEvent;

FakeTacMapWindow::FakeTacMapWindow() : TacStandinWindow(tacchild::MAP) {}

// Input reaches the controller only if it is a GPlayer; with no player, or one of another type,
// the record is dropped silently.
void FakeTacMapWindow::Input(int kind, int col, int row, int sub)
{
    if (auto* p = dynamic_cast<GPlayer*>(player_))
        p->Input({kind, col, row, sub});
}

// Without a scene, or while map updates are off, only the base class does its frame work: the busy
// flag keeps its old value and the pieces stand still.
void FakeTacMapWindow::FrameWork(uint32_t time)
{
    TacStandinWindow::FrameWork(time);
    if (!scene_ || !IsMapUpdateEnabled())
        return;
    // Taken before the input below, so IsPlayerIdle() reports how the player stood at the start of
    // this frame until the next frame or an UpdatePlayerBusy() call.
    if (player_)
        playerBusy_ = player_->IsBusy();
    // A player waiting for its piece to finish (state 6) is ended only by an
    // input record: the real window hands one every frame, this one an empty
    // one just then.
    if (player_ && player_->GetState() == 6)
        Input(0, col_, row_, 0);
    // The move range shows while the player has a unit in hand (its command
    // and target states, and while the unit moves).
    const int state = player_ ? player_->GetState() : 0;
    // `state` was read after the empty input, so a player which that input moved out of state 6 is
    // judged by its new state.
    scene_->map.SetSelectedPiecePresent(state == 3 || state == 4 || state == 6);
    scene_->Step();
    // Comes after the step, so pieces that finish in this frame are released in this frame.
    scene_->ReleaseFinishedPieces(player_);
}

void FakeTacMapWindow::DrawContents(uint32_t)
{
    if (GDraw* draw = GetGDraw(); draw && scene_ && IsVisible())
        scene_->DrawFrame(*draw, view_);
}

// Refreshes the flag between frames; with no player it becomes false.
void FakeTacMapWindow::UpdatePlayerBusy()
{
    playerBusy_ = player_ && player_->IsBusy();
}

void FakeTacMapWindow::GetCursorHex(int* col, int* row) const
{
    *col = col_;
    *row = row_;
}

// The flag is ignored and the hex is stored without a range check.
void FakeTacMapWindow::SetCursorHex(int col, int row, int)
{
    col_ = col;
    row_ = row;
}

// `mode` is only recorded for LastScrollMode(); the jump is the same for each value.
void FakeTacMapWindow::ScrollToHex(int col, int row, int mode)
{
    scrollMode_ = mode;
    SetCursorHex(col, row, 0);
    // A zoom of zero or less counts as 100, which also keeps the divisions below from dividing by
    // zero.
    const int zoom = view_.zoom > 0 ? view_.zoom : 100;
    // Half the view in map units is width * 50 / zoom. For column 10, row 5, width 640 and zoom
    // 100 this gives 320 + 16 + 16 - 320 = 32; at zoom 200 the half is 160 and the result 192.
    // Nothing is clamped, so hexes near the top left give negative scrolls.
    view_.scrollX = col * 32 + (row & 1) * 16 + 16 - view_.width * 50 / zoom;
    view_.scrollY = row * 18 - 48 + 12 - view_.height * 50 / zoom;
}

void FakeTacMapWindow::Click(int col, int row, int button)
{
    // The cursor moves first, so GetCursorHex() already gives the clicked hex while the controller
    // handles the event. Any button other than 0 is sent as INFO.
    SetCursorHex(col, row, 1);
    Input(tacinput::HEX_CLICK, col, row, button == 0 ? tacinput::PLAIN : tacinput::INFO);
}

void FakeTacMapWindow::Hover(int col, int row)
{
    SetCursorHex(col, row, 1);
    Input(tacinput::HEX_CURSOR, col, row, tacinput::PLAIN);
}

FakeTacForecast::FakeTacForecast() : TacStandinWindow(tacchild::FORECAST) {}

// Field `a` is read as a pointer only for a forecast request; other messages leave the held target
// as it was. The base class gets the request in both cases.
void FakeTacForecast::TakeRequest(const TacRequest& request, zqCEvent* ev)
{
    const auto* r = request.message == ov::REQ_FORECAST
                        ? reinterpret_cast<const TacForecastRequest*>(request.a)
                        : nullptr;
    // Copies the target's four values, so the forecast itself need not outlive this call.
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

int FakeTacForecast::TakeBattleRecord(const ov::rules::ZezoZovevRecord& record)
{
    records_.push_back(record);
    return 1;
}

// Clears the target to -1 but leaves the requested flag, the result mode and the battle records
// alone.
void FakeTacForecast::Reset(int result)
{
    lastReset_ = result;
    holds_ = false;
    col_ = row_ = side_ = index_ = -1;
}

FakeTacStackPopup::FakeTacStackPopup() : TacStandinWindow(tacchild::STACK_POPUP) {}

void FakeTacStackPopup::TakeChoice(const TacChoiceRequest&, const TacStackChoice& choice, GPlayerBase* player,
                                   zqCEvent* ev)
{
    // The choice and player are stored before the base class sees the request, so they are in
    // place if it calls back. The choice then travels on as a plain list request with its kind in
    // the last field.
    choice_ = choice;
    player_ = player;
    TakeRequest({ov::REQ_LIST, 0, 0, choice.kind}, ev);
}

// Each creator makes a new window per call, so two screens never share recorded values.
void RegisterFakeTacticsChildren()
{
    SetTacticsChildCreator(tacchild::MAP, [](int) -> GWindow* { return new FakeTacMapWindow; });
    SetTacticsChildCreator(tacchild::STACK_POPUP, [](int) -> GWindow* { return new FakeTacStackPopup; });
    SetTacticsChildCreator(tacchild::FORECAST, [](int) -> GWindow* { return new FakeTacForecast; });
}
