// The tactical screen's children and the battle set-up of a new scenario.
#include "tactics/screen/tactics_screen.h"

#include "app/screen_flags.h"
#include "app/script_window.h"
#include "app/system_data.h"
#include "app/warning_window.h"
#include "app/window_maker.h"
#include "model/campaign_globals.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/training_number.h"
#include "platform/draw/texture_front.h"
#include "platform/p_sound_front.h"
#include "rules/framework/doc_adapter.h"
#include "tactics/screen/tac_human_port.h"
#include "tactics/screen/tactics_operations.h"
#include "tactics/screen/tactics_snapshot.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"
#include "host/base/log.h"

#include <algorithm>
#include <cstdio>

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactics {

namespace {

// Builds the tactical screen's child windows, then starts or resumes the battle they show.
// SetUpWindows attaches the children by id and ends in _InitSlg, which looks them up again by id
// to join map, players, script window and events. _InitSlg takes its state from the resume
// snapshot, or from the persistent campaign block when no resume is asked for or the snapshot is
// refused. From then on BeginSidePhase passes the turn from one side's player to the next, and
// SaveSnapshot packs the running state into the block that a later resume reads. The campaign
// exists twice meanwhile: campaign_ is the battle's copy, the system data record holds the one
// from the scenario's start.
constexpr const char* ICON_SHEET = "UI/ICN/WEP/ICN_WEP.QVA";

// Children made by window kind: (child id, kind).
constexpr int FACTORY_CHILDREN[][2] = {
    {tacchild::MAP, 34},         {tacchild::PANEL, 102},      {tacchild::COMMAND_MENU, 147},
    {tacchild::THINKING, 131},   {tacchild::STACK_POPUP, 129}, {tacchild::OCCUPY, 125},
    {tacchild::SUPPLY, 127},     {tacchild::FORM_PANEL, 110}, {tacchild::WEAPON_CHANGE, 90},
    {tacchild::SCRIPT, 31},      {tacchild::BANNER, 39},      {tacchild::TURN_START, 70},
    {tacchild::FORECAST, 77},    {tacchild::INCOME, 132},
};
// Children the screen makes itself, in the order of their creation.
constexpr int HIDDEN_CHILDREN[] = {tacchild::SPOILS, tacchild::MERGE, tacchild::START_MENU};
constexpr int DIALOG_CHILDREN[] = {
    tacchild::CONFIRM_DIALOG, tacchild::GAME_OVER_DIALOG, tacchild::TURN_END_DIALOG, tacchild::END_TURN_DIALOG,
    tacchild::DIALOG_16,      tacchild::DIALOG_13,        tacchild::SAVE_QUESTION,   tacchild::DIALOG_14,
    tacchild::CURSOR_WINDOW,  tacchild::DIALOG_33,        tacchild::MESSAGE_DIALOG,
};
constexpr int HUD_CHILDREN[] = {tacchild::LAND_INFO,     tacchild::OPERATOR,    tacchild::SELECTING,
                                tacchild::COMMAND_RESULT, tacchild::UNIT_DETAIL, tacchild::BATTLE_DIALOG,
                                tacchild::BATTLE_CONFIG,  tacchild::LOAD_WINDOW};
constexpr int LATE_CHILDREN[] = {tacchild::LISTS, tacchild::REAL_FIGHT, tacchild::LEVEL_UP};

// The persistent campaign state: start day, start step and weather of the campaign.
constexpr size_t CAMPAIGN_START_DAY = 337668;
// Both offsets count from the start of the campaign block that ReadPersistentCampaign returns, not
// from the start of the system data record.
constexpr size_t CAMPAIGN_START_STEP = 337672;

ov::model::GameDate DateOf(int day, int step)
{
    ov::model::GameDate d;
    ov::model::GameDate::FromDayCount(day, step, d);
    return d;
}

} // namespace

// Returns a copy, so changes to it reach the record only through WritePersistentCampaign.
std::vector<uint8_t> ReadPersistentCampaign()
{
    const std::vector<uint8_t>& r = GetSystemDataRecord().Bytes();
    const auto at = r.begin() + long(sysrec::CAMPAIGN);
    return std::vector<uint8_t>(at, at + long(sysrec::CAMPAIGN_SIZE));
}

void WritePersistentCampaign(const std::vector<uint8_t>& block)
{
    // A block of another size is dropped and the record stays as it was; a longer one would
    // otherwise run over the data behind the campaign.
    if (block.size() != sysrec::CAMPAIGN_SIZE)
        return;
    std::copy(block.begin(), block.end(), GetSystemDataRecord().Bytes().begin() + long(sysrec::CAMPAIGN));
}

void GMainWinTactics::AttachChild(GWindow* w, int id, bool hide)
{
    if (!w)
        return; // a kind that makes nothing leaves the id empty
    if (hide)
        w->SetVisible(false);
    SetChild(w, id);
}

// Runs with map updates switched off until all children stand and the battle is set up. The order
// matters at the end: _InitSlg finds the map, the menus, the script window and the turn-start
// display through their ids, so it has to follow every AttachChild.
void GMainWinTactics::SetUpWindows()
{
    GWindow::SetMapUpdateFlag(false);
    for (const auto& [id, kind] : FACTORY_CHILDREN) {
        GWindow* w = nullptr;
        // A registered kind is made by the window maker, which gets the parent and id directly.
        // For the others MakeTacticsChild supplies the window and OnCreate is called here; if that
        // gives null too, AttachChild leaves the id empty.
        if (GWindowMaker::IsRegistered(kind)) {
            w = GWindowMaker::Create(kind, 0, 0, 0, 0, this, id);
        } else if ((w = MakeTacticsChild(id))) {
            w->OnCreate();
        }
        AttachChild(w, id, false);
    }
    for (int id : HIDDEN_CHILDREN) {
        GWindow* w = MakeTacticsChild(id);
        if (w)
            w->OnCreate();
        AttachChild(w, id, true);
    }
    MoveChildToFrontById(tacchild::FORM_PANEL);
    // Unlike the hidden children above and the HUD children below, these are attached without an
    // OnCreate call.
    for (int id : DIALOG_CHILDREN)
        AttachChild(MakeTacticsChild(id), id, false);
    // The warning dialog by its kind when the kit offers it.
    if (GWindowMaker::IsRegistered(KIND_WARNING) && !IsTacticsChildMissing(tacchild::WARNING))
        AttachChild(GWindowMaker::Create(KIND_WARNING, 0, 0, 0, 0, this, tacchild::WARNING),
                    tacchild::WARNING, true);
    else
        AttachChild(MakeTacticsChild(tacchild::WARNING), tacchild::WARNING, true);
    if (GWindow* w = MakeTacticsChild(tacchild::VIEW_3D)) {
        // The link goes in before OnCreate, so the view already has it while it is being created.
        InstallBattleViewLink(w);
        w->OnCreate();
        AttachChild(w, tacchild::VIEW_3D, true);
        MoveChildToFrontById(tacchild::VIEW_3D);
    }
    auto makeShown = [this](int id) {
        GWindow* w = MakeTacticsChild(id);
        if (w)
            w->OnCreate();
        AttachChild(w, id, false);
    };
    for (int id : HUD_CHILDREN)
        makeShown(id);
    // The painted map only in a story game outside training.
    if (doc_ && doc_->turn().isStory() && ov::model::GetTrainingNumber(doc_->turn().phase()) == 0)
        makeShown(tacchild::VISUAL_MAP);
    for (int id : LATE_CHILDREN)
        makeShown(id);
    _InitSlg();
    GWindow::SetMapUpdateFlag(true);
}

int GMainWinTactics::DayLength() const
{
    const int n = doc_ ? doc_->map().mapHeader().GetDayLength() : 0;
    // Falls back to 3 when there is no document or the map header gives zero or less, so the
    // result is at least 1.
    return n > 0 ? n : 3;
}

// Decides first between a resumed battle and a new one, because turn, map number, scenario name
// and date must be set before the map view and the events are loaded. Weather, campaign, unit
// group, players and events follow, each with its own resumed branch where the snapshot holds
// something for it. The screen flags change last, once everything else is in place.
void GMainWinTactics::_InitSlg()
{
    // The calendar of the campaign: a start day and a time step 0-5.
    std::vector<uint8_t> persistent = ReadPersistentCampaign();
    // Values from the block are forced into range before use: a negative day becomes 0, and a step
    // of 7 becomes 5.
    const int startDay = std::max(0, ReadBlockI32(persistent, CAMPAIGN_START_DAY));
    const int startStep = std::clamp(ReadBlockI32(persistent, CAMPAIGN_START_STEP), 0, 5);
    bool resumed = false;
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        resumed = f.resume != 0;
    }
    // A stage is being played: the campaign flag stays set until the results
    // (or the game's end) clear it. Without it the scenario events' scripts
    // stopped on their first step whenever a story had named this scenario
    // (the script controller stops any script while a next scenario is named
    // outside a campaign stage), so no event line ever showed.
    if (doc_)
        doc_->turn().setCampaign(true);
    TacSnapshot snapshot;
    if (resumed) {
        const std::vector<uint8_t>& r = GetSystemDataRecord().Bytes();
        std::string why;
        if (!ReadTacSnapshot(r.data() + sysrec::FURTHER_BLOCK, sysrec::FURTHER_BLOCK_SIZE, snapshot, &why)) {
            OV_LOG_WARN("tactics", "resume refused: %s; the scenario starts anew", why.c_str());
            // From here on a refused snapshot is treated like no resume at all, so each later test
            // of this flag takes the new-scenario branch.
            resumed = false;
        }
    }
    if (resumed) {
        // A resumed battle: its turn, map and scenario from the snapshot.
        turn_ = snapshot.turn;
        mapNumber_ = snapshot.mapNumber;
        weatherDisplay_ = -1;
        SetScenarioName(snapshot.scenario.c_str());
        int day = startDay, step = startStep;
        // Turn 1 falls on the start date itself, so a battle resumed on turn 4 moves the calendar
        // on by 3 turns.
        AdvanceCalendar(startDay, startStep, int64_t(turn_) - 1, &day, &step);
        date_ = DateOf(day, step);
    } else {
        // A new scenario: turn 0 on the start date.
        turn_ = 0;
        mapNumber_ = MapNumberOfScenario(ScenarioName());
        date_ = DateOf(startDay, startStep);
    }

    LoadMapView();
    if (TacObserver() && doc_)
        TacObserver()->OnMapLoaded(*doc_);
    // The icon sheet of the troop icon parts.
    if (!iconTexture_)
        iconTexture_ = p_texture_load(ICON_SHEET, 0, 1);
    if (!iconTexture_)
        OV_LOG_WARN("tactics", "the icon sheet %s did not load", ICON_SHEET);

    const int limit = doc_ ? doc_->map().mapHeader().GetTurnLimit() : 0;
    int lastDay = startDay, lastStep = startStep;
    // Counts as for the current date: with a turn limit of 10 the last date lies 9 turns after the
    // start.
    AdvanceCalendar(startDay, startStep, int64_t(limit) - 1, &lastDay, &lastStep);
    lastDate_ = DateOf(lastDay, lastStep);
    OV_LOG_DEBUG("tactics", "DATE : %d, TIMEZONE : %d", lastDay, lastStep);

    if (doc_) {
        const int season = ov::model::GameDate::SeasonOf(date_);
        if (resumed) {
            // A resumed battle gets back its saved weather pair and both flag values; a new one
            // passes -1 for both weathers, meaning none is forced. The table's season comes from
            // date_, which is why the date is settled earlier.
            weather_.LoadTable(season, nullptr, snapshot.weather, snapshot.nextWeather);
            weather_.SetFlag(0, snapshot.weatherValue0);
            weather_.SetFlag(1, snapshot.weatherValue1);
            UpdateWeatherDisplay();
        } else {
            weather_.LoadTable(season, nullptr, -1, -1);
        }
        if (weather_.GetCurrent() < 0 && weather_.Get())
            weather_.Get()->weather_ = 0; // no weather forced: the battle starts clear
        ChooseNextWeather();
    }
    if (resumed) {
        // The two copies go to different places: the current campaign into campaign_, the
        // scenario-start copy back into the system data record. SaveSnapshot later reads them from
        // these same two places, so swapping them would lose the state from which the scenario
        // began.
        campaign_ = snapshot.currentCampaign;
        WritePersistentCampaign(snapshot.startCampaign);
        if (doc_ && !doc_->turn().isStory())
            doc_->turn().setRoute(snapshot.route);
    } else {
        campaign_ = persistent;
    }

    currentSide_ = doc_ ? doc_->turn().phase().GetCurrentSide() : 0;
    if (currentSide_ < 0 || currentSide_ > 7)
        currentSide_ = 0;
    // Has to come before the players are made, since each GPlayer is constructed with UnitGroup().
    ResetUnitGroup();
    TacticalMapScene* scene = Scene();
    if (scene)
        scene->AddPiecesFromDocument();

    // Wiring: the map window shows the scene; every side gets a controller.
    if (TacMapWindowPort* map = MapWindow())
        map->AttachScene(scene);
    // One set of links serves all eight players. A child that was not made, or is no GWindow,
    // leaves its link null.
    GPlayerLinks links;
    links.commandMenu = dynamic_cast<GWindow*>(FindChild(tacchild::COMMAND_MENU));
    links.stackPopup = dynamic_cast<GWindow*>(FindChild(tacchild::STACK_POPUP));
    links.formPanel = dynamic_cast<GWindow*>(FindChild(tacchild::FORM_PANEL));
    links.child3 = dynamic_cast<GWindow*>(FindChild(tacchild::UNMADE_3));
    links.dialog39 = dynamic_cast<GWindow*>(FindChild(tacchild::DIALOG_16));
    links.dialog40 = dynamic_cast<GWindow*>(FindChild(tacchild::DIALOG_13));
    links.warning = dynamic_cast<GWindow*>(FindChild(tacchild::WARNING));
    for (int s = 0; s < 8; ++s) {
        auto p = std::make_unique<GPlayer>(UnitGroup(), MapView());
        p->SetLinks(links);
        p->SetSide(s);
        if (doc_ && ov::rules::IsHumanSide(*doc_, s)) {
            // ports_ owns the port and the player keeps a plain pointer to it, so the port must
            // outlive its use by the player. The port is built on *p; moving the unique_ptr into
            // players_ afterwards does not change the player's address.
            ports_[size_t(s)] = std::make_unique<TacHumanPort>(*this, *doc_, *p);
            p->SetPort(ports_[size_t(s)].get());
        }
        players_[size_t(s)] = std::move(p);
    }
    // Waits until the loop has filled players_, so that there is a current player to hand to the
    // map window.
    if (TacMapWindowPort* map = MapWindow())
        map->SetPlayer(CurrentPlayer());

    // The scenario events: the common and the scenario's own, the script
    // window that runs them, the battle's copy of the script variables.
    GWinScriptBase* script = AsScriptWindow(FindChild(tacchild::SCRIPT));
    if (script) {
        script->ImportVariables();
        script->CopyVariablesForBattle();
    }
    events_.SetDocument(doc_);
    events_.SetScreen(&eventScreen_);
    events_.LoadEvents(ScenarioName(), &eventPieces_);
    events_.SetScriptWindow(script);
    events_.SetConditionValue(0);
    events_.SetTurn(turn_);
    // The fired states go on top of events that are already loaded, so this cannot move above
    // LoadEvents.
    if (resumed)
        events_.LoadFiredStates(snapshot.eventState.data());
    events_.SetChangeWatcher([this](const GSLGEventMgr::Change& c) {
        EventTrace("event " + std::to_string(c.slot) + " " + std::to_string(c.from) + " " + std::to_string(c.to) +
                   " " + c.cause);
    });
    events_.SetScriptWatcher([this](const std::string& path) { EventTrace("script " + path); });
    // The lambda reads turn_ and currentSide_ when the display ends, not now, so this one
    // registration serves every later side phase. The event check gets the side counted from 1:
    // side 0 is passed as 1.
    if (auto* start = dynamic_cast<TacStandinWindow*>(FindChild(tacchild::TURN_START)))
        start->SetOnEnded([this] { events_.CheckTurnStart(turn_, currentSide_ + 1); });

    ScreenFlags& f = GetScreenFlags();
    {
        std::lock_guard<std::mutex> hold(f.lock);
        // Cleared even when the snapshot was refused, so a later set-up resumes only if the flag
        // is raised again.
        f.resume = 0;
        f.second = 1; // the screen has started: its footer acts from now on
    }
    redraw_ = true;
    lastCol_ = lastRow_ = -1;
    started_ = true;
}

// Ends the old player's turn before currentSide_ changes, since CurrentPlayer would otherwise give
// the new side's player. It then takes side and turn from the document's phase record and starts
// the new player; if that player is absent or StartTurn returns false, nothing is announced and no
// event check is made.
void GMainWinTactics::BeginSidePhase()
{
    if (GPlayer* old = CurrentPlayer())
        old->WaitTurn();
    if (!doc_)
        return;
    const ov::model::PhaseRecord& ph = doc_->turn().phase();
    const int side = ph.GetCurrentSide();
    // A side outside 0-7 is ignored and the previous side stays current, which keeps currentSide_
    // a valid index into the eight players.
    if (side >= 0 && side < 8)
        currentSide_ = side;
    if (ph.GetTurn() != turn_) {
        turn_ = ph.GetTurn();
        events_.SetTurn(turn_);
    }
    GPlayer* p = CurrentPlayer();
    if (!p || !p->StartTurn())
        return;
    if (TacMapWindowPort* map = MapWindow())
        map->SetPlayer(p);
    PlaySound(se::TURN_START);
    if (doc_->sides().isSideInPlay(currentSide_)) {
        AnnounceTurnMilestone();
        // The turn-start display reports the turn start when it ends.
        if (GWindow* start = dynamic_cast<GWindow*>(FindChild(tacchild::TURN_START))) {
            start->OnCreate();
            start->Open(1);
        }
    } else if (!events_.CheckTurnStart(turn_, currentSide_ + 1)) {
        p->PokeRandomUnit();
    }
}

void GMainWinTactics::SaveSnapshot()
{
    TacSnapshot s;
    s.route = doc_ ? doc_->turn().getRoute() : 0;
    s.turn = turn_;
    s.scenario = ScenarioName();
    s.weather = weather_.GetCurrent();
    s.nextWeather = weather_.GetNext();
    s.weatherValue0 = int8_t(weather_.GetFlag(0));
    s.weatherValue1 = int8_t(weather_.GetFlag(1));
    // WriteTacSnapshot refuses a campaign of any other size, so in that case the zero-filled
    // default of the right length stays in the snapshot.
    if (campaign_.size() == SNAPSHOT_CAMPAIGN_BYTES)
        s.currentCampaign = campaign_;
    s.startCampaign = ReadPersistentCampaign();
    s.mapNumber = mapNumber_;
    events_.SaveFiredStates(s.eventState.data());
    std::vector<uint8_t>& r = GetSystemDataRecord().Bytes();
    WriteTacSnapshot(s, r.data() + sysrec::FURTHER_BLOCK, sysrec::FURTHER_BLOCK_SIZE);
}

}  // namespace ov::tactics
