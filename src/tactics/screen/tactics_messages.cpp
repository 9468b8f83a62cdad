// The tactical screen's side of the rules' messages 1135-1270: each request
// that carries an event is answered exactly once, by the child it is handed
// to or at once here; the rest update pieces, marks, the calendar and the
// weather.
#include "tactics/screen/tactics_screen.h"

#include "app/game_options.h"
#include "app/warning_window.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "platform/p_sound_front.h"
#include "rules/turn/game_main_thread.h"
#include "rules/turn/turn_screens.h"
#include "tactics/action_unit.h"
#include "tactics/map_object_pools.h"
#include "tactics/screen/character_voice.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_operations.h"
#include "tactics/screen/target_windows.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"

#include <atomic>

using namespace ov::app;


using ov::model::zqCEvent;

namespace ov::tactics {

namespace {

std::atomic<int> g_mapCommandValue{0};

// The event of the message being answered on this thread, and its signals so far.
thread_local const zqCEvent* tWatched = nullptr;
thread_local int tSignals = 0;

void CountSignal(const zqCEvent* ev)
{
    const bool watched = ev && ev == tWatched;
    if (watched)
        ++tSignals;
    if (TacScreenObserver* o = TacObserver())
        o->OnEventSignalled(ev, watched);
}

zqCEvent* EventOf(uintptr_t word)
{
    return reinterpret_cast<zqCEvent*>(word);
}

void Signal(zqCEvent* ev)
{
    if (ev)
        ev->signal();
}

void Answer(zqCEvent* ev, int value)
{
    if (ev) {
        ev->setAnswer(value);
        ev->signal();
    }
}

} // namespace

void WatchTacticsSignals(bool on)
{
    zqCEvent::SetSignalObserver(on ? CountSignal : nullptr);
}

int MapCommandValue()
{
    return g_mapCommandValue.load();
}

void ForgetMapCommandValue()
{
    g_mapCommandValue = 0;
}

int WarningMessageOfCode(int code)
{
    switch (code) {
    case 0:
        return 16;
    case 1:
        return 12;
    case 5:
        return 10;
    case 6:
        return 11;
    case 7:
        return 9;
    case 8:
        return 17;
    case 11:
        return 14;
    case 12:
        return 8;
    case 14:
        return 15;
    case 15:
        return 13;
    case 16:
        return 7;
    default:
        return -1;
    }
}

bool OccurrenceReport(const int32_t o[6], TacEventReport* out)
{
    const int k = o[0], p = o[2], q = o[3], r = o[4], s = o[5];
    switch (k) {
    case 5:
    case 3:
    case 4:
    case 6:
    case 11:
    case 12:
    case 19:
        *out = {k, p, q + 1, r, s + 1};
        return true;
    case 7:
    case 2:
    case 10:
    case 13:
    case 14:
    case 17:
    case 18:
        *out = {k, p, q + 1, r, s};
        return true;
    case 8:
    case 9:
    case 16:
        *out = {k, p + 1, q, r, s};
        return true;
    case 15:
        *out = {k, p, q, r, s};
        return true;
    default:
        return false;
    }
}

bool GMainWinTactics::HandToChild(int id, uint32_t message, uintptr_t a, intptr_t b, zqCEvent* ev, int mode)
{
    auto* target = dynamic_cast<TacRequestTarget*>(FindChild(id));
    if (!target) {
        Signal(ev); // a missing window must not hang its sender
        return false;
    }
    target->TakeRequest({message, a, b, mode}, ev);
    return true;
}

bool GMainWinTactics::HandAnswerToChild(int id, const ov::rules::ScreenAnswer& answer, int mode)
{
    const ov::rules::ScreenAnswerMessage m = ov::rules::ScreenAnswerToMessage(answer);
    return HandToChild(id, m.message, m.a, m.b, ov::rules::AnswerEvent(answer), mode);
}

void GMainWinTactics::MarkHex(int kind, int col, int row)
{
    if (col < 0 || row < 0)
        return;
    marks_.push_back({kind, col, row, 0, 0});
    if (GMap* map = MapView())
        map->SetMark(kind, col, row);
}

int GMainWinTactics::OnMessage(int, uint32_t message, uintptr_t a, intptr_t b)
{
    // While the screen closes the game is being stopped, and every wait of
    // the rules' threads ends on the stop by itself. A request still queued
    // may carry an event its sender has already given up (a posted 1209),
    // so nothing of it is touched.
    if (closing_)
        return 0;
    TacScreenObserver* o = TacObserver();
    if (!o)
        return HandleMessage(message, a, b);
    // Once signalled, an event may be gone with its sender: its signals are
    // counted as they happen, never read back afterwards.
    const int word = ov::rules::EventWordOf(message);
    const zqCEvent* ev = EventOf(word == 1 ? a : word == 2 ? uintptr_t(b) : 0);
    tWatched = ev;
    tSignals = 0;
    const int result = HandleMessage(message, a, b);
    tWatched = nullptr;
    o->OnMessageDone(message, a, b, result, ev ? tSignals : -1);
    return result;
}

// The handlers of the rules' messages, one a message or a group of messages
// answered alike. Each returns the message's result: 1 when the screen took
// it, 0 when nothing could show (a request's event is signalled all the same).
struct GMainWinTactics::Messages
{
    // One message as the screen receives it: its number and its two words;
    // a request carries its event in the second word.
    struct Message
    {
        uint32_t id;
        uintptr_t a;
        intptr_t b;
        zqCEvent* Event() const { return EventOf(uintptr_t(b)); }
    };
    using Handler = int (*)(GMainWinTactics&, const Message&);

    static Handler Find(uint32_t id);

    // Notices that need nothing more of the screen.
    static int Acknowledge(GMainWinTactics&, const Message&) { return 1; }

    // A request the screen hands to one of its children as it stands; a
    // missing child signals the event at once.
    template <int Child, int Mode = 0> static int ToChild(GMainWinTactics& s, const Message& m)
    {
        s.HandToChild(Child, m.id, m.a, m.b, m.Event(), Mode);
        return 1;
    }

    // A notice that opens one of the screen's windows.
    template <int Child, int Mode> static int OpenChild(GMainWinTactics& s, const Message&)
    {
        if (AWindow* w = s.FindChild(Child))
            w->Open(Mode);
        return 1;
    }

    // Message 1166: the save question opens with the event of the first word.
    static int SaveQuestion(GMainWinTactics& s, const Message& m)
    {
        s.HandToChild(tacchild::SAVE_QUESTION, m.id, m.a, m.b, EventOf(m.a), 2);
        return 1;
    }

    // The occurrences of a command, in their order: turn start and end go to
    // the event manager, the others are kept as reports and trigger events.
    static int Occurrences(GMainWinTactics& s, const Message& m)
    {
        const auto* list = reinterpret_cast<const TacOccurrenceList*>(m.a);
        for (int i = 0; list && list->items && i < list->count; ++i) {
            const int32_t* o = list->items + 6 * i;
            TacEventReport r;
            if (o[0] == 0) {
                s.events_.CheckTurnStart(o[2], s.currentSide_ + 1);
            } else if (o[0] == 1) {
                s.events_.CheckTurnEnd(s.turn_, s.currentSide_);
            } else if (OccurrenceReport(o, &r)) {
                s.eventReports_.push_back(r);
                s.events_.NotifyTrigger(r.kind, r.v1, r.v2, r.v3, r.v4);
                if (o[0] == 5)
                    PlayCharacterVoice(o[2], 0);
            }
        }
        Signal(m.Event());
        return 1;
    }

    static int StackPopupOption(GMainWinTactics& s, const Message&)
    {
        if (auto* port = dynamic_cast<TacStackPopupPort*>(s.FindChild(tacchild::STACK_POPUP)))
            port->SetCallerFlag(1);
        return s.FindChild(tacchild::STACK_POPUP) ? 1 : 0;
    }

    static int ForecastCancel(GMainWinTactics& s, const Message&)
    {
        if (AWindow* w = s.FindChild(tacchild::FORECAST)) {
            w->Close(0);
            w->SetVisible(false);
        }
        return 1;
    }

    // The game is over: the result shows when the screen is idle again.
    static int GameOver(GMainWinTactics& s, const Message& m)
    {
        s.pendingResult_ = s.doc_ ? ov::rules::GameResult(*s.doc_) : -1;
        s.hasPendingResult_ = true;
        s.resultExtra_ = m.b;
        return 1;
    }

    static int RealFight(GMainWinTactics& s, const Message& m)
    {
        s.TakeRealFight(reinterpret_cast<const ov::rules::ZezoZovevRecord*>(m.a), m.Event());
        return 1;
    }

    // A warning by the rules' refusal code; a code without a text signals at once.
    static int Warning(GMainWinTactics& s, const Message& m)
    {
        const int number = WarningMessageOfCode(int(m.a));
        if (number < 0)
            Signal(m.Event());
        else
            s.ShowWarning(number, m.Event(), m.id, m.a);
        return 1;
    }

    static int SoundEffect(GMainWinTactics& s, const Message& m)
    {
        s.PlaySound(int(m.a));
        return 1;
    }

    static int CharacterVoice(GMainWinTactics&, const Message& m)
    {
        PlayCharacterVoice(int(m.a & 0xFFFF), int((m.a >> 16) & 0xFFFF));
        return 1;
    }

    static int BattleResult(GMainWinTactics& s, const Message& m)
    {
        if (!m.a) {
            Signal(m.Event());
        } else {
            s.HandToChild(tacchild::FORECAST, m.id, m.a, m.b, m.Event(), 1);
            GWindow::SetMapUpdateFlag(true);
        }
        return 1;
    }

    static int PhaseEnd(GMainWinTactics& s, const Message&)
    {
        if (GPlayer* p = s.CurrentPlayer())
            p->CancelInput();
        return 1;
    }

    // A side's phase starts; the turn-start display answers when it shows.
    static int PhaseStart(GMainWinTactics& s, const Message& m)
    {
        s.BeginSidePhase();
        if (AWindow* start = s.FindChild(tacchild::TURN_START); start && start->IsVisible())
            s.HandToChild(tacchild::TURN_START, m.id, m.a, m.b, m.Event());
        else
            Signal(m.Event());
        return 1;
    }

    static int Production(GMainWinTactics& s, const Message& m)
    {
        ov::model::KVORDocument* doc = s.doc_;
        if (doc && doc->sides().isSideInPlay(doc->turn().phase().GetCurrentSide()))
            s.HandToChild(tacchild::TURN_START, m.id, m.a, m.b, m.Event(), 1);
        else
            Signal(m.Event());
        if (GPlayer* p = s.CurrentPlayer())
            p->SetCommandResult(cmdresult::DEPLOYMENT);
        s.PostInput(tacinput::RESULT);
        return 1;
    }

    // The occupation dialog with its five values; without them nothing shows.
    static int Occupation(GMainWinTactics& s, const Message& m)
    {
        if (m.a)
            s.HandToChild(tacchild::OCCUPY, m.id, m.a, m.b, m.Event());
        else
            Signal(m.Event());
        return 1;
    }

    static int SignalOnly(GMainWinTactics&, const Message& m)
    {
        Signal(m.Event());
        return 1;
    }

    static int Spoils(GMainWinTactics& s, const Message& m)
    {
        s.OnSpoilsRequest(reinterpret_cast<const int32_t*>(m.a), m.Event());
        return 1;
    }

    static int NewSide(GMainWinTactics& s, const Message&)
    {
        s.UpdateWeatherDisplay();
        s.PlayWeatherSound();
        return 1;
    }

    static int NewTurn(GMainWinTactics& s, const Message&)
    {
        s.AdvanceCalendarStep();
        return 1;
    }

    static int MessageDialog(GMainWinTactics& s, const Message&)
    {
        if (s.messageFlag_) {
            if (AWindow* w = s.FindChild(tacchild::MESSAGE_DIALOG))
                w->Open(3);
            s.messageFlag_ = false;
        }
        return 1;
    }

    static int MessageFlag(GMainWinTactics& s, const Message& m)
    {
        s.messageFlag_ = m.a != 0;
        return 1;
    }

    // --- The map command window's answers, as values ---

    // The thinking window of a computer side's turn.
    static int Take(GMainWinTactics& s, const ov::rules::CommandFlagAnswer& x)
    {
        s.OnThinkingStart(x.flag);
        return 1;
    }
    static int Take(GMainWinTactics& s, const ov::rules::OrderEndedAnswer& x)
    {
        s.OnThinkingEnd(x.done);
        return 1;
    }
    static int Take(GMainWinTactics& s, const ov::rules::CommandPanelAnswer& x)
    {
        s.OnThinkProgress(x.percent, x.flag);
        return 1;
    }

    // The map refresh step: a scroll the turn thread waits on is done.
    static int Take(GMainWinTactics& s, const ov::rules::MapRefreshAnswer&)
    {
        if (s.doc_)
            s.doc_->turn().releaseScrollEvent();
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::TroopListAnswer& x)
    {
        if (TacticalMapScene* scene = s.Scene())
            scene->AddPiecesFromDocument();
        Signal(x.done);
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::ChoiceListAnswer& x)
    {
        return s.OnStackChoice(reinterpret_cast<const TacChoiceRequest*>(x.request), x.done);
    }

    static int Take(GMainWinTactics& s, const ov::rules::ForecastAnswer& x)
    {
        s.OnForecastRequest(reinterpret_cast<const TacForecastRequest*>(x.request), x.done);
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::PlaceAnswer& x) { return s.OnPlacementRequest(x); }

    // The merge dialog answers the waiting map command thread itself.
    static int Take(GMainWinTactics& s, const ov::rules::MergeDialogAnswer& x)
    {
        s.HandAnswerToChild(tacchild::MERGE, x);
        return 1;
    }

    // Questions 13-16 by their dialogs; any other is answered 1 (No).
    static int Take(GMainWinTactics& s, const ov::rules::QuestionAnswer& x)
    {
        const int q = x.question;
        const int id = (q == 13 || q == 15) ? tacchild::DIALOG_13
                       : q == 14            ? tacchild::DIALOG_14
                       : q == 16            ? tacchild::DIALOG_16
                                            : -1;
        if (id < 0)
            Answer(x.done, 1);
        else
            s.HandAnswerToChild(id, x, 2);
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::ArmamentAnswer& x)
    {
        s.HandAnswerToChild(tacchild::WEAPON_CHANGE, x);
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::SystemMessageAnswer& x)
    {
        s.ShowWarning(x.number, x.done, ov::REQ_SYSTEM_MESSAGE, ov::rules::ScreenAnswerToMessage(x).a);
        return 1;
    }

    static int Take(GMainWinTactics&, const ov::rules::MapWindowAnswer& x)
    {
        g_mapCommandValue = x.window;
        return 1;
    }

    // With scenario events the request waits for them (the event step
    // signals it); the flag asks for the events of a priority report.
    static int Take(GMainWinTactics& s, const ov::rules::SyncAnswer& x)
    {
        if (s.doc_ && s.doc_->HasScenarioEvents() && !s.startRequest_ && x.done)
            s.KeepStartRequest(x.done, x.flag != 0);
        else
            Signal(x.done);
        return 1;
    }

    // The command result goes to a side controller the player drives; with
    // a production result the flag is the production panel's result flag,
    // with any other a nonzero flag posts the controller's next step.
    static int Take(GMainWinTactics& s, const ov::rules::InputPhaseAnswer& x)
    {
        GPlayer* p = s.CurrentPlayer();
        intptr_t rest = x.flag;
        if (x.result == cmdresult::PRODUCTION) {
            if (p)
                p->SetResultFlag(x.flag != 0);
            rest = 0;
        }
        if (p && !p->IsAutoControlled())
            p->SetCommandResult(x.result);
        if (rest)
            s.PostInput(tacinput::RESULT);
        return 1;
    }

    static int Take(GMainWinTactics&, const ov::rules::ScreenRefreshAnswer& x)
    {
        Signal(x.done);
        return 1;
    }

    // The hex refresh step: the hex is in view, the scroll's waiter goes on.
    static int Take(GMainWinTactics& s, const ov::rules::ShowHexAnswer& x)
    {
        s.MarkHex(4, x.col, x.row);
        if (s.doc_)
            s.doc_->turn().releaseScrollEvent();
        return 1;
    }

    // Notices that need nothing more of the screen.
    static int Take(GMainWinTactics&, const ov::rules::WeaponChoiceAnswer&) { return 1; }

    // --- The rules' notices, as values ---

    // Notices that need nothing more of the screen.
    static int Take(GMainWinTactics&, const ov::rules::RouteWalkedNote&) { return 1; }
    static int Take(GMainWinTactics&, const ov::rules::DamageNote&) { return 1; }
    static int Take(GMainWinTactics&, const ov::rules::BridgeMarkNote&) { return 1; }
    static int Take(GMainWinTactics&, const ov::rules::BuiltNote&) { return 1; }

    static int Take(GMainWinTactics& s, const ov::rules::StrayImpactNote& x)
    {
        s.MarkHex(1, x.at.col, x.at.row);
        s.PlaySound(ov::platform::se::HEX_HIT);
        return 1;
    }
    static int Take(GMainWinTactics& s, const ov::rules::DestroyedNote& x)
    {
        s.MarkHex(2, x.at.col, x.at.row);
        s.PlaySound(ov::platform::se::HEX_HIT);
        return 1;
    }

    // The view follows only with the document's follow-view byte, which
    // it does not keep yet: the hexes are marked where they are.
    static int Take(GMainWinTactics& s, const ov::rules::AttackNote& x)
    {
        s.MarkHex(5, x.attacker.col, x.attacker.row);
        s.MarkHex(5, x.target.col, x.target.row);
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::SplashNote& x)
    {
        s.MarkHex(1, x.at.col, x.at.row);
        return 1;
    }

    // The battle is over: its result shows again when a forecast went
    // before it; otherwise the heads-up windows come back.
    static int Take(GMainWinTactics& s, const ov::rules::ActionOverNote&)
    {
        if (auto* f = dynamic_cast<TacForecastLink*>(s.FindChild(tacchild::FORECAST));
            !f || !f->ShowResult()) {
            s.ShowHudWindows(true);
            s.ShowKeyAssignFrame(true);
        }
        return 1;
    }

    static int Take(GMainWinTactics& s, const ov::rules::TroopDeployedNote& x)
    {
        if (s.UnitGroup())
            if (GOUnit* piece = s.UnitGroup()->FindByTroop(x.side, x.index))
                piece->Refresh();
        return 1;
    }

    // A corps unit's deployment after turn 1 ends with the one-text notice.
    static int Take(GMainWinTactics& s, const ov::rules::DeploymentOverNote&)
    {
        if (AWindow* w = s.FindChild(tacchild::BATTLE_DIALOG))
            w->Open(0);
        return 1;
    }

    // A troop the rules added gets its piece, once.
    static int Take(GMainWinTactics& s, const ov::rules::TroopAddedNote& x)
    {
        TacticalMapScene* scene = s.Scene();
        ov::model::KVORDocument* doc = s.doc_;
        if (!scene || !doc)
            return 1;
        const int side = x.side, index = x.index;
        if (side < 0 || side > 7 || index < 0 || index >= doc->sides().getTroopCount(side))
            return 1;
        ov::model::TroopRecord* t = tacdoc::Troop(side, index);
        if (!t || !t->IsValid() || scene->group.FindByTroop(side, index))
            return 1;
        if (GOActionUnit* piece = scene->pools.AllocUnit()) {
            if (piece->Attach(t, side, index) && scene->group.Add(piece))
                piece->Refresh();
            else
                piece->ReleaseFromPool();
        }
        return 1;
    }
};

GMainWinTactics::Messages::Handler GMainWinTactics::Messages::Find(uint32_t id)
{
    struct Entry
    {
        uint32_t message;
        Handler handler;
    };
    using M = Messages;
    static constexpr Entry TABLE[] = {
        {ov::MSG_UNIT_INFO_REFRESH, &M::Acknowledge},
        {ov::MSG_SHOW_SIDE, &M::Acknowledge},
        {ov::MSG_REFRESH_PANELS, &M::Acknowledge},
        {ov::MSG_REFRESH_DONE, &M::Acknowledge},
        {ov::MSG_MAP_RESET_DONE, &M::Acknowledge},
        {ov::MSG_SHOW_SIDE_2, &M::Acknowledge},
        {ov::MSG_SCREEN_NO_EFFECT, &M::Acknowledge},
        {ov::MSG_SUPPLY_DIALOG, &M::ToChild<tacchild::SUPPLY>},
        {ov::MSG_RESUPPLY_DIALOG, &M::ToChild<tacchild::SUPPLY>},
        {ov::REQ_DIALOG_41, &M::SaveQuestion},
        {ov::REQ_OCCURRENCES, &M::Occurrences},
        {ov::MSG_STACK_POPUP_OPTION, &M::StackPopupOption},
        {ov::MSG_FORECAST_CANCEL, &M::ForecastCancel},
        {ov::REQ_GAME_OVER_OPEN, &M::GameOver},
        {ov::REQ_GAME_OVER, &M::GameOver},
        {ov::REQ_BATTLE_3D, &M::RealFight},
        {ov::REQ_WARNING, &M::Warning},
        {ov::MSG_SOUND_EFFECT, &M::SoundEffect},
        {ov::MSG_CHARACTER_VOICE, &M::CharacterVoice},
        {ov::REQ_BATTLE_RESULT, &M::BattleResult},
        {ov::MSG_PHASE_END, &M::PhaseEnd},
        {ov::REQ_PHASE_START, &M::PhaseStart},
        {ov::REQ_PRODUCTION, &M::Production},
        {ov::REQ_OCCUPATION, &M::Occupation},
        {ov::MSG_INCOME, &M::ToChild<tacchild::INCOME>},
        {ov::REQ_DIALOG_38, &M::ToChild<tacchild::END_TURN_DIALOG, 2>},
        {ov::MSG_LEVEL_CHANGE, &M::ToChild<tacchild::UNMADE_54>},
        {ov::REQ_SPOILS, &M::Spoils},
        {ov::REQ_SPOILS_COMPUTER, &M::SignalOnly},
        {ov::MSG_NEW_SIDE, &M::NewSide},
        {ov::MSG_NEW_TURN, &M::NewTurn},
        {ov::MSG_DIALOG_51, &M::OpenChild<tacchild::DIALOG_33, 3>},
        {ov::MSG_MESSAGE_DIALOG, &M::MessageDialog},
        {ov::MSG_MESSAGE_FLAG, &M::MessageFlag},
        {ov::MSG_LISTS_WINDOW, &M::OpenChild<tacchild::LISTS, 0>},
    };
    for (const Entry& entry : TABLE)
        if (entry.message == id)
            return entry.handler;
    return nullptr;
}

int GMainWinTactics::HandleMessage(uint32_t message, uintptr_t a, intptr_t b)
{
    // Occurrences the rules' threads reported go first, in their order.
    events_.ApplyPostedReports();
    // The map command window's answers are read from their words here only.
    if (const auto answer = ov::rules::ScreenAnswerFromMessage(message, a, b))
        return std::visit([this](const auto& x) { return Messages::Take(*this, x); }, *answer);
    // And the rules' notices.
    if (const auto note = ov::rules::ScreenNoteFromMessage(message, a, b))
        return std::visit([this](const auto& x) { return Messages::Take(*this, x); }, *note);
    const Messages::Handler handler = Messages::Find(message);
    return handler ? handler(*this, {message, a, b}) : 0;
}

int GMainWinTactics::HandleNote(const ov::rules::ScreenNote& note)
{
    events_.ApplyPostedReports();
    return std::visit([this](const auto& x) { return Messages::Take(*this, x); }, note);
}

bool ForecastShown(const ForecastShowInputs& in)
{
    return (in.showFightCond && !in.end) || (in.currentHuman && !in.end) ||
           (!in.quiet && in.defenderHuman && !in.end) || (!in.quiet && in.end) ||
           (!in.intercept && in.attackerHuman && !in.end);
}

void GMainWinTactics::OnForecastRequest(const TacForecastRequest* request, zqCEvent* ev)
{
    GetBattleDisplayMode(); // a stored display choice of 0 is advanced before the window opens
    if (!request) {
        Answer(ev, -1);
        return;
    }
    ov::model::KVORDocument* doc = doc_;
    const GameOptions* o = GetGameOptions();
    auto inPlay = [doc](int code) { return doc && doc->sides().isSideInPlayChecked(code); };
    ForecastShowInputs in;
    in.showFightCond = o && o->showFightCond;
    in.intercept = o && o->intercept;
    in.quiet = o && o->windowOpt1;
    in.end = tacdoc::getEndRequest() != 0;
    in.currentHuman = doc && inPlay(doc->turn().phase().GetCurrentSide());
    // The halves' troop side codes decide, not their sides.
    in.attackerHuman = request->forecast && inPlay(request->forecast->half[0].sideCode);
    in.defenderHuman = request->forecast && inPlay(request->forecast->half[1].sideCode);
    // Only forms 0 and 2 are shown; any other kind would leave its sender
    // waiting, so it is answered at once like a skipped forecast.
    if (!ForecastShown(in) || (request->displayKind != 0 && request->displayKind != 2)) {
        Signal(ev);
        return;
    }
    HandToChild(tacchild::FORECAST, ov::REQ_FORECAST, uintptr_t(request), 0, ev, request->displayKind);
}

void GMainWinTactics::ShowWarning(int number, zqCEvent* ev, uint32_t message, uintptr_t a)
{
    if (auto* warning = dynamic_cast<GWinWarning*>(FindChild(tacchild::WARNING))) {
        warning->SetDoneEvent(ev);
        warning->Show(0, number, 0);
        return;
    }
    HandToChild(tacchild::WARNING, message, a, 0, ev, number); // signals when the window is missing
}

int GMainWinTactics::OnStackChoice(const TacChoiceRequest* request, zqCEvent* ev)
{
    AWindow* popup = FindChild(tacchild::STACK_POPUP);
    if (!popup || !request) {
        Signal(ev);
        return 0;
    }
    GUnitGroup* group = UnitGroup();
    const TacStackChoice choice =
        ParseStackChoice(*request, [group](int side, int index, int* col, int* row) {
            GOUnit* piece = group ? group->FindByTroop(side, index) : nullptr;
            if (!piece)
                return false;
            *col = piece->GetColumn();
            *row = piece->GetRow();
            return true;
        });
    if (auto* port = dynamic_cast<TacStackPopupPort*>(popup))
        port->TakeChoice(*request, choice, CurrentPlayer(), ev);
    else
        HandToChild(tacchild::STACK_POPUP, ov::REQ_LIST, uintptr_t(request), 0, ev, choice.kind);
    popup->Open(0);
    if (GPlayer* p = CurrentPlayer())
        p->SetCommandResult(cmdresult::CHOOSE);
    PostInput(tacinput::RESULT);
    return 1;
}

int GMainWinTactics::OnPlacementRequest(const ov::rules::PlaceAnswer& place)
{
    AWindow* panel = FindChild(tacchild::FORM_PANEL);
    zqCEvent* ev = place.done;
    const int col = place.col, row = place.row;
    if (!panel || !doc_ || col < 0 || row < 0) {
        Signal(ev);
        return 0;
    }
    const int side = doc_->turn().phase().GetCurrentSide();
    if (const int warning = PlacementWarningOf(*doc_, side, col, row)) {
        ShowWarning(warning, ev, ov::REQ_PLACE, ov::rules::ScreenAnswerToMessage(place).a);
        return 1;
    }
    if (GPlayer* p = CurrentPlayer())
        p->SetState(GPlayerBase::kPlacement);
    // The formation window sets up a sortie at the hex (mode 0) for the side
    // on the move and signals the request when it closes.
    if (auto* form = dynamic_cast<TacFormPort*>(panel)) {
        form->SetSortie(1, 1);
        form->SetAnswerReceiver(CurrentPlayer());
        form->Setup(0, col, row);
        form->SetDoneEvent(ev);
    } else {
        // The panel takes the hex word and the event apart (no event word).
        HandToChild(tacchild::FORM_PANEL, ov::REQ_PLACE, ov::rules::ScreenAnswerToMessage(place).a, 0, ev, 0);
    }
    panel->Open(0);
    return 1;
}

void GMainWinTactics::OnSpoilsRequest(const int32_t* entries, zqCEvent* ev)
{
    const GameOptions* o = GetGameOptions();
    auto* spoils = dynamic_cast<TacRequestTarget*>(FindChild(tacchild::SPOILS));
    bool any = false;
    for (int i = 0; entries && i < 6; ++i)
        any = any || entries[i] >= 0;
    if (!spoils || (o && o->showSpoil) || !any) {
        Signal(ev); // no window, switched off, or nothing to show
        return;
    }
    FindChild(tacchild::SPOILS)->Open(0);
    // The window gets the event once, with the first entry it shows.
    zqCEvent* hand = ev;
    for (int i = 0; i < 6; ++i) {
        if (entries[i] < 0)
            continue;
        spoils->TakeRequest({ov::REQ_SPOILS, uintptr_t(entries[i]), 0, i}, hand);
        hand = nullptr;
    }
}

void GMainWinTactics::UpdateWeatherDisplay()
{
    const int value = WeatherDisplayValue(weather_.GetFlag(0), weather_.GetFlag(1));
    if (value != weatherDisplay_)
        if (TacMapWindowPort* map = MapWindow())
            map->RefreshWeather();
    weatherDisplay_ = value;
}

void GMainWinTactics::AdvanceCalendarStep()
{
    if (!doc_)
        return;
    ov::model::GameDate::Advance(date_, DayLength());
    weather_.ApplyNext();
    ChooseNextWeather();
}

void GMainWinTactics::ChooseNextWeather()
{
    if (!doc_ || !weather_.Get())
        return;
    ov::model::GameDate next = date_;
    ov::model::GameDate::Advance(next, DayLength());
    int planned =
        weather_.DecideNext(ov::model::GameDate::SeasonOf(next), 1.0f - doc_->getInvestFactor(58), *doc_);
    // Keeping a plan that was never made keeps the current weather.
    if (planned < 0 || planned > 6)
        planned = weather_.GetCurrent() < 0 ? 0 : weather_.GetCurrent();
    weather_.Get()->nextWeather_ = planned;
    doc_->turn().setWeather(weather_.GetCurrent(), weather_.GetNext());
}

}  // namespace ov::tactics
