// The tactical screen: construction, loading, the per-frame work, input
// entry points and destruction.
#include "tactics/screen/tactics_screen.h"
#include "tactics/screen/tac_human_port.h"
#include "tactics/screen/tac_map_thread.h"

#include "app/document_link.h"
#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/load_refusal.h"
#include "app/loading_screen.h"
#include "app/screen_flags.h"
#include "app/system_data.h"
#include "app/window_maker.h"
#include "engine/core/c_rand.h"
#include "engine/core/named_thread.h"
#include "engine/core/preload_cache.h"
#include "model/campaign_globals.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/home_entry.h"
#include "model/side_record.h"
#include "model/sides_troops.h"
#include "model/troop_supply_notice.h"
#include "model/turn_state.h"
#include "platform/draw/texture_front.h"
#include "platform/p_capture.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "rules/framework/doc_adapter.h"
#include "rules/framework/rules_random.h"
#include "rules/framework/screen_waits.h"
#include "rules/turn/turn_game.h"
#include "rules/framework/user_options.h"
#include "tactics/action_unit.h"
#include "tactics/screen/app_turn_screens.h"
#include "tactics/screen/interlude_screen.h"
#include "tactics/screen/tac_end_ports.h"
#include "tactics/screen/tactics_operations.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/standin/tac_child_windows.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_com_manager.h"
#include "tactics/tac_document.h"
#include "tactics/tactical_map.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <iterator>

using namespace ov::platform;
using namespace ov::app;
using namespace ov::core;

using ov::model::zqCEvent;

namespace ov::tactics {

namespace {

// Carries one battle from loading to departure. OnCreate starts a thread that reads files ahead
// and raises the load state; from there FrameWork, called once per frame, builds the windows,
// waits out the loading display, starts the battle and then runs the HUD, battle view and event
// steps. Child windows report back through OnChildNotify, and orders reach the rules as inputs to
// the current side's player. The load state and the loader's running flag are shared with the
// loading thread under loadLock_. The battle may start only after the sides are prepared, and the
// destructor must end the threads before it frees what they use.
GMainWinTactics* g_tacticsScreen = nullptr;
// Not owned here. Users load it once into a local and test that copy, so a change from another
// thread cannot turn it null between the test and the call.
std::atomic<TacScreenObserver*> g_observer{nullptr};

// Kinds given to RequestSwitch on leaving: the menus after a single map, the story after a stage,
// and the preparation screen when a stage is left through LeaveScenario.
constexpr int KIND_MAIN_MENU = 2;
constexpr int KIND_STORY = 9;
constexpr int KIND_PREPARE = 10;
// Must stay equal to CAMPAIGN_STATE_BYTES. The battle list starts at 337680, and a count with 299
// entries of 20 bytes takes 5984 bytes, so it ends at 343664, inside the block.
constexpr size_t CAMPAIGN_STATE_SIZE = 347124;

// The layouts and image packs the loading thread reads ahead.
const char* const PRELOAD_LAYOUTS[] = {
    "UI/502_SLG_WIN_SIMPLE_UNIT_LIST.MNU",
    "UI/500_SLG_WIN_BASIC_B.MNU",
    "UI/501_SLG_WIN_LANDINF_02.MNU",
    "UI/502_SLG_WIN_UNITSELECT_LIST.MNU",
    "UI/554_SLG_WIN_SUPPLYDIALOG.MNU",
    "UI/501_SLG_WIN_ARRANGEMENT_UNIT_LIST.MNU",
    "UI/551_SLG_WIN_ARMSCHANGE.MNU",
    "UI/540_VOD_WIN.MNU",
    "UI/540_VOD_LOSE.MNU",
    "UI/540_VOD_PULLOUT.MNU",
    "UI/540_VOD_DIALOG.MNU",
    "UI/500_SLG_START.MNU",
    "UI/532_SLG_BATTLE_RESULT.MNU",
    "UI/530_SLG_ARMSMENU.MNU",
    "UI/530_SLG_ARMSMENU_R.MNU",
    "UI/532_SLG_BATTLE_RESULT.MNU",
    "UI/553_SLG_WIN_CHESTBOPDIALOG.MNU",
    "UI/100_KYOTEN_DIALOG.MNU",
    "UI/552_SLG_WIN_COMMANDCONF.MNU",
    "UI/000_CMN_FOOT.MNU",
    "UI/502_SLG_COMMANDMENU.MNU",
    "UI/230_SYSTEM_MENU.MNU",
    "UI/100_KYOTEN_DIALOG.MNU",
    "UI/500_SLG_WIN_LANDINF.MNU",
    "UI/501_SLG_WIN_OPERATOR.MNU",
    "UI/501_SLG_WIN_ONBOARD.MNU",
    "UI/550_SLG_WIN_COMMAND.MNU",
    "UI/520_SLG_INF_WIN.MNU",
    "UI/520_SLG_INF_LANDINF.MNU",
    "UI/521_SLG_INF_LANDMOVE.MNU",
    "UI/522_SLG_INF_LANDAVOI.MNU",
    "UI/523_SLG_INF_LANDTRANSP.MNU",
    "UI/527_SLG_INF_WIN_SITUATION.MNU",
    "UI/528_SLG_INF_WIN_TROOPS.MNU",
    "UI/529_SLG_INF_WIN_MANDATE_OUTLINE.MNU",
    "UI/529_SLG_INF_WIN_MANDATEOPERA.MNU",
    "UI/529_SLG_INF_WIN_MANDATE_VOD.MNU",
    "UI/531_SLG_REAL_FIGHT.MNU",
    "UI/531_SLG_CRITICAL_EFTXT.MNU",
    "UI/531_SLG_LVUP_EFTXT.MNU",
    "UI/555_SLG_WIN_REPAIRDIALOG.MNU",
    "UI/700_EVENT_WINDOW.MNU",
};

} // namespace

// Publishes the screen pointer before anything else is built. The document is not touched yet;
// OnCreate looks it up, creating it if need be.
GMainWinTactics::GMainWinTactics(int width, int height)
    : GMainWinTacticsBase(width, height), campaign_(CAMPAIGN_STATE_SIZE, 0)
{
    g_tacticsScreen = this;
    SetTacticsScreenGlobal(this);
    GTComManager::Instance();
    SetLoadState(TAC_LOAD_NONE);
    p_bgm_play(4, -1);
    // The footer bar: the system menu and menu buttons, and a second menu
    // of two buttons, both on layout 2.
    footer_ = std::make_unique<CFooterUtil>();
    const int layouts[] = {1, 2};
    footer_->Init(2, layouts, this, 3, FOOTER_OWNER_SCREEN, nullptr);
    const FooterEntry menu0[] = {{0, "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x81\x83\x6A\x83\x85\x81\x5B"},
                                 {2, "\x83\x81\x83\x6A\x83\x85\x81\x5B"}};
    const FooterEntry menu1[] = {{0, "ABC"}, {1, "DEF"}};
    footer_->SetMenuEntries(0, 2, 2, menu0);
    footer_->SetMenuEntries(1, 2, 2, menu1);
}

// The order matters: first the worker and loader are waited for, then whatever a rules thread may
// be waiting on is let go, then the turn thread and the map command thread end, and only then are
// the objects they used freed.
GMainWinTactics::~GMainWinTactics()
{
    // Messages that still arrive while the game stops are left alone (OnMessage).
    closing_ = true;
    // So is a supply notice: a rules thread waiting for its answer gives up
    // now rather than when the game's stop reaches it.
    ov::model::SetSupplyNoticeWindow(0);
    {
        // The effect worker touches the screen's worker fields: wait for it.
        std::unique_lock<std::mutex> hold(workerLock_);
        // The wait gives up workerLock_ while it sleeps, so the worker can take the lock and clear
        // workerRunning_. If no worker runs, the test passes at once.
        workerDone_.wait(hold, [this] { return !workerRunning_; });
        // Dropped under the same lock, so that a callback of work that has finished but was not
        // yet collected by a frame is not kept for a screen that is going.
        workerCallback_ = nullptr;
    }
    {
        // The loading thread reads into the cache for this screen: wait for it.
        loaderStop_ = true;
        // The stop flag is set before the wait, so the loader gives up at its next check between
        // files instead of reading the whole list.
        std::unique_lock<std::mutex> hold(loadLock_);
        loadDone_.wait(hold, [this] { return !loaderRunning_; });
    }
    // The observer is told true when no turn thread is left running: there is no game, the game
    // has no thread, or its thread has finished.
    if (TacScreenObserver* o = g_observer.load())
        o->OnScreenGone(!game_ || !game_->thread() || game_->thread()->isFinished());
    // A fight still kept or shown lets its turn thread go before that thread ends.
    ReleaseRealFights();
    if (game_)
        game_->shutdown();
    // The turn thread has ended: the map command thread goes next.
    RemoveThinkProgress();
    if (hud_.thinkingDisplay)
        SetThinkingDisplayFlag(false);
    // The map command thread may wait on a forecast's answer, or for a
    // battle's result shown again in the forecast to go: both go with the screen.
    if (auto* forecast = dynamic_cast<TacForecastLink*>(FindChild(tacchild::FORECAST)); forecast && forecast->Holds())
        forecast->Reset(-1);
    ov::rules::SetForecastUp(false);
    // Goes after the forecast has been released, which this thread may be waiting on, and before
    // game_, to which Attach tied it.
    mapThread_.reset();
    // The hook's function holds a pointer to this screen's events_, while the document is not the
    // screen's own. Left in place, it would post into freed memory. Without screens_ the battle
    // never started and no hook was set.
    if (doc_ && screens_)
        doc_->events().eventState().hooks.notifyTrigger = nullptr;
    ForgetMapCommandValue();
    // Freed before screens_, because the game was built with a reference to *screens_.
    game_.reset();
    screens_.reset();
    startRequest_ = nullptr;
    battleEvent_ = nullptr;
    for (auto& p : players_)
        p.reset();
    // Cleared only if it still names this screen, so that a newer screen that has already
    // registered itself keeps its place. The same holds for the second global below.
    if (g_tacticsScreen == this)
        g_tacticsScreen = nullptr;
    if (GetTacticsScreen() == this)
        SetTacticsScreenGlobal(nullptr);
    GTComManager::DestroyInstance();
    p_texture_release(iconTexture_, 0);
    iconTexture_ = nullptr;
    p_bgm_play(4, -1);
    // The loader ended above, so none of its reads can land in the cache after it is emptied.
    GetFilePreloadCache().Clear();
}

// Null takes the observer away and turns the signal watching off with it.
void SetTacScreenObserver(TacScreenObserver* observer)
{
    g_observer = observer;
    WatchTacticsSignals(observer != nullptr);
}

TacScreenObserver* TacObserver()
{
    return g_observer.load();
}

GMainWinTactics* GMainWinTactics::GetInstance()
{
    return g_tacticsScreen;
}

int GMainWinTactics::GetLoadState() const
{
    std::lock_guard<std::mutex> hold(loadLock_);
    return loadState_;
}

// The observer is called after the lock is released: it may ask for GetLoadState, which takes the
// same mutex and would otherwise block for good.
void GMainWinTactics::SetLoadState(int state)
{
    {
        std::lock_guard<std::mutex> hold(loadLock_);
        loadState_ = state;
    }
    if (TacScreenObserver* o = g_observer.load())
        o->OnLoadState(state);
}

// Gives null for a side outside 0-7 and for a side without a player, so callers test the result.
GPlayer* GMainWinTactics::Player(int side) const
{
    return side >= 0 && side < 8 ? players_[size_t(side)].get() : nullptr;
}

// Null when the map window does not exist or does not offer the port. The const_cast is there only
// because FindChild is not const.
TacMapWindowPort* GMainWinTactics::MapWindow() const
{
    return dynamic_cast<TacMapWindowPort*>(const_cast<GMainWinTactics*>(this)->FindChild(tacchild::MAP));
}

// Runs on the main thread and only sets the loading going. The windows are built later by
// FrameWork, once the loader has reported its state.
void GMainWinTactics::OnCreate()
{
    GMainWinTacticsBase::OnCreate();
    // A battle may be entered with no document made yet; the singletons must exist before the
    // document is fetched below.
    if (!HasGameDocument())
        CreateGameSingletons();
    doc_ = ov::model::GetGameDocument();
    started_ = drawn_ = false;
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        f.second = 0; // not started yet: the footer waits
    }
    footer_->Select(0);
    footer_->ResumeCurrent();
    footer_->EnableCurrentInput();
    flags128_.fill(0);
    {
        // Set before the thread starts, not by the thread itself. Otherwise a destructor that runs
        // before the thread's first step would see no loader and free the screen under it.
        std::lock_guard<std::mutex> hold(loadLock_);
        loaderRunning_ = true;
    }
    if (LoadingScreen* loading = GetLoadingScreen())
        loading->Begin(0);
    StartNamedThread(TacDataLoadThread, "TacDataLoad", this);
}

// Works on the loading thread, so it fills the cache and raises the state but makes no windows.
// After the locked block at the end it must not use self again.
void GMainWinTactics::TacDataLoadThread(void* arg)
{
    auto* self = static_cast<GMainWinTactics*>(arg);
    FilePreloadCache& cache = GetFilePreloadCache();
    char path[300];
    for (const char* layout : PRELOAD_LAYOUTS) {
        // Tested between files, so a closing screen waits for one read at the longest.
        if (self->loaderStop_)
            break;
        std::snprintf(path, sizeof path, "%s/%s", "", layout);
        cache.AddLayout(path);
    }
    if (!self->loaderStop_) {
        cache.Add("/Image/EFFECT.BIN");
        cache.Add("/Image/UNIT.BIN");
    }
    {
        // The state is written directly because SetLoadState would lock the same mutex again and
        // call the observer on this thread. The flag is cleared and the notice given under one
        // lock, so the destructor cannot pass its wait and free loadDone_ while it is still being
        // used here.
        std::lock_guard<std::mutex> hold(self->loadLock_);
        // The observer hears of state 2 from the main thread's next frame.
        if (!self->loaderStop_)
            self->loadState_ = TAC_LOAD_PRELOADED;
        self->loaderRunning_ = false;
        self->loadDone_.notify_all();
    }
    // The screen may be gone from here on: only the registry is touched.
    ReleaseNamedThread("TacDataLoad");
}

// Each effect is also noted in sounds_, so effects meant to be on that record must be played
// through here and not by p_se_play directly.
void GMainWinTactics::PlaySound(int effect)
{
    sounds_.push_back(effect);
    p_se_play(effect, 0);
}

// Weather 3 sounds two effects together; values other than 2, 3 and 6 are silent.
void GMainWinTactics::PlayWeatherSound()
{
    switch (weather_.GetCurrent()) {
    case 2:
        PlaySound(se::WEATHER_2);
        break;
    case 3:
        PlaySound(se::WEATHER_3);
        PlaySound(se::WEATHER_3_SECOND);
        break;
    case 6:
        PlaySound(se::WEATHER_6);
        break;
    default:
        break;
    }
}

// Starts the turn of the current side's player and sets the others waiting; sides without a player
// are passed over. It writes rule options into the document, so it has to come before StartBattle,
// which starts the turn thread.
void GMainWinTactics::PrepareSides()
{
    FocusSideHeadquarters();
    for (int s = 0; s < 8; ++s) {
        if (GPlayer* p = Player(s)) {
            if (s == currentSide_)
                p->StartTurn();
            else
                p->WaitTurn();
        }
    }
    // At turn 0 nothing is announced here; FrameWork sends that turn start to the events instead.
    if (turn_ != 0)
        AnnounceTurnMilestone(); // a resumed battle
    if (doc_) {
        doc_->turn().setRuleOption(ov::model::kOption40HighSpeedMove, 1);
        doc_->turn().setRuleOption(ov::model::kOption2ProductionDistance, 0);
    }
}

// Builds the battle from the inside out: the screens the game refers to, the event hook, the game,
// the map thread attached to it, the display hooks, and last the start. A second call does nothing
// while a game exists.
void GMainWinTactics::StartBattle()
{
    if (!doc_ || game_)
        return;
    screens_ = std::make_unique<AppTurnScreens>();
    // The rules' threads report scenario occurrences; the event step applies them.
    GSLGEventMgr* events = &events_;
    // This runs on the rules' threads, so it only posts; RunEventStep deals with the posts on the
    // main thread. It captures the event manager alone, whose life is the screen's, which is why
    // the destructor must clear the document's copy.
    screens_->onTrigger = [events](int k, int a, int b, int c, int d) { events->PostTrigger(k, a, b, c, d); };
    doc_->events().eventState().hooks.notifyTrigger = screens_->onTrigger;
    game_ = std::make_unique<ov::rules::TurnGame>(*doc_, *screens_, PumpAppMessages);
    mapThread_ = std::make_unique<TacMapThread>(*doc_);
    mapThread_->SetEventHooks(screens_->onTrigger, [events] { events->PostTutorialStep(); });
    // Attached before startGame, so the map thread is already tied to the game when the first turn
    // runs.
    mapThread_->Attach(*doc_, *game_);
    InstallThinkProgress();
    InstallHudHooks();
    // The test knob OSTREVAN_SEED fills the rules' random table as the
    // tools' --seed does, so a battle by the same orders plays the same.
    if (unsigned seed = 0; ov::core::FixedSeed(&seed))
        ov::rules::FillRulesRandom(*doc_, seed);
    if (TacScreenObserver* o = g_observer.load())
        o->OnBattleStart(*doc_);
    // Counts only the starts that succeeded.
    if (game_->startGame())
        ++gameStarts_;
}

// Takes one loading state per call: the set-up states return, so each gets a frame of its own.
// Only TAC_LOAD_STARTING goes on into the running part within the same frame.
void GMainWinTactics::FrameWork(uint32_t time)
{
    GMainWindowBase::FrameWork(time);
    RunFinishedWorkerCallback();
    switch (GetLoadState()) {
    case TAC_LOAD_PRELOADED:
        if (LoadingScreen* loading = GetLoadingScreen())
            loading->End();
        if (TacScreenObserver* o = g_observer.load())
            o->OnLoadState(TAC_LOAD_PRELOADED);
        SetUpWindows();
        // The files read ahead have served once the windows are built, so their memory is given
        // back before the battle.
        GetFilePreloadCache().Clear();
        SetLoadState(TAC_LOAD_SET_UP);
        FocusSideHeadquarters();
        return;
    case TAC_LOAD_SET_UP:
        // With no loading screen at all there is nothing to wait for, and the set-up goes straight
        // on.
        if (LoadingScreen* loading = GetLoadingScreen(); loading && !loading->IsFinished())
            return; // the battle starts once the loading display has ended
        if (!MapLoaded()) {
            // Sets the state back to TAC_LOAD_NONE, so the following frames leave by the default
            // case and the departure is not asked for twice.
            LeaveRefusedMap();
            return;
        }
        // The loading screen ends with the set-up here: the battle starts.
        SetVisible(true);
        if (AWindow* map = FindChild(tacchild::MAP))
            map->SetVisible(true);
        if (AWindow* panel = FindChild(tacchild::PANEL))
            panel->SetVisible(true);
        // What the start reads and writes of the document is done before
        // the turn thread runs: from then on the document is the thread's,
        // and the screen reads it only while a request holds the thread.
        PrepareSides();
        // From here the turn thread may be running; put no new document access of the screen's
        // start below this line.
        StartBattle();
        if (AWindow* map = FindChild(tacchild::MAP))
            SetFocusChild(map);
        SetLoadState(TAC_LOAD_STARTING);
        return;
    // The events get the side counted from 1: side 0 is passed as 1, side 1 as 2.
    case TAC_LOAD_STARTING:
        // A new scenario's turn start (turn 0) goes to the events.
        if (turn_ == 0)
            events_.CheckTurnStart(0, currentSide_ + 1);
        SetLoadState(TAC_LOAD_RUNNING);
        refreshRequested_ = refreshForced_ = true;
        PlayWeatherSound();
        OnMessage(0, ov::MSG_UNIT_INFO_REFRESH, 0, 0);
        break;
    case TAC_LOAD_RUNNING:
        break;
    default:
        return;
    }
    // Running.
    if (leavingToTitle_) {
        // Lowered before leaving, so that a further frame before the switch does not leave a
        // second time and raise the scenario counter twice.
        leavingToTitle_ = false;
        LeaveToTitle();
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        f.resume = 1;
        return;
    }
    // Showing the result takes the whole frame; the HUD, view and event steps wait until the next
    // one.
    if (hasPendingResult_) {
        ShowPendingResult();
        return;
    }
    RunHudStep();
    GTComManager* commands = GTComManager::Instance();
    // The battle view and the events wait until command queue 0 has run dry, so a scenario event
    // does not cut into a presentation still playing. Without a manager the queue counts as empty.
    if (!commands || commands->IsQueueEmpty(0)) {
        RunBattleViewStep();
        RunEventStep();
    }
}

// Turns the stored result into the closing windows. With a banner, the banner is opened and handed
// the hidden results window; with none, the results open directly; with no usable results window,
// the battle is left at once.
void GMainWinTactics::ShowPendingResult()
{
    // Lowered first, so the result is shown only once.
    hasPendingResult_ = false;
    gameEnded_ = true;
    // The integer carries the address of an event that the end of the battle is answered through.
    // It is zeroed after being taken, so the same event is not used for a later result.
    auto* reply = reinterpret_cast<zqCEvent*>(resultExtra_);
    resultExtra_ = 0;
    GWindow* results = nullptr;
    // A registered kind is built by the window maker; otherwise the screen's own child is made,
    // and that one is given its OnCreate here.
    if (GWindowMaker::IsRegistered(KIND_RESULT)) {
        results = GWindowMaker::Create(KIND_RESULT, 0, 0, GetWidth(), GetHeight(), this, tacchild::RESULTS);
    } else if ((results = MakeTacticsChild(tacchild::RESULTS))) {
        results->OnCreate();
    }
    auto* port = dynamic_cast<TacResultPort*>(results);
    if (results) {
        if (port)
            port->SetReplyEvent(reply);
        results->SetVisible(false);
        SetChild(results, tacchild::RESULTS);
    }
    MoveChildToFrontById(tacchild::FORM_PANEL);
    // The home base is entered next with the battle's last turn.
    if (doc_)
        ov::model::SetHomeEntryReason(ov::model::HOME_ENTRY_BATTLE_ENDED, doc_->turn().phase().GetTurn());
    GWindow* banner = dynamic_cast<GWindow*>(FindChild(tacchild::BANNER));
    auto* bannerPort = dynamic_cast<TacBannerPort*>(banner);
    if (!port) {
        // No results window to go through: the end is answered at once and
        // the scenario is left.
        if (reply)
            reply->signal();
        // Takes the same way as a closed results window: it sets leavingToTitle_, and the next
        // frame leaves.
        OnChildNotify(tacchild::RESULTS, 1);
    } else if (bannerPort) {
        banner->Open(0);
        bannerPort->SetOutcome(pendingResult_);
        bannerPort->SetResultWindow(results);
    } else {
        results->Open(0);
    }
    // Reset only now, because the banner above still needed the value.
    pendingResult_ = -1;
}

// The event step (after the 3D battle view's step): scenario events run
// between presentation commands, then the turn ends of sides an event decided.
void GMainWinTactics::RunEventStep()
{
    RunScenarioEvents();
    EndTurnsOfDecidedSides();
}

// Returns the id of the window that takes the pad, or -1 for none. A focused child comes first, so
// its buttons do not also change the map display or step through the troops.
int GMainWinTactics::ProcessPad()
{
    if (GetLoadState() < TAC_LOAD_RUNNING)
        return -1;
    if (AWindow* start = FindChild(tacchild::TURN_START); start && start->IsVisible())
        return -1;
    if (GetFocusChildPadId() != -1)
        return GetId();
    if (!started_)
        return -1;
    // The start button cycles the map display mode.
    const PadRecord* pad = p_pad_get_state(0);
    if (pad && (pad->triggered & 0x8))
        CycleDisplayMode();
    if (pad)
        StepTroopByPad(pad->triggered);
    return -1;
}

// Steps the low two bits and keeps the rest. From 0x12 the next value is 0x10, or 0x13 when the
// first of flags128_ is set and allows mode 3.
void GMainWinTactics::CycleDisplayMode()
{
    display_ = NextDisplayMode(display_, flags128_[0] != 0);
    redraw_ = true;
}

// Besides finding the window under the pointer, this hands the map the current player on each
// call, so a change of side reaches it without a separate notice. While the script window is
// visible the player's busy state is left as it was.
int GMainWinTactics::ProcessPointer()
{
    if (GetLoadState() < TAC_LOAD_RUNNING)
        return -1;
    if (TacMapWindowPort* map = MapWindow()) {
        if (started_)
            map->SetPlayer(CurrentPlayer());
        AWindow* script = FindChild(tacchild::SCRIPT);
        if (!script || !script->IsVisible())
            map->UpdatePlayerBusy();
    }
    return GetFocusChildPointerId();
}

// Draws nothing itself; it only notes that a draw came after the files were read ahead.
void GMainWinTactics::DrawContents(uint32_t)
{
    if (GetLoadState() >= TAC_LOAD_PRELOADED)
        drawn_ = true;
}

// Gathers the answers of the child windows by window id; what the value means depends on the
// window.
void GMainWinTactics::OnChildNotify(int id, int value)
{
    switch (id) {
    case 38:
        // The question whose answer 0 ends the human turn.
        if (value == 0)
            RequestTurnEnd();
        else
            ResumeFooter();
        break;
    case tacchild::MAP:
        OnMapWindowNotify(value);
        break;
    case tacchild::FORM_PANEL:
        OnPanelNotify(value);
        break;
    case 35:
        OnConfirmNotify(value);
        break;
    case 36:
        OnGameOverNotify(value);
        break;
    case 56:
        OnSystemMenuNotify(value);
        break;
    case 41:
        OnSaveQuestionNotify(value);
        break;
    case tacchild::RESULTS:
        // Only a flag, because the notice may come from inside the results window's own call.
        // FrameWork does the leaving at its next running step.
        leavingToTitle_ = true;
        break;
    case tacchild::COMMAND_MENU:
        OnCommandMenuNotify(value);
        break;
    case 39:
    case 40:
        PostDialogAnswer(value);
        break;
    case tacchild::CURSOR_WINDOW:
        OnCursorWindowNotify(value);
        break;
    case 37:
        OnTurnEndNotify(value);
        break;
    default:
        // The other windows' handlers come with the windows themselves.
        break;
    }
}

// Turns a command menu position into an input code: item 0 gives MOVE and item 19 ROUTE_DONE,
// while item 4 has no command and gives -1, as does item 20, past the end. The table follows the
// menu's order, so the two must change together.
int CommandOfMenuItem(int item)
{
    using namespace tacinput;
    static constexpr int CODES[] = {MOVE,         WEAPON_SLOT_0, CHANGE_ARMAMENT, DESTROY,       -1,
                                    REPAIR,       RESUPPLY,      OCCUPY,          -1,            MERGE,
                                    BUILD_BRIDGE, TRANSFORM,     BUILD_PILLBOX,   -1,            JAMMING,
                                    -1,           AIR_DROP,      REMOVE_MINES,    DISBAND,       ROUTE_DONE};
    return item >= 0 && item < int(std::size(CODES)) ? CODES[item] : -1;
}

// Lets the player preview a command while the menu rests on it. For items 1 and 19 the forecast's
// slot is changed first, and then the input is posted as for other items.
void GMainWinTactics::OnChildFocus(int id, int item)
{
    if (id != 2)
        return;
    SetCommandLetterOfItem(item);
    // While the rules' battle waits on the weapon choice, items 1 and 19 pick
    // the first slot or none, and leaving them restores the choice.
    if (item == 1 || item == 19)
        if (auto* f = dynamic_cast<TacForecastLink*>(FindChild(tacchild::FORECAST)); f && f->IsMode2())
            f->SelectSlot(item == 1 ? 0 : -1);
    // Items without a command post nothing.
    if (const int code = CommandOfMenuItem(item); code >= 0)
        if (GPlayer* p = CurrentPlayer())
            p->Input({code, 0, 0, tacinput::FOCUS});
}

// The counterpart of OnChildFocus: it puts the forecast's slot back and posts the same code as
// UNFOCUS, so a change to one needs the same change to the other.
void GMainWinTactics::OnChildUnfocus(int id, int item)
{
    if (id != 2 && id != 147)
        return;
    if (item == 1 || item == 19)
        if (auto* f = dynamic_cast<TacForecastLink*>(FindChild(tacchild::FORECAST)); f && f->IsMode2())
            f->RestoreSlot();
    if (const int code = CommandOfMenuItem(item); code >= 0)
        if (GPlayer* p = CurrentPlayer())
            p->Input({code, 0, 0, tacinput::UNFOCUS});
}

// Posts a chosen command, marked PLAIN to set it apart from the FOCUS and UNFOCUS inputs of the
// menu. Without a current player it is dropped.
void GMainWinTactics::PostInput(int code)
{
    if (GPlayer* p = CurrentPlayer())
        p->Input({code, 0, 0, tacinput::PLAIN});
}

// Maps 800-899 are noted as played by their distance from 800: map 837 sets bit 37. The 100
// possible bits fit the 13 bytes kept for them.
void GMainWinTactics::LeaveToTitle()
{
    if (mapNumber_ >= 800 && mapNumber_ <= 899)
        SetExtraMapBit(mapNumber_ - 800);
    GoToNextScreen();
}

// The way out after a battle played to its end. It is here that a story stage is counted, so
// leaving by LeaveRefusedMap or LeaveScenario does not raise the counter.
void GMainWinTactics::GoToNextScreen()
{
    ov::model::NextScenarioName().clear();
    const bool story = doc_ && doc_->turn().isStory();
    if (story)
        RaiseScenarioCounter();
    RequestSwitch(story ? KIND_STORY : KIND_MAIN_MENU);
}

void GMainWinTactics::LeaveRefusedMap()
{
    // No map to play (missing or refused): no battle starts and the player is
    // told. A story game goes back to the story where it stood before the
    // stage, the scenario not counted as played; any other to the menus.
    const std::string name = ScenarioName();
    OV_LOG_WARN("tactics", "scenario %s has no map to play", name.c_str());
    SetLoadState(TAC_LOAD_NONE);
    ShowLoadRefusal("マップ " + name);
    if (doc_ && doc_->turn().isStory()) {
        AbandonStageForStory();
        RequestSwitch(KIND_STORY);
    } else {
        ov::model::NextScenarioName().clear();
        RequestSwitch(KIND_MAIN_MENU);
    }
}

// A story game, or a single map with a resume value above 0, goes back to the preparation screen
// with the corps reloaded from its slot. Any other battle switches to a new tactics screen, with
// scenarioLeft_ set. The campaign block is written in both cases.
void GMainWinTactics::LeaveScenario()
{
    const bool story = doc_ && doc_->turn().isStory();
    const bool prepare = story || GetSingleMapResume() > 0;
    // The corps goes back to what its slot kept when the battle began.
    if (prepare && doc_)
        doc_->corps().getCorpsInfo().LoadSlot(*doc_, doc_->corps().getCorpsSlot());
    if (prepare) {
        RequestSwitch(KIND_PREPARE);
    } else {
        scenarioLeft_ = true;
        RequestSwitch(KIND_TACTICS);
    }
    WritePersistentCampaign(campaign_);
}

// An index outside 0-9 is ignored. Only the low byte of the value is kept, so 256 would be stored
// as 0.
void GMainWinTactics::SetScreenFlag(int index, int value)
{
    if (index >= 0 && index < 10)
        screenFlags_[size_t(index)] = uint8_t(value);
}

int GMainWinTactics::GetScreenFlag(int index) const
{
    return index >= 0 && index < 10 ? screenFlags_[size_t(index)] : 0;
}

void GMainWinTactics::ScrollMapTo(int col, int row, int mode)
{
    TacMapWindowPort* map = MapWindow();
    if (map && col >= 0 && row >= 0)
        map->ScrollToHex(col, row, mode);
}

// Gives false when there is no map window or a coordinate is negative, the mark of a hex not
// found. Upper limits are not tested here.
bool GMainWinTactics::MoveCursorTo(int col, int row, int flag)
{
    TacMapWindowPort* map = MapWindow();
    if (!map || col < 0 || row < 0)
        return false;
    map->SetCursorHex(col, row, flag);
    return true;
}

void GMainWinTactics::FocusSideHeadquarters()
{
    int col = -1, row = -1;
    // A side without headquarters leaves the cursor and the view where they are.
    if (!tacdoc::FindSideHeadquarters(currentSide_, col, row))
        return;
    MoveCursorTo(col, row, 0);
    ScrollMapTo(col, row, 0);
}

// Picks the message by turn and turn limit: turn 23 of 50 is neither near the end nor a tenth turn
// and gives 19. The number is kept in panelMessage_ as well as sent to the panel.
void GMainWinTactics::AnnounceTurnMilestone()
{
    if (!doc_)
        return;
    panelMessage_ = TurnMilestoneMessage(turn_, doc_->map().mapHeader().GetTurnLimit());
    doc_->events().notifyTacticsPanel64(panelMessage_);
}

// The selection goes to the player of the piece's own side, which need not be the side whose turn
// it is.
void GMainWinTactics::SelectUnitOfSide(GOActionUnit* piece)
{
    if (piece && piece->GetSide() >= 0 && piece->GetSide() < 8)
        if (GPlayer* p = Player(piece->GetSide())) {
            p->SetSelectedUnit(piece);
            RefreshCommandMenu(); // the strip serves the newly selected unit
        }
}

void GMainWinTactics::ReleaseUnitOfSide(GOActionUnit* piece, int)
{
    if (!piece || piece->GetSide() < 0 || piece->GetSide() > 7)
        return;
    GPlayer* p = Player(piece->GetSide());
    // Released only if this piece is still the selected one, so a late call does not drop a newer
    // selection. The refresh below is asked for either way.
    if (p && p->GetSelectedUnit() == piece)
        p->ReleaseSelectedUnit();
    refreshRequested_ = refreshForced_ = true;
}

void GMainWinTactics::SetSideMarkFlag(int side)
{
    if (GPlayer* p = Player(side))
        p->SetMarkFlag(true);
}

void GMainWinTactics::PostUnitCommand(GOActionUnit* piece, const HexPos* point, int id)
{
    if (GPlayer* p = CurrentPlayer())
        p->SetFocusFromPiece(piece, point, id);
}

void GMainWinTactics::SetPendingValue(int time)
{
    if (GPlayer* p = CurrentPlayer())
        p->StartDelay(time);
}

// The cast relies on selections being GOActionUnit pieces, as SelectUnitOfSide stores them; with
// nothing selected it gives null.
GOActionUnit* GMainWinTactics::GetSelectedPiece()
{
    GPlayer* p = CurrentPlayer();
    return p ? static_cast<GOActionUnit*>(p->GetSelectedUnit()) : nullptr;
}

void GMainWinTactics::CloseForecastChain()
{
    if (AWindow* forecast = FindChild(tacchild::FORECAST); forecast && forecast->IsVisible())
        forecast->Close(0);
}

// Queues a scroll and then a destroy show for units with consecutive ids, and returns how many
// were queued. With first id 40 and count 3 it tries 40, 41 and 42; if 41 is off the map, it
// returns 2. A count below 1 is taken as 1. Pieces must still be on the map when this is called.
int GMainWinTactics::QueueDestroyShows(int firstUnitId, int count)
{
    GUnitGroup* group = UnitGroup();
    GTComManager* commands = GTComManager::Instance();
    if (!group || !commands)
        return 0;
    int queued = 0;
    const int n = count < 1 ? 1 : count;
    for (int i = 0; i < n; ++i) {
        auto* piece = static_cast<GOActionUnit*>(group->FindById(firstUnitId + i));
        if (!piece || !piece->IsOnMap())
            continue;
        commands->PushScrollToPiece(piece, 4);
        commands->PushDestroyShow(piece, 16);
        ++queued;
    }
    return queued;
}

// Counts the units no longer on the map, by side, and appends one entry to the battle list. Map 12
// at turn 9 with three units off for side 1 and one for side 0 gives 12, 3, 1, 0, 9. Side 1 comes
// before side 0, as the list's layout asks. False means the entry was not added.
bool GMainWinTactics::RecordBattleScore(std::vector<uint8_t>& block)
{
    int off[8] = {};
    if (GUnitGroup* group = UnitGroup()) {
        for (int i = 0; i < group->GetCount(); ++i) {
            const GOUnit* p = group->At(i);
            if (p && !p->IsOnMap() && p->GetSide() >= 0 && p->GetSide() < 8)
                ++off[p->GetSide()];
        }
    }
    return AppendBattleEntry(block, {mapNumber_, off[1], off[0], 0, turn_});
}

// False in one case only: the side's player could end the phase now, the phase is COMMANDS and the
// production option is on. The tests mirror those of RequestTurnEnd and have to be kept in step
// with them.
bool GMainWinTactics::IsPlainPhaseEnd() const
{
    if (!doc_ || !doc_->sides().isSideInPlay(currentSide_) || !tacdoc::isWaitingForUi() ||
        tacdoc::isMapCommandBusy())
        return true;
    const GPlayer* p = Player(currentSide_);
    if (!p || (p->GetState() != GPlayerBase::kIdle && p->GetState() != GPlayerBase::kDeployment))
        return true;
    return !(doc_->turn().phase().GetPhase() == ov::model::turnphase::COMMANDS &&
             doc_->turn().getRuleOption(ov::model::kOption1Production) != 0);
}

void GMainWinTactics::StoreCorpsInSaveData()
{
    if (!doc_)
        return;
    ov::model::WriteCorpsRecord(doc_->corps().getCorpsInfo(), GetSystemDataRecord().Corps(-1));
}

// Names, snapshot and corps are all put in place before the save screen is pushed, so they
// describe the battle as it stands at the request.
void GMainWinTactics::RequestSaveScreen()
{
    constexpr size_t kMapTitleBytes = 40;
    SystemDataRecord& rec = GetSystemDataRecord();
    if (doc_) {
        // The mask keeps the index within the eight sides: 9 would become 1.
        const int side = doc_->turn().phase().GetCurrentSide() & 7;
        const auto& name = doc_->sides().getSide(side).name;
        // The name is a fixed-size field that may fill all its bytes without an ending zero, so
        // strnlen bounds the read; the map title below is held to 40 bytes for the same reason.
        rec.SetSideName(std::string(name.data(), strnlen(name.data(), name.size())));
        const char* title = doc_->map().mapHeader().GetTitle();
        rec.SetMapName(std::string(title, strnlen(title, kMapTitleBytes)));
    }
    p_set_capture_mark();
    SaveSnapshot();
    StoreCorpsInSaveData();
    RequestPush(3); // the save screen
}

// Does nothing unless the side is in play, the rules are waiting for the screen, no map command is
// running and the player is idle or deploying. An END_TURN input sent at another moment would
// reach a player in the middle of something else.
void GMainWinTactics::RequestTurnEnd()
{
    if (!doc_ || !doc_->sides().isSideInPlay(currentSide_) || !tacdoc::isWaitingForUi() ||
        tacdoc::isMapCommandBusy())
        return;
    GPlayer* p = CurrentPlayer();
    if (!p || (p->GetState() != GPlayerBase::kIdle && p->GetState() != GPlayerBase::kDeployment))
        return;
    const bool notice = !(doc_->turn().phase().GetPhase() == ov::model::turnphase::COMMANDS &&
                          doc_->turn().getRuleOption(ov::model::kOption1Production) != 0);
    PlaySound(se::PHASE_END);
    p->Input({tacinput::END_TURN, 0, 0, tacinput::PLAIN});
    // Message 20 is shown for a plain phase end; in the COMMANDS phase with production on, the
    // reserved events are checked instead.
    if (notice) {
        panelMessage_ = 20;
        doc_->events().notifyTacticsPanel64(20);
    } else {
        events_.CheckReserved();
    }
}

namespace {
// Called by the rules through the reader registered below. Any option other than AskSupply reads
// showIncome, so a new option needs its own case; without game options the answer is 0.
int TacticsUserOption(ov::rules::UserOption option)
{
    const GameOptions* o = GetGameOptions();
    if (!o)
        return 0;
    return option == ov::rules::UserOption::AskSupply ? o->askSupply : o->showIncome;
}
} // namespace

// Has to run before a switch to KIND_TACTICS is asked for, since the window maker builds the
// screen through the function registered here. The new screen is handed over as a bare pointer, so
// whoever asked the maker for it takes it over.
void RegisterTacticsWindowKinds()
{
    ov::rules::SetUserOptionReader(TacticsUserOption);
    RegisterInterludeWindowKind();
    GWindowMaker::Register(KIND_TACTICS, [](int, int width, int height, int, int) -> GWindow* {
        return new GMainWinTactics(width, height);
    });
}

}  // namespace ov::tactics
