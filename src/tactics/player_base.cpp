/*
 * Runs one side's part of a tactical turn. StartTurn collects the side's units, wakes those on the
 * map and takes the headquarters as focus; the selection calls then fix the unit that input
 * concerns, and ExecuteCommand turns an order into entries of the shared GTComManager queue.
 * IsBusy drives that queue as well as the delay, so a caller has to keep polling it. SetSide must
 * come first, because it creates the groups that the other methods work on.
 */
#include "tactics/player_base.h"
#include "tactics/screen/tac_detail_troops.h"
#include "tactics/screen/tactics_screen.h"

#include "tactics/action_unit.h"
#include "tactics/map_view.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/standin/tac_child_ids.h"

using namespace ov::app;

namespace ov::tactics {

namespace {

constexpr int kSideGroupCapacity = 200;

void Refill(GUnitGroup& master, GUnitGroup& group, int side)
{
    master.CollectSide(group, side);
}

} // namespace

GPlayerBase::GPlayerBase(GUnitGroup* master, GMap* map) : master_(master), map_(map) {}

void GPlayerBase::SetSide(int side)
{
    // On a repeated call sideGroup_ is kept, so a pointer from GetUnitGroup stays valid, while
    // spareGroup_ is replaced by a new group.
    side_ = side;
    if (!sideGroup_) {
        sideGroup_ = std::make_unique<GUnitGroup>();
        sideGroup_->Allocate(kSideGroupCapacity);
    }
    if (master_)
        Refill(*master_, *sideGroup_, side_);
    spareGroup_ = std::make_unique<GUnitGroup>();
    spareGroup_->Allocate(kSideGroupCapacity);
}

void GPlayerBase::ShowInfoWindow(const std::vector<uint32_t>& pairs)
{
    GMainWinTactics* screen = GMainWinTactics::GetInstance();
    if (pairs.size() < 2 || !screen)
        return;
    if (AWindow* w = screen->FindChild(tacchild::UNIT_DETAIL)) {
        w->Open(0);
        if (auto* detail = dynamic_cast<TacUnitDetailPort*>(w))
            detail->ShowTroops(pairs);
    }
}

void GPlayerBase::PokeRandomUnit()
{
    GUnitGroup* group = sideGroup_.get();
    if (!group)
        return;
    std::vector<GOUnit*> speakers;
    for (int i = 0; i < group->GetCount(); ++i) {
        GOUnit* p = group->At(i);
        const VoiceTable* table = p ? p->GetVoiceTable() : nullptr;
        if (p && p->IsOnMap() && p->GetSide() == side_ && table && table->HasAnyEntry())
            speakers.push_back(p);
    }
    // The cast to size_t keeps the index in range even for a negative random number; 7 with 3
    // speakers picks index 1.
    if (!speakers.empty())
        speakers[size_t(TacRand()) % speakers.size()]->PlayVoice(9);
}

// The tests stop at the first that holds, so during an animation or effect the delay does not
// count down and the queue does not advance. With nothing pending, a selected unit no longer
// placed on the map is dropped and the state returns to kIdle.
bool GPlayerBase::IsBusy()
{
    if ((master_ && master_->AnyOtherAnimating(nullptr)) || (map_ && map_->IsAnyEffectRunning()) ||
        TickDelay(1) || IsCommandPending())
        return true;
    GOActionUnit* piece = static_cast<GOActionUnit*>(selected_);
    if (piece && !piece->IsPlacedOnMap(false) && !(master_ && master_->AnyOtherAnimating(nullptr))) {
        state_ = kIdle;
        selected_ = nullptr;
    }
    return false;
}

bool GPlayerBase::GetSelectedPos(HexPos* out) const
{
    if (!selected_ || !out)
        return false;
    *out = selected_->GetHexPos();
    return true;
}

// Unlike SetSelectedUnit, this also demands CanAct, moves the master group's cursor and opens
// command entry; an automatically controlled side keeps its state.
bool GPlayerBase::SelectUnit(GOUnit* piece)
{
    if (!piece || piece->GetSide() != side_ || !piece->CanAct())
        return false;
    selected_ = piece;
    if (master_)
        master_->SetCursorTo(piece);
    if (!IsAutoControlled())
        state_ = kCommand;
    return true;
}

bool GPlayerBase::SetSelectedUnit(GOUnit* piece)
{
    if (!piece || piece->GetSide() != side_)
        return false;
    selected_ = piece;
    return true;
}

bool GPlayerBase::StartTurn()
{
    markFlag_ = false;
    if (spareGroup_)
        spareGroup_->Clear();
    if (master_ && sideGroup_)
        Refill(*master_, *sideGroup_, side_);
    for (int i = 0; sideGroup_ && i < sideGroup_->GetCount(); ++i) {
        auto* piece = static_cast<GOActionUnit*>(sideGroup_->At(i));
        if (piece && piece->IsOnMap())
            piece->Wake(); // no piece here asks for a start-of-turn command
    }
    int col, row;
    // col and row are read only when a headquarters was found, since they have no value before
    // that.
    focus_ = tacdoc::FindSideHeadquarters(side_, col, row) ? MakeHexPos(col, row, 0) : HexPos{};
    turnRunning_ = true;
    return true;
}

void GPlayerBase::CancelInput()
{
    state_ = kIdle;
    if (map_) {
        map_->SetViewMode(0);
        map_->ClearLayer(0);
        map_->ClearLayer(2);
        map_->ClearLayer(3);
    }
    selected_ = nullptr;
    second_ = HexPos{};
}

void GPlayerBase::WaitTurn()
{
    if (master_)
        master_->EndActionsOnMap(side_);
    markFlag_ = false;
}

bool GPlayerBase::CheckSide() const
{
    return master_ && master_->CountOnMap(side_) > 0;
}

// The call that brings the delay to 0 already returns false: after StartDelay(3), steps of 1 give
// true, true, false. Comparing before subtracting keeps the unsigned counter from wrapping when
// step exceeds the rest.
bool GPlayerBase::TickDelay(int step)
{
    if (!delayRunning_)
        return false;
    if (delay_ > 0) {
        delay_ = delay_ > uint32_t(step) ? delay_ - uint32_t(step) : 0;
        if (delay_ == 0)
            delayRunning_ = false;
    }
    return delayRunning_;
}

void GPlayerBase::StartDelay(int time)
{
    delay_ = uint32_t(time > 0 ? time : 0);
    delayRunning_ = true;
}

// selected_ does not own the unit, so it has to be cleared here, or later calls would use a unit
// that is gone.
void GPlayerBase::OnUnitRemoved(GOUnit* piece)
{
    if (selected_ == piece)
        selected_ = nullptr;
    GetSideCommandQueue().CancelUnit(piece);
}

HexPos GPlayerBase::TakeFocusPos()
{
    const HexPos p = focus_;
    focus_ = HexPos{};
    return p;
}

// Reading empties the id: a second call gives -1 until SetFocusFromPiece stores a new one.
int GPlayerBase::TakePendingId()
{
    const int id = pendingId_;
    pendingId_ = -1;
    return id;
}

// Collects the side afresh on each call. The group stays owned by this controller; the result is
// null before SetSide.
GUnitGroup* GPlayerBase::GetUnitGroup()
{
    if (!sideGroup_)
        return nullptr;
    if (master_)
        Refill(*master_, *sideGroup_, side_);
    return sideGroup_.get();
}

// Not a plain query: each call lets the manager work on its queue.
bool GPlayerBase::IsCommandPending()
{
    return GTComManager::Instance()->ProcessQueue(0);
}

bool GPlayerBase::FinishTurn()
{
    turnRunning_ = false;
    return false;
}

void GPlayerBase::ReleaseSelectedUnit()
{
    auto* piece = static_cast<GOActionUnit*>(selected_);
    if (!piece)
        return;
    piece->ClearMoveSteps();
    piece->ClearSelectedSlot();
    selected_ = nullptr;
    if (map_)
        map_->SetViewMode(0);
}

void GPlayerBase::ExecuteCommand(OrderRecord& order)
{
    // The step count has to be taken before a case clears the route: 4 positions give 4 steps,
    // even for END_AND_KEEP, which then drops the route.
    if (order.piece)
        order.piece->SetMoveSteps(int(order.route.size()));
    GTComManager* manager = GTComManager::Instance();
    switch (order.kind) {
    case orderkind::MOVE:
        manager->PushMoveRoute(order.piece, order.route);
        if (order.endAfterMove)
            PostCommand(order, false);
        break;
    case orderkind::END_AND_KEEP:
        DiscardCommand(order);
        PostCommand(order, true);
        break;
    case orderkind::END:
        PostCommand(order, false);
        break;
    case orderkind::MARK:
        manager->PushMarkSide(side_);
        break;
    default:
        break;
    }
    order.route.clear();
}

void GPlayerBase::PostCommand(OrderRecord& order, bool endFlag)
{
    GTComManager::Instance()->PushPieceEnd(order.piece, endFlag);
}

void GPlayerBase::FinishPiece(GOActionUnit* piece)
{
    if (!piece || !piece->IsOnMap() || piece->GetSide() != side_)
        return;
    if (map_)
        map_->SetViewMode(0);
    piece->EndAction();
}

// The piece takes precedence over point. With neither, the old focus stays, but the id is replaced
// all the same.
void GPlayerBase::SetFocusFromPiece(GOUnit* piece, const HexPos* point, int id)
{
    if (piece)
        focus_ = piece->GetHexPos();
    else if (point)
        focus_ = *point;
    pendingId_ = id;
}

}  // namespace ov::tactics
