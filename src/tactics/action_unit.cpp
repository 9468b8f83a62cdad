/*
 * Drives a unit on the tactical map through its actions: moving along a route, jumping, playing
 * effects, being destroyed and pausing. Animate is the centre: it looks at action_, calls the
 * matching step method, then advances ticks_ and the attached effect. A move needs LoadRoute
 * before StartMove, after which StepMove consumes one route point per Animate call and sets the
 * final position at the end. The remaining methods answer what the unit may do, such as which
 * commands are open and whether the selected weapon has a target in range.
 */
#include "tactics/action_unit.h"

#include "model/troop_record.h"
#include "tactics/map_view.h"
#include "tactics/map_object_pools.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/tac_standins.h"
#include "tactics/unit_group.h"

#include <cstring>

namespace ov::tactics {

void GOActionUnit::ResetActionFields()
{
    selectedSlot_ = -1;
    saved_ = step_ = destination_ = HexPos{};
    for (HexPos& p : route_)
        p = HexPos{0, 0, 0};
    moveSteps_ = -1;
    routeIndex_ = routeCount_ = 0;
}

void GOActionUnit::Reset()
{
    GOUnit::Reset();
    ResetActionFields();
    // A reset unit counts as having ended its action, so FinishAction would end it again. Wake
    // clears the flag, and FinishAction then returns the unit to action 1.
    actionEnded_ = true;
}

void GOActionUnit::Wake()
{
    SetAction(1);
    actionEnded_ = false;
}

bool GOActionUnit::LoadRoute(const HexPos* points, int count)
{
    // The count is clamped to 0-ROUTE_MAX first, and the loop runs to the clamped value, so
    // surplus points are dropped.
    SetRouteCount(count);
    bool any = false;
    // SetRoutePoint has to stand left of the "||". The other way round, the first success would
    // stop the remaining points from being stored.
    for (int i = 0; i < routeCount_; ++i)
        any = SetRoutePoint(points[i].col, points[i].row, i) || any;
    return any;
}

void GOActionUnit::SetRouteCount(int n)
{
    routeCount_ = n < 0 ? 0 : (n > ROUTE_MAX ? ROUTE_MAX : n);
}

bool GOActionUnit::SetRoutePoint(int col, int row, int i)
{
    if (i < 0 || i >= routeCount_)
        return false;
    route_[i] = MakeHexPos(col, row, pos_.level);
    return true;
}

bool GOActionUnit::StartMove()
{
    // The start position is kept for RestoreSavedPos, until that method or EndAction clears it.
    saved_ = pos_;
    TacPlaySound(tacdoc::WeaponMoveSound(snapshot_.weapon));
    SetAction(3);
    // An empty route drops straight back to action 1 and the unit stays where it is. The result is
    // true even then.
    if (!NextRouteStep()) {
        ticks_ = 0;
        ClearMoveSteps();
        SetAction(1);
        step_ = destination_ = HexPos{};
        depthRow_ = pos_.row;
    }
    return true;
}

bool GOActionUnit::NextRouteStep()
{
    if (routeCount_ <= 0)
        return false;
    // With three points, three calls return true and the fourth rewinds the route and returns
    // false. destination_ keeps the last point, which StepMove still needs.
    if (routeIndex_ >= routeCount_) {
        routeIndex_ = routeCount_ = 0;
        return false;
    }
    step_ = route_[routeIndex_++];
    destination_ = route_[routeCount_ - 1];
    if (step_.col != destination_.col || step_.row != destination_.row)
        FaceToward(step_, destination_);
    // The larger row of the current step and the destination is used for depth while the unit
    // moves. EndMove puts it back to the unit's own row.
    depthRow_ = step_.row > destination_.row ? step_.row : destination_.row;
    return true;
}

void GOActionUnit::EndMove()
{
    ticks_ = 0;
    ClearMoveSteps();
    SetAction(1);
    step_ = destination_ = HexPos{};
    depthRow_ = pos_.row;
}

void GOActionUnit::StepMove()
{
    if (NextRouteStep())
        return;
    // EndMove clears destination_, so the target has to be copied first.
    const HexPos to = destination_;
    EndMove();
    pos_ = MakeHexPos(to.col, to.row, pos_.level);
    dirty_ |= DIRTY_POS;
    depthRow_ = pos_.row;
    if (TacticsScreenLink* screen = GetTacticsScreen())
        screen->CloseForecastChain();
}

void GOActionUnit::StepJump()
{
    // Ticks 16 to 31 put the unit on its destination, and from tick 32 the jump ends. The position
    // must be set before that, as EndMove clears destination_.
    if (ticks_ > 31) {
        EndMove();
    } else if (ticks_ > 15 && IsValidHexPos(destination_)) {
        pos_ = MakeHexPos(destination_.col, destination_.row, pos_.level);
        dirty_ |= DIRTY_POS;
    }
}

bool GOActionUnit::StartDestroyShow()
{
    // The other pieces of the group take no notice of a destruction here.
    TacObjectPools* pools = GetTacPools();
    // Without a free effect the unit still enters action 13, and the next Animate then finds
    // nothing to wait for and removes it.
    if (GOEffect* e = pools ? pools->AllocEffect() : nullptr) {
        effect_ = e;
        e->Attach(this, 70);
        e->SetRunning(true);
    }
    SetAction(13);
    return true;
}

void GOActionUnit::FinishAction()
{
    selectedSlot_ = -1;
    if (!actionEnded_)
        SetAction(1);
    else
        EndAction();
}

void GOActionUnit::RefreshMapView()
{
    if (GMap* view = GetMapViewGlobal())
        view->SetViewMode(0);
}

void GOActionUnit::StepBack()
{
    if (moveSteps_ > 0)
        --moveSteps_;
    // At 3 steps the count drops to 2 and the unit goes to route_[1]. At 1 it drops to 0 and the
    // unit is not moved.
    if (moveSteps_ <= 0)
        return;
    const HexPos& p = route_[moveSteps_ - 1];
    // The column goes in the low and the row in the high 16 bits: column 3, row 5 gives
    // 0x00050003.
    SetHexPosPacked(uint32_t(uint16_t(p.col)) | uint32_t(uint16_t(p.row)) << 16, pos_.level);
}

void GOActionUnit::ClearMoveSteps()
{
    RefreshMapView();
    moveSteps_ = 0;
}

bool GOActionUnit::SelectWeapon(int n)
{
    const bool ok = n >= 0 && n <= 2 && GetLoadedSlotIndex(n) >= 0;
    selectedSlot_ = ok ? n : -1;
    return ok;
}

bool GOActionUnit::HasTargetInRange(int col, int row) const
{
    if (selectedSlot_ < 0 || selectedSlot_ > 5 || !group_)
        return false;
    for (int i = 0; i < group_->GetCount(); ++i) {
        const GOUnit* other = group_->At(i);
        if (!other || tacdoc::IsFriendly(side_, other->GetSide()))
            continue;
        // Units on a layer the selected slot has no value for are passed over, as are those not
        // placed.
        if (GetSlotLayerValue(selectedSlot_, other->GetLayer()) <= 0 || !other->IsPlaced())
            continue;
        const HexPos p = other->GetHexPos();
        if (!tacdoc::IsInsideMap(p.col, p.row))
            continue;
        const int d = tacdoc::HexDistance(col, row, p.col, p.row);
        // Both limits are inclusive: with a range of 2 to 5, a target at distance 1 or 6 does not
        // count.
        if (d <= GetSlotParam8(selectedSlot_) && d >= GetSlotFlag2(selectedSlot_))
            return true;
    }
    return false;
}

bool GOActionUnit::CanFireSelected() const
{
    if (selectedSlot_ < 0 || selectedSlot_ > 5 || !IsOnMap() || snapshot_.GetSlotAmmo(selectedSlot_) < 1)
        return false;
    // The range is measured from the snapshot's hex, not from pos_.
    return HasTargetInRange(snapshot_.col, snapshot_.row);
}

void GOActionUnit::ResetAction()
{
    SetAction(0);
    pos_ = HexPos{};
    dirty_ |= DIRTY_POS;
    ticks_ = frame_ = 0;
}

void GOActionUnit::BuildCommandFlags(int size, uint8_t* enabled, uint8_t* available, int col, int row) const
{
    if (size <= 0 || !enabled || !available)
        return;
    // Both arrays need room for size entries. They are cleared first, and set drops indices beyond
    // the size, so a short array is filled as far as it goes.
    std::memset(enabled, 0, size_t(size));
    std::memset(available, 0, size_t(size));
    const int side = GetSideOrZero(), troop = troopIndex_;
    const bool multi = IsMultiStep();
    auto has = [&](int code) {
        return tac_standin::isCommandAvailable(side, troop, col, row, code, multi, 1);
    };
    auto set = [&](int i) {
        if (i < size)
            enabled[i] = available[i] = 1;
    };
    if (has(119))
        set(19);
    if (size > 0) {
        // An aircraft in a base or carried stays put when the weather
        // grounds it (feature 4).
        const bool held =
            troop_ ? (troop_->IsInBase() || troop_->IsCarried()) : (snapshot_.flags & (0x2 | 0x8));
        const bool grounded = held && snapshot_.weapon.GetKindGroup() == 0 &&
                              tac_standin::IsFeatureOnForLevel(4, tacdoc::Weather());
        enabled[0] = available[0] = !multi && !grounded;
    }
    for (int i = 1; i <= 5 && i < size; ++i) {
        const char* name = snapshot_.weapon.GetSlotName(i - 1);
        // A slot with a name is enabled, but it becomes available only if command 101 is too.
        enabled[i] = name && name[0];
        available[i] = enabled[i] && has(101);
    }
    static const struct
    {
        int index, code, code2;
    } kTable[] = {{3, 103, 0},  {2, 102, 0},  {7, 107, 0},  {6, 123, 0},    {5, 105, 106}, {11, 111, 0},
                  {14, 114, 0}, {10, 110, 0}, {12, 112, 0}, {17, 117, 124}, {18, 118, 0},  {9, 109, 0},
                  {4, 104, 0},  {8, 108, 0},  {13, 113, 0}, {15, 115, 0}};
    // This has to follow the slot loop, which overwrites entries 1 to 5, because the table can set
    // 2 to 5 as well. A row with a second code is set if either command is available.
    for (const auto& t : kTable)
        if (has(t.code) || (t.code2 && has(t.code2)))
            set(t.index);
    if (has(116) && !multi)
        set(16);
}

int GOActionUnit::GetAttackSlotOrdinal(int targetSide, int targetTroop, int slot) const
{
    if (snapshot_.weapon.GetSetAmmo(snapshot_.armamentSet, slot) <= 0)
        return -1;
    int n = 0;
    for (int s = 0; s <= slot; ++s) {
        const int loaded = GetLoadedSlotIndex(s);
        if (loaded >= 0 && loaded <= 4 &&
            tac_standin::canAttackAlongRoute(GetSideOrZero(), troopIndex_, targetSide, targetTroop, loaded,
                                             IsMultiStep()))
            ++n;
    }
    // The result counts from 0 among the slots that can attack. If slots 0 and 2 can and slot 1
    // cannot, slot 2 gives 1; if none can, the result is -1.
    return n - 1;
}

int GOActionUnit::EstimateDamage(const GOActionUnit* target, int slot, bool flag) const
{
    if (!flag || !target)
        return 0;
    const HexPos p = target->GetHexPos();
    return tac_standin::EstimateAttackDamage(side_, troopIndex_, slot, target->GetSide(),
                                             target->GetTroopIndex(), p.col, p.row);
}

bool GOActionUnit::RestoreSavedPos()
{
    if (!IsValidHexPos(saved_))
        return false;
    SetHexPosPacked(uint32_t(uint16_t(saved_.col)) | uint32_t(uint16_t(saved_.row)) << 16, saved_.level);
    saved_ = HexPos{};
    return true;
}

void GOActionUnit::StepAfterEffect()
{
    if (!effect_ || effect_->IsFinished())
        SetAction(15);
}

void GOActionUnit::StepPause()
{
    if (ticks_ > 30)
        FinishAction();
}

int GOActionUnit::GetTypeModifier(int type, bool flag)
{
    if (!flag)
        return 0;
    return type == 1 ? -20 : type == 2 ? -40 : type == 3 ? -50 : 0;
}

void GOActionUnit::SetMotion(int kind)
{
    if (kind == motion_)
        return;
    // Motions 6 to 11 are refused while GetMotionSwitch is true, and the current motion goes on.
    if (kind >= 6 && kind <= 11 && GetMotionSwitch())
        return;
    GOUnit::SetMotion(kind);
}

void GOActionUnit::SetAction(int action)
{
    if (action == action_)
        return;
    GOUnit::SetAction(action);
    if (action == 5)
        SetMotion(6);
}

bool GOActionUnit::EndAction()
{
    // Ending the action gives up the saved position, so the move can no longer be taken back.
    saved_ = HexPos{};
    ClearMoveSteps();
    return GOUnit::EndAction();
}

bool GOActionUnit::IsHexTop() const
{
    if (!hexTop_)
        return false;
    const uint16_t word = tacdoc::HexRangeWord(pos_.col, pos_.row);
    // Only when both 0x30 bits are clear and 0x100 is set does the hidden troop matter: that one
    // troop then answers false.
    if ((word & 0x30) || !(word & 0x100))
        return true;
    const TacDisplayState& st = GetTacDisplayState();
    return !(side_ == st.hiddenSide && troopIndex_ == st.hiddenTroop);
}

void GOActionUnit::Animate(int a)
{
    // This is read before the switch, so an effect started during this call is first judged on the
    // next one.
    const bool effectDone = !effect_ || effect_->IsFinished();
    switch (action_) {
    case 1:
    case 2:
        if (IsWaitingState())
            StepIdleAnimation(a, true);
        break;
    case 3:
        StepMove();
        StepIdleAnimation(a, true);
        break;
    case 4:
        StepJump();
        StepIdleAnimation(a, true);
        break;
    case 9:
    case 10:
    case 11:
        // The animation call stands first so that it advances even while the effect is still
        // running.
        if (StepIdleAnimation(a, false) && effectDone) {
            if (IsOnMap()) {
                // A unit still on the map returns to its earlier action by a direct write, which
                // bypasses SetAction. One that is off the map goes on to the destruction effect.
                action_ = previousAction_;
                SetMotion(1);
            } else {
                StartDestroyShow();
            }
        }
        break;
    case 13:
        if (effectDone) {
            ResetAction();
            if (TacticsScreenLink* screen = GetTacticsScreen())
                screen->OnUnitLost(unitId_);
        }
        break;
    case 14:
        StepIdleAnimation(a, true);
        StepAfterEffect();
        break;
    case 15:
        StepIdleAnimation(a, true);
        StepPause();
        break;
    case 16:
        if (!effect_ || effect_->IsRunning())
            StepIdleAnimation(a, true);
        else
            FinishAction();
        break;
    default:
        if (action_ > 18)
            GOUnit::Animate(a);
        break;
    }
    // The count rises after the switch, so the step methods compare the ticks of earlier calls.
    ++ticks_;
    if (effect_) {
        effect_->Update();
        ForgetFinishedEffect();
    }
}

}  // namespace ov::tactics
