// The real port of a human side's input: document, pieces, windows and the
// map command window (the window number the map command thread announced).
#include "tactics/screen/tac_human_port.h"

#include "rules/corps/corps_funds.h"
#include "tactics/screen/tac_detail_troops.h"

#include "model/document_lock.h"

#include "engine/core/name_hash.h"
#include "model/base_record.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/side_record.h"
#include "model/troop_create.h"
#include "model/troop_record.h"
#include "model/weapon_info.h"
#include "model/weather_holder.h"
#include "rules/commands/command_rules.h"
#include "rules/framework/doc_adapter.h"
#include "rules/framework/engine_window.h"
#include "rules/framework/zq_framework.h"
#include "rules/mapwin/map_win.h"
#include "rules/map/troop_queries.h"
#include "system/p_message.h"
#include "tactics/action_unit.h"
#include "tactics/map_object_pools.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"

#include <chrono>
#include <thread>

using namespace ov::system;
using namespace ov::app;
using namespace ov::core;

namespace ov::tactics {

// One lock for the whole program, made on the first call. It is recursive, so a thread that holds
// it through SendMap can take it again without blocking itself.
std::recursive_mutex& MapCommandHandlerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// The answer callback of the platform's messages: only the answer code is read.
void AnswerCallback(int, UINT, uintptr_t data, LRESULT)
{
    // The data is the answer code PostMapWithAnswer handed over, cast back to int. The call is
    // static, so a late answer needs neither the port nor a player pointer.
    GPlayer::OnMapCommandAnswer(int(data));
}

} // namespace

// Has to be built on the main thread: DropPiece compares its caller with the thread id kept here.
// The screen, document and player are held by reference and must outlive the port.
TacHumanPort::TacHumanPort(GMainWinTactics& screen, ov::model::KVORDocument& doc, GPlayer& player)
    : screen_(screen), doc_(doc), player_(player), mainThread_(std::this_thread::get_id())
{
}

int TacHumanPort::CurrentLetter() const
{
    return screen_.CommandLetter();
}

GOActionUnit* TacHumanPort::Piece() const
{
    // The cast is unchecked, so the player's selection must be a GOActionUnit or null. Null passes
    // through, which is why the piece methods below test Piece() first.
    return static_cast<GOActionUnit*>(player_.GetSelectedUnit());
}

bool TacHumanPort::IsInside(int col, int row) const
{
    return doc_.map().isInsideMap(col, row);
}

// Counts the player's pieces standing on the hex that the side can see. Its own pieces count
// without a visibility test: two of its own and one unseen foreign piece give 2. No unit group
// gives 0.
int TacHumanPort::CountVisibleAt(int side, int col, int row) const
{
    GUnitGroup* group = player_.GetUnitGroup();
    int n = 0;
    for (int i = 0; group && i < group->GetCount(); ++i) {
        GOUnit* piece = group->At(i);
        if (!piece || piece->IsRemoved() || !piece->IsOnMap() || piece->GetColumn() != col ||
            piece->GetRow() != row)
            continue;
        if (piece->GetSide() == side ||
            ov::rules::IsTroopVisibleToSide(doc_, side, piece->GetSide(), piece->GetTroopIndex()))
            ++n;
    }
    return n;
}

int TacHumanPort::Phase() const
{
    return doc_.turn().phase().GetPhase();
}

bool TacHumanPort::SideInPlay(int side) const
{
    return doc_.sides().isSideInPlay(side);
}

uint16_t TacHumanPort::HexMarks(int col, int row) const
{
    return IsInside(col, row) ? doc_.map().getHexMark(col, row) : 0;
}

int TacHumanPort::HexBase(int col, int row) const
{
    // 0 means no base, and also a hex outside the map. Real base numbers start at 1.
    return IsInside(col, row) ? doc_.map().getHexBaseNo(col, row) : 0;
}

bool TacHumanPort::CanEnterBase(int side, int index, int col, int row) const
{
    return ov::rules::canTroopEnterBaseAt(doc_, side, index, col, row);
}

bool TacHumanPort::CanOccupy(int side, int index, int col, int row) const
{
    return ov::rules::canTroopOccupyAt(doc_, side, index, col, row, false);
}

void TacHumanPort::ActingTroop(int* side, int* index) const
{
    // The troop whose command is being given is the map command thread's.
    ov::rules::KVORMainWindow* w = ov::rules::GetAppMainWin();
    if (auto* map = w ? dynamic_cast<ov::rules::KVORMapWin*>(w->getSubWindow()) : nullptr) {
        *side = map->rules().actingSide();
        *index = map->rules().actingTroop();
        return;
    }
    // Reached when there is no main window or its sub window is not a KVORMapWin; the acting troop
    // then comes from the tactical document state.
    tacdoc::getActingTroop(side, index);
}

bool TacHumanPort::RuleOption1() const
{
    return doc_.turn().getRuleOption(ov::model::kOption1Production) != 0;
}

int TacHumanPort::ValidTroops(int side) const
{
    return doc_.sides().countValidTroops(side);
}

void TacHumanPort::SetEndRequest(bool secondFlag)
{
    tacdoc::setEndRequest(1);
    if (secondFlag)
        tacdoc::setEndRequestB(1);
}

bool TacHumanPort::SelectTroop(int side, int index)
{
    // The screen's group keeps every troop's piece by side and index; the
    // player's own group is a filtered copy without those tables.
    GUnitGroup* group = screen_.UnitGroup();
    GOUnit* piece = group ? group->FindByTroop(side, index) : nullptr;
    // The qualified call runs GPlayerBase's own SelectUnit, whatever GPlayer declares under that
    // name. A troop without a piece gives false and leaves the selection as it was.
    return piece && player_.GPlayerBase::SelectUnit(piece);
}

void TacHumanPort::ForgetPiece()
{
    player_.ClearSelectedUnit();
}

int TacHumanPort::PieceCol() const
{
    // -1 stands for no selected piece, since 0 could be a real column; PieceRow does the same.
    return Piece() ? Piece()->GetColumn() : -1;
}

int TacHumanPort::PieceRow() const
{
    return Piece() ? Piece()->GetRow() : -1;
}

int TacHumanPort::PieceLayer() const
{
    return Piece() ? Piece()->GetLayer() : 0;
}

bool TacHumanPort::PieceAnimating() const
{
    return Piece() && Piece()->IsAnimatingAlt();
}

bool TacHumanPort::PieceActed() const
{
    return Piece() && Piece()->GetSnapshot().HasActed();
}

bool TacHumanPort::PieceGone() const
{
    return Piece() && Piece()->IsRemoved();
}

bool TacHumanPort::PieceIsHexTop() const
{
    // Without a piece the answer is true, while the other yes/no questions about the piece answer
    // false.
    return !Piece() || Piece()->IsHexTop();
}

void TacHumanPort::PieceClearMoveSteps()
{
    if (Piece())
        Piece()->ClearMoveSteps();
}

void TacHumanPort::PieceStepBack()
{
    if (Piece())
        Piece()->StepBack();
}

bool TacHumanPort::PieceRestoreSavedPos()
{
    return Piece() && Piece()->RestoreSavedPos();
}

void TacHumanPort::ExecuteCommand(const GPlayerCommand& command)
{
    // The command brings only the kind and the route. The piece is whichever one is selected at
    // this moment, so the selection must be made before the call.
    OrderRecord order;
    order.kind = command.kind;
    order.piece = Piece();
    order.route = command.route;
    player_.ExecuteCommand(order);
}

void TacHumanPort::ShowCommandMenu(int, int)
{
    if (AWindow* menu = screen_.FindChild(tacchild::COMMAND_MENU)) {
        menu->SetVisible(true);
        menu->Open(0);
    }
}

void TacHumanPort::OpenWarning(int message)
{
    // Calls the screen's handler directly instead of queuing a message, so the handler has run by
    // the time this returns.
    screen_.OnMessage(0, ov::REQ_SYSTEM_MESSAGE, uintptr_t(message), 0);
}

void TacHumanPort::OpenUnitDialog(bool lastUnit)
{
    if (AWindow* dialog = screen_.FindChild(lastUnit ? 40 : 39))
        dialog->SetVisible(true);
}

// Sends an order to the map command window while holding the handler lock. The guard is declared
// after `unheld`, so on return the handler lock is released first and the document hold is dealt
// with last.
void TacHumanPort::SendMap(const ov::rules::MapOrder& order)
{
    // The map command thread may hold the lock while it sends to this thread
    // and waits: those sends run here until the lock is free. Its handlers
    // take the document after that lock, so this thread lets go of it first.
    ov::model::DocumentUnheld unheld;
    std::recursive_mutex& lock = MapCommandHandlerLock();
    // A blocking lock here could deadlock: the holder may be waiting for this thread to answer a
    // send. Trying and dispatching in turn lets that send finish. The dispatched messages can run
    // other handlers, so state read before this call may have changed after it.
    while (!lock.try_lock()) {
        PMessage m;
        while (p_peek_message(&m, -1, 0, 0, PM_REMOVE))
            p_dispatch_message(&m);
        // The short sleep keeps the wait from using a full processor core while the lock is busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // try_lock has already taken the lock, so the guard adopts it and only releases it. Locking
    // again would raise the recursive count to 2, and one release would leave the lock held.
    std::lock_guard guard(lock, std::adopt_lock);
    ov::rules::SendMapOrder(MapCommandValue(), order);
}

void TacHumanPort::PostMap(const ov::rules::MapOrder& order)
{
    // Posting does not wait for the handler, so neither the handler lock nor the message loop of
    // SendMap is needed.
    ov::rules::PostMapOrder(MapCommandValue(), order);
}

void TacHumanPort::PostMapWithAnswer(const ov::rules::MapOrder& order, int answer)
{
    ov::rules::PostMapOrderWithAnswer(MapCommandValue(), order, AnswerCallback, uintptr_t(answer));
}

// Picks one of three routes: the two end messages are forwarded to the main window, other messages
// go through the window's sendMessage, and without a main window the screen handles the message
// itself.
void TacHumanPort::SendApp(uint32_t message, intptr_t value)
{
    ov::rules::KVORMainWindow* w = ov::rules::GetAppMainWin();
    // The ends of the human turn and of the production wait are the engine
    // window's own messages.
    if (w && (message == ov::MSG_END_HUMAN_TURN || message == ov::MSG_END_PRODUCTION))
        ov::rules::ForwardToMainWindow(0, message, WPARAM(value), 0);
    else if (w)
        w->sendMessage(message, WPARAM(value), 0);
    else
        screen_.OnMessage(0, message, uintptr_t(value), 0);
}

void TacHumanPort::Notify(int commandId)
{
    doc_.events().applyListIfEnabled({15, commandId, 0, 0, 0});
}

void TacHumanPort::PauseAfterPost()
{
    // Blocks the calling thread for 35 ms; unlike the wait in SendMap, no messages are dispatched
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
}

void TacHumanPort::OpenUnitDetail(int col, int row)
{
    // The detail window opens only over a troop it lists.
    if (!HexHasDetailTroop(col, row))
        return;
    if (AWindow* w = screen_.FindChild(tacchild::UNIT_DETAIL)) {
        // The window is opened before it is given the hex. A child that does not implement
        // TacUnitDetailPort still opens, but is told no hex.
        w->Open(0);
        if (auto* detail = dynamic_cast<TacUnitDetailPort*>(w))
            detail->ShowHex(col, row);
    }
}

void TacHumanPort::PieceSelectWeapon(int slot)
{
    if (Piece())
        Piece()->SelectWeapon(slot);
}

bool TacHumanPort::RuleOption(ov::model::RuleOptionId option) const
{
    return doc_.turn().getRuleOption(option) != 0;
}

TacForecastLink* TacHumanPort::Forecast() const
{
    // Null both when the child does not exist and when it does not implement TacForecastLink, so
    // the forecast methods need only one test for either case.
    return dynamic_cast<TacForecastLink*>(screen_.FindChild(tacchild::FORECAST));
}

bool TacHumanPort::ForecastVisible() const
{
    const AWindow* w = screen_.FindChild(tacchild::FORECAST);
    return Forecast() && w && w->IsVisible();
}

bool TacHumanPort::ForecastHolds() const
{
    return Forecast() && Forecast()->Holds();
}

void TacHumanPort::ForecastTargetHex(int* col, int* row) const
{
    *col = *row = -1;
    if (Forecast())
        Forecast()->TargetHex(col, row);
}

void TacHumanPort::ForecastTargetTroop(int* side, int* index) const
{
    *side = *index = -1;
    if (Forecast())
        Forecast()->TargetTroop(side, index);
}

bool TacHumanPort::ForecastRequested() const
{
    return Forecast() && Forecast()->Requested();
}

void TacHumanPort::SetForecastRequested(bool on)
{
    if (Forecast())
        Forecast()->SetRequested(on);
}

void TacHumanPort::ForecastReset(int result)
{
    if (Forecast())
        Forecast()->Reset(result);
}

void TacHumanPort::ForecastHide()
{
    // A child without the forecast interface is left alone, in line with ForecastVisible, which
    // reports such a child as not visible.
    if (AWindow* w = screen_.FindChild(tacchild::FORECAST); w && Forecast())
        w->SetVisible(false);
}

bool TacHumanPort::StackPopupVisible() const
{
    AWindow* popup = screen_.FindChild(tacchild::STACK_POPUP);
    return popup && popup->IsVisible();
}

void TacHumanPort::CloseStackPopup()
{
    if (AWindow* popup = screen_.FindChild(tacchild::STACK_POPUP))
        popup->Close(0);
}

// Makes a troop of the product on the hex and remembers how to take its cost back. Returns the
// troop's index, or a negative value when the side is outside 0-7, the product is unknown or the
// creation fails.
int TacHumanPort::CreatePlacedTroop(int side, int product, int col, int row)
{
    if (side < 0 || side > 7 || !doc_.tables().isWeaponKnown(product))
        return -1;
    const ov::model::SideRecord& s = doc_.sides().getSide(side);
    // Copied before CreateTroop because `s` is a reference and the cost is booked during creation.
    // With funds of 1000 and a cost of 300, the undo must hold 1000, not 700.
    const PlacedUndo undo{side, -1, s.funds, s.spentTotal, s.productionCount};
    const int members = doc_.tables().getWeaponInfo(product).members;
    const int index = ov::model::CreateTroop(doc_, col, row, side, product, members, HexBase(col, row) > 0);
    // Only a successful creation replaces the undo. There is room for one troop, so a new
    // placement ends the refund of the one before it.
    if (index >= 0) {
        undo_ = undo;
        undo_.index = index;
    }
    return index;
}

// The range tests come first because getTroop may only be asked for an index the side has.
bool TacHumanPort::PlacedTroopUsable(int side, int index) const
{
    if (side < 0 || side > 7 || index < 0 || index >= doc_.sides().getTroopCount(side))
        return false;
    return doc_.sides().getTroop(side, index).IsValid();
}

// Undoes a placement: takes the troop out of its base slot and hex layers, clears its record, then
// gives the cost back if it is still refundable.
void TacHumanPort::DeletePlacedTroop(int side, int index)
{
    if (!PlacedTroopUsable(side, index))
        return;
    ov::model::TroopRecord& t = doc_.sides().getTroop(side, index);
    // Position is copied because the record is cleared further down. Base numbers start at 1 and
    // the base table at 0, so base 5 is getBase(4); occupants store the side plus 1, so side 2 is
    // looked for as 3.
    const int col = t.col, row = t.row;
    // Out of the base slot or the hex it was put in.
    if (const int base = HexBase(col, row); base > 0)
        for (ov::model::BaseOccupant& o : doc_.bases().getBase(base - 1).occupants)
            if (o.side1 == side + 1 && o.index == index)
                o = {};
    for (int layer = 0; layer < 6; ++layer) {
        ov::model::TroopRef r;
        if (doc_.getHexTroop(col, row, layer, r) && r.owner == side && r.index == index)
            doc_.setHexTroop(col, row, layer, 0, 0);
    }
    // The record is reset in place and not removed, so the side's other troops keep their indexes.
    t = {};
    // Refunds only the troop the undo was taken for; after CommitPlacedTroop a deletion returns
    // nothing. The old totals are written back whole, not as a difference, and clearing the undo
    // stops a second refund.
    if (undo_.side == side && undo_.index == index) {
        ov::model::SideRecord& s = doc_.sides().getSide(side);
        ov::rules::StoreSideFunds(s, undo_.funds);
        s.spentTotal = undo_.spent;
        s.productionCount = undo_.placements;
        undo_ = {};
    }
}

void TacHumanPort::CommitPlacedTroop(int side, int, int index)
{
    // Its cost was booked when it was made: it only stops being refundable.
    if (undo_.side == side && undo_.index == index)
        undo_ = {};
}

// Records where the deployed troop stands and makes it the acting troop. Column and row are stored
// as bytes, so they must lie in 0-255. The busy flag is cleared last, after the position and
// acting troop are set.
void TacHumanPort::StartDeployedTroop(int side, int index, int col, int row)
{
    if (!PlacedTroopUsable(side, index))
        return;
    ov::model::TroopRecord& t = doc_.sides().getTroop(side, index);
    t.col = uint8_t(col);
    t.row = uint8_t(row);
    tacdoc::setActingTroop(side, index);
    tacdoc::setMapCommandBusy(false);
}

bool TacHumanPort::PlacePiece(int side, int index)
{
    TacticalMapScene* scene = screen_.Scene();
    GUnitGroup* group = screen_.UnitGroup(); // all pieces, not the side's copy
    if (!scene || !group || !PlacedTroopUsable(side, index))
        return false;
    GOActionUnit* piece = scene->pools.AllocUnit();
    if (!piece)
        return false;
    // The piece joins the group only once it is attached to its troop. If either step fails, it
    // goes back to the pool below, so a failed call does not use up a pool piece.
    if (piece->Attach(&doc_.sides().getTroop(side, index), side, index) && group->Add(piece)) {
        piece->Refresh();
        return true;
    }
    piece->ReleaseFromPool();
    return false;
}

void TacHumanPort::DropPiece(int side, int index)
{
    // The group and the selection are touched on the main thread only. Another thread just leaves
    // the pair in the queue, and the piece stays on the map until MainThreadWork runs.
    if (std::this_thread::get_id() != mainThread_) {
        std::lock_guard guard(dropLock_);
        drops_.emplace_back(side, index);
        return;
    }
    GUnitGroup* group = screen_.UnitGroup(); // all pieces, not the side's copy
    GOUnit* piece = group ? group->FindByTroop(side, index) : nullptr;
    if (!piece)
        return;
    // The selection is cleared before the release; otherwise Piece() would go on returning a piece
    // that is back in the pool. The group lets go of it first for the same reason.
    if (player_.GetSelectedUnit() == piece)
        player_.ClearSelectedUnit();
    group->Remove(piece);
    piece->ReleaseFromPool();
}

bool TacHumanPort::PlacementHint(int side, int index) const
{
    if (!PlacedTroopUsable(side, index))
        return false;
    const ov::model::TroopRecord& t = doc_.sides().getTroop(side, index);
    // The weapon number is checked before getWeaponInfo is asked for it. Troops neither in a base
    // nor carried get no hint.
    if (!(t.IsInBase() || t.IsCarried()) || !doc_.tables().isWeaponKnown(t.weaponNo))
        return false;
    return doc_.tables().getWeaponInfo(t.weaponNo).GetKindGroup() == 0 &&
           ov::model::IsFeatureOnForLevel(4, doc_.turn().getWeather());
}

void TacHumanPort::OpenFormPanel(int mode, bool resultFlag, int state, int col, int row)
{
    // Kept even when the panel does not exist.
    formState_ = state;
    AWindow* panel = screen_.FindChild(tacchild::FORM_PANEL);
    if (!panel)
        return;
    if (auto* form = dynamic_cast<TacFormPort*>(panel)) {
        // A sortie at the clicked hex answers this side's input; the other
        // modes only show the corps.
        if (mode == 0) {
            form->SetSortie(resultFlag ? 1 : 0, state);
            form->SetAnswerReceiver(&player_);
        }
        // Setup comes after the sortie values and the answer receiver, and before the panel opens,
        // so the panel has all its data by the time it is shown.
        form->Setup(mode, col, row);
    }
    panel->Open(0);
}

// Returns whether the hex has a base; the two flags are separate answers. A base hex where nothing
// can be placed still returns true with `placeable` false. Outside the map all three are false.
bool TacHumanPort::DeploymentHex(int col, int row, bool* placeable, bool* production) const
{
    *placeable = *production = false;
    if (!IsInside(col, row))
        return false;
    const int side = doc_.turn().phase().GetCurrentSide();
    *placeable = doc_.getPlaceableLayerMask(col, row, side, true) != 0;
    // `placeable` is judged for the side whose phase it is, but `production` for the acting
    // troop's side. Both start at -1 so that the values are defined before the call.
    int actingSide = -1, actingIndex = -1;
    tacdoc::getActingTroop(&actingSide, &actingIndex);
    std::vector<ov::model::TroopRef> troops;
    ov::rules::ListBaseOccupants(doc_, col, row, troops);
    ov::rules::ListHexTroops(doc_, col, row, troops);
    // Base occupants and troops on the hex are searched as one list, so a producing troop counts
    // in either place. A troop without weapon data is skipped.
    for (const ov::model::TroopRef& r : troops) {
        const ov::model::WeaponInfo_t* w = ov::rules::TroopWeapon(doc_, r.side, r.index);
        if (r.side == actingSide && w && (w->number == 4998 || w->number == 4999))
            *production = true;
    }
    return HexBase(col, row) > 0;
}

void TacHumanPort::SetKeyAssignText()
{
    screen_.SetKeyAssignText(CalcNameHash("ID_KEYASSIGN_SLG"));
}

// Carries out the drops other threads have queued. It must run on the main thread: elsewhere
// DropPiece would only queue the same pairs again.
void TacHumanPort::MainThreadWork()
{
    std::vector<std::pair<int, int>> drops;
    {
        std::lock_guard guard(dropLock_);
        // The swap empties the queue in one step, so the lock is held briefly and is free again
        // while the pieces are dropped. Pairs queued after it wait for the next call.
        drops.swap(drops_);
    }
    for (const auto& [side, index] : drops)
        DropPiece(side, index);
}

}  // namespace ov::tactics
