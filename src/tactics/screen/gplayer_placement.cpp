// The human input's placement of new troops: a product of the production
// panel put on a hex (state 2), the deployment phase (state 5) and its resume
// (state 8), and the provisional troop's life: booked when its unit has
// acted, taken back when the unit is given up.
#include "tactics/screen/gplayer.h"
#include "tactics/screen/gplayer_orders.h"

namespace ov::tactics {

void GPlayer::ClearPlacement()
{
    placementPending_ = false;
    product_ = -1;
    placedIndex_ = -1;
}

void GPlayer::CommitPlacement()
{
    if (!placementPending_)
        return;
    // The troop keeps its index when its production is booked, so its piece
    // stays the selected one; the screen refreshes the pieces.
    port_->CommitPlacedTroop(GetSide(), product_, placedIndex_);
    placementPending_ = false;
    SendApp(ov::MSG_TROOP_LIST);
}

void GPlayer::DropPlacement(bool commit)
{
    if (commit)
        port_->CommitPlacedTroop(GetSide(), product_, placedIndex_);
    else
        port_->DeletePlacedTroop(GetSide(), placedIndex_);
    port_->DropPiece(GetSide(), placedIndex_);
    if (hasPiece_)
        ForgetPiece();
    ClearPlacement();
}

void GPlayer::OpenProductionPanel(bool production)
{
    if (production) {
        port_->OpenFormPanel(0, resultFlag_, GetState(), clicked_.col, clicked_.row);
        SetState(kPlacement);
    } else {
        port_->OpenFormPanel(2, resultFlag_, GetState(), -1, -1);
        SetState(kResume);
    }
}

bool GPlayer::InputPlacement(const TacInputRecord& e)
{
    if (e.kind == tacinput::LEAVE) {
        SetState(port_->FormPanelState() == kDeployment ? kDeployment : kIdle);
        return true;
    }
    if (e.kind != tacinput::PRODUCT || placedIndex_ >= 0)
        return false; // one placement at a time
    const int side = GetSide();
    product_ = e.sub;
    placedIndex_ = port_->CreatePlacedTroop(side, product_, e.first, e.second);
    if (placedIndex_ < 0 || !port_->PlacedTroopUsable(side, placedIndex_)) {
        if (placedIndex_ >= 0)
            port_->DeletePlacedTroop(side, placedIndex_);
        product_ = placedIndex_ = -1;
        return false;
    }
    if (port_->Phase() == turnphase::PRODUCTION) {
        port_->StartDeployedTroop(side, placedIndex_, e.first, e.second);
        placementPending_ = true;
        SetState(kDeployment);
        return true;
    }
    if (!port_->PlacePiece(side, placedIndex_)) {
        // No free piece: the troop could never be commanded or booked, so it
        // is taken back at once.
        port_->DeletePlacedTroop(side, placedIndex_);
        product_ = placedIndex_ = -1;
        return false;
    }
    const int index = placedIndex_;
    if (SelectTroopLocked(side, index)) {
        Notify(tacnotice::UNIT_SELECTED);
        Send(SelectTroopOrder{side, index});
        Send(WeaponChoiceOrder{weaponchoice::ATTACK});
        SendApp(ov::MSG_MESSAGE_FLAG, port_->PlacementHint(side, index) ? 1 : 0);
        placementPending_ = true;
        return true;
    }
    port_->DeletePlacedTroop(side, index);
    port_->DropPiece(side, index);
    if (hasPiece_)
        ForgetPiece();
    SetState(kIdle);
    ClearPlacement();
    return true;
}

bool GPlayer::InputDeployment(const TacInputRecord& e)
{
    if (hasPiece_) {
        command_ = {};
        ForgetPiece();
    }
    const int phase = port_->Phase();
    if (phase != turnphase::PRODUCTION) {
        if (phase == turnphase::COMMANDS)
            SetState(kIdle);
        else
            SetMarkFlag(true);
        return false;
    }
    switch (e.kind) {
    case tacinput::HEX_CLICK:
        if (e.sub == tacinput::PLAIN) {
            bool placeable = false, production = false;
            const bool base = port_->DeploymentHex(e.first, e.second, &placeable, &production);
            const HexClickOrder hex{e.first, e.second};
            if (production) {
                if (placeable) {
                    PostAnswer(SpecialChoiceOrder{e.first, e.second}, ANSWER_SPECIAL_CHOICE);
                    step_ = tacstep::SPECIAL_CHOICE;
                    SetState(kAwaitResult);
                    result_ = cmdresult::NONE;
                } else {
                    clicked_ = MakeHexPos(e.first, e.second, 0);
                    PostAnswer(InputPhaseOrder{cmdresult::PLACEMENT}, ANSWER_IDLE_CLICK);
                }
            } else if (base || port_->RuleOption(ov::model::kOption18CapitalNeighbours)) {
                Post(hex);
            }
            return false;
        }
        if (e.sub == tacinput::INFO) {
            port_->OpenUnitDetail(e.first, e.second);
            return true;
        }
        return false;
    case tacinput::END_TURN:
    case tacinput::END_REQUEST:
        SendApp(ov::MSG_END_PRODUCTION);
        SetMarkFlag(true);
        return true;
    default:
        return false;
    }
}

}  // namespace ov::tactics
