// The tactical screen's children whose real classes belong to the areas
// above the tactical map (heads-up windows, dialogs, results, the 3D view):
// until those land, stand-ins made from a creator table by child id. Each
// one answers a handed request at once with the event's start answer, so no
// sender waits on a window that cannot ask anything yet. The screen talks
// to every child through TacRequestTarget, which the real classes will take
// over.
#pragma once

#include "app/gwindow.h"
#include "rules/battle/battle_record.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/standin/tac_battle_view.h"
#include "tactics/screen/target_windows.h"
#include "tactics/tactical_map.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::model {
class zqCEvent;
}
class GPlayerBase;

// A request the screen hands to a child: the message that carried it, its
// two words, and the event the sender waits on (null when none).
struct TacRequest
{
    uint32_t message = 0;
    uintptr_t a = 0;
    intptr_t b = 0;
    int mode = 0; // what the screen asks of the window (a form, a message number)
};

class TacRequestTarget
{
public:
    virtual ~TacRequestTarget() = default;
    // The window owns the answer from now on: it signals ev exactly once.
    virtual void TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev) = 0;
    // Whether the window reports itself shown (the thinking window, the forecast).
    virtual bool IsShownState() const = 0;
};

// What the human side's input and the screen's command table ask of the
// battle forecast (child 15), whichever window stands there.
class TacForecastLink
{
public:
    virtual ~TacForecastLink() = default;
    // A forecast is held (its target the record's second half).
    virtual bool Holds() const = 0;
    virtual void TargetHex(int* col, int* row) const = 0;
    virtual void TargetTroop(int* sideCode, int* index) const = 0;
    // The byte by which the input notes that it asked for a target.
    virtual bool Requested() const = 0;
    virtual void SetRequested(bool on) = 0;
    // Ends the forecast held: -1 cancelled, 1 accepted.
    virtual void Reset(int result) = 0;
    // The weapon choice of a battle the rules run (mode 2): the command
    // menu's items select a slot directly, a leave restores it.
    virtual bool IsMode2() const { return false; }
    virtual void SelectSlot(int listIndex) { (void)listIndex; }
    virtual void RestoreSlot() {}
    // After a battle: the result shown again when a forecast preceded it;
    // false when nothing was shown.
    virtual bool ShowResult() { return false; }
};

// A stand-in child: records what it was asked, signals every handed event at once.
class TacStandinWindow : public GWindow, public TacRequestTarget
{
public:
    explicit TacStandinWindow(int childId);
    void TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev) override;
    bool IsShownState() const override { return shown_; }
    void Open(int mode) override;
    void Close(int mode) override;
    int ChildId() const { return childId_; }
    const std::vector<TacRequest>& Requests() const { return requests_; }
    int OpenCount() const { return opens_; }
    // A display that ends by itself: it closes on the frame after it opened.
    void SetClosesItself(bool on) { closesItself_ = on; }
    // Called when a display that ends by itself has ended.
    void SetOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }
    void FrameWork(uint32_t time) override;

protected:
    bool shown_ = false;

private:
    int childId_;
    int opens_ = 0;
    bool closesItself_ = false;
    std::function<void()> onEnded_;
    int shownFrames_ = 0;
    std::vector<TacRequest> requests_;
};

// Child 0, the map window: the cursor, scrolling, the side controller link,
// and the per-frame animation of the pieces (finished pieces are removed
// and go back to the pool). Clicks and the decide key become input events
// 4 and 5 for the controller.
class TacStandinMapWindow : public TacStandinWindow, public TacMapWindowPort
{
public:
    TacStandinMapWindow();
    void SetScene(TacticalMapScene* scene) { scene_ = scene; }
    void AttachScene(TacticalMapScene* scene) override { scene_ = scene; }
    // Where the map pass shows the map (scroll, zoom, place on the screen).
    void SetView(const MapPassView& view) { view_ = view; }
    const MapPassView& View() const { return view_; }
    // Draws the map with the tactical map pass.
    void DrawContents(uint32_t time) override;
    void SetPlayer(GPlayerBase* player) override { player_ = player; }
    GPlayerBase* GetPlayer() const override { return player_; }
    void FrameWork(uint32_t time) override;
    // The pointer hook: notes whether the controller is busy.
    void PointerHook();
    void UpdatePlayerBusy() override { PointerHook(); }
    bool IsIdle() const;
    bool IsPlayerIdle() const override { return IsIdle(); }
    void GetCursorHex(int* col, int* row) const override { GetCursor(col, row); }
    void SetCursorHex(int col, int row, int flag) override { MoveCursor(col, row, flag); }
    void ScrollToHex(int col, int row, int frames) override { ScrollTo(col, row, frames); }
    void SuppressMenuRequests() override {}
    void IgnorePointerFrames(int) override {}
    void OpenUnitList() override {}
    bool HexScreenPoint(int, int, int*, int*) const override { return false; }
    bool IsPlayerBusy() const { return playerBusy_; }
    void GetCursor(int* col, int* row) const;
    bool TakeCursorMoved();
    void MoveCursor(int col, int row, int flag);
    void ScrollTo(int col, int row, int mode);
    void RefreshWeather() override { ++weatherRefreshes_; }
    int WeatherRefreshes() const { return weatherRefreshes_; }
    int LastScrollMode() const { return scrollMode_; }
    // Input of the map: a click or the decide key at a hex (event 4), the
    // cursor onto a hex (event 5), through the controller's input hook.
    void Click(int col, int row, int button);
    void Hover(int col, int row);

private:
    TacticalMapScene* scene_ = nullptr;
    GPlayerBase* player_ = nullptr;
    MapPassView view_;
    int col_ = -1, row_ = -1, scrollMode_ = -1;
    bool moved_ = false, playerBusy_ = false;
    int weatherRefreshes_ = 0;
};

// Child 15, the battle forecast: keeps the forecast it was handed (its target
// is the record's second half), the byte by which the input notes that it
// asked for a target, and its last reset (-1 closed as cancelled, 1 as
// accepted). The sender keeps its start answer, given at once.
class TacStandinForecast : public TacStandinWindow, public TacForecastLink, public TacForecastResultTarget
{
public:
    TacStandinForecast();
    void TakeRequest(const TacRequest& request, ov::model::zqCEvent* ev) override;
    // The result display of a shown fight: the mode and the records taken.
    void SetResultMode(int mode) override { resultMode_ = mode; }
    int TakeBattleRecord(const ov::rules::ZezoZovevRecord& record) override;
    int ResultMode() const { return resultMode_; }
    const std::vector<ov::rules::ZezoZovevRecord>& BattleRecords() const { return records_; }
    bool Holds() const override { return holds_; }
    void TargetHex(int* col, int* row) const override { *col = col_, *row = row_; }
    void TargetTroop(int* side, int* index) const override { *side = side_, *index = index_; }
    bool Requested() const override { return requested_; }
    void SetRequested(bool on) override { requested_ = on; }
    void Reset(int result) override;
    int LastReset() const { return lastReset_; }

private:
    bool holds_ = false, requested_ = false;
    int col_ = -1, row_ = -1, side_ = -1, index_ = -1, lastReset_ = 0;
    int resultMode_ = 0;
    std::vector<ov::rules::ZezoZovevRecord> records_;
};

// Child 5, the stack popup: the choice it was handed, for the controller it
// answers to; the sender keeps its start answer, given at once.
class TacStandinStackPopup : public TacStandinWindow, public TacStackPopupPort
{
public:
    TacStandinStackPopup();
    void TakeChoice(const TacChoiceRequest& request, const TacStackChoice& choice, GPlayerBase* player,
                    ov::model::zqCEvent* ev) override;
    void SetCallerFlag(uint8_t) override {}
    const TacStackChoice& Choice() const { return choice_; }
    GPlayerBase* Player() const { return player_; }

private:
    TacStackChoice choice_;
    GPlayerBase* player_ = nullptr;
};

// Makes the child of an id; creators registered here win over the
// stand-ins. A null creator makes the id missing (tests of the mends).
using TacChildCreator = GWindow* (*)(int childId);
GWindow* MakeTacticsChild(int childId);
void SetTacticsChildCreator(int childId, TacChildCreator creator);
// Marks an id as never made (tests), or every id as made again.
void SetTacticsChildMissing(int childId, bool missing);
bool IsTacticsChildMissing(int childId);
void ResetTacticsChildCreators();
// The input event a map window hands to the side controller.
using TacInputHook = void (*)(GPlayerBase* player, int kind, int first, int second, int sub);
void SetTacInputHook(TacInputHook hook);
