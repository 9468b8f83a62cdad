// GOActionUnit: the concrete unit piece, with the action state machine
// stepped once a frame, a route of up to 31 hexes along which it hops one
// hex a frame, the jump, hit, destroy and pause shows, the selected weapon
// slot, and the queries the command input asks of the rules.
#pragma once

#include "tactics/map_unit.h"

#include <cstdint>

namespace ov::tactics {

constexpr int ROUTE_MAX = 31;

class GOActionUnit : public GOUnit
{
public:
    GOActionUnit() { ResetActionFields(); }
    void Reset() override;
    void Animate(int arg) override;
    HexPos GetDrawHexPos() const override { return action_ == 3 ? step_ : pos_; }
    void SetMotion(int kind) override;
    void SetAction(int action) override;
    bool EndAction() override;
    bool IsHexTop() const override;

    bool IsWaitingState() const { return IsWaiting(); }
    void Wake();
    // Route count = the number of points (at most 31); true when one was stored.
    bool LoadRoute(const HexPos* points, int count);
    bool SetRoutePoint(int col, int row, int i);
    bool StartMove();
    bool StartHitShow(int)
    {
        SetAction(11);
        return true;
    }
    bool StartDestroyShow();
    void ReturnToWaiting() { SetAction(1); }
    void FinishAction();
    void RefreshMapView();
    void StepBack();
    void ClearSelectedSlot() { selectedSlot_ = -1; }
    bool NextRouteStep();
    bool SelectWeapon(int n);
    bool HasTargetInRange(int col, int row) const;
    bool HasNoSavedPos() const { return !IsValidHexPos(saved_); }
    bool CanFireSelected() const;
    void ResetAction();
    int GetSelectedSlot() const override { return selectedSlot_; }
    // The commands the troop may give at the target hex (the rules answer).
    void BuildCommandFlags(int size, uint8_t* enabled, uint8_t* available, int col, int row) const;
    int GetAttackSlotOrdinal(int targetSide, int targetTroop, int slot) const;
    int EstimateDamage(const GOActionUnit* target, int slot, bool flag) const;
    HexPos GetStepPos() const { return step_; }
    HexPos GetDestination() const { return destination_; }
    int GetMoveSteps() const { return moveSteps_; }
    void SetMoveSteps(int n) { moveSteps_ = n; }
    void ClearMoveSteps();
    bool IsMultiStep() const { return moveSteps_ > 1; }
    // Clamped to the route's 31 hexes.
    void SetRouteCount(int n);
    int GetRouteCount() const { return routeCount_; }
    // The route holds more than one step.
    bool HasPendingRoute() const { return routeCount_ > 1; }
    bool RestoreSavedPos();
    bool IsAnimatingAlt() const { return IsAnimating(); }
    void StepMove();
    void StepJump();
    void StepAfterEffect();
    void StepPause();
    static int GetTypeModifier(int type, bool flag);

private:
    void ResetActionFields();
    void EndMove();

    int selectedSlot_ = -1;
    HexPos saved_{}, step_{}, destination_{};
    HexPos route_[ROUTE_MAX]{};
    int moveSteps_ = -1;
    int routeIndex_ = 0;
    int routeCount_ = 0;
};

}  // namespace ov::tactics
