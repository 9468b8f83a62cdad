// GSLGEventMgr: the scenario events of a battle. It loads up to 200 event
// records (slots 0-99 the common events, 100-199 the scenario's own), marks
// an event triggered when a reported occurrence matches its trigger and its
// condition holds, and then, one event at a time, runs the event's script in
// the script window, writes its result variable and hands its follow-up
// action to the tactical screen. The tactical screen owns one and drives it
// once per frame while the turn thread waits on its start request (1211).
//
// Threads: everything runs on the main thread except the reporters of the
// turn thread and the map command thread, which post their occurrences
// (PostTrigger, PostTutorialStep) under a lock; the main thread applies them
// in order (ApplyPostedReports) before it handles the next turn-thread
// message and at the start of its event step, so the variables the script
// writes are only read there. The 200 state words are atomics.
//
// Names the tactical screen's older code used for the same operations:
// Load = LoadEvents, SaveState / RestoreState = SaveFiredStates /
// LoadFiredStates, Step = Process, TakeAction = TakePendingAction,
// OnTurnStart / OnTurnEnd = CheckTurnStart / CheckTurnEnd, SetMessageValue =
// SetConditionValue, SetThreadWaiting / IsThreadWaiting = SetProcessing /
// IsProcessing, SetWaitRequested / IsWaitRequested = SetPriorityRequest /
// GetPriorityRequest, EndHook = CheckReserved, CheckUnitLoss = CheckUnitRemoved.
#pragma once

#include "tactics/screen/scenario_event_record.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace ov::app { class GWinScriptBase; }
namespace ov::model {
class KVORDocument;
}

namespace ov::tactics {

// The unit pieces of the tactical map as the events see them (the screen's
// unit group stands behind it).
class EventUnitPieces
{
public:
    virtual ~EventUnitPieces() = default;
    virtual int Count() const = 0;
    // Side index 0-7 of the piece at `index` (-1 none).
    virtual int SideAt(int index) const = 0;
    // The piece at `index` is shown on the map and still takes part.
    virtual bool ShownAndInPlay(int index) const = 0;
    // The side index of the piece with that identifier, -1 when none.
    virtual int SideOfUnit(int unitId) const = 0;
};

// What the events do on the tactical screen.
class EventScreen
{
public:
    virtual ~EventScreen() = default;
    virtual void ExecuteEventAction(int kind, int x1, int x2, int x3, int x4, int x5) = 0;
    virtual void HideChildWindows() = 0;
    virtual void RestoreChildWindows() = 0;
    virtual void SetScriptRunning(bool on) = 0;
    // The script window to the front of the screen with the focus, or the
    // screen's saved focus back.
    virtual void FocusScriptWindow() = 0;
    virtual void RestoreScriptFocus() = 0;
    // "tutorial_status" 12 at a script's start: the hangar is emptied and
    // gets one unit of weapon 3873 with a chosen character.
    virtual void ResetTutorialHangar() = 0;
};

// The message opacity option handed to the script window at each start.
int& MessageOpacityOption();

class GSLGEventMgr
{
public:
    static constexpr int SLOTS = 200;
    static constexpr size_t STATE_BYTES = 4 * SLOTS; // 800
    enum State : int32_t
    {
        UNTRIGGERED = 0,
        TRIGGERED = 1,
        TRIGGERED_PRIORITY = 2, // code 6 or 3: taking it clears the priority request
        RUNNING = 3,
        DONE = 4,
    };

    GSLGEventMgr();
    virtual ~GSLGEventMgr();
    GSLGEventMgr(const GSLGEventMgr&) = delete;
    GSLGEventMgr& operator=(const GSLGEventMgr&) = delete;

    // Loads "DATA\SLG\EVENTCOMMON.DAT" into slots 0-99 and, for a map named
    // "<stem>.<extension>", "DATA/SLG/<stem>.DAT" into slots 100-199; the
    // document's scenario-event flag says whether that file was there.
    virtual void LoadEvents(const char* mapFileName, EventUnitPieces* units);
    virtual void SaveFiredStates(void* dst) const;
    virtual void LoadFiredStates(const void* src);
    // One step: 0 nothing to do, 1 a script runs or was started, 2 an event
    // ended (an action may be pending), 3 a script ended and the next started.
    virtual int Process();
    virtual bool CheckTurnStart(int turn, int side1);
    virtual bool CheckTurnEnd(int turn, int side0);
    virtual bool CheckUnitRemoved(int unitId);
    virtual bool CheckTutorialStep();
    virtual bool CheckReserved() { return false; }
    virtual bool IsEventEnabled(int slot);
    virtual bool MatchCharacter(int wanted, int unitId, int side) const;
    virtual bool MatchFacilityKind(int wanted, int landNo) const;
    virtual void SetScriptWindow(ov::app::GWinScriptBase* window) { script_ = window; }
    virtual void TakePendingAction(int* kind, int* x1, int* x2, int* x3, int* x4, int* x5);
    virtual bool IsEventDone(int slot) const { return StateOf(slot) == DONE; }
    virtual bool IsEventUntriggered(int slot) const { return StateOf(slot) == UNTRIGGERED; }
    virtual void SetTurn(int turn) { turn_ = turn; }
    virtual void SetConditionValue(int value) { conditionValue_ = value; }
    virtual void SetProcessing(bool on) { processing_ = on; }
    virtual bool IsProcessing() const { return processing_.load(); }
    virtual void SetPriorityRequest(bool on) { priority_ = on; }
    virtual bool GetPriorityRequest() const { return priority_.load(); }
    virtual int GetScriptVariable(const char* name) const;

    // Marks every enabled, untriggered event that matches the occurrence
    // (kinds 2-18; others are ignored). Always false.
    bool NotifyTrigger(int kind, int a, int b, int c, int d);
    bool MatchSide(int wanted, int side1) const;

    // The reporters of other threads, and their application on the main thread.
    void PostTrigger(int kind, int a, int b, int c, int d);
    void PostTutorialStep();
    void ApplyPostedReports();

    void SetScreen(EventScreen* screen) { screen_ = screen; }
    // The document the side and character tests read (the game's by default).
    void SetDocument(ov::model::KVORDocument* doc) { doc_ = doc; }

    // Tools and tests.
    int StateOf(int slot) const;
    void SetState(int slot, int state);
    const ScenarioEventRecord& Record(int slot) const { return records_[size_t(slot)]; }
    void SetRecord(int slot, const ScenarioEventRecord& r) { records_[size_t(slot)] = r; }
    const std::string& Stem() const { return stem_; }
    int PendingSlot() const { return pending_; }
    int Turn() const { return turn_; }
    bool TutorialRequested() const { return tutorialRequest_.load(); }
    // Every state change with its cause (the trigger code, or what Process did).
    struct Change
    {
        int slot, from, to;
        std::string cause;
    };
    void SetChangeWatcher(std::function<void(const Change&)> watcher) { changes_ = std::move(watcher); }
    // Each script path as it is started.
    void SetScriptWatcher(std::function<void(const std::string&)> watcher) { scripts_ = std::move(watcher); }

private:
    ov::model::KVORDocument* Doc() const;
    // The test of one record against an occurrence of `kind`.
    bool Matches(const ScenarioEventRecord& r, int kind, int a, int b, int c, int d) const;
    void Mark(int slot, int state, const std::string& cause);
    void WriteResult(const ScenarioEventRecord& r);
    void HandPendingAction();
    bool StartEventScript(const std::string& path);
    // The screen's windows go, the script window comes to the front with
    // the focus and takes the exported variables.
    void ShowScriptOverMap();
    // The country name of side index s ("" when none).
    std::string CountryName(int side) const;

    std::array<ScenarioEventRecord, SLOTS> records_{};
    std::array<std::atomic<int32_t>, SLOTS> states_{};
    std::string stem_;
    int pending_ = -1;
    int turn_ = -1;
    int conditionValue_ = 0;
    EventUnitPieces* units_ = nullptr;
    ov::app::GWinScriptBase* script_ = nullptr;
    EventScreen* screen_ = nullptr;
    ov::model::KVORDocument* doc_ = nullptr;
    std::atomic<bool> processing_{false}, priority_{false}, tutorialRequest_{false};
    // The script of the running event did not start: it counts as ended.
    bool scriptFailed_ = false;
    std::function<void(const Change&)> changes_;
    std::function<void(const std::string&)> scripts_;

    struct Posted
    {
        bool tutorial;
        int kind, a, b, c, d;
    };
    std::mutex postLock_;
    std::deque<Posted> posted_;
};

}  // namespace ov::tactics
