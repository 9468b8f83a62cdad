// The port through which a human side's GPlayer reaches the document, its
// pieces, the tactical windows and the map command window.
#pragma once

#include "tactics/screen/gplayer.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ov::model {
class KVORDocument;
}

namespace ov::tactics {

class GMainWinTactics;

// Sends to the map command window run its handler on the calling thread; the
// main thread's sends go one at a time under this lock. A map command thread
// that runs its own handlers under the same lock is serialised with them.
std::recursive_mutex& MapCommandHandlerLock();

class TacHumanPort : public GPlayerPort
{
public:
    TacHumanPort(GMainWinTactics& screen, ov::model::KVORDocument& doc, GPlayer& player);
    bool IsInside(int col, int row) const override;
    int CountVisibleAt(int side, int col, int row) const override;
    int Phase() const override;
    bool SideInPlay(int side) const override;
    uint16_t HexMarks(int col, int row) const override;
    // The screen's current command letter, which the map command thread reads too.
    int CurrentLetter() const override;
    int HexBase(int col, int row) const override;
    bool CanEnterBase(int side, int index, int col, int row) const override;
    bool CanOccupy(int side, int index, int col, int row) const override;
    void ActingTroop(int* side, int* index) const override;
    bool RuleOption1() const override;
    // The map command thread keeps its action list and flags to itself.
    int ActionListCount() const override { return 0; }
    bool ActionFlag9() const override { return false; }
    int ValidTroops(int side) const override;
    void SetEndRequest(bool secondFlag) override;
    bool SelectTroop(int side, int index) override;
    void ForgetPiece() override;
    bool PieceExists() const override { return Piece() != nullptr; }
    int PieceCol() const override;
    int PieceRow() const override;
    int PieceLayer() const override;
    bool PieceAnimating() const override;
    bool PieceActed() const override;
    bool PieceGone() const override;
    bool PieceIsHexTop() const override;
    void PieceClearMoveSteps() override;
    void PieceStepBack() override;
    bool PieceRestoreSavedPos() override;
    void ExecuteCommand(const GPlayerCommand& command) override;
    void ShowCommandMenu(int col, int row) override;
    void OpenWarning(int message) override;
    void OpenUnitDialog(bool lastUnit) override;
    void SendMap(const ov::rules::MapOrder& order) override;
    void PostMap(const ov::rules::MapOrder& order) override;
    void PostMapWithAnswer(const ov::rules::MapOrder& order, int answer) override;
    void SendApp(uint32_t message, intptr_t value) override;
    void Notify(int commandId) override;
    void PauseAfterPost() override;
    void SetKeyAssignText() override;
    void OpenUnitDetail(int col, int row) override;
    void PieceSelectWeapon(int slot) override;
    bool RuleOption(ov::model::RuleOptionId option) const override;
    bool ForecastVisible() const override;
    bool ForecastHolds() const override;
    void ForecastTargetHex(int* col, int* row) const override;
    void ForecastTargetTroop(int* side, int* index) const override;
    bool ForecastRequested() const override;
    void SetForecastRequested(bool on) override;
    void ForecastReset(int result) override;
    void ForecastHide() override;
    bool StackPopupVisible() const override;
    void CloseStackPopup() override;
    int CreatePlacedTroop(int side, int product, int col, int row) override;
    bool PlacedTroopUsable(int side, int index) const override;
    void DeletePlacedTroop(int side, int index) override;
    void CommitPlacedTroop(int side, int product, int index) override;
    void StartDeployedTroop(int side, int index, int col, int row) override;
    bool PlacePiece(int side, int index) override;
    void DropPiece(int side, int index) override;
    void MainThreadWork() override;
    bool PlacementHint(int side, int index) const override;
    int FormPanelState() const override { return formState_; }
    void OpenFormPanel(int mode, bool resultFlag, int state, int col, int row) override;
    bool DeploymentHex(int col, int row, bool* placeable, bool* production) const override;

private:
    class TacForecastLink* Forecast() const;
    GOActionUnit* Piece() const;
    GMainWinTactics& screen_;
    ov::model::KVORDocument& doc_;
    GPlayer& player_;
    int formState_ = 0;
    // Pieces of troops taken back on the answer thread, dropped from the
    // unit group on the main thread.
    std::thread::id mainThread_;
    std::mutex dropLock_;
    std::vector<std::pair<int, int>> drops_;
    // A troop made for placement is paid for when it is made; taking it back
    // before its booking returns what it cost.
    struct PlacedUndo
    {
        int side = -1, index = -1, funds = 0;
        int64_t spent = 0;
        uint16_t placements = 0;
    } undo_;
};

}  // namespace ov::tactics
