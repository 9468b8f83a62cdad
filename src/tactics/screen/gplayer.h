// GPlayer: the side controller the tactical screen makes for every side. It
// keeps the map command's result and result flag that the messages of the map
// command thread set and, for a human side, turns input records (clicks, menu
// choices, dialog answers) into requests to the map command window, commands
// for the command manager and window changes: an event-driven state machine
// whose waiting states are ended by the map command answers.
//
// Everything the machine asks of the world goes through a GPlayerPort: the
// document's hex marks and troop tests, the selected piece, the windows and
// the requests. Without a port the records are only kept.
//
// Threads: input runs on the main thread, the answer callback on the map
// command thread. Both take the player's lock, and neither holds it across a
// request: the requests a handler makes are gathered and sent after the lock
// is left (a sent request runs the map command window's handler, whose result
// message may feed the player its next record).
#pragma once

#include "model/game_messages.h"
#include "model/rule_options.h"
#include "rules/commands/command_rules.h"
#include "rules/mapwin/map_orders.h"
#include "tactics/player_base.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ov::app { class GWindow; }

namespace ov::tactics {

// The command results the map command window hands the controller (rules/mapwin/map_orders.h).
namespace cmdresult = ov::rules::cmdresult;
// The weapon choice's values (WeaponChoiceOrder, rules/mapwin/map_orders.h).
namespace weaponchoice = ov::rules::weaponchoice;

// An input record: kind (command code), two values and a sub-kind.
struct TacInputRecord
{
    int32_t kind = 0, first = 0, second = 0, sub = 0;
};

// The kinds of an input record, by who sends them and what they carry.
namespace tacinput {
inline constexpr int32_t RESULT = 1;         // a map command result was stored; a menu item without a command
inline constexpr int32_t PRODUCT = 2;        // production panel: product number (sub), hex
inline constexpr int32_t LEAVE = 3;          // production panel or stack popup left
inline constexpr int32_t HEX_CLICK = 4;      // map: a hex clicked (sub PLAIN) or its second button (sub INFO)
inline constexpr int32_t HEX_CURSOR = 5;     // map: the cursor moved onto a hex
// The command menu's items (sub PLAIN chosen, FOCUS / UNFOCUS).
inline constexpr int32_t ROUTE_DONE = 6;     // the route's end confirmed
inline constexpr int32_t MOVE = 7;           // the move item: the move's weapon choice
inline constexpr int32_t WEAPON_SLOT_0 = 8;  // WEAPON_SLOT_0 + n: weapon slot n (0-3); slot 0 the attack item
inline constexpr int32_t WEAPON_SLOT_3 = 11;
inline constexpr int32_t DESTROY = 12;       // the commands by their menu items
inline constexpr int32_t CHANGE_ARMAMENT = 13;
inline constexpr int32_t OCCUPY = 14;
inline constexpr int32_t RESUPPLY = 15;
inline constexpr int32_t REPAIR = 16;
inline constexpr int32_t TRANSFORM = 17;
inline constexpr int32_t JAMMING = 18;
inline constexpr int32_t AIR_DROP = 19;
inline constexpr int32_t BUILD_BRIDGE = 20;
inline constexpr int32_t BUILD_PILLBOX = 21;
inline constexpr int32_t REMOVE_MINES = 22;
inline constexpr int32_t DISBAND = 23;       // the unit dialog (the disband question) opens
inline constexpr int32_t MERGE = 24;
inline constexpr int32_t BUILD_AIRFIELD = 25; // no menu item sends it
// The stack popup.
inline constexpr int32_t UNIT_CHOSEN = 30;   // a unit chosen: side code, troop index
inline constexpr int32_t UNIT_LEFT = 31;     // the popup left on a unit: side code, troop index
inline constexpr int32_t SELECT_TROOP = 32;  // side code, troop index; sub PLAIN, INFO or SELECT_ONLY
inline constexpr int32_t END_TURN = 33;      // the end-of-turn button
inline constexpr int32_t END_REQUEST = 34;   // the start menu's end without the end-turn flag path
inline constexpr int32_t DISPLAY_RESET = 36; // the order display reset
inline constexpr int32_t DIALOG_ANSWER = 37; // the unit dialogs' answer (sub: 0 confirms)

// Sub-kinds.
inline constexpr int32_t PLAIN = 0;
inline constexpr int32_t INFO = 1;           // the information variant (the second button)
inline constexpr int32_t SELECT_ONLY = 3;
inline constexpr int32_t CONFIRMED = 0;      // DIALOG_ANSWER: the dialog confirmed
inline constexpr int32_t FOCUS = -1;         // a command menu item got the focus
inline constexpr int32_t UNFOCUS = -2;       // ... or lost it
} // namespace tacinput

// The steps of the human input: what the current state waits on or has
// chosen. A request posted with an answer for a step carries the step's
// number as its answer code (GPlayer::Answer).
namespace tacstep {
inline constexpr int UNIT_PICKED = 0;     // a unit picked by an idle click: its command menu shown
inline constexpr int ROUTE = 1;           // the route entry of the selected unit
inline constexpr int ATTACK = 2;          // the attack target: the forecast asked for or open
inline constexpr int DESTROY_TARGET = 3;  // the destroy command's target hex (and its weapon slot)
inline constexpr int ARMAMENT_TARGET = 4; // the weapon change's target
inline constexpr int RESUPPLY_TARGET = 5;
inline constexpr int REPAIR_TARGET = 6;
inline constexpr int JAMMING_TARGET = 7;
inline constexpr int AIR_DROP_TARGET = 8; // the drop hex: a fixed destination
inline constexpr int BRIDGE_TARGET = 9;
inline constexpr int MINES_TARGET = 10;
inline constexpr int OCCUPY = 13;  // the occupation prepared: the route entry again
inline constexpr int DISBAND = 15; // the disband question open, then its command
inline constexpr int MERGE_TARGET = 16;
inline constexpr int STACK_CHOICE = 20;   // an idle click on a hex: the stack popup or the unit
inline constexpr int ROUTE_CANCEL = 21;   // the route's command cancelled
inline constexpr int END_REQUEST = 22;    // the end of the turn asked for
inline constexpr int POPUP_CLOSED = 24;   // the stack popup closed over the attack target
inline constexpr int DISPLAY_RESET = 25;  // the order display reset
inline constexpr int SPECIAL_CHOICE = 26; // deployment: the choice among a hex's special troops
inline constexpr int NONE = 27;           // no step: the machine's start
} // namespace tacstep

// The command ids of the input's notices (GPlayerPort::Notify): the
// scenario events' trigger "a command was executed" reads them by the event
// system's command names.
namespace tacnotice {
inline constexpr int MOVE = 1;   // a route point, the weapon window
inline constexpr int ATTACK = 2; // the forecast's attack accepted
inline constexpr int OCCUPY = 4;
inline constexpr int TRANSFORM = 5;
inline constexpr int DESTROY = 6; // destroy or bomb
inline constexpr int JAMMING = 7;
inline constexpr int REPAIR = 8;
inline constexpr int ENTER_BASE = 9; // stow or land
inline constexpr int AIR_DROP = 11;
inline constexpr int CHANGE_ARMAMENT = 12;
inline constexpr int BUILD_BRIDGE = 13;
inline constexpr int BUILD_PILLBOX = 14;
inline constexpr int RESUPPLY = 16;
inline constexpr int DISBAND = 17;
inline constexpr int MERGE = 18; // the merge item's command ("m")
inline constexpr int REMOVE_MINES = 20;
inline constexpr int ROUTE_END = 22; // a route end confirmed
inline constexpr int UNIT_SELECTED = 23;
inline constexpr int BUILD_AIRFIELD = 24;
} // namespace tacnotice

// The windows a controller works with (any may be null).
struct GPlayerLinks
{
    ov::app::GWindow* commandMenu = nullptr; // child 2
    ov::app::GWindow* stackPopup = nullptr;  // child 5
    ov::app::GWindow* formPanel = nullptr;   // child 8
    ov::app::GWindow* child3 = nullptr;
    ov::app::GWindow* dialog39 = nullptr;
    ov::app::GWindow* dialog40 = nullptr;
    ov::app::GWindow* warning = nullptr; // child 50
};

// The command the input hands to the command manager: orderkind::MOVE along
// the route, or orderkind::END when the unit's action is finished.
struct GPlayerCommand
{
    int kind = orderkind::MOVE;
    std::vector<HexPos> route; // column, row, altitude layer
};

// Hex mark bits the input reads.
constexpr uint16_t HEX_MOVE_MARKS = 0x000B;
constexpr uint16_t HEX_ATTACK_MARKS = 0x1C04;

// What the input needs of the document, the pieces, the windows and the map
// command window. The tactical screen gives the real one; tests script one.
class GPlayerPort
{
public:
    virtual ~GPlayerPort() = default;
    // Document and map.
    virtual bool IsInside(int col, int row) const = 0;
    virtual int CountVisibleAt(int side, int col, int row) const = 0;
    virtual int Phase() const = 0;
    virtual bool SideInPlay(int side) const = 0;
    virtual bool CommandQueueBusy() const { return false; }
    virtual uint16_t HexMarks(int col, int row) const = 0;
    virtual int CurrentLetter() const = 0;
    virtual int HexBase(int col, int row) const = 0;
    virtual bool CanEnterBase(int side, int index, int col, int row) const = 0;
    virtual bool CanOccupy(int side, int index, int col, int row) const = 0;
    virtual void ActingTroop(int* side, int* index) const = 0;
    virtual bool RuleOption1() const = 0;
    virtual int ActionListCount() const = 0;
    virtual bool ActionFlag9() const = 0;
    virtual int ValidTroops(int side) const = 0;
    virtual void SetEndRequest(bool secondFlag) = 0;
    // The selected piece (the one of the troop last selected).
    virtual bool SelectTroop(int side, int index) = 0;
    virtual void ForgetPiece() = 0;
    virtual bool PieceExists() const = 0;
    virtual int PieceCol() const = 0;
    virtual int PieceRow() const = 0;
    virtual int PieceLayer() const = 0;
    virtual bool PieceAnimating() const = 0;
    virtual bool PieceActed() const = 0;
    virtual bool PieceGone() const = 0;
    // Whether the piece is the one shown on its hex (not inside a base or
    // carried): a step onto its own hex means nothing for such a piece.
    virtual bool PieceIsHexTop() const { return true; }
    virtual void PieceClearMoveSteps() = 0;
    virtual void PieceStepBack() = 0;
    virtual bool PieceRestoreSavedPos() = 0;
    virtual void ExecuteCommand(const GPlayerCommand& command) = 0;
    // Windows.
    virtual void ShowCommandMenu(int col, int row) = 0;
    virtual void OpenWarning(int message) = 0;
    virtual void OpenUnitDialog(bool lastUnit) = 0;
    virtual void SetKeyAssignText() {}
    virtual void OpenUnitDetail(int /*col*/, int /*row*/) {}
    virtual void PieceSelectWeapon(int /*slot*/) {}
    virtual bool RuleOption(ov::model::RuleOptionId /*option*/) const { return false; }
    // The battle forecast window (child 15): whether it shows and holds a
    // forecast, its target, the byte saying a target was asked for, and its
    // reset (-1 closed as cancelled, 1 as accepted).
    virtual bool ForecastVisible() const { return false; }
    virtual bool ForecastHolds() const { return false; }
    virtual void ForecastTargetHex(int* col, int* row) const { *col = *row = -1; }
    virtual void ForecastTargetTroop(int* side, int* index) const { *side = *index = -1; }
    virtual bool ForecastRequested() const { return false; }
    virtual void SetForecastRequested(bool /*on*/) {}
    virtual void ForecastReset(int /*result*/) {}
    virtual void ForecastHide() {}
    // The stack popup (child 5).
    virtual bool StackPopupVisible() const { return false; }
    virtual void CloseStackPopup() {}
    // Placing new troops: a provisional troop of a product at a hex (its index
    // or -1), whether it came back as a usable troop, its delete and the
    // booking of its production, and its start in the deployment phase.
    virtual int CreatePlacedTroop(int /*side*/, int /*product*/, int /*col*/, int /*row*/) { return -1; }
    virtual bool PlacedTroopUsable(int /*side*/, int /*index*/) const { return false; }
    virtual void DeletePlacedTroop(int /*side*/, int /*index*/) {}
    virtual void CommitPlacedTroop(int /*side*/, int /*product*/, int /*index*/) {}
    virtual void StartDeployedTroop(int /*side*/, int /*index*/, int /*col*/, int /*row*/) {}
    // The document's end of the running command (after a placed unit attacked).
    virtual void EndRunningCommand() {}
    // A free piece bound to the troop and added to the unit group (false when
    // the pool has none); its drop takes it out of the group and the pool.
    virtual bool PlacePiece(int /*side*/, int /*index*/) { return false; }
    virtual void DropPiece(int /*side*/, int /*index*/) {}
    // Runs on the main thread before its input and at every busy test: what
    // the answer thread left for it (the unit group is the main thread's).
    virtual void MainThreadWork() {}
    // Whether the hint dialog is armed for a placed troop (in a base or
    // carried, weapon kind group 0, weather with feature 4).
    virtual bool PlacementHint(int /*side*/, int /*index*/) const { return false; }
    // The production panel (child 8): the input state it was opened from, and
    // its opening (mode 0 with a hex for production, 2 without).
    virtual int FormPanelState() const { return 0; }
    virtual void OpenFormPanel(int /*mode*/, bool /*resultFlag*/, int /*state*/, int /*col*/, int /*row*/) {}
    // A deployment click: whether the hex holds a base, whether the acting
    // side may place there, and whether a production troop (weapon 4998 or
    // 4999) of that side is in the base or on the hex.
    virtual bool DeploymentHex(int /*col*/, int /*row*/, bool* placeable, bool* production) const
    {
        *placeable = *production = false;
        return false;
    }
    // Requests, never made under the player's lock.
    virtual void SendMap(const ov::rules::MapOrder& order) = 0;
    virtual void PostMap(const ov::rules::MapOrder& order) = 0;
    virtual void PostMapWithAnswer(const ov::rules::MapOrder& order, int answer) = 0;
    virtual void SendApp(uint32_t message, intptr_t value) = 0;
    virtual void Notify(int commandId) = 0;
    // The pause after a request with answer (35 ms).
    virtual void PauseAfterPost() = 0;
};

class GPlayer : public GPlayerBase
{
public:
    GPlayer(GUnitGroup* master, GMap* map);
    ~GPlayer() override;
    void SetLinks(const GPlayerLinks& links) { links_ = links; }
    const GPlayerLinks& Links() const { return links_; }
    void SetPort(GPlayerPort* port) { port_ = port; }
    // Hands the controller an input record; true when a handler took it.
    bool Input(const TacInputRecord& record);
    // The answer of a request posted with an answer code (map command thread).
    static void OnMapCommandAnswer(int answer);
    bool StartTurn() override;
    bool IsBusy() override;
    void SetCommandResult(int result);
    int GetCommandResult() const;
    void SetResultFlag(bool on) { resultFlag_ = on; }
    bool GetResultFlag() const { return resultFlag_; }
    void SetEndTurnFlag(bool on) { endTurnFlag_ = on; }
    // Makes this the player the answers reach (StartTurn does it too).
    void MakeActive();
    // The records handed so far (the newest 64).
    const std::vector<TacInputRecord>& Inputs() const { return inputs_; }
    // What the tests look at.
    int Step() const { return step_; }
    int ReturnState() const { return returnState_; }
    bool HasPiece() const { return hasPiece_; }
    const std::vector<HexPos>& Route() const { return command_.route; }
    bool FixedDestination() const { return fixedDestination_; }
    void SetFixedDestinationForTest(bool on) { fixedDestination_ = on; }
    void SetStepForTest(int step) { step_ = step; }
    // Back to a new controller's machine (tables run their cases on one player).
    void ResetForTest();
    void SetReturnStateForTest(int state) { returnState_ = state; }
    bool Repeat() const { return repeat_; }
    bool PlacementPending() const { return placementPending_; }
    int PlacedTroop() const { return placedIndex_; }
    // The map window's route end test.
    bool IsRouteEnd(int col, int row) const;

private:
    struct Request
    {
        enum Kind
        {
            SEND,
            POST,
            POST_ANSWER,
            APP,
            NOTIFY
        } kind;
        ov::rules::MapOrder order; // SEND, POST, POST_ANSWER
        uint32_t message;          // APP
        intptr_t value;            // APP, NOTIFY
        int answer;                // POST_ANSWER
    };
    // The answer codes that are not a step's own number.
    enum AnswerCode : int
    {
        ANSWER_HEX_HANDED = 0,         // a route's end or target hex handed over
        ANSWER_ATTACK = 2,             // the attack target click
        ANSWER_SELF_DESTRUCT_HEX = 11, // the self-destruct's target hex (no handler: nothing follows)
        ANSWER_COMMAND_CANCELLED = 15, // CMD_DISBAND prepared: the command given up
        ANSWER_TRANSFORM_HEX = 17,     // the transformation's target hex (no handler: nothing follows)
        ANSWER_IDLE_CLICK = 20,        // a click of the idle input (or input phase 8)
        ANSWER_ROUTE_CANCELLED = 21,   // CMD_CANCEL prepared: the route's command cancelled
        ANSWER_DISPLAY_RESET = 25,     // the order display reset
        ANSWER_SPECIAL_CHOICE = 26     // the choice among a hex's special troops
    };
    // A target-hex click's answer code for the current command letter.
    static int ClickCodeOfLetter(int letter);
    // Command letters of the map command window (a letter is its command's
    // code): route, attack, letter "s".
    static constexpr int LETTER_D = ov::rules::CMD_MOVE, LETTER_E = ov::rules::CMD_ATTACK,
                         LETTER_S = ov::rules::CMD_BOARD;
    void Send(const ov::rules::MapOrder& o) { out_.push_back({Request::SEND, o, 0, 0, 0}); }
    void Post(const ov::rules::MapOrder& o) { out_.push_back({Request::POST, o, 0, 0, 0}); }
    void PostAnswer(const ov::rules::MapOrder& o, int a) { out_.push_back({Request::POST_ANSWER, o, 0, 0, a}); }
    void SendApp(uint32_t m, intptr_t v = 0) { out_.push_back({Request::APP, {}, m, v, 0}); }
    void Notify(int id) { out_.push_back({Request::NOTIFY, {}, 0, id, 0}); }
    void Flush(std::vector<Request>& requests);

    bool Dispatch(const TacInputRecord& e);
    bool SelectTroopLocked(int side, int index);
    void ShowCommandMenuLocked();
    bool InputIdle(const TacInputRecord& e);
    bool HandleIdleEvent(const TacInputRecord& e);
    // The command and route entry: one handler an input kind, then the menu choices.
    bool InputCommandTarget(const TacInputRecord& e);
    bool TargetCancel(const TacInputRecord&);
    bool TargetMapClick(const TacInputRecord& e);
    bool TargetRouteDone(const TacInputRecord& e);
    bool TargetWeaponWindow(const TacInputRecord& e);
    bool TargetWeaponSlot(const TacInputRecord& e);
    bool TargetBackToSelection(const TacInputRecord&);
    bool TargetDisbandAnswer(const TacInputRecord& e);
    bool TargetMenuChoice(const TacInputRecord& e);
    bool RouteClick(const TacInputRecord& e);
    bool RequestTargetHex(const TacInputRecord& e, int code);
    bool IsSelectedUnitDone();
    bool InputAwaitResult();
    // The answers of the map command window (a handler table by answer code).
    void Answer(int answer);
    struct PieceNow
    {
        bool piece = false, gone = false, acted = false;
    };
    void AnswerHexHanded(const PieceNow& now, int answer);
    void AnswerAttack(const PieceNow& now, int answer);
    void AnswerPrepared(const PieceNow& now, int answer);
    void AnswerTargetMenu(const PieceNow& now, int answer);
    void AnswerTargetHex(const PieceNow& now, int answer);
    void AnswerCommandCancelled(const PieceNow& now, int answer);
    void AnswerIdleClick(const PieceNow& now, int answer);
    void AnswerRouteCancelled(const PieceNow& now, int answer);
    void AnswerDisplayReset(const PieceNow& now, int answer);
    void AnswerSpecialChoice(const PieceNow& now, int answer);
    void CancelSequence();
    void FinishSequence(bool resetResult);
    // Target hex, attack target and the selection windows.
    bool InputTargetHex(const TacInputRecord& e);
    bool RequestAttackTarget(const TacInputRecord& e);
    bool InputSelection(const TacInputRecord& e);
    bool SelectionByStep(const TacInputRecord& e);
    bool SelectionCancel();
    void ForecastClose(int result, bool posted = false);
    // Back to the route entry (state 3, step 1), one point and step back first.
    void StepBackOnce(bool back = true);
    // Placement and deployment.
    bool InputPlacement(const TacInputRecord& e);
    bool InputDeployment(const TacInputRecord& e);
    void CommitPlacement();
    void DropPlacement(bool commit);
    void ClearPlacement();
    void OpenProductionPanel(bool production);
    void ForgetPiece();
    ov::rules::OrderStateOrder FixedOrNot() const
    {
        return {fixedDestination_ ? ov::rules::OrderStateNotice::DROP_CHOSEN : ov::rules::OrderStateNotice::STARTED};
    }
    void SendFixedOrNot() { Send(FixedOrNot()); }
    void PostFixedOrNot() { Post(FixedOrNot()); }
    HexPos PiecePoint() const;
    // Whether a route point would be a step that goes nowhere.
    bool IsStepInPlace(const HexPos& point) const;

    mutable std::recursive_mutex lock_;
    GPlayerPort* port_ = nullptr;
    GPlayerLinks links_;
    GPlayerCommand command_;
    std::vector<Request> out_;
    int returnState_ = kIdle, step_ = tacstep::NONE, result_ = cmdresult::NONE;
    int product_ = -1, placedIndex_ = -1;
    bool resultFlag_ = false, fixedDestination_ = false, repeat_ = false, endTurnFlag_ = false,
         step8Request_ = false, hasPiece_ = false, placementPending_ = false;
    HexPos clicked_{}, lastCommandHex_{};
    std::vector<TacInputRecord> inputs_;
};

// The player the map command answers reach (null when none).
GPlayer* GetActiveHumanPlayer();

}  // namespace ov::tactics
