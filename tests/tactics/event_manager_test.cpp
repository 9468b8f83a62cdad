// The scenario event manager: trigger tests, conditions, the event run and
// its hand-over of actions, with a fake script window, screen and pieces.
#include "tactics/screen/event_manager.h"

#include "app/script_window.h"
#include "engine/core/data_file.h"
#include "engine/core/pack.h"
#include "model/document_parts.h"
#include "model/game_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;


namespace {

// Runs the event manager on a fake script window, screen and set of pieces, so that each input can
// be set by hand. Turn checks and notifications mark matching slots as triggered. Process then
// starts an event's script, or finishes the event at once if it has none, and its action is handed
// over when the event ends. The tests play the screen's loop: notify, process, stop the script by
// hand, process again. Reports from another thread are posted first and take effect in
// ApplyPostedReports.
class FakeScriptWindow : public GWinScriptBase
{
public:
    FakeScriptWindow() : GWinScriptBase(100, 100, 0, 0) {}
    bool RunScript(const char* name, int mode, int entry) override
    {
        started.push_back(name);
        // Mode and entry are packed into one number, so mode 4 with entry -1 is recorded as 3999.
        modes.push_back(mode * 1000 + entry);
        // A refused script never counts as running, so IsStopped is true straight after the failed
        // start.
        running = !refuse;
        return !refuse;
    }
    bool IsStopped() const override { return !running; }
    bool GetScriptVariable(const char* name, int* value) const override
    {
        auto it = vars.find(name);
        if (it == vars.end())
            return false;
        *value = it->second;
        return true;
    }
    void SetScriptVariable(const char* name, int value) override
    {
        // Writing an undeclared name does nothing. A test must put a variable into vars before it
        // can expect the manager to change it.
        if (auto it = vars.find(name); it != vars.end())
            it->second = value;
    }
    void ExportVariables() override { ++exports; }
    void ImportVariables() override { ++imports; }

    std::map<std::string, int> vars; // only declared names exist
    std::vector<std::string> started;
    std::vector<int> modes;
    bool running = false, refuse = false;
    int exports = 0, imports = 0;
};

struct FakeEventScreen : EventScreen
{
    void ExecuteEventAction(int kind, int x1, int x2, int x3, int x4, int x5) override
    {
        actions.push_back({kind, x1, x2, x3, x4, x5});
    }
    void HideChildWindows() override { ++hides; }
    void RestoreChildWindows() override { ++restores; }
    void SetScriptRunning(bool on) override { scriptRunning = on; }
    void FocusScriptWindow() override {}
    void RestoreScriptFocus() override {}
    void ResetTutorialHangar() override { ++hangarResets; }
    std::vector<std::array<int, 6>> actions;
    int hides = 0, restores = 0, hangarResets = 0;
    bool scriptRunning = false;
};

struct FakePieces : EventUnitPieces
{
    struct Piece
    {
        int id, side;
        bool shown;
    };
    std::vector<Piece> pieces;
    int Count() const override { return int(pieces.size()); }
    int SideAt(int i) const override { return pieces[size_t(i)].side; }
    bool ShownAndInPlay(int i) const override { return pieces[size_t(i)].shown; }
    // Looks a piece up by its id, not by its index as the two methods above do, and gives -1 when
    // there is none.
    int SideOfUnit(int id) const override
    {
        for (const Piece& p : pieces)
            if (p.id == id)
                return p.side;
        return -1;
    }
};

ScenarioEventRecord Event(int trigger, std::array<int32_t, 4> p, const char* script = "", int action = 0,
                          int x1 = 0)
{
    ScenarioEventRecord r;
    r.trigger = trigger;
    r.p = p;
    // "-1" stands for no variable condition, so these events depend on their trigger alone until a
    // test sets a name.
    r.conditionName = "-1";
    r.script = script;
    r.action = action;
    r.x[0] = x1;
    return r;
}

struct EventMgrTest : ::testing::Test
{
    void SetUp() override
    {
        doc = std::make_unique<ov::model::KVORDocument>();
        mgr.SetDocument(doc.get());
        mgr.SetScriptWindow(&script);
        mgr.SetScreen(&screen);
        mgr.SetChangeWatcher([this](const GSLGEventMgr::Change& c) { changes.push_back(c); });
        // Ids 10, 11 and 12 belong to sides 0, 1 and 2, and the last one is not shown. The removal
        // test relies on this.
        pieces.pieces = {{10, 0, true}, {11, 1, true}, {12, 2, false}};
        // An empty map name brings no scenario events. The call still matters because it hands the
        // pieces to the manager.
        mgr.LoadEvents("", &pieces);
    }
    // Sides in play with their friendly masks.
    void Sides(std::initializer_list<std::pair<int, int>> inPlay)
    {
        for (auto [side, mask] : inPlay) {
            doc->sides().getSide(side).inPlay = 1;
            // The mask has one bit per side, so 0b0110 names sides 1 and 2.
            doc->sides().getSide(side).friendMask = uint8_t(mask);
        }
    }
    std::unique_ptr<ov::model::KVORDocument> doc;
    GSLGEventMgr mgr;
    FakeScriptWindow script;
    FakeEventScreen screen;
    FakePieces pieces;
    std::deque<GSLGEventMgr::Change> changes;
};

TEST_F(EventMgrTest, FacilityKinds)
{
    // Kind 0 takes any land. Kinds 1 and 8 lie 30 below their land, 9 and 12 share 39, 13 and 16
    // share 40, and 17, 19 and 24 lie 24 below theirs. Kind 18 would give 42 by that rule, but 42
    // belongs to 25 and 18 matches nothing. The last two pairs fit the sums, 27 + 24 = 51 and -1 +
    // 30 = 29, yet lie outside the range and must fail.
    const struct
    {
        int wanted, land;
        bool match;
    } cases[] = {
        {0, 999, true}, {1, 31, true},   {8, 38, true},   {1, 32, false},  {9, 39, true},
        {12, 39, true}, {13, 40, true},  {16, 40, true},  {17, 41, true},  {19, 43, true},
        {24, 48, true}, {25, 42, true},  {26, 143, true}, {18, 42, false}, {18, 0, false},
        {27, 51, false}, {-1, 29, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mgr.MatchFacilityKind(c.wanted, c.land), c.match) << c.wanted << " " << c.land;
}

TEST_F(EventMgrTest, SidesAgainstThePlayerSide)
{
    // Without a player side only plain numbers and 0 match.
    EXPECT_TRUE(mgr.MatchSide(0, 0));
    EXPECT_FALSE(mgr.MatchSide(-1, 0));
    EXPECT_FALSE(mgr.MatchSide(-1, 1));
    EXPECT_FALSE(mgr.MatchSide(-2, 2));
    EXPECT_FALSE(mgr.MatchSide(-3, 2));
    EXPECT_TRUE(mgr.MatchSide(3, 3));
    // Side 1 plays (P), side 2 is its ally, side 3 its enemy.
    Sides({{1, 0b0110}, {2, 0b0110}, {3, 0b1000}});
    // The second number is a side index plus one, with 0 for no side, so 2 is side 1, the player.
    // -1 asks for the player side, -2 for an enemy and -3 for an ally, and the player is not its
    // own ally. 9 would be side index 8, past the last side, and neither 9 nor -5 may pass as an
    // enemy.
    const struct
    {
        int wanted, side1;
        bool match;
    } cases[] = {
        {0, 0, true},   {5, 0, false},  {-1, 2, true},  {-1, 3, false}, {-2, 4, true},
        {-2, 3, false}, {-2, 2, false}, {-3, 3, true},  {-3, 4, false}, {-3, 2, false},
        {4, 4, true},   {4, 3, false},  {-2, 9, false}, {-3, 9, false}, {-2, -5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mgr.MatchSide(c.wanted, c.side1), c.match) << c.wanted << " " << c.side1;
}

TEST_F(EventMgrTest, CharacterTestsByCountry)
{
    auto& tables = doc->sides().sideWeaponTableCopies();
    tables.resize(3);
    std::snprintf(tables[1].name.data(), tables[1].name.size(), "DummyProductType");
    std::snprintf(tables[2].name.data(), tables[2].name.size(), "Other");
    doc->sides().getSide(0).weaponTableNo = 1; // the reference country
    doc->sides().getSide(1).weaponTableNo = 2;
    doc->sides().getSide(1).friendMask = 0b11; // allied with side 0
    doc->sides().getSide(2).weaponTableNo = 2; // not allied
    EXPECT_TRUE(mgr.MatchCharacter(5, 5, 0));
    EXPECT_FALSE(mgr.MatchCharacter(5, 6, 0));
    // -1 takes any character, and the side is not looked at: 9 is no valid side and the test still
    // passes.
    EXPECT_TRUE(mgr.MatchCharacter(-1, 6, 9));
    // -2 asks for a side of the reference country, -3 for a side that is neither of that country
    // nor allied with it, and -4 for an ally of another country. Side 0 is the first, side 2 the
    // second and side 1 the third.
    EXPECT_TRUE(mgr.MatchCharacter(-2, 0, 0));
    EXPECT_FALSE(mgr.MatchCharacter(-2, 0, 1));
    EXPECT_TRUE(mgr.MatchCharacter(-3, 0, 2));
    EXPECT_FALSE(mgr.MatchCharacter(-3, 0, 1));
    EXPECT_TRUE(mgr.MatchCharacter(-4, 0, 1));
    EXPECT_FALSE(mgr.MatchCharacter(-4, 0, 0));
    EXPECT_TRUE(mgr.MatchCharacter(-2, 10, -1)); // piece 10 stands for side 0
    EXPECT_FALSE(mgr.MatchCharacter(-2, 99, -1)); // no such piece
    EXPECT_FALSE(mgr.MatchCharacter(-5, 0, 0));
    // Sides run from 0 to 7, so 8 must fail and not read past the side array.
    EXPECT_FALSE(mgr.MatchCharacter(-2, 0, 8));
}

TEST_F(EventMgrTest, ConditionsDecideWhetherAnEventMayTrigger)
{
    ScenarioEventRecord range = Event(1, {-1, 0, 0, 0});
    range.conditionKind = 1;
    range.c = {3, 5};
    mgr.SetRecord(0, range);
    for (int t = 0; t <= 6; ++t) {
        mgr.SetTurn(t);
        // The range is written counting from 1 while SetTurn counts from 0, so 3 to 5 holds for
        // turns 2, 3 and 4.
        EXPECT_EQ(mgr.IsEventEnabled(0), t >= 2 && t <= 4) << t;
    }
    ScenarioEventRecord value = Event(1, {-1, 0, 0, 0});
    value.conditionKind = 2;
    value.c = {1, 0};
    mgr.SetRecord(1, value);
    // Kind 2 with 1 holds for the value the manager starts with and fails once that value is 1, so
    // c[0] is not compared with the value as it stands.
    EXPECT_TRUE(mgr.IsEventEnabled(1));
    mgr.SetConditionValue(1);
    EXPECT_FALSE(mgr.IsEventEnabled(1));

    // Kinds 3 and 4 look at an event of the same file; numbers outside 1-100 hold for none.
    ScenarioEventRecord done = Event(1, {-1, 0, 0, 0});
    done.conditionKind = 3;
    // Event numbers count from 1 within the file of the event that asks. From slot 102 the number
    // 3 means slot 100 + 2 = 102, and from slot 2 it means slot 2.
    done.c = {3, 0};
    mgr.SetRecord(102, done);
    mgr.SetRecord(2, done);
    EXPECT_FALSE(mgr.IsEventEnabled(102));
    mgr.SetState(102, GSLGEventMgr::DONE);
    EXPECT_TRUE(mgr.IsEventEnabled(102));
    EXPECT_FALSE(mgr.IsEventEnabled(2)); // slot 2 is not done
    ScenarioEventRecord untouched = done;
    untouched.conditionKind = 4;
    // Kind 4 asks for an untriggered event. A number that names no event must not pass as
    // untriggered, so both kinds fail here.
    for (int c1 : {0, -5, 101, 250}) {
        done.c[0] = untouched.c[0] = c1;
        mgr.SetRecord(3, done);
        mgr.SetRecord(4, untouched);
        EXPECT_FALSE(mgr.IsEventEnabled(3)) << c1;
        EXPECT_FALSE(mgr.IsEventEnabled(4)) << c1;
    }

    // A variable condition reads "SLG" + name; an undeclared name reads 0.
    ScenarioEventRecord var = Event(1, {-1, 0, 0, 0});
    var.conditionName = "door";
    var.conditionValue = 2;
    mgr.SetRecord(5, var);
    EXPECT_FALSE(mgr.IsEventEnabled(5));
    script.vars["SLGdoor"] = 2;
    EXPECT_TRUE(mgr.IsEventEnabled(5));

    // Slot 49 never has a condition kind, but its variable still counts.
    ScenarioEventRecord slot49 = var;
    slot49.conditionKind = 1;
    // The turn is still 6 from the loop above, far outside 50 to 60, so the slot would be disabled
    // if its condition kind were looked at.
    slot49.c = {50, 60};
    mgr.SetRecord(49, slot49);
    EXPECT_TRUE(mgr.IsEventEnabled(49));
    script.vars["SLGdoor"] = 1;
    EXPECT_FALSE(mgr.IsEventEnabled(49));
}

TEST_F(EventMgrTest, TurnChecksTriggerAndWriteTheResultAtOnce)
{
    Sides({{0, 1}});
    ScenarioEventRecord r = Event(1, {2, -1, 0, 0});
    // Turn 2 of the player side. The result adds 3 to the variable "SLGseen", which takes it from
    // 1 to 4.
    r.resultName = "seen inc";
    r.resultValue = 3;
    mgr.SetRecord(7, r);
    mgr.SetRecord(8, Event(2, {-1, 2, 0, 0}));
    script.vars["SLGseen"] = 1;
    EXPECT_FALSE(mgr.CheckTurnStart(1, 1));
    EXPECT_FALSE(mgr.CheckTurnStart(2, 2)); // side 1 is not the player side
    // CheckTurnStart takes the side counted from 1, so 1 means side 0, whereas CheckTurnEnd below
    // takes a plain index. Mixing the two up would test the wrong side.
    EXPECT_TRUE(mgr.CheckTurnStart(2, 1));
    EXPECT_EQ(mgr.StateOf(7), GSLGEventMgr::TRIGGERED);
    // The variable changes as soon as the event triggers. Process has not been called yet.
    EXPECT_EQ(script.vars["SLGseen"], 4);
    EXPECT_FALSE(mgr.CheckTurnStart(2, 1)); // once only
    EXPECT_FALSE(mgr.CheckTurnEnd(5, 0));
    EXPECT_TRUE(mgr.CheckTurnEnd(5, 1)); // side index 1 compares as 2
    EXPECT_EQ(mgr.StateOf(8), GSLGEventMgr::TRIGGERED);
}

TEST_F(EventMgrTest, OccurrencesMarkMatchingEvents)
{
    Sides({{0, 1}, {1, 2}});
    // The four parameters are a character and a side for each of the two parties, with -1 as any
    // character. Sides count from 1 here too.
    mgr.SetRecord(3, Event(6, {-1, 1, -1, 2}));  // attack, side 1 on side 2
    mgr.SetRecord(4, Event(6, {-1, -1, -1, -2})); // the player side on an enemy
    mgr.SetRecord(5, Event(9, {-1, 2, -1, 1}));   // adjacency either way round
    mgr.SetRecord(6, Event(7, {-1, -2, -1, 2}));  // p2 = -2 drops the first side test
    mgr.SetRecord(9, Event(12, {1, 3, 0, 0}));
    mgr.SetRecord(10, Event(3, {4, 0, 0, 0}));
    // Kinds 19 and 1 and anything outside 2-18 change nothing.
    for (int kind : {19, 1, 0, -3, 99})
        mgr.NotifyTrigger(kind, -1, 1, -1, 2);
    // The watcher hears of each state change, so an empty list shows that none of the five calls
    // touched a slot.
    EXPECT_TRUE(changes.empty());

    // The kind reported is not the trigger code stored in the event. Kinds 3, 4, 6 and 9 meet
    // codes 6, 7, 9 and 12, three higher, while kind 18 meets code 3. Kinds 3 and 18 mark their
    // events with priority.
    mgr.NotifyTrigger(3, -1, 1, -1, 2);
    EXPECT_EQ(mgr.StateOf(3), GSLGEventMgr::TRIGGERED_PRIORITY);
    EXPECT_EQ(mgr.StateOf(4), GSLGEventMgr::TRIGGERED_PRIORITY);
    mgr.NotifyTrigger(6, -1, 1, -1, 2);
    EXPECT_EQ(mgr.StateOf(5), GSLGEventMgr::TRIGGERED);
    mgr.NotifyTrigger(4, -1, 7, -1, 2);
    EXPECT_EQ(mgr.StateOf(6), GSLGEventMgr::TRIGGERED);
    mgr.NotifyTrigger(9, 1, 2, 0, 0);
    // The first number fits but 2 is not 3, and both must match.
    EXPECT_EQ(mgr.StateOf(9), GSLGEventMgr::UNTRIGGERED);
    mgr.NotifyTrigger(9, 1, 3, 0, 0);
    EXPECT_EQ(mgr.StateOf(9), GSLGEventMgr::TRIGGERED);
    mgr.NotifyTrigger(18, 4, 0, 0, 0);
    EXPECT_EQ(mgr.StateOf(10), GSLGEventMgr::TRIGGERED_PRIORITY);
}

TEST_F(EventMgrTest, TwoPriorityEventsRunLowerFirst)
{
    Sides({{0, 1}});
    // The higher slot is filled first, so a run in the order of filling would start A and fail the
    // test.
    mgr.SetRecord(20, Event(6, {-1, -1, -1, 0}, "EVENT\\A"));
    mgr.SetRecord(12, Event(6, {-1, -1, -1, 0}, "EVENT\\B"));
    mgr.SetPriorityRequest(true);
    mgr.NotifyTrigger(3, 5, 1, 6, 0);
    EXPECT_EQ(mgr.StateOf(12), GSLGEventMgr::TRIGGERED_PRIORITY);
    EXPECT_EQ(mgr.StateOf(20), GSLGEventMgr::TRIGGERED_PRIORITY);
    // Process tells the loop what happened: 0 is nothing left, 1 a script running, 2 an event
    // ended, and 3 an event ended with the next script already started.
    EXPECT_EQ(mgr.Process(), 1);
    // The request is used up by the first Process, while the second priority event stays marked
    // and waits its turn.
    EXPECT_FALSE(mgr.GetPriorityRequest());
    ASSERT_EQ(script.started.size(), 1u);
    EXPECT_EQ(script.started[0], "EVENT\\B");
    EXPECT_EQ(script.modes[0], 4 * 1000 - 1); // mode 4, no entry label
    EXPECT_EQ(mgr.StateOf(12), GSLGEventMgr::RUNNING);
    EXPECT_EQ(mgr.StateOf(20), GSLGEventMgr::TRIGGERED_PRIORITY);
    EXPECT_TRUE(screen.scriptRunning);
    EXPECT_EQ(mgr.Process(), 1); // still running
    script.running = false;
    EXPECT_EQ(mgr.Process(), 3); // B ended, A started
    EXPECT_EQ(script.started.back(), "EVENT\\A");
    script.running = false;
    EXPECT_EQ(mgr.Process(), 2); // A ended, the map comes back
    EXPECT_FALSE(screen.scriptRunning);
    // The windows come back once, after the last script. Nothing is restored between B and A,
    // which follow each other directly.
    EXPECT_EQ(screen.restores, 1);
    EXPECT_EQ(mgr.Process(), 0);
}

// The screen's loop: Process until 0 or 1, taking the action after each 2 or 3.
TEST_F(EventMgrTest, EventsWithoutScriptsRunInOneFrame)
{
    mgr.SetRecord(30, Event(11, {2, 0, 0, 0}, "", 9, 2));
    mgr.SetRecord(31, Event(11, {2, 0, 0, 0}, "", 9, 3));
    mgr.NotifyTrigger(8, 2, 0, 0, 0);
    int kind = -1, x[5] = {-1, -1, -1, -1, -1};
    // Asking with nothing pending must overwrite the outputs, which is why they start at -1 here.
    mgr.TakePendingAction(&kind, &x[0], &x[1], &x[2], &x[3], &x[4]);
    EXPECT_EQ(kind, 0); // nothing pending: six zeros
    for (int v : x)
        EXPECT_EQ(v, 0);

    std::vector<int> results, kinds;
    for (;;) {
        const int r = mgr.Process();
        results.push_back(r);
        if (r != 2 && r != 3)
            break;
        EXPECT_GE(mgr.PendingSlot(), 30);
        mgr.TakePendingAction(&kind, &x[0], &x[1], &x[2], &x[3], &x[4]);
        // Kind and first parameter are packed into one number: action 9 with 2 gives 92, and with
        // 3 gives 93.
        kinds.push_back(kind * 10 + x[0]);
        // Taking the action frees the single pending place for the next event.
        EXPECT_EQ(mgr.PendingSlot(), -1);
    }
    // An event without a script starts and ends within one call, so each gives a 2 and the final 0
    // ends the loop.
    EXPECT_EQ(results, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(kinds, (std::vector<int>{92, 93}));
    EXPECT_EQ(mgr.StateOf(30), GSLGEventMgr::DONE);
    EXPECT_EQ(mgr.StateOf(31), GSLGEventMgr::DONE);
    EXPECT_TRUE(script.started.empty());
    // This stays true after the final 0, so it does not tell whether an event is still left to
    // run.
    EXPECT_TRUE(mgr.IsProcessing());
}

// An event that ends hands its action over before the next one takes the slot.
TEST_F(EventMgrTest, AnEndedScriptsActionGoesFirst)
{
    mgr.SetRecord(40, Event(11, {2, 0, 0, 0}, "EVENT\\\\ONE", 4, 7));
    mgr.SetRecord(41, Event(11, {2, 0, 0, 0}, "", 1));
    mgr.SetRecord(42, Event(11, {2, 0, 0, 0}, "EVENT\\\\TWO"));
    mgr.NotifyTrigger(8, 2, 0, 0, 0);
    EXPECT_EQ(mgr.Process(), 1);
    EXPECT_EQ(script.started.back(), "EVENT\\ONE"); // pairs collapse at a first start
    script.running = false;
    // One call ends slot 40 and runs slot 41 to its end. There is one pending place, so the action
    // of 40 goes straight to the screen and that of 41 is left to be taken. Otherwise the second
    // would overwrite the first.
    EXPECT_EQ(mgr.Process(), 2); // ONE ended; 41 had no script
    ASSERT_EQ(screen.actions.size(), 1u);
    EXPECT_EQ(screen.actions[0][0], 4); // ONE's action went to the screen
    int kind = 0, x1 = 0;
    // Outputs the caller does not want may be null.
    mgr.TakePendingAction(&kind, &x1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(mgr.Process(), 1);
    EXPECT_EQ(script.started.back(), "EVENT\\TWO");
    script.running = false;
    // Slot 42 has no action, yet its end is still reported as 2.
    EXPECT_EQ(mgr.Process(), 2);
    EXPECT_EQ(mgr.Process(), 0);

    // Started right after another script ended, the path stays as stored.
    mgr.SetRecord(50, Event(11, {3, 0, 0, 0}, "EVENT\\A"));
    mgr.SetRecord(51, Event(11, {3, 0, 0, 0}, "EVENT\\\\B"));
    mgr.NotifyTrigger(8, 3, 0, 0, 0);
    EXPECT_EQ(mgr.Process(), 1);
    script.running = false;
    // The 3 marks the chained start, the one case in which the pair of backslashes is passed on
    // unfolded.
    EXPECT_EQ(mgr.Process(), 3);
    EXPECT_EQ(script.started.back(), "EVENT\\\\B");
}

TEST_F(EventMgrTest, AScriptThatCannotStartEndsItsEvent)
{
    script.refuse = true;
    mgr.SetRecord(60, Event(11, {4, 0, 0, 0}, "EVENT\\MISSING", 1));
    mgr.NotifyTrigger(8, 4, 0, 0, 0);
    // The failed start is reported like a good one. The next call finds the script stopped and
    // ends the event, so its action still arrives and the queue does not get stuck.
    EXPECT_EQ(mgr.Process(), 1);
    EXPECT_EQ(mgr.Process(), 2);
    EXPECT_EQ(mgr.StateOf(60), GSLGEventMgr::DONE);
    int kind = 0;
    mgr.TakePendingAction(&kind, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(mgr.Process(), 0);
}

TEST_F(EventMgrTest, TutorialStepStartsTheTutorialScript)
{
    EXPECT_FALSE(mgr.CheckTutorialStep()); // undeclared
    script.vars["tutorial_status"] = 3;
    // 3 is not enough. The step is taken at 4, and taking it moves the variable on to 5.
    EXPECT_FALSE(mgr.CheckTutorialStep());
    script.vars["tutorial_status"] = 4;
    // The map command thread posts it; the main thread applies it.
    std::thread([this] { mgr.PostTutorialStep(); }).join();
    // A post changes nothing by itself, so the other thread never touches the script variables.
    EXPECT_FALSE(mgr.TutorialRequested());
    mgr.ApplyPostedReports();
    EXPECT_EQ(script.vars["tutorial_status"], 5);
    EXPECT_TRUE(mgr.TutorialRequested());
    EXPECT_EQ(mgr.Process(), 1);
    ASSERT_EQ(script.started.size(), 1u);
    // The script number is that of the step just taken, 4, although the variable already reads 5.
    EXPECT_EQ(script.started[0], "TUTORIAL/TUTORIAL04");
    EXPECT_FALSE(mgr.TutorialRequested());
    EXPECT_EQ(screen.hides, 1);

    // "tutorial_status" 12 at an event script's start empties the hangar.
    script.running = false;
    script.vars["tutorial_status"] = 12;
    mgr.SetRecord(70, Event(11, {5, 0, 0, 0}, "EVENT\\T"));
    mgr.NotifyTrigger(8, 5, 0, 0, 0);
    // This call also finds the tutorial script stopped. That script is no event, so its end is not
    // reported and the result is 1, not 3.
    EXPECT_EQ(mgr.Process(), 1);
    EXPECT_EQ(screen.hangarResets, 1);
}

TEST_F(EventMgrTest, PostedReportsApplyInOrder)
{
    mgr.SetRecord(80, Event(11, {6, 0, 0, 0}));
    ScenarioEventRecord before = Event(12, {6, 1, 0, 0});
    before.conditionKind = 4; // only while slot 80 is untriggered
    // Number 81 is slot 80, because numbers count from 1.
    before.c = {81, 0};
    mgr.SetRecord(81, before);
    std::thread([this] {
        // If the last report were applied before this one, slot 80 would already be triggered and
        // the condition would keep slot 81 out. The order of posting therefore decides the
        // outcome.
        mgr.PostTrigger(9, 6, 1, 0, 0); // slot 81's occurrence first
        mgr.PostTrigger(19, 6, 0, 0, 0);
        mgr.PostTrigger(8, 6, 0, 0, 0);
    }).join();
    EXPECT_EQ(mgr.StateOf(80), GSLGEventMgr::UNTRIGGERED);
    mgr.ApplyPostedReports();
    EXPECT_EQ(mgr.StateOf(81), GSLGEventMgr::TRIGGERED); // applied while 80 was untriggered
    EXPECT_EQ(mgr.StateOf(80), GSLGEventMgr::TRIGGERED);
    // Kind 19 sits between the other two reports and adds no change of its own.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].slot, 81);
    EXPECT_EQ(changes[1].slot, 80);
}

TEST_F(EventMgrTest, UnitRemovalTriggers)
{
    // Code 10: p1 against p2, the removed unit in the side's place.
    mgr.SetRecord(90, Event(10, {7, 7, 0, 0}));
    mgr.SetRecord(91, Event(10, {7, 8, 0, 0}));
    mgr.SetRecord(92, Event(10, {-1, 0, 0, 0}));
    // Code 11: no shown piece of a side other than p1 remains.
    mgr.SetRecord(93, Event(11, {1, 0, 0, 0}));
    // Slot 90 triggers because its 7 equals its 7, not because of unit 12, and slot 92 because -1
    // takes any character. Slot 91 compares 7 with 8 and stays as it was.
    EXPECT_TRUE(mgr.CheckUnitRemoved(12));
    EXPECT_EQ(mgr.StateOf(90), GSLGEventMgr::TRIGGERED);
    EXPECT_EQ(mgr.StateOf(91), GSLGEventMgr::UNTRIGGERED);
    EXPECT_EQ(mgr.StateOf(92), GSLGEventMgr::TRIGGERED);
    EXPECT_EQ(mgr.StateOf(93), GSLGEventMgr::UNTRIGGERED); // side 0's piece is shown
    pieces.pieces[0].shown = false;
    // With piece 10 hidden, the shown piece left is 11 of side 1, the side slot 93 names. Slots 90
    // and 92 are already marked, so the true result comes from slot 93.
    EXPECT_TRUE(mgr.CheckUnitRemoved(10));
    EXPECT_EQ(mgr.StateOf(93), GSLGEventMgr::TRIGGERED);
}

TEST_F(EventMgrTest, StatesSurviveSaveAndResume)
{
    mgr.SetState(0, 4);
    mgr.SetState(150, 3);
    mgr.SetState(199, 1);
    std::array<uint8_t, GSLGEventMgr::STATE_BYTES> buffer{};
    mgr.SaveFiredStates(buffer.data());
    EXPECT_EQ(buffer[0], 4);
    // Each state takes 4 bytes, so slot 150 begins at byte 150 * 4 = 600.
    EXPECT_EQ(buffer[600], 3);
    // The second manager has no document, screen or script window. Restoring the states must not
    // need them.
    GSLGEventMgr other;
    other.LoadFiredStates(buffer.data());
    for (int i = 0; i < GSLGEventMgr::SLOTS; ++i)
        EXPECT_EQ(other.StateOf(i), mgr.StateOf(i)) << i;
}

// A data root with the common file and a scenario file.
struct EventFilesTest : EventMgrTest
{
    void SetUp() override
    {
        EventMgrTest::SetUp();
        // mkdtemp writes the final name into its argument, so the template has to be a writable
        // array and not a literal.
        char tmpl[] = "/tmp/ov_events_XXXXXX";
        dir = mkdtemp(tmpl);
        // The data root is global. The old one is kept so that TearDown can put it back for the
        // tests that follow.
        previous = GetDataRoot();
        SetDataRoot(dir.c_str());
        // With the registry emptied, no pack opened earlier can supply a file of the same name in
        // place of those written here.
        GetPackRegistry().Clear();
    }
    void TearDown() override
    {
        SetDataRoot(previous.c_str());
        std::error_code ec;
        // The error code overload does not throw, so a failed clean-up cannot fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path p = std::filesystem::path(dir) / rel;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the manager reads it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> File(const std::string& source)
    {
        std::vector<uint8_t> b;
        std::string error;
        EXPECT_TRUE(BuildScenarioEventFile(source, b, error)) << error;
        return b;
    }
    std::string dir, previous;
};

TEST_F(EventFilesTest, MapsFindTheirEventsByStem)
{
    Write("DATA/SLG/EVENTCOMMON.DAT", File("slot 3 trigger 2 -1 -1 0 0\n"));
    Write("DATA/SLG/MAP1.DAT", File("slot 0 trigger 1 -1 -1 0 0 action 1 0 0 0 0 0\n"));
    mgr.LoadEvents("MAP1.JQM", &pieces);
    EXPECT_EQ(mgr.Stem(), "MAP1");
    EXPECT_EQ(mgr.Record(3).trigger, 2);
    // Slot 0 of the map's own file lands in slot 100, behind the 100 slots of the common file.
    EXPECT_EQ(mgr.Record(100).trigger, 1);
    EXPECT_EQ(mgr.Record(100).action, 1);
    EXPECT_TRUE(doc->HasScenarioEvents());
    // Lower case names and other extensions find the same file.
    mgr.LoadEvents("map1.n8s", &pieces);
    EXPECT_EQ(mgr.Record(100).trigger, 1);
    // A map without a file of its own: the data-file test counts a missing
    // file as present, so the flag is set and the slots stay empty.
    mgr.LoadEvents("MAP2.JQM", &pieces);
    EXPECT_EQ(mgr.Record(100).trigger, 0);
    EXPECT_TRUE(doc->HasScenarioEvents());
    // An empty file is absent.
    Write("DATA/SLG/MAP3.DAT", {});
    mgr.LoadEvents("MAP3.JQM", &pieces);
    EXPECT_FALSE(doc->HasScenarioEvents());
    // No name: no scenario events, the flag untouched.
    doc->SetScenarioEventsLoaded(true);
    mgr.LoadEvents("", &pieces);
    EXPECT_EQ(mgr.Stem(), "");
    EXPECT_TRUE(doc->HasScenarioEvents());
    // The common events are there even without a map name.
    EXPECT_EQ(mgr.Record(3).trigger, 2);
}

} // namespace
