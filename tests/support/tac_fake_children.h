// Test-local children of the tactical screen for the tactics tests, which
// run the screen without the window areas above it: a map window, a stack
// popup and a battle forecast that do the least the screen and the side
// controller ask of them and record what they were handed. Tests register
// them with RegisterFakeTacticsChildren(); real windows registered later win.
#pragma once

#include "rules/battle/battle_record.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tactical_map.h"

#include <vector>

namespace ov::tactics { class GPlayerBase; }

// Child 0: draws the scene with the map pass, steps the pieces each frame
// (finished pieces go back to the pool) and hands clicks and cursor moves
// to the side controller as input events 4 and 5.
class FakeTacMapWindow : public ov::tactics::TacStandinWindow, public ov::tactics::TacMapWindowPort
{
public:
    FakeTacMapWindow();
    void AttachScene(ov::tactics::TacticalMapScene* scene) override { scene_ = scene; }
    // Where the map pass shows the map (scroll, zoom, place on the screen).
    void SetView(const ov::tactics::MapPassView& view) { view_ = view; }
    const ov::tactics::MapPassView& View() const { return view_; }
    void DrawContents(uint32_t time) override;
    void SetPlayer(ov::tactics::GPlayerBase* player) override { player_ = player; }
    ov::tactics::GPlayerBase* GetPlayer() const override { return player_; }
    void FrameWork(uint32_t time) override;
    void UpdatePlayerBusy() override;
    bool IsPlayerIdle() const override { return !player_ || !playerBusy_; }
    void GetCursorHex(int* col, int* row) const override;
    void SetCursorHex(int col, int row, int flag) override;
    // Jumps: the hex comes to the middle of the view at once.
    void ScrollToHex(int col, int row, int frames) override;
    void SuppressMenuRequests() override {}
    void IgnorePointerFrames(int) override {}
    void OpenUnitList() override {}
    bool HexScreenPoint(int, int, int*, int*) const override { return false; }
    void RefreshWeather() override { ++weatherRefreshes_; }
    int WeatherRefreshes() const { return weatherRefreshes_; }
    int LastScrollMode() const { return scrollMode_; }
    // A click (button 0 left) or a hover at a hex, through the controller's input.
    void Click(int col, int row, int button);
    void Hover(int col, int row);

private:
    void Input(int kind, int col, int row, int sub);
    ov::tactics::TacticalMapScene* scene_ = nullptr;
    ov::tactics::GPlayerBase* player_ = nullptr;
    ov::tactics::MapPassView view_;
    int col_ = -1, row_ = -1, scrollMode_ = -1;
    bool playerBusy_ = false;
    int weatherRefreshes_ = 0;
};

// Child 15: keeps the forecast it was handed (its target the record's second
// half), the input's target-request byte, its last reset (-1 cancelled, 1
// accepted) and the fight records of a shown battle; the sender keeps its
// start answer, given at once.
class FakeTacForecast : public ov::tactics::TacStandinWindow, public ov::tactics::TacForecastLink, public ov::tactics::TacForecastResultTarget
{
public:
    FakeTacForecast();
    void TakeRequest(const ov::tactics::TacRequest& request, ov::model::zqCEvent* ev) override;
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

// Child 5: keeps the choice it was handed and its receiver; the sender keeps
// its start answer, given at once.
class FakeTacStackPopup : public ov::tactics::TacStandinWindow, public ov::tactics::TacStackPopupPort
{
public:
    FakeTacStackPopup();
    void TakeChoice(const ov::tactics::TacChoiceRequest& request, const ov::tactics::TacStackChoice& choice, ov::tactics::GPlayerBase* player,
                    ov::model::zqCEvent* ev) override;
    void SetCallerFlag(uint8_t) override {}
    const ov::tactics::TacStackChoice& Choice() const { return choice_; }
    ov::tactics::GPlayerBase* Player() const { return player_; }

private:
    ov::tactics::TacStackChoice choice_;
    ov::tactics::GPlayerBase* player_ = nullptr;
};

// Makes children 0, 5 and 15 of the screens built from now on these fakes.
void RegisterFakeTacticsChildren();
