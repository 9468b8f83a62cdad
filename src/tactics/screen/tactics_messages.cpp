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

void GMainWinTactics::MarkPackedHex(int kind, uintptr_t packed)
{
    int col, row;
    if (!UnpackHex(packed, &col, &row))
        return; // 0xFFFF in either half: no hex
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

int GMainWinTactics::HandleMessage(uint32_t message, uintptr_t a, intptr_t b)
{
    // Occurrences the rules' threads reported go first, in their order.
    events_.ApplyPostedReports();
    zqCEvent* evB = EventOf(uintptr_t(b));
    ov::model::KVORDocument* doc = doc_;
    switch (message) {
    case ov::MSG_COMMAND_FLAG:
        OnThinkingStart(int(a));
        return 1;
    case ov::MSG_ORDER_ENDED:
        OnThinkingEnd(EventOf(a));
        return 1;
    case ov::MSG_COMMAND_PANEL:
        OnThinkProgress(int(a), int(b));
        return 1;
    case ov::MSG_MAP_REFRESH:
        // The map refresh step: a scroll the turn thread waits on is done.
        if (doc)
            doc->turn().releaseScrollEvent();
        return 1;
    case ov::MSG_UNIT_INFO_REFRESH:
    case ov::MSG_SHOW_SIDE:
    case ov::MSG_REFRESH_PANELS:
    case ov::MSG_REFRESH_DONE:
    case ov::MSG_MAP_RESET_DONE:
    case ov::MSG_SHOW_SIDE_2:
    case ov::REQ_WEAPON_CHOICE:
    case ov::MSG_DAMAGE:
    case ov::MSG_SCREEN_1255:
    case ov::MSG_BRIDGE_MARK:
    case ov::MSG_BUILT:
    case ov::MSG_ROUTE_WALKED:
        return 1;
    case ov::MSG_SUPPLY_DIALOG:
    case ov::MSG_RESUPPLY_DIALOG:
        HandToChild(7, message, a, b, evB);
        return 1;
    case ov::REQ_MERGE_DIALOG:
        // The merge dialog answers the waiting map command thread itself.
        HandToChild(45, message, a, b, evB);
        return 1;
    case ov::REQ_DIALOG_41:
        HandToChild(41, message, a, b, EventOf(a), 2);
        return 1;
    case ov::REQ_DIALOG: {
        const int q = int(a);
        const int id = (q == 13 || q == 15) ? 40 : q == 14 ? 42 : q == 16 ? 39 : -1;
        if (id < 0)
            Answer(evB, 1);
        else
            HandToChild(id, message, a, b, evB, 2);
        return 1;
    }
    case ov::MSG_TROOP_ADDED: {
        const auto* rec = reinterpret_cast<const int16_t*>(a);
        TacticalMapScene* scene = Scene();
        if (!rec || !scene || !doc)
            return 1;
        const int side = rec[0], index = rec[1];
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
    case ov::MSG_TROOP_DEPLOYED: {
        const auto* rec = reinterpret_cast<const int16_t*>(a);
        if (rec && UnitGroup())
            if (GOUnit* piece = UnitGroup()->FindByTroop(rec[2], rec[1]))
                piece->Refresh();
        return 1;
    }
    case ov::MSG_TROOP_LIST:
        if (TacticalMapScene* scene = Scene())
            scene->AddPiecesFromDocument();
        Signal(evB);
        return 1;
    case ov::REQ_OCCURRENCES: {
        const auto* list = reinterpret_cast<const TacOccurrenceList*>(a);
        for (int i = 0; list && list->items && i < list->count; ++i) {
            const int32_t* o = list->items + 6 * i;
            TacEventReport r;
            if (o[0] == 0) {
                events_.CheckTurnStart(o[2], currentSide_ + 1);
            } else if (o[0] == 1) {
                events_.CheckTurnEnd(turn_, currentSide_);
            } else if (OccurrenceReport(o, &r)) {
                eventReports_.push_back(r);
                events_.NotifyTrigger(r.kind, r.v1, r.v2, r.v3, r.v4);
                if (o[0] == 5)
                    PlayCharacterVoice(o[2], 0);
            }
        }
        Signal(evB);
        return 1;
    }
    case ov::REQ_LIST:
        return OnStackChoice(reinterpret_cast<const TacChoiceRequest*>(a), evB);
    case ov::MSG_STACK_POPUP_OPTION:
        if (auto* port = dynamic_cast<TacStackPopupPort*>(FindChild(tacchild::STACK_POPUP)))
            port->SetCallerFlag(1);
        return FindChild(tacchild::STACK_POPUP) ? 1 : 0;
    case ov::REQ_FORECAST:
        OnForecastRequest(reinterpret_cast<const TacForecastRequest*>(a), evB);
        return 1;
    case ov::MSG_FORECAST_CANCEL:
        if (AWindow* w = FindChild(tacchild::FORECAST)) {
            w->Close(0);
            w->SetVisible(false);
        }
        return 1;
    case ov::REQ_PLACE:
        return OnPlacementRequest(a, evB);
    case ov::REQ_ARMAMENT:
        HandToChild(11, message, a, b, evB);
        return 1;
    case ov::REQ_GAME_OVER_OPEN:
    case ov::REQ_GAME_OVER:
        pendingResult_ = doc ? ov::rules::GameResult(*doc) : -1;
        hasPendingResult_ = true;
        resultExtra_ = b;
        return 1;
    case ov::REQ_BATTLE_3D:
        TakeRealFight(reinterpret_cast<const ov::rules::ZezoZovevRecord*>(a), evB);
        return 1;
    case ov::REQ_WARNING: {
        const int number = WarningMessageOfCode(int(a));
        if (number < 0)
            Signal(evB);
        else
            ShowWarning(number, evB, message, a);
        return 1;
    }
    case ov::REQ_SYSTEM_MESSAGE:
        ShowWarning(int(a), evB, message, a);
        return 1;
    case ov::MSG_SOUND_EFFECT:
        PlaySound(int(a));
        return 1;
    case ov::MSG_CHARACTER_VOICE:
        PlayCharacterVoice(int(a & 0xFFFF), int((a >> 16) & 0xFFFF));
        return 1;
    case ov::REQ_BATTLE_RESULT:
        if (!a) {
            Signal(evB);
        } else {
            HandToChild(15, message, a, b, evB, 1);
            GWindow::SetMapUpdateFlag(true);
        }
        return 1;
    case ov::MSG_PHASE_END:
        if (GPlayer* p = CurrentPlayer())
            p->CancelInput();
        return 1;
    case ov::REQ_PHASE_START:
        BeginSidePhase();
        if (AWindow* start = FindChild(tacchild::TURN_START); start && start->IsVisible())
            HandToChild(14, message, a, b, evB);
        else
            Signal(evB);
        return 1;
    case ov::REQ_PRODUCTION:
        if (doc && doc->sides().isSideInPlay(doc->turn().phase().GetCurrentSide()))
            HandToChild(14, message, a, b, evB, 1);
        else
            Signal(evB);
        if (GPlayer* p = CurrentPlayer())
            p->SetCommandResult(5);
        PostInput(1);
        return 1;
    case ov::REQ_MAP_WINDOW:
        g_mapCommandValue = int(a);
        return 1;
    case ov::REQ_SYNC:
        // With scenario events the request waits for them (the event step
        // signals it); the flag asks for the events of a priority report.
        if (doc && doc->HasScenarioEvents() && !startRequest_ && evB)
            KeepStartRequest(evB, a != 0);
        else
            Signal(evB);
        return 1;
    case ov::REQ_OCCUPATION:
        HandToChild(a ? 6 : -1, message, a, b, evB);
        return 1;
    case ov::MSG_INCOME:
        HandToChild(16, message, a, b, evB);
        return 1;
    case ov::REQ_DIALOG_38:
        HandToChild(38, message, a, b, evB, 2);
        return 1;
    case ov::REQ_INPUT_PHASE: {
        GPlayer* p = CurrentPlayer();
        intptr_t rest = b;
        if (a == 2) {
            if (p)
                p->SetResultFlag(b != 0);
            rest = 0;
        }
        if (p && !p->IsAutoControlled())
            p->SetCommandResult(int(a));
        if (rest)
            PostInput(1);
        return 1;
    }
    case ov::REQ_SCREEN_REFRESH:
        Signal(EventOf(a));
        return 1;
    case ov::MSG_SHOW_HEX:
        MarkPackedHex(4, a);
        // The hex refresh step: the hex is in view, the scroll's waiter goes on.
        if (doc)
            doc->turn().releaseScrollEvent();
        return 1;
    case ov::MSG_DESTROYED:
    case ov::MSG_STRAY_IMPACT:
        MarkPackedHex(message == ov::MSG_DESTROYED ? 2 : 1, a);
        PlaySound(12);
        return 1;
    case ov::MSG_ATTACK:
        // The view follows only with the document's follow-view byte, which
        // it does not keep yet: the hexes are marked where they are.
        MarkPackedHex(5, a);
        MarkPackedHex(5, uintptr_t(b));
        return 1;
    case ov::MSG_SPLASH:
        MarkPackedHex(1, a);
        return 1;
    case ov::MSG_LEVEL_CHANGE:
        HandToChild(54, message, a, b, evB);
        return 1;
    case ov::REQ_SPOILS:
        OnSpoilsRequest(reinterpret_cast<const int32_t*>(a), evB);
        return 1;
    case ov::REQ_SPOILS_COMPUTER:
        Signal(evB);
        return 1;
    case ov::MSG_NEW_SIDE:
        UpdateWeatherDisplay();
        PlayWeatherSound();
        return 1;
    case ov::MSG_NEW_TURN:
        AdvanceCalendarStep();
        return 1;
    case ov::MSG_DIALOG_51:
        if (AWindow* w = FindChild(tacchild::DIALOG_33))
            w->Open(3);
        return 1;
    case ov::MSG_MESSAGE_DIALOG:
        if (messageFlag_) {
            if (AWindow* w = FindChild(tacchild::MESSAGE_DIALOG))
                w->Open(3);
            messageFlag_ = false;
        }
        return 1;
    case ov::MSG_MESSAGE_FLAG:
        messageFlag_ = a != 0;
        return 1;
    case ov::MSG_ACTION_OVER:
        // The battle is over: its result shows again when a forecast went
        // before it; otherwise the heads-up windows come back.
        if (auto* f = dynamic_cast<TacForecastLink*>(FindChild(tacchild::FORECAST)); !f || !f->ShowResult()) {
            ShowHudWindows(true);
            ShowKeyAssignFrame(true);
        }
        return 1;
    case ov::MSG_LISTS_WINDOW:
        if (AWindow* w = FindChild(tacchild::LISTS))
            w->Open(0);
        return 1;
    case ov::MSG_BATTLE_DIALOG:
        // A corps unit's deployment after turn 1 ends with the one-text notice.
        if (AWindow* w = FindChild(tacchild::BATTLE_DIALOG))
            w->Open(0);
        return 1;
    default:
        return 0;
    }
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
    HandToChild(15, ov::REQ_FORECAST, uintptr_t(request), 0, ev, request->displayKind);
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
        p->SetCommandResult(1);
    PostInput(1);
    return 1;
}

int GMainWinTactics::OnPlacementRequest(uintptr_t packed, zqCEvent* ev)
{
    AWindow* panel = FindChild(tacchild::FORM_PANEL);
    int col = -1, row = -1;
    if (!panel || !doc_ || !UnpackHex(packed, &col, &row)) {
        Signal(ev);
        return 0;
    }
    const int side = doc_->turn().phase().GetCurrentSide();
    if (const int warning = PlacementWarningOf(*doc_, side, col, row)) {
        ShowWarning(warning, ev, ov::REQ_PLACE, packed);
        return 1;
    }
    if (GPlayer* p = CurrentPlayer())
        p->SetState(2);
    // The formation window sets up a sortie at the hex (mode 0) for the side
    // on the move and signals the request when it closes.
    if (auto* form = dynamic_cast<TacFormPort*>(panel)) {
        form->SetSortie(1, 1);
        form->SetAnswerReceiver(CurrentPlayer());
        form->Setup(0, col, row);
        form->SetDoneEvent(ev);
    } else {
        HandToChild(tacchild::FORM_PANEL, ov::REQ_PLACE, packed, 0, ev, 0);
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
