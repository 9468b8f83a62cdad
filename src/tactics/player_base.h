// GPlayerBase: the per-side controller of the tactical screen. It knows its
// side's pieces and the selected one, a focus position, a pending id and a
// delay; its busy test plays the queued presentation commands one per call,
// and its command operations turn a side's orders into such commands.
#pragma once

#include "tactics/hex_geometry.h"
#include "tactics/unit_group.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ov::tactics {

class GMap;
class GOActionUnit;
class GOUnit;

// The kinds of an order handed to the controller (OrderRecord::kind), as the
// command manager queues them.
namespace orderkind {
inline constexpr int MOVE = 0;         // the piece moves along the route (and ends with endAfterMove)
inline constexpr int END_AND_KEEP = 1; // the route dropped, the piece's action ends with the end flag
inline constexpr int END = 2;          // the piece's action is finished
inline constexpr int MARK = 3;         // the side's marks
} // namespace orderkind

// An order handed to the controller: its kind (orderkind::), piece and route.
struct OrderRecord
{
    int kind = orderkind::MOVE;
    GOActionUnit* piece = nullptr;
    std::vector<HexPos> route;
    int param0 = 0, param1 = 0;
    bool endAfterMove = false;
};

class GPlayerBase
{
public:
    GPlayerBase(GUnitGroup* master, GMap* map);
    virtual ~GPlayerBase() = default;

    virtual void SetSide(int side);
    virtual bool IsBusy();
    virtual bool GetSelectedPos(HexPos* out) const;
    virtual bool SelectUnit(GOUnit* piece);
    virtual bool SetSelectedUnit(GOUnit* piece);
    virtual bool StartTurn();
    virtual void CancelInput();
    virtual void WaitTurn();
    virtual bool CheckSide() const;
    virtual bool TickDelay(int step);
    virtual void OnUnitRemoved(GOUnit* piece);
    virtual bool IsAutoControlled() const { return false; }
    // A random piece of this side on the map that has lines says line 9.
    virtual void PokeRandomUnit();
    // Opens the unit detail window (the screen's child 67) on the pairs
    // (side code, troop index) that it lists; nothing for an empty list.
    void ShowInfoWindow(const std::vector<uint32_t>& pairs);
    int GetSide() const { return side_; }
    // The input states of a side's controller. The human controller (GPlayer)
    // picks the handler of the next input record by them.
    enum InputState : int
    {
        kIdle = 0,        // InputIdle
        kSelection = 1,   // forecast window or stack popup open: InputSelection
        kPlacement = 2,   // placement of a new troop: InputPlacement
        kCommand = 3,     // command and route entry of the selected unit: InputCommandTarget
        kTargetHex = 4,   // target hex of a command: InputTargetHex
        kDeployment = 5,  // deployment phase: InputDeployment
        kUnitBusy = 6,    // the selected unit acts: IsSelectedUnitDone
        kAwaitResult = 7, // waiting for the map command thread's result: InputAwaitResult
        kResume = 8,      // back to the deployment phase: InputResume
        // Only as a return state: the attack answer ends the command.
        kEndOfCommand = 9,
    };

    int GetState() const { return state_; }
    void SetState(int s) { state_ = s; }
    HexPos TakeFocusPos();
    int TakePendingId();
    GUnitGroup* GetUnitGroup();
    GOUnit* GetSelectedUnit() const { return selected_; }
    void ClearSelectedUnit() { selected_ = nullptr; }
    bool GetMarkFlag() const { return markFlag_; }
    void SetMarkFlag(bool on) { markFlag_ = on; }
    bool IsCommandPending();
    bool FinishTurn();
    void ReleaseSelectedUnit();
    void ExecuteCommand(OrderRecord& order);
    void DiscardCommand(OrderRecord& order) { order.route.clear(); }
    void PostCommand(OrderRecord& order, bool endFlag);
    void FinishPiece(GOActionUnit* piece);
    void SetFocusFromPiece(GOUnit* piece, const HexPos* point, int id);
    void StartDelay(int time);
    bool IsTurnRunning() const { return turnRunning_; }

private:
    int side_ = 0;
    // Set by the answers of the map command thread, read by the screen.
    std::atomic<int> state_{0};
    GUnitGroup* master_;
    std::unique_ptr<GUnitGroup> sideGroup_, spareGroup_;
    GMap* map_;
    HexPos focus_{};
    int pendingId_ = -1;
    bool turnRunning_ = false, markFlag_ = false;
    HexPos second_{};
    GOUnit* selected_ = nullptr;
    bool delayRunning_ = false;
    uint32_t delay_ = 0;
};

}  // namespace ov::tactics
