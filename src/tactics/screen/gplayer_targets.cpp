// The human input's target choices: the target hex of a command that the map
// command thread marked (state 4), the attack target that opens the battle
// forecast, and the selection state (1) in which the forecast or the stack
// popup is open and the player accepts, changes or drops the choice.
#include "tactics/screen/gplayer.h"
#include "tactics/screen/gplayer_orders.h"

namespace ov::tactics {

namespace {

// The mark bit a target hex of a command needs, by step, and the answer code
// its request carries (-1: posted without answer, -2: sent).
struct TargetStep
{
    int step;
    uint16_t bit;
    int answer;
};

constexpr TargetStep TARGET_STEPS[] = {
    {tacstep::DESTROY_TARGET, 0x0004, tacstep::DESTROY_TARGET},
    {tacstep::ARMAMENT_TARGET, 0x0800, tacstep::ARMAMENT_TARGET},
    {tacstep::RESUPPLY_TARGET, 0x0800, tacstep::RESUPPLY_TARGET},
    {tacstep::REPAIR_TARGET, 0x0400, -1},
    {tacstep::AIR_DROP_TARGET, 0x0800, -2},
    {tacstep::BRIDGE_TARGET, 0x0800, tacstep::BRIDGE_TARGET},
    {tacstep::MINES_TARGET, 0x0800, tacstep::MINES_TARGET},
    {tacstep::MERGE_TARGET, 0x0800, tacstep::MERGE_TARGET},
};

} // namespace

bool GPlayer::InputTargetHex(const TacInputRecord& e)
{
    if (e.kind == tacinput::HEX_CLICK && e.sub == tacinput::PLAIN) {
        const TargetStep* t = nullptr;
        for (const TargetStep& s : TARGET_STEPS)
            if (s.step == step_)
                t = &s;
        if (!t || !(port_->HexMarks(e.first, e.second) & t->bit))
            return false;
        const HexClickOrder hex{e.first, e.second};
        if (t->answer == -1) {
            Post(hex);
            FinishSequence(true);
            return true;
        }
        if (t->answer == -2) {
            // A fixed destination: the unit moves there at once, and the route
            // end of the command state confirms it.
            Send(hex);
            const int layer = port_->PieceLayer();
            command_.route.clear();
            command_.route.push_back(MakeHexPos(port_->PieceCol(), port_->PieceRow(), layer));
            command_.route.push_back(MakeHexPos(e.first, e.second, layer));
            SetState(kCommand);
            fixedDestination_ = true;
            command_.kind = orderkind::MOVE;
            port_->ExecuteCommand(command_);
            ShowCommandMenuLocked();
            return true;
        }
        if (step_ == tacstep::BRIDGE_TARGET && !repeat_)
            repeat_ = true;
        PostAnswer(hex, t->answer);
        SetState(kAwaitResult);
        return true;
    }
    if (e.kind == tacinput::HEX_CLICK && e.sub == tacinput::INFO) {
        if (repeat_) {
            PostAnswer(PrepareOrder{CMD_CANCEL}, ANSWER_ROUTE_CANCELLED);
            repeat_ = false;
            return true;
        }
        // Back to the route; with actions of the command, one step back.
        StepBackOnce(port_->ActionListCount() > 0);
        result_ = cmdresult::NONE;
        PostAnswer(PrepareOrder{CMD_CANCEL}, ANSWER_ROUTE_CANCELLED);
        return true;
    }
    if (e.kind >= tacinput::WEAPON_SLOT_0 && e.kind <= tacinput::WEAPON_SLOT_3 &&
        step_ == tacstep::DESTROY_TARGET) {
        if (e.sub == tacinput::FOCUS) {
            Send(PrepareAgainOrder{CMD_DESTROY, e.kind - tacinput::WEAPON_SLOT_0});
        } else if (e.sub == tacinput::UNFOCUS) {
            Send(MarksOrder{MarksAction::RESTORE});
        } else if (e.sub == tacinput::PLAIN) {
            Notify(tacnotice::DESTROY);
            Send(WeaponSlotOrder{CMD_ATTACK});
            Send(WeaponChoiceOrder{weaponchoice::DESTROY});
            Send(MarksOrder{MarksAction::ZERO});
            PostAnswer(PrepareOrder{CMD_DESTROY}, tacstep::DESTROY_TARGET);
            SetState(kAwaitResult);
            return true;
        }
    }
    return false;
}

bool GPlayer::RequestAttackTarget(const TacInputRecord& e)
{
    if (port_->HexMarks(e.first, e.second) & HEX_ATTACK_MARKS) {
        int col = -1, row = -1;
        port_->ForecastTargetHex(&col, &row);
        if (col == e.first && row == e.second) {
            // The same target again: the forecast stays (a popup over it goes).
            if (port_->StackPopupVisible())
                port_->ForecastReset(-1);
            return true;
        }
        if (port_->StackPopupVisible())
            port_->CloseStackPopup();
        if (port_->ForecastRequested()) {
            if (port_->ForecastVisible())
                port_->ForecastReset(-1);
            return true;
        }
        if (port_->ForecastVisible()) {
            ForecastClose(-1);
            return true;
        }
        port_->ForecastReset(-1);
        SendFixedOrNot();
        Send(OrderStateOrder{OrderStateNotice::ATTACK_TARGETS});
        PostAnswer(HexClickOrder{e.first, e.second}, ANSWER_ATTACK);
        SetState(port_->CurrentLetter() == LETTER_E ? kAwaitResult : kCommand);
        step_ = tacstep::ATTACK;
        port_->SetForecastRequested(true);
        return true;
    }
    if (port_->StackPopupVisible()) {
        step_ = tacstep::ROUTE;
        port_->CloseStackPopup();
        SendFixedOrNot();
    }
    if (port_->ForecastVisible()) {
        ForecastClose(-1);
        step_ = tacstep::ROUTE;
    }
    return false;
}

bool GPlayer::InputSelection(const TacInputRecord& e)
{
    switch (e.kind) {
    case tacinput::UNIT_CHOSEN:
    case tacinput::UNIT_LEFT:
    case tacinput::HEX_CLICK:
        return SelectionByStep(e);
    case tacinput::LEAVE:
        return SelectionCancel();
    case tacinput::HEX_CURSOR:
        if (port_->StackPopupVisible() && step_ == tacstep::ATTACK) {
            step_ = tacstep::POPUP_CLOSED;
            SetState(kAwaitResult);
            port_->CloseStackPopup();
            if (port_->ForecastRequested()) {
                port_->ForecastReset(-1);
                port_->ForecastHide();
                step_ = tacstep::ATTACK;
            }
            SendFixedOrNot();
        }
        return false;
    default:
        return false;
    }
}

bool GPlayer::SelectionByStep(const TacInputRecord& e)
{
    switch (step_) {
    case tacstep::ROUTE:
    case tacstep::DESTROY_TARGET:
    case tacstep::REPAIR_TARGET:
    case tacstep::JAMMING_TARGET:
    case tacstep::BRIDGE_TARGET:
    case tacstep::MINES_TARGET:
        FinishSequence(true);
        return true;
    case tacstep::ATTACK:
        if (e.kind == tacinput::UNIT_LEFT) {
            int side = -1, index = -1;
            port_->ForecastTargetTroop(&side, &index);
            if (e.first == 8) {
                if (port_->ForecastVisible()) {
                    port_->ForecastReset(-1);
                    port_->ForecastHide();
                }
            } else if (!(side == e.first && index == e.second)) {
                ForecastClose(-1);
            }
            return true;
        }
        if (e.kind == tacinput::UNIT_CHOSEN) {
            if (port_->ForecastVisible()) {
                port_->ForecastReset(1);
                port_->ForecastHide();
                Notify(tacnotice::ATTACK);
                SetState(kAwaitResult);
                port_->CloseStackPopup();
            }
            return true;
        }
        // A map click accepts the attack only with rule option 47.
        if (port_->RuleOption(ov::model::kOption47IndirectAtPoints) && port_->ForecastVisible()) {
            port_->ForecastReset(1);
            port_->ForecastHide();
            Notify(tacnotice::ATTACK);
            result_ = cmdresult::NONE;
            SetState(kAwaitResult);
            return true;
        }
        return false;
    case tacstep::RESUPPLY_TARGET:
    case tacstep::AIR_DROP_TARGET:
    case tacstep::NONE:
        if (e.kind == tacinput::UNIT_CHOSEN) {
            if (!SelectTroopLocked(e.first, e.second))
                return false;
            Notify(tacnotice::UNIT_SELECTED);
            step_ = tacstep::STACK_CHOICE;
            SetState(kAwaitResult);
            return true;
        }
        if (e.kind == tacinput::UNIT_LEFT) {
            SetState(kIdle);
            step_ = tacstep::NONE;
            return true;
        }
        return false;
    case tacstep::SPECIAL_CHOICE:
        if (e.kind == tacinput::UNIT_CHOSEN) {
            clicked_ = MakeHexPos(e.first, e.second, 0);
            PostAnswer(InputPhaseOrder{cmdresult::PLACEMENT}, ANSWER_IDLE_CLICK);
        } else if (e.kind == tacinput::HEX_CLICK) {
            Post(HexClickOrder{e.first, e.second});
        }
        SetState(kDeployment);
        step_ = tacstep::NONE;
        return true;
    default:
        return false;
    }
}

bool GPlayer::SelectionCancel()
{
    if (step_ != tacstep::ATTACK) {
        SetState(kIdle);
        if (hasPiece_)
            ForgetPiece();
        return true;
    }
    const bool noActions = port_->ActionListCount() == 0;
    if (port_->ForecastRequested()) {
        if (!fixedDestination_ && noActions)
            returnState_ = kEndOfCommand;
        port_->ForecastReset(-1);
        port_->ForecastHide();
    }
    SendFixedOrNot();
    if (fixedDestination_) {
        // The cancel answer then finds neither the byte nor a route: idle.
        command_.route.clear();
        port_->PieceClearMoveSteps();
        fixedDestination_ = false;
    } else if (noActions) {
        CancelSequence();
        SetState(kIdle);
        step_ = tacstep::NONE;
    } else {
        StepBackOnce();
    }
    PostAnswer(PrepareOrder{CMD_CANCEL}, ANSWER_ROUTE_CANCELLED);
    step_ = tacstep::ROUTE_CANCEL;
    SetState(kAwaitResult);
    return true;
}

}  // namespace ov::tactics
