// The side controller of the tactical screen and its human command input.
#include "tactics/screen/gplayer.h"
#include "tactics/screen/gplayer_orders.h"

namespace ov::tactics {

namespace {

// The player whose turn runs; the map command answers reach it through here.
std::mutex g_activeLock;
// Null until MakeActive stores a player, which StartTurn does once the base class accepts the
// turn, and null again after a GPlayer is destroyed. Reads and writes go through g_activeLock.
GPlayer* g_active = nullptr;

// Both are negative because TargetMapClick takes a code of zero or more as an answer code to post
// the click with. CLICK_ATTACK tries the attack first and falls back to a route click.
constexpr int CLICK_ROUTE = -1, CLICK_ATTACK = -2; // ClickCodeOfLetter besides the answer codes

// The unit's own hex counts as the first point. An empty route therefore takes 30 clicked steps:
// the first click makes it 2 points, the thirtieth 31, and the next one gets the warning in
// RouteClick instead of a step.
constexpr size_t MAX_ROUTE_POINTS = 31;

} // namespace

// The answer code a target-hex click of the current command letter in the
// command state is posted with (a step's number or an answer code), or a
// route click or an attack target.
int GPlayer::ClickCodeOfLetter(int letter)
{
    // The case chosen here decides which handler in Answer later gets the click, since the
    // returned code travels with the posted order and comes back through OnMapCommandAnswer.
    // Letters not listed are handled as route entry.
    switch (letter) {
    case CMD_BUILD_BRIDGE:
        return tacstep::BRIDGE_TARGET;
    case CMD_STRENGTHEN:
    case CMD_REPAIR:
        return tacstep::REPAIR_TARGET;
    case CMD_DESTROY:
        return tacstep::DESTROY_TARGET;
    case CMD_JAMMING:
        return tacstep::JAMMING_TARGET;
    case CMD_CHANGE_ARMAMENT:
        return tacstep::ARMAMENT_TARGET;
    case CMD_STAND:
        return ANSWER_HEX_HANDED;
    case CMD_SELF_DESTRUCT:
        return ANSWER_SELF_DESTRUCT_HEX;
    case CMD_MERGE:
        return tacstep::MERGE_TARGET;
    case CMD_REMOVE_MINES:
        return tacstep::MINES_TARGET;
    case CMD_AIR_DROP:
        return tacstep::AIR_DROP_TARGET;
    case CMD_DISBAND:
        return tacstep::DISBAND;
    case CMD_TRANSFORM:
        return ANSWER_TRANSFORM_HEX;
    case CMD_ATTACK:
        return CLICK_ATTACK;
    default:
        return CLICK_ROUTE;
    }
}

GPlayer* GetActiveHumanPlayer()
{
    std::lock_guard guard(g_activeLock);
    return g_active;
}

GPlayer::GPlayer(GUnitGroup* master, GMap* map) : GPlayerBase(master, map)
{
    command_.route.reserve(16384);
}

GPlayer::~GPlayer()
{
    std::lock_guard guard(g_activeLock);
    g_active = nullptr;
}

void GPlayer::ResetForTest()
{
    // Resets the command sequence and its flags in one go under the lock. The port, the recorded
    // inputs and the requests waiting in out_ are left as they are.
    std::lock_guard guard(lock_);
    SetState(kIdle);
    command_ = {};
    returnState_ = kIdle, step_ = tacstep::NONE, result_ = cmdresult::NONE, product_ = -1, placedIndex_ = -1;
    resultFlag_ = fixedDestination_ = repeat_ = endTurnFlag_ = step8Request_ = hasPiece_ = placementPending_ =
        false;
}

void GPlayer::MakeActive()
{
    std::lock_guard guard(g_activeLock);
    g_active = this;
}

bool GPlayer::StartTurn()
{
    // The base class decides first. When it refuses the turn, the player that was active before
    // stays the one that receives the map command answers.
    if (!GPlayerBase::StartTurn())
        return false;
    MakeActive();
    return true;
}

// The result has to be set before the answer it belongs to arrives: the handlers in Answer read
// it, and OnMapCommandAnswer clears it right after them.
void GPlayer::SetCommandResult(int result)
{
    std::lock_guard guard(lock_);
    result_ = result;
}

int GPlayer::GetCommandResult() const
{
    std::lock_guard guard(lock_);
    return result_;
}

bool GPlayer::IsBusy()
{
    // Done before lock_ is taken, here and in Input, so the main thread work does not run inside
    // this player's lock.
    if (port_)
        port_->MainThreadWork();
    return GPlayerBase::IsBusy();
}

// Handles one input record in two phases. Under the lock the state machine runs and gathers its
// requests in out_; after the lock is released Flush sends them. Sending inside the lock would
// keep it held while the map command side works, and an answer needs the same lock in
// OnMapCommandAnswer.
bool GPlayer::Input(const TacInputRecord& record)
{
    if (port_)
        port_->MainThreadWork();
    std::vector<Request> requests;
    bool taken = false;
    {
        std::lock_guard guard(lock_);
        // Keeps the last 64 records: with 64 stored, the oldest goes before the new one is added.
        // Records are kept even when there is no port and nothing is dispatched.
        if (inputs_.size() >= 64)
            inputs_.erase(inputs_.begin());
        inputs_.push_back(record);
        if (!port_)
            return false;
        taken = Dispatch(record);
        // The swap leaves out_ empty for the next input or answer, so no request is sent twice.
        requests.swap(out_);
    }
    Flush(requests);
    return taken;
}

void GPlayer::OnMapCommandAnswer(int answer)
{
    // The slot's lock is left before the player's: a destructor clearing the
    // slot never waits on a player that waits on the slot.
    GPlayer* p = GetActiveHumanPlayer();
    // With no active player the answer is dropped, as it is below when the player has no port.
    if (!p)
        return;
    std::vector<Request> requests;
    {
        std::lock_guard guard(p->lock_);
        if (!p->port_)
            return;
        // The handler must run before the result is cleared, because several handlers choose their
        // branch by it. Clearing it afterwards keeps an old result from deciding a later answer.
        p->Answer(answer);
        p->result_ = cmdresult::NONE;
        requests.swap(p->out_);
    }
    p->Flush(requests);
}

// Sends the requests in the order they were gathered. It runs without lock_. Port calls that a
// handler makes directly, such as ExecuteCommand or PieceSelectWeapon, have already happened by
// then, so they come before every request of the same input.
void GPlayer::Flush(std::vector<Request>& requests)
{
    for (const Request& r : requests) {
        switch (r.kind) {
        case Request::SEND:
            port_->SendMap(r.order);
            break;
        case Request::POST:
            port_->PostMap(r.order);
            break;
        // The answer code goes out with the order and is what Answer later looks up in its table.
        // This is the one kind of request followed by a pause.
        case Request::POST_ANSWER:
            port_->PostMapWithAnswer(r.order, r.answer);
            port_->PauseAfterPost();
            break;
        case Request::APP:
            port_->SendApp(r.message, r.value);
            break;
        case Request::NOTIFY:
            port_->Notify(int(r.value));
            break;
        }
    }
}

// Picks the handler by the current state. The caller holds lock_ and has checked port_, which the
// handlers use without a test of their own.
bool GPlayer::Dispatch(const TacInputRecord& e)
{
    switch (GetState()) {
    case kIdle:
        return InputIdle(e);
    case kSelection:
        return InputSelection(e);
    case kPlacement:
        return InputPlacement(e);
    case kCommand:
        return InputCommandTarget(e);
    case kTargetHex:
        return InputTargetHex(e);
    case kDeployment:
        return InputDeployment(e);
    // The record is not looked at here: each input just serves as a poll of whether the unit has
    // finished moving.
    case kUnitBusy:
        return IsSelectedUnitDone();
    case kAwaitResult:
        return InputAwaitResult();
    // The first input after a resume only moves the state on to the deployment. It counts as
    // taken, and its content is not acted on.
    case kResume:
        SetState(kDeployment);
        return true;
    default:
        return false;
    }
}

HexPos GPlayer::PiecePoint() const
{
    return MakeHexPos(port_->PieceCol(), port_->PieceRow(), port_->PieceLayer());
}

bool GPlayer::IsStepInPlace(const HexPos& point) const
{
    // A point that repeats the route's last one (the unit's own hex before
    // any) goes nowhere, unless the piece stands inside a base or is carried
    // and steps out onto its hex from the route's first point.
    const HexPos last = command_.route.empty() ? PiecePoint() : command_.route.back();
    if (!(point == last))
        return false;
    // Example: with the route holding just the unit's own hex, a click on that hex is a step in
    // place if the piece is the hex top. If it is not, the result is false and the caller adds the
    // hex as a real step out. From two points on, a repeated end is in place whatever the piece's
    // position.
    return command_.route.size() > 1 || port_->PieceIsHexTop();
}

// Clears the flag and the port's piece together, as most handlers rely on hasPiece_ alone before
// they ask the port about the piece.
void GPlayer::ForgetPiece()
{
    hasPiece_ = false;
    port_->ForgetPiece();
}

// Makes a troop the current piece and opens route entry. The caller holds lock_. When the port
// refuses the troop, nothing of the player's state has changed.
bool GPlayer::SelectTroopLocked(int side, int index)
{
    if (!port_->SelectTroop(side, index))
        return false;
    hasPiece_ = true;
    SetState(kCommand);
    // The old command is cleared before the menu is shown, because ShowCommandMenuLocked places
    // the menu at the route's end if there is one. A leftover route would put it at the previous
    // unit's goal.
    command_ = {};
    step8Request_ = false;
    ShowCommandMenuLocked();
    step_ = tacstep::ROUTE;
    return true;
}

void GPlayer::ShowCommandMenuLocked()
{
    if (!command_.route.empty())
        port_->ShowCommandMenu(command_.route.back().col, command_.route.back().row);
    else
        port_->ShowCommandMenu(port_->PieceCol(), port_->PieceRow());
}

bool GPlayer::InputIdle(const TacInputRecord& e)
{
    // While the command queue is busy no idle event is handled, and the record's content has no
    // effect.
    if (port_->CommandQueueBusy())
        return IsCommandPending();
    const int phase = port_->Phase();
    if (port_->SideInPlay(GetSide()) && (phase == turnphase::COMMANDS || phase == turnphase::PRODUCTION))
        return HandleIdleEvent(e);
    return false;
}

bool GPlayer::HandleIdleEvent(const TacInputRecord& e)
{
    // A piece left from an earlier selection is given up on any idle event, before the event is
    // examined, so each selection starts without an old route.
    if (hasPiece_) {
        command_ = {};
        ForgetPiece();
    }
    switch (e.kind) {
    case tacinput::HEX_CLICK: {
        if (!port_->IsInside(e.first, e.second))
            return false;
        // The count decides the click: with 0 units a plain click is posted but not taken, with 1
        // it is posted as a selection, with 3 it is posted as a stack choice. An INFO click opens
        // the detail from 1 unit up, so on a stack of 3 it never reaches the stack choice.
        const int count = port_->CountVisibleAt(GetSide(), e.first, e.second);
        clicked_ = MakeHexPos(e.first, e.second, 0);
        const HexClickOrder hex{e.first, e.second};
        if (count == 0) {
            if (e.sub == tacinput::PLAIN)
                PostAnswer(hex, ANSWER_IDLE_CLICK);
            return false;
        }
        if (count == 1 || e.sub == tacinput::INFO) {
            if (e.sub == tacinput::PLAIN) {
                Notify(tacnotice::UNIT_SELECTED);
                PostAnswer(hex, ANSWER_IDLE_CLICK);
                SetState(kAwaitResult);
                return true;
            }
            if (e.sub != tacinput::INFO)
                return false;
            port_->OpenUnitDetail(e.first, e.second);
            return true;
        }
        if (e.sub != tacinput::PLAIN)
            return false;
        PostAnswer(hex, ANSWER_IDLE_CLICK);
        step_ = tacstep::STACK_CHOICE;
        SetState(kAwaitResult);
        return true;
    }
    case tacinput::END_TURN: {
        const int phase = port_->Phase();
        // The end of the turn is only requested here. The phase decides now where the wait will
        // lead: returnState_ is kDeployment from the command phase and kIdle from production, and
        // InputAwaitResult reads it when the request is settled.
        if (endTurnFlag_) {
            SendApp(ov::MSG_TROOP_LIST);
            port_->SetEndRequest(true);
            step_ = tacstep::END_REQUEST;
            SetState(kAwaitResult);
            returnState_ = phase == turnphase::COMMANDS ? kDeployment : kIdle;
            return true;
        }
        if (phase == turnphase::COMMANDS) {
            SendApp(ov::MSG_END_HUMAN_TURN);
            if (port_->RuleOption1())
                SetState(kDeployment);
            else
                SetMarkFlag(true);
        } else if (phase == turnphase::PRODUCTION) {
            SendApp(ov::MSG_END_PRODUCTION);
            SetMarkFlag(true);
        }
        return true;
    }
    case tacinput::END_REQUEST:
        port_->SetEndRequest(false);
        step_ = tacstep::END_REQUEST;
        SetState(kAwaitResult);
        break;
    case tacinput::SELECT_TROOP:
        if (e.sub == tacinput::PLAIN || e.sub == tacinput::SELECT_ONLY) {
            // A refused troop still counts as taken for a plain selection, but not for
            // SELECT_ONLY.
            if (!SelectTroopLocked(e.first, e.second))
                return e.sub == tacinput::PLAIN;
            const SelectTroopOrder troop{e.first, e.second};
            if (e.sub == tacinput::SELECT_ONLY) {
                Notify(tacnotice::UNIT_SELECTED);
                Send(troop);
                break;
            }
            Send(troop);
            Send(WeaponChoiceOrder{weaponchoice::CLEAR_MARKS});
            Notify(tacnotice::DISBAND);
            port_->OpenUnitDialog(port_->ValidTroops(GetSide()) < 2);
            SetState(kCommand);
            // Replaces the ROUTE step that SelectTroopLocked has just set. TargetDisbandAnswer
            // turns down an answer at any step but DISBAND, so without this the dialog's
            // confirmation would have no effect.
            step_ = tacstep::DISBAND;
            return true;
        }
        break;
    case tacinput::DISPLAY_RESET:
        PostAnswer(ResetDisplayOrder{}, ANSWER_DISPLAY_RESET);
        step_ = tacstep::DISPLAY_RESET;
        SetState(kAwaitResult);
        break;
    case tacinput::RESULT:
        // Only a DEPLOYMENT result is consumed here; another one stays in result_ for whoever
        // reads it next.
        if (result_ == cmdresult::DEPLOYMENT) {
            step_ = tacstep::NONE;
            SetState(kDeployment);
            result_ = cmdresult::NONE;
        }
        break;
    default:
        break;
    }
    // Reached by the events that leave the switch with break. They report false even when they
    // changed the state, while the branches that return early skip the key text.
    port_->SetKeyAssignText();
    return false;
}

bool GPlayer::IsSelectedUnitDone()
{
    // With the piece gone there is no animation to wait for, so the stored return state is dropped
    // too and the input starts afresh from idle.
    if (!hasPiece_) {
        SetState(kIdle);
        returnState_ = kIdle;
        result_ = cmdresult::NONE;
        return false;
    }
    if (port_->PieceAnimating())
        return false;
    // returnState_ was set by whoever started the movement: kCommand after a route step in
    // RouteClick, so entry goes on, and kIdle after FinishSequence.
    SetState(returnState_);
    returnState_ = kIdle;
    return true;
}

// Resolves a wait by the step that began it and the result that came in. A branch consumes its
// result by setting it back to NONE, so the next input does not act on it again.
bool GPlayer::InputAwaitResult()
{
    bool taken = false;
    switch (step_) {
    case tacstep::ATTACK:
        if (result_ == cmdresult::CHOOSE) {
            ForecastClose(-1);
            step_ = tacstep::ATTACK;
            SetState(kSelection);
            result_ = cmdresult::NONE;
            taken = true;
        } else if (result_ == cmdresult::TROOP) {
            if (port_->StackPopupVisible()) {
                port_->CloseStackPopup();
                port_->SetForecastRequested(false);
                step_ = tacstep::POPUP_CLOSED;
            } else {
                step_ = tacstep::ATTACK;
                SetState(kCommand);
            }
            result_ = cmdresult::NONE;
            taken = true;
        } else if (result_ == cmdresult::NOTHING) {
            // The sequence is cancelled before the piece is forgotten, since CancelSequence clears
            // the piece's move steps only while hasPiece_ is set.
            CancelSequence();
            SetState(kIdle);
            step_ = tacstep::NONE;
            result_ = cmdresult::NONE;
            if (hasPiece_)
                ForgetPiece();
            taken = true;
        }
        break;
    case tacstep::POPUP_CLOSED:
        ForecastClose(-1);
        if (result_ == cmdresult::DECLINED) {
            step_ = tacstep::ATTACK;
            SetState(kCommand);
            result_ = cmdresult::NONE;
        }
        break;
    case tacstep::STACK_CHOICE:
        if (result_ == cmdresult::CHOOSE) {
            step_ = tacstep::NONE;
            SetState(kSelection);
            result_ = cmdresult::NONE;
            taken = true;
        } else if (result_ == cmdresult::TROOP) {
            if (hasPiece_) {
                ShowCommandMenuLocked();
                SendApp(ov::MSG_MESSAGE_DIALOG);
            }
            step_ = tacstep::UNIT_PICKED;
            SetState(kCommand);
            result_ = cmdresult::NONE;
            taken = true;
        }
        break;
    case tacstep::END_REQUEST:
        if (result_ == cmdresult::NOTHING) {
            step_ = tacstep::NONE;
            // returnState_ is read before it is reset two lines down. An end request made in the
            // command phase leads back to the deployment, any other to idle.
            SetState(returnState_ == kDeployment ? kDeployment : kIdle);
            result_ = cmdresult::NONE;
            returnState_ = kIdle;
            taken = true;
        }
        break;
    case tacstep::SPECIAL_CHOICE:
        if (result_ == cmdresult::CHOOSE) {
            step_ = tacstep::SPECIAL_CHOICE;
            SetState(kSelection);
            result_ = cmdresult::NONE;
        }
        break;
    default:
        break;
    }
    // Covers a wait for which no result has come as well as one just consumed without a change of
    // state: the input falls back to idle. A result that no branch above matched is kept, and the
    // wait goes on.
    if (GetState() == kAwaitResult && result_ == cmdresult::NONE)
        SetState(kIdle);
    return taken;
}

// Gives up a sequence that has not been completed: route, move steps and an unbooked placement.
// State, step and result are left to the caller.
void GPlayer::CancelSequence()
{
    command_.route.clear();
    if (hasPiece_)
        port_->PieceClearMoveSteps();
    if (placementPending_)
        DropPlacement(false);
}

// Ends the unit's sequence for good. The placement is committed before its data is cleared, and
// the END command goes out with the route still in it. The state is kUnitBusy with kIdle to
// follow, so idle input returns once the piece has stopped animating. With resetResult false the
// pending result survives.
void GPlayer::FinishSequence(bool resetResult)
{
    CommitPlacement();
    command_.kind = orderkind::END;
    SetState(kUnitBusy);
    returnState_ = kIdle;
    step_ = tacstep::NONE;
    if (resetResult)
        result_ = cmdresult::NONE;
    ClearPlacement();
    fixedDestination_ = false;
    port_->ExecuteCommand(command_);
}

// Does nothing when no forecast is shown, so callers need not test first. The result is handed
// over before the window is hidden; the callers here pass -1, while an accepted attack goes
// through RouteClick with 1.
void GPlayer::ForecastClose(int result, bool posted)
{
    if (!port_->ForecastVisible())
        return;
    port_->ForecastReset(result);
    port_->ForecastHide();
    if (posted)
        PostFixedOrNot();
    else
        SendFixedOrNot();
}

void GPlayer::StepBackOnce(bool back)
{
    // Route and piece go back together so that they keep matching. A route of A, B, C becomes A,
    // B, and the menu shown next stands at B; once the route is empty it stands at the piece.
    if (back) {
        if (!command_.route.empty())
            command_.route.pop_back();
        port_->PieceStepBack();
    }
    ShowCommandMenuLocked();
    SetState(kCommand);
    step_ = tacstep::ROUTE;
}

bool GPlayer::InputCommandTarget(const TacInputRecord& e)
{
    // The piece can vanish during command entry. The sequence is then ended with the result kept,
    // and the cancel order is posted so the map command side gives up its command as well.
    if (!hasPiece_) {
        ForecastClose(-1);
        FinishSequence(false);
        PostAnswer(PrepareOrder{CMD_CANCEL}, ANSWER_ROUTE_CANCELLED);
        return true;
    }
    using Handler = bool (GPlayer::*)(const TacInputRecord&);
    struct Entry
    {
        int kind;
        Handler handler;
    };
    // Input kinds that are no plain menu command. A kind not in this table goes on to
    // TargetMenuChoice, which returns false for what it does not know.
    static constexpr Entry TABLE[] = {
        {tacinput::LEAVE, &GPlayer::TargetCancel},
        {tacinput::HEX_CLICK, &GPlayer::TargetMapClick},
        {tacinput::ROUTE_DONE, &GPlayer::TargetRouteDone},
        {tacinput::MOVE, &GPlayer::TargetWeaponWindow},
        {tacinput::WEAPON_SLOT_0, &GPlayer::TargetWeaponSlot},
        {tacinput::WEAPON_SLOT_0 + 1, &GPlayer::TargetWeaponSlot},
        {tacinput::WEAPON_SLOT_0 + 2, &GPlayer::TargetWeaponSlot},
        {tacinput::WEAPON_SLOT_3, &GPlayer::TargetWeaponSlot},
        {tacinput::UNIT_LEFT, &GPlayer::TargetBackToSelection},
        {tacinput::DIALOG_ANSWER, &GPlayer::TargetDisbandAnswer},
    };
    for (const Entry& entry : TABLE)
        if (entry.kind == e.kind)
            return (this->*entry.handler)(e);
    return TargetMenuChoice(e);
}

// Cancel: back to the command menu when the piece can go back, else to idle.
bool GPlayer::TargetCancel(const TacInputRecord&)
{
    // The restored position decides whether there is anything to go back to. When there is, route
    // entry continues with the same piece; otherwise the whole selection is given up.
    if (port_->PieceRestoreSavedPos()) {
        port_->PieceStepBack();
        ShowCommandMenuLocked();
        SetState(kCommand);
        step_ = tacstep::ROUTE;
    } else {
        port_->PieceClearMoveSteps();
        SetState(kIdle);
        step_ = tacstep::NONE;
        // A placed unit given up is taken back, as every other cancel does.
        if (placementPending_)
            DropPlacement(false);
        if (hasPiece_)
            ForgetPiece();
    }
    return true;
}

// A map click: a target hex, an attack target or a route point (sub 0); the
// right button steps back or gives the sequence up (sub 1).
bool GPlayer::TargetMapClick(const TacInputRecord& e)
{
    if (e.sub == tacinput::PLAIN) {
        const int code = ClickCodeOfLetter(port_->CurrentLetter());
        if (code >= 0)
            return RequestTargetHex(e, code);
        // An attack click that RequestAttackTarget does not take is tried as a route click, so a
        // unit can still move while the attack command is chosen.
        if (code == CLICK_ATTACK && RequestAttackTarget(e))
            return true;
        return RouteClick(e);
    }
    if (e.sub == tacinput::INFO) {
        bool forecastClosed = false;
        // Remembered because a right click that closed a forecast should not also lose the unit:
        // the give-up branch below forgets the piece only when no forecast was closed.
        if (port_->ForecastRequested() && port_->ForecastVisible()) {
            ForecastClose(-1);
            forecastClosed = true;
        }
        if (fixedDestination_) {
            command_.route.clear();
            port_->PieceClearMoveSteps();
        } else if (port_->ActionListCount() > 0 || port_->CurrentLetter() == LETTER_S) {
            StepBackOnce();
        } else {
            CancelSequence();
            SetState(kIdle);
            step_ = tacstep::NONE;
            result_ = cmdresult::NONE;
            if (!forecastClosed && hasPiece_)
                ForgetPiece();
        }
        // Posted after each of the three branches, and the wait set below replaces the states they
        // chose. AnswerRouteCancelled then decides by what is left: A, B stepped back to A returns
        // to route entry, while A stepped back to an empty route ends in idle.
        PostAnswer(PrepareOrder{CMD_CANCEL}, ANSWER_ROUTE_CANCELLED);
        step_ = tacstep::ROUTE_CANCEL;
        SetState(kAwaitResult);
        return true;
    }
    return false;
}

// The route is finished: its last hex is handed over.
bool GPlayer::TargetRouteDone(const TacInputRecord& e)
{
    if (e.sub != tacinput::PLAIN)
        return false;
    SendFixedOrNot();
    Notify(tacnotice::ROUTE_END);
    if (command_.route.empty())
        command_.route.push_back(PiecePoint());
    // A copy, not a reference: push_back on the next line may move the route's storage, and the
    // point is still read for the orders below.
    const HexPos last = command_.route.back();
    // The end is stored twice to mark the route as finished where it stands: A, B becomes A, B, B,
    // and a unit that has not moved gets its own hex twice.
    command_.route.push_back(last);
    if (!fixedDestination_)
        Send(HexClickOrder{last.col, last.row});
    PostAnswer(HexClickOrder{last.col, last.row}, ANSWER_HEX_HANDED);
    SetState(kAwaitResult);
    return true;
}

// The weapon window opens.
bool GPlayer::TargetWeaponWindow(const TacInputRecord& e)
{
    if (e.sub == tacinput::PLAIN) {
        Notify(tacnotice::MOVE);
        Send(WeaponChoiceOrder{weaponchoice::WEAPON_WINDOW});
        return true;
    }
    return false;
}

// One of the four weapon slots chosen for the attack.
bool GPlayer::TargetWeaponSlot(const TacInputRecord& e)
{
    if (e.sub != tacinput::PLAIN)
        return false;
    // The slot index is the distance from the first slot's input kind, so WEAPON_SLOT_0 + 2
    // selects slot 2. The piece has its weapon before the two orders below are sent.
    port_->PieceSelectWeapon(e.kind - tacinput::WEAPON_SLOT_0);
    Send(WeaponSlotOrder{CMD_ATTACK});
    Send(WeaponChoiceOrder{weaponchoice::ATTACK});
    return true;
}

// Back to the unit selection.
bool GPlayer::TargetBackToSelection(const TacInputRecord&)
{
    if (step_ == tacstep::ATTACK)
        ForecastClose(-1, true);
    SetState(kSelection);
    return true;
}

// The disband question's answer (step DISBAND).
bool GPlayer::TargetDisbandAnswer(const TacInputRecord& e)
{
    // An answer that arrives after the step has moved on is not taken, so a late dialog cannot
    // disband a unit that is already being given another command.
    if (step_ != tacstep::DISBAND)
        return false;
    // The placement is committed first. The posted order comes back to AnswerCommandCancelled,
    // which forgets the piece and returns to idle. Declining leaves the state at kCommand and
    // resets just the step.
    if (e.sub == tacinput::CONFIRMED) {
        CommitPlacement();
        PostAnswer(PrepareOrder{CMD_DISBAND}, ANSWER_COMMAND_CANCELLED);
        step_ = tacstep::DISBAND;
        SetState(kAwaitResult);
        return true;
    }
    step_ = tacstep::NONE;
    return false;
}

// Menu choices with a command letter, and the unit dialog (tacinput::DISBAND).
bool GPlayer::TargetMenuChoice(const TacInputRecord& e)
{
    // One row drives a plain choice: notify, send the weapon choices, hand over the letter, then
    // change the state. MERGE, for example, posts its letter with MERGE_TARGET and waits until
    // AnswerPrepared opens the target hex. BUILD_BRIDGE sends its letter without an answer code
    // and enters kTargetHex at once.
    struct MenuCommand
    {
        int kind, notify;
        int sends[2];       // weapon choices sent first, NO_CHOICE none
        int letter, answer; // the answer code it is posted with, or POSTED / SENT
        int step, state;    // the state then, or FINISH / STAY
    };
    constexpr int NO_CHOICE = -1;
    // POSTED and SENT share a column with the answer codes, as FINISH and STAY below do with the
    // states. A real code or state of -1 or -2 would be mistaken for them.
    constexpr int POSTED = -1; // a plain post
    constexpr int SENT = -2;   // a send
    constexpr int FINISH = -1; // the sequence finishes
    constexpr int STAY = -2;   // the state and step stay
    namespace step = tacstep;
    namespace note = tacnotice;
    namespace choice = weaponchoice;
    // clang-format off
    static const MenuCommand MENU[] = {
        {tacinput::DESTROY, note::DESTROY, {choice::DESTROY, NO_CHOICE}, CMD_DESTROY,
         step::DESTROY_TARGET, step::DESTROY_TARGET, kAwaitResult},
        {tacinput::CHANGE_ARMAMENT, note::CHANGE_ARMAMENT, {NO_CHOICE, NO_CHOICE}, CMD_CHANGE_ARMAMENT,
         step::ARMAMENT_TARGET, step::ARMAMENT_TARGET, kAwaitResult},
        {tacinput::OCCUPY, note::OCCUPY, {NO_CHOICE, NO_CHOICE}, CMD_OCCUPY, step::OCCUPY, step::NONE, STAY},
        {tacinput::RESUPPLY, note::RESUPPLY, {NO_CHOICE, NO_CHOICE}, CMD_RESUPPLY,
         step::RESUPPLY_TARGET, step::NONE, STAY},
        {tacinput::REPAIR, note::REPAIR, {choice::CLEAR_MARKS, choice::REPAIR}, CMD_REPAIR,
         step::REPAIR_TARGET, step::REPAIR_TARGET, kAwaitResult},
        {tacinput::TRANSFORM, note::TRANSFORM, {NO_CHOICE, NO_CHOICE}, CMD_TRANSFORM, POSTED, step::NONE, FINISH},
        {tacinput::JAMMING, note::JAMMING, {NO_CHOICE, NO_CHOICE}, CMD_JAMMING, POSTED, step::NONE, FINISH},
        {tacinput::AIR_DROP, note::AIR_DROP, {choice::CLEAR_MARKS, NO_CHOICE}, CMD_AIR_DROP,
         SENT, step::AIR_DROP_TARGET, kTargetHex},
        {tacinput::BUILD_BRIDGE, note::BUILD_BRIDGE, {choice::CLEAR_MARKS, choice::BUILD_BRIDGE}, CMD_BUILD_BRIDGE,
         SENT, step::BRIDGE_TARGET, kTargetHex},
        {tacinput::BUILD_PILLBOX, note::BUILD_PILLBOX, {NO_CHOICE, NO_CHOICE}, CMD_BUILD_PILLBOX,
         POSTED, step::NONE, FINISH},
        {tacinput::REMOVE_MINES, note::REMOVE_MINES, {choice::CLEAR_MARKS, choice::REMOVE_MINES}, CMD_REMOVE_MINES,
         SENT, step::MINES_TARGET, kTargetHex},
        {tacinput::MERGE, note::MERGE, {choice::CLEAR_MARKS, choice::MERGE}, CMD_MERGE,
         step::MERGE_TARGET, step::MERGE_TARGET, kAwaitResult},
        {tacinput::BUILD_AIRFIELD, note::BUILD_AIRFIELD, {NO_CHOICE, NO_CHOICE}, CMD_BUILD_AIRFIELD,
         POSTED, step::NONE, FINISH},
    };
    // clang-format on
    for (const MenuCommand& m : MENU) {
        if (m.kind != e.kind)
            continue;
        // Focus and unfocus only change what is shown: neither touches the step or the state, and
        // both report false. A focused command that is missing from PREVIEW sends nothing.
        if (e.sub == tacinput::FOCUS) {
            // The weapon commands shown again: the destroy command with no slot chosen,
            // the others with the window's own slot.
            static const int PREVIEW[][2] = {{tacinput::DESTROY, CMD_DESTROY},      {tacinput::REPAIR, CMD_REPAIR},
                                             {tacinput::JAMMING, CMD_JAMMING},      {tacinput::AIR_DROP, CMD_AIR_DROP},
                                             {tacinput::BUILD_BRIDGE, CMD_BUILD_BRIDGE}, {tacinput::MERGE, CMD_MERGE}};
            constexpr int NO_SLOT = -1, OWN_SLOT = 0; // the window's own slot: carried, not read
            for (const auto& pv : PREVIEW)
                if (pv[0] == e.kind)
                    Send(PrepareAgainOrder{
                        pv[1], (e.kind == tacinput::DESTROY || e.kind == tacinput::MERGE) ? NO_SLOT : OWN_SLOT});
            return false;
        }
        if (e.sub == tacinput::UNFOCUS) {
            Send(MarksOrder{MarksAction::RESTORE});
            SendFixedOrNot();
            return false;
        }
        if (e.sub != tacinput::PLAIN)
            return false;
        Notify(m.notify);
        for (int v : m.sends)
            if (v != NO_CHOICE)
                Send(WeaponChoiceOrder{v});
        if (e.kind == tacinput::DESTROY)
            Send(MarksOrder{MarksAction::ZERO});
        if (m.answer == POSTED)
            Post(PrepareOrder{m.letter});
        else if (m.answer == SENT)
            Send(PrepareOrder{m.letter});
        else
            PostAnswer(PrepareOrder{m.letter}, m.answer);
        // With FINISH or STAY the row's step is not applied. Occupying, for instance, lists NONE,
        // but its current step stays until AnswerPrepared sets the next one.
        if (m.state == FINISH) {
            FinishSequence(true);
        } else if (m.state != STAY) {
            step_ = m.step;
            SetState(m.state);
            if (e.kind == tacinput::BUILD_BRIDGE)
                repeat_ = false;
        }
        return true;
    }
    // Kept out of the table because no order goes out yet: the dialog asks first, and the step
    // lets TargetDisbandAnswer accept its answer.
    if (e.kind == tacinput::DISBAND && e.sub == tacinput::PLAIN) {
        port_->OpenUnitDialog(port_->ValidTroops(GetSide()) < 2);
        step_ = tacstep::DISBAND;
        return true;
    }
    return false;
}

bool GPlayer::RouteClick(const TacInputRecord& e)
{
    int side = 0, index = 0;
    port_->ActingTroop(&side, &index);
    const uint16_t marks = port_->HexMarks(e.first, e.second);
    // All three conditions are needed: the hex is marked as a target, and the forecast is both
    // visible and holding. Otherwise the click is examined as a move.
    if ((marks & HEX_ATTACK_MARKS) && port_->ForecastVisible() && port_->ForecastHolds()) {
        // The attack target of the open forecast: the attack is accepted.
        port_->ForecastReset(1);
        port_->ForecastHide();
        Notify(tacnotice::ATTACK);
        SetState(kAwaitResult);
        lastCommandHex_ = MakeHexPos(e.first, e.second, 0);
        return true;
    }
    // With a fixed destination the second route point stays clickable even when its hex has no
    // move mark. It is point 1 because point 0 is the unit's own hex.
    const bool onPoint1 = fixedDestination_ && command_.route.size() > 1 &&
                          command_.route[1].col == e.first && command_.route[1].row == e.second;
    if ((marks & HEX_MOVE_MARKS) || onPoint1) {
        if (port_->ForecastRequested())
            return false; // the forecast's own target request is still out
        const int letterNow = port_->CurrentLetter();
        if ((letterNow == LETTER_E || letterNow == LETTER_S) &&
            IsStepInPlace(MakeHexPos(e.first, e.second, port_->PieceLayer()))) {
            // The route's end clicked again while a target command is chosen
            // (the unit itself, say, after a declined forecast): no route
            // end to confirm and no step to take. A step in place would count
            // as a move and cost the unit what it may do only unmoved.
            lastCommandHex_ = MakeHexPos(e.first, e.second, 0);
            return true;
        }
        SendFixedOrNot();
        Notify(tacnotice::MOVE);
        if (command_.route.empty())
            command_.route.push_back(PiecePoint());
        const HexPos& last = command_.route.back();
        const HexClickOrder hex{e.first, e.second};
        const int letter = port_->CurrentLetter();
        // For LETTER_E and LETTER_S a click on the route's end is no confirmation. If it was not a
        // step in place either, the unit is stepping out onto its own hex, and the click goes on
        // to be added as a point.
        if (last.col == e.first && last.row == e.second && letter != LETTER_E && letter != LETTER_S) {
            // The route end clicked again confirms the route.
            if (!fixedDestination_)
                Send(hex);
            bool enter = false, occupy = false;
            // Entering a base comes before occupying it, and the occupation is not even asked
            // about when entry is possible. Without a base on the hex both stay false and the
            // route simply ends there.
            if (port_->HexBase(e.first, e.second) > 0) {
                enter = port_->CanEnterBase(side, index, e.first, e.second);
                occupy = !enter && port_->CanOccupy(side, index, e.first, e.second);
            }
            if (enter) {
                Notify(tacnotice::ENTER_BASE);
                Post(PrepareOrder{CMD_STOW});
                FinishSequence(true);
            } else if (occupy) {
                Notify(tacnotice::OCCUPY);
                // The state stays at kCommand here; AnswerPrepared picks up the occupation and
                // either finishes the sequence or returns to route entry.
                PostAnswer(PrepareOrder{CMD_OCCUPY}, tacstep::OCCUPY);
            } else {
                Notify(tacnotice::ROUTE_END);
                PostAnswer(hex, ANSWER_HEX_HANDED);
                SetState(kAwaitResult);
            }
        } else if (command_.route.size() >= MAX_ROUTE_POINTS) {
            port_->OpenWarning(38);
        } else {
            // A further step is carried out at once rather than at the end of the route. The state
            // is kUnitBusy while the piece moves, and returnState_ brings the input back to route
            // entry for the next click.
            command_.route.push_back(MakeHexPos(e.first, e.second, port_->PieceLayer()));
            Send(hex);
            command_.kind = orderkind::MOVE;
            SetState(kUnitBusy);
            returnState_ = kCommand;
            step_ = tacstep::ROUTE;
            port_->ExecuteCommand(command_);
        }
    }
    // Recorded for an unmarked hex too, and the click counts as taken although nothing else
    // happened.
    lastCommandHex_ = MakeHexPos(e.first, e.second, 0);
    return true;
}

bool GPlayer::RequestTargetHex(const TacInputRecord& e, int code)
{
    const uint16_t marks = port_->HexMarks(e.first, e.second);
    // A hex with neither kind of mark is ignored: nothing is posted and the route does not change.
    if (!(marks & HEX_MOVE_MARKS) && !(marks & HEX_ATTACK_MARKS))
        return false;
    if (marks & HEX_MOVE_MARKS) {
        if (command_.route.empty())
            command_.route.push_back(PiecePoint());
        const HexPos point = MakeHexPos(e.first, e.second, port_->PieceLayer());
        // A move mark makes the unit go to the hex before the click is posted. When the unit is
        // already there, the route and the piece stay put and only the click goes out.
        if (!IsStepInPlace(point)) {
            command_.route.push_back(point);
            command_.kind = orderkind::MOVE;
            port_->ExecuteCommand(command_);
        }
    }
    step8Request_ = code == tacstep::AIR_DROP_TARGET;
    PostAnswer(HexClickOrder{e.first, e.second}, code);
    // False even though the click was posted. TargetMapClick passes this on, so the input is
    // reported as not taken.
    return false;
}

// Tells whether a click on the hex would meet the route's end, using the same marks and
// fixed-destination test as RouteClick. It changes nothing and takes lock_ itself, unlike the
// handlers, which run with it held.
bool GPlayer::IsRouteEnd(int col, int row) const
{
    std::lock_guard guard(lock_);
    if (!port_ || GetState() != kCommand || port_->CurrentLetter() != LETTER_D)
        return false;
    const uint16_t marks = port_->HexMarks(col, row);
    if (marks & HEX_ATTACK_MARKS)
        return false;
    const bool onPoint1 = fixedDestination_ && command_.route.size() > 1 && command_.route[1].col == col &&
                          command_.route[1].row == row;
    if (!(marks & HEX_MOVE_MARKS) && !onPoint1)
        return false;
    // With no route yet the end is the unit's own hex, the point RouteClick would put first.
    if (command_.route.empty())
        return hasPiece_ && port_->PieceCol() == col && port_->PieceRow() == row;
    return command_.route.back().col == col && command_.route.back().row == row;
}

// The answers of the map command window, by the code their request was
// posted with: the step that posted it (tacstep::) or a code
// of its own (GPlayer::ANSWER_*). Each runs under the player's lock.
void GPlayer::Answer(int answer)
{
    using Handler = void (GPlayer::*)(const PieceNow&, int);
    struct Entry
    {
        int answer;
        Handler handler;
    };
    // Several codes share a handler, which receives the code to tell them apart. An answer without
    // a row here changes nothing in this function.
    static constexpr Entry TABLE[] = {
        {ANSWER_HEX_HANDED, &GPlayer::AnswerHexHanded},
        {ANSWER_ATTACK, &GPlayer::AnswerAttack},
        {tacstep::DESTROY_TARGET, &GPlayer::AnswerPrepared},
        {tacstep::OCCUPY, &GPlayer::AnswerPrepared},
        {tacstep::MERGE_TARGET, &GPlayer::AnswerPrepared},
        {tacstep::ARMAMENT_TARGET, &GPlayer::AnswerTargetMenu},
        {tacstep::RESUPPLY_TARGET, &GPlayer::AnswerTargetHex},
        {tacstep::BRIDGE_TARGET, &GPlayer::AnswerTargetHex},
        {tacstep::MINES_TARGET, &GPlayer::AnswerTargetHex},
        {ANSWER_COMMAND_CANCELLED, &GPlayer::AnswerCommandCancelled},
        {ANSWER_IDLE_CLICK, &GPlayer::AnswerIdleClick},
        {ANSWER_ROUTE_CANCELLED, &GPlayer::AnswerRouteCancelled},
        {ANSWER_DISPLAY_RESET, &GPlayer::AnswerDisplayReset},
        {ANSWER_SPECIAL_CHOICE, &GPlayer::AnswerSpecialChoice},
    };
    for (const Entry& entry : TABLE) {
        if (entry.answer != answer)
            continue;
        PieceNow now;
        // The piece is examined once, before the handler changes anything. gone and acted are
        // asked only of an existing piece, so both are false without one; handlers that care about
        // a missing piece must test piece as well.
        now.piece = hasPiece_ && port_->PieceExists();
        now.gone = now.piece && port_->PieceGone();
        now.acted = now.piece && port_->PieceActed();
        (this->*entry.handler)(now, answer);
        return;
    }
}

// A hex handed over for a move-like command: the sequence ends when the unit
// acted; otherwise the input goes back to idle (a placed unit that never
// acted is taken back, unless it is gone already: its troop stays as it went).
void GPlayer::AnswerHexHanded(const PieceNow& now, int)
{
    // A piece that acted but is gone does not finish the sequence here; it takes the path below
    // like one that never acted.
    if (now.piece && now.acted && !now.gone) {
        FinishSequence(true);
        return;
    }
    command_.route.clear();
    if (placementPending_)
        DropPlacement(!now.piece || now.gone);
    else if (hasPiece_)
        ForgetPiece();
    SetState(kIdle);
    step_ = tacstep::NONE;
}

// The attack target click, by the window's result.
void GPlayer::AnswerAttack(const PieceNow&, int)
{
    switch (result_) {
    case cmdresult::DECLINED:
        // Declining usually returns to the command with the attack still chosen. From
        // kEndOfCommand there is no command to return to, so the input goes idle.
        if (returnState_ == kEndOfCommand) {
            SetState(kIdle);
            returnState_ = kIdle;
            step_ = tacstep::NONE;
        } else {
            SetState(kCommand);
            step_ = tacstep::ATTACK;
        }
        break;
    case cmdresult::NOTHING:
        // The unit may still be animating, so idle is reached through kUnitBusy instead of
        // directly.
        SetState(kUnitBusy);
        returnState_ = kIdle;
        step_ = tacstep::NONE;
        break;
    case cmdresult::TROOP:
        SetState(kCommand);
        step_ = tacstep::ATTACK;
        break;
    case cmdresult::ACTED:
        if (placementPending_) {
            CommitPlacement();
            port_->EndRunningCommand();
        }
        FinishSequence(true);
        break;
    default:
        break;
    }
    // Cleared whatever the result was. While the request stands, RouteClick refuses clicks on move
    // hexes.
    port_->SetForecastRequested(false);
}

// A command prepared: its target hex (the destroy and merge commands) or the
// route entry again (the occupation).
void GPlayer::AnswerPrepared(const PieceNow& now, int answer)
{
    // A missing, gone or spent unit cannot go on with the command, so no target hex is asked for.
    if (!now.piece || now.gone || now.acted) {
        FinishSequence(true);
        return;
    }
    if (answer == tacstep::DESTROY_TARGET) {
        step_ = tacstep::DESTROY_TARGET;
        SetState(kTargetHex);
    } else if (answer == tacstep::OCCUPY) {
        step_ = fixedDestination_ ? tacstep::AIR_DROP_TARGET : tacstep::ROUTE;
        SetState(kCommand);
    } else {
        step_ = tacstep::MERGE_TARGET;
        SetState(kTargetHex);
    }
}

// The weapon change's target: the command menu again (a troop's result) or
// the target hex again.
void GPlayer::AnswerTargetMenu(const PieceNow& now, int)
{
    if (now.piece && !now.acted) {
        if (result_ == cmdresult::TROOP) {
            ShowCommandMenuLocked();
            SetState(kCommand);
            step_ = tacstep::ROUTE;
        } else if (result_ == cmdresult::TARGET_HEX) {
            SetState(kTargetHex);
            step_ = tacstep::ARMAMENT_TARGET;
        }
        // Any other result leaves the state and step as they were. A unit that is missing or has
        // acted skips this block and ends the sequence.
        return;
    }
    FinishSequence(true);
}

// The target hex of the resupply, the bridge and the mine clearing: with the action list's flag the step
// goes on; without it the route runs as the unit's command.
void GPlayer::AnswerTargetHex(const PieceNow& now, int answer)
{
    // While the flag is set, the same target step is opened again after each answer until the unit
    // has acted or is gone. The answer code can be stored as the step because these requests were
    // posted with step numbers.
    if (port_->ActionFlag9()) {
        if (!now.piece || now.acted || now.gone) {
            FinishSequence(true);
            repeat_ = false;
        } else {
            step_ = answer;
            SetState(kTargetHex);
        }
        return;
    }
    // The same closing order as in FinishSequence, except that the command runs as MOVE instead of
    // END, so the collected route is what gets executed.
    CommitPlacement();
    command_.kind = orderkind::MOVE;
    SetState(kUnitBusy);
    returnState_ = kIdle;
    step_ = tacstep::NONE;
    ClearPlacement();
    fixedDestination_ = false;
    repeat_ = false;
    port_->ExecuteCommand(command_);
}

void GPlayer::AnswerCommandCancelled(const PieceNow&, int)
{
    SetState(kIdle);
    returnState_ = kIdle;
    step_ = tacstep::NONE;
    result_ = cmdresult::NONE;
    // Only the piece and the placement data are dropped here. TargetDisbandAnswer has already
    // committed the placement, so nothing is taken back.
    if (hasPiece_)
        ForgetPiece();
    ClearPlacement();
    fixedDestination_ = false;
}

// An idle click (or the placement's input phase): nothing there, a troop to
// order, a production base or a placement.
void GPlayer::AnswerIdleClick(const PieceNow&, int)
{
    // A pending placement is taken back before ClearPlacement wipes its data. Results other than
    // the three tested in this function leave everything unchanged.
    if (result_ == cmdresult::NOTHING) {
        command_.route.clear();
        // A placement still pending was never booked: taken back.
        if (placementPending_)
            DropPlacement(false);
        command_.kind = orderkind::END;
        SetState(kIdle);
        step_ = tacstep::NONE;
        if (hasPiece_)
            ForgetPiece();
        ClearPlacement();
        fixedDestination_ = false;
    } else if (result_ == cmdresult::TROOP) {
        int side = 0, index = 0;
        // The troop comes from the port, not from the clicked hex, since a stack may hold several
        // and the choice was made on the map command side.
        port_->ActingTroop(&side, &index);
        SelectTroopLocked(side, index);
        SendApp(ov::MSG_MESSAGE_DIALOG);
    } else if (result_ == cmdresult::PRODUCTION || result_ == cmdresult::PLACEMENT) {
        OpenProductionPanel(result_ == cmdresult::PRODUCTION);
    }
}

// The route's command cancelled: the air-drop hex again, the route entry, or
// idle when no route is left.
void GPlayer::AnswerRouteCancelled(const PieceNow&, int)
{
    // Tested first and cleared at once: the first cancel returns to the air-drop hex, and the next
    // one is decided by the route that is left.
    if (fixedDestination_) {
        SetState(kTargetHex);
        step_ = tacstep::AIR_DROP_TARGET;
        fixedDestination_ = false;
    } else if (!command_.route.empty()) {
        SetState(kCommand);
        step_ = tacstep::ROUTE;
    } else {
        SetState(kIdle);
        step_ = tacstep::NONE;
        if (hasPiece_)
            ForgetPiece();
    }
}

void GPlayer::AnswerDisplayReset(const PieceNow&, int)
{
    SetState(kIdle);
    step_ = tacstep::NONE;
}

void GPlayer::AnswerSpecialChoice(const PieceNow&, int)
{
    // Any other result leaves both the state and the step alone.
    if (result_ == cmdresult::DEPLOYMENT) {
        SetState(kDeployment);
        step_ = tacstep::NONE;
    }
}

}  // namespace ov::tactics
