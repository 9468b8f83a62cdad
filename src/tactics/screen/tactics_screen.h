// GMainWinTactics (window kind 11): the screen on which a scenario is
// played. It loads and sets up the battle, runs the turn thread, answers
// every request the rules send it (OnMessage) through its child windows, and
// shows the result. One screen exists at a time (GetInstance).
#pragma once

#include "model/game_date.h"
#include "model/weather_holder.h"
#include "tactics/screen/event_manager.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_hud_ports.h"
#include "tactics/screen/tac_human_port.h"
#include "rules/framework/screen_notes.h"
#include "rules/mapwin/map_answers.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/screen/tactics_screen_base.h"
#include "tactics/standin/tac_battle_view.h"
#include "tactics/tac_shared.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov::model {
class zqCEvent;
class KVORDocument;
struct TroopRecord;
} // namespace ov::model
namespace ov::rules {
class TurnGame;
struct ZezoZovevRecord;
} // namespace ov::rules
namespace ov::gfx { class CDrawSurface; }
namespace ov::app { class CFooterUtil; }

namespace ov::tactics {

class AppTurnScreens;
class TacMapThread;
class TacMapWindowPort;

constexpr int KIND_TACTICS = 11;

// Watches a running tactical screen (tools and tests): its load states,
// every message with its result and how often its event was signalled by
// the time the screen returned, the battle start and the screen's end.
class TacScreenObserver
{
public:
    virtual ~TacScreenObserver() = default;
    virtual void OnLoadState(int state) { (void)state; }
    virtual void OnMessageDone(uint32_t message, uintptr_t a, intptr_t b, int result, int signals)
    {
        (void)message, (void)a, (void)b, (void)result, (void)signals;
    }
    // The scenario's map is in the document, before the sides get their controllers.
    virtual void OnMapLoaded(ov::model::KVORDocument& doc) { (void)doc; }
    // Before the turn thread starts.
    virtual void OnBattleStart(ov::model::KVORDocument& doc) { (void)doc; }
    // The screen is being deleted; threadEnded: the turn thread had ended by then.
    virtual void OnScreenGone(bool threadEnded) { (void)threadEnded; }
    // What the scenario events did: a state change, a step's result, a
    // script, an action, a start request kept or signalled.
    virtual void OnEventTrace(const std::string& line) { (void)line; }
    // Any answer event is being signalled, on whichever thread signals it,
    // while its sender still waits on it; duringMessage: it is the event of
    // the message the screen is handling on this thread.
    virtual void OnEventSignalled(const ov::model::zqCEvent* ev, bool duringMessage)
    {
        (void)ev, (void)duringMessage;
    }
};
void SetTacScreenObserver(TacScreenObserver* observer);
TacScreenObserver* TacObserver();

// Load states of the screen.
enum TacLoadState
{
    TAC_LOAD_NONE = 0,
    TAC_LOAD_PRELOADED = 2,
    TAC_LOAD_SET_UP = 3,
    TAC_LOAD_STARTING = 4,
    TAC_LOAD_RUNNING = 5,
};

class GMainWinTactics;

// The scenario events' view of the screen's pieces and of the screen.
class TacEventPieces : public EventUnitPieces
{
public:
    explicit TacEventPieces(GMainWinTactics& screen) : screen_(screen) {}
    int Count() const override;
    int SideAt(int index) const override;
    bool ShownAndInPlay(int index) const override;
    int SideOfUnit(int unitId) const override;

private:
    GMainWinTactics& screen_;
};

class TacEventScreen : public EventScreen
{
public:
    explicit TacEventScreen(GMainWinTactics& screen) : screen_(screen) {}
    void ExecuteEventAction(int kind, int x1, int x2, int x3, int x4, int x5) override;
    void HideChildWindows() override;
    void RestoreChildWindows() override;
    void SetScriptRunning(bool on) override;
    void FocusScriptWindow() override;
    void RestoreScriptFocus() override;
    void ResetTutorialHangar() override;

private:
    GMainWinTactics& screen_;
};

class GMainWinTactics : public GMainWinTacticsBase, public TacticsScreenLink
{
    friend class TacEventScreen;

public:
    GMainWinTactics(int width, int height);
    ~GMainWinTactics() override;

    static GMainWinTactics* GetInstance();

    int ProcessPointer() override;
    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    int OnMessage(int window, uint32_t message, uintptr_t a, intptr_t b) override;
    void DrawContents(uint32_t time) override;
    void OnChildNotify(int id, int value) override;
    // A command-menu item taken (-1) or left (-2) goes to the controller as its command.
    void OnChildFocus(int id, int item) override;
    void OnChildUnfocus(int id, int item) override;
    void OnCreate() override;
    void OnResume() override {}
    void _InitSlg() override;

    // Operations the controllers and windows call.
    void FocusSideHeadquarters();
    void BeginSidePhase();
    void LeaveToTitle();
    void GoToNextScreen();
    // The scenario's map was missing or refused: the player is told and no
    // battle starts (back to the story where it stood, or to the menus).
    void LeaveRefusedMap();
    // Ends the scenario for the next one: the stage preparation in a story or
    // single-map game (the corps taken back from its slot), else a further
    // tactical screen; the campaign state is kept for it.
    void LeaveScenario();
    bool ScenarioLeft() const { return scenarioLeft_; }
    void SetScreenFlag(int index, int value);
    int GetScreenFlag(int index) const;
    void ScrollMapTo(int col, int row, int mode) override;

    // What the command manager and the pieces ask of the screen.
    void SelectUnitOfSide(GOActionUnit* piece) override;
    void ReleaseUnitOfSide(GOActionUnit* piece, int value) override;
    void SetSideMarkFlag(int side) override;
    void PostUnitCommand(GOActionUnit* piece, const HexPos* point, int id) override;
    void SetPendingValue(int time) override;
    void Hook122(int) override {}
    void DeclareVictory(int low, int high) override;
    void DeclareDefeat(int low, int high) override;
    GOActionUnit* GetSelectedPiece() override;
    void CloseForecastChain() override;
    // A piece's removal sequence ended: the unit-removal events.
    void OnUnitLost(int unitId) override { events_.CheckUnitRemoved(unitId); }
    bool MoveCursorTo(int col, int row, int flag);
    void AnnounceTurnMilestone();
    // Queues a scroll to and the destruction show of each piece from the
    // first id on (a count below 1 counts as 1); how many were queued.
    int QueueDestroyShows(int firstUnitId, int count);
    // Appends (map number, pieces off the map of side 1 and of side 0, 0,
    // turn) to the block's battle list; false when the list is full.
    bool RecordBattleScore(std::vector<uint8_t>& block);
    // Ends the current human side's turn as if the player had chosen to.
    void RequestTurnEnd();
    // False only when the phase could end now and it is the action phase
    // under rule option 1 (whose end asks its own question).
    bool IsPlainPhaseEnd() const;
    // Copies the document's corps into the system data record (the save).
    void StoreCorpsInSaveData();
    // The save of a battle in progress: the side on the move and the map's
    // title named in the system data record, the screen's snapshot and the
    // corps taken, then the save screen pushed over this one.
    void RequestSaveScreen();
    // A scenario event's action (1-10).
    void RunEventAction(int action, int a, int b, int c, int d, int e);
    int PlaceEventTroop(int a, int b, int c, int d, int e);
    // The troop of a side in play with that key, null when none; a value into
    // one of its eight slots (a negative slot: the first empty one), or the
    // first slot holding the value cleared.
    ov::model::TroopRecord* FindTroopByKey(int key);
    void SetTroopSlotValue(int key, int value, int slot);
    void ClearTroopSlotValue(int key, int value);
    GSLGEventMgr& Events() { return events_; }
    bool ScriptRunning() const { return scriptRunning_; }
    const std::vector<int>& EliminatedSides() const { return eliminated_; }
    int GetCurrentSide() const { return currentSide_; }
    // How the turn thread reaches this screen while a battle runs; null before it starts.
    AppTurnScreens* TurnThreadScreens() const { return screens_.get(); }
    void SetUpWindows();
    // The start button's display-mode step (mode 3 only with the first flag byte set).
    void CycleDisplayMode();
    void SetDisplayFlag0(bool on) { flags128_[0] = on; }
    // Fills the resume snapshot of the system data record from the battle.
    void SaveSnapshot();

    // Services for the windows over the map. The children 0-74 that were
    // visible are hidden and shown again, remembered as a bit set or a list.
    void HideChildWindows();
    void RestoreChildWindows();
    int HideChildrenToList();
    void RestoreChildrenFromList();
    bool ChildrenHidden() const { return childrenHidden_; }
    // The key-assignment frame (child 57) and its help text (0: none).
    void ShowKeyAssignFrame(bool show);
    void SetKeyAssignText(uint32_t textId);
    uint32_t KeyAssignText() const { return keyAssignText_; }
    bool IsStartMenuVisible();
    // The map window ignores the pointer and the screen edges for 5 frames;
    // a right click does not ask for the command menu for 20 frames.
    void IgnoreMapPointer();
    void BlockMapInput();
    bool GetCursorHex(int* col, int* row);
    void SetCursorHex(int col, int row);
    bool IsCurrentSideInPlay() const;
    // The children's notifications that reach the human input: a command
    // menu item chosen, the cursor window's confirmation, a unit dialog's
    // answer; and the command letter of the menu item under the cursor.
    void OnCommandMenuNotify(int item);
    void OnCursorWindowNotify(int value);
    void PostDialogAnswer(int value);
    void SetCommandLetterOfItem(int item);
    // The current command letter (100 + menu item; 100 the route's), shared
    // with the map command thread, which sets it back to 100 itself.
    void SetCommandLetter(int letter);
    int CommandLetter() const;
    // The command strip (child 2) checks its current command again: reset,
    // refresh, reset.
    void RefreshCommandMenu();
    // The heads-up windows (63, 65 and the panel's own child) go and come
    // back around a window over the map; acts only on a change.
    void ShowHudWindows(bool show);
    bool HudHidden() const { return hudHidden_; }
    // The command strip and land panel (child 2) and the footer draw their
    // layouts apart from their windows: a window over the whole screen (the
    // 3D fight) hides the shown ones (false) and shows exactly those again
    // (true); acts only on a change.
    void ShowStripAndFooter(bool show);
    bool StripAndFooterHidden() const { return hud_.stripFooterHidden; }
    std::vector<ov::ui::UIPlayer*> StripAndFooterLayouts();
    // The withdrawal question (child 37) answered 0: the side gives up and
    // its turn ends.
    void OnTurnEndNotify(int value);
    // The map window's notification: the start menu (0 first form, 2 second
    // form after a capture), or the command under the cursor (1).
    void OnMapWindowNotify(int value);
    // The production panel (child 8) shown (7) or hidden (8).
    void OnPanelNotify(int value);
    // The quit question (child 35): 0 stops the screen, else back to the footer.
    void OnConfirmNotify(int value);
    // The game-over window (child 36): nonzero ends the game (the results in
    // the first corps slot, else the main menu), 0 plays on.
    void OnGameOverNotify(int value);
    int GameOverValue() const { return gameOver_; }
    // The system menu (child 56): 0 asks whether to save (child 41), 1 the
    // load screen, 2 resume, 5 the quit question.
    void OnSystemMenuNotify(int value);
    // The save question (child 41): yes saves when this screen asked it;
    // asked for the engine, its answer goes to the engine's event alone.
    void OnSaveQuestionNotify(int value);

    // The footer bar: paused with its input off around a window of its own.
    void SuspendFooter();
    void ResumeFooter();
    bool IsFooterItemEnabled() const;
    ov::app::CFooterUtil* Footer() const { return footer_.get(); }
    void OnPCFooterCallback(void* footer, int menu, int command, int event, int item) override;
    // Opens the start menu (child 59), in its second form for mode 2; the
    // controller's state when it is busy (neither 0 nor 5), else 0.
    int OpenStartMenu(int mode);
    int StartMenuForm() const { return startMenuForm_; }
    // The date the map loader and the 3D view take day or night from.
    ov::model::GameDate& GetDateRecord() { return date_; }
    // No loading or running battle (load state 0).
    bool IsLoadIdle() const;
    // The script window (child 12) runs the tutorial ("tutorial_status" above 0).
    bool IsTutorialRunning();

    // The effect images go while a screen of their own shows over the map
    // (the reload flag set) and come back on the "Tacumlt" worker, which
    // reads them again; the callback then runs on the main thread at the
    // next frame, where windows may be touched.
    void BeginEffectReload();
    void ReloadEffectsInWorker();
    void FinishEffectReload();
    bool EffectReloadPending() const { return reloadFlag_; }
    void StartEffectWorker(std::function<void()> callback);
    bool EffectWorkerRunning() const;
    // Runs the callback of a finished worker (each frame does).
    void RunFinishedWorkerCallback();

    int GetLoadState() const;
    int GetMapNumber() const { return mapNumber_; }
    int GetTurnShown() const { return turn_; }
    int GetPendingResult() const { return pendingResult_; }
    bool HasPendingResult() const { return hasPendingResult_; }
    int GetWeatherDisplay() const { return weatherDisplay_; }
    uint8_t GetDisplayByte() const { return display_; }
    const ov::model::GameDate& CurrentDate() const { return date_; }
    const std::vector<uint8_t>& CampaignState() const { return campaign_; }
    const ov::model::GameDate& LastDate() const { return lastDate_; }
    ov::model::WeatherHolder& Weather() { return weather_; }
    // The icon sheet of the troop icon parts (null when it did not load).
    ov::gfx::CDrawSurface* IconTexture() const { return iconTexture_; }
    GPlayer* Player(int side) const;
    // Child 0 through what the screen asks of a map window (null when missing).
    TacMapWindowPort* MapWindow() const;
    ov::rules::TurnGame* Game() const { return game_.get(); }
    // How often the battle was started in the document (tests).
    int GameStarts() const { return gameStarts_; }
    // The messages last shown by the tactics panel (turn milestones).
    int LastPanelMessage() const { return panelMessage_; }
    // The sound effects played, in order (tests and tacrun).
    const std::vector<int>& SoundsPlayed() const { return sounds_; }
    // Hex marks made by messages: (kind, column, row) in the first three values.
    const std::vector<TacEventReport>& Marks() const { return marks_; }
    // Occurrences reported to the scenario event manager.
    const std::vector<TacEventReport>& EventReports() const { return eventReports_; }
    // True while a turn-thread start request waits for the events to go idle.
    bool HasPendingStartRequest() const { return startRequest_ != nullptr; }
    // The frame's real-fight step: the kept fight goes to child 146 once the
    // map is idle (or is signalled without that child).
    void RunBattleViewStep();
    bool HasPendingRealFight() const { return battleEvent_ != nullptr || battleRecord_ != nullptr; }

    // The heads-up windows (tactics_hud.cpp): the thinking display (only the
    // map and the thinking indicator shown), the indicator's messages, the
    // troop the unit table marked, and the per-frame filling of the panels.
    void EnterThinkingDisplay();
    void LeaveThinkingDisplay();
    // The layouts the thinking display hides: children 1 and 2 and the footer's.
    std::vector<ov::ui::UIPlayer*> ThinkingLayouts();
    bool IsThinkingDisplayEntered() const { return hud_.thinkingDisplay; }
    void OnThinkingStart(int flag);
    void OnThinkProgress(int percent, int flag);
    void OnThinkingEnd(ov::model::zqCEvent* ev);
    void SetHighlightedTroop(int side, int index);
    void GetHighlightedTroop(int* side, int* index) const;
    void RequestHudRefresh();
    void RunHudStep();
    // The unit table keeps to the troop on the cursor hex (the last cursor
    // and the two refresh bytes decide when it looks again).
    void FollowCursorInUnitTable(TacInfoPanelPort* panel, int col, int row);
    // The unit table's troop stepping by pad bits: 0x20 and 0x80 the
    // previous troop, 0x10 and 0x40 the next; 0x20 and 0x10 pass over troops
    // that have acted. (This platform's pad never sets these bits.)
    void StepTroopByPad(uint32_t pressed);

private:
    static void TacDataLoadThread(void* screen);
    void SetLoadState(int state);
    void RunEventStep();
    // Steps of the event step: the events while the turn thread waits (the
    // last Process result), and the sides whose result an event decided.
    int RunScenarioEvents();
    void EliminateListedSides();
    void EndTurnsOfDecidedSides();
    void KeepStartRequest(ov::model::zqCEvent* ev, bool priority);
    void SignalStartRequest();
    void MarkStageCleared();
    void EventTrace(const std::string& line);
    // Message 1196: keeps a fight for the 3D view and hands its record to
    // the forecast's result display; without a record, signals at once.
    void TakeRealFight(const ov::rules::ZezoZovevRecord* record, ov::model::zqCEvent* ev);
    void ReleaseRealFights();
    void InstallBattleViewLink(ov::app::GWindow* view);
    void ShowPendingResult();
    void PlaySound(int effect);
    void PlayWeatherSound();
    void PrepareSides();
    void StartBattle();
    // Hands a request to a child, or signals ev when the child is missing.
    bool HandToChild(int id, uint32_t message, uintptr_t a, intptr_t b, ov::model::zqCEvent* ev,
                     int mode = 0);
    GPlayer* CurrentPlayer() const { return Player(currentSide_); }
    void PostInput(int code);
    // The rules' messages: the map command window's answers and the rules'
    // notices as values (ov::rules::ScreenAnswerFromMessage,
    // ScreenNoteFromMessage), each by its handler, and the others by a table
    // of handlers, one a message or a group answered alike
    // (tactics_messages.cpp).
    int HandleMessage(uint32_t message, uintptr_t a, intptr_t b);
    // A notice handed over as a value, on this screen's thread.
    int HandleNote(const ov::rules::ScreenNote& note);
    // Hands an answer to a child in its words, or signals its event when the
    // child is missing.
    bool HandAnswerToChild(int id, const ov::rules::ScreenAnswer& answer, int mode = 0);
    struct Messages;
    void OnForecastRequest(const TacForecastRequest* request, ov::model::zqCEvent* ev);
    // The warning dialog (child 50) shows the message and signals ev when it closes.
    void ShowWarning(int number, ov::model::zqCEvent* ev, uint32_t message, uintptr_t a);
    void OnSpoilsRequest(const int32_t* entries, ov::model::zqCEvent* ev);
    // 1187: the stack popup's choice; 1192: a placement at a hex (0 when
    // nothing could show, the event signalled).
    int OnStackChoice(const TacChoiceRequest* request, ov::model::zqCEvent* ev);
    int OnPlacementRequest(const ov::rules::PlaceAnswer& place);
    // Marks the hex (nothing for no hex, -1).
    void MarkHex(int kind, int col, int row);
    void UpdateWeatherDisplay();
    void AdvanceCalendarStep();
    void ChooseNextWeather();
    int DayLength() const;
    void AttachChild(ov::app::GWindow* w, int id, bool hide);
    void InstallThinkProgress();
    void RemoveThinkProgress();
    // The operator's messages and the hex command result from the engine threads.
    void InstallHudHooks();
    void RunRealFightOverlay();
    TacHudState hud_;

    ov::model::KVORDocument* doc_ = nullptr;
    std::vector<uint8_t> campaign_;
    int mapNumber_ = 0;
    std::array<uint8_t, 10> screenFlags_{};
    ov::model::zqCEvent* startRequest_ = nullptr;
    // The real fight waiting for an idle map (tactics_battle_view.cpp).
    const ov::rules::ZezoZovevRecord* battleRecord_ = nullptr;
    ov::model::zqCEvent* battleEvent_ = nullptr;
    std::unique_ptr<TacBattleViewScreen> battleViewLink_;
    bool leavingToTitle_ = false, scenarioLeft_ = false;
    // The cursor hex the unit table last followed.
    int lastCol_ = -1, lastRow_ = -1;
    int loadState_ = TAC_LOAD_NONE;
    uint8_t display_ = 0;
    bool redraw_ = false;
    int turn_ = 0;
    std::array<std::unique_ptr<GPlayer>, 8> players_{};
    // The ports of the human sides' input (after the players: they go first).
    std::array<std::unique_ptr<TacHumanPort>, 8> ports_{};
    int currentSide_ = 0;
    std::atomic<int> commandLetter_{100};
    int pendingResult_ = -1;
    bool hasPendingResult_ = false; // -1 is a result of its own (a withdrawal)
    // The game's end has been shown: the turn thread waits on the results
    // (or has ended) and leaves the document to the screen.
    bool gameEnded_ = false;
    intptr_t resultExtra_ = 0;
    std::array<uint8_t, 128> flags128_{};
    ov::model::GameDate date_{}, lastDate_{};
    ov::model::WeatherHolder weather_;
    int weatherDisplay_ = -1;
    bool messageFlag_ = false;
    bool started_ = false, drawn_ = false;
    bool refreshRequested_ = false, refreshForced_ = false;
    int gameStarts_ = 0;
    int panelMessage_ = -1;
    std::vector<int> sounds_;
    std::vector<TacEventReport> marks_, eventReports_;
    std::vector<int> eliminated_;
    GSLGEventMgr events_;
    TacEventPieces eventPieces_{*this};
    TacEventScreen eventScreen_{*this};
    bool scriptRunning_ = false, thinkingHidden_ = false;
    int lastProcessTraced_ = -1;
    std::array<uint8_t, 10> hiddenBits_{};
    std::vector<int> hiddenList_;
    bool childrenHidden_ = false, keyAssignHidden_ = false, hudHidden_ = false;
    uint32_t keyAssignText_ = 0;
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    int startMenuForm_ = 0;
    int gameOver_ = 0;
    bool saveAsked_ = false; // the save question is the system menu's
    bool reloadFlag_ = false;

    // The "Tacumlt" worker: running, finished with its callback left for the
    // main thread, and its two fields (cleared when it ends).
    static void TacticsWorkerBody(void* screen);
    mutable std::mutex workerLock_;
    std::condition_variable workerDone_;
    bool workerRunning_ = false, workerFinished_ = false;
    std::function<void()> workerCallback_;
    std::array<int32_t, 2> workerFields_{};

    // The "TacDataLoad" thread and the lock of the load state.
    mutable std::mutex loadLock_;
    std::condition_variable loadDone_;
    bool loaderRunning_ = false;
    std::atomic<bool> loaderStop_{false};

    std::unique_ptr<AppTurnScreens> screens_;
    std::unique_ptr<ov::rules::TurnGame> game_;
    std::unique_ptr<TacMapThread> mapThread_;
    ov::gfx::CDrawSurface* iconTexture_ = nullptr; // the icon sheet, through the draw device
    bool closing_ = false;
};

// The campaign state that outlives the screen and carries the campaign
// into the next scenario.
std::vector<uint8_t> ReadPersistentCampaign();
void WritePersistentCampaign(const std::vector<uint8_t>& block);

// The command code of a command-menu item, -1 for items without one.
int CommandOfMenuItem(int item);

// Counts the signals of the events the screen answers (for its observer).
void WatchTacticsSignals(bool on);

// The value the map command thread announced with 1210.
int MapCommandValue();
// Forgets it (the map command thread has gone).
void ForgetMapCommandValue();

// Runs the callback after the "Tacumlt" worker has read the effect images
// again; without a tactical screen, at once.
void RunTacticsWorker(std::function<void()> callback);
// Releases the effect images while a tactical screen exists.
void ReleaseEffectImages();

// Registers kind 11 (and the interlude, kind 140) with the window factory.
void RegisterTacticsWindowKinds();

}  // namespace ov::tactics
