// A scripted map command window and the world around a GPlayer for the
// input tables: the window answers requests posted with an answer on its own
// thread, storing its scripted result first (as its result message does) and
// then calling the answer callback; the document, the piece and the windows
// are plain fields the tests set and read.
#pragma once

#include "tactics/screen/gplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ScriptedPort : ov::tactics::GPlayerPort
{
    ov::tactics::GPlayer* player = nullptr;
    // Map state.
    std::map<std::pair<int, int>, uint16_t> marks;
    std::map<std::pair<int, int>, int> units, bases;
    int phase = 5, letter = 100, actionList = 0;
    bool option1 = false, flag9 = false, canEnter = false, canOccupy = false;
    // The piece.
    bool piece = false, animating = false, acted = false, gone = false, restore = false;
    int col = 3, row = 4, layer = 1, stepBacks = 0, clears = 0;
    // What the input did.
    std::vector<std::string> log;
    std::vector<ov::tactics::GPlayerCommand> commands;
    int warning = 0, dialog = -1, menuShown = 0;
    bool endRequest = false;
    // The scripted results of the map command window by answer code.
    std::map<int, int> resultOf;

    bool IsInside(int c, int r) const override { return c >= 0 && r >= 0 && c < 20 && r < 20; }
    int CountVisibleAt(int, int c, int r) const override
    {
        auto it = units.find({c, r});
        return it == units.end() ? 0 : it->second;
    }
    int Phase() const override { return phase; }
    bool SideInPlay(int) const override { return true; }
    uint16_t HexMarks(int c, int r) const override
    {
        auto it = marks.find({c, r});
        return it == marks.end() ? 0 : it->second;
    }
    int CurrentLetter() const override { return letter; }
    int HexBase(int c, int r) const override
    {
        auto it = bases.find({c, r});
        return it == bases.end() ? 0 : it->second;
    }
    bool CanEnterBase(int, int, int, int) const override { return canEnter; }
    bool CanOccupy(int, int, int, int) const override { return canOccupy; }
    void ActingTroop(int* s, int* i) const override { *s = 0, *i = 7; }
    bool RuleOption1() const override { return option1; }
    int ActionListCount() const override { return actionList; }
    bool ActionFlag9() const override { return flag9; }
    int ValidTroops(int) const override { return 5; }
    void SetEndRequest(bool) override { endRequest = true; }
    bool SelectTroop(int, int) override { return piece = true; }
    void ForgetPiece() override { piece = false; }
    bool PieceExists() const override { return piece; }
    int PieceCol() const override { return col; }
    int PieceRow() const override { return row; }
    int PieceLayer() const override { return layer; }
    bool PieceAnimating() const override { return animating; }
    bool PieceActed() const override { return acted; }
    bool PieceGone() const override { return gone; }
    bool hexTop = true;
    bool PieceIsHexTop() const override { return hexTop; }
    void PieceClearMoveSteps() override { ++clears; }
    void PieceStepBack() override { ++stepBacks; }
    bool PieceRestoreSavedPos() override { return restore; }
    void ExecuteCommand(const ov::tactics::GPlayerCommand& c) override { commands.push_back(c); }
    void ShowCommandMenu(int, int) override { ++menuShown; }
    void OpenWarning(int m) override { warning = m; }
    void OpenUnitDialog(bool last) override { dialog = last; }
    // The log names each order by its message number and value.
    void SendMap(const ov::rules::MapOrder& o) override { log.push_back("send " + ov::rules::DescribeMapOrder(o)); }
    void PostMap(const ov::rules::MapOrder& o) override { log.push_back("post " + ov::rules::DescribeMapOrder(o)); }
    void PostMapWithAnswer(const ov::rules::MapOrder& o, int answer) override
    {
        log.push_back("ask " + ov::rules::DescribeMapOrder(o) + " " + std::to_string(answer));
        auto it = resultOf.find(answer);
        if (it == resultOf.end())
            return; // the window keeps the request
        // The map command thread: its result message, then the callback.
        std::thread thread([&, result = it->second, answer] {
            player->SetCommandResult(result);
            ov::tactics::GPlayer::OnMapCommandAnswer(answer);
        });
        thread.join();
    }
    void SendApp(uint32_t m, intptr_t) override { log.push_back("app " + std::to_string(m)); }
    void Notify(int id) override { log.push_back("note " + std::to_string(id)); }
    void PauseAfterPost() override {}

    // Windows, options and the weapon choice.
    std::set<int> options;
    int unitDetails = 0, weaponSlot = -1;
    void OpenUnitDetail(int, int) override { ++unitDetails; }
    void PieceSelectWeapon(int slot) override { weaponSlot = slot; }
    bool RuleOption(ov::model::RuleOptionId n) const override { return options.count(n) != 0; }
    // The battle forecast and the stack popup.
    bool forecastVisible = false, forecastHolds = false, forecastRequested = false, popupVisible = false;
    int forecastCol = -1, forecastRow = -1, forecastSide = -1, forecastIndex = -1, popupCloses = 0;
    std::vector<int> forecastResets;
    bool ForecastVisible() const override { return forecastVisible; }
    bool ForecastHolds() const override { return forecastHolds; }
    void ForecastTargetHex(int* c, int* r) const override { *c = forecastCol, *r = forecastRow; }
    void ForecastTargetTroop(int* s, int* i) const override { *s = forecastSide, *i = forecastIndex; }
    bool ForecastRequested() const override { return forecastRequested; }
    void SetForecastRequested(bool on) override { forecastRequested = on; }
    void ForecastReset(int result) override { forecastResets.push_back(result); }
    void ForecastHide() override { forecastVisible = false; }
    bool StackPopupVisible() const override { return popupVisible; }
    void CloseStackPopup() override { popupVisible = false, ++popupCloses; }
    // Placement: the next troop index the document makes (-1 none).
    int nextTroop = 12, formState = 0, endRunning = 0;
    bool usable = true, freePiece = true, hint = false, deployBase = false, deployPlaceable = false,
         deployProduction = false;
    std::vector<int> deleted, committed, started, dropped;
    std::vector<std::vector<int>> formOpens; // mode, result flag, state, col, row
    int CreatePlacedTroop(int, int, int, int) override { return nextTroop; }
    bool PlacedTroopUsable(int, int) const override { return usable; }
    void DeletePlacedTroop(int, int index) override { deleted.push_back(index); }
    void CommitPlacedTroop(int, int, int index) override { committed.push_back(index); }
    void StartDeployedTroop(int, int index, int, int) override { started.push_back(index); }
    void EndRunningCommand() override { ++endRunning; }
    bool PlacePiece(int, int) override { return freePiece; }
    void DropPiece(int, int index) override { dropped.push_back(index); }
    bool PlacementHint(int, int) const override { return hint; }
    int FormPanelState() const override { return formState; }
    void OpenFormPanel(int mode, bool flag, int state, int c, int r) override
    {
        formOpens.push_back({mode, flag, state, c, r});
    }
    bool DeploymentHex(int, int, bool* placeable, bool* production) const override
    {
        *placeable = deployPlaceable;
        *production = deployProduction;
        return deployBase;
    }
};

inline uint32_t Hex(int c, int r)
{
    return (uint32_t(r) << 16) | uint32_t(c);
}

class GPlayerInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port.player = &player;
        player.SetPort(&port);
        player.SetSide(0);
        player.MakeActive();
    }
    // Selects the troop at the piece's hex through the idle click.
    void Select()
    {
        port.units[{port.col, port.row}] = 1;
        port.resultOf[20] = 3;
        player.Input({ov::tactics::tacinput::HEX_CLICK, port.col, port.row, ov::tactics::tacinput::PLAIN});
        ASSERT_EQ(player.GetState(), ov::tactics::GPlayer::kCommand);
        port.log.clear();
    }
    // A fresh map and piece for the next case of a table, the input idle.
    void Restart(bool select)
    {
        ScriptedPort fresh;
        fresh.player = &player;
        port = fresh;
        player.ResetForTest();
        if (select)
            Select();
    }
    bool Click(int c, int r, int sub = 0) { return player.Input({ov::tactics::tacinput::HEX_CLICK, c, r, sub}); }
    ScriptedPort port;
    ov::tactics::GPlayer player{nullptr, nullptr};
};
