// The map command window's answers to the tactical screen, as values.
//
// The window (and the rules it runs) tells the screen what the player's
// input came to, asks it for a choice, a dialog or a refresh, and notes what
// the screen should show. Each such message is one answer struct with named
// fields; ScreenAnswerToMessage gives its numbered message, which still
// travels through the message emulation (the threads speak in words), and
// the screen turns the words back into the answer once, with
// ScreenAnswerFromMessage, before its handlers see it. A request's event
// travels in the answer (`done`); the screen signals it, after storing an
// answer word where the request has one.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace ov::model {
class zqCEvent;
}

namespace ov::rules {

struct CandidateListRequest;
struct MergeRequest;
struct ForecastRequest;
struct TroopListRecord;
class ScreenLink;

using ov::model::zqCEvent;

// The thinking window of a computer side's turn opens (MSG_COMMAND_FLAG).
struct CommandFlagAnswer
{
    int flag = 0;
    bool operator==(const CommandFlagAnswer&) const = default;
};
// The order is over: the command panel closes, `done` is signalled (MSG_ORDER_ENDED).
struct OrderEndedAnswer
{
    zqCEvent* done = nullptr;
    bool operator==(const OrderEndedAnswer&) const = default;
};
// The command panel's progress; a positive flag signals the turn's held
// progress event (MSG_COMMAND_PANEL).
struct CommandPanelAnswer
{
    int percent = 0, flag = 0;
    bool operator==(const CommandPanelAnswer&) const = default;
};
// The map refresh step (MSG_MAP_REFRESH).
struct MapRefreshAnswer
{
    bool operator==(const MapRefreshAnswer&) const = default;
};
// Rebuild the troop list and refresh the pieces (MSG_TROOP_LIST).
struct TroopListAnswer
{
    const TroopListRecord* record = nullptr;
    zqCEvent* done = nullptr;
    bool operator==(const TroopListAnswer&) const = default;
};
// The stack popup's choice among the candidates; answer: the chosen entry (REQ_LIST).
struct ChoiceListAnswer
{
    const CandidateListRequest* request = nullptr;
    zqCEvent* done = nullptr;
    bool operator==(const ChoiceListAnswer&) const = default;
};
// The battle forecast; answer 1 attack, -1 closed (REQ_FORECAST).
struct ForecastAnswer
{
    const ForecastRequest* request = nullptr;
    zqCEvent* done = nullptr;
    bool operator==(const ForecastAnswer&) const = default;
};
// A placement at a hex (-1 in either: no hex); answer 1: a unit was placed (REQ_PLACE).
struct PlaceAnswer
{
    int col = -1, row = -1;
    zqCEvent* done = nullptr;
    bool operator==(const PlaceAnswer&) const = default;
};
// The merge dialog; nonzero answer: the merge is accepted (REQ_MERGE_DIALOG).
struct MergeDialogAnswer
{
    const MergeRequest* request = nullptr;
    zqCEvent* done = nullptr;
    bool operator==(const MergeDialogAnswer&) const = default;
};
// A question dialog (13-16); nonzero answer means No (REQ_DIALOG).
struct QuestionAnswer
{
    int question = 0;
    zqCEvent* done = nullptr;
    bool operator==(const QuestionAnswer&) const = default;
};
// The weapon change dialog of a troop; answer: the armament set (REQ_ARMAMENT).
struct ArmamentAnswer
{
    int side = 0, index = 0;
    zqCEvent* done = nullptr;
    bool operator==(const ArmamentAnswer&) const = default;
};
// Show a system message (REQ_SYSTEM_MESSAGE).
struct SystemMessageAnswer
{
    int number = 0;
    zqCEvent* done = nullptr;
    bool operator==(const SystemMessageAnswer&) const = default;
};
// The map command window's number (REQ_MAP_WINDOW).
struct MapWindowAnswer
{
    int window = 0;
    bool operator==(const MapWindowAnswer&) const = default;
};
// The screens' display work is done when `done` is signalled; a nonzero
// flag asks for the events of a priority report (REQ_SYNC).
struct SyncAnswer
{
    int flag = 0;
    zqCEvent* done = nullptr;
    bool operator==(const SyncAnswer&) const = default;
};
// The command result of the player's input (a cmdresult value) and its
// flag: with cmdresult::PRODUCTION the production panel's result flag, with
// any other result a nonzero flag posts the side controller's next step
// (REQ_INPUT_PHASE).
struct InputPhaseAnswer
{
    int result = 0;
    intptr_t flag = 0;
    bool operator==(const InputPhaseAnswer&) const = default;
};
// Refresh the screen, then signal `done` (REQ_SCREEN_REFRESH).
struct ScreenRefreshAnswer
{
    zqCEvent* done = nullptr;
    bool operator==(const ScreenRefreshAnswer&) const = default;
};
// Bring the hex into view (MSG_SHOW_HEX).
struct ShowHexAnswer
{
    int col = -1, row = -1;
    bool operator==(const ShowHexAnswer&) const = default;
};
// A weapon choice is offered: the usable choice, 1 or 2 (REQ_WEAPON_CHOICE).
struct WeaponChoiceAnswer
{
    int usable = 0;
    bool operator==(const WeaponChoiceAnswer&) const = default;
};

using ScreenAnswer =
    std::variant<CommandFlagAnswer, OrderEndedAnswer, CommandPanelAnswer, MapRefreshAnswer, TroopListAnswer,
                 ChoiceListAnswer, ForecastAnswer, PlaceAnswer, MergeDialogAnswer, QuestionAnswer,
                 ArmamentAnswer, SystemMessageAnswer, MapWindowAnswer, SyncAnswer, InputPhaseAnswer,
                 ScreenRefreshAnswer, ShowHexAnswer, WeaponChoiceAnswer>;

// An answer in the screen's words.
struct ScreenAnswerMessage
{
    uint32_t message = 0;
    uintptr_t a = 0;
    intptr_t b = 0;
    bool operator==(const ScreenAnswerMessage&) const = default;
};

ScreenAnswerMessage ScreenAnswerToMessage(const ScreenAnswer& answer);
// The answer a numbered message carries (none for the screen's other messages).
std::optional<ScreenAnswer> ScreenAnswerFromMessage(uint32_t message, uintptr_t a, intptr_t b);
// The request's event in the answer (a notice has none): set and read.
void SetAnswerEvent(ScreenAnswer& answer, zqCEvent* done);
zqCEvent* AnswerEvent(const ScreenAnswer& answer);

// Hands the answer to the screen: sent or posted through the engine window
// (nothing without one), or as a notice of the rules' screen link.
void SendScreenAnswer(const ScreenAnswer& answer);
void PostScreenAnswer(const ScreenAnswer& answer);
void NotifyScreenAnswer(ScreenLink& link, const ScreenAnswer& answer);

} // namespace ov::rules
